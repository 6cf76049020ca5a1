// The shadow's darkening of one pixel: its four bytes less the darkening's, each at least 0, with its portable twin.
#pragma once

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

}  // namespace shadow_bytes_portable

#if defined(__SSE2__)
namespace shadow_bytes_sse {

inline uint32_t SubtractSaturated(uint32_t pixel, uint32_t darkening)
{
    return uint32_t(
        _mm_cvtsi128_si32(_mm_subs_epu8(_mm_cvtsi32_si128(int32_t(pixel)), _mm_cvtsi32_si128(int32_t(darkening)))));
}

}  // namespace shadow_bytes_sse
namespace shadow_bytes = shadow_bytes_sse;
#else
namespace shadow_bytes = shadow_bytes_portable;
#endif
