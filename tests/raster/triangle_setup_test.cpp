// The shared triangle setup: the stable row sort, the fixed-point steps, the float attribute walk, the rows drawn of none, and the two twins of the float depth groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "raster/raster.h"
#include "raster/triangle_setup.h"
#include "scene/lights.h"
#include "raster_target.h"

namespace {

struct Tagged {
    int32_t y;
    char tag;
};

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(SortByRow, AscendingAndStableForEveryOrder)
{
    struct SortCase {
        Tagged in[3];
        const char* order;
    };
    const SortCase cases[] = {
        {{{1, 'a'}, {2, 'b'}, {3, 'c'}}, "abc"},
        {{{1, 'a'}, {3, 'b'}, {2, 'c'}}, "acb"},
        {{{2, 'a'}, {1, 'b'}, {3, 'c'}}, "bac"},
        {{{2, 'a'}, {3, 'b'}, {1, 'c'}}, "cab"},
        {{{3, 'a'}, {1, 'b'}, {2, 'c'}}, "bca"},
        {{{3, 'a'}, {2, 'b'}, {1, 'c'}}, "cba"},
        // Corners on one row keep the order they came in.
        {{{5, 'a'}, {5, 'b'}, {1, 'c'}}, "cab"},
        {{{5, 'a'}, {1, 'b'}, {5, 'c'}}, "bac"},
        {{{1, 'a'}, {5, 'b'}, {5, 'c'}}, "abc"},
        {{{4, 'a'}, {4, 'b'}, {4, 'c'}}, "abc"},
        {{{-3, 'a'}, {-7, 'b'}, {-3, 'c'}}, "bac"},
    };
    for (const SortCase& s : cases) {
        Tagged a = s.in[0], b = s.in[1], c = s.in[2];
        SortByRow(a, b, c);
        EXPECT_EQ(std::string() + a.tag + b.tag + c.tag, s.order);
    }
}

TEST(EdgeSteps, RoundAsTheirFormatsSay)
{
    EXPECT_EQ(ReciprocalStep(-6, 5, 65536, 6), -1229);  // floor(-1228.78): the shift rounds down
    EXPECT_EQ(ReciprocalStep(6, 5, 65536, 6), 1228);
    EXPECT_EQ(ReciprocalStep(65535, 1, 65536, 6), 67107840);  // needs the 64-bit product
    EXPECT_EQ(ReciprocalStep(-65535, 1, 32768, 7), -16776960);
    EXPECT_EQ(TruncatedStep(-6, 256, 5), -307);  // toward zero
    EXPECT_EQ(TruncatedStep(65535, 1024, 3), 22369280);
}

// The looked-up quotients and the 32-bit divisions are the divisions they stand for: every
// divisor of the table and past it, and differences past 32 bits.
TEST(EdgeSteps, LookedUpAndNarrowQuotientsEqualTheDivisions)
{
    for (int32_t d = 1; d < QUOTIENT_TABLE_SIZE + 100; ++d) {
        ASSERT_EQ(FloorQuotient<65536>(d), 65536 / d) << d;
        ASSERT_EQ(FloorQuotient<32768>(d), 32768 / d) << d;
        for (int32_t delta : {-65535, -7, 1, 40000}) {
            ASSERT_EQ(ReciprocalStep(delta, d, 65536, 6), int32_t((int64_t(65536 / d) * delta) >> 6)) << d;
            ASSERT_EQ(ReciprocalStep(delta, d, 32768, 7), int32_t((int64_t(32768 / d) * delta) >> 7)) << d;
            ASSERT_EQ(TruncatedStep(delta, 256, d), int32_t(int64_t(delta) * 256 / d)) << d;
        }
    }
    const int64_t differences[] = {0, 1, -1, 1000000007, -1000000007, int64_t(INT32_MAX) * 2, -int64_t(INT32_MAX) * 2};
    for (int64_t difference : differences)
        for (int32_t n : {1, 2, 3, 1519, 65535}) ASSERT_EQ(TruncatedQuotient(difference, n), int32_t(difference / n));
}

// ---- The float attribute walk ----

// Two float lanes on 22.10 edges with truncated steps, walked in a band that clips columns too.
using FloatWalk = AttributeList<ColumnRule<10, TruncatedEdge<1024>>, FloatAttribute, FloatAttribute>;
using FloatValues = FloatWalk::Values;

constexpr int WALK_W = 10, WALK_H = 8;

// A pixel rule that records the values every pixel was visited with and how often.
struct Recorder {
    const uint32_t* origin;
    std::vector<FloatValues>* values;
    std::vector<int>* visits;
    void operator()(uint32_t* pixels, float*, int32_t count, FloatValues at, const FloatValues& step) const
    {
        for (int32_t i = 0; i < count; ++i) {
            const size_t k = size_t(pixels + i - origin);
            (*values)[k] = at;
            ++(*visits)[k];
            Advance(at, step);
        }
    }
};

struct Walked {
    std::vector<FloatValues> values = std::vector<FloatValues>(WALK_W * WALK_H);
    std::vector<int> visits = std::vector<int>(WALK_W * WALK_H, 0);
    const FloatValues& At(int x, int y) const { return values[size_t(y * WALK_W + x)]; }
    int Visits(int x, int y) const { return visits[size_t(y * WALK_W + x)]; }
};

Walked Walk(FloatWalk::Vertex a, FloatWalk::Vertex b, FloatWalk::Vertex c, int16_t xMin)
{
    Walked w;
    std::vector<uint32_t> frame(WALK_W * WALK_H);
    std::vector<float> depth(WALK_W * WALK_H);
    WalkInBand<FloatWalk>(a, b, c, RasterBand{0, WALK_H, xMin, WALK_W}, EarlySkip::ROWS_AND_COLUMNS, frame.data(),
                          depth.data(), WALK_W, Recorder{frame.data(), &w.values, &w.visits});
    return w;
}

// value plus step, added n times in single precision.
float Added(float value, float step, int n)
{
    for (int i = 0; i < n; ++i) value += step;
    return value;
}

// The triangle a = (8, 0), b = (0, 3), c = (8, 7): the long edge a-c runs down column 8, the right
// end of every span; the short edges a-b and then b-c give the left ends. The short edge's
// columns: trunc(-8 * 1024 / 3) = -2730 per row gives 8, 5, 2 on rows 0 .. 2, and from b
// 8 * 1024 / 4 = 2048 per row gives 0, 2, 4, 6 on rows 3 .. 6.
const FloatWalk::Vertex A = {8, 0, {{0.1f, 1.0f / 3.0f}}};
const FloatWalk::Vertex B = {0, 3, {{0.7f, 7.3f}}};
const FloatWalk::Vertex C = {8, 7, {{-0.35f, 2.5f}}};
const int SHORT_COLUMN[7] = {8, 5, 2, 0, 2, 4, 6};

// Each lane's values by repeated addition of its steps, as the walk must form them: the edges
// from the vertex values row by row, the lower half's short edge anew from b's exact values,
// the span from its left end pixel by pixel, a left clip of k pixels as left + step * k.
float Expected(int lane, int x, int y, int xMin)
{
    const float a = A.values.lane[lane], b = B.values.lane[lane], c = C.values.lane[lane];
    const float right = Added(a, (c - a) / 7.0f, y);
    const float left = y < 3 ? Added(a, (b - a) / 3.0f, y) : Added(b, (c - b) / 4.0f, y - 3);
    const int x1 = SHORT_COLUMN[y];
    const float step = (right - left) / float(8 - x1);
    if (x1 >= xMin) return Added(left, step, x - x1);
    return Added(left + step * float(xMin - x1), step, x - xMin);
}

TEST(FloatAttributeWalk, RepeatedAdditionAlongEdgesAndSpans)
{
    const Walked w = Walk(A, B, C, 0);
    for (int y = 0; y < WALK_H; ++y)
        for (int x = 0; x < WALK_W; ++x) {
            const bool inside = y < 7 && x >= SHORT_COLUMN[y] && x < 8;
            ASSERT_EQ(w.Visits(x, y), inside ? 1 : 0) << x << "," << y;
            if (!inside) continue;
            for (int lane = 0; lane < 2; ++lane)
                EXPECT_EQ(Bits(w.At(x, y).lane[lane]), Bits(Expected(lane, x, y, 0)))
                    << lane << " at " << x << "," << y;
        }
    // The fixture tells repeated addition from values computed from the corners (a + step * y),
    // so a walk that multiplies fails above.
    bool additionDiffersFromProducts = false;
    for (int lane = 0; lane < 2; ++lane)
        for (int y = 1; y < 7; ++y) {
            const float a = A.values.lane[lane], step = (C.values.lane[lane] - a) / 7.0f;
            additionDiffersFromProducts |= Bits(Added(a, step, y)) != Bits(a + step * float(y));
        }
    EXPECT_TRUE(additionDiffersFromProducts);
}

TEST(FloatAttributeWalk, LowerHalfRestartsAtTheMiddleVertexExactly)
{
    const Walked w = Walk(A, B, C, 0);
    // Row 3 starts at b itself: its own values, not the upper short edge carried on.
    EXPECT_EQ(Bits(w.At(0, 3).lane[0]), Bits(B.values.lane[0]));
    EXPECT_EQ(Bits(w.At(0, 3).lane[1]), Bits(B.values.lane[1]));
    for (int lane = 0; lane < 2; ++lane) {
        const float a = A.values.lane[lane], b = B.values.lane[lane];
        EXPECT_NE(Bits(Added(a, (b - a) / 3.0f, 3)), Bits(b)) << lane;
    }
}

TEST(FloatAttributeWalk, LeftClipIsOneMultiplyAndOneAdd)
{
    constexpr int16_t X_MIN = 3;
    const Walked w = Walk(A, B, C, X_MIN);
    bool clipDiffersFromAddition = false;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < WALK_W; ++x) {
            const bool inside = x >= X_MIN && x >= SHORT_COLUMN[y] && x < 8;
            ASSERT_EQ(w.Visits(x, y), inside ? 1 : 0) << x << "," << y;
            if (!inside) continue;
            for (int lane = 0; lane < 2; ++lane) {
                EXPECT_EQ(Bits(w.At(x, y).lane[lane]), Bits(Expected(lane, x, y, X_MIN)))
                    << lane << " at " << x << "," << y;
                clipDiffersFromAddition |= x == X_MIN && SHORT_COLUMN[y] < X_MIN &&
                    Bits(Expected(lane, x, y, X_MIN)) != Bits(Expected(lane, x, y, 0));
            }
        }
    EXPECT_TRUE(clipDiffersFromAddition);
}

// The faces the face loops pass over unformed: every triangle with corners on a small grid of
// which DrawsNoRow holds leaves a flat, a Gouraud and a per-pixel lit target untouched, and the
// others of one row (two corners on the upper row, apart) draw that row.
TEST(DrawsNoRow, HoldsOfTrianglesTheWalkDrawsNothingOf)
{
    constexpr int W = 6, H = 4;
    int none = 0, oneRow = 0;
    for (int k = 0; k < 15 * 15 * 15; ++k) {
        auto corner = [](int x, int y) { return Corner{int16_t(x), int16_t(y)}; };
        const Corner a = corner(k % 5, k / 5 % 3), b = corner(k / 15 % 5, k / 75 % 3),
                     c = corner(k / 225 % 5, k / 1125 % 3);
        RasterTarget<int32_t> flat(W, H, FIXED_DEPTH_FAR), shaded(W, H, FIXED_DEPTH_FAR);
        FlatTriangle(At(a), At(b), At(c), 0, 0, 0, 7, RasterBand{0, H, 0, W}, flat.frame.data(), flat.depth.data(), W);
        const ShadedCorner colour{9, 9, 9, 0};
        GouraudTriangle(At(a), At(b), At(c), colour, colour, colour, RasterBand{0, H, 0, W}, shaded.frame.data(),
                        shaded.depth.data(), W);
        // A per-pixel lit triangle on the float walk, with no second depth and no lights.
        RasterTarget<float> lit(W, H, FLOAT_DEPTH_FAR);
        const std::vector<float> second(size_t(W) * H, FLOAT_DEPTH_FAR);
        const PixelLight lights[LIGHT_COUNT] = {};
        auto litCorner = [](Corner p) { return LitCorner{At(p), {0.0f, 0.0f, 1.0f}, 1.0f, {0, 0}}; };
        PhongTriangle(litCorner(a), litCorner(b), litCorner(c), RasterBand{0, H, 0, W}, 0x00FFFFFF, second.data(),
                      lights, lit.frame.data(), lit.depth.data(), W);
        SCOPED_TRACE(testing::Message() << a.x << "," << a.y << " " << b.x << "," << b.y << " " << c.x << "," << c.y);
        if (DrawsNoRow(a.y, b.y, c.y)) {
            ++none;
            ASSERT_TRUE(flat.Drawn().empty());
            ASSERT_TRUE(shaded.Drawn().empty());
            ASSERT_TRUE(lit.Drawn().empty());
            continue;
        }
        const int low = std::min({a.y, b.y, c.y}), high = std::max({a.y, b.y, c.y});
        const Corner* upper[2];
        int n = 0;
        for (const Corner* p : {&a, &b, &c})
            if (p->y == low && n < 2) upper[n++] = p;
        if (high - low == 1 && upper[0]->x != upper[1]->x) {
            ++oneRow;
            EXPECT_EQ(flat.Drawn().size(), size_t(std::abs(upper[0]->x - upper[1]->x)));
            EXPECT_EQ(shaded.Drawn(), flat.Drawn());
            EXPECT_EQ(lit.Drawn(), flat.Drawn());
        }
    }
    EXPECT_GT(none, 400);
    EXPECT_GT(oneRow, 100);
}

}  // namespace
