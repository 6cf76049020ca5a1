// The span driver and the four pixel rules of the lit rasterisers over a lane pack; included by each pack's file.
#pragma once

#include <cstdint>

#include "raster/lit_pixels.h"
#include "raster/pixel_light.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#define LIT_INLINE [[gnu::always_inline]] inline

// Everything here is a template over the lane pack L (or inline and used by the templates alone),
// so a file that compiles it for a wider instruction set keeps its copies to itself.

// Pixels go in blocks of eight. The lanes of a block's pixels are formed one pixel after another
// by repeated addition, exactly as a one-pixel-at-a-time walk forms them, and are then shaded by
// packs of L::WIDTH. A short last block is shaded in a copy of its pixels, so no pack reads or
// writes past the span.
constexpr int LIT_BLOCK = 8;

// The lanes of one block: lane k of pixel j.
template <class L>
struct LitBlockLanes {
#if defined(__SSE2__)
    __m128 half[LIT_LANE_COUNT][2];  // pixels 0 .. 3 and 4 .. 7
    LIT_INLINE float At(int k, int j) const
    {
        alignas(16) float f[4];
        _mm_store_ps(f, half[k][j >> 2]);
        return f[j & 3];
    }
#else
    float value[LIT_LANE_COUNT][LIT_BLOCK];
    LIT_INLINE float At(int k, int j) const { return value[k][j]; }
#endif
};

// Lane k of the pack that starts at pixel j of the block.
template <class L>
LIT_INLINE typename L::F BlockLane(const LitBlockLanes<L>& b, int k, int j)
{
    if constexpr (L::WIDTH == 1) return b.At(k, j);
#if defined(__SSE2__)
    else if constexpr (L::WIDTH == 4)
        return b.half[k][j >> 2];
    else
        return L::Join(b.half[k][0], b.half[k][1]);
#endif
}

// The span's lanes: the values start at `at` and advance by `step` after every pixel, lane by
// lane by single-precision addition. Lanes 0 .. 3 advance as one four-lane vector, lanes 4 and 5
// as a second one. The columns past n of a short (last) block hold the values after its last
// pixel and are never drawn.
template <class L>
struct LitLaneChain {
#if defined(__SSE2__)
    __m128 value[2], step[2];

    LIT_INLINE LitLaneChain(const float* at, const float* by)
    {
        value[0] = _mm_loadu_ps(at);
        step[0] = _mm_loadu_ps(by);
        value[1] = _mm_setr_ps(at[4], at[5], 0.0f, 0.0f);
        step[1] = _mm_setr_ps(by[4], by[5], 0.0f, 0.0f);
    }
    template <int LANES>
    LIT_INLINE void Block(int n, LitBlockLanes<L>& out)
    {
        constexpr int vectors = LANES > 4 ? 2 : 1;
        for (int h = 0; h < vectors; ++h) {
            __m128 row[LIT_BLOCK];
            for (int j = 0; j < LIT_BLOCK; ++j) {
                row[j] = value[h];
                if (j < n) value[h] = _mm_add_ps(value[h], step[h]);
            }
            for (int q = 0; q < 2; ++q) {
                __m128* r = row + 4 * q;
                _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
                for (int k = 0; k < 4 && 4 * h + k < LIT_LANE_COUNT; ++k) out.half[4 * h + k][q] = r[k];
            }
        }
    }
#else
    float value[LIT_LANE_COUNT], step[LIT_LANE_COUNT];

    LIT_INLINE LitLaneChain(const float* at, const float* by)
    {
        for (int k = 0; k < LIT_LANE_COUNT; ++k) {
            value[k] = at[k];
            step[k] = by[k];
        }
    }
    template <int LANES>
    LIT_INLINE void Block(int n, LitBlockLanes<L>& out)
    {
        for (int j = 0; j < LIT_BLOCK; ++j) {
            for (int k = 0; k < LANES; ++k) {
                out.value[k][j] = value[k];
                if (j < n) value[k] += step[k];
            }
        }
    }
#endif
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

// The four rules of one lane pack, in LitRule order.
template <class L>
struct LitRulesOf {
    static void Phong(const LitPixelSpan& s) { LitSpanOf<L, LIT_PHONG>(s); }
    static void PhongTexture(const LitPixelSpan& s) { LitSpanOf<L, LIT_PHONG_TEXTURE>(s); }
    static void Glass(const LitPixelSpan& s) { LitSpanOf<L, LIT_GLASS>(s); }
    static void GlassTexture(const LitPixelSpan& s) { LitSpanOf<L, LIT_GLASS_TEXTURE>(s); }
};
