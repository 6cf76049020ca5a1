// The lit pixel rules of the Phong and glass modes: the stated cases on every lane pack, and the packs' identical bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "raster/lit_pixels.h"
#include "raster/pixel_lanes.h"
#include "raster/pixel_light.h"
#include "scene/lights.h"
#include "scene/textures.h"

namespace {

using P = pixel_portable::Lanes;

const PixelPath PATHS[] = {PixelPath::PORTABLE, PixelPath::SSE, PixelPath::AVX2};
const char* PathName(PixelPath p)
{
    return p == PixelPath::PORTABLE ? "portable" : p == PixelPath::SSE ? "SSE" : "AVX2";
}

SceneLights StartLights()
{
    SceneLights lights = InitialLights();
    NormalizeLights(lights);
    return lights;
}

const float PHONG_BASE[3] = {51.0f, 51.0f, 170.0f};

// count pixels of one rule on one path, every pixel with the same lanes (steps 0).
struct Strip {
    std::vector<uint32_t> pixels;
    std::vector<float> depths, second;
};
Strip Draw(PixelPath path, LitRule rule, int count, const float (&at)[LIT_LANE_COUNT], float depth, float second,
           const SceneLights& lights, const uint32_t* texture, uint32_t pixel = 0)
{
    Strip s{std::vector<uint32_t>(size_t(count), pixel), std::vector<float>(size_t(count), depth),
            std::vector<float>(size_t(count), second)};
    LitPixelSpan span{s.pixels.data(),
                      s.depths.data(),
                      s.second.data(),
                      count,
                      {},
                      {},
                      lights.pixelLights,
                      texture,
                      {PHONG_BASE[0], PHONG_BASE[1], PHONG_BASE[2]}};
    for (int k = 0; k < LIT_LANE_COUNT; ++k) span.at[k] = at[k];
    DrawLitPixels(path, rule, span);
    return s;
}

std::vector<uint32_t> PlainTexture(uint32_t texel) { return std::vector<uint32_t>(TEXTURE_TEXEL_COUNT, texel); }

uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }

TEST(LitPixels, StatedCasesOnEveryLanePack)
{
    const SceneLights lights = StartLights();
    const float* d1 = lights.pixelLights[1].direction;
    const std::vector<uint32_t> white = PlainTexture(0x00FFFFFF);
    const float toLight1[LIT_LANE_COUNT] = {10.0f, d1[0], d1[1], d1[2], 100.0f, 100.0f};
    const float awayFromLight1[LIT_LANE_COUNT] = {10.0f, -d1[0], -d1[1], -d1[2], 100.0f, 100.0f};
    for (PixelPath path : PATHS) {
        if (!PixelPathAvailable(path)) continue;
        SCOPED_TRACE(PathName(path));
        // Record 1's red term (17 + 1 + 255) * 170 = 46410 gives red 181; 11 pixels cover a full
        // pack of eight and a short one.
        Strip lit = Draw(path, LIT_PHONG, 11, toLight1, 6000.1f, 6000.1f, lights, nullptr);
        for (uint32_t p : lit.pixels) EXPECT_EQ(Red(p), 181u);
        for (float z : lit.depths) EXPECT_EQ(z, 10.0f);
        // Facing away (d = -1) the even eighth power still adds the full specular term in mode 15:
        // (-17 + 1 + 255) * 170 = 40630, red 158; mode 16 clamps d to 0 first, so no light at all.
        EXPECT_EQ(Red(Draw(path, LIT_PHONG, 3, awayFromLight1, 6000.0f, 6000.0f, lights, nullptr).pixels[2]), 158u);
        EXPECT_EQ(Draw(path, LIT_PHONG_TEXTURE, 3, awayFromLight1, 6000.0f, 0, lights, white.data()).pixels[2], 0u);
        // A pixel that is not strictly nearer keeps its colour and depth.
        Strip hidden = Draw(path, LIT_PHONG, 9, toLight1, 10.0f, 6000.0f, lights, nullptr, 0x12345678);
        for (size_t i = 0; i < 9; ++i) EXPECT_EQ(hidden.pixels[i], 0x12345678u);
    }
}

TEST(LitPixels, PhongHighlightIsPlainDInsideTheSecondDepthBand)
{
    const SceneLights lights = StartLights();
    const float* d1 = lights.pixelLights[1].direction;
    const float toLight1[LIT_LANE_COUNT] = {10.0f, d1[0], d1[1], d1[2], 0, 0};
    for (PixelPath path : PATHS) {
        if (!PixelPathAvailable(path)) continue;
        SCOPED_TRACE(PathName(path));
        // Within (z - 1.1, z + 1.1] light 1's red falls to (17 + 1 + 1) * 170 = 3230, and light 0's
        // (44 * 0.816 + 30 + 0.816) * 170 = 11347, red 44, is the largest.
        EXPECT_EQ(Red(Draw(path, LIT_PHONG, 1, toLight1, 6000.0f, 11.0f, lights, nullptr).pixels[0]), 44u);
        EXPECT_EQ(Red(Draw(path, LIT_PHONG, 1, toLight1, 6000.0f, 11.2f, lights, nullptr).pixels[0]), 181u);
        EXPECT_EQ(Red(Draw(path, LIT_PHONG, 1, toLight1, 6000.0f, 8.8f, lights, nullptr).pixels[0]), 181u);
    }
}

TEST(LitPixels, BilinearTexelReadsTheFourNeighboursAndNeverPastTheLastRow)
{
    // Texel (row r, column c) has blue c & 0xFF, green r & 0xFF, red (r + c) & 0xFF.
    std::vector<uint32_t> texture(TEXTURE_TEXEL_COUNT);
    for (uint32_t r = 0; r < 512; ++r)
        for (uint32_t c = 0; c < 512; ++c) texture[r * 512 + c] = (c & 0xFF) | (r & 0xFF) << 8 | ((r + c) & 0xFF) << 16;
    const struct {
        const char* name;
        float u, v;
        float blue, green, red;
    } cases[] = {
        {"fu = fv = 0 gives T00 exactly", 37.0f, 200.0f, 37.0f, 200.0f, 237.0f},
        {"halfway along a row", 3.5f, 2.0f, 3.5f, 2.0f, 5.5f},
        {"halfway down a column", 3.0f, 2.25f, 3.0f, 2.25f, 5.25f},
        // 510 and more read texels 510 and 511 with weight 0 on 511: exactly texel (510, 510).
        {"510 and beyond clamp to 510", 510.0f, 600.0f, 510 & 0xFF, 510 & 0xFF, 1020 & 0xFF},
        {"just below 511 clamps too", 510.9f, 510.5f, 510 & 0xFF, 510 & 0xFF, 1020 & 0xFF},
        // A coordinate a rounding below 0 truncates to 0 and keeps its negative fraction.
        {"below 0 is not clamped", -0.25f, 0.0f, -0.25f, 0.0f, -0.25f},
    };
    for (const auto& c : cases) {
        const PixelChannels<P> t = BilinearTexel<P>(c.u, c.v, texture.data());
        EXPECT_EQ(t.c[0], c.blue) << c.name;
        EXPECT_EQ(t.c[1], c.green) << c.name;
        EXPECT_EQ(t.c[2], c.red) << c.name;
    }
}

TEST(LitPixels, GlassHighlightOnlyOnTheFrontMostSurfaceAndNoWrap)
{
    const SceneLights lights = StartLights();
    const float* d1 = lights.pixelLights[1].direction;
    // Facing away from light 1 (c = -1, n.z already positive): c^8 = c^16 = 1, the full highlight.
    const float away[LIT_LANE_COUNT] = {100.0f, -d1[0], -d1[1], -d1[2], 0, 0};
    const float z = away[LIT_Z];
    const std::vector<uint32_t> white = PlainTexture(0x00FFFFFF);
    for (PixelPath path : PATHS) {
        if (!PixelPathAvailable(path)) continue;
        SCOPED_TRACE(PathName(path));
        // Stored depths at and inside (z - 1.1, z + 1.1] are the front-most surface.
        for (float stored : {z, z + 1.1f, z - 1.0f}) {
            // Mode 17, light 1: -diffuse + specular + ambient = (224, 229, 239), top byte 0.
            EXPECT_EQ(Draw(path, LIT_GLASS, 1, away, stored, 0, lights, nullptr).pixels[0], 0x00EFE5E0u) << stored;
            // Mode 18: min(255 + 1, 255) times the white texel, 65025 >> 8 = 254.
            EXPECT_EQ(Draw(path, LIT_GLASS_TEXTURE, 1, away, stored, 0, lights, white.data()).pixels[0], 0x00FEFEFEu)
                << stored;
        }
        // Behind the front-most surface by more than 1.1 (or at the band's open end): no highlight,
        // only the ambient and diffuse reds of about 30 at most.
        for (float stored : {z - 1.1f, z - 5.0f, z + 1.2f}) {
            EXPECT_LT(Red(Draw(path, LIT_GLASS, 1, away, stored, 0, lights, nullptr).pixels[0]), 30u) << stored;
            EXPECT_LT(Red(Draw(path, LIT_GLASS_TEXTURE, 1, away, stored, 0, lights, white.data()).pixels[0]), 30u)
                << stored;
        }
        // Layer on layer adds up to white and stays there: bytes saturate, never wrap. Facing
        // away from light 0 its specular's fourth lane of 1.0 adds 1 to the top byte each time.
        const float viewer[LIT_LANE_COUNT] = {0.0f, 0.0f, 0.0f, 1.0f, 0, 0};
        uint32_t pixel = 0xF0F0F0F0;
        for (int layer = 0; layer < 40; ++layer)
            pixel = Draw(path, LIT_GLASS, 1, viewer, 0.0f, 0, lights, nullptr, pixel).pixels[0];
        EXPECT_EQ(pixel, 0xFFFFFFFFu);
        // The textured glass leaves the top byte alone.
        EXPECT_EQ(Draw(path, LIT_GLASS_TEXTURE, 1, away, z, 0, lights, white.data(), 0xAB000000).pixels[0],
                  0xABFEFEFEu);
    }
}

// A small generator of reproducible test values.
struct Random {
    uint32_t state;
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * float(Next() & 0xFFFF) / 65535.0f; }
};

TEST(LitPixels, EveryLanePackGivesThePortableBits)
{
    SceneLights lights = StartLights();
    std::vector<uint32_t> texture(TEXTURE_TEXEL_COUNT);
    Random random{12345};
    for (uint32_t& t : texture) t = random.Next() & 0x00FFFFFF;
    for (int run = 0; run < 600; ++run) {
        if (run % 100 == 50) {
            RandomizeLights(lights);  // lights as "ran. light" makes them
            NormalizeShadeLights(lights.shadeLights);
        }
        const LitRule rule = LitRule(run % 4);
        const int count = 1 + int(random.Next() % 45);
        LitPixelSpan base{};
        for (int k = 0; k < LIT_LANE_COUNT; ++k) {
            base.at[k] = random.Uniform(-1.2f, 1.2f);
            base.step[k] = random.Uniform(-0.08f, 0.08f);
        }
        base.at[LIT_Z] = random.Uniform(-50, 50);
        base.step[LIT_Z] = random.Uniform(-2, 2);
        base.at[LIT_U] = random.Uniform(-2, 530);
        base.at[LIT_V] = random.Uniform(-2, 530);
        base.step[LIT_U] = random.Uniform(-6, 6);
        base.step[LIT_V] = random.Uniform(-6, 6);
        if (run % 7 == 0) base.at[LIT_NX] = base.at[LIT_NY] = base.at[LIT_NZ] = 0.0f;  // a normal through zero
        std::vector<uint32_t> pixels(static_cast<size_t>(count));
        std::vector<float> depths(static_cast<size_t>(count)), second(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            pixels[size_t(i)] = random.Next() * 2654435761u;
            // Around the pixel's depth, so tests pass and fail and fall in and out of the band.
            const float z = base.at[LIT_Z] + float(i) * base.step[LIT_Z];
            depths[size_t(i)] = z + random.Uniform(-2.5f, 2.5f);
            second[size_t(i)] = z + random.Uniform(-2.5f, 2.5f);
        }
        std::vector<uint32_t> expectedPixels;
        std::vector<float> expectedDepths;
        for (PixelPath path : PATHS) {
            if (!PixelPathAvailable(path)) continue;
            std::vector<uint32_t> p = pixels;
            std::vector<float> d = depths;
            LitPixelSpan span = base;
            span.pixels = p.data();
            span.depths = d.data();
            span.second = rule == LIT_PHONG ? second.data() : nullptr;
            span.count = count;
            span.lights = lights.pixelLights;
            span.texture = texture.data();
            span.base[0] = span.base[1] = 51.0f;
            span.base[2] = 170.0f;
            DrawLitPixels(path, rule, span);
            if (path == PixelPath::PORTABLE) {
                expectedPixels = p;
                expectedDepths = d;
                continue;
            }
            ASSERT_EQ(p, expectedPixels) << PathName(path) << " run " << run << " rule " << rule;
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(d[size_t(i)]), std::bit_cast<uint32_t>(expectedDepths[size_t(i)]))
                    << PathName(path) << " run " << run << " pixel " << i;
        }
    }
}

}  // namespace
