// The shadow's darkening of one pixel (its four bytes less the darkening's, each at least 0) and of
// the pixels marked in the stencil, with their portable twins.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shadow_bytes_portable {

inline uint32_t SubtractSaturated(uint32_t pixel, uint32_t darkening)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t p = (pixel >> shift) & 0xFF, d = (darkening >> shift) & 0xFF;
        out |= (p > d ? p - d : 0u) << shift;
    }
    return out;
}

// to[i] = from[i] darkened where stencil[i] is not 0, from[i] elsewhere.
inline void DarkenMarked(const uint32_t* from, uint32_t* to, const uint8_t* stencil, size_t count, uint32_t darkening)
{
    for (size_t i = 0; i < count; ++i) to[i] = stencil[i] != 0 ? SubtractSaturated(from[i], darkening) : from[i];
}

}  // namespace shadow_bytes_portable

#if defined(__SSE2__)
namespace shadow_bytes_sse {

inline uint32_t SubtractSaturated(uint32_t pixel, uint32_t darkening)
{
    return uint32_t(
        _mm_cvtsi128_si32(_mm_subs_epu8(_mm_cvtsi32_si128(int32_t(pixel)), _mm_cvtsi32_si128(int32_t(darkening)))));
}

// Sixteen pixels at a time, then one by one.
inline void DarkenMarked(const uint32_t* from, uint32_t* to, const uint8_t* stencil, size_t count, uint32_t darkening)
{
    const __m128i dark = _mm_set1_epi32(int32_t(darkening)), zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i unmarked = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stencil + i)), zero);
        const __m128i low = _mm_unpacklo_epi8(unmarked, unmarked), high = _mm_unpackhi_epi8(unmarked, unmarked);
        const __m128i keep[4] = {_mm_unpacklo_epi16(low, low), _mm_unpackhi_epi16(low, low),
                                 _mm_unpacklo_epi16(high, high), _mm_unpackhi_epi16(high, high)};
        for (int k = 0; k < 4; ++k) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 4 * k));
            const __m128i darker = _mm_subs_epu8(p, dark);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 4 * k),
                             _mm_or_si128(_mm_and_si128(keep[k], p), _mm_andnot_si128(keep[k], darker)));
        }
    }
    for (; i < count; ++i) to[i] = stencil[i] != 0 ? SubtractSaturated(from[i], darkening) : from[i];
}

}  // namespace shadow_bytes_sse
namespace shadow_bytes = shadow_bytes_sse;
#else
namespace shadow_bytes = shadow_bytes_portable;
#endif
