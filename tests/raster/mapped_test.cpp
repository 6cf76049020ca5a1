// Tests of the mapped triangle: coverage, hand-checked texel coordinates, the corner check, masking, depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/raster.h"
#include "raster/spans.h"
#include "raster_target.h"
#include "scene/textures.h"

namespace {

using Target = RasterTarget<int32_t>;

constexpr RasterBand WHOLE = {0, 100, 0, 100};
constexpr uint32_t MAP_TAG = 0xAB000000;  // every texel carries it, so a whole-texel copy shows

// Texel (u, v) of the index map is MAP_TAG | (v * 512 + u), so a pixel tells which texel was read.
const std::vector<uint32_t>& IndexMap() { return ::IndexMap<MAP_TAG>(); }
uint32_t Texel(uint32_t u, uint32_t v) { return MAP_TAG | (v * 512 + u); }

void Draw(Target& t, Corner a, Corner b, Corner c, TexCoord ta, TexCoord tb, TexCoord tc, int16_t za, int16_t zb,
          int16_t zc, RasterBand band = WHOLE)
{
    if (band.yMax > t.height) band.yMax = int16_t(t.height);
    MappedTriangle(At(a), At(b), At(c), ta, tb, tc, za, zb, zc, band, IndexMap().data(), t.frame.data(), t.depth.data(),
                   t.width);
}

// A span end in texels and a 24.8 depth.
MappedValues End(int32_t u, int32_t v, int32_t z = 0) { return {{z, u * 256, v * 256}}; }

TEST(MappedTriangle, TruncatedEdgeStepsShapeTheTriangle)
{
    Target t(6, 4, FIXED_DEPTH_FAR);
    TexCoord same = {7, 9};
    // Over dy = 3 the edge a-c steps exactly one pixel a row, the edge b-c trunc(-85.3) = -85.
    Draw(t, {0, 0}, {4, 0}, {3, 3}, same, same, same, 5, 5, 5);
    EXPECT_EQ(t.Picture(), (std::vector<std::string>{"####..", ".##...", "..#...", "......"}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            if (t.Pixel(x, y) != UNTOUCHED) {
                EXPECT_EQ(t.Pixel(x, y), Texel(7, 9)) << x << "," << y;
                EXPECT_EQ(t.DepthAt(x, y), 5 * 256) << x << "," << y;
            }
}

TEST(MappedTriangle, TexelCoordinatesAreHandChecked)
{
    Target t(8, 7, FIXED_DEPTH_FAR);
    // u runs 0 .. 50 across row 0 in steps of trunc(12800 / 6) = 2133, v steps 10 per row.
    Draw(t, {0, 0}, {6, 0}, {0, 6}, {0, 0}, {50, 0}, {0, 60}, 0, 0, 0);
    EXPECT_EQ(
        t.Picture(),
        (std::vector<std::string>{"######..", "#####...", "####....", "###.....", "##......", "#.......", "........"}));
    const int columns[] = {0, 8, 16, 24, 33, 41};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6 - y; ++x) EXPECT_EQ(t.Pixel(x, y), Texel(columns[x], 10 * y)) << x << "," << y;
}

TEST(MappedTriangle, AnyCornerOutsideTheMapSkipsTheWholeFace)
{
    struct CornerCase {
        int corner;  // 0, 1, 2: a, b, c
        TexCoord coordinate;
        bool drawn;
    };
    const std::vector<CornerCase> cases = {
        {0, {0, 0}, true},   {1, {511, 511}, true}, {2, {0, 511}, true},  {0, {-1, 5}, false},
        {1, {5, -1}, false}, {2, {512, 5}, false},  {0, {5, 512}, false}, {2, {-32768, 32767}, false},
    };
    for (const CornerCase& c : cases) {
        Target t(8, 7, FIXED_DEPTH_FAR);
        TexCoord uv[3] = {{10, 10}, {20, 10}, {10, 20}};
        uv[c.corner] = c.coordinate;
        Draw(t, {0, 0}, {6, 0}, {0, 6}, uv[0], uv[1], uv[2], 0, 0, 0);
        bool any = false;
        for (uint32_t p : t.frame) any = any || p != UNTOUCHED;
        EXPECT_EQ(any, c.drawn) << "corner " << c.corner << " at " << c.coordinate.u << "," << c.coordinate.v;
        if (!c.drawn) {
            for (int32_t d : t.depth) EXPECT_EQ(d, FIXED_DEPTH_FAR);
        }
    }
}

struct SpanCase {
    const char* name;
    SpanRange range;
    MappedValues left, right;
    std::vector<uint32_t> pixels;  // columns range.x1 onwards
};

TEST(MappedSpan, TexelCases)
{
    const std::vector<SpanCase> cases = {
        // du = trunc(-2133.3) = -2133: rounding toward zero keeps pixel 3 on texel 25, not 24.
        {"falling u truncates toward zero",
         {0, 6, 6, 0},
         End(50, 3),
         End(0, 3),
         {Texel(50, 3), Texel(41, 3), Texel(33, 3), Texel(25, 3), Texel(16, 3), Texel(8, 3)}},
        {"length 1 is the left end",
         {4, 5, 1, 0},
         MappedValues{{0, 12 * 256 + 255, 34 * 256 + 1}},
         End(400, 400),
         {Texel(12, 34)}},
        // du = 10 texels; three skipped pixels start at 30.
        {"left clip", {0, 3, 6, 3}, End(0, 7), End(60, 7), {Texel(30, 7), Texel(40, 7), Texel(50, 7)}},
        // Past the last column the index runs into the next row, and past the last row it
        // wraps to row 0; a row above 0 wraps to row 511.
        {"mask at the map's end",
         {0, 4, 4, 0},
         End(510, 511),
         End(514, 511),
         {Texel(510, 511), Texel(511, 511), Texel(0, 0), Texel(1, 0)}},
        {"mask above row 0", {0, 2, 2, 0}, End(5, -1), End(7, -1), {Texel(5, 511), Texel(6, 511)}},
    };
    for (const SpanCase& c : cases) {
        std::vector<uint32_t> frame(c.range.x2 + 1, UNTOUCHED);
        std::vector<int32_t> depth(c.range.x2 + 1, FIXED_DEPTH_FAR);
        MappedSpan(frame.data(), depth.data(), c.range, c.left, c.right, IndexMap().data());
        std::vector<uint32_t> drawn(frame.begin() + c.range.x1, frame.begin() + c.range.x2);
        EXPECT_EQ(drawn, c.pixels) << c.name;
        for (int x = 0; x < c.range.x1; ++x) EXPECT_EQ(frame[x], UNTOUCHED) << c.name;
        EXPECT_EQ(frame[c.range.x2], UNTOUCHED) << c.name;
    }
}

TEST(MappedSpan, DepthTruncatesAndHiddenPixelsKeepTheirValues)
{
    std::vector<uint32_t> frame(3, UNTOUCHED);
    std::vector<int32_t> depth = {FIXED_DEPTH_FAR, -333, FIXED_DEPTH_FAR};
    // dz = trunc(-1000 / 3) = -333: pixel 1 ties with the entry and loses, and the
    // coordinates still advance past it.
    MappedSpan(frame.data(), depth.data(), {0, 3, 3, 0}, End(0, 0, 0), End(30, 0, -1000), IndexMap().data());
    EXPECT_EQ(frame, (std::vector<uint32_t>{Texel(0, 0), UNTOUCHED, Texel(20, 0)}));
    EXPECT_EQ(depth, (std::vector<int32_t>{0, -333, -666}));
}

TEST(MappedTriangle, EqualDepthKeepsTheFirstFace)
{
    Target t(8, 7, FIXED_DEPTH_FAR);
    Draw(t, {0, 0}, {6, 0}, {0, 6}, {1, 1}, {1, 1}, {1, 1}, 3, 3, 3);
    Draw(t, {0, 0}, {6, 0}, {0, 6}, {2, 2}, {2, 2}, {2, 2}, 3, 3, 3);
    EXPECT_EQ(t.Pixel(0, 0), Texel(1, 1));
    EXPECT_EQ(t.Pixel(0, 5), Texel(1, 1));
}

TEST(MappedTriangle, ClipsBothSidesAndSplitsAcrossBands)
{
    Corner a = {-8, -2}, b = {24, 3}, c = {2, 9};
    TexCoord ta = {0, 0}, tb = {511, 100}, tc = {200, 511};
    Target whole(8, 10, FIXED_DEPTH_FAR), halves(8, 10, FIXED_DEPTH_FAR);
    Draw(whole, a, b, c, ta, tb, tc, 100, -300, 700, {0, 10, 0, 8});
    Draw(halves, a, b, c, ta, tb, tc, 100, -300, 700, {0, 5, 0, 8});
    Draw(halves, a, b, c, ta, tb, tc, 100, -300, 700, {5, 10, 0, 8});
    EXPECT_EQ(halves.frame, whole.frame);
    EXPECT_EQ(halves.depth, whole.depth);
    // Rows 1 .. 7 reach past both sides of the target and are cut at its columns; the edge
    // a-c crosses column 0 on row 7, and row 9 is c's own and never drawn.
    EXPECT_EQ(whole.Picture(),
              (std::vector<std::string>{"####....", "########", "########", "########", "########", "########",
                                        "########", "########", ".####...", "........"}));
}

}  // namespace
