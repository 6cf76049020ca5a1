// The flat triangle rasterisers: fill rules, clipping, depth order, bands and the four-pixel spans.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "raster/raster.h"
#include "raster/spans.h"
#include "raster_target.h"

namespace {

constexpr int W = 16;
constexpr int H = 12;

// Both rasterisers follow the same fill rules; these draw a triangle with both over the whole
// 16x12 target at one depth.
enum Rasteriser { INTEGER_DEPTH, FLOAT_DEPTH };

struct AnyTarget {
    RasterTarget<int32_t> fixed{W, H, FIXED_DEPTH_FAR};
    RasterTarget<float> floating{W, H, FLOAT_DEPTH_FAR};
};

void Draw(Rasteriser r, AnyTarget& t, Corner a, Corner b, Corner c, int16_t z, uint32_t colour)
{
    if (r == INTEGER_DEPTH)
        FlatTriangle(At(a), At(b), At(c), z, z, z, colour, RasterBand{0, H, 0, W}, t.fixed.frame.data(),
                     t.fixed.depth.data(), W);
    else
        FlatTriangleFloatDepth(At(a), At(b), At(c), z, z, z, colour, W, H, t.floating.frame.data(),
                               t.floating.depth.data());
}

const std::vector<uint32_t>& Frame(Rasteriser r, const AnyTarget& t)
{
    return r == INTEGER_DEPTH ? t.fixed.frame : t.floating.frame;
}

std::vector<std::string> Picture(Rasteriser r, const AnyTarget& t)
{
    return r == INTEGER_DEPTH ? t.fixed.Picture() : t.floating.Picture();
}

std::vector<std::string> Blank(int rows = H) { return std::vector<std::string>(rows, std::string(W, '.')); }

struct FillCase {
    const char* name;
    Corner a, b, c;
    std::vector<std::string> top;  // the first rows of the picture; the rest stay blank
};

const FillCase FILL_CASES[] = {
    {"flat top draws its lower half from b",
     {0, 0},
     {4, 0},
     {0, 4},
     {"####............", "###.............", "##..............", "#...............", "................"}},
    {"flat bottom draws its upper half",
     {4, 0},
     {4, 4},
     {0, 4},
     {"................", "...#............", "..##............", ".###............", "................"}},
    {"both halves, corners given out of row order",
     {3, 7},
     {1, 0},
     {9, 3},
     {"................", ".##.............", ".#####..........", ".########.......", "..#####.........",
      "..####..........", "..##............", "................"}},
    {"an edge leaning left rounds its columns down",
     {6, 0},
     {0, 5},
     {7, 6},
     {"................", "....##..........", "...###..........", "..####..........", ".#####..........",
      "######..........", "................"}},
    {"three corners on one row draw nothing", {0, 3}, {9, 3}, {5, 3}, {}},
    {"three corners on one column draw nothing", {4, 0}, {4, 5}, {4, 9}, {}},
    {"spans start at column 0 and stop at column W - 1",
     {-4, 0},
     {20, 0},
     {-4, 4},
     {"################", "##############..", "########........", "##..............", "................"}},
    {"a span past the right edge of the last row does not wrap",
     {10, 10},
     {22, 10},
     {10, 12},
     {"................", "................", "................", "................", "................",
      "................", "................", "................", "................", "................",
      "..........######", "..........######"}},
    {"a triangle left of the view draws nothing", {-9, 1}, {-2, 1}, {-5, 6}, {}},
    {"a triangle above the view draws nothing", {2, -9}, {9, -3}, {1, -1}, {}},
    {"a triangle below the view draws nothing", {2, 12}, {9, 14}, {1, 20}, {}},
};

class FlatFillTest : public testing::TestWithParam<Rasteriser> {};

TEST_P(FlatFillTest, HandCheckedTriangles)
{
    for (const FillCase& fill : FILL_CASES) {
        AnyTarget t;
        Draw(GetParam(), t, fill.a, fill.b, fill.c, 0, 0x00123456);
        std::vector<std::string> want = Blank();
        for (size_t y = 0; y < fill.top.size(); ++y) want[y] = fill.top[y];
        EXPECT_EQ(Picture(GetParam(), t), want) << fill.name;
    }
}

// A fan of six triangles round one centre: every edge is shared, in every direction. No pixel
// may be drawn by two of them, and each row of the whole hexagon is one unbroken run.
TEST_P(FlatFillTest, SharedEdgesDrawEachPixelOnce)
{
    const Corner centre = {8, 6};
    const Corner ring[6] = {{1, 0}, {9, -1}, {15, 3}, {14, 10}, {6, 12}, {0, 8}};
    std::vector<int> cover(W * H, 0);
    for (int i = 0; i < 6; ++i) {
        AnyTarget t;
        Draw(GetParam(), t, centre, ring[i], ring[(i + 1) % 6], 0, 1);
        const std::vector<uint32_t>& frame = Frame(GetParam(), t);
        for (int p = 0; p < W * H; ++p) cover[p] += frame[p] != UNTOUCHED;
    }
    int covered = 0;
    for (int y = 0; y < H; ++y) {
        int runs = 0;
        for (int x = 0; x < W; ++x) {
            int n = cover[y * W + x];
            EXPECT_LE(n, 1) << x << "," << y;
            covered += n;
            if (n && (x == 0 || !cover[y * W + x - 1])) ++runs;
        }
        EXPECT_LE(runs, 1) << "row " << y;
    }
    EXPECT_GT(covered, 120);
}

// The second of two faces at one spot wins only when strictly nearer.
TEST_P(FlatFillTest, OnlyAStrictlyNearerFaceReplacesTheFirst)
{
    struct DepthCase {
        int16_t first, second;
        uint32_t winner;
    };
    const DepthCase cases[] = {{10, 10, 1}, {10, 9, 2}, {10, 11, 1}, {-3, -4, 2}};
    for (const DepthCase& d : cases) {
        AnyTarget t;
        Draw(GetParam(), t, {0, 0}, {12, 1}, {3, 9}, d.first, 1);
        Draw(GetParam(), t, {0, 0}, {12, 1}, {3, 9}, d.second, 2);
        int first = 0, second = 0;
        for (uint32_t p : Frame(GetParam(), t)) {
            first += p == 1;
            second += p == 2;
        }
        EXPECT_GT(first + second, 40);
        EXPECT_EQ(d.winner == 1 ? second : first, 0) << d.first << " then " << d.second;
    }
}

INSTANTIATE_TEST_SUITE_P(BothDepthForms, FlatFillTest, testing::Values(INTEGER_DEPTH, FLOAT_DEPTH),
                         [](const testing::TestParamInfo<Rasteriser>& info) {
                             return std::string(info.param == INTEGER_DEPTH ? "IntegerDepth" : "FloatDepth");
                         });

// Depth 0 at x = -4 rising to 24 at x = 20: the depth of every drawn pixel is (x + 4) * 1024,
// so the spans cut at column 0 carry the depth advanced to that column.
TEST(FlatTriangle, ClippedSpansKeepTheirDepthPlane)
{
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    FlatTriangle(At({-4, 0}), At({20, 0}), At({-4, 4}), 0, 24, 0, 7, RasterBand{0, H, 0, W}, t.frame.data(),
                 t.depth.data(), W);
    int drawn = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (t.Pixel(x, y) == 7) {
                EXPECT_EQ(t.DepthAt(x, y), (x + 4) * 1024) << x << "," << y;
                ++drawn;
            } else {
                EXPECT_EQ(t.DepthAt(x, y), FIXED_DEPTH_FAR);
            }
    EXPECT_EQ(drawn, 16 + 14 + 8 + 2);
}

// Depth steps use 64-bit products: full-range depth differences over one or two rows and a
// few pixels neither wrap nor lose their sign.
TEST(FlatTriangle, SteepDepthsDoNotWrap)
{
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    FlatTriangle(At({0, 0}), At({2, 0}), At({0, 2}), -32768, 32767, 32767, 7, RasterBand{0, H, 0, W}, t.frame.data(),
                 t.depth.data(), W);
    EXPECT_EQ(t.DepthAt(0, 0), -32768 * 1024);
    EXPECT_EQ(t.DepthAt(1, 0), -512);  // half of the 22.10 difference 67107840 further
    EXPECT_EQ(t.DepthAt(0, 1), -512);  // one row step, (32768 * 65535) >> 6, down the left edge
    EXPECT_EQ(t.Pixel(1, 1), UNTOUCHED);

    RasterTarget<int32_t> u(W, H, FIXED_DEPTH_FAR);
    FlatTriangle(At({0, 0}), At({3, 1}), At({0, 2}), -32768, 32767, -32768, 7, RasterBand{0, H, 0, W}, u.frame.data(),
                 u.depth.data(), W);
    EXPECT_EQ(u.Picture(3), (std::vector<std::string>{"................", "###.............", "................"}));
    EXPECT_EQ(u.DepthAt(0, 1), -33554432);
    EXPECT_EQ(u.DepthAt(1, 1), -33554432 + 22369280);  // 67107840 / 3 per pixel
    EXPECT_EQ(u.DepthAt(2, 1), -33554432 + 2 * 22369280);
}

// Pseudo-random triangles, some reaching above the view or past its sides, at random depths.
struct RandomTriangle {
    Corner a, b, c;
    int16_t za, zb, zc;
};

std::vector<RandomTriangle> RandomTriangles(int count, int w, int h)
{
    uint32_t state = 12345;
    auto next = [&](int lo, int hi) {
        state = state * 1103515245u + 12345u;
        return lo + int((state >> 8) % uint32_t(hi - lo + 1));
    };
    std::vector<RandomTriangle> out;
    for (int i = 0; i < count; ++i) {
        RandomTriangle t;
        Corner* corners[3] = {&t.a, &t.b, &t.c};
        for (Corner* c : corners) *c = {int16_t(next(-8, w + 8)), int16_t(next(-8, h + 8))};
        if (i % 7 == 0) t.a.y = int16_t(i % 14 == 0 ? -5 : 0);  // one corner above the view or on row 0
        t.za = int16_t(next(-300, 300));
        t.zb = int16_t(next(-300, 300));
        t.zc = int16_t(next(-300, 300));
        out.push_back(t);
    }
    return out;
}

constexpr int BW = 32, BH = 24;  // the target of the band tests

// Every triangle in list order, triangle i in colour i, inside the band.
void DrawTriangles(RasterTarget<int32_t>& t, const std::vector<RandomTriangle>& triangles, RasterBand band)
{
    for (size_t i = 0; i < triangles.size(); ++i) {
        const RandomTriangle& r = triangles[i];
        FlatTriangle(At(r.a), At(r.b), At(r.c), r.za, r.zb, r.zc, uint32_t(i), band, t.frame.data(), t.depth.data(),
                     BW);
    }
}

// Two workers on the half-height bands draw the same picture as one band over the whole view,
// and each writes only its own rows.
TEST(FlatTriangle, HalfBandsTogetherEqualOneWholeBand)
{
    constexpr int HALF = BH / 2;
    const std::vector<RandomTriangle> triangles = RandomTriangles(300, BW, BH);
    auto drawAll = [&](RasterTarget<int32_t>& t, int16_t yMin, int16_t yMax) {
        DrawTriangles(t, triangles, RasterBand{yMin, yMax, 0, BW});
    };
    RasterTarget<int32_t> whole(BW, BH, FIXED_DEPTH_FAR), split(BW, BH, FIXED_DEPTH_FAR);
    RasterTarget<int32_t> upper(BW, BH, FIXED_DEPTH_FAR), lower(BW, BH, FIXED_DEPTH_FAR);
    drawAll(whole, 0, BH);
    drawAll(split, 0, HALF);
    drawAll(split, HALF, BH);
    drawAll(upper, 0, HALF);
    drawAll(lower, HALF, BH);
    EXPECT_EQ(split.frame, whole.frame);
    EXPECT_EQ(split.depth, whole.depth);
    for (int y = 0; y < BH; ++y)
        for (int x = 0; x < BW; ++x) {
            ASSERT_EQ(upper.Pixel(x, y), y < HALF ? whole.Pixel(x, y) : UNTOUCHED) << x << "," << y;
            ASSERT_EQ(lower.Pixel(x, y), y >= HALF ? whole.Pixel(x, y) : UNTOUCHED) << x << "," << y;
        }
}

// The quadrant bands clip columns as well as rows: together they draw the picture of one whole
// band, each writes only inside its own quadrant, and the borders at the middle column and row
// are drawn once, without a seam.
TEST(FlatTriangle, QuadrantBandsTogetherEqualOneWholeBand)
{
    constexpr int16_t MID_X = BW / 2, MID_Y = BH / 2;
    const RasterBand quadrants[4] = {
        {0, MID_Y, 0, MID_X}, {0, MID_Y, MID_X, BW}, {MID_Y, BH, 0, MID_X}, {MID_Y, BH, MID_X, BW}};
    const std::vector<RandomTriangle> triangles = RandomTriangles(300, BW, BH);
    RasterTarget<int32_t> whole(BW, BH, FIXED_DEPTH_FAR), split(BW, BH, FIXED_DEPTH_FAR);
    DrawTriangles(whole, triangles, RasterBand{0, BH, 0, BW});
    for (const RasterBand& q : quadrants) {
        DrawTriangles(split, triangles, q);
        RasterTarget<int32_t> alone(BW, BH, FIXED_DEPTH_FAR);
        DrawTriangles(alone, triangles, q);
        EXPECT_FALSE(alone.Drawn().empty());
        for (const auto& [x, y] : alone.Drawn()) {
            ASSERT_TRUE(x >= q.xMin && x < q.xMax && y >= q.yMin && y < q.yMax) << x << "," << y;
            ASSERT_EQ(alone.Pixel(x, y), whole.Pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(split.frame, whole.frame);
    EXPECT_EQ(split.depth, whole.depth);
    // Some spans cross the middle column, so the column clip was exercised on both sides of it.
    int crossing = 0;
    for (int y = 0; y < BH; ++y)
        crossing += whole.Pixel(MID_X - 1, y) != UNTOUCHED && whole.Pixel(MID_X, y) != UNTOUCHED;
    EXPECT_GT(crossing, 4);
}

// Pixel i of a span has depth z + i * dz and is written only when that is nearer, whatever the
// alignment of the first pixel and however the span splits into singles and groups of four.
TEST(FlatSpan, EveryAlignmentAndLengthWritesExactlyThePassingPixels)
{
    // Entries at even positions are near (-50) and fail; odd ones are far and pass.
    for (int offset = 0; offset < 4; ++offset) {
        for (int count : {1, 3, 4, 5, 7, 8, 9, 13}) {
            for (bool mixed : {false, true}) {
                alignas(16) uint32_t pixels[20];
                alignas(16) int32_t depths[20];
                for (int i = 0; i < 20; ++i) {
                    pixels[i] = UNTOUCHED;
                    depths[i] = mixed && (i - offset) % 2 == 0 ? -50 : FIXED_DEPTH_FAR;
                }
                FlatSpan(pixels, depths, SpanRange{offset, offset + count, count, 0}, FlatValues{{-100}},
                         FlatValues{{-100 + 7 * count}}, 0x00ABCDEF);
                for (int i = 0; i < 20; ++i) {
                    int k = i - offset;
                    int32_t z = -100 + 7 * k;
                    int32_t preset = mixed && k % 2 == 0 ? -50 : FIXED_DEPTH_FAR;
                    bool passes = k >= 0 && k < count && z < preset;
                    SCOPED_TRACE(testing::Message() << "offset " << offset << " count " << count << " pixel " << k);
                    EXPECT_EQ(pixels[i], passes ? 0x00ABCDEFu : UNTOUCHED);
                    EXPECT_EQ(depths[i], passes ? z : preset);
                }
            }
        }
    }
}

TEST(FlatSpan, FiveAlignedPixelsEndOnDepthFourSteps)
{
    alignas(16) uint32_t pixels[8];
    alignas(16) int32_t depths[8];
    for (int i = 0; i < 8; ++i) {
        pixels[i] = UNTOUCHED;
        depths[i] = FIXED_DEPTH_FAR;
    }
    depths[2] = 990;  // one lane of the group fails
    FlatSpan(pixels, depths, SpanRange{0, 5, 5, 0}, FlatValues{{1000}}, FlatValues{{985}}, 5);
    const int32_t wantDepth[8] = {1000, 997, 990, 991, 988, FIXED_DEPTH_FAR, FIXED_DEPTH_FAR, FIXED_DEPTH_FAR};
    const uint32_t wantPixel[8] = {5, 5, UNTOUCHED, 5, 5, UNTOUCHED, UNTOUCHED, UNTOUCHED};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(depths[i], wantDepth[i]) << i;
        EXPECT_EQ(pixels[i], wantPixel[i]) << i;
    }
}

}  // namespace
