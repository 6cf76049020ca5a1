// Shared records (Vec3f, Face, Edge, TexCoord) and the numeric helpers every subsystem uses.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Vec3f {
    float x, y, z;
};

struct Face {
    int32_t a, b, c;
};

struct Edge {
    int32_t low, high;
};

// u is the low half of the 32-bit word, v the high half.
struct TexCoord {
    int16_t u, v;
};

static_assert(sizeof(Vec3f) == 12 && sizeof(Face) == 12 && sizeof(Edge) == 8 && sizeof(TexCoord) == 4);

// The fast reciprocal and reciprocal square root. Hardware estimates differ between processor
// makers, so both are the correctly rounded float operations: far inside the 1.5 x 2^-12 error
// the pictures are allowed, and the same bits on every machine.
inline float FastReciprocal(float x) { return 1.0f / x; }
inline float FastReciprocalSqrt(float x) { return 1.0f / std::sqrt(x); }

// Float to int32 rounded to nearest, ties to even, as the processor's conversion does it:
// NaN and values outside the int32 range give INT32_MIN (the x86 "integer indefinite"). The
// conversion instruction itself where there is one (no library call on the per-pixel paths),
// the library's rounding otherwise; both give the same value.
inline int32_t RoundToInt32Portable(float x)
{
    if (!(x >= -2147483648.0f && x < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(std::nearbyint(x));
}
inline int32_t RoundToInt32(float x)
{
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(x));
#else
    return RoundToInt32Portable(x);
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

// The program's one pseudo-random generator and its 16-bit state.
extern uint16_t randomState;
int16_t NextRandom(int16_t lo, int16_t hi);

Vec3f VecSub(Vec3f a, Vec3f b);
Vec3f VecCross(Vec3f a, Vec3f b);
// Normalises with the fast reciprocal square root of (x*x + y*y) + z*z; lengths come out unit
// only to the precision of that estimate, and every renderer sees exactly these values.
// A zero vector stays zero (no NaN may reach a rasteriser).
void VecNormalizeFast(Vec3f& v);
// m is row-major; sums in extended precision, each element rounded once to float.
// A zero determinant gives the zero matrix instead of a division by zero.
void Mat3Inverse(const float m[9], float out[9]);
// Stores value into n consecutive words; dest is 16-byte aligned. From FILL_STRING_WORDS words on,
// x86-64 stores them with one string store; FillWordsPortable is the plain loop, with the same
// result.
constexpr uint32_t FILL_STRING_WORDS = 1024;
void FillWords(uint32_t* dest, uint32_t n, uint32_t value);
void FillWordsPortable(uint32_t* dest, uint32_t n, uint32_t value);
