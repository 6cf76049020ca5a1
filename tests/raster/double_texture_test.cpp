// The double-texture and Gouraud-with-texture triangles: lookups, channel products, steps, clipping, bands.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "raster/raster.h"
#include "raster/spans.h"
#include "raster_target.h"
#include "scene/textures.h"

namespace {

constexpr int W = 16;
constexpr int H = 12;
// The band bounds are half-open, in the order yMin, yMax, xMin, xMax, so two bands can meet at H /
// 2 without sharing a row.
constexpr RasterBand FULL = {0, H, 0, W};

// A texel for every index, every byte above 0 so that a white partner shows it one less.
uint32_t Tag(uint32_t index) { return 0x00010101u | ((index * 0x9E3779B1u) & 0x00FFFFFFu); }
uint32_t Tag(int row, int column) { return Tag(uint32_t(row * 512 + column)); }
const std::vector<uint32_t>& TaggedMap()
{
    // Built on the first call and then shared by const reference, so the tests do not fill a whole
    // map for each pixel they draw.
    static const std::vector<uint32_t> map = [] {
        std::vector<uint32_t> m(TEXTURE_TEXEL_COUNT);
        for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) m[i] = Tag(i);
        return m;
    }();
    return map;
}
std::vector<uint32_t> Constant(uint32_t texel) { return std::vector<uint32_t>(TEXTURE_TEXEL_COUNT, texel); }
// A texel multiplied by 255 in blue, green and red: one less in every byte above 0.
uint32_t Dimmed(uint32_t texel)
{
    // For a byte b from 1 to 255, (b * 255) >> 8 is b - 1: 128 * 255 = 32640, and 32640 >> 8 =
    // 127. The loop stops before bit 24, so the top byte comes out 0 and the double-texture tests
    // have to OR in 0xFF000000 themselves.
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t byte = (texel >> shift) & 0xFF;
        out |= (byte ? byte - 1 : 0) << shift;
    }
    return out;
}

MapCorner Corner(int16_t x, int16_t y, int16_t z, TexCoord texture, TexCoord environment)
{
    return {MakeScreenPoint(x, y), texture, environment, z};
}
// One grey goes into blue, green and red alike, so with a grey of 255 at every corner the drawn
// pixel is simply the dimmed texel.
ShadedTextureCorner Shaded(int16_t x, int16_t y, int16_t z, uint16_t grey, TexCoord texture)
{
    return {MakeScreenPoint(x, y), grey, grey, grey, z, texture};
}

void DrawDouble(RasterTarget<int32_t>& t, MapCorner a, MapCorner b, MapCorner c, const std::vector<uint32_t>& env,
                const std::vector<uint32_t>& texture, RasterBand band = FULL)
{
    DoubleTextureTriangle(a, b, c, band, env.data(), texture.data(), t.frame.data(), t.depth.data(), t.width);
}
void DrawShaded(RasterTarget<int32_t>& t, ShadedTextureCorner a, ShadedTextureCorner b, ShadedTextureCorner c,
                const std::vector<uint32_t>& texture, RasterBand band = FULL)
{
    GouraudTextureTriangle(a, b, c, band, texture.data(), t.frame.data(), t.depth.data(), t.width);
}

// Expected rows from listed (row, column) texels, from column 1 on, through `pixel`.
std::vector<Row> Expected(const std::vector<std::vector<std::pair<int, int>>>& texels, int firstRow,
                          const std::function<uint32_t(int, int)>& pixel)
{
    // Rows that are not listed stay empty, so comparing with Rows(t) also checks that nothing was
    // drawn outside the listed ones. The list must fit: firstRow plus its length may not exceed H.
    std::vector<Row> out(H);
    for (size_t r = 0; r < texels.size(); ++r)
        for (size_t i = 0; i < texels[r].size(); ++i)
            out[firstRow + r].push_back({int(i) + 1, pixel(texels[r][i].first, texels[r][i].second)});
    return out;
}

// Sorted: a (1,1), b (5,1), c (1,5); rows 1..4 of the lower half, spans from column 1. Each map
// is read in turn against a white partner. The environment row comes from v, which runs down
// the long edge 0 -> 4 at 255/256 per row; the texture's row t runs across the rows 8 -> 0.
TEST(DoubleTextureTriangle, EachMapFollowsItsOwnCoordinates)
{
    // The two maps get swapped coordinates, so reading one with the other's pair would show. In
    // 24.8, v on the long edge is 0, 255, 510 and 765 on rows 1 to 4, which gives environment rows
    // 0, 0, 1 and 2. On row 2, u starts at 2048 and steps by -513 to 1535 and 1022, hence columns
    // 8, 5 and 3.
    const MapCorner a = Corner(1, 1, 2, {0, 8}, {8, 0});
    const MapCorner b = Corner(5, 1, 2, {0, 0}, {0, 0});
    const MapCorner c = Corner(1, 5, 2, {4, 8}, {8, 4});
    const std::vector<uint32_t> white = Constant(0x00FFFFFF);
    {
        RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
        DrawDouble(t, a, b, c, TaggedMap(), white);
        EXPECT_EQ(Rows(t),
                  Expected({{{0, 8}, {0, 6}, {0, 4}, {0, 2}}, {{0, 8}, {0, 5}, {0, 3}}, {{1, 8}, {1, 5}}, {{2, 8}}}, 1,
                           [](int row, int column) { return 0xFF000000u | Dimmed(Tag(row, column)); }))
            << "environment";
    }
    {
        RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
        DrawDouble(t, a, b, c, white, TaggedMap());
        EXPECT_EQ(Rows(t),
                  Expected({{{8, 0}, {6, 0}, {4, 0}, {2, 0}}, {{8, 0}, {5, 0}, {3, 0}}, {{8, 1}, {5, 1}}, {{8, 2}}}, 1,
                           [](int row, int column) { return 0xFF000000u | Dimmed(Tag(row, column)); }))
            << "texture";
        EXPECT_EQ(t.DepthAt(4, 1), 2 * 256);
        EXPECT_EQ(t.DepthAt(1, 4), 2 * 256);
    }
}

// One pixel, (2, 2), the span (2, 2) .. (3, 2) of length 1.
uint32_t DoubleTexturePixel(const std::vector<uint32_t>& env, const std::vector<uint32_t>& texture, TexCoord st,
                            TexCoord uv)
{
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    // All three corners carry the same coordinates and depth, so no step changes them and the
    // pixel depends on a single texel of each map. The picture check pins the fill rule: the
    // span's right end and the bottom row stay undrawn.
    DrawDouble(t, Corner(2, 2, 7, st, uv), Corner(3, 2, 7, st, uv), Corner(2, 3, 7, st, uv), env, texture);
    const std::string blank(W, '.');
    EXPECT_EQ(t.Picture(4), (std::vector<std::string>{blank, blank, "..#" + blank.substr(3), blank}));
    EXPECT_EQ(t.DepthAt(2, 2), 7 * 256);
    return t.Pixel(2, 2);
}

TEST(DoubleTextureTriangle, MultipliesColourBytesUnderAnOpaqueTop)
{
    struct Case {
        const char* name;
        uint32_t environment, texture, expected;
    };
    // Each colour byte is (environment * texture) >> 8. In the first case 0x80, 0x40 and 0x01
    // against 255 give 0x7F, 0x3F and 0, so a byte of 1 is lost. The result's top byte is 0xFF
    // even when both inputs have 0 there.
    const Case cases[] = {
        {"255 gives one less for every byte above 0", 0x00FFFFFF, 0x00804001, 0xFF7F3F00},
        {"a black environment gives black", 0x00000000, 0x00FFFFFF, 0xFF000000},
        {"halves", 0x00204080, 0x00808080, 0xFF102040},
        {"the top bytes take no part", 0xFFFFFFFF, 0x12FFFFFF, 0xFFFEFEFE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleTexturePixel(Constant(c.environment), Constant(c.texture), {3, 4}, {5, 6}), c.expected)
            << c.name;
}

TEST(DoubleTextureTriangle, LookupsWrapThroughTheMask)
{
    struct Case {
        const char* name;
        TexCoord st, uv;
        bool environmentTagged;
        uint32_t index;
    };
    // The index is row * 512 + column, masked after the sum, so a column overflow carries into the
    // row. Column 600 on row 3 is 1536 + 600 = 2136, which is row 4, column 88. Row -1 with column
    // 5 is -507, which the mask turns into 261637, row 511, column 5. The pair {512, 511} gives
    // 2^18 and masks to 0.
    const Case cases[] = {
        {"a texture column past 511 runs on into the next row", {600, 3}, {0, 0}, false, 4 * 512 + 88},
        {"a texture row above 0 is row 511", {5, -1}, {0, 0}, false, 511 * 512 + 5},
        {"the last texel", {511, 511}, {0, 0}, false, TEXEL_INDEX_MASK},
        {"one past the last texel is the first", {512, 511}, {0, 0}, false, 0},
        {"an environment column left of 0 wraps to the row before", {0, 0}, {-1, 7}, true, 7 * 512 - 1},
    };
    const std::vector<uint32_t> white = Constant(0x00FFFFFF);
    for (const Case& c : cases) {
        // The map under test is tagged and its partner is white, so the pixel tells which index
        // was read from that map.
        uint32_t pixel = c.environmentTagged ? DoubleTexturePixel(TaggedMap(), white, c.st, c.uv)
                                             : DoubleTexturePixel(white, TaggedMap(), c.st, c.uv);
        EXPECT_EQ(pixel, 0xFF000000u | Dimmed(Tag(c.index))) << c.name;
    }
}

// The same corner layout with every step truncated: s runs across the rows 8 -> 0, t down the
// long edge 0 -> 4 at whole texels, and the depth is 25.7, z * 128.
TEST(GouraudTextureTriangle, EqualCornersShowTheTextureWithTruncatedSteps)
{
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    // Every step divides evenly here: s falls by 2 per column, t rises by 1 per row, and the depth
    // grows by 4 * 128 / 4 = 128 per column and 8 * 128 / 4 = 256 per row. Unlike the
    // double-texture pixels, these keep a top byte of 0.
    DrawShaded(t, Shaded(1, 1, 0, 255, {8, 0}), Shaded(5, 1, 4, 255, {0, 0}), Shaded(1, 5, 8, 255, {8, 4}),
               TaggedMap());
    EXPECT_EQ(Rows(t),
              Expected({{{0, 8}, {0, 6}, {0, 4}, {0, 2}}, {{1, 8}, {1, 6}, {1, 4}}, {{2, 8}, {2, 6}}, {{3, 8}}}, 1,
                       [](int row, int column) { return Dimmed(Tag(row, column)); }));
    // z = 128 * (x - 1) + 256 * (y - 1).
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {4, 1}, {3, 2}, {2, 3}, {1, 4}})
        EXPECT_EQ(t.DepthAt(x, y), 128 * (x - 1) + 256 * (y - 1)) << x << "," << y;
}

TEST(GouraudTextureTriangle, ScalesEachChannelByItsColour)
{
    struct Case {
        const char* name;
        uint16_t blue, green, red;
        uint32_t texel, expected;
    };
    // The colours are listed blue first while the texel has blue in its low byte. In the first
    // case blue is (0x40 * 255) >> 8 = 0x3F, green (0x80 * 128) >> 8 = 0x40 and red 0. A colour of
    // 512 doubles the texel: 1 becomes 2, 2 becomes 4, and 255 becomes 510, which is held at 255.
    const Case cases[] = {
        {"full, half and no light", 255, 128, 0, 0x00FF8040, 0x0000403F},
        {"white light on white is one less, top byte 0", 255, 255, 255, 0xFFFFFFFF, 0x00FEFEFE},
        {"a channel above 255 saturates", 512, 512, 512, 0x00FF0102, 0x00FF0204},
    };
    for (const Case& c : cases) {
        RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
        auto corner = [&](int16_t x, int16_t y) {
            return ShadedTextureCorner{MakeScreenPoint(x, y), c.blue, c.green, c.red, 3, {9, 9}};
        };
        DrawShaded(t, corner(2, 2), corner(3, 2), corner(2, 3), Constant(c.texel));
        EXPECT_EQ(Rows(t)[2], (Row{{2, c.expected}})) << c.name;
        EXPECT_EQ(t.DepthAt(2, 2), 3 * 128) << c.name;
    }
}

// Columns -240 .. 16 on row 0: the colour falls 255 -> 0 over 256 pixels, the left clip starts
// column 0 at 4080 (channel 15), and the span ends in black.
TEST(GouraudTextureTriangle, FallingColourThroughTheLeftClipEndsBlack)
{
    RasterTarget<int32_t> t(W, H, FIXED_DEPTH_FAR);
    // The colour falls by 65280 / 256 = 255 per column, so 240 clipped columns take 61200 off and
    // leave 4080 at column 0. The third corner sits on row 1, which leaves row 0 as the one row
    // drawn.
    DrawShaded(t, Shaded(-240, 0, 0, 255, {0, 0}), Shaded(16, 0, 0, 0, {0, 0}), Shaded(-240, 1, 0, 255, {0, 0}),
               Constant(0x00FFFFFF));
    Row expected;
    for (int x = 0; x < W; ++x) {
        // The colour is dimmed once more by the white texel, so column 0 shows 14 rather than 15.
        // Columns 14 and 15 come out black but still count as drawn.
        uint32_t channel = x < 14 ? uint32_t(14 - x) : 0;  // (255 * (15 - x)) >> 8
        expected.push_back({x, channel * 0x010101u});
    }
    std::vector<Row> rows = Rows(t);
    EXPECT_EQ(rows[0], expected);
    for (int y = 1; y < H; ++y) EXPECT_TRUE(rows[size_t(y)].empty()) << y;
}

// The span's channels below zero are no light, never a wrapped bright value.
TEST(GouraudTextureSpan, NegativeChannelsAreBlack)
{
    uint32_t pixels[2] = {UNTOUCHED, UNTOUCHED};
    int32_t depths[2] = {FIXED_DEPTH_FAR, FIXED_DEPTH_FAR};
    std::vector<uint32_t> white = Constant(0x00FFFFFF);
    // Steps of 1 in depth and -300 in blue over the two pixels.
    GouraudTextureSpan(pixels, depths, SpanRange{0, 2, 2, 0}, ShadedTextureValues{{100, -1, -256, 300 * 256, 0, 0}},
                       ShadedTextureValues{{102, -601, -256, 300 * 256, 0, 0}}, white.data());
    EXPECT_EQ(pixels[0], 0x00FF0000u);
    EXPECT_EQ(pixels[1], 0x00FF0000u);
    EXPECT_EQ(depths[1], 101);
}

// Both rasterisers draw a list of faces with one pair at equal depth; each draws with the full
// band and with two half bands.
struct Drawer {
    // The offsets dx and dy move the whole triangle and z moves its depth plane, while shift
    // changes texture coordinates alone. Two calls that differ just in shift therefore cover the
    // same pixels at the same depths with different texels.
    const char* name;
    void (*draw)(RasterTarget<int32_t>&, int16_t dx, int16_t dy, int16_t z, int16_t shift, RasterBand);
};
const Drawer DRAWERS[] = {
    {"double texture",
     [](RasterTarget<int32_t>& t, int16_t dx, int16_t dy, int16_t z, int16_t shift, RasterBand band) {
         DrawDouble(t, Corner(int16_t(-3 + dx), int16_t(-6 + dy), z, {shift, 0}, {100, 400}),
                    Corner(int16_t(14 + dx), int16_t(3 + dy), int16_t(z + 20), {30, 5}, {300, shift}),
                    Corner(int16_t(2 + dx), int16_t(11 + dy), int16_t(z - 20), {10, 40}, {200, 250}), TaggedMap(),
                    TaggedMap(), band);
     }},
    {"gouraud texture",
     [](RasterTarget<int32_t>& t, int16_t dx, int16_t dy, int16_t z, int16_t shift, RasterBand band) {
         DrawShaded(t, Shaded(int16_t(-3 + dx), int16_t(-6 + dy), z, 40, {shift, 0}),
                    Shaded(int16_t(14 + dx), int16_t(3 + dy), int16_t(z + 20), 250, {30, 5}),
                    Shaded(int16_t(2 + dx), int16_t(11 + dy), int16_t(z - 20), 120, {10, 40}), TaggedMap(), band);
     }},
};

TEST(DoubleAndGouraudTexture, StrictlyNearerWinsAndHalfBandsMatchTheFullBand)
{
    for (const Drawer& d : DRAWERS) {
        auto drawAll = [&](RasterTarget<int32_t>& t, RasterBand band) {
            // The order matters: the second face ties with the first, the third is moved and
            // starts nearer, the last is moved and starts farther. The moved copies also reach
            // past the right side and the bottom, so clipping takes part in the band comparison.
            d.draw(t, 0, 0, 50, 0, band);
            d.draw(t, 0, 0, 50, 7, band);  // equal depth everywhere: draws nothing
            d.draw(t, 3, 2, 40, 3, band);
            d.draw(t, -4, 5, 60, 9, band);
        };
        RasterTarget<int32_t> first(W, H, FIXED_DEPTH_FAR), once(W, H, FIXED_DEPTH_FAR);
        d.draw(first, 0, 0, 50, 0, FULL);
        d.draw(once, 0, 0, 50, 0, FULL);
        // The target called first gets both faces and once gets a single one. Equal frames mean
        // the tied face replaced no pixel.
        d.draw(first, 0, 0, 50, 7, FULL);
        EXPECT_EQ(first.frame, once.frame) << d.name;

        RasterTarget<int32_t> whole(W, H, FIXED_DEPTH_FAR), halves(W, H, FIXED_DEPTH_FAR);
        drawAll(whole, FULL);
        drawAll(halves, RasterBand{0, H / 2, 0, W});
        drawAll(halves, RasterBand{H / 2, H, 0, W});
        EXPECT_EQ(halves.frame, whole.frame) << d.name;
        EXPECT_EQ(halves.depth, whole.depth) << d.name;
        // Guards the test itself: if the later faces changed nothing, the band comparison would
        // cover just one triangle.
        EXPECT_NE(whole.frame, once.frame) << d.name << ": the nearer faces show";
    }
}

}  // namespace
