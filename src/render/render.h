// The frame pipeline: view transform, RenderFrame with its workers, the hand-over to the rasterisers.
#pragma once

#include <cstdint>

#include "scene/vector.h"

constexpr int32_t FIXED_DEPTH_FAR = 0x13880000;
constexpr uint32_t FLOAT_DEPTH_FAR_BITS = 0x45BB80CD;  // 6000.1f
inline const float FLOAT_DEPTH_FAR = 6000.1f;

constexpr int RENDER_MODE_COUNT = 22;
// The RenderModes (options of "dr. model ") that the program tells apart by number.
enum RenderModeNumber {
    MODE_SHADOW = 0,
    MODE_FLAT = 1,
    MODE_GOURAUD = 2,
    MODE_ENVIRONMENT = 3,
    MODE_BUMP = 4,
    MODE_TEXTURE = 5,
    MODE_GOURAUD_TEXTURE = 6,
    MODE_DOUBLE_TEXTURE = 7,
    MODE_BUMP_TEXTURE = 8,
    MODE_SHADED_LINES = 9,
    MODE_FLAT_FLOAT_DEPTH = 10,
    MODE_ENVIRONMENT_LINES = 11,
    MODE_TEXTURED_LINES = 12,
    MODE_PLAIN_LINES = 13,
    MODE_NODES = 14,
    MODE_PHONG = 15,
    MODE_WEIGHTED_TRANSPARENCY = 19,
    MODE_DEPTH_PEELING = 20,
    MODE_FUR = 21,
};
constexpr int MODE_TITLE_LENGTH = 36;
// 22 titles of exactly 36 characters, blank-padded, no terminator needed.
extern const char ModeTitleTable[RENDER_MODE_COUNT][MODE_TITLE_LENGTH + 1];

// The float nearest to 2*pi/256 (its printed 0.024543692 is a truncation).
constexpr uint32_t ANGLE_STEP_BITS = 0x3CC90FDB;

struct ViewTransform {
    uint8_t angleX = 0, angleY = 0, angleZ = 0;  // 256 steps per turn
    float zoomScale = 0;
    float rotationMatrix[9] = {};  // row-major
    // zoomScale * rotationMatrix; after a frame with an appended object, the scaled working
    // matrix the editors and triangulation read.
    float viewMatrix[9] = {};
    int32_t screenCentre[4] = {};  // (W/2, H/2, 0, 0)
    int16_t addedObjectScale = 200;  // 200 means 1.0
    int16_t addedObjectOffset[3] = {200, 200, 200};
};
extern ViewTransform viewTransform;

// A vertex's screen position: x in the high 16 bits, y in the low 16 bits.
using ScreenPoint = uint32_t;
inline ScreenPoint MakeScreenPoint(int16_t x, int16_t y)
{
    return (uint32_t(uint16_t(x)) << 16) | uint16_t(y);
}
inline int16_t ScreenX(ScreenPoint p) { return int16_t(p >> 16); }
inline int16_t ScreenY(ScreenPoint p) { return int16_t(p & 0xFFFF); }
// Rounded to nearest-even and saturated to 16 bits.
ScreenPoint ToScreenPoint(const Vec3f& screenPosition);
// The integer depth a rasteriser gets: the low 16 bits of the rounded screen z.
inline int16_t IntegerDepth(float z) { return int16_t(uint32_t(RoundToInt32(z)) & 0xFFFF); }

// Rows [yMin, yMax) and, in the four-worker modes, columns [xMin, xMax).
struct RasterBand {
    int16_t yMin, yMax, xMin, xMax;
};

// round(c * 255 + 255), ties to even: 0..510 for c in [-1, 1].
int32_t MapCoord(float c);

// R = Rz * Ry * Rx from the three angle counters.
void BuildRotationMatrix(uint8_t angleX, uint8_t angleY, uint8_t angleZ, float out[9]);

// Draws one picture of the scene mesh into the FrameBuffer (clears, transforms on two threads,
// hands every face to the current mode's rasteriser on its workers, overlays).
void RenderFrame();
// Worker body: the band of worker index 0..3 and the face loop of the current RenderMode.
void DrawBand(int workerIndex);

// The flags of the two TriangulationArea corners in the AreaHandleMap: for pixel i and
// k = i mod 4, bit 2k + flag of the little-endian 32-bit word that starts at byte i / 4.
constexpr int AREA_CORNER_B_FLAG = 1;
constexpr int AREA_CORNER_A_FLAG = 2;
// The TriangulationArea overlay over the finished picture: clears the AreaHandleMap (width *
// height / 4 bytes; the block needs a few spare bytes past them), draws the green frame between
// corner A (x1, y1) and corner B (x2, y2), rounded to nearest-even, then the yellow handle of
// corner A and that of corner B, each flagging its pixels in the map. Pixels outside the view
// are left out.
void DrawAreaOverlay(uint32_t* frameBuffer, int width, int height, uint8_t* handleMap, float x1, float y1, float x2,
                     float y2);
