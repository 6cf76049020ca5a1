// The hand-over from the face loop to the rasterisers: ScreenPoint, the integer depth, MapCoord and RasterBand.
#pragma once

#include <cstdint>

#include "scene/numbers.h"
#include "scene/vector.h"

// A vertex's screen position: x in the high 16 bits, y in the low 16 bits.
using ScreenPoint = uint32_t;
inline ScreenPoint MakeScreenPoint(int16_t x, int16_t y) { return (uint32_t(uint16_t(x)) << 16) | uint16_t(y); }
inline int16_t ScreenX(ScreenPoint p) { return int16_t(p >> 16); }
inline int16_t ScreenY(ScreenPoint p) { return int16_t(p & 0xFFFF); }
// Rounded to nearest-even and saturated to 16 bits.
ScreenPoint ToScreenPoint(const Vec3f& screenPosition);
// The integer depth a rasteriser gets: the low 16 bits of the rounded screen z.
inline int16_t IntegerDepth(float z) { return int16_t(uint32_t(RoundToInt32(z)) & 0xFFFF); }

// Rows [yMin, yMax) and columns [xMin, xMax) a rasteriser may write; the half-height bands
// span the whole width.
struct RasterBand {
    int16_t yMin, yMax, xMin, xMax;
};

// round(c * 255 + 255), ties to even: 0..510 for c in [-1, 1]. Scale and offset are the same
// 255: -1 maps to texel 0, +1 to texel 510.
inline int32_t MapCoord(float c) { return RoundToInt32(c * 255.0f + 255.0f); }
