// The float-depth flat triangle: its whole-target clipping, unchanged colours and the depths of a span's last pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "raster/raster.h"
#include "raster/spans.h"
#include "raster_target.h"

namespace {

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A 7x2 target: the width is no multiple of four, the triangle reaches past every side, and
// the depth plane z = x + 5 shows the left clip advancing the depth to column 0.
TEST(FlatTriangleFloatDepth, ClipsToAnyTargetSize)
{
    RasterTarget<float> t(7, 2, FLOAT_DEPTH_FAR);
    FlatTriangleFloatDepth(At({-5, 0}), At({10, 0}), At({-5, 3}), 0.0f, 15.0f, 0.0f, 3, 7, 2, t.frame.data(),
                           t.depth.data());
    EXPECT_EQ(t.Picture(), (std::vector<std::string>{"#######", "#####.."}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            if (t.Pixel(x, y) != UNTOUCHED) {
                EXPECT_EQ(t.DepthAt(x, y), float(x + 5)) << x << "," << y;
            }
}

// Face-index pictures: every pixel a face wins holds exactly its index, top bits included, the
// last one to three pixels of each span too.
TEST(FlatTriangleFloatDepth, WritesTheColourUnchanged)
{
    for (uint32_t index : {7u, 0xFFFFFFFEu}) {
        RasterTarget<float> t(13, 11, FLOAT_DEPTH_FAR);
        FlatTriangleFloatDepth(At({0, 0}), At({12, 3}), At({2, 10}), 1.5f, -2.0f, 9.0f, index, 13, 11, t.frame.data(),
                               t.depth.data());
        int drawn = 0;
        std::vector<int> spanLengths;
        for (int y = 0; y < 11; ++y) {
            int length = 0;
            for (int x = 0; x < 13; ++x) {
                uint32_t p = t.Pixel(x, y);
                EXPECT_TRUE(p == index || p == UNTOUCHED) << x << "," << y;
                length += p == index;
            }
            drawn += length;
            spanLengths.push_back(length % 4);
        }
        EXPECT_GT(drawn, 50);
        // Spans of every remainder occur, so the tail pixels are exercised.
        for (int r = 1; r < 4; ++r) EXPECT_NE(std::count(spanLengths.begin(), spanLengths.end(), r), 0) << r;
    }
}

// Pixel 4k + j gets lane j of z + dz * (0, 1, 2, 3) after k additions of 4 * dz; the tail pixels
// take the lanes of the group that would have come next, not z + i * dz.
TEST(FlatSpanFloatDepth, TailPixelsUseTheNextGroupsLanes)
{
    const float z = 0.1f;
    for (int count = 1; count <= 11; ++count) {
        std::vector<uint32_t> pixels(count, UNTOUCHED);
        std::vector<float> depths(count, FLOAT_DEPTH_FAR);
        const float right = z + 0.3f * float(count);
        const float dz = (right - z) / float(count);  // the span's own step
        FlatSpanFloatDepth(pixels.data(), depths.data(), SpanRange{0, count, count, 0}, FloatDepthValues{{z}},
                           FloatDepthValues{{right}}, 7);
        for (int i = 0; i < count; ++i) {
            float want = z + dz * float(i % 4);
            for (int k = 0; k < i / 4; ++k) want += 4.0f * dz;
            EXPECT_EQ(Bits(depths[i]), Bits(want)) << "count " << count << " pixel " << i;
            EXPECT_EQ(pixels[i], 7u);
        }
    }
}

TEST(FlatSpanFloatDepth, OnlyStrictlyNearerLanesAreWritten)
{
    // Pixel depths 10, 11, ..., 16 against entries that are nearer, equal or farther.
    const float entries[7] = {9.0f, 11.0f, 20.0f, 12.0f, 20.0f, 15.0f, 100.0f};
    const bool passes[7] = {false, false, true, false, true, false, true};
    std::vector<uint32_t> pixels(7, UNTOUCHED);
    std::vector<float> depths(entries, entries + 7);
    FlatSpanFloatDepth(pixels.data(), depths.data(), SpanRange{0, 7, 7, 0}, FloatDepthValues{{10.0f}},
                       FloatDepthValues{{17.0f}}, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pixels[i], passes[i] ? 7u : UNTOUCHED) << i;
        EXPECT_EQ(depths[i], passes[i] ? float(10 + i) : entries[i]) << i;
    }
}

}  // namespace
