// The span shading of the transparency layers: each fragment's lit bilinear texel, weighted by its layer, added to its pixel, over a lane pack.
#pragma once

#include <cstdint>

#include "raster/lit_pixels.h"
#include "raster/pixel_light.h"

// The interpolated lanes of a fragment, in the order of the lit triangles' texture lanes.
enum LayerLane { LAYER_Z, LAYER_NX, LAYER_NY, LAYER_NZ, LAYER_U, LAYER_V };
constexpr int LAYER_LANE_COUNT = 6;

// The largest weighted channel before it is rounded, so that no weight carries a channel past
// one byte after the shift.
constexpr float LAYER_CHANNEL_LIMIT = 65535.0f;

// The weight and the highlight of one fragment, as its layer gives them; a weight of 0 leaves
// the pixel as it is.
struct LayerShade {
    float weight;
    bool nearest;  // the fragment lies on the nearest layer and gets the highlight
};

// Up to LAYER_CHUNK pixels of a span: the lanes of each pixel, formed one pixel after another by
// repeated single-precision addition exactly as a one-pixel walk would, and each pixel's weight
// and highlight (1 or 0) as its layer gives them. Entries past the chunk's pixels are 0.
constexpr int LAYER_CHUNK = 256;
struct LayerChunk {
    alignas(32) float lane[LAYER_LANE_COUNT][LAYER_CHUNK];
    alignas(32) float weight[LAYER_CHUNK];
    alignas(32) float nearest[LAYER_CHUNK];
};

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

// The count pixels of a chunk, from pixels[0], shaded by packs of L::WIDTH: each fragment adds
// the light of the three PixelLights on its bilinear texel, with c = n.dir,
// (s + max(c, 0) * diffuse) + ambient, s = c^16 * specular on the nearest layer only, the
// lights' maximum with 0, at most 255; times the texel and the weight. A pack whose weights are
// all 0 is left alone, and a short last pack is shaded in a copy, so no pack touches a pixel past
// the span (it may be another worker's).
template <class L>
inline void ShadeLayerChunkOf(uint32_t* pixels, int count, const LayerChunk& chunk, const PixelLight* lights,
                              const uint32_t* texture)
{
    const PixelLightLanes<L> lightLanes = SplatLights<L>(lights);
    for (int j = 0; j < count; j += L::WIDTH) {
        bool any = false;
        for (int i = 0; i < L::WIDTH; ++i) any = any || chunk.weight[j + i] != 0.0f;
        if (!any) continue;
        const PixelNormal<L> normal = UnitNormal<L>(
            L::Load(chunk.lane[LAYER_NX] + j), L::Load(chunk.lane[LAYER_NY] + j), L::Load(chunk.lane[LAYER_NZ] + j));
        const typename L::M highlight = L::Less(L::Splat(0.5f), L::Load(chunk.nearest + j));
        bool anyNearest = false;
        for (int i = 0; i < L::WIDTH; ++i) anyNearest = anyNearest || chunk.nearest[j + i] != 0.0f;
        const PixelChannels<L> light = anyNearest ? TexturedGlassLight<L>(normal, highlight, lightLanes)
                                                  : TexturedGlassLight<L, false>(normal, highlight, lightLanes);
        const PixelChannels<L> texel =
            BilinearTexel<L>(L::Load(chunk.lane[LAYER_U] + j), L::Load(chunk.lane[LAYER_V] + j), texture);
        const typename L::I bytes = WeightedTexelBytes<L>(light, texel, L::Load(chunk.weight + j));
        if (count - j >= L::WIDTH) {
            L::StoreI(pixels + j, L::AddSaturateBytes(L::LoadI(pixels + j), bytes));
            continue;
        }
        alignas(32) uint32_t copy[L::WIDTH] = {};
        for (int i = 0; i < count - j; ++i) copy[i] = pixels[j + i];
        L::StoreI(copy, L::AddSaturateBytes(L::LoadI(copy), bytes));
        for (int i = 0; i < count - j; ++i) pixels[j + i] = copy[i];
    }
}

// The chunk shading on one lane pack: one pixel at a time (the portable twin), four (SSE) or
// eight (AVX2, in its own file); all give the same bits. A path the processor lacks falls back
// to the widest it has.
void ShadeLayerChunk(PixelPath path, uint32_t* pixels, int count, const LayerChunk& chunk, const PixelLight* lights,
                     const uint32_t* texture);

// One span of count pixels from pixels[0], the lanes starting at `at` and advancing by `step`
// after every pixel; layerOf(i, z) gives pixel i's LayerShade for its interpolated depth z.
template <class LayerOf>
inline void ShadeLayerSpan(PixelPath path, uint32_t* pixels, int32_t count, const float (&at)[LAYER_LANE_COUNT],
                           const float (&step)[LAYER_LANE_COUNT], const LayerOf& layerOf, const PixelLight* lights,
                           const uint32_t* texture)
{
    float value[LAYER_LANE_COUNT];
    for (int k = 0; k < LAYER_LANE_COUNT; ++k) value[k] = at[k];
    LayerChunk chunk;
    for (int32_t first = 0; first < count; first += LAYER_CHUNK) {
        const int n = count - first < LAYER_CHUNK ? int(count - first) : LAYER_CHUNK;
        bool any = false;
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < LAYER_LANE_COUNT; ++k) {
                chunk.lane[k][j] = value[k];
                value[k] += step[k];
            }
            const LayerShade shade = layerOf(first + j, chunk.lane[LAYER_Z][j]);
            chunk.weight[j] = shade.weight;
            chunk.nearest[j] = shade.nearest ? 1.0f : 0.0f;
            any = any || shade.weight != 0.0f;
        }
        if (!any) continue;
        // The widest pack reads eight entries from a pack's first pixel: the last pack ends at the
        // next multiple of eight.
        const int end = (n + 7) / 8 * 8;
        for (int j = n; j < end; ++j) {
            for (int k = 0; k < LAYER_LANE_COUNT; ++k) chunk.lane[k][j] = 0.0f;
            chunk.weight[j] = chunk.nearest[j] = 0.0f;
        }
        ShadeLayerChunk(path, pixels + first, n, chunk, lights, texture);
    }
}
