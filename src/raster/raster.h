// The scanline rasterisers: the triangle fillers of the shaded and mapped modes, the line fillers and the plain line primitives.
#pragma once

#include <cstdint>

#include "raster/screen_point.h"

// The far depths every depth entry starts from: the integer depth modes' and the float ones'.
constexpr int32_t FIXED_DEPTH_FAR = 0x13880000;
constexpr uint32_t FLOAT_DEPTH_FAR_BITS = 0x45BB80CD;  // 6000.1f
inline const float FLOAT_DEPTH_FAR = 6000.1f;

// Every triangle rasteriser draws pixel (x, y) at entry y * width + x of its colour and depth
// targets; a pixel is written only when its depth is strictly nearer (smaller) than the entry.

// Flat colour with 22.10 integer depths (vertex depth * 1024), rows of the band only, columns
// 0 .. width - 1. The colour is written unchanged.
void FlatTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, int16_t za, int16_t zb, int16_t zc,
                  uint32_t colour, RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width);
// One row of it: count pixels from the span's first pixel, pixel i with depth z + i * dz.
void FlatSpan(uint32_t* pixels, int32_t* depths, int32_t count, int32_t z, int32_t dz, uint32_t colour);

// Flat colour with float depths over a whole width x height target. The colour is written
// unchanged, so it may be a face index rather than a picture colour.
void FlatTriangleFloatDepth(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc,
                            uint32_t colour, uint32_t width, uint32_t height, uint32_t* colourTarget,
                            float* depthTarget);
// One row of it: pixel 4k + j has lane j of z + dz * (0, 1, 2, 3) plus k times 4 * dz.
void FlatSpanFloatDepth(uint32_t* pixels, float* depths, int32_t count, float z, float dz, uint32_t colour);

// ---- Bump, bump-and-texture, double-texture and Gouraud-with-texture triangles ----
// Rows of the band only, columns 0 .. width - 1, 24.8 quantities; the maps are 512x512 and
// every lookup index is reduced with TEXEL_INDEX_MASK, so no lookup leaves a map.

// One corner of the bump and double-texture triangles: texture coordinate (s, t) and
// environment coordinate (u, v) in whole texels, and the 16-bit depth.
struct MapCorner {
    ScreenPoint point;
    TexCoord texture;      // (s, t)
    TexCoord environment;  // (u, v)
    int16_t z;
};
// The quantities of one pixel of their spans, all 24.8; the depth entry is z.
struct MapSpanValues {
    int32_t z, s, t, u, v;
};

// The height map's slope at texture coordinate (s, t) shifts the environment lookup: row from u,
// column from v. The four shifts are unsigned and every neighbour index wraps through the mask;
// a shifted coordinate outside 0 .. 511 gives black (0).
uint32_t BumpLookup(int32_t s, int32_t t, int32_t u, int32_t v, const uint8_t* bumpMap,
                    const uint32_t* environmentMap);

// Bump mapping: the shifted environment texel is the pixel.
void BumpTriangle(MapCorner a, MapCorner b, MapCorner c, RasterBand band, const uint8_t* bumpMap,
                  const uint32_t* environmentMap, uint32_t* frameBuffer, int32_t* depthBuffer, int width);
// One row of it: count pixels from the span's first pixel, the quantities starting at `at` and
// advancing by `step` after every pixel.
void BumpSpan(uint32_t* pixels, int32_t* depths, int32_t count, MapSpanValues at, MapSpanValues step,
              const uint8_t* bumpMap, const uint32_t* environmentMap);

// The quantities of a bump-and-texture pixel: those of the bump span plus the texture's own
// copy (s2, t2) of the texture coordinate.
struct BumpTextureValues {
    int32_t z, s, t, u, v, s2, t2;
};
// Bump mapping times the texture at (s2, t2), byte by byte over all four bytes. The corners'
// second texture coordinates are a2, b2, c2.
void BumpTextureTriangle(MapCorner a, MapCorner b, MapCorner c, TexCoord a2, TexCoord b2, TexCoord c2,
                         RasterBand band, const uint8_t* bumpMap, const uint32_t* environmentMap,
                         const uint32_t* texture, uint32_t* frameBuffer, int32_t* depthBuffer, int width);
void BumpTextureSpan(uint32_t* pixels, int32_t* depths, int32_t count, BumpTextureValues at,
                     BumpTextureValues step, const uint8_t* bumpMap, const uint32_t* environmentMap,
                     const uint32_t* texture);

// The texture times the environment texel (row from v, column from u) in blue, green and red,
// top byte 0xFF.
void DoubleTextureTriangle(MapCorner a, MapCorner b, MapCorner c, RasterBand band,
                           const uint32_t* environmentMap, const uint32_t* texture, uint32_t* frameBuffer,
                           int32_t* depthBuffer, int width);
void DoubleTextureSpan(uint32_t* pixels, int32_t* depths, int32_t count, MapSpanValues at, MapSpanValues step,
                       const uint32_t* environmentMap, const uint32_t* texture);

// One corner of the Gouraud-with-texture triangle: channels 0 .. 255, 16-bit depth, texture
// coordinate (s, t) taken as unsigned.
struct ShadedTextureCorner {
    ScreenPoint point;
    uint16_t blue, green, red;
    int16_t z;
    TexCoord texture;
};
// Its span quantities: depth in 25.7 (the depth entry, z * 128), the rest 24.8.
struct ShadedTextureValues {
    int32_t z, blue, green, red, s, t;
};
// The texture scaled by the interpolated colour, channel by channel, top byte 0.
void GouraudTextureTriangle(ShadedTextureCorner a, ShadedTextureCorner b, ShadedTextureCorner c, RasterBand band,
                            const uint32_t* texture, uint32_t* frameBuffer, int32_t* depthBuffer, int width);
void GouraudTextureSpan(uint32_t* pixels, int32_t* depths, int32_t count, ShadedTextureValues at,
                        ShadedTextureValues step, const uint32_t* texture);

// ---- Gouraud-shaded and mapped triangles ----
// Rows of the band only, columns 0 .. width - 1; depth entries are z * 256. The spans draw
// pixels [range.x1, range.x2) of one row (frameRow and depthRow point at its column 0) and
// take the ends' values at the unclipped columns, range.length apart, before range.skipped
// pixels were cut off at the left.
struct SpanRange;

// The per-corner (B, G, R, z) of a Gouraud face: channels normally 0 .. 255, 16-bit depth.
struct ShadedCorner {
    uint16_t blue, green, red;
    int16_t z;
};
// A Gouraud edge cursor and span end, every quantity 24.8: value * 256.
struct GouraudCursor {
    int32_t x, z, red, green, blue;
};
// The colour interpolated between the corners; each channel clamped to 0 .. 255, top byte 0.
void GouraudTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, ShadedCorner ca, ShadedCorner cb,
                     ShadedCorner cc, RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width);
// One row of it. The colour steps from the ends' whole-number channels (cursor >> 8).
void GouraudSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const GouraudCursor& left,
                 const GouraudCursor& right);

// A mapped edge cursor and span end, every quantity 24.8: value * 256.
struct MappedCursor {
    int32_t x, z, u, v;
};
// Texels of a 512x512 map at the interpolated (u, v), column u and row v, copied whole. A face
// with any corner coordinate outside 0 .. 511 is not drawn at all.
void MappedTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, TexCoord ta, TexCoord tb, TexCoord tc, int16_t za,
                    int16_t zb, int16_t zc, RasterBand band, const uint32_t* map, uint32_t* frameBuffer,
                    int32_t* depthBuffer, int width);
// One row of it; the lookup index is reduced with TEXEL_INDEX_MASK.
void MappedSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MappedCursor& left,
                const MappedCursor& right, const uint32_t* map);

// ---- Lines of the wire-frame modes: colour-graded lines and depth-tested map lines ----

struct LinePoint {
    int32_t x, y;
};

// A colour on the 0..255 scale per channel, kept in float while it runs along a line.
struct LineColour {
    float blue, green, red;
};

// One end of a textured line: pixel position, rounded depth and map coordinates in texels.
struct TexturedLineEnd {
    int16_t x, y, z, u, v;
};

// A line graded from colour cp at p to cq at q, drawn over whatever is there (no depth).
// The caller passes only lines whose two ends lie inside the view; every pixel drawn lies
// between them.
void ShadedLine(LinePoint p, LinePoint q, LineColour cp, LineColour cq, uint32_t* frameBuffer, int width);
// One row of a shaded line: columns min(p, q) .. max(p, q) - 1, or column p alone when p = q,
// left to right; colour advances by step after every pixel.
void ShadedRun(uint32_t* frameBuffer, int width, int row, int p, int q, LineColour& colour, LineColour step);

// A line of texels of a 512x512 map, depth-tested against the 24.8 depths of depthBuffer
// (smaller is nearer, strictly). Nothing is drawn unless both ends lie inside width x height;
// the far end is never drawn.
void TexturedLine(TexturedLineEnd p, TexturedLineEnd q, const uint32_t* map, uint32_t* frameBuffer,
                  int32_t* depthBuffer, int width, int height);

// ---- Plain primitives of the line mode, the panel and the overlays (no clipping: callers stay
// inside the target) ----

// Row y from min(xa, xb) up to but not including max(xa, xb); a single pixel when xa = xb.
void DrawSpan(uint32_t* target, int pitch, int y, int xa, int xb, uint32_t colour);
void DrawLine(uint32_t* target, int pitch, int x1, int y1, int x2, int y2, uint32_t colour);
void DrawRectangleOutline(uint32_t* target, int pitch, int x1, int y1, int x2, int y2, uint32_t colour);
