// The Phong and glass triangles: quadrant borders without seams or doubled pixels, the depth test, the glass pre-pass and its front-most surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/lit_pixels.h"
#include "raster/lit_spans.h"
#include "raster/raster.h"
#include "raster_target.h"
#include "scene/lights.h"

namespace {

constexpr int W = 20, H = 14;
// The quadrants 0 top left, 1 top right, 2 bottom left, 3 bottom right.
const RasterBand QUADRANTS[4] = {
    {0, H / 2, 0, W / 2}, {0, H / 2, W / 2, W}, {H / 2, H, 0, W / 2}, {H / 2, H, W / 2, W}};
const RasterBand WHOLE = {0, H, 0, W};

SceneLights StartLights()
{
    SceneLights lights = InitialLights();
    NormalizeLights(lights);
    return lights;
}

// A face that one normal and one texture coordinate light evenly: every pixel it covers gets the
// same colour, so a pixel drawn twice shows.
const Vec3f FACING = {0.2f, -0.3f, -0.93f};
LitCorner Corner(int16_t x, int16_t y, float z) { return {MakeScreenPoint(x, y), FACING, z, {100, 200}}; }
// Over all four quadrants, its corners off the view on three sides.
const LitCorner STRADDLING[3] = {Corner(-4, 1, 10.0f), Corner(23, 5, 11.0f), Corner(7, 17, 12.0f)};

std::vector<uint32_t> WhiteTexture() { return std::vector<uint32_t>(TEXTURE_TEXEL_COUNT, 0x00FFFFFF); }

enum Kind { PHONG, PHONG_TEXTURE, GLASS, GLASS_TEXTURE };
const Kind KINDS[] = {PHONG, PHONG_TEXTURE, GLASS, GLASS_TEXTURE};

void Draw(Kind kind, const LitCorner (&c)[3], RasterBand band, RasterTarget<float>& t, const std::vector<float>& second,
          const SceneLights& lights, const uint32_t* texture)
{
    switch (kind) {
    case PHONG:
        PhongTriangle(c[0], c[1], c[2], band, PHONG_BASE_COLOUR, second.data(), lights.pixelLights, t.frame.data(),
                      t.depth.data(), W);
        break;
    case PHONG_TEXTURE:
        PhongBilinearTriangle(c[0], c[1], c[2], band, texture, lights.pixelLights, t.frame.data(), t.depth.data(), W);
        break;
    case GLASS: DrawGlassTriangle(c[0], c[1], c[2], band, lights.pixelLights, t.frame.data(), t.depth.data(), W); break;
    case GLASS_TEXTURE:
        DrawGlassTexturedTriangle(c[0], c[1], c[2], band, texture, lights.pixelLights, t.frame.data(), t.depth.data(),
                                  W);
        break;
    }
}

// The glass modes add to the picture, so their targets start black.
RasterTarget<float> Target(Kind kind)
{
    RasterTarget<float> t(W, H, 6000.1f);
    if (kind == GLASS || kind == GLASS_TEXTURE) std::fill(t.frame.begin(), t.frame.end(), 0u);
    return t;
}
bool Drawn(Kind kind, uint32_t p) { return kind == GLASS || kind == GLASS_TEXTURE ? p != 0 : p != UNTOUCHED; }

TEST(LitTriangles, QuadrantBordersHaveNoSeamAndNoPixelTwice)
{
    const SceneLights lights = StartLights();
    const std::vector<uint32_t> texture = WhiteTexture();
    const std::vector<float> second(size_t(W) * H, 6000.1f);
    for (Kind kind : KINDS) {
        SCOPED_TRACE(kind);
        RasterTarget<float> whole = Target(kind), quarters = Target(kind);
        Draw(kind, STRADDLING, WHOLE, whole, second, lights, texture.data());
        for (const RasterBand& band : QUADRANTS) {
            // Each quadrant alone draws only inside itself.
            RasterTarget<float> alone = Target(kind);
            Draw(kind, STRADDLING, band, alone, second, lights, texture.data());
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (Drawn(kind, alone.Pixel(x, y))) {
                        EXPECT_TRUE(y >= band.yMin && y < band.yMax && x >= band.xMin && x < band.xMax)
                            << x << "," << y;
                    }
            Draw(kind, STRADDLING, band, quarters, second, lights, texture.data());
        }
        // Together they cover what one band over the view covers, each pixel once: an even light
        // drawn twice would show as a brighter pixel.
        int covered = 0;
        uint32_t colour = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                ASSERT_EQ(Drawn(kind, quarters.Pixel(x, y)), Drawn(kind, whole.Pixel(x, y))) << x << "," << y;
                if (!Drawn(kind, quarters.Pixel(x, y))) continue;
                if (covered++ == 0) colour = quarters.Pixel(x, y);
                EXPECT_EQ(quarters.Pixel(x, y), colour) << x << "," << y;
            }
        }
        EXPECT_GT(covered, W * H / 3);
        // The borders at W/2 and H/2 lie inside the face.
        EXPECT_TRUE(Drawn(kind, quarters.Pixel(W / 2, H / 2)) && Drawn(kind, quarters.Pixel(W / 2 - 1, H / 2 - 1)));
    }
}

TEST(LitTriangles, PhongKeepsTheFirstFaceAtEqualDepth)
{
    const SceneLights lights = StartLights();
    const std::vector<uint32_t> texture = WhiteTexture();
    const std::vector<float> second(size_t(W) * H, 6000.1f);
    LitCorner other[3] = {STRADDLING[0], STRADDLING[1], STRADDLING[2]};
    for (LitCorner& c : other) c.normal = {-0.5f, 0.5f, -0.7f};
    for (Kind kind : {PHONG, PHONG_TEXTURE}) {
        RasterTarget<float> first = Target(kind), both = Target(kind);
        Draw(kind, STRADDLING, WHOLE, first, second, lights, texture.data());
        Draw(kind, STRADDLING, WHOLE, both, second, lights, texture.data());
        Draw(kind, other, WHOLE, both, second, lights, texture.data());
        EXPECT_EQ(both.frame, first.frame) << kind;
        EXPECT_EQ(both.depth, first.depth) << kind;
        // A nearer face wins.
        for (LitCorner& c : other) c.z -= 1.0f;
        Draw(kind, other, WHOLE, both, second, lights, texture.data());
        EXPECT_NE(both.Pixel(W / 2, H / 2), first.Pixel(W / 2, H / 2)) << kind;
        for (LitCorner& c : other) c.z += 1.0f;
    }
}

// The pre-pass over a face whose rows 1 .. 7 start at or left of column 0 (row 7 at 0.77) and
// rows 8 .. 11 at column 4 or more; every row ends past the right edge.
TEST(GlassDepthPrepass, LeavesRowZeroAndTheLastColumnOfSpansFromTheLeftEdge)
{
    std::vector<float> depth(size_t(W) * H, 6000.1f);
    auto at = [&](int x, int y) { return depth[size_t(y) * W + x]; };
    GlassDepthPrepass(MakeScreenPoint(-30, -1), MakeScreenPoint(60, -1), MakeScreenPoint(20, 12), 5.0f, 5.0f, 5.0f,
                      depth.data(), W, H, 0, H);
    for (int x = 0; x < W; ++x) EXPECT_EQ(at(x, 0), 6000.1f) << x;
    for (int y = 1; y <= 7; ++y) {
        for (int x = 0; x < W - 1; ++x) EXPECT_EQ(at(x, y), 5.0f) << x << "," << y;
        EXPECT_EQ(at(W - 1, y), 6000.1f) << y;
    }
    for (int y = 8; y <= 11; ++y) {
        EXPECT_EQ(at(W - 1, y), 5.0f) << y;
        EXPECT_EQ(at(3, y), 6000.1f) << y;
    }
    for (int x = 0; x < W; ++x) EXPECT_EQ(at(x, 12), 6000.1f) << x;

    // Only a strictly smaller depth replaces what is stored; a face wholly left of the view is skipped.
    const std::vector<float> once = depth;
    GlassDepthPrepass(MakeScreenPoint(-30, -1), MakeScreenPoint(60, -1), MakeScreenPoint(20, 12), 7.0f, 7.0f, 7.0f,
                      depth.data(), W, H, 0, H);
    GlassDepthPrepass(MakeScreenPoint(-9, 0), MakeScreenPoint(-1, 0), MakeScreenPoint(-3, 13), 1.0f, 1.0f, 1.0f,
                      depth.data(), W, H, 0, H);
    EXPECT_EQ(depth, once);
    GlassDepthPrepass(MakeScreenPoint(-30, -1), MakeScreenPoint(60, -1), MakeScreenPoint(20, 12), 3.0f, 3.0f, 3.0f,
                      depth.data(), W, H, 0, H);
    EXPECT_EQ(at(5, 5), 3.0f);
}

// Two parallel faces, 2 apart in depth: after the pre-pass of both only the nearer one carries
// the highlight; the farther one adds its light without it.
TEST(DrawGlassTriangle, OnlyTheFrontMostSurfaceGetsTheHighlight)
{
    const SceneLights lights = StartLights();
    const std::vector<uint32_t> texture = WhiteTexture();
    const std::vector<float> second;
    const LitCorner nearFace[3] = {Corner(-4, 1, 10.0f), Corner(23, 5, 10.0f), Corner(7, 17, 10.0f)};
    LitCorner farFace[3] = {nearFace[0], nearFace[1], nearFace[2]};
    for (LitCorner& c : farFace) c.z = 12.0f;
    for (Kind kind : {GLASS, GLASS_TEXTURE}) {
        RasterTarget<float> front = Target(kind), back = Target(kind), alone = Target(kind);
        for (RasterTarget<float>* t : {&front, &back}) {
            for (const LitCorner* f : {static_cast<const LitCorner*>(nearFace), static_cast<const LitCorner*>(farFace)})
                GlassDepthPrepass(f[0].point, f[1].point, f[2].point, f[0].z, f[1].z, f[2].z, t->depth.data(), W, H, 0,
                                  H);
        }
        Draw(kind, nearFace, WHOLE, front, second, lights, texture.data());
        Draw(kind, farFace, WHOLE, back, second, lights, texture.data());
        // The far face drawn where it is itself the front-most surface.
        for (int y = 1; y < H; ++y)
            for (int x = 0; x < W; ++x) alone.depth[size_t(y) * W + x] = 12.0f;
        Draw(kind, farFace, WHOLE, alone, second, lights, texture.data());
        const uint32_t withHighlight = front.Pixel(9, 7), without = back.Pixel(9, 7);
        EXPECT_EQ(alone.Pixel(9, 7), withHighlight) << kind;
        EXPECT_NE(without, withHighlight) << kind;
        for (int k = 0; k < 24; k += 8) EXPECT_GE((withHighlight >> k) & 0xFF, (without >> k) & 0xFF) << kind;
        // Row 0 is never front-most: the pre-pass leaves it far away.
        EXPECT_EQ(front.Pixel(9, 0), back.Pixel(9, 0)) << kind;
    }
}

}  // namespace

// Phong faces with their lighting put off, in one list for all the faces of a band, against the
// same faces lit span by span as each span is walked: random overlapping faces of every size (so
// the list fills many times over and pixels pass more than once), depths near the SecondDepthBuffer
// entries (so the highlight band matters), on every lane pack, give the same pixels and depths.
TEST(LitTriangles, PhongFragmentsGiveTheSpanBySpanPicture)
{
    const SceneLights lights = StartLights();
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(next() & 0xFFFF) / 65535.0f; };
    constexpr int VW = 48, VH = 40;
    std::vector<float> second(size_t(VW) * VH);
    for (float& s : second) s = uniform(8.0f, 12.0f);
    const RasterBand band = {5, 37, 3, 41};
    for (int run = 0; run < 40; ++run) {
        std::vector<LitCorner> corners;
        const int faces = 1 + int(next() % 60);
        for (int f = 0; f < faces; ++f) {
            // Tiny faces anywhere; tiny faces stacked on one spot, each nearer than the last, so a
            // pixel passes again a few places further on in the list; or faces across the view.
            const int kind = run % 3;
            const int reach = kind == 2 ? 60 : 4;
            const bool stacked = kind == 1;
            const int16_t x0 = stacked ? int16_t(20) : int16_t(int(next() % (VW + 8)) - 4);
            const int16_t y0 = stacked ? int16_t(20) : int16_t(int(next() % (VH + 8)) - 4);
            for (int k = 0; k < 3; ++k) {
                const int16_t x = int16_t(x0 + int(next() % reach) - reach / 2);
                const int16_t y = int16_t(y0 + int(next() % reach) - reach / 2);
                const Vec3f n = {uniform(-1, 1), uniform(-1, 1), uniform(-1, 0.2f)};
                const float z = stacked ? 13.0f - 0.1f * float(f) + uniform(-0.01f, 0.01f) : uniform(7.0f, 13.0f);
                corners.push_back({MakeScreenPoint(x, y), n, z, {}});
            }
        }
        for (PixelPath path : {PixelPath::PORTABLE, PixelPath::SSE, PixelPath::AVX2}) {
            if (!PixelPathAvailable(path)) continue;
            RasterTarget<float> spans(VW, VH, 6000.1f), listed(VW, VH, 6000.1f);
            PhongFragments fragments;
            StartPhongFragments(fragments, lights.pixelLights, PHONG_BASE_COLOUR);
            fragments.path = path;
            const LitSpanRule<LitValues> spanRule = {
                LIT_PHONG, path,
                MakeLitSpanRule<LitValues>(LIT_PHONG, lights.pixelLights, nullptr, PHONG_BASE_COLOUR).setup,
                spans.depth.data(), second.data()};
            for (size_t f = 0; f < corners.size(); f += 3) {
                const LitCorner &a = corners[f], &b = corners[f + 1], &c = corners[f + 2];
                WalkInBand<LitAttributes>(LitVertex(a.point, a.normal, a.z), LitVertex(b.point, b.normal, b.z),
                                          LitVertex(c.point, c.normal, c.z), band, EarlySkip::ROWS_AND_COLUMNS,
                                          spans.frame.data(), spans.depth.data(), VW, spanRule);
                PhongTriangle(a, b, c, band, second.data(), listed.frame.data(), listed.depth.data(), VW, fragments);
            }
            LightPhongFragments(fragments);
            ASSERT_EQ(listed.frame, spans.frame) << "run " << run << " path " << int(path);
            ASSERT_EQ(listed.depth, spans.depth) << "run " << run << " path " << int(path);
        }
    }
}
