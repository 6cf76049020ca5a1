// The lights: normalisation, the colour function, the ShadingMap and EnvironmentMap texels, and "ran. light".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scene/lights.h"
#include "scene/random.h"

namespace {

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

uint32_t Texel(const std::vector<uint32_t>& map, int x, int y) { return map[(y + 256) * 512 + (x + 256)]; }

// A light pointing away from the whole front of the sphere (d <= 0 at every ShadingMap texel),
// and one whose spot centre lies far off the EnvironmentMap.
constexpr Vec3f FACING_AWAY = {0.0f, 0.0f, 1.0f};
constexpr Vec3f SPOT_OFF_MAP = {5.0f, 5.0f, -1.0f};

TEST(NormalizeLights, FourLaneAndThreeComponentFormsGiveUnitDirections)
{
    SceneLights lights = InitialLights();
    NormalizeLights(lights);
    const float r = FastReciprocalSqrt(1.5f);  // (0.25 + 0.25) + 1
    const float mainLight[4] = {0.5f * r, 0.5f * r, r, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Bits(lights.lightDirection[i]), Bits(mainLight[i])) << i;
    const float want[3][3] = {{0.0f, 0.0f, -1.0f}, {-0.5f * r, -0.5f * r, -r}, {0.5f * r, 0.5f * r, -r}};
    for (int l = 0; l < 3; ++l) {
        const Vec3f& s = lights.shadeLights[l].direction;
        const float* p = lights.pixelLights[l].direction;
        EXPECT_EQ(Bits(s.x), Bits(want[l][0])) << l;
        EXPECT_EQ(Bits(s.y), Bits(want[l][1])) << l;
        EXPECT_EQ(Bits(s.z), Bits(want[l][2])) << l;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Bits(p[k]), Bits(want[l][k])) << l << "," << k;
        EXPECT_EQ(Bits(p[3]), 0u);
    }
    // The spot and the colours are not touched.
    EXPECT_EQ(lights.spotPosition[2], -900.0f);
    EXPECT_EQ(lights.pixelLights[0].specular[3], 1.0f);
}

TEST(LightChannel, PowersRoundingAndLimits)
{
    struct ChannelCase {
        uint32_t a, b, c;
        uint16_t powerCode;
        float d;
        uint32_t value;
    };
    const ChannelCase cases[] = {
        {0, 0, 255, 5, 0.9f, 110},  // 255 * 0.9^8 = 109.77
        {0, 0, 255, 255, 0.9f, 0},  // 255 * 0.9^64 = 0.30
        {0, 0, 255, 5, 0.99f, 235},  // 235.30
        {0, 0, 255, 255, 0.99f, 134},  // 134.03
        {51, 15, 255, 5, 1.0f, 255},  // full intensity gives c
        {11, 17, 5, 255, 1.0f, 5},    {51, 15, 255, 5, 0.0f, 12},  // the constant part b * c / (a + b + c) = 11.92
        {0, 5, 5, 5, 0.0f, 2},  // 2.5: ties go to even
        {0, 3, 3, 5, 0.0f, 2},  // 1.5
        {0, 1, 1, 5, 0.0f, 0},  // 0.5
        {0, 0, 0, 5, 0.5f, 0},  // no colour at all
    };
    for (const ChannelCase& k : cases)
        EXPECT_EQ(LightChannel(k.a, k.b, k.c, k.powerCode, k.d), k.value)
            << k.a << "," << k.b << "," << k.c << " power " << k.powerCode << " d " << k.d;
}

// At the map centre the sphere normal is (0, 0, -1). Light 0 points straight along it, d = 1,
// and the strict bound leaves it out (it would bring blue and green 255); lights 1 and 2 take
// part with d = 1/sqrt(1.5) = 0.816.
TEST(ShadingMap, CentreTexelOfTheInitialLights)
{
    SceneLights lights = InitialLights();
    NormalizeLights(lights);
    std::vector<uint32_t> map(LIGHT_MAP_TEXEL_COUNT, 0xDEADBEEF);
    BuildShadingMap(lights.shadeLights, map.data());

    const long double d = FastReciprocalSqrt(1.5f);
    uint32_t want = 0;
    for (int l = 1; l < 3; ++l) {
        const ShadeLight& s = lights.shadeLights[l];
        for (int k = 0; k < 3; ++k) {
            long double a = s.colourA[k], b = s.colourB[k], c = s.colourC[k];
            long double v = std::nearbyint((c * std::pow(d, 8.0L) + a * d + b) * c / (a + b + c));
            uint32_t channel = uint32_t(v);
            if (channel > ((want >> (8 * k)) & 0xFF)) want = (want & ~(0xFFu << (8 * k))) | (channel << (8 * k));
        }
    }
    EXPECT_EQ(want, 0x005F8234u);  // red 95 from light 2, green 130 and blue 52 from light 1
    EXPECT_EQ(Texel(map, 0, 0), want);
    EXPECT_EQ(std::count_if(map.begin(), map.end(), [](uint32_t t) { return t >> 24 != 0; }), 0);
}

// Texels where no light has 0 < d < 1 are black; d = 0 and d = 1 exactly count as outside.
TEST(ShadingMap, TexelsNoLightReachesAreBlack)
{
    struct DarkCase {
        Vec3f direction;  // of light 0; the other two point away
        int x, y;
        bool black;
    };
    const DarkCase cases[] = {
        {{0.0f, 0.0f, -1.0f}, 0, 0, true},  // d = 1
        {{0.0f, 0.0f, -1.0f}, 1, 0, false},  // d just under 1
        {{1.0f, 0.0f, 0.0f}, -100, 7, true},  // d < 0
        {{1.0f, 0.0f, 0.0f}, 0, 50, true},  // d = 0
        {{1.0f, 0.0f, 0.0f}, 1, 50, false},  {FACING_AWAY, 200, -200, true},
    };
    std::vector<uint32_t> map(LIGHT_MAP_TEXEL_COUNT);
    for (const DarkCase& k : cases) {
        SceneLights lights = InitialLights();
        lights.shadeLights[0].direction = k.direction;
        lights.shadeLights[1].direction = FACING_AWAY;
        lights.shadeLights[2].direction = FACING_AWAY;
        BuildShadingMap(lights.shadeLights, map.data());
        EXPECT_EQ(Texel(map, k.x, k.y) == 0, k.black) << k.x << "," << k.y << " " << std::hex << Texel(map, k.x, k.y);
    }
}

// Light 0 alone, with its initial colours: a round spot on the centre, full colourC within 12
// texels, the constant part 0x033B0C at radius 256; a spot centre moved by 128 leaves texels
// more than 256 away without any of it.
TEST(EnvironmentMap, OneLightsSpotAndItsEdge)
{
    struct SpotCase {
        float directionX;
        int x, y;
        uint32_t texel;
    };
    const SpotCase cases[] = {
        {0.0f, 0, 0, 0xFF05FFFF},  // colourC (255, 255, 5) as blue, green, red
        {0.0f, 12, 0, 0xFF05FFFF},  // h = 1.05 * 244 / 256 clamps to 1
        {0.0f, -256, 0, 0xFF033B0C},  // r = 256: h = 0
        {0.0f, -256, -256, 0xFF033B0C},  // a corner beyond the radius: h clamps to 0
        {0.5f, -128, 0, 0xFF033B0C},  // dx = -256 still takes part
        {0.5f, -129, 0, 0xFF000000},  // dx = -257 does not
        {0.5f, 128, 0, 0xFF05FFFF},  // the moved centre
    };
    std::vector<uint32_t> map(LIGHT_MAP_TEXEL_COUNT);
    float built = -1.0f;
    for (const SpotCase& k : cases) {
        if (k.directionX != built) {
            SceneLights lights = InitialLights();
            lights.shadeLights[0].direction = {k.directionX, 0.0f, -1.0f};
            lights.shadeLights[1].direction = SPOT_OFF_MAP;
            lights.shadeLights[2].direction = SPOT_OFF_MAP;
            BuildEnvironmentMap(lights.shadeLights, map.data());
            built = k.directionX;
        }
        EXPECT_EQ(Texel(map, k.x, k.y), k.texel) << k.directionX << ": " << k.x << "," << k.y;
    }
    // Just outside the full-strength disc the colour has begun to fade.
    SceneLights lights = InitialLights();
    lights.shadeLights[1].direction = SPOT_OFF_MAP;
    lights.shadeLights[2].direction = SPOT_OFF_MAP;
    BuildEnvironmentMap(lights.shadeLights, map.data());
    EXPECT_NE(Texel(map, 13, 0), 0xFF05FFFFu);
    EXPECT_EQ(Texel(map, 13, 0), Texel(map, 0, 13));
    EXPECT_EQ(Texel(map, 13, 0), Texel(map, -13, 0));
}

TEST(RandomizeLights, DrawsInOrderFromTheCurrentState)
{
    randomState = 4321;
    SceneLights lights = InitialLights();
    RandomizeLights(lights);

    randomState = 4321;
    const ShadeLight& first = lights.shadeLights[0];
    EXPECT_EQ(first.direction.x, float(NextRandom(0, 800) - 400) / 400.0f);
    EXPECT_EQ(first.direction.y, float(NextRandom(0, 800) - 400) / 400.0f);
    EXPECT_EQ(first.direction.z, -float(NextRandom(0, 1000)) / 500.0f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(first.colourC[k], NextRandom(220, 255) & 0xFF) << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(first.colourA[k], NextRandom(100, int16_t(first.colourC[k])) & 0xFF) << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(first.colourB[k], NextRandom(1, int16_t(first.colourA[k])) & 0xFF) << k;
    EXPECT_EQ(lights.shadeLights[1].direction.x, float(NextRandom(0, 800) - 400) / 400.0f);
}

TEST(RandomizeLights, RangesAndDerivedPixelLightsOverManyDraws)
{
    randomState = 1;
    SceneLights lights = InitialLights();
    const SceneLights initial = InitialLights();
    int lowestC = 255, highestC = 0;
    for (int draw = 0; draw < 2000; ++draw) {
        RandomizeLights(lights);
        for (int l = 0; l < 3; ++l) {
            const ShadeLight& s = lights.shadeLights[l];
            const PixelLight& p = lights.pixelLights[l];
            SCOPED_TRACE(testing::Message() << "draw " << draw << " light " << l);
            ASSERT_TRUE(s.direction.x >= -1.0f && s.direction.x <= 1.0f);
            ASSERT_TRUE(s.direction.y >= -1.0f && s.direction.y <= 1.0f);
            ASSERT_TRUE(s.direction.z >= -2.0f && s.direction.z <= 0.0f);
            for (int k = 0; k < 4; ++k) {
                ASSERT_GE(s.colourC[k], 220);
                ASSERT_LE(s.colourC[k], 254);
                lowestC = std::min<int>(lowestC, s.colourC[k]);
                highestC = std::max<int>(highestC, s.colourC[k]);
            }
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(s.colourA[k], 100);
                ASSERT_LE(s.colourA[k], s.colourC[k]);
                ASSERT_GE(s.colourB[k], 1);
                ASSERT_LE(s.colourB[k], s.colourA[k]);
                ASSERT_EQ(p.diffuse[k], float(s.colourA[k] / 2));
                ASSERT_EQ(p.ambient[k], float(s.colourB[k] / 2));
                ASSERT_EQ(p.specular[k], float(s.colourC[k]));
            }
            ASSERT_EQ(s.powerCode, initial.shadeLights[l].powerCode);
            ASSERT_EQ(s.colourA[3], initial.shadeLights[l].colourA[3]);
            ASSERT_EQ(s.colourB[3], initial.shadeLights[l].colourB[3]);
            ASSERT_EQ(p.diffuse[3], 0.0f);
            ASSERT_EQ(p.ambient[3], 0.0f);
            ASSERT_EQ(p.specular[3], 0.0f);
            // The pixel light is the shade light's direction pointing into the screen, unit length.
            Vec3f unit = {s.direction.x, s.direction.y, -std::fabs(s.direction.z)};
            VecNormalizeFast(unit);
            ASSERT_EQ(Bits(p.direction[0]), Bits(unit.x));
            ASSERT_EQ(Bits(p.direction[1]), Bits(unit.y));
            ASSERT_EQ(Bits(p.direction[2]), Bits(unit.z));
            ASSERT_TRUE(std::signbit(p.direction[2]));
            ASSERT_EQ(p.direction[3], 0.0f);
        }
    }
    EXPECT_EQ(lowestC, 220);
    EXPECT_EQ(highestC, 254);
}

}  // namespace
