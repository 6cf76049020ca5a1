// Tests of the Gouraud-shaded triangle: coverage, hand-checked colour ramps, span clipping and clamping, depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/raster.h"
#include "raster/spans.h"
#include "raster_target.h"

namespace {

using Target = RasterTarget<int32_t>;

constexpr RasterBand WHOLE = {0, 100, 0, 100};

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

ShadedCorner Shade(uint16_t r, uint16_t g, uint16_t b, int16_t z) { return {b, g, r, z}; }

void Draw(Target& t, Corner a, Corner b, Corner c, ShadedCorner sa, ShadedCorner sb, ShadedCorner sc,
          RasterBand band = WHOLE)
{
    if (band.yMax > t.height) band.yMax = int16_t(t.height);
    GouraudTriangle(At(a), At(b), At(c), sa, sb, sc, band, t.frame.data(), t.depth.data(), t.width);
}

// A span end with whole-number channels and a 24.8 depth.
GouraudValues End(int32_t r, int32_t g, int32_t b, int32_t z = 0) { return {{z, b * 256, g * 256, r * 256}}; }
// A span end with 24.8 channels and depth 0.
GouraudValues Fixed(int32_t r, int32_t g, int32_t b) { return {{0, b, g, r}}; }

std::vector<uint32_t> Row(const Target& t, int y, int from, int to)
{
    std::vector<uint32_t> out;
    for (int x = from; x < to; ++x) out.push_back(t.Pixel(x, y));
    return out;
}

TEST(GouraudTriangle, EqualCornersGiveOneColourOverTheFlooredEdgeSteps)
{
    Target t(6, 4, FIXED_DEPTH_FAR);
    ShadedCorner s = Shade(0x12, 0x34, 0x56, 5);
    // Over dy = 3 the edge a-c steps (10922 * 3) >> 7 = 255, just under one pixel per row, so
    // its column lags: 0, 0, 1. The edge b-c steps floor(-85.3) = -86.
    Draw(t, {0, 0}, {4, 0}, {3, 3}, s, s, s);
    EXPECT_EQ(t.Picture(), (std::vector<std::string>{"####..", "###...", ".##...", "......"}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            if (t.Pixel(x, y) != UNTOUCHED) {
                EXPECT_EQ(t.Pixel(x, y), 0x123456u) << x << "," << y;
                EXPECT_EQ(t.DepthAt(x, y), 5 * 256) << x << "," << y;
            }
}

TEST(GouraudTriangle, RedRampAcrossRowsIsHandChecked)
{
    Target t(8, 7, FIXED_DEPTH_FAR);
    // Red 0 on the left edge, 120 - 20y at the right end of row y; green and blue stay put,
    // which also shows each channel lands in its own byte.
    Draw(t, {0, 0}, {6, 0}, {0, 6}, Shade(0, 200, 7, 0), Shade(120, 200, 7, 0), Shade(0, 200, 7, 0));
    EXPECT_EQ(
        t.Picture(),
        (std::vector<std::string>{"######..", "#####...", "####....", "###.....", "##......", "#.......", "........"}));
    auto reds = [&](std::vector<uint32_t> values) {
        for (uint32_t& v : values) v = Rgb(v, 200, 7);
        return values;
    };
    // Row 0: dC = (120 * 5461) >> 7 = 5119, a hair under 20 per pixel.
    EXPECT_EQ(Row(t, 0, 0, 6), reds({0, 19, 39, 59, 79, 99}));
    EXPECT_EQ(Row(t, 2, 0, 4), reds({0, 20, 40, 60}));
    EXPECT_EQ(Row(t, 3, 0, 3), reds({0, 19, 39}));
    EXPECT_EQ(Row(t, 5, 0, 1), reds({0}));
}

struct SpanCase {
    const char* name;
    SpanRange range;
    GouraudValues left, right;
    std::vector<uint32_t> pixels;  // columns range.x1 onwards
};

TEST(GouraudSpan, ColourCases)
{
    const std::vector<SpanCase> cases = {
        // dC = -327 >> 7 = -3: the accumulator dips below zero and must stay black, not 255.
        {"falling to black",
         {0, 100, 100, 0},
         End(1, 1, 1),
         End(0, 0, 0),
         [] {
             std::vector<uint32_t> p(100, 0);
             p[0] = 0x010101;
             return p;
         }()},
        {"above 255 saturates", {0, 3, 3, 0}, End(300, 256, 1000), End(300, 256, 1000), {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
        {"length 1 is the left end",
         {2, 3, 1, 0},
         Fixed(10 * 256 + 200, 20 * 256 + 99, 30 * 256 + 255),
         End(200, 100, 50),
         {Rgb(10, 20, 30)}},
        // The ends' fractions are dropped: steps of 2.5 from 10 to 20, not of 2.25 from 10.996.
        {"whole-number ends",
         {0, 4, 4, 0},
         Fixed(10 * 256 + 255, 0, 0),
         Fixed(20 * 256, 0, 0),
         {Rgb(10, 0, 0), Rgb(12, 0, 0), Rgb(15, 0, 0), Rgb(17, 0, 0)}},
        // dC = 2400 (9.375); five skipped pixels advance by (2400 * 5) >> 8 = 46 whole units.
        {"left clip in whole units",
         {0, 3, 8, 5},
         End(0, 0, 0),
         End(75, 0, 0),
         {Rgb(46, 0, 0), Rgb(55, 0, 0), Rgb(64, 0, 0)}},
    };
    for (const SpanCase& c : cases) {
        std::vector<uint32_t> frame(c.range.x2 + 1, UNTOUCHED);
        std::vector<int32_t> depth(c.range.x2 + 1, FIXED_DEPTH_FAR);
        GouraudSpan(frame.data(), depth.data(), c.range, c.left, c.right);
        std::vector<uint32_t> drawn(frame.begin() + c.range.x1, frame.begin() + c.range.x2);
        EXPECT_EQ(drawn, c.pixels) << c.name;
        for (int x = 0; x < c.range.x1; ++x) EXPECT_EQ(frame[x], UNTOUCHED) << c.name;
        EXPECT_EQ(frame[c.range.x2], UNTOUCHED) << c.name;
    }
}

TEST(GouraudSpan, DepthStepsAreExactForSteepShortSpansAndClips)
{
    struct DepthCase {
        SpanRange range;
        int32_t z1, z2;
        std::vector<int32_t> depths;
    };
    // 600 units over 2 pixels: 153600 * 16384 passes 2^31, so the product must be 64-bit.
    const std::vector<DepthCase> cases = {
        {{0, 2, 2, 0}, 0, 600 * 256, {0, 76800}},
        {{0, 2, 2, 0}, 0, -600 * 256, {0, -76800}},
        {{0, 3, 3, 0}, 0, 600 * 256, {0, 51196, 102392}},
        // dz = (1000 * 4096) >> 15 = 125; three skipped pixels start the depth at 375.
        {{0, 3, 8, 3}, 0, 1000, {375, 500, 625}},
    };
    for (const DepthCase& c : cases) {
        std::vector<uint32_t> frame(c.range.x2, UNTOUCHED);
        std::vector<int32_t> depth(c.range.x2, FIXED_DEPTH_FAR);
        GouraudSpan(frame.data(), depth.data(), c.range, End(9, 9, 9, c.z1), End(9, 9, 9, c.z2));
        EXPECT_EQ(depth, c.depths) << c.z2 << " over " << c.range.length;
    }
}

TEST(GouraudSpan, HiddenPixelsKeepTheirValuesAndTheRampGoesOn)
{
    std::vector<uint32_t> frame(4, UNTOUCHED);
    std::vector<int32_t> depth = {FIXED_DEPTH_FAR, -5, 512, FIXED_DEPTH_FAR};
    // Depth 0, 256, 512, 768 along the span: pixel 1 is behind, pixel 2 equal, so both lose.
    GouraudSpan(frame.data(), depth.data(), {0, 4, 4, 0}, End(0, 0, 0, 0), End(40, 0, 0, 1024));
    EXPECT_EQ(frame, (std::vector<uint32_t>{Rgb(0, 0, 0), UNTOUCHED, UNTOUCHED, Rgb(30, 0, 0)}));
    EXPECT_EQ(depth, (std::vector<int32_t>{0, -5, 512, 768}));
}

TEST(GouraudTriangle, EqualDepthKeepsTheFirstFace)
{
    Target t(8, 8, FIXED_DEPTH_FAR);
    Draw(t, {0, 0}, {6, 0}, {0, 6}, Shade(10, 0, 0, 3), Shade(10, 0, 0, 3), Shade(10, 0, 0, 3));
    Draw(t, {0, 0}, {6, 0}, {0, 6}, Shade(99, 0, 0, 3), Shade(99, 0, 0, 3), Shade(99, 0, 0, 3));
    EXPECT_EQ(t.Pixel(0, 0), Rgb(10, 0, 0));
    EXPECT_EQ(t.Pixel(0, 5), Rgb(10, 0, 0));
}

TEST(GouraudTriangle, ClipsBothSidesOfTheTargetWithoutWrapping)
{
    Target t(8, 5, FIXED_DEPTH_FAR);
    ShadedCorner s = Shade(0, 0, 0, 0);
    ShadedCorner hot = Shade(255, 255, 255, 0);
    Draw(t, {-8, 0}, {24, 0}, {-8, 4}, s, hot, s);
    // Row y spans columns -8 .. 24 - 8y; row 3 ends at column 0 and so draws nothing.
    EXPECT_EQ(t.Picture(), (std::vector<std::string>{"########", "########", "########", "........", "........"}));
    // Row 0 steps red by 2040 (7.97) from column -8, so column 0 starts (2040 * 8) >> 8 = 63 in.
    EXPECT_EQ(t.Pixel(0, 0), Rgb(63, 63, 63));
}

TEST(GouraudTriangle, TwoHalfBandsDrawWhatOneBandDraws)
{
    Target whole(12, 10, FIXED_DEPTH_FAR), halves(12, 10, FIXED_DEPTH_FAR);
    Corner a = {5, -2}, b = {11, 4}, c = {0, 9};
    ShadedCorner sa = Shade(255, 0, 30, 100), sb = Shade(0, 255, 60, -200), sc = Shade(40, 40, 250, 700);
    Draw(whole, a, b, c, sa, sb, sc, {0, 10, 0, 12});
    Draw(halves, a, b, c, sa, sb, sc, {0, 5, 0, 12});
    Draw(halves, a, b, c, sa, sb, sc, {5, 10, 0, 12});
    EXPECT_EQ(halves.frame, whole.frame);
    EXPECT_EQ(halves.depth, whole.depth);
    // The lower band alone leaves the upper rows alone.
    Target lower(12, 10, FIXED_DEPTH_FAR);
    Draw(lower, a, b, c, sa, sb, sc, {5, 10, 0, 12});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(lower.Pixel(x, y), UNTOUCHED);
}

}  // namespace
