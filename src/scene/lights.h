// The three coloured lights in their two forms, the main light and the spot, and the two lighting maps.
#pragma once

#include <cstdint>

#include "scene/lanes.h"
#include "scene/vector.h"

constexpr int LIGHT_COUNT = 3;
constexpr int LIGHT_MAP_SIDE = 512;
constexpr uint32_t LIGHT_MAP_TEXEL_COUNT = 262144;

// A light with 16-bit colours, from which the two maps are precomputed. Colours are blue,
// green, red and a fourth value that takes no part in the maps.
struct ShadeLight {
    Vec3f direction;
    uint16_t colourA[4];
    uint16_t colourB[4];
    uint16_t colourC[4];
    uint16_t powerCode;  // 255: specular power 64, anything else 8
};

// A light with float colours for the per-pixel modes; every group is (x, y, z, 0) or
// (blue, green, red, w).
struct alignas(16) PixelLight {
    float direction[4];
    float diffuse[4];
    float ambient[4];
    float specular[4];
};

struct SceneLights {
    ShadeLight shadeLights[LIGHT_COUNT];
    PixelLight pixelLights[LIGHT_COUNT];
    alignas(16) float lightDirection[4];  // the frame pipeline's main light
    alignas(16) float spotPosition[4];  // a view-space position for the shadow mode
};

// The values the program starts with, directions not yet unit length.
SceneLights InitialLights();
extern SceneLights sceneLights;

// 512x512 texels 0x00RRGGBB, row y + 256, column x + 256 for map coordinates x, y in -256..255.
alignas(16) extern uint32_t ShadingMap[LIGHT_MAP_TEXEL_COUNT];  // top bytes 0
alignas(16) extern uint32_t EnvironmentMap[LIGHT_MAP_TEXEL_COUNT];  // top bytes 0xFF

// Start-up: lightDirection and every PixelLight direction by the four-lane fast normalisation,
// every ShadeLight direction by VecNormalizeFast.
void NormalizeLights(SceneLights& lights);
// The ShadeLight directions alone, as "ran. light" does after RandomizeLights.
void NormalizeShadeLights(ShadeLight (&lights)[LIGHT_COUNT]);
// One four-lane direction (lightDirection or a PixelLight's) by the four-lane fast
// normalisation NormalizeLights uses; start-up and "rand. shd." normalise the main light alone.
// The fourth lane is 0, so it adds nothing to the length and stays 0.
inline void NormalizeFourLaneDirection(float (&direction)[4])
{
    const lanes::Vec4 unit = lanes::Normalize3Fast(lanes::Load(direction));
    for (int i = 0; i < 4; ++i) direction[i] = lanes::Lane(unit, i);
}

// One channel of the colour function: round((c*s + a*d + b) * c / (a + b + c)) with s = d^8
// (d^64 when powerCode is 255), in extended precision. Exposed for the tests of the maps.
uint32_t LightChannel(uint32_t a, uint32_t b, uint32_t c, uint16_t powerCode, float d);
// The three channels of one light at intensity d as a texel (blue in byte 0).
uint32_t LightColour(const ShadeLight& light, float d);

// The lit sphere seen from the front, for the per-vertex and flat modes.
void BuildShadingMap(const ShadeLight (&lights)[LIGHT_COUNT], uint32_t* map);
// A round spot per light, for the environment, bump and double-texture modes.
void BuildEnvironmentMap(const ShadeLight (&lights)[LIGHT_COUNT], uint32_t* map);

// "ran. light": new ShadeLights from NextRandom (continuing from randomState), and the
// PixelLights derived from them. The ShadeLight directions are left for the caller to normalise.
void RandomizeLights(SceneLights& lights);
