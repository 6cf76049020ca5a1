// The transparency rasterisers: the layer rules, the nearest-depth pre-pass, the coverage counts and runs, the layer span's lane packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/layered_light.h"
#include "raster/raster.h"
#include "raster_target.h"
#include "render/render.h"
#include "scene/lights.h"

namespace {

// Checks the transparency code from its smallest rules up to whole spans, using hand-worked tables
// and an 8 by 6 view. The layer rules turn a fragment's depth and an ascending list of depths into
// a layer number, and the pre-pass test builds such a list, four floats a pixel, one triangle at a
// time. The run test needs its stages in order: count the coverage, sum the counts into offsets,
// then insert the depths. The last test has no expected picture; it holds each available lane pack
// to the portable result, bit for bit.
const float FAR = FLOAT_DEPTH_FAR;

TEST(WeightedLayer, TheOnePlaceWithinTheToleranceOrOther)
{
    // A layer is given only when exactly one place lies in the window. For z = 5 the window is
    // (3.9, 6.1], so 5 and 5.5 both match and the fragment falls to the other layer, while 5 alone
    // gives layer 0.
    const struct {
        const char* name;
        float nearest[4];
        float z;
        int layer;
    } cases[] = {
        {"nearest", {5, 10, 20, 30}, 5, 0},
        {"second", {5, 10, 20, 30}, 10, 1},
        {"third, off by 0.5", {5, 10, 20, 30}, 20.5f, 2},
        {"fourth", {5, 10, 20, 30}, 30, 3},
        {"behind all four", {5, 10, 20, 30}, 40, WEIGHTED_OTHER_LAYER},
        {"two places within 1.1", {5, 5.5f, 20, 30}, 5, WEIGHTED_OTHER_LAYER},
        {"equal depths", {7, 7, FAR, FAR}, 7, WEIGHTED_OTHER_LAYER},
        {"one face, places unfilled", {5, FAR, FAR, FAR}, 5, 0},
        // The window is (z - 1.1, z + 1.1]: its far end belongs to it, its near end does not.
        {"stored at z + 1.1", {10 + 1.1f, 50, FAR, FAR}, 10, 0},
        {"stored at z - 1.1", {10 - 1.1f, 50, FAR, FAR}, 10, WEIGHTED_OTHER_LAYER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WeightedLayer(c.nearest, c.z), c.layer);
    }
    EXPECT_EQ(LAYER_WEIGHTS[0], 0.8f);
    // The other layer's number is also an index into the weights, so the table needs an entry past
    // the four places.
    EXPECT_EQ(LAYER_WEIGHTS[WEIGHTED_OTHER_LAYER], 0.1f);
}

// A depth that matches no slot takes the run length as its layer, as if it came after the run.
// Layers stop at 9, so a run of nine still gives layer 9, while a run of ten without a match is
// skipped.
TEST(PeelLayer, FirstMatchingSlotTheRunLengthOrSkippedPastTen)
{
    std::vector<float> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(float(3 * i + 1));  // 1, 4, 7, ... 34
    const struct {
        const char* name;
        int count;
        float z;
        int layer;
    } cases[] = {
        {"first of three", 3, 1, 0},
        {"third of three", 3, 7, 2},
        {"no match in three: layer 3", 3, 50, 3},
        {"no match in one: layer 1", 1, 50, 1},
        {"tenth of twelve", 12, 28, 9},
        {"eleventh of twelve", 12, 31, PEEL_SKIPPED},
        {"no match in twelve", 12, 99, PEEL_SKIPPED},
        {"no match in ten", 10, 99, PEEL_SKIPPED},
        {"no match in nine: layer 9", 9, 99, 9},
        {"within 1.1 of the second", 3, 4.9f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeelLayer(twelve.data(), c.count, c.z), c.layer);
    }
    EXPECT_EQ(PeelWeight(0), 1.0f);
    // Compared as bits because the result is one step above 0.9f, which is 0x3F666666.
    EXPECT_EQ(std::bit_cast<uint32_t>(PeelWeight(1)), 0x3F666667u);  // 0.90000004
    EXPECT_EQ(PeelWeight(9), 0.1f);
    EXPECT_EQ(std::bit_cast<float>(EMPTY_FRAGMENT_BITS), 60000.1f);
}

// One triangle over the whole of a small view, at one depth; every span starts left of it.
struct Cover {
    int width, height;
    void Prepass(float z, float* nearest) const
    {
        // The corners reach far enough past the view for the slanted edge to stay right of it: on
        // row 5 that edge is still near column 12 of 8. Equal depths at all three corners keep the
        // depth constant over the triangle.
        WeightedDepthPrepass(MakeScreenPoint(-4, -4), MakeScreenPoint(int16_t(3 * width), -4),
                             MakeScreenPoint(-4, int16_t(3 * height)), z, z, z, nearest, width, height, 0, height);
    }
};

TEST(WeightedDepthPrepass, KeepsTheFourNearestAscendingWithEqualDepthsStackedAfter)
{
    const int W = 8, H = 6;
    std::vector<float> nearest(size_t(4) * W * H, FAR);
    const Cover cover{W, H};
    auto at = [&](int x, int y) {
        const float* s = &nearest[(size_t(y) * W + x) * 4];
        return std::vector<float>(s, s + 4);
    };
    // The steps share one buffer, so their order matters. The second 3 is kept beside the first, 1
    // then pushes 7 out of the fourth place, 9 lies behind all four, and the last 5 ties with the
    // fourth place and finds no room after it.
    const struct {
        float z;
        std::vector<float> after;
    } steps[] = {
        {5, {5, FAR, FAR, FAR}}, {3, {3, 5, FAR, FAR}}, {7, {3, 5, 7, FAR}}, {3, {3, 3, 5, 7}},
        {1, {1, 3, 3, 5}},       {9, {1, 3, 3, 5}},     {5, {1, 3, 3, 5}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.z);
        cover.Prepass(s.z, nearest.data());
        EXPECT_EQ(at(3, 2), s.after);
    }
    // Row 0 is never written, nor is the last column of a span that starts left of the view.
    for (int x = 0; x < W; ++x) EXPECT_EQ(at(x, 0), std::vector<float>(4, FAR)) << x;
    for (int y = 0; y < H; ++y) EXPECT_EQ(at(W - 1, y), std::vector<float>(4, FAR)) << y;
    EXPECT_EQ(at(W - 2, 1), (std::vector<float>{1, 3, 3, 5}));
}

TEST(FragmentRuns, CountsSaturateAndRunsKeepTheNearestDepthsAscending)
{
    const int W = 8, H = 6;
    std::vector<uint8_t> counts(size_t(W) * H);
    const ScreenPoint a = MakeScreenPoint(0, 0), b = MakeScreenPoint(8, 0), c = MakeScreenPoint(0, 6);
    // 300 faces over one pixel: its count stops at 255.
    for (int i = 0; i < 300; ++i) CountCoverage(a, b, c, counts.data(), W, H, 0, H);
    // A count that wrapped at eight bits would read 300 - 256 = 44 here.
    EXPECT_EQ(counts[1 * W + 1], 255);
    for (int x = 0; x < W; ++x) EXPECT_EQ(counts[size_t(x)], 0) << "row 0 is never covered";

    std::vector<uint32_t> offsets(size_t(W) * H);
    uint32_t total = 0;
    // Running sum: the run of pixel p starts at offsets[p] and has counts[p] slots, so runs
    // neither overlap nor leave gaps.
    for (size_t p = 0; p < counts.size(); ++p) {
        offsets[p] = total;
        total += counts[p];
    }
    // Empty slots hold 60000.1, farther than any depth inserted below, so real depths sort in
    // front of them.
    std::vector<float> depths(total, std::bit_cast<float>(EMPTY_FRAGMENT_BITS));
    const FragmentRuns runs{counts.data(), offsets.data(), depths.data()};
    const RasterBand view{0, int16_t(H), 0, int16_t(W)};
    // Depths 300 down to 1 in a shuffled order: each run keeps the 255 nearest, 1 to 255.
    std::vector<float> order;
    for (int i = 1; i <= 300; ++i) order.push_back(float(i));
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    // Uses the same corners as the counting, so the pixels written are those that were given
    // slots. With 300 depths for 255 slots, 256 to 300 must drop out whatever order they come in.
    for (float z : order) InsertFragments(a, b, c, z, z, z, view, runs, W, H);
    const float* run = depths.data() + offsets[1 * W + 1];
    for (int k = 0; k < 255; ++k) ASSERT_EQ(run[k], float(k + 1)) << k;
}

TEST(LayerSpan, EveryLanePackGivesTheSameBits)
{
    SceneLights lights = InitialLights();
    NormalizeLights(lights);
    std::vector<uint32_t> texture(TEXTURE_TEXEL_COUNT);
    std::mt19937 random(11);
    for (uint32_t& t : texture) t = random() & 0x00FFFFFF;
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), coordinate(-2.0f, 520.0f), depth(0.0f, 40.0f);
    for (int trial = 0; trial < 300; ++trial) {
        // Up to two chunks, so the second starts where the first one's lanes left off.
        const int32_t count = trial % 10 == 0 ? int32_t(random() % 300) + 200 : int32_t(random() % 23) + 1;
        // A braced list is evaluated left to right, so the random draws fall to the same lanes on
        // every compiler.
        float at[LAYER_LANE_COUNT] = {depth(random), unit(random),       unit(random),
                                      unit(random),  coordinate(random), coordinate(random)};
        float step[LAYER_LANE_COUNT];
        for (float& s : step) s = unit(random) * 3.0f;
        std::vector<uint32_t> start(static_cast<size_t>(count), 0u);
        for (uint32_t& p : start) p = random();
        // Weights and highlights by pixel, as the layer rules give them, zero weights included.
        auto layerOf = [](int32_t i, float z) {
            // Mixes the pixel index with the depth, so a pack that passes a wrong index or depth
            // can pick another weight. For i = 3 and z = 2.9, (21 + 2) % 6 = 5 gives weight zero;
            // only k = 0 carries the highlight.
            const int k = int(unsigned(i * 7 + int(std::fabs(z))) % 6);
            return LayerShade{k == 5 ? 0.0f : LAYER_WEIGHTS[k], k == 0};
        };
        std::vector<uint32_t> portable = start;
        ShadeLayerSpan(PixelPath::PORTABLE, portable.data(), count, at, step, layerOf, lights.pixelLights,
                       texture.data());
        for (PixelPath path : {PixelPath::SSE, PixelPath::AVX2}) {
            // A path the processor lacks is passed over, so a run on such a machine says nothing
            // about that pack.
            if (!PixelPathAvailable(path)) continue;
            // Each path starts from the same random pixels, since the span changes them in place.
            std::vector<uint32_t> packed = start;
            ShadeLayerSpan(path, packed.data(), count, at, step, layerOf, lights.pixelLights, texture.data());
            ASSERT_EQ(portable, packed) << "trial " << trial << ", path " << int(path);
        }
    }
}

}  // namespace
