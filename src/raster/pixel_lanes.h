// Lane packs of the per-pixel light arithmetic: one pixel (portable) or four (SSE) per pack, the same operations.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A lane pack holds one quantity of WIDTH neighbouring pixels: F floats, I 32-bit integers and
// M masks. Every operation is the single IEEE operation of each lane, so a pixel's arithmetic is
// the same whatever the width; the wider packs (SSE here, AVX2 in its own file) only do more
// pixels at once. Min and Max are those of the SSE instructions, a < b ? a : b and a > b ? a : b,
// so a NaN takes the same way in every pack; Round and Truncate give INT32_MIN for NaN and values
// outside the int32 range, as the processor's conversions do.
namespace pixel_portable {

struct Lanes {
    static constexpr int WIDTH = 1;
    using F = float;
    using I = int32_t;
    using M = bool;

    static F Splat(float s) { return s; }
    static F Load(const float* p) { return *p; }
    static void Store(float* p, F v) { *p = v; }
    static I LoadI(const uint32_t* p) { return int32_t(*p); }
    static void StoreI(uint32_t* p, I v) { *p = uint32_t(v); }

    static F Add(F a, F b) { return a + b; }
    static F Sub(F a, F b) { return a - b; }
    static F Mul(F a, F b) { return a * b; }
    static F Div(F a, F b) { return a / b; }
    static F Sqrt(F a) { return std::sqrt(a); }
    static F Min(F a, F b) { return a < b ? a : b; }
    static F Max(F a, F b) { return a > b ? a : b; }
    static F Abs(F a) { return std::bit_cast<float>(std::bit_cast<uint32_t>(a) & 0x7FFFFFFFu); }

    static M Less(F a, F b) { return a < b; }
    static M LessEqual(F a, F b) { return a <= b; }
    static M And(M a, M b) { return a && b; }
    static bool Any(M m) { return m; }
    // a where m holds, else +0.
    static F Keep(M m, F a) { return m ? a : 0.0f; }
    static F Select(M m, F a, F b) { return m ? a : b; }
    static I SelectI(M m, I a, I b) { return m ? a : b; }

    static I Round(F a)
    {
        if (!(a >= -2147483648.0f && a < 2147483648.0f)) return INT32_MIN;
        return int32_t(std::nearbyint(a));
    }
    static I Truncate(F a)
    {
        if (!(a >= -2147483648.0f && a < 2147483648.0f)) return INT32_MIN;
        return int32_t(a);
    }
    static F ToFloat(I a) { return float(a); }

    static I SplatI(int32_t s) { return s; }
    static I AddI(I a, I b) { return int32_t(uint32_t(a) + uint32_t(b)); }
    static I AndI(I a, I b) { return a & b; }
    static I OrI(I a, I b) { return a | b; }
    template <int N>
    static I ShiftLeft(I a)
    {
        return int32_t(uint32_t(a) << N);
    }
    template <int N>
    static I ShiftRight(I a)  // logical
    {
        return int32_t(uint32_t(a) >> N);
    }
    template <int N>
    static I ShiftRightArithmetic(I a)
    {
        return a >> N;
    }
    static I ClampToByte(I a) { return a < 0 ? 0 : (a > 255 ? 255 : a); }
    // The 32-bit words at base[index], the index taken as unsigned.
    static I Gather(const uint32_t* base, I index) { return int32_t(base[uint32_t(index)]); }
    // Byte by byte, a + b saturated at 255.
    static I AddSaturateBytes(I a, I b)
    {
        uint32_t out = 0;
        for (int k = 0; k < 32; k += 8) {
            const uint32_t sum = ((uint32_t(a) >> k) & 0xFF) + ((uint32_t(b) >> k) & 0xFF);
            out |= (sum > 255 ? 255u : sum) << k;
        }
        return int32_t(out);
    }
};

}  // namespace pixel_portable

#if defined(__SSE2__)
namespace pixel_sse {

struct Lanes {
    static constexpr int WIDTH = 4;
    using F = __m128;
    using I = __m128i;
    using M = __m128;  // all ones where the lane holds

    static F Splat(float s) { return _mm_set1_ps(s); }
    static F Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, F v) { _mm_storeu_ps(p, v); }
    static I LoadI(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void StoreI(uint32_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

    static F Add(F a, F b) { return _mm_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm_div_ps(a, b); }
    static F Sqrt(F a) { return _mm_sqrt_ps(a); }
    static F Min(F a, F b) { return _mm_min_ps(a, b); }
    static F Max(F a, F b) { return _mm_max_ps(a, b); }
    static F Abs(F a) { return _mm_and_ps(a, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }

    static M Less(F a, F b) { return _mm_cmplt_ps(a, b); }
    static M LessEqual(F a, F b) { return _mm_cmple_ps(a, b); }
    static M And(M a, M b) { return _mm_and_ps(a, b); }
    static bool Any(M m) { return _mm_movemask_ps(m) != 0; }
    static F Keep(M m, F a) { return _mm_and_ps(m, a); }
    static F Select(M m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    static I SelectI(M m, I a, I b)
    {
        const __m128i mi = _mm_castps_si128(m);
        return _mm_or_si128(_mm_and_si128(mi, a), _mm_andnot_si128(mi, b));
    }

    // The default rounding of the processor: nearest, ties to even.
    static I Round(F a) { return _mm_cvtps_epi32(a); }
    static I Truncate(F a) { return _mm_cvttps_epi32(a); }
    static F ToFloat(I a) { return _mm_cvtepi32_ps(a); }

    static I SplatI(int32_t s) { return _mm_set1_epi32(s); }
    static I AddI(I a, I b) { return _mm_add_epi32(a, b); }
    static I AndI(I a, I b) { return _mm_and_si128(a, b); }
    static I OrI(I a, I b) { return _mm_or_si128(a, b); }
    template <int N>
    static I ShiftLeft(I a)
    {
        return _mm_slli_epi32(a, N);
    }
    template <int N>
    static I ShiftRight(I a)
    {
        return _mm_srli_epi32(a, N);
    }
    template <int N>
    static I ShiftRightArithmetic(I a)
    {
        return _mm_srai_epi32(a, N);
    }
    // Saturating to 16 bits, then to unsigned bytes, is the clamp to 0..255; widened back to 32.
    static I ClampToByte(I a)
    {
        const __m128i words = _mm_packs_epi32(a, a);
        const __m128i bytes = _mm_packus_epi16(words, words);
        const __m128i zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
    }
    static I Gather(const uint32_t* base, I index)
    {
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        return _mm_setr_epi32(int32_t(base[at[0]]), int32_t(base[at[1]]), int32_t(base[at[2]]), int32_t(base[at[3]]));
    }
    static I AddSaturateBytes(I a, I b) { return _mm_adds_epu8(a, b); }
};

}  // namespace pixel_sse
#endif
