// The span driver and the four pixel rules of the lit rasterisers over a lane pack; included by each pack's file.
#pragma once

#include <cstdint>

#include "raster/lit_pixels.h"
#include "raster/pixel_light.h"

// Everything here is a template over the lane pack L, so a file that compiles it for a wider
// instruction set keeps its copies to itself.

// Pixels go in blocks of eight: the lanes of a block's pixels are formed one pixel after another
// by repeated addition, exactly as a one-pixel-at-a-time walk would, and then shaded by packs
// of L::WIDTH. A short last block is shaded in a copy of its pixels, so no pack reads or writes
// past the span.
constexpr int LIT_BLOCK = 8;

template <class L>
struct LitPack {
    uint32_t* pixels;
    float* depths;
    const float* second;
    const float* lane[LIT_LANE_COUNT];  // the block's lanes at the pack's first pixel
};

// Mode 15: strictly nearer pixels take their depth, then the lit base colour; the highlight is
// the plain d where the SecondDepthBuffer entry lies within HIGHLIGHT_BAND of the depth.
template <class L>
inline void PhongPack(const LitPack<L>& p, const LitPixelSpan& span)
{
    const typename L::F z = L::Load(p.lane[LIT_Z]), depth = L::Load(p.depths);
    const typename L::M pass = L::Less(z, depth);
    if (!L::Any(pass)) return;
    const PixelNormal<L> n = UnitNormal<L>(L::Load(p.lane[LIT_NX]), L::Load(p.lane[LIT_NY]), L::Load(p.lane[LIT_NZ]));
    const typename L::M highlight = WithinTolerance<L>(z, L::Load(p.second), HIGHLIGHT_BAND);
    const typename L::I colour = PhongColour<L>(n, highlight, span.lights, span.base);
    L::Store(p.depths, L::Select(pass, z, depth));
    L::StoreI(p.pixels, L::SelectI(pass, colour, L::LoadI(p.pixels)));
}

// Mode 16: strictly nearer pixels take their depth, then the lit bilinear texel.
template <class L>
inline void PhongTexturePack(const LitPack<L>& p, const LitPixelSpan& span)
{
    const typename L::F z = L::Load(p.lane[LIT_Z]), depth = L::Load(p.depths);
    const typename L::M pass = L::Less(z, depth);
    if (!L::Any(pass)) return;
    const PixelNormal<L> n = UnitNormal<L>(L::Load(p.lane[LIT_NX]), L::Load(p.lane[LIT_NY]), L::Load(p.lane[LIT_NZ]));
    const PixelChannels<L> light = PhongTexelLight<L>(n, span.lights);
    const PixelChannels<L> texel = BilinearTexel<L>(L::Load(p.lane[LIT_U]), L::Load(p.lane[LIT_V]), span.texture);
    const typename L::I colour = LitTexelBytes<L>(light, texel);
    L::Store(p.depths, L::Select(pass, z, depth));
    L::StoreI(p.pixels, L::SelectI(pass, colour, L::LoadI(p.pixels)));
}

// Mode 17: the normal's z made positive; the highlight only on the front-most surface.
template <class L>
inline void GlassPack(const LitPack<L>& p, const LitPixelSpan& span)
{
    const typename L::F z = L::Load(p.lane[LIT_Z]);
    PixelNormal<L> n = UnitNormal<L>(L::Load(p.lane[LIT_NX]), L::Load(p.lane[LIT_NY]), L::Load(p.lane[LIT_NZ]));
    n.z = L::Abs(n.z);
    const typename L::M front = WithinTolerance<L>(z, L::Load(p.depths), FRONT_TOLERANCE);
    L::StoreI(p.pixels, L::AddSaturateBytes(L::LoadI(p.pixels), GlassLightBytes<L>(n, front, span.lights)));
}

// Mode 18: the lit bilinear texel added to blue, green and red; the top byte is left as it is.
template <class L>
inline void GlassTexturePack(const LitPack<L>& p, const LitPixelSpan& span)
{
    const typename L::F z = L::Load(p.lane[LIT_Z]);
    const PixelNormal<L> n = UnitNormal<L>(L::Load(p.lane[LIT_NX]), L::Load(p.lane[LIT_NY]), L::Load(p.lane[LIT_NZ]));
    const typename L::M front = WithinTolerance<L>(z, L::Load(p.depths), FRONT_TOLERANCE);
    const PixelChannels<L> light = TexturedGlassLight<L>(n, front, span.lights);
    const PixelChannels<L> texel = BilinearTexel<L>(L::Load(p.lane[LIT_U]), L::Load(p.lane[LIT_V]), span.texture);
    L::StoreI(p.pixels, L::AddSaturateBytes(L::LoadI(p.pixels), LitTexelBytes<L>(light, texel)));
}

template <class L, LitRule RULE>
inline void LitPackOf(const LitPack<L>& p, const LitPixelSpan& span)
{
    if constexpr (RULE == LIT_PHONG) PhongPack<L>(p, span);
    if constexpr (RULE == LIT_PHONG_TEXTURE) PhongTexturePack<L>(p, span);
    if constexpr (RULE == LIT_GLASS) GlassPack<L>(p, span);
    if constexpr (RULE == LIT_GLASS_TEXTURE) GlassTexturePack<L>(p, span);
}

// The packs of one block of n pixels starting at pixel `first`; lane[k] holds the block's
// values of lane k.
template <class L, LitRule RULE>
inline void LitBlock(const LitPixelSpan& span, int32_t first, int n, const float (&lane)[LIT_LANE_COUNT][LIT_BLOCK])
{
    constexpr int lanes = LitLaneCount(RULE);
    auto shade = [&](uint32_t* pixels, float* depths, const float* second) {
        for (int j = 0; j < n; j += L::WIDTH) {
            LitPack<L> p{pixels + j, depths + j, second ? second + j : nullptr, {}};
            for (int k = 0; k < lanes; ++k) p.lane[k] = lane[k] + j;
            LitPackOf<L, RULE>(p, span);
        }
    };
    uint32_t* pixels = span.pixels + first;
    float* depths = span.depths + first;
    const float* second = span.second ? span.second + first : nullptr;
    if (n == LIT_BLOCK || L::WIDTH == 1) {
        shade(pixels, depths, second);
        return;
    }
    // The lanes past n are never copied back; their depth is -infinity so no test passes there.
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
    constexpr int lanes = LitLaneCount(RULE);
    float value[lanes];
    for (int k = 0; k < lanes; ++k) value[k] = span.at[k];
    for (int32_t first = 0; first < span.count; first += LIT_BLOCK) {
        const int n = span.count - first < LIT_BLOCK ? int(span.count - first) : LIT_BLOCK;
        alignas(32) float lane[LIT_LANE_COUNT][LIT_BLOCK] = {};
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < lanes; ++k) {
                lane[k][j] = value[k];
                value[k] += span.step[k];
            }
        }
        LitBlock<L, RULE>(span, first, n, lane);
    }
}

// The four rules of one lane pack, in LitRule order.
template <class L>
struct LitRulesOf {
    static void Phong(const LitPixelSpan& s) { LitSpanOf<L, LIT_PHONG>(s); }
    static void PhongTexture(const LitPixelSpan& s) { LitSpanOf<L, LIT_PHONG_TEXTURE>(s); }
    static void Glass(const LitPixelSpan& s) { LitSpanOf<L, LIT_GLASS>(s); }
    static void GlassTexture(const LitPixelSpan& s) { LitSpanOf<L, LIT_GLASS_TEXTURE>(s); }
};
