// Byte-wise helpers of the motion-blur fade over blocks of four pixels: an SSE2 path and a
// portable twin that give the same bits, and the fade pass written once over either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct FadeLanesPortable {
    // Four pixels, all sixteen bytes (the top bytes too).
    struct Block {
        uint8_t byte[16];
    };
    static Block Load(const uint32_t* p)
    {
        Block b;
        std::memcpy(b.byte, p, sizeof b.byte);
        return b;
    }
    static void Store(uint32_t* p, const Block& b) { std::memcpy(p, b.byte, sizeof b.byte); }
    // (a + b + 1) >> 1 per byte.
    static Block Average(const Block& a, const Block& b)
    {
        Block r;
        for (int i = 0; i < 16; ++i) r.byte[i] = uint8_t((unsigned(a.byte[i]) + b.byte[i] + 1) >> 1);
        return r;
    }
    // Less 1 per byte, saturating at 0.
    static Block DarkenByOne(const Block& a)
    {
        Block r;
        for (int i = 0; i < 16; ++i) r.byte[i] = a.byte[i] == 0 ? 0 : uint8_t(a.byte[i] - 1);
        return r;
    }
};

#if defined(__SSE2__)
struct FadeLanesSse {
    struct Block {
        __m128i v;
    };
    static Block Load(const uint32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
    static void Store(uint32_t* p, const Block& b) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), b.v); }
    static Block Average(const Block& a, const Block& b) { return {_mm_avg_epu8(a.v, b.v)}; }
    static Block DarkenByOne(const Block& a) { return {_mm_subs_epu8(a.v, _mm_set1_epi8(1))}; }
};
using FadeLanes = FadeLanesSse;
#else
using FadeLanes = FadeLanesPortable;
#endif

// The fade pass over the blocks of rows 1 to H - 4, in increasing address order and in place:
// the block above and the block to the left have already been replaced when a block is formed,
// and the neighbours of a row's end blocks are the ends of the rows before and after.
template <class Lanes>
void FadeBlocks(uint32_t* frameBuffer, int width, int height)
{
    const size_t w = size_t(width);
    const size_t blocks = w * size_t(height - 4) / 4;
    // The left neighbour is the block just written, so it is carried over rather than read back.
    typename Lanes::Block left = Lanes::Load(frameBuffer + w - 4);
    for (size_t b = 0; b < blocks; ++b) {
        uint32_t* p = frameBuffer + w + 4 * b;
        const typename Lanes::Block vertical = Lanes::Average(Lanes::Load(p + w), Lanes::Load(p - w));
        const typename Lanes::Block horizontal = Lanes::Average(left, Lanes::Load(p + 4));
        left = Lanes::DarkenByOne(Lanes::Average(vertical, horizontal));
        Lanes::Store(p, left);
    }
}
