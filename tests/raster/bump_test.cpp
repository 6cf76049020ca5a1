// The bump-mapped triangles: the shifted environment lookup, edge and span steps, clipping and bands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "raster/raster.h"
#include "raster_target.h"
#include "scene/textures.h"

namespace {

constexpr int W = 16;
constexpr int H = 12;
constexpr uint32_t ENV_TAG = 0xE0000000;  // environment texel i is ENV_TAG | i

uint32_t EnvAt(int row, int column) { return ENV_TAG | uint32_t(row * 512 + column); }

const std::vector<uint32_t>& Environment() { return IndexMap<ENV_TAG>(); }
std::vector<uint8_t> FlatBumps() { return std::vector<uint8_t>(TEXTURE_TEXEL_COUNT, 0); }

MapCorner Corner(int16_t x, int16_t y, int16_t z, TexCoord texture, TexCoord environment)
{
    return {MakeScreenPoint(x, y), texture, environment, z};
}

void DrawBump(RasterTarget<int32_t>& t, MapCorner a, MapCorner b, MapCorner c, const std::vector<uint8_t>& bumps,
              RasterBand band = {0, H, 0, W})
{
    BumpTriangle(a, b, c, band, bumps.data(), Environment().data(), t.frame.data(), t.depth.data(), t.width);
}

TEST(BumpLookup, SlopeShiftsTheTransposedEnvironmentLookup)
{
    constexpr uint32_t CORNER_LEFT = TEXEL_INDEX_MASK;  // left of texel 0: the last texel
    constexpr uint32_t CORNER_ABOVE = 511 * 512;  // above texel 0: row 511
    struct Case {
        const char* name;
        int32_t s, t, u, v;  // 24.8
        std::vector<std::pair<uint32_t, uint8_t>> heights;
        uint32_t expected;
    };
    const uint32_t i = 30 * 512 + 20;
    const std::vector<std::pair<uint32_t, uint8_t>> slope = {{i - 1, 30}, {i + 1, 10}, {i - 512, 5}, {i + 512, 12}};
    const Case cases[] = {
        {"flat map: row from u, column from v",
         20 * 256 + 99,
         30 * 256 + 7,
         100 * 256 + 255,
         200 * 256 + 128,
         {},
         EnvAt(100, 200)},
        {"left minus right moves the column, above minus below the row", 20 * 256, 30 * 256, 100 * 256, 200 * 256,
         slope, EnvAt(93, 220)},
        {"shifted exactly onto row 0 and column 511", 20 * 256, 30 * 256, 7 * 256, 491 * 256, slope, EnvAt(0, 511)},
        {"shifted past column 511 is black", 20 * 256, 30 * 256, 100 * 256, 492 * 256, slope, 0},
        {"shifted above row 0 is black", 20 * 256, 30 * 256, 6 * 256, 200 * 256, slope, 0},
        {"neighbours of texel 0 wrap through the linear index",
         0,
         0,
         50 * 256,
         60 * 256,
         {{CORNER_LEFT, 9}, {1, 2}, {CORNER_ABOVE, 1}, {512, 4}},
         EnvAt(47, 67)},
        {"neighbours of the last texel wrap to the first row",
         511 * 256,
         511 * 256,
         10 * 256,
         10 * 256,
         {{TEXEL_INDEX_MASK - 1, 0}, {0, 6}, {TEXEL_INDEX_MASK - 512, 3}, {511, 0}},
         EnvAt(13, 4)},
        {"a texture column past 511 runs on into the next row",
         600 * 256,
         3 * 256,
         10 * 256,
         10 * 256,
         {{4 * 512 + 89, 7}},
         EnvAt(10, 3)},
        {"a texture row above 0 is row 511", 5 * 256, -1 * 256, 10 * 256, 10 * 256, {{5, 9}}, EnvAt(1, 10)},
        {"an environment coordinate below zero is black, whatever the slope",
         20 * 256,
         30 * 256,
         -1,
         200 * 256,
         {{i - 512, 200}},
         0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bumps = FlatBumps();
        for (auto [index, height] : c.heights) bumps[index] = height;
        EXPECT_EQ(BumpLookup(c.s, c.t, c.u, c.v, bumps.data(), Environment().data()), c.expected) << c.name;
    }
}

// Sorted: a (1,1), b (5,1), c (1,5); only the lower half, rows 1..4, with spans from column 1.
// u runs down the long edge 0 -> 4 at 255/256 of the difference per row and v across the rows
// 8 -> 0, so a pixel's texel tells both steps apart from their exact or truncated forms.
TEST(BumpTriangle, EdgeScale255AndRoundedSpanSteps)
{
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    DrawBump(t, Corner(1, 1, 10, {0, 0}, {0, 8}), Corner(5, 1, 10, {0, 0}, {0, 0}), Corner(1, 5, 10, {0, 0}, {4, 8}),
             FlatBumps());
    std::vector<Row> expected(H);
    // Row 1: dv = -2048 / 4. Row 2: the short edge is at v = 510 (not 512), dv = round(-512.67) = -513.
    expected[1] = {{1, EnvAt(0, 8)}, {2, EnvAt(0, 6)}, {3, EnvAt(0, 4)}, {4, EnvAt(0, 2)}};
    expected[2] = {{1, EnvAt(0, 8)}, {2, EnvAt(0, 5)}, {3, EnvAt(0, 3)}};
    // u = 2 * 255 and 3 * 255 on rows 3 and 4.
    expected[3] = {{1, EnvAt(1, 8)}, {2, EnvAt(1, 5)}};
    expected[4] = {{1, EnvAt(2, 8)}};
    EXPECT_EQ(Rows(t), expected);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {4, 1}, {3, 2}, {1, 4}})
        EXPECT_EQ(t.DepthAt(x, y), 2560);
}

// Every corner on one texel: a column of height 50 at s = 2 slopes its neighbours, so the
// whole triangle shows one texel, a shifted texel, or black that still takes the depth.
TEST(BumpTriangle, UniformCoordinatesShowOneTexel)
{
    std::vector<uint8_t> bumps = FlatBumps();
    for (int row = 0; row < 512; ++row) bumps[size_t(row) * 512 + 2] = 50;
    struct Case {
        const char* name;
        int16_t s;
        uint32_t expected;
    };
    const Case cases[] = {
        {"flat neighbourhood", 10, EnvAt(100, 470)},
        {"slope to the right", 1, EnvAt(100, 420)},
        {"slope past the map edge", 3, 0},
    };
    for (const Case& c : cases) {
        RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
        TexCoord st = {c.s, 40}, uv = {100, 470};
        DrawBump(t, Corner(2, 2, -3, st, uv), Corner(9, 4, -3, st, uv), Corner(4, 8, -3, st, uv), bumps);
        int drawn = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (t.Pixel(x, y) == UNTOUCHED) continue;
                ++drawn;
                EXPECT_EQ(t.Pixel(x, y), c.expected) << c.name << " at " << x << "," << y;
                EXPECT_EQ(t.DepthAt(x, y), -3 * 256) << c.name;
            }
        EXPECT_EQ(drawn, 20) << c.name;
    }
}

// Columns -8 .. 24 on rows 0..3 of a 16-wide target: the left clip advances v to column 0 and
// the right clip stops at column 15, so every row starts at texel column 8 and none spills over.
TEST(BumpTriangle, ClipsBothSidesWithoutWrapping)
{
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    DrawBump(t, Corner(-8, 0, 1, {0, 0}, {0, 0}), Corner(24, 0, 1, {0, 0}, {0, 32}), Corner(-8, 4, 1, {0, 0}, {0, 0}),
             FlatBumps());
    std::vector<Row> expected(H);
    for (int x = 0; x < 16; ++x) {
        expected[0].push_back({x, EnvAt(0, x + 8)});
        expected[1].push_back({x, EnvAt(0, x + 8)});
        if (x < 8) expected[2].push_back({x, EnvAt(0, x + 8)});
    }
    EXPECT_EQ(Rows(t), expected);
}

TEST(BumpTriangle, OnlyStrictlyNearerPixelsAreReplaced)
{
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    auto draw = [&](int16_t z, int16_t u) {
        DrawBump(t, Corner(0, 0, z, {0, 0}, {u, 5}), Corner(8, 0, z, {0, 0}, {u, 5}), Corner(0, 8, z, {0, 0}, {u, 5}),
                 FlatBumps());
    };
    draw(20, 1);
    draw(20, 2);  // equal depth: the first face keeps its pixels
    EXPECT_EQ(t.Pixel(3, 3), EnvAt(1, 5));
    draw(19, 3);
    EXPECT_EQ(t.Pixel(3, 3), EnvAt(3, 5));
    EXPECT_EQ(t.DepthAt(3, 3), 19 * 256);
    draw(21, 4);
    EXPECT_EQ(t.Pixel(3, 3), EnvAt(3, 5));
}

// The single texel every corner shares, on the one-pixel span (2, 2) .. (3, 2).
uint32_t DrawOnePixel(uint32_t environmentTexel, uint32_t textureTexel, TexCoord st, TexCoord uv, TexCoord st2,
                      int32_t* depth)
{
    std::vector<uint32_t> environment(TEXTURE_TEXEL_COUNT, environmentTexel);
    std::vector<uint32_t> texture(TEXTURE_TEXEL_COUNT, textureTexel);
    texture[9 * 512 + 7] = 0x00112233;  // the texel at (s2, t2) = (7, 9)
    std::vector<uint8_t> bumps = FlatBumps();
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    BumpTextureTriangle(Corner(2, 2, 5, st, uv), Corner(3, 2, 5, st, uv), Corner(2, 3, 5, st, uv), st2, st2, st2,
                        RasterBand{0, H, 0, W}, bumps.data(), environment.data(), texture.data(), t.frame.data(),
                        t.depth.data(), W);
    const std::string blank(W, '.');
    EXPECT_EQ(t.Picture(4), (std::vector<std::string>{blank, blank, ".." + std::string("#") + blank.substr(3), blank}));
    *depth = t.DepthAt(2, 2);
    return t.Pixel(2, 2);
}

TEST(BumpTextureTriangle, MultipliesAllFourBytes)
{
    struct Case {
        const char* name;
        uint32_t environment, texture;
        TexCoord st2;
        int16_t v;  // environment column
        uint32_t expected;
    };
    const Case cases[] = {
        {"a texture of 255s gives one less than every byte above 0", 0xFF204080, 0xFFFFFFFF, {0, 0}, 10, 0xFE1F3F7F},
        {"half a byte halves it; a zero byte gives 0", 0xFF204080, 0x00808080, {0, 0}, 10, 0x00102040},
        {"an environment off the map stays black whatever the texture", 0xFFFFFFFF, 0xFFFFFFFF, {0, 0}, 600, 0},
        {"the texture is read at the second coordinate", 0xFFFFFFFF, 0xFFFFFFFF, {7, 9}, 10, 0x00102132},
    };
    for (const Case& c : cases) {
        int32_t depth = 0;
        EXPECT_EQ(DrawOnePixel(c.environment, c.texture, {3, 4}, {20, c.v}, c.st2, &depth), c.expected) << c.name;
        EXPECT_EQ(depth, 5 * 256) << c.name;
    }
}

// A steep long edge: x steps by round(64 / (4 / 255)) = 4080, so the rows end one column short
// of the whole-pixel edge. The depth steps by 319 (not 320) down the short edge, whose pixels
// start the rows, and by 191 (not 192) down the long edge; the span's depth step is rounded.
TEST(BumpTextureTriangle, EveryQuantityStepsBy255OverDy)
{
    constexpr int WIDE = 64;
    RasterTarget<int32_t> t(WIDE, 8, FIXED_DEPTH_FAR);
    std::vector<uint8_t> bumps = FlatBumps();
    std::vector<uint32_t> texture(TEXTURE_TEXEL_COUNT, 0xFFFFFFFF);
    TexCoord st = {0, 0}, uv = {10, 10};
    BumpTextureTriangle(Corner(0, 0, 0, st, uv), Corner(0, 4, 5, st, uv), Corner(64, 4, 3, st, uv), st, st, st,
                        RasterBand{0, 8, 0, WIDE}, bumps.data(), Environment().data(), texture.data(), t.frame.data(),
                        t.depth.data(), WIDE);
    std::vector<std::string> picture = t.Picture(5);
    EXPECT_EQ(picture[0], std::string(WIDE, '.'));
    EXPECT_EQ(picture[1], std::string(15, '#') + std::string(WIDE - 15, '.'));
    EXPECT_EQ(picture[2], std::string(31, '#') + std::string(WIDE - 31, '.'));
    EXPECT_EQ(picture[3], std::string(47, '#') + std::string(WIDE - 47, '.'));
    EXPECT_EQ(picture[4], std::string(WIDE, '.'));
    // Row 1: dz = round(-128 / 15) = -9; rows 2 and 3: round(-256 / 31) = round(-384 / 47) = -8.
    EXPECT_EQ(t.DepthAt(0, 1), 319);
    EXPECT_EQ(t.DepthAt(14, 1), 319 - 14 * 9);
    EXPECT_EQ(t.DepthAt(0, 2), 638);
    EXPECT_EQ(t.DepthAt(30, 2), 638 - 30 * 8);
    EXPECT_EQ(t.DepthAt(46, 3), 957 - 46 * 8);
}

// Two half bands draw exactly what one full band draws, for triangles across the split and one
// reaching above the view.
TEST(BumpTriangles, HalfBandsMatchTheFullBand)
{
    std::vector<uint8_t> bumps(TEXTURE_TEXEL_COUNT);
    uint32_t seed = 12345;
    for (uint8_t& h : bumps) {
        seed = seed * 1103515245u + 12345u;
        h = uint8_t(seed >> 24) & 0x0F;
    }
    std::vector<uint32_t> texture(TEXTURE_TEXEL_COUNT);
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) texture[i] = i * 0x9E3779B1u;
    const MapCorner triangles[][3] = {
        {Corner(-3, -6, 40, {0, 0}, {100, 400}), Corner(14, 3, 60, {30, 5}, {300, 10}),
         Corner(2, 11, 20, {10, 40}, {200, 250})},
        {Corner(15, 1, 10, {200, 200}, {0, 0}), Corner(9, 10, 90, {260, 230}, {510, 510}),
         Corner(1, 6, 50, {190, 250}, {255, 100})},
        {Corner(5, 0, 5, {1, 1}, {5, 500}), Corner(12, 6, 5, {50, 1}, {9, 3}), Corner(7, 8, 5, {1, 60}, {250, 250})},
    };
    auto drawAll = [&](RasterTarget<int32_t>& t, RasterBand band, bool withTexture) {
        for (const auto& tri : triangles) {
            if (withTexture)
                BumpTextureTriangle(tri[0], tri[1], tri[2], tri[1].texture, tri[2].texture, tri[0].texture, band,
                                    bumps.data(), Environment().data(), texture.data(), t.frame.data(), t.depth.data(),
                                    W);
            else
                BumpTriangle(tri[0], tri[1], tri[2], band, bumps.data(), Environment().data(), t.frame.data(),
                             t.depth.data(), W);
        }
    };
    for (bool withTexture : {false, true}) {
        RasterTarget<int32_t> whole(W, H, FIXED_DEPTH_FAR), halves(W, H, FIXED_DEPTH_FAR);
        drawAll(whole, RasterBand{0, H, 0, W}, withTexture);
        drawAll(halves, RasterBand{0, H / 2, 0, W}, withTexture);
        drawAll(halves, RasterBand{H / 2, H, 0, W}, withTexture);
        EXPECT_EQ(halves.frame, whole.frame) << withTexture;
        EXPECT_EQ(halves.depth, whole.depth) << withTexture;
        int drawn = 0;
        for (uint32_t p : whole.frame) drawn += p != UNTOUCHED;
        EXPECT_GT(drawn, 80) << withTexture;
    }
}

}  // namespace
