// Mode 21, "Fur rendering": the lit surface and the strands of the fur layers.
#pragma once

#include "render/modes.h"

constexpr int STRAND_STEP = 4;  // pixels of displacement per strand step along the unit normal
constexpr int STRAND_STEPS = 7;  // strand step k reads the k-th layer in memory order
constexpr int FUR_STRAND_EDGE = 512;  // the largest row or column a strand read takes

// One corner of a fur triangle: ScreenPoint, float depth, view normal and texture position.
struct FurCorner {
    ScreenPoint point;
    float z;
    Vec3f normal;
    float u, v;
};
// The picture, its float depths and the strand layers, the view width x height.
struct FurTargets {
    uint32_t* frameBuffer;
    float* depthBuffer;
    const uint8_t* furLayers;
    int32_t width, height;
};
// The lit colour of a surface pixel of unit normal n: per light c * diffuse + c^8 * specular,
// each lane at most 255, the lanes' maximum with 0, rounded; top byte 0.
uint32_t FurSurfaceColour(float nx, float ny, float nz, const PixelLight* lights);
// The same on the lane pack the fur rasteriser draws with; the same bits.
uint32_t FurSurfaceColourPacked(float nx, float ny, float nz, const PixelLight* lights);
// The float walk with normal, depth and texture position, steps by the fast reciprocal: each
// nearer surface pixel gets its depth and lit colour, then strand step k = 1 .. 7 with a non-zero
// byte b in layer k - 1 at row u, column v puts b << 5 at the pixel 4k * n away where that is
// inside the view and nearer.
void DrawFurTriangle(const FurCorner& a, const FurCorner& b, const FurCorner& c, RasterBand band,
                     const FurTargets& targets, const PixelLight* lights);

// Every face to the fur rasteriser over the whole view.
void DrawFurFaces(const FrameContext& frame, RasterBand band);
