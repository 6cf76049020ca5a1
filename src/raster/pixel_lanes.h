// Lane packs of the pixels: one pixel (portable) or four (SSE) per pack, the same operations; eight (AVX2) in pixel_lanes_avx2.h.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "scene/numbers.h"

#if defined(QUORVANE_SSE_LANES)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

// A lane pack holds one quantity of WIDTH neighbouring pixels: F floats, I 32-bit integers and
// M masks. The packs keep the rules of scene/numbers.h, so a pixel's bits are the same whatever
// the width; the wider packs only do more pixels at once. Chain is the pack the per-pixel lanes
// of a span are stepped in before they are shaded (Transpose turns WIDTH such steps, one quantity
// per lane, from rows[0] on, into WIDTH packs of one quantity each).
namespace pixel_portable {

struct Lanes {
    static constexpr int WIDTH = 1;
    using F = float;
    using I = int32_t;
    using M = bool;
    using Chain = Lanes;

    static F Splat(float s) { return s; }
    static F Load(const float* p) { return *p; }
    static void Store(float* p, F v) { *p = v; }
    static I LoadI(const uint32_t* p) { return int32_t(*p); }
    static I LoadI(const int32_t* p) { return *p; }
    static void StoreI(uint32_t* p, I v) { *p = uint32_t(v); }
    static void StoreI(int32_t* p, I v) { *p = v; }
    // The pack of the WIDTH values at p read one by one, for values just stored one by one (a
    // whole-pack load would wait for the stores to reach memory).
    static F Set(const float* p) { return *p; }
    static I SetI(const int32_t* p) { return *p; }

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
    static M LessI(I a, I b) { return a < b; }  // signed
    static M And(M a, M b) { return a && b; }
    static bool Any(M m) { return m; }
    static bool All(M m) { return m; }
    // Bit k set where lane k holds.
    static uint32_t MaskBits(M m) { return m ? 1u : 0u; }
    // The lanes whose byte bytes[k] is 0.
    static M ZeroByteMask(const uint8_t* bytes) { return *bytes == 0; }
    // a where m holds, else +0.
    static F Keep(M m, F a) { return m ? a : 0.0f; }
    static F Select(M m, F a, F b) { return m ? a : b; }
    static I SelectI(M m, I a, I b) { return m ? a : b; }
    // The lanes of a moved up by one; lane 0 takes the last lane of below.
    static F ShiftUp(F, F below) { return below; }
    static void Transpose(F*) {}

    static I Round(F a) { return RoundToInt32Portable(a); }
    static I Truncate(F a) { return TruncateToInt32Portable(a); }
    static F ToFloat(I a) { return float(a); }

    static I SplatI(int32_t s) { return s; }
    static int32_t FirstI(I a) { return a; }  // lane 0
    // start + k * step in lane k, wrapping.
    static I RampI(int32_t start, int32_t) { return start; }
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
    // The lanes clamped to 0 .. 255, lane k in byte k of one word (the other bytes 0): the packs
    // of four lanes at most, the chains.
    static uint32_t PackLaneBytes(I a) { return uint32_t(ClampToByte(a)); }
    // The 32-bit words at base[index], the index taken as unsigned.
    static I Gather(const uint32_t* base, I index) { return int32_t(base[uint32_t(index)]); }

    // Byte by byte: a + b saturated at 255, a - b saturated at 0, (a + b + 1) >> 1.
    template <class Byte>
    static I EachByte(I a, I b, Byte byte)
    {
        uint32_t out = 0;
        for (int k = 0; k < 32; k += 8)
            out |= uint32_t(byte((uint32_t(a) >> k) & 0xFF, (uint32_t(b) >> k) & 0xFF)) << k;
        return int32_t(out);
    }
    static I AddSaturateBytes(I a, I b)
    {
        return EachByte(a, b, [](uint32_t x, uint32_t y) { return x + y > 255 ? 255u : x + y; });
    }
    static I SubSaturateBytes(I a, I b)
    {
        return EachByte(a, b, [](uint32_t x, uint32_t y) { return x > y ? x - y : 0u; });
    }
    static I AverageBytes(I a, I b)
    {
        return EachByte(a, b, [](uint32_t x, uint32_t y) { return (x + y + 1) >> 1; });
    }
};

}  // namespace pixel_portable

#if defined(QUORVANE_SSE_LANES)
// The four-lane pack, a template only so that a file built for a wider instruction set can take a
// copy of its own (with a tag of its own) without sharing an inline function with the others.
template <class Tag>
struct SseLanesOf {
    static constexpr int WIDTH = 4;
    using F = __m128;
    using I = __m128i;
    using M = __m128;  // all ones where the lane holds
    using Chain = SseLanesOf;

    static F Splat(float s) { return _mm_set1_ps(s); }
    static F Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, F v) { _mm_storeu_ps(p, v); }
    static I LoadI(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static I LoadI(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void StoreI(uint32_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static void StoreI(int32_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static F Set(const float* p) { return _mm_setr_ps(p[0], p[1], p[2], p[3]); }
    static I SetI(const int32_t* p) { return _mm_setr_epi32(p[0], p[1], p[2], p[3]); }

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
    static M LessI(I a, I b) { return _mm_castsi128_ps(_mm_cmplt_epi32(a, b)); }
    static M And(M a, M b) { return _mm_and_ps(a, b); }
    static bool Any(M m) { return _mm_movemask_ps(m) != 0; }
    static bool All(M m) { return _mm_movemask_ps(m) == 0xF; }
    static uint32_t MaskBits(M m) { return uint32_t(_mm_movemask_ps(m)); }
    static M ZeroByteMask(const uint8_t* bytes)
    {
        int32_t word;
        std::memcpy(&word, bytes, sizeof word);
        const __m128i zero = _mm_setzero_si128();
        const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
        return _mm_castsi128_ps(_mm_cmpeq_epi32(wide, zero));
    }
    static F Keep(M m, F a) { return _mm_and_ps(m, a); }
    static F Select(M m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    static I SelectI(M m, I a, I b)
    {
        const __m128i mi = _mm_castps_si128(m);
        return _mm_or_si128(_mm_and_si128(mi, a), _mm_andnot_si128(mi, b));
    }
    static F ShiftUp(F a, F below)
    {
        return _mm_castsi128_ps(
            _mm_or_si128(_mm_slli_si128(_mm_castps_si128(a), 4), _mm_srli_si128(_mm_castps_si128(below), 12)));
    }
    static void Transpose(F* r) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }

    // The default rounding of the processor: nearest, ties to even.
    static I Round(F a) { return _mm_cvtps_epi32(a); }
    static I Truncate(F a) { return _mm_cvttps_epi32(a); }
    static F ToFloat(I a) { return _mm_cvtepi32_ps(a); }

    static I SplatI(int32_t s) { return _mm_set1_epi32(s); }
    static int32_t FirstI(I a) { return _mm_cvtsi128_si32(a); }
    // (s, s, s, s) + (0, d, d, d) + (0, 0, d, d) + (0, 0, 0, d).
    static I RampI(int32_t start, int32_t step)
    {
        const __m128i d = _mm_set1_epi32(step);
        const __m128i low = _mm_add_epi32(_mm_set1_epi32(start), _mm_slli_si128(d, 4));
        return _mm_add_epi32(low, _mm_add_epi32(_mm_slli_si128(d, 8), _mm_slli_si128(d, 12)));
    }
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
    static uint32_t PackLaneBytes(I a)
    {
        const __m128i words = _mm_packs_epi32(a, a);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
    static I Gather(const uint32_t* base, I index)
    {
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        return _mm_setr_epi32(int32_t(base[at[0]]), int32_t(base[at[1]]), int32_t(base[at[2]]), int32_t(base[at[3]]));
    }
    static I AddSaturateBytes(I a, I b) { return _mm_adds_epu8(a, b); }
    static I SubSaturateBytes(I a, I b) { return _mm_subs_epu8(a, b); }
    static I AverageBytes(I a, I b) { return _mm_avg_epu8(a, b); }
};

namespace pixel_sse {
using Lanes = SseLanesOf<void>;
}  // namespace pixel_sse

// The widest pack every processor the program is built for has: the pixel rules that are built
// once, for the baseline instruction set, draw with it.
using BaselineLanes = pixel_sse::Lanes;
#else
using BaselineLanes = pixel_portable::Lanes;
#endif
