// The pixel arithmetic the map rasterisers share: wrapped texel indices, byte modulation, the bump and double-texture corners.
#pragma once

#include <cstdint>

#include "raster/raster.h"
#include "raster/spans.h"
#include "scene/textures.h"

// The texel of 24.8 coordinates (s, t) in a 512x512 map: column s, row t, wrapped.
inline uint32_t TexelIndex(int32_t s, int32_t t) { return WrappedTexelIndex(t >> 8, s >> 8); }

// (a_byte * b_byte) >> 8 for the byte at bit `shift` of both, left in place.
inline uint32_t ModulateByte(uint32_t a, uint32_t b, int shift)
{
    return ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) >> 8) << shift;
}
// Blue, green and red modulated; the top byte is 0.
inline uint32_t ModulateColour(uint32_t a, uint32_t b)
{
    return ModulateByte(a, b, 0) | ModulateByte(a, b, 8) | ModulateByte(a, b, 16);
}

// A bump or double-texture corner as a vertex of the walk: depth, (s, t), (u, v) in whole units.
inline MapAttributes::Vertex MapVertex(const MapCorner& c)
{
    return {ScreenX(c.point), ScreenY(c.point), {{c.z, c.texture.u, c.texture.v, c.environment.u, c.environment.v}}};
}
