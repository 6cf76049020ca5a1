// Four-lane float helpers: an SSE path and a portable twin that give the same bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "scene/numbers.h"
#include "scene/vector.h"

#if defined(QUORVANE_SSE_LANES)
#include <emmintrin.h>
#endif

// The lanes keep the rules of scene/numbers.h, and every operation adds and multiplies in the
// order written beside it, so a picture never depends on which twin was compiled. Loads take four
// floats (a Vec3f and the word after it, which the arrays' spare tails make safe); the fourth
// lane is carried but never feeds lanes 0 to 2, and stores write only x, y and z, so workers
// that own neighbouring ranges of an array never touch each other's records.
namespace lanes_portable {

struct Vec4 {
    float lane[4];
};

inline Vec4 Set(float x, float y, float z, float w) { return {{x, y, z, w}}; }
inline Vec4 Splat(float s) { return {{s, s, s, s}}; }
inline Vec4 Load(const float* p)
{
    Vec4 v;
    std::memcpy(v.lane, p, sizeof v.lane);
    return v;
}
inline Vec4 Load(const Vec3f& p) { return Load(&p.x); }
inline Vec4 FromVec3(const Vec3f& p) { return Set(p.x, p.y, p.z, 0.0f); }
inline void Store3(Vec3f& out, Vec4 v)
{
    out.x = v.lane[0];
    out.y = v.lane[1];
    out.z = v.lane[2];
}
inline float Lane(Vec4 v, int i) { return v.lane[i]; }

inline Vec4 Add(Vec4 a, Vec4 b)
{
    return {{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1], a.lane[2] + b.lane[2], a.lane[3] + b.lane[3]}};
}
inline Vec4 Sub(Vec4 a, Vec4 b)
{
    return {{a.lane[0] - b.lane[0], a.lane[1] - b.lane[1], a.lane[2] - b.lane[2], a.lane[3] - b.lane[3]}};
}
inline Vec4 Mul(Vec4 a, Vec4 b)
{
    return {{a.lane[0] * b.lane[0], a.lane[1] * b.lane[1], a.lane[2] * b.lane[2], a.lane[3] * b.lane[3]}};
}

// A row-major 3x3 matrix held as its three columns, ready to be scaled by x, y and z.
struct Mat3 {
    Vec4 column[3];
};
inline Mat3 LoadMatrix(const float m[9])
{
    return {{Set(m[0], m[3], m[6], 0.0f), Set(m[1], m[4], m[7], 0.0f), Set(m[2], m[5], m[8], 0.0f)}};
}
// Row r: (m[3r]*x + m[3r+1]*y) + m[3r+2]*z.
inline Vec4 Transform(const Mat3& m, Vec4 v)
{
    Vec4 sum = Add(Mul(m.column[0], Splat(v.lane[0])), Mul(m.column[1], Splat(v.lane[1])));
    return Add(sum, Mul(m.column[2], Splat(v.lane[2])));
}

// (a.y*b.z - a.z*b.y, a.z*b.x - a.x*b.z, a.x*b.y - a.y*b.x).
inline Vec4 Cross3(Vec4 a, Vec4 b)
{
    const float* p = a.lane;
    const float* q = b.lane;
    return {{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0], 0.0f}};
}

// (x*x + y*y) + z*z; the fourth lane never contributes.
inline float SumSquares3(Vec4 v) { return (v.lane[0] * v.lane[0] + v.lane[1] * v.lane[1]) + v.lane[2] * v.lane[2]; }

// v * FastReciprocalSqrt((x*x + y*y) + z*z). A vector whose squares sum to zero (or NaN) is
// returned as it came, so a zero normal stays zero instead of turning into NaN.
inline Vec4 Normalize3Fast(Vec4 v)
{
    float s = SumSquares3(v);
    if (!(s > 0.0f)) return v;
    return Mul(v, Splat(FastReciprocalSqrt(s)));
}

// Lanes x and y rounded to nearest-even and saturated to int16, packed x high, y low. The
// float is clamped before the conversion: a conversion first would turn a huge positive x
// into the int32 "indefinite" value and so into -32768, the wrong side of the view.
inline uint32_t PackRoundedXY(Vec4 v)
{
    int16_t x = RoundSaturateToInt16(v.lane[0]);
    int16_t y = RoundSaturateToInt16(v.lane[1]);
    return (uint32_t(uint16_t(x)) << 16) | uint16_t(y);
}
// Lane z rounded to nearest-even as an int32 (INT32_MIN when out of range or NaN).
inline int32_t RoundLaneZ(Vec4 v) { return RoundToInt32(v.lane[2]); }

}  // namespace lanes_portable

#if defined(QUORVANE_SSE_LANES)
namespace lanes_sse {

struct Vec4 {
    __m128 v;
};

inline Vec4 Set(float x, float y, float z, float w) { return {_mm_setr_ps(x, y, z, w)}; }
inline Vec4 Splat(float s) { return {_mm_set1_ps(s)}; }
inline Vec4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
inline Vec4 Load(const Vec3f& p) { return Load(&p.x); }
inline Vec4 FromVec3(const Vec3f& p) { return Set(p.x, p.y, p.z, 0.0f); }
inline void Store3(Vec3f& out, Vec4 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), v.v);
    _mm_store_ss(&out.z, _mm_movehl_ps(v.v, v.v));
}
inline float Lane(Vec4 v, int i)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v.v);
    return lanes[i];
}

inline Vec4 Add(Vec4 a, Vec4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Vec4 Sub(Vec4 a, Vec4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Vec4 Mul(Vec4 a, Vec4 b) { return {_mm_mul_ps(a.v, b.v)}; }

template <int Lane>
inline __m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

struct Mat3 {
    Vec4 column[3];
};
inline Mat3 LoadMatrix(const float m[9])
{
    return {{Set(m[0], m[3], m[6], 0.0f), Set(m[1], m[4], m[7], 0.0f), Set(m[2], m[5], m[8], 0.0f)}};
}
inline Vec4 Transform(const Mat3& m, Vec4 v)
{
    __m128 sum = _mm_add_ps(_mm_mul_ps(m.column[0].v, Broadcast<0>(v.v)), _mm_mul_ps(m.column[1].v, Broadcast<1>(v.v)));
    return {_mm_add_ps(sum, _mm_mul_ps(m.column[2].v, Broadcast<2>(v.v)))};
}

inline Vec4 Cross3(Vec4 a, Vec4 b)
{
    // a.yzx * b.zxy - a.zxy * b.yzx; lane 3 takes w*w products of lanes that are cleared.
    __m128 ayzx = _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 0, 2, 1));
    __m128 bzxy = _mm_shuffle_ps(b.v, b.v, _MM_SHUFFLE(3, 1, 0, 2));
    __m128 azxy = _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 1, 0, 2));
    __m128 byzx = _mm_shuffle_ps(b.v, b.v, _MM_SHUFFLE(3, 0, 2, 1));
    __m128 n = _mm_sub_ps(_mm_mul_ps(ayzx, bzxy), _mm_mul_ps(azxy, byzx));
    // The portable twin leaves lane 3 at +0; clear it here too.
    const __m128 keepXYZ = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    return {_mm_and_ps(n, keepXYZ)};
}

inline float SumSquares3(Vec4 v)
{
    __m128 sq = _mm_mul_ps(v.v, v.v);
    __m128 xy = _mm_add_ss(sq, Broadcast<1>(sq));
    return _mm_cvtss_f32(_mm_add_ss(xy, _mm_movehl_ps(sq, sq)));
}

inline Vec4 Normalize3Fast(Vec4 v)
{
    float s = SumSquares3(v);
    if (!(s > 0.0f)) return v;
    return {_mm_mul_ps(v.v, _mm_set1_ps(FastReciprocalSqrt(s)))};
}

inline uint32_t PackRoundedXY(Vec4 v)
{
    // maxps returns its second operand when the first is NaN, so NaN lands on -32768.
    __m128 clamped = _mm_min_ps(_mm_max_ps(v.v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    __m128i rounded = _mm_cvtps_epi32(clamped);  // the default rounding: nearest, ties to even
    uint32_t x = uint32_t(_mm_cvtsi128_si32(rounded));
    uint32_t y = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(rounded, 4)));
    return (x << 16) | (y & 0xFFFF);
}
inline int32_t RoundLaneZ(Vec4 v) { return _mm_cvtss_si32(_mm_movehl_ps(v.v, v.v)); }

}  // namespace lanes_sse

namespace lanes = lanes_sse;
#else
namespace lanes = lanes_portable;
#endif
