// The numeric helpers every subsystem uses: the fast reciprocals, rounding to integers and
// saturation to 16 bits, each the same bits on every machine.
#pragma once

#include <cmath>
#include <cstdint>

// The vector paths are built where the processor has SSE2, unless QUORVANE_PORTABLE_LANES asks
// for the portable twins alone (the build that shows the pictures do not depend on the vectors).
#if defined(__SSE2__) && !defined(QUORVANE_PORTABLE_LANES)
#define QUORVANE_SSE_LANES 1
#include <emmintrin.h>
#endif

// The rules every lane pack keeps, the vertex lanes (scene/lanes.h) and the pixel lanes
// (raster/pixel_lanes.h) alike, so that a result never depends on the width that formed it:
// - each operation is the single IEEE operation of each lane, in the order written, with no fused
//   multiply-add;
// - comparisons are ordered: false where either side is NaN;
// - Min(a, b) is a < b ? a : b and Max(a, b) is a > b ? a : b, as the SSE instructions are, so a
//   NaN in a gives b and min(-0, +0) gives +0;
// - rounding to an integer is to nearest, ties to even, truncation toward zero, and both give
//   INT32_MIN (the x86 "integer indefinite") for NaN and for values outside the int32 range;
// - integer sums wrap; byte sums and differences saturate at 255 and 0; a clamp to a byte takes
//   every negative value to 0 and every value past 255 to 255.

// The fast reciprocal and reciprocal square root. Hardware estimates differ between processor
// makers, so both are the correctly rounded float operations: far inside the 1.5 x 2^-12 error
// the pictures are allowed, and the same bits on every machine.
inline float FastReciprocal(float x) { return 1.0f / x; }
inline float FastReciprocalSqrt(float x) { return 1.0f / std::sqrt(x); }

// Float to int32 rounded to nearest, ties to even, as the processor's conversion does it:
// NaN and values outside the int32 range give INT32_MIN (the x86 "integer indefinite"). The
// conversion instruction itself where there is one (no library call on the per-pixel paths),
// the library's rounding otherwise; both give the same value.
inline bool InsideInt32(float x) { return x >= -2147483648.0f && x < 2147483648.0f; }
inline int32_t RoundToInt32Portable(float x)
{
    if (!InsideInt32(x)) return INT32_MIN;
    return static_cast<int32_t>(std::nearbyint(x));
}
inline int32_t TruncateToInt32Portable(float x)
{
    if (!InsideInt32(x)) return INT32_MIN;
    return static_cast<int32_t>(x);
}
inline int32_t RoundToInt32(float x)
{
#if defined(QUORVANE_SSE_LANES)
    return _mm_cvtss_si32(_mm_set_ss(x));
#else
    return RoundToInt32Portable(x);
#endif
}

// The same for a double. The range ends are the halves past the int32 edges: what rounds into
// the range is converted, the rest is the "integer indefinite".
inline int32_t RoundDoubleToInt32Portable(double x)
{
    if (!(x >= -2147483648.5 && x < 2147483647.5)) return INT32_MIN;
    return static_cast<int32_t>(std::nearbyint(x));
}
inline int32_t RoundDoubleToInt32(double x)
{
#if defined(QUORVANE_SSE_LANES)
    return _mm_cvtsd_si32(_mm_set_sd(x));
#else
    return RoundDoubleToInt32Portable(x);
#endif
}

inline int16_t SaturateToInt16(int32_t v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// A screen coordinate rounded to nearest-even and saturated to 16 bits. Values past the int32
// range saturate to the side they lie on (a zoomed-in vertex far to the right stays right);
// NaN gives -32768.
inline int16_t RoundSaturateToInt16(float x)
{
    if (x >= 32767.0f) return 32767;
    if (!(x > -32768.0f)) return -32768;
    return SaturateToInt16(RoundToInt32(x));
}
