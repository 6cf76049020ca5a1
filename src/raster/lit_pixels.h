// The pixels of one span of the Phong and glass rasterisers, on the widest lane pack the processor has.
#pragma once

#include <cstdint>

#include "scene/lights.h"

// Which lane pack draws: one pixel at a time (the portable twin), four (SSE) or eight (AVX2).
// All three give the same bits; the widest the processor has is chosen at run time.
enum class PixelPath : uint8_t { PORTABLE, SSE, AVX2 };
constexpr int PIXEL_PATH_COUNT = 3;
bool PixelPathAvailable(PixelPath path);
PixelPath BestPixelPath();

// The pixel rules of the four per-pixel modes.
enum LitRule : uint8_t {
    LIT_PHONG,  // the base colour lit, depth-tested (mode 15)
    LIT_PHONG_TEXTURE,  // the bilinear texel lit, depth-tested (mode 16)
    LIT_GLASS,  // light added to all four bytes, the depth only read (mode 17)
    LIT_GLASS_TEXTURE,  // the lit bilinear texel added to blue, green and red (mode 18)
};

// The interpolated lanes of a pixel: the depth, the normal, and with a texture (u, v) in texels.
enum LitLane { LIT_Z, LIT_NX, LIT_NY, LIT_NZ, LIT_U, LIT_V };
constexpr int LIT_LANE_COUNT = 6;
constexpr int LitLaneCount(LitRule rule) { return rule == LIT_PHONG || rule == LIT_GLASS ? 4 : 6; }

// One span: count pixels from pixels[0] and depths[0] (and second[0]), left to right. The lanes
// start at `at` and advance by `step` after every pixel by single-precision addition, drawn or not.
struct LitPixelSpan {
    uint32_t* pixels;
    float* depths;  // tested and written by the Phong rules, only read by the glass rules
    const float* second;  // the SecondDepthBuffer entries (LIT_PHONG only)
    int32_t count;
    float at[LIT_LANE_COUNT];
    float step[LIT_LANE_COUNT];
    const PixelLight* lights;  // the three PixelLights
    const uint32_t* texture;  // the 512x512 Texture (the textured rules)
    float base[3];  // LIT_PHONG's surface colour: blue, green, red
};

void DrawLitPixels(PixelPath path, LitRule rule, const LitPixelSpan& span);

// The pixels of the Phong rule that passed the depth test (their depth already written), in the
// order they passed, waiting to be lit a whole pack at a time whatever the spans they came from.
// A pixel's colour depends only on its own lanes and SecondDepthBuffer entry, and the pixels are
// written back in the order they passed, so a pixel that passed twice ends with its later colour,
// exactly as if each had been lit on its pass.
struct PhongFragments {
    static constexpr int ROOM = 64;  // a whole number of the widest pack
    int32_t count;
    PixelPath path;
    const PixelLight* lights;  // the three PixelLights
    float base[3];  // the surface colour: blue, green, red
    uint32_t* pixels[ROOM];
    alignas(32) float z[ROOM];
    alignas(32) float nx[ROOM];
    alignas(32) float ny[ROOM];
    alignas(32) float nz[ROOM];
    alignas(32) float second[ROOM];  // the pixels' SecondDepthBuffer entries
};

// No fragments yet, lit on the widest lane pack with `lights` and the 0x00RRGGBB surface colour.
void StartPhongFragments(PhongFragments& fragments, const PixelLight* lights, uint32_t baseColour);
// Lights the waiting fragments on fragments.path, writes their pixels in order and empties the list.
void LightPhongFragments(PhongFragments& fragments);
