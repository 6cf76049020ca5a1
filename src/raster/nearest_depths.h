// A pixel's four nearest depths: the insertion of a depth, kept ascending, and the places a fragment lies on; with their portable twins.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// s holds four ascending depths. z goes before the first that is greater than it, and the
// farthest falls off; a z no depth exceeds (or NaN) leaves them as they are, so a depth equal
// to a stored one goes after it.
namespace nearest_portable {

inline void InsertNearest(float* s, float z)
{
    int k = 0;
    while (k < 4 && !(z < s[k])) ++k;
    for (int j = 3; j > k; --j) s[j] = s[j - 1];
    if (k < 4) s[k] = z;
}

// Bit k set where z - tolerance < s_k <= z + tolerance.
inline uint32_t Matches(const float* s, float z, float tolerance)
{
    const float low = z - tolerance, high = z + tolerance;
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= uint32_t(low < s[k] && s[k] <= high) << k;
    return bits;
}

}  // namespace nearest_portable

#if defined(__SSE2__)
namespace nearest_sse {

// With the mask m_j = z < s_j, which holds from the insertion place on: each place keeps s_j
// before it, takes z at it and s_(j-1) after it.
inline void InsertNearest(float* s, float z)
{
    const __m128 stored = _mm_loadu_ps(s);
    const __m128 after = _mm_cmplt_ps(_mm_set1_ps(z), stored);
    const __m128 before = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(after), 4));
    const __m128 shifted = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(stored), 4));
    const __m128 moved = _mm_or_ps(_mm_and_ps(before, shifted), _mm_andnot_ps(before, _mm_set1_ps(z)));
    _mm_storeu_ps(s, _mm_or_ps(_mm_and_ps(after, moved), _mm_andnot_ps(after, stored)));
}

inline uint32_t Matches(const float* s, float z, float tolerance)
{
    const __m128 stored = _mm_loadu_ps(s);
    const __m128 low = _mm_set1_ps(z - tolerance), high = _mm_set1_ps(z + tolerance);
    return uint32_t(_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(low, stored), _mm_cmple_ps(stored, high))));
}

}  // namespace nearest_sse
namespace nearest_depths = nearest_sse;
#else
namespace nearest_depths = nearest_portable;
#endif
