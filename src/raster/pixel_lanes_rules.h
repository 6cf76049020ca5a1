// The pixel rules written once over a lane pack (pixel_lanes.h): the depth-tested mapped and Gouraud spans, the float-depth flat span, the shadow's darkening, a pixel's four nearest depths and the motion-blur fade.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/pixel_lanes.h"
#include "raster/raster.h"
#include "raster/spans.h"
#include "scene/textures.h"

#define LANES_INLINE [[gnu::always_inline]] inline

// ---- The spans of the fixed-depth rasterisers ----

// One pack of a span: lane k is pixel k from pixels[0], its N values in value[.][k], tested
// strictly nearer against its depth entry on value 0. The pack writes its depth and colour
// entries back whole, those of the lanes that failed unchanged, so only pixels of the span are
// touched; rule.template Colour<L> gives the passing pixels' colours from the values.
template <class L, int N, class Rule>
LANES_INLINE void DepthTestedPack(uint32_t* __restrict pixels, int32_t* __restrict depths,
                                  const typename L::I (&value)[N], const Rule& rule)
{
    const typename L::I old = L::LoadI(depths);
    const typename L::M pass = L::LessI(value[0], old);
    if (L::Any(pass)) {
        L::StoreI(depths, L::SelectI(pass, value[0], old));
        L::StoreI(pixels, L::SelectI(pass, rule.template Colour<L>(value), L::LoadI(pixels)));
    }
}

// The count pixels of a span from pixels[0] and depths[0], its N values starting at `at` and
// stepping by `step` (sums wrap, as the running sums of a pixel-by-pixel walk wrap): packs of L
// while whole packs remain, lane k of a pack holding the values of its pixel k, then the last
// pixels one at a time on the portable pack from lane 0 of the pack that would have come next.
template <class L, int N, class Rule>
inline void DepthTestedSpan(uint32_t* pixels, int32_t* depths, int32_t count, const int32_t (&at)[N],
                            const int32_t (&step)[N], const Rule& rule)
{
    int32_t i = 0;
    int32_t rest[N];
    for (int k = 0; k < N; ++k) rest[k] = at[k];
    if (count >= L::WIDTH) {
        typename L::I value[N], stride[N];
        for (int k = 0; k < N; ++k) {
            value[k] = L::RampI(at[k], step[k]);
            stride[k] = L::SplatI(int32_t(uint32_t(step[k]) * uint32_t(L::WIDTH)));
        }
        for (; i + L::WIDTH <= count; i += L::WIDTH) {
            DepthTestedPack<L>(pixels + i, depths + i, value, rule);
            for (int k = 0; k < N; ++k) value[k] = L::AddI(value[k], stride[k]);
        }
        for (int k = 0; k < N; ++k) rest[k] = L::FirstI(value[k]);
    }
    for (; i < count; ++i) {
        DepthTestedPack<pixel_portable::Lanes>(pixels + i, depths + i, rest, rule);
        for (int k = 0; k < N; ++k) rest[k] = int32_t(uint32_t(rest[k]) + uint32_t(step[k]));
    }
}

// The Gouraud span: the depth and the channels blue, green and red in 24.8 start at `at` and step
// by `step` (sums wrap), one pixel after another; strictly nearer pixels take their depth and the
// channels' whole parts (>> 8), each clamped to 0 .. 255. The channels step together in packs of
// the chain (all three in one where it is four lanes wide, the fourth lane 0), one lane a
// channel, so a pixel's colour is one clamp and pack of its lanes.
template <class L>
LANES_INLINE void GouraudSpanPixels(uint32_t* __restrict pixels, int32_t* __restrict depths, int32_t count,
                                    const int32_t (&at)[4], const int32_t (&step)[4])
{
    using C = typename L::Chain;
    constexpr int PACKS = (3 + C::WIDTH - 1) / C::WIDTH;
    int32_t start[PACKS * C::WIDTH] = {}, by[PACKS * C::WIDTH] = {};
    for (int k = 0; k < 3; ++k) {
        start[k] = at[GOURAUD_BLUE + k];
        by[k] = step[GOURAUD_BLUE + k];
    }
    typename C::I channels[PACKS], steps[PACKS];
    for (int p = 0; p < PACKS; ++p) {
        channels[p] = C::SetI(start + p * C::WIDTH);
        steps[p] = C::SetI(by + p * C::WIDTH);
    }
    int32_t z = at[GOURAUD_Z];
    const uint32_t dz = uint32_t(step[GOURAUD_Z]);
    for (int32_t i = 0; i < count; ++i) {
        if (z < depths[i]) {
            depths[i] = z;
            uint32_t colour = 0;
            for (int p = 0; p < PACKS; ++p)
                colour |= C::PackLaneBytes(C::template ShiftRightArithmetic<8>(channels[p])) << (8 * C::WIDTH * p);
            pixels[i] = colour;
        }
        z = int32_t(uint32_t(z) + dz);
        for (int p = 0; p < PACKS; ++p) channels[p] = C::AddI(channels[p], steps[p]);
    }
}

// The wrapped texel index of 24.8 map coordinates, as WrappedTexelIndex(v >> 8, u >> 8) gives it:
// (row * 512 + column) & TEXEL_INDEX_MASK with arithmetic shifts.
template <class L>
LANES_INLINE typename L::I TexelIndices(typename L::I u, typename L::I v)
{
    const typename L::I index = L::AddI(L::template ShiftLeft<9>(L::template ShiftRightArithmetic<8>(v)),
                                        L::template ShiftRightArithmetic<8>(u));
    return L::AndI(index, L::SplatI(int32_t(TEXEL_INDEX_MASK)));
}

// The colour rule of the mapped span (values z, u, v): the texel at column u >> 8, row v >> 8,
// wrapped.
struct MappedTexel {
    const uint32_t* map;
    template <class L>
    LANES_INLINE typename L::I Colour(const typename L::I (&v)[3]) const
    {
        return L::Gather(map, TexelIndices<L>(v[MAPPED_U], v[MAPPED_V]));
    }
};

// ---- The float-depth flat span ----

// The float-depth span goes in groups of four pixels from its first pixel, whatever its alignment.
constexpr int FLOAT_DEPTH_GROUP = 4;

// The count pixels of a flat span with float depth: pixel k of the first group has the depth
// z + dz * k (each product rounded before the sum), and every group adds 4 * dz to each of its
// lanes; the last one to three pixels take lanes 0 .. 2 of the group that would have come next.
// Strictly nearer pixels take their depth and the colour.
template <class L>
inline void FloatDepthGroups(uint32_t* __restrict pixels, float* __restrict depths, int32_t count, float z, float dz,
                             uint32_t colour)
{
    static_assert(FLOAT_DEPTH_GROUP % L::WIDTH == 0);
    constexpr int PACKS = FLOAT_DEPTH_GROUP / L::WIDTH;
    typename L::F lanes[PACKS];
    for (int q = 0; q < PACKS; ++q)
        lanes[q] = L::Add(L::Splat(z), L::Mul(L::Splat(dz), L::ToFloat(L::RampI(q * L::WIDTH, 1))));
    const typename L::F dz4 = L::Splat(float(FLOAT_DEPTH_GROUP) * dz);
    const typename L::I colours = L::SplatI(int32_t(colour));
    int32_t i = 0;
    for (; i + FLOAT_DEPTH_GROUP <= count; i += FLOAT_DEPTH_GROUP) {
        for (int q = 0; q < PACKS; ++q) {
            float* d = depths + i + q * L::WIDTH;
            uint32_t* p = pixels + i + q * L::WIDTH;
            const typename L::F old = L::Load(d);
            const typename L::M pass = L::Less(lanes[q], old);
            if (L::All(pass)) {
                L::Store(d, lanes[q]);
                L::StoreI(p, colours);
            } else if (L::Any(pass)) {
                L::Store(d, L::Select(pass, lanes[q], old));
                L::StoreI(p, L::SelectI(pass, colours, L::LoadI(p)));
            }
            lanes[q] = L::Add(lanes[q], dz4);
        }
    }
    alignas(16) float next[FLOAT_DEPTH_GROUP];
    for (int q = 0; q < PACKS; ++q) L::Store(next + q * L::WIDTH, lanes[q]);
    for (int lane = 0; i < count; ++i, ++lane) {
        if (next[lane] < depths[i]) {
            depths[i] = next[lane];
            pixels[i] = colour;
        }
    }
}

// ---- The shadow's darkening ----

// The shadow's stencil is taken in runs of this many bytes: a run with no mark is copied whole.
constexpr size_t STENCIL_RUN = 16;

// Pixels [i, end) of the darkening in packs of L, end - i a multiple of L::WIDTH.
template <class L>
LANES_INLINE void DarkenPacks(const uint32_t* from, uint32_t* to, const uint8_t* stencil, size_t i, size_t end,
                              typename L::I dark)
{
    for (; i < end; i += L::WIDTH) {
        const typename L::I p = L::LoadI(from + i);
        L::StoreI(to + i, L::SelectI(L::ZeroByteMask(stencil + i), p, L::SubSaturateBytes(p, dark)));
    }
}

// to[i] = from[i] less the darkening byte by byte (each at least 0) where stencil[i] is not 0,
// from[i] elsewhere: runs of STENCIL_RUN pixels, those with a mark in packs of L, then the last
// pixels one at a time. from and to may be the same (then an unmarked run is left as it is).
template <class L>
inline void DarkenMarked(const uint32_t* from, uint32_t* to, const uint8_t* stencil, size_t count, uint32_t darkening)
{
    static_assert(STENCIL_RUN % L::WIDTH == 0);
    const typename L::I dark = L::SplatI(int32_t(darkening));
    size_t i = 0;
    for (; i + STENCIL_RUN <= count; i += STENCIL_RUN) {
        uint64_t marks[STENCIL_RUN / 8];
        std::memcpy(marks, stencil + i, sizeof marks);
        if ((marks[0] | marks[1]) != 0) {
            DarkenPacks<L>(from, to, stencil, i, i + STENCIL_RUN, dark);
        } else if (from != to) {
            for (size_t k = i; k < i + STENCIL_RUN; k += L::WIDTH) L::StoreI(to + k, L::LoadI(from + k));
        }
    }
    DarkenPacks<pixel_portable::Lanes>(from, to, stencil, i, count, int32_t(darkening));
}

// ---- A pixel's four nearest depths ----

// s holds NEAREST_DEPTH_COUNT ascending depths. z goes before the first that is greater than it,
// and the farthest falls off; a z no depth exceeds (or NaN) leaves them as they are, so a depth
// equal to a stored one goes after it. With m_j = z < s_j, which holds from the insertion place
// on, each place keeps s_j before it and takes Max(s_(j-1), z) from it on: z at the place itself,
// where s_(j-1) <= z (Max gives its second operand on equal values and NaN, so an equal depth of
// the other sign stays z), and s_(j-1) after it. Below place 0 lies -infinity.
template <class L>
LANES_INLINE void InsertNearest(float* s, float z)
{
    static_assert(NEAREST_DEPTH_COUNT % L::WIDTH == 0);
    constexpr int PACKS = NEAREST_DEPTH_COUNT / L::WIDTH;
    const typename L::F zs = L::Splat(z);
    typename L::F stored[PACKS];
    for (int p = 0; p < PACKS; ++p) stored[p] = L::Load(s + p * L::WIDTH);
    typename L::F below = L::Splat(-__builtin_inff());
    for (int p = 0; p < PACKS; ++p) {
        const typename L::F moved = L::Max(L::ShiftUp(stored[p], below), zs);
        L::Store(s + p * L::WIDTH, L::Select(L::Less(zs, stored[p]), moved, stored[p]));
        below = stored[p];
    }
}

// Bit k set where z - tolerance < s_k <= z + tolerance.
template <class L>
LANES_INLINE uint32_t NearestMatches(const float* s, float z, float tolerance)
{
    static_assert(NEAREST_DEPTH_COUNT % L::WIDTH == 0);
    const typename L::F low = L::Splat(z - tolerance), high = L::Splat(z + tolerance);
    uint32_t bits = 0;
    for (int p = 0; p < NEAREST_DEPTH_COUNT / L::WIDTH; ++p) {
        const typename L::F stored = L::Load(s + p * L::WIDTH);
        bits |= L::MaskBits(L::And(L::Less(low, stored), L::LessEqual(stored, high))) << (p * L::WIDTH);
    }
    return bits;
}

// ---- The motion-blur fade ----

// The fade works on blocks of four pixels: a block's left and right neighbours lie four pixels away.
constexpr int FADE_BLOCK = 4;

// The fade pass over the blocks of rows 1 to H - 4, in increasing address order and in place:
// every byte of a block (the top bytes too) becomes
// avg(avg(below, above), avg(left, right)) - 1, saturating at 0, with avg(a, b) = (a + b + 1) >> 1.
// The block above and the block to the left have already been replaced when a block is formed,
// and the neighbours of a row's end blocks are the ends of the rows before and after.
template <class L>
void FadeBlocks(uint32_t* frameBuffer, int width, int height)
{
    static_assert(FADE_BLOCK % L::WIDTH == 0);
    constexpr int PACKS = FADE_BLOCK / L::WIDTH;
    using I = typename L::I;
    const size_t w = size_t(width);
    const size_t blocks = w * size_t(height - 4) / FADE_BLOCK;
    const I one = L::SplatI(0x01010101);
    // The left neighbour is the block just written, so it is carried over rather than read back.
    I left[PACKS];
    for (int q = 0; q < PACKS; ++q) left[q] = L::LoadI(frameBuffer + w - FADE_BLOCK + q * L::WIDTH);
    for (size_t b = 0; b < blocks; ++b) {
        uint32_t* block = frameBuffer + w + FADE_BLOCK * b;
        for (int q = 0; q < PACKS; ++q) {
            uint32_t* p = block + q * L::WIDTH;
            const I vertical = L::AverageBytes(L::LoadI(p + w), L::LoadI(p - w));
            const I horizontal = L::AverageBytes(left[q], L::LoadI(p + FADE_BLOCK));
            left[q] = L::SubSaturateBytes(L::AverageBytes(vertical, horizontal), one);
            L::StoreI(p, left[q]);
        }
    }
}
