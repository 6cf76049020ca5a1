// Each triangle rasteriser's attribute list and its span: one row from the ends' values, clipped to the range, by its pixel rule.
#pragma once

#include <cstdint>

#include "raster/triangle_setup.h"

// Every span takes the row's colour and depth entries from column 0 (frameRow, depthRow), the
// clipped range, the values at the span's unclipped ends and what its pixel rule reads. Lane 0
// is always the depth.

// Flat colour: x and depth in 22.10 stepping by (floor(65536 / dy) * delta) >> 6 along the edges;
// the depth entry is z * 1024, stepping by trunc(delta / n) along the span.
using FlatAttributes = AttributeList<ColumnRule<10, ReciprocalEdge<65536, 6>>,
                                     FixedAttribute<1024, ReciprocalEdge<65536, 6>, TruncatedSpan>>;
using FlatValues = FlatAttributes::Values;
// Pixel i of the span has depth z1 + i * dz; each pixel is tested and written on its own.
void FlatSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const FlatValues& left,
              const FlatValues& right, uint32_t colour);

// Flat colour with float depth: x in 24.8 stepping by trunc(delta * 256 / dy), the depth a float.
using FloatDepthAttributes = AttributeList<ColumnRule<8, TruncatedEdge<256>>, FloatAttribute>;
using FloatDepthValues = FloatDepthAttributes::Values;
// Pixel 4k + j has lane j of z1 + dz * (0, 1, 2, 3) plus k times 4 * dz, the last one to three
// pixels the lanes of the group that would have come next.
void FlatSpanFloatDepth(uint32_t* frameRow, float* depthRow, const SpanRange& range, const FloatDepthValues& left,
                        const FloatDepthValues& right, uint32_t colour);

// Gouraud: x, depth and the channels in 24.8, stepping by (floor(32768 / dy) * delta) >> 7 along
// the edges; along the span the depth by (delta * floor(32768 / n)) >> 15 and the channels from
// their whole units. Lanes: z, blue, green, red.
using GouraudDepth = FixedAttribute<256, ReciprocalEdge<32768, 7>, ReciprocalSpan>;
using GouraudChannel = FixedAttribute<256, ReciprocalEdge<32768, 7>, WholeUnitSpan>;
using GouraudAttributes = AttributeList<ColumnRule<8, ReciprocalEdge<32768, 7>>, GouraudDepth, GouraudChannel,
                                        GouraudChannel, GouraudChannel>;
using GouraudValues = GouraudAttributes::Values;
enum GouraudLane { GOURAUD_Z, GOURAUD_BLUE, GOURAUD_GREEN, GOURAUD_RED };
// Each channel clamped to 0 .. 255, top byte 0.
void GouraudSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const GouraudValues& left,
                 const GouraudValues& right);

// The 24.8 quantities that step by trunc(delta * 256 / dy) along the edges and trunc(delta / n)
// along the span.
using Truncated256 = FixedAttribute<256, TruncatedEdge<256>, TruncatedSpan>;
using TruncatedColumn = ColumnRule<8, TruncatedEdge<256>>;

// Mapped: x, z, u and v in 24.8, all truncated. Lanes: z, u, v.
using MappedAttributes = AttributeList<TruncatedColumn, Truncated256, Truncated256, Truncated256>;
using MappedValues = MappedAttributes::Values;
enum MappedLane { MAPPED_Z, MAPPED_U, MAPPED_V };
// Texels of the 512x512 map at (u, v), column u and row v, copied whole; the index is wrapped.
void MappedSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MappedValues& left,
                const MappedValues& right, const uint32_t* map);

// Bump and double texture: x and z truncated; the map coordinates step by EDGE_SCALE_255 with a
// fast reciprocal of dy along the edges and by round(delta / n) along the span. Lanes: z, then
// the texture coordinate s, t and the environment coordinate u, v.
using Scale255Coordinate = FixedAttribute<256, Scale255ReciprocalEdge, RoundedSpan>;
using MapAttributes = AttributeList<TruncatedColumn, Truncated256, Scale255Coordinate, Scale255Coordinate,
                                    Scale255Coordinate, Scale255Coordinate>;
using MapValues = MapAttributes::Values;
enum MapLane { MAP_Z, MAP_S, MAP_T, MAP_U, MAP_V };
// The bump-shifted environment texel.
void BumpSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MapValues& left,
              const MapValues& right, const uint8_t* bumpMap, const uint32_t* environmentMap);
// The texture times the environment texel in blue, green and red, top byte 0xFF.
void DoubleTextureSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MapValues& left,
                       const MapValues& right, const uint32_t* environmentMap, const uint32_t* texture);

// Bump and texture: every quantity, x and z too, steps by round(delta / (dy / 255)) along the
// edges and by round(delta / n) along the span. Lanes: those of MapAttributes, then the
// texture's own copy s2, t2 of the texture coordinate.
using Scale255Divided = FixedAttribute<256, Scale255DividedEdge, RoundedSpan>;
using BumpTextureAttributes =
    AttributeList<ColumnRule<8, Scale255DividedEdge>, Scale255Divided, Scale255Divided, Scale255Divided,
                  Scale255Divided, Scale255Divided, Scale255Divided, Scale255Divided>;
using BumpTextureValues = BumpTextureAttributes::Values;
enum BumpTextureLane { BUMP_TEXTURE_S2 = MAP_V + 1, BUMP_TEXTURE_T2 };
// The bump-shifted environment texel times the texture at (s2, t2), byte by byte over all four
// bytes; black where the bump left the environment map.
void BumpTextureSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const BumpTextureValues& left,
                     const BumpTextureValues& right, const uint8_t* bumpMap, const uint32_t* environmentMap,
                     const uint32_t* texture);

// Gouraud with texture: x, the channels and s, t in 24.8, the depth in 25.7 (the depth entry,
// z * 128), all truncated. Lanes: z, blue, green, red, s, t.
using ShadedTextureAttributes = AttributeList<TruncatedColumn, FixedAttribute<128, TruncatedEdge<128>, TruncatedSpan>,
                                              Truncated256, Truncated256, Truncated256, Truncated256, Truncated256>;
using ShadedTextureValues = ShadedTextureAttributes::Values;
enum ShadedTextureLane { SHADED_Z, SHADED_BLUE, SHADED_GREEN, SHADED_RED, SHADED_S, SHADED_T };
// The texture scaled by the colour, channel by channel, top byte 0.
void GouraudTextureSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const ShadedTextureValues& left,
                        const ShadedTextureValues& right, const uint32_t* texture);
