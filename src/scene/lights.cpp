// The lights' initial values, their normalisation, "ran. light" and the two lighting-map builders.
#include "scene/lights.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "scene/lanes.h"
#include "scene/random.h"

SceneLights InitialLights()
{
    SceneLights lights = {
        {
            {{0.0f, 0.0f, -1.0f}, {51, 71, 11, 0}, {15, 99, 17, 0}, {255, 255, 5, 0}, 5},
            {{-0.5f, -0.5f, -1.0f}, {1, 255, 1, 0}, {1, 1, 1, 0}, {255, 255, 255, 0}, 5},
            {{0.5f, 0.5f, -1.0f}, {13, 1, 1, 0}, {70, 30, 70, 0}, {25, 255, 255, 0}, 5},
        },
        {
            {{0.0f, 0.0f, -1.0f, 0.0f}, {50, 49, 44, 0}, {30, 41, 30, 0}, {255, 255, 5, 1.0f}},
            {{-0.5f, -0.5f, -1.0f, 0.0f}, {32, 27, 17, 0}, {1, 1, 1, 0}, {255, 255, 255, 0}},
            {{0.5f, 0.5f, -1.0f, 0.0f}, {13, 1, 1, 0}, {7, 3, 7, 0}, {25, 255, 255, 0}},
        },
        {0.5f, 0.5f, 1.0f, 0.0f},
        {-500.0f, -500.0f, -900.0f, 0.0f},
    };
    return lights;
}

SceneLights sceneLights = InitialLights();

alignas(16) uint32_t ShadingMap[LIGHT_MAP_TEXEL_COUNT];
alignas(16) uint32_t EnvironmentMap[LIGHT_MAP_TEXEL_COUNT];

void NormalizeShadeLights(ShadeLight (&lights)[LIGHT_COUNT])
{
    for (ShadeLight& light : lights) VecNormalizeFast(light.direction);
}

void NormalizeLights(SceneLights& lights)
{
    NormalizeFourLaneDirection(lights.lightDirection);
    NormalizeShadeLights(lights.shadeLights);
    for (PixelLight& light : lights.pixelLights) NormalizeFourLaneDirection(light.direction);
}

uint32_t LightChannel(uint32_t a, uint32_t b, uint32_t c, uint16_t powerCode, float d)
{
    uint32_t sum = a + b + c;
    if (sum == 0) return 0;  // a light with no colour at all, not a division by zero
    // The float d is squared in extended precision, so s carries no float rounding.
    long double x = d;
    long double s = x * x;
    s = s * s;
    s = s * s;
    if (powerCode == 255) {
        s = s * s;
        s = s * s;
        s = s * s;
    }
    long double value = ((c * s + a * x) + b) * c / sum;
    long double rounded = std::nearbyint(value);
    // With d in [0, 1] the value never exceeds c; the clamp only keeps a 16-bit colour above
    // 255 from spilling into the next channel's byte.
    if (!(rounded > 0)) return 0;
    return rounded > 255 ? 255u : uint32_t(rounded);
}

uint32_t LightColour(const ShadeLight& light, float d)
{
    uint32_t texel = 0;
    for (int k = 0; k < 3; ++k)
        texel |= LightChannel(light.colourA[k], light.colourB[k], light.colourC[k], light.powerCode, d) << (8 * k);
    return texel;
}

static uint32_t ChannelMax(uint32_t p, uint32_t q)
{
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        uint32_t a = (p >> (8 * k)) & 0xFF, b = (q >> (8 * k)) & 0xFF;
        out |= (a > b ? a : b) << (8 * k);
    }
    return out;
}

static uint32_t& MapTexel(uint32_t* map, int x, int y) { return map[(y + 256) * LIGHT_MAP_SIDE + (x + 256)]; }

// The rows of a map are independent, so they are shared out over as many workers as there are
// processors; every texel is the same as when one thread builds them all.
struct MapRows {
    void (*build)(const MapRows& rows);
    const ShadeLight (*lights)[LIGHT_COUNT];
    uint32_t* map;
    int yBegin, yEnd;  // rows -256 .. 255
};

static void BuildMapRowsThread(void* argument)
{
    const MapRows* rows = static_cast<const MapRows*>(argument);
    rows->build(*rows);
}

static void BuildMapOnAllProcessors(const ShadeLight (&lights)[LIGHT_COUNT], uint32_t* map,
                                    void (*build)(const MapRows& rows))
{
    constexpr int MAX_WORKERS = 16;
    const int workers = std::clamp(PlatformProcessorCount(), 1, MAX_WORKERS);
    MapRows rows[MAX_WORKERS];
    ThreadJob jobs[MAX_WORKERS];
    for (int k = 0; k < workers; ++k) {
        rows[k] = {build, &lights, map, -256 + LIGHT_MAP_SIDE * k / workers, -256 + LIGHT_MAP_SIDE * (k + 1) / workers};
        jobs[k] = {BuildMapRowsThread, &rows[k], -1};
    }
    PlatformRunThreads(jobs, workers);
}

static void ShadingMapRows(const MapRows& rows)
{
    const ShadeLight(&lights)[LIGHT_COUNT] = *rows.lights;
    uint32_t* map = rows.map;
    for (int y = rows.yBegin; y < rows.yEnd; ++y) {
        for (int x = -256; x < 256; ++x) {
            // The sphere normal; outside the unit circle the absolute value keeps the root real.
            long double nx = x / 256.0L, ny = y / 256.0L;
            long double nz = -std::sqrt(std::fabs((nx * nx + ny * ny) - 1.0L));
            uint32_t texel = 0;
            for (const ShadeLight& light : lights) {
                const Vec3f& l = light.direction;
                float d = float((nx * l.x + ny * l.y) + nz * l.z);
                // Strict at both ends: a light straight along the normal (d = 1) adds nothing.
                if (d > 0.0f && d < 1.0f) texel = ChannelMax(texel, LightColour(light, d));
            }
            MapTexel(map, x, y) = texel;
        }
    }
}

void BuildShadingMap(const ShadeLight (&lights)[LIGHT_COUNT], uint32_t* map)
{
    BuildMapOnAllProcessors(lights, map, ShadingMapRows);
}

static void EnvironmentMapRows(const MapRows& rows)
{
    const ShadeLight(&lights)[LIGHT_COUNT] = *rows.lights;
    uint32_t* map = rows.map;
    for (int y = rows.yBegin; y < rows.yEnd; ++y) {
        for (int x = -256; x < 256; ++x) {
            uint32_t texel = 0;
            for (const ShadeLight& light : lights) {
                // Offsets from the spot centre (256 * direction), in extended precision where
                // the scaled direction is exact, rounded to whole texels.
                long double dx = std::nearbyint(x - 256.0L * light.direction.x);
                long double dy = std::nearbyint(y - 256.0L * light.direction.y);
                if (!(dx >= -256 && dx <= 256 && dy >= -256 && dy <= 256)) continue;
                long double r = std::sqrt(dx * dx + dy * dy);
                // 1.05 is the double constant, widened; the intensity goes to the colour
                // function as a float, like the ShadingMap's d.
                long double h = 1.05 * (256 - r) / 256;
                if (h >= 1) h = 1;
                if (h <= 0) h = 0;
                texel = ChannelMax(texel, LightColour(light, float(h)));
            }
            MapTexel(map, x, y) = 0xFF000000u | texel;
        }
    }
}

void BuildEnvironmentMap(const ShadeLight (&lights)[LIGHT_COUNT], uint32_t* map)
{
    BuildMapOnAllProcessors(lights, map, EnvironmentMapRows);
}

void RandomizeLights(SceneLights& lights)
{
    auto lowByte = [](int16_t v) { return uint16_t(uint16_t(v) & 0xFF); };
    for (ShadeLight& light : lights.shadeLights) {
        light.direction.x = float(NextRandom(0, 800) - 400) / 400.0f;
        light.direction.y = float(NextRandom(0, 800) - 400) / 400.0f;
        light.direction.z = -(float(NextRandom(0, 1000)) / 500.0f);
        for (int k = 0; k < 4; ++k) light.colourC[k] = lowByte(NextRandom(220, 255));
        for (int k = 0; k < 3; ++k) light.colourA[k] = lowByte(NextRandom(100, int16_t(light.colourC[k])));
        for (int k = 0; k < 3; ++k) light.colourB[k] = lowByte(NextRandom(1, int16_t(light.colourA[k])));
    }
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        const ShadeLight& shade = lights.shadeLights[i];
        PixelLight& pixel = lights.pixelLights[i];
        // The pixel light always points into the screen, whatever the sign of z.
        pixel.direction[0] = shade.direction.x;
        pixel.direction[1] = shade.direction.y;
        pixel.direction[2] = -std::fabs(shade.direction.z);
        pixel.direction[3] = 0.0f;
        NormalizeFourLaneDirection(pixel.direction);
        for (int k = 0; k < 3; ++k) {
            pixel.diffuse[k] = float(shade.colourA[k] / 2);
            pixel.ambient[k] = float(shade.colourB[k] / 2);
            pixel.specular[k] = float(shade.colourC[k]);
        }
        pixel.diffuse[3] = pixel.ambient[3] = pixel.specular[3] = 0.0f;
    }
}
