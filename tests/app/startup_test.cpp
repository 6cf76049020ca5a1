// Start-up in process: the lights it normalises and the maps and textures it builds before the first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/startup.h"
#include "scene/lights.h"
#include "scene/scene.h"
#include "scene/textures.h"

namespace {

TEST(StartUp, NormalisesTheLightsAndBuildsTheMapsAndTheStripeTexture)
{
    std::fill(ShadingMap, ShadingMap + LIGHT_MAP_TEXEL_COUNT, 0u);
    std::fill(EnvironmentMap, EnvironmentMap + LIGHT_MAP_TEXEL_COUNT, 0u);
    std::fill(Texture, Texture + TEXTURE_TEXEL_COUNT, 0u);
    std::fill(BumpMap, BumpMap + TEXTURE_TEXEL_COUNT, uint8_t(0));
    // A light left over from an earlier start is not carried into this one.
    sceneLights.shadeLights[0].direction = {3, 4, 0};

    ASSERT_TRUE(StartPlatform(true));
    StartOptions options;
    options.headless = true;
    options.file = QUORVANE_SAMPLES "/city.3ds";
    int exitCode = -1;
    ASSERT_TRUE(StartProgram(options, &exitCode));
    EXPECT_EQ(exitCode, 0);

    // Every direction is made unit length once, each by its own normalisation.
    SceneLights expected = InitialLights();
    NormalizeLights(expected);
    EXPECT_EQ(std::memcmp(sceneLights.lightDirection, expected.lightDirection, sizeof expected.lightDirection), 0);
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        EXPECT_EQ(std::memcmp(&sceneLights.shadeLights[i].direction, &expected.shadeLights[i].direction, sizeof(Vec3f)),
                  0)
            << i;
        EXPECT_EQ(std::memcmp(sceneLights.pixelLights[i].direction, expected.pixelLights[i].direction,
                              sizeof expected.pixelLights[i].direction),
                  0)
            << i;
    }

    std::vector<uint32_t> map(LIGHT_MAP_TEXEL_COUNT);
    BuildShadingMap(expected.shadeLights, map.data());
    EXPECT_TRUE(std::equal(map.begin(), map.end(), ShadingMap));
    BuildEnvironmentMap(expected.shadeLights, map.data());
    EXPECT_TRUE(std::equal(map.begin(), map.end(), EnvironmentMap));

    EXPECT_EQ(Texture[0], 0xFFFFFFFFu);
    EXPECT_EQ(Texture[16], 0x00FF0000u);
    // Random bumps, smoothed: neither flat nor empty.
    const auto [low, high] = std::minmax_element(BumpMap, BumpMap + TEXTURE_TEXEL_COUNT);
    EXPECT_LT(*low, *high);

    EXPECT_GT(sceneMesh.edgeCount, 0u);  // the first rebuild lists the edges
    ShutDown();
}

}  // namespace
