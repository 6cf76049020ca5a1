// The span shading of the transparency layers: each fragment's lit bilinear texel, weighted by its layer, added to its pixel, over a lane pack.
#pragma once

#include <cstdint>

#include "raster/pixel_lanes.h"
#include "raster/pixel_light.h"

// The interpolated lanes of a fragment, in the order of the lit triangles' texture lanes.
enum LayerLane { LAYER_Z, LAYER_NX, LAYER_NY, LAYER_NZ, LAYER_U, LAYER_V };
constexpr int LAYER_LANE_COUNT = 6;

// The largest weighted channel before it is rounded: (255 * 255) * 1.0 stays below it, and it
// keeps a layer's weight from ever carrying a channel past one byte after the shift.
constexpr float LAYER_CHANNEL_LIMIT = 65535.0f;

// Per channel min((light * texel) * weight, 65535), rounded to nearest even, >> 8, saturated to
// 0 .. 255; blue in byte 0, top byte 0.
template <class L>
inline typename L::I WeightedTexelBytes(const PixelChannels<L>& light, const PixelChannels<L>& texel,
                                        typename L::F weight)
{
    auto channel = [&](int k) {
        const typename L::F c = L::Min(L::Mul(L::Mul(light.c[k], texel.c[k]), weight), L::Splat(LAYER_CHANNEL_LIMIT));
        return L::ClampToByte(L::template ShiftRightArithmetic<8>(L::Round(c)));
    };
    return L::OrI(L::OrI(channel(0), L::template ShiftLeft<8>(channel(1))), L::template ShiftLeft<16>(channel(2)));
}

// The weight and the highlight of one fragment, as its layer gives them; a weight of 0 leaves
// the pixel as it is.
struct LayerShade {
    float weight;
    bool nearest;  // the fragment lies on the nearest layer and gets the highlight
};

// Pixels go in blocks of eight: the lanes of a block's pixels are formed one pixel after another
// by repeated single-precision addition, exactly as a one-pixel walk would, each pixel's layer is
// looked up on its own, and the block is then shaded by packs of L::WIDTH. A short last block is
// shaded in a copy of its pixels, so no pack touches a pixel past the span (it may be another
// worker's).
constexpr int LAYER_BLOCK = 8;

// One span of count pixels from pixels[0], the lanes starting at `at` and advancing by `step`
// after every pixel. layerOf(i, z) gives pixel i's LayerShade for the interpolated depth z.
// Each shaded fragment adds the light of the three PixelLights on its bilinear texel: with
// c = n.dir, (s + max(c, 0) * diffuse) + ambient, s = c^16 * specular on the nearest layer only,
// the lights' maximum with 0, at most 255; times the texel and the weight.
template <class L, class LayerOf>
inline void ShadeLayerSpan(uint32_t* pixels, int32_t count, const float (&at)[LAYER_LANE_COUNT],
                           const float (&step)[LAYER_LANE_COUNT], const LayerOf& layerOf, const PixelLight* lights,
                           const uint32_t* texture)
{
    const PixelLightLanes<L> lightLanes = SplatLights<L>(lights);
    float value[LAYER_LANE_COUNT];
    for (int k = 0; k < LAYER_LANE_COUNT; ++k) value[k] = at[k];
    for (int32_t first = 0; first < count; first += LAYER_BLOCK) {
        const int n = count - first < LAYER_BLOCK ? int(count - first) : LAYER_BLOCK;
        alignas(32) float lane[LAYER_LANE_COUNT][LAYER_BLOCK] = {};
        alignas(32) float weight[LAYER_BLOCK] = {}, nearest[LAYER_BLOCK] = {};
        bool any = false;
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < LAYER_LANE_COUNT; ++k) {
                lane[k][j] = value[k];
                value[k] += step[k];
            }
            const LayerShade shade = layerOf(first + j, lane[LAYER_Z][j]);
            weight[j] = shade.weight;
            nearest[j] = shade.nearest ? 1.0f : 0.0f;
            any = any || shade.weight != 0.0f;
        }
        if (!any) continue;

        auto shadePacks = [&](uint32_t* target) {
            for (int j = 0; j < n; j += L::WIDTH) {
                const PixelNormal<L> normal =
                    UnitNormal<L>(L::Load(lane[LAYER_NX] + j), L::Load(lane[LAYER_NY] + j), L::Load(lane[LAYER_NZ] + j));
                const typename L::M highlight = L::Less(L::Splat(0.5f), L::Load(nearest + j));
                const PixelChannels<L> light = TexturedGlassLight<L>(normal, highlight, lightLanes);
                const PixelChannels<L> texel =
                    BilinearTexel<L>(L::Load(lane[LAYER_U] + j), L::Load(lane[LAYER_V] + j), texture);
                const typename L::I bytes = WeightedTexelBytes<L>(light, texel, L::Load(weight + j));
                L::StoreI(target + j, L::AddSaturateBytes(L::LoadI(target + j), bytes));
            }
        };
        uint32_t* block = pixels + first;
        if (n == LAYER_BLOCK || L::WIDTH == 1) {
            shadePacks(block);
            continue;
        }
        alignas(32) uint32_t copy[LAYER_BLOCK] = {};
        for (int j = 0; j < n; ++j) copy[j] = block[j];
        shadePacks(copy);
        for (int j = 0; j < n; ++j) block[j] = copy[j];
    }
}

// The lane pack the transparency rasterisers draw with: four pixels where the processor has SSE,
// else the portable one; both give the same bits.
#if defined(__SSE2__)
using LayerLanes = pixel_sse::Lanes;
#else
using LayerLanes = pixel_portable::Lanes;
#endif
