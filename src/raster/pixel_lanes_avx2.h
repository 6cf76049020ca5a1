// The eight-lane pack of the pixels, included only by the files built for AVX2.
#pragma once

#include <immintrin.h>

#include "raster/pixel_lanes.h"

// The lane pack lives in an unnamed namespace, so every template instantiated with it stays in
// the file that includes it: no AVX2 copy of a shared inline function can stand in for the
// baseline one elsewhere. A file that includes it uses nothing else from the headers besides
// templates (no standard library, no shared inline helper).
namespace {

struct Avx2Tag {};

// The span's lanes are stepped in four-lane halves, the file's own copy of the four-lane pack.
struct Avx2Lanes {
    static constexpr int WIDTH = 8;
    using F = __m256;
    using I = __m256i;
    using M = __m256;
    using Chain = SseLanesOf<Avx2Tag>;

    static F Splat(float s) { return _mm256_set1_ps(s); }
    static F Join(__m128 low, __m128 high) { return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1); }
    static F Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, F v) { _mm256_storeu_ps(p, v); }
    static I LoadI(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static I LoadI(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void StoreI(uint32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static void StoreI(int32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static F Set(const float* p) { return _mm256_setr_ps(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]); }
    static I SetI(const int32_t* p) { return _mm256_setr_epi32(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]); }

    static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
    // vminps and vmaxps return the second operand unless the first is strictly smaller (larger).
    static F Min(F a, F b) { return _mm256_min_ps(a, b); }
    static F Max(F a, F b) { return _mm256_max_ps(a, b); }
    static F Abs(F a) { return _mm256_and_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF))); }

    // The ordered, non-signalling predicates of cmpltps and cmpleps.
    static M Less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static M LessEqual(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static M LessI(I a, I b) { return _mm256_castsi256_ps(_mm256_cmpgt_epi32(b, a)); }
    static M And(M a, M b) { return _mm256_and_ps(a, b); }
    static bool Any(M m) { return _mm256_movemask_ps(m) != 0; }
    static bool All(M m) { return _mm256_movemask_ps(m) == 0xFF; }
    static uint32_t MaskBits(M m) { return uint32_t(_mm256_movemask_ps(m)); }
    static M ZeroByteMask(const uint8_t* bytes)
    {
        const __m256i wide = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
        return _mm256_castsi256_ps(_mm256_cmpeq_epi32(wide, _mm256_setzero_si256()));
    }
    static F Keep(M m, F a) { return _mm256_and_ps(m, a); }
    static F Select(M m, F a, F b) { return _mm256_blendv_ps(b, a, m); }
    static I SelectI(M m, I a, I b) { return _mm256_blendv_epi8(b, a, _mm256_castps_si256(m)); }
    static F ShiftUp(F a, F below)
    {
        const __m256i up = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
        return _mm256_blend_ps(_mm256_permutevar8x32_ps(a, up), _mm256_permutevar8x32_ps(below, up), 0x01);
    }

    static I Round(F a) { return _mm256_cvtps_epi32(a); }
    static I Truncate(F a) { return _mm256_cvttps_epi32(a); }
    static F ToFloat(I a) { return _mm256_cvtepi32_ps(a); }

    static I SplatI(int32_t s) { return _mm256_set1_epi32(s); }
    static int32_t FirstI(I a) { return _mm256_cvtsi256_si32(a); }
    static I RampI(int32_t start, int32_t step)
    {
        const uint32_t s = uint32_t(start), d = uint32_t(step);
        return _mm256_setr_epi32(int32_t(s), int32_t(s + d), int32_t(s + 2 * d), int32_t(s + 3 * d), int32_t(s + 4 * d),
                                 int32_t(s + 5 * d), int32_t(s + 6 * d), int32_t(s + 7 * d));
    }
    static I AddI(I a, I b) { return _mm256_add_epi32(a, b); }
    static I AndI(I a, I b) { return _mm256_and_si256(a, b); }
    static I OrI(I a, I b) { return _mm256_or_si256(a, b); }
    template <int N>
    static I ShiftLeft(I a)
    {
        return _mm256_slli_epi32(a, N);
    }
    template <int N>
    static I ShiftRight(I a)
    {
        return _mm256_srli_epi32(a, N);
    }
    template <int N>
    static I ShiftRightArithmetic(I a)
    {
        return _mm256_srai_epi32(a, N);
    }
    static I ClampToByte(I a)
    {
        return _mm256_min_epi32(_mm256_max_epi32(a, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    }
    static I Gather(const uint32_t* base, I index)
    {
        alignas(32) uint32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        return _mm256_setr_epi32(int(base[at[0]]), int(base[at[1]]), int(base[at[2]]), int(base[at[3]]),
                                 int(base[at[4]]), int(base[at[5]]), int(base[at[6]]), int(base[at[7]]));
    }
    static I AddSaturateBytes(I a, I b) { return _mm256_adds_epu8(a, b); }
    static I SubSaturateBytes(I a, I b) { return _mm256_subs_epu8(a, b); }
    static I AverageBytes(I a, I b) { return _mm256_avg_epu8(a, b); }
};

}  // namespace
