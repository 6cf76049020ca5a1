// The span driver and the four pixel rules of the lit rasterisers over a lane pack; included by each pack's file.
#pragma once

#include <cstdint>

#include "raster/lit_pixels.h"
#include "raster/pixel_light.h"

#define LIT_INLINE [[gnu::always_inline]] inline

// Everything here is a template over the lane pack L (or inline and used by the templates alone),
// so a file that compiles it for a wider instruction set keeps its copies to itself.

// Pixels go in blocks of eight. The lanes of a block's pixels are formed one pixel after another
// by repeated addition, exactly as a one-pixel-at-a-time walk forms them, and are then shaded by
// packs of L::WIDTH. A short last block is shaded in a copy of its pixels, so no pack reads or
// writes past the span.
constexpr int LIT_BLOCK = 8;

// The lanes of one block, in packs of the chain's width C: lane k of pixels C*q .. C*q + C - 1.
template <class L>
struct LitBlockLanes {
    using C = typename L::Chain;
    typename C::F pack[LIT_LANE_COUNT][LIT_BLOCK / C::WIDTH];
};

// Lane k of the pack of L that starts at pixel j of the block: one pack of the chain, or two
// joined where L is twice as wide.
template <class L>
LIT_INLINE typename L::F BlockLane(const LitBlockLanes<L>& b, int k, int j)
{
    using C = typename L::Chain;
    if constexpr (L::WIDTH == C::WIDTH)
        return b.pack[k][j / C::WIDTH];
    else
        return L::Join(b.pack[k][j / C::WIDTH], b.pack[k][j / C::WIDTH + 1]);
}

// The span's lanes: the values start at `at` and advance by `step` after every pixel, lane by
// lane by single-precision addition. The lanes advance together in packs of the chain (lanes
// 0 .. C - 1 in the first, and so on), and each C pixels' steps are transposed into packs of one
// lane each. The columns past n of a short (last) block hold the values after its last pixel and
// are never drawn.
template <class L>
struct LitLaneChain {
    using C = typename L::Chain;
    static constexpr int PACKS = (LIT_LANE_COUNT + C::WIDTH - 1) / C::WIDTH;
    typename C::F value[PACKS], step[PACKS];

    LIT_INLINE LitLaneChain(const float* at, const float* by)
    {
        float a[PACKS * C::WIDTH] = {}, d[PACKS * C::WIDTH] = {};
        for (int k = 0; k < LIT_LANE_COUNT; ++k) {
            a[k] = at[k];
            d[k] = by[k];
        }
        for (int h = 0; h < PACKS; ++h) {
            value[h] = C::Set(a + h * C::WIDTH);
            step[h] = C::Set(d + h * C::WIDTH);
        }
    }
    template <int LANES>
    LIT_INLINE void Block(int n, LitBlockLanes<L>& out)
    {
        constexpr int packs = (LANES + C::WIDTH - 1) / C::WIDTH;
        for (int h = 0; h < packs; ++h) {
            typename C::F row[LIT_BLOCK];
            for (int j = 0; j < LIT_BLOCK; ++j) {
                row[j] = value[h];
                if (j < n) value[h] = C::Add(value[h], step[h]);
            }
            for (int q = 0; q < LIT_BLOCK / C::WIDTH; ++q) {
                typename C::F* r = row + C::WIDTH * q;
                C::Transpose(r);
                for (int k = 0; k < C::WIDTH && C::WIDTH * h + k < LIT_LANE_COUNT; ++k)
                    out.pack[C::WIDTH * h + k][q] = r[k];
            }
        }
    }
};

// One pack's pixels, depths and second depths, and its lanes.
template <class L>
struct LitPack {
    uint32_t* pixels;
    float* depths;
    const float* second;
    typename L::F lane[LIT_LANE_COUNT];
};

// What every pixel of a span reads: the lights and the base colour splatted across the pack.
template <class L>
struct LitSpanLanes {
    PixelLightLanes<L> lights;
    typename L::F base[3];
    const uint32_t* texture;
};

// Mode 15: strictly nearer pixels take their depth, then the lit base colour; the highlight is
// the plain d where the SecondDepthBuffer entry lies within HIGHLIGHT_BAND of the depth.
template <class L>
inline void PhongPack(const LitPack<L>& p, const LitSpanLanes<L>& span)
{
    const typename L::F z = p.lane[LIT_Z], depth = L::Load(p.depths);
    const typename L::M pass = L::Less(z, depth);
    if (!L::Any(pass)) return;
    const PixelNormal<L> n = UnitNormal<L>(p.lane[LIT_NX], p.lane[LIT_NY], p.lane[LIT_NZ]);
    const typename L::M highlight = WithinTolerance<L>(z, L::Load(p.second), HIGHLIGHT_BAND);
    const typename L::I colour = PhongColour<L>(n, highlight, span.lights, span.base);
    L::Store(p.depths, L::Select(pass, z, depth));
    L::StoreI(p.pixels, L::SelectI(pass, colour, L::LoadI(p.pixels)));
}

// Mode 16: strictly nearer pixels take their depth, then the lit bilinear texel.
template <class L>
inline void PhongTexturePack(const LitPack<L>& p, const LitSpanLanes<L>& span)
{
    const typename L::F z = p.lane[LIT_Z], depth = L::Load(p.depths);
    const typename L::M pass = L::Less(z, depth);
    if (!L::Any(pass)) return;
    const PixelNormal<L> n = UnitNormal<L>(p.lane[LIT_NX], p.lane[LIT_NY], p.lane[LIT_NZ]);
    const PixelChannels<L> light = PhongTexelLight<L>(n, span.lights);
    const PixelChannels<L> texel = BilinearTexel<L>(p.lane[LIT_U], p.lane[LIT_V], span.texture);
    const typename L::I colour = LitTexelBytes<L>(light, texel);
    L::Store(p.depths, L::Select(pass, z, depth));
    L::StoreI(p.pixels, L::SelectI(pass, colour, L::LoadI(p.pixels)));
}

// Mode 17: the normal's z made positive; the highlight only on the front-most surface.
template <class L>
inline void GlassPack(const LitPack<L>& p, const LitSpanLanes<L>& span)
{
    const typename L::F z = p.lane[LIT_Z];
    PixelNormal<L> n = UnitNormal<L>(p.lane[LIT_NX], p.lane[LIT_NY], p.lane[LIT_NZ]);
    n.z = L::Abs(n.z);
    const typename L::M front = WithinTolerance<L>(z, L::Load(p.depths), FRONT_TOLERANCE);
    L::StoreI(p.pixels, L::AddSaturateBytes(L::LoadI(p.pixels), GlassLightBytes<L>(n, front, span.lights)));
}

// Mode 18: the lit bilinear texel added to blue, green and red; the top byte is left as it is.
template <class L>
inline void GlassTexturePack(const LitPack<L>& p, const LitSpanLanes<L>& span)
{
    const typename L::F z = p.lane[LIT_Z];
    const PixelNormal<L> n = UnitNormal<L>(p.lane[LIT_NX], p.lane[LIT_NY], p.lane[LIT_NZ]);
    const typename L::M front = WithinTolerance<L>(z, L::Load(p.depths), FRONT_TOLERANCE);
    const PixelChannels<L> light = TexturedGlassLight<L>(n, front, span.lights);
    const PixelChannels<L> texel = BilinearTexel<L>(p.lane[LIT_U], p.lane[LIT_V], span.texture);
    L::StoreI(p.pixels, L::AddSaturateBytes(L::LoadI(p.pixels), LitTexelBytes<L>(light, texel)));
}

template <class L, LitRule RULE>
inline void LitPackOf(const LitPack<L>& p, const LitSpanLanes<L>& span)
{
    if constexpr (RULE == LIT_PHONG) PhongPack<L>(p, span);
    if constexpr (RULE == LIT_PHONG_TEXTURE) PhongTexturePack<L>(p, span);
    if constexpr (RULE == LIT_GLASS) GlassPack<L>(p, span);
    if constexpr (RULE == LIT_GLASS_TEXTURE) GlassTexturePack<L>(p, span);
}

// The packs of one block of n pixels starting at pixel `first` of the span.
template <class L, LitRule RULE>
LIT_INLINE void LitBlock(const LitPixelSpan& span, const LitSpanLanes<L>& lanesOfSpan, int32_t first, int n,
                         const LitBlockLanes<L>& lanes)
{
    constexpr int count = LitLaneCount(RULE);
    auto shade = [&](uint32_t* pixels, float* depths, const float* second) {
        for (int j = 0; j < n; j += L::WIDTH) {
            LitPack<L> p{pixels + j, depths + j, second ? second + j : nullptr, {}};
            for (int k = 0; k < count; ++k) p.lane[k] = BlockLane<L>(lanes, k, j);
            LitPackOf<L, RULE>(p, lanesOfSpan);
        }
    };
    uint32_t* pixels = span.pixels + first;
    float* depths = span.depths + first;
    const float* second = span.second ? span.second + first : nullptr;
    if (n == LIT_BLOCK || L::WIDTH == 1) {
        shade(pixels, depths, second);
        return;
    }
    // The pixels past n are never copied back; their depth is -infinity so no test passes there.
    alignas(32) uint32_t pixelCopy[LIT_BLOCK] = {};
    alignas(32) float depthCopy[LIT_BLOCK], secondCopy[LIT_BLOCK] = {};
    for (int j = 0; j < LIT_BLOCK; ++j) depthCopy[j] = -__builtin_inff();
    for (int j = 0; j < n; ++j) {
        pixelCopy[j] = pixels[j];
        depthCopy[j] = depths[j];
        if (second) secondCopy[j] = second[j];
    }
    shade(pixelCopy, depthCopy, second ? secondCopy : nullptr);
    constexpr bool writesDepth = RULE == LIT_PHONG || RULE == LIT_PHONG_TEXTURE;
    for (int j = 0; j < n; ++j) {
        pixels[j] = pixelCopy[j];
        if (writesDepth) depths[j] = depthCopy[j];
    }
}

template <class L, LitRule RULE>
inline void LitSpanOf(const LitPixelSpan& span)
{
    LitSpanLanes<L> lanesOfSpan;
    lanesOfSpan.lights = SplatLights<L>(span.lights);
    for (int k = 0; k < 3; ++k) lanesOfSpan.base[k] = L::Splat(span.base[k]);
    lanesOfSpan.texture = span.texture;
    LitLaneChain<L> chain(span.at, span.step);
    for (int32_t first = 0; first < span.count; first += LIT_BLOCK) {
        const int n = span.count - first < LIT_BLOCK ? int(span.count - first) : LIT_BLOCK;
        LitBlockLanes<L> lanes;
        chain.template Block<LitLaneCount(RULE)>(n, lanes);
        LitBlock<L, RULE>(span, lanesOfSpan, first, n, lanes);
    }
}

// The waiting fragments of the Phong rule lit a pack at a time, as PhongPack lights a passing
// pixel, and their pixels written one by one in the order they passed. The lanes past the last
// fragment are filled with a unit normal and never written.
template <class L>
inline void LightPhongFragmentsOf(PhongFragments& f)
{
    const PixelLightLanes<L> lights = SplatLights<L>(f.lights);
    const typename L::F base[3] = {L::Splat(f.base[0]), L::Splat(f.base[1]), L::Splat(f.base[2])};
    for (int32_t j = f.count; j % L::WIDTH != 0; ++j) {
        f.z[j] = f.second[j] = f.nx[j] = f.ny[j] = 0.0f;
        f.nz[j] = 1.0f;
    }
    for (int32_t j = 0; j < f.count; j += L::WIDTH) {
        const typename L::F z = L::Load(f.z + j);
        const PixelNormal<L> n = UnitNormal<L>(L::Load(f.nx + j), L::Load(f.ny + j), L::Load(f.nz + j));
        const typename L::M highlight = WithinTolerance<L>(z, L::Load(f.second + j), HIGHLIGHT_BAND);
        alignas(32) uint32_t colours[L::WIDTH];
        L::StoreI(colours, PhongColour<L>(n, highlight, lights, base));
        const int32_t lit = f.count - j < L::WIDTH ? f.count - j : L::WIDTH;
        for (int32_t k = 0; k < lit; ++k) *f.pixels[j + k] = colours[k];
    }
    f.count = 0;
}

// The four rules of one lane pack, in LitRule order.
template <class L>
struct LitRulesOf {
    static void Phong(const LitPixelSpan& s) { LitSpanOf<L, LIT_PHONG>(s); }
    static void PhongTexture(const LitPixelSpan& s) { LitSpanOf<L, LIT_PHONG_TEXTURE>(s); }
    static void Glass(const LitPixelSpan& s) { LitSpanOf<L, LIT_GLASS>(s); }
    static void GlassTexture(const LitPixelSpan& s) { LitSpanOf<L, LIT_GLASS_TEXTURE>(s); }
};
