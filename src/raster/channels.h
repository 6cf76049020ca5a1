// The Gouraud span's colour: blue, green and red stepped together as one four-lane vector, with its portable twin.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The three channels of a pixel, stepped together as one vector of 24.8 integers; the fourth
// lane stays 0 so the packed pixel's top byte is 0.
namespace channels_portable {

struct Channels {
    int32_t lane[4];  // blue, green, red, 0: the byte order of 0x00RRGGBB
};
inline Channels Make(int32_t red, int32_t green, int32_t blue) { return {{blue, green, red, 0}}; }
inline Channels Add(Channels a, Channels b)
{
    return {{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1], a.lane[2] + b.lane[2], a.lane[3] + b.lane[3]}};
}
inline uint32_t ClampByte(int32_t v) { return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }
// Whole parts (>> 8) clamped to 0..255: a negative accumulator gives black, never a wrapped byte.
inline uint32_t Pack(Channels c)
{
    return (ClampByte(c.lane[2] >> 8) << 16) | (ClampByte(c.lane[1] >> 8) << 8) | ClampByte(c.lane[0] >> 8);
}

}  // namespace channels_portable

#if defined(__SSE2__)
namespace channels_sse {

struct Channels {
    __m128i v;
};
inline Channels Make(int32_t red, int32_t green, int32_t blue) { return {_mm_setr_epi32(blue, green, red, 0)}; }
inline Channels Add(Channels a, Channels b) { return {_mm_add_epi32(a.v, b.v)}; }
// Saturating to 16 bits and then to unsigned bytes is the same clamp to 0..255.
inline uint32_t Pack(Channels c)
{
    __m128i whole = _mm_srai_epi32(c.v, 8);
    __m128i words = _mm_packs_epi32(whole, whole);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

}  // namespace channels_sse
namespace channels = channels_sse;
#else
namespace channels = channels_portable;
#endif
