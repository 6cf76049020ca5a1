// Tests of the shaded and textured line rasterisers: pixel sets, colour runs, texels and depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "raster/raster.h"
#include "raster_target.h"
#include "render/render.h"
#include "scene/textures.h"

namespace {

// ShadedLine is given only the width and so cannot clip at the bottom; the shaded cases have to
// keep their rows below H themselves.
constexpr int W = 16;
constexpr int H = 12;
// The largest texel index used here is 262143 (0x3FFFF), which stays below the tag's byte, so
// OR-ing the tag with an index loses nothing.
constexpr uint32_t MAP_TAG = 0xAB000000;  // map texels carry it, so a whole-texel copy shows

using Pixels = std::vector<std::pair<int, int>>;

// The W x H target every line test draws into.
struct LineTarget : RasterTarget<int32_t> {
    LineTarget() : RasterTarget<int32_t>(W, H, FIXED_DEPTH_FAR) {}
};

// Sorts by row, then by column, because the tests compare with == and order counts. The case
// tables can then list pixels in whatever order reads best. Repeated pixels are kept, so a
// duplicate in a table makes the comparison fail.
Pixels RowMajor(Pixels p)
{
    std::sort(p.begin(), p.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return p;
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    Pixels pixels;
};

// No depth buffer is passed: shaded lines overwrite what is there, while DrawTextured below also
// hands over the depth and the height.
void DrawShaded(LineTarget& t, int x1, int y1, int x2, int y2, LineColour c1, LineColour c2)
{
    ShadedLine({x1, y1}, {x2, y2}, c1, c2, t.frame.data(), W);
}

void DrawTextured(LineTarget& t, TexturedLineEnd p, TexturedLineEnd q)
{
    TexturedLine(p, q, IndexMap<MAP_TAG>().data(), t.frame.data(), t.depth.data(), W, H);
}

TEST(ShadedLine, PixelSetsInBothEndPointOrders)
{
    // The expected columns follow the line spread over all its rows, both end rows included, and
    // rounded. "diagonal" covers 4 columns in 5 rows, 0.8 per row: 2, 2.8, 3.6, 4.4, 5.2 give 2,
    // 3, 4, 4, 5. "shallow" moves 2.5 per row, so row 0 holds columns 0 and 1 and row 1 goes on
    // from 2 to 4.
    const LineCase cases[] = {
        {"vertical, both ends drawn", 3, 2, 3, 6, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}},
        {"horizontal, far column left out", 10, 5, 15, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}}},
        {"diagonal", 2, 1, 6, 5, {{2, 1}, {3, 2}, {4, 3}, {4, 4}, {5, 5}}},
        {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
        {"shallow", 0, 0, 5, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {"shallow leaning left", 5, 0, 0, 1, {{2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}}},
        {"one pixel", 4, 4, 4, 4, {{4, 4}}},
    };
    // Both ends share one colour, so swapping them can only show up as a difference in coverage.
    const LineColour grey = {1, 1, 1};
    for (const LineCase& c : cases) {
        LineTarget forward, backward;
        DrawShaded(forward, c.x1, c.y1, c.x2, c.y2, grey, grey);
        DrawShaded(backward, c.x2, c.y2, c.x1, c.y1, grey, grey);
        EXPECT_EQ(forward.Drawn(), RowMajor(c.pixels)) << c.name;
        EXPECT_EQ(backward.Drawn(), RowMajor(c.pixels)) << c.name << " (reversed)";
    }
}

TEST(ShadedLine, ColourRunsFromTheUpperEndRoundingToEven)
{
    // Steps of 25, 12.5 and 63.75 per pixel: the halves 12.5 and 127.5 go to the even side.
    const LineColour top = {0, 0, 0};
    // The channels are listed blue, green, red, so the last pixel is 0x00FF3264: red 255, green
    // 50, blue 100.
    const LineColour bottom = {100, 50, 255};
    // Row 3, for example: blue 75 is 0x4B, green 37.5 goes up to the even 38 (0x26), and red
    // 191.25 goes down to 191 (0xBF).
    const uint32_t expected[] = {0x00000000, 0x00400C19, 0x00801932, 0x00BF264B, 0x00FF3264};
    LineTarget down, up;
    DrawShaded(down, 3, 0, 3, 4, top, bottom);
    DrawShaded(up, 3, 4, 3, 0, bottom, top);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(down.Pixel(3, y), expected[y]) << "row " << y;
        EXPECT_EQ(up.Pixel(3, y), expected[y]) << "row " << y << " (given bottom end first)";
    }
}

TEST(ShadedLine, ColourAdvancesInDrawingOrderAcrossRows)
{
    // The run of row 0 lies right of the run of row 1, yet the colour keeps counting from it.
    LineTarget t;
    // Five pixels share the difference of 50, so each adds 10 and the last one gets 40; the end
    // colour itself is not reached. In the vertical test above, five pixels take four steps and do
    // reach it.
    DrawShaded(t, 5, 0, 0, 1, {0, 0, 0}, {50, 0, 0});
    EXPECT_EQ(t.Pixel(2, 0), 0u);
    EXPECT_EQ(t.Pixel(3, 0), 10u);
    EXPECT_EQ(t.Pixel(4, 0), 20u);
    EXPECT_EQ(t.Pixel(0, 1), 30u);
    EXPECT_EQ(t.Pixel(1, 1), 40u);
}

TEST(ShadedLine, ChannelsSaturateAndTiesGoToEven)
{
    // Red runs -10, 145, 300; blue stays at 254.5 (to 254), green at 1.5 (to 2).
    LineTarget t;
    DrawShaded(t, 1, 0, 1, 2, {254.5f, 1.5f, -10}, {254.5f, 1.5f, 300});
    EXPECT_EQ(t.Pixel(1, 0), 0x000002FEu);
    // The midpoint of -10 and 300 is 145 (0x91), so clamping comes after interpolation. Clamping
    // the ends first would give about 127.
    EXPECT_EQ(t.Pixel(1, 1), 0x009102FEu);
    EXPECT_EQ(t.Pixel(1, 2), 0x00FF02FEu);
}

TEST(ShadedLine, EndsOnOnePixelDrawItInTheStartColour)
{
    LineTarget t;
    // With both ends on one pixel there is no length to divide by, and the second colour must have
    // no influence.
    DrawShaded(t, 7, 3, 7, 3, {10, 20, 30}, {200, 200, 200});
    EXPECT_EQ(t.Drawn(), (Pixels{{7, 3}}));
    EXPECT_EQ(t.Pixel(7, 3), 0x001E140Au);
}

// The casts are needed because braces reject narrowing from int; arguments must fit 16 bits. By
// default an end has depth 0 and points at texel 0.
TexturedLineEnd End(int x, int y, int z = 0, int u = 0, int v = 0)
{
    return {int16_t(x), int16_t(y), int16_t(z), int16_t(u), int16_t(v)};
}

TEST(TexturedLine, PixelSetsInBothEndPointOrders)
{
    // A textured line has as many pixels as its longer axis has steps, leaving out the end with
    // the larger coordinate on that axis; a single point therefore draws nothing. The other
    // coordinate is rounded down, unlike in ShadedLine: "steep" moves 0.4 columns per row, so 2,
    // 2.4, 2.8, 3.2, 3.6 give 2, 2, 2, 3, 3.
    const LineCase cases[] = {
        {"vertical", 3, 2, 3, 6, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {"horizontal", 10, 5, 15, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}}},
        {"diagonal rising", 2, 5, 6, 1, {{2, 5}, {3, 4}, {4, 3}, {5, 2}}},
        {"steep", 2, 1, 4, 6, {{2, 1}, {2, 2}, {2, 3}, {3, 4}, {3, 5}}},
        {"steep leaning left", 4, 1, 2, 6, {{4, 1}, {3, 2}, {3, 3}, {2, 4}, {2, 5}}},
        {"shallow", 1, 1, 6, 3, {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"shallow rising", 1, 3, 6, 1, {{1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}}},
        {"one point", 4, 4, 4, 4, {}},
    };
    for (const LineCase& c : cases) {
        LineTarget forward, backward;
        DrawTextured(forward, End(c.x1, c.y1), End(c.x2, c.y2));
        DrawTextured(backward, End(c.x2, c.y2), End(c.x1, c.y1));
        EXPECT_EQ(forward.Drawn(), RowMajor(c.pixels)) << c.name;
        EXPECT_EQ(backward.Drawn(), RowMajor(c.pixels)) << c.name << " (reversed)";
    }
}

TEST(TexturedLine, InterpolatesDepthAndMapCoordinatesFromTheStartEnd)
{
    // Over 5 pixels: z 0..50 steps 10, u 0..10 steps 2, v 0..5 steps 1 (all times 256).
    for (bool reversed : {false, true}) {
        LineTarget t;
        TexturedLineEnd a = End(10, 5, 0, 0, 0), b = End(15, 5, 50, 10, 5);
        // Swapping whole ends keeps depth and map coordinates attached to their positions, so both
        // directions must produce identical values.
        if (reversed) std::swap(a, b);
        DrawTextured(t, a, b);
        for (int k = 0; k < 5; ++k) {
            // The texel index is v * 512 + u, with v = k and u = 2k; pixel 3 reads 3 * 512 + 6 =
            // 1542.
            EXPECT_EQ(t.Pixel(10 + k, 5), MAP_TAG | uint32_t(k * 512 + 2 * k)) << k << (reversed ? " reversed" : "");
            EXPECT_EQ(t.depth[5 * W + 10 + k], 2560 * k) << k;
        }
    }
}

TEST(TexturedLine, MapIndexWrapsWithTheMask)
{
    LineTarget t;
    // The mask applies to the combined index, not to u alone. At u = 512 the index is 511 * 512 +
    // 512 = 262144, which wraps to texel 0; wrapping u by itself would have stayed in the last map
    // row, at 261632.
    DrawTextured(t, End(0, 0, 0, 510, 511), End(4, 0, 0, 514, 511));
    EXPECT_EQ(t.Pixel(0, 0), MAP_TAG | 262142u);
    EXPECT_EQ(t.Pixel(1, 0), MAP_TAG | 262143u);
    EXPECT_EQ(t.Pixel(2, 0), MAP_TAG | 0u);
    EXPECT_EQ(t.Pixel(3, 0), MAP_TAG | 1u);
}

TEST(TexturedLine, NothingIsDrawnUnlessBothEndsAreInTheView)
{
    struct Case {
        const char* name;
        TexturedLineEnd p, q;
    };
    // Each case has just one end outside, sometimes the first and sometimes the second. The line
    // is rejected whole rather than clipped, so even its part inside the view stays undrawn.
    const Case cases[] = {
        {"x one past the right edge", End(0, 0), End(W, 3)},
        {"y one past the bottom edge", End(2, H), End(5, 1)},
        {"negative x", End(-1, 4), End(6, 4)},
        {"negative y", End(3, 2), End(3, -1)},
    };
    for (const Case& c : cases) {
        LineTarget t;
        DrawTextured(t, c.p, c.q);
        EXPECT_TRUE(t.Drawn().empty()) << c.name;
        // Depth is checked separately, since a rejected line must not leave depth values behind
        // that would hide later pixels.
        EXPECT_TRUE(std::all_of(t.depth.begin(), t.depth.end(), [](int32_t d) { return d == FIXED_DEPTH_FAR; }))
            << c.name;
    }
    LineTarget corners;
    DrawTextured(corners, End(0, 0), End(W - 1, H - 1));
    EXPECT_FALSE(corners.Drawn().empty()) << "the view's corner pixels are inside";
}

TEST(TexturedLine, OnlyStrictlyNearerPixelsAreDrawn)
{
    LineTarget t;
    // Depths are stored times 256, so the line's z of 10 compares as 2560. These two entries sit
    // exactly at and one unit below that value.
    t.depth[3 * W + 3] = 10 * 256;  // equal depth: the earlier pixel stays
    t.depth[3 * W + 4] = 10 * 256 - 1;  // nearer already
    DrawTextured(t, End(2, 3, 10, 7, 0), End(7, 3, 10, 7, 0));
    EXPECT_EQ(t.Pixel(2, 3), MAP_TAG | 7u);
    EXPECT_EQ(t.depth[3 * W + 2], 2560);
    EXPECT_EQ(t.Pixel(3, 3), UNTOUCHED);
    EXPECT_EQ(t.Pixel(4, 3), UNTOUCHED);
    EXPECT_EQ(t.depth[3 * W + 4], 2559);
    // A hidden pixel does not end the line: column 5 is drawn after columns 3 and 4 have failed
    // the depth test.
    EXPECT_EQ(t.Pixel(5, 3), MAP_TAG | 7u);

    // Crossing lines at (5, 3): equal depth keeps the first, nearer (even negative) depth wins.
    DrawTextured(t, End(5, 0, 10, 1, 0), End(5, 6, 10, 1, 0));
    // Texel 7 belongs to the horizontal line and texel 1 to the vertical one, so the value shows
    // which line owns the pixel.
    EXPECT_EQ(t.Pixel(5, 3), MAP_TAG | 7u);
    DrawTextured(t, End(5, 0, -3, 2, 0), End(5, 6, -3, 2, 0));
    EXPECT_EQ(t.Pixel(5, 3), MAP_TAG | 2u);
    // The winning pixel also replaces the stored depth, 2560 becoming -768; later lines are
    // measured against the new value.
    EXPECT_EQ(t.depth[3 * W + 5], -3 * 256);
}

}  // namespace
