// The frame pipeline: view transform, RenderFrame with its workers, the hand-over to the rasterisers.
#pragma once

#include <cstdint>

#include "raster/raster.h"
#include "render/view_effects.h"
#include "scene/vector.h"

// The window's layout as the frame draws into it: the screen size the shell measured and the
// W x H view below the status strip.
struct ScreenLayout {
    uint16_t screenWidth = 0, screenHeight = 0;  // even
    uint16_t viewWidth = 0;  // W: (screenWidth - 400) rounded down to a multiple of 4
    uint16_t viewHeight = 0;  // H: screenHeight - 100
    float clipX = 0, clipY = 0;  // W - 3, H - 3
};
extern ScreenLayout screenLayout;

// The view-sized targets, allocated once at start-up, zero-filled, page aligned; they live until
// the process ends.
struct ScreenBuffers {
    uint8_t* areaHandleMap = nullptr;  // W*H/4 + 200
    uint8_t* furLayers = nullptr;  // 2365849
    uint8_t* coverageCounts = nullptr;  // W*H (the byte layer)
    uint32_t* frameBuffer = nullptr;  // W*H pixels 0x00RRGGBB
    uint32_t* secondDepthBuffer = nullptr;  // W*H words
    uint32_t* depthBuffer = nullptr;  // 4*W*H words (int32 or float depths)
    uint32_t* pickMap = nullptr;  // W*H
    uint8_t* shadowLayer = nullptr;  // W*H*4
    uint8_t* longPipePoints = nullptr;  // 4000000
};
extern ScreenBuffers screenBuffers;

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
// The title of a RenderMode: exactly 36 characters, blank-padded.
const char* ModeTitle(int mode);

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

// R = Rz * Ry * Rx from the three angle counters.
void BuildRotationMatrix(uint8_t angleX, uint8_t angleY, uint8_t angleZ, float out[9]);

constexpr int FUR_LAYER_BYTES = 512 * 512;
constexpr int FUR_LAYER_COUNT = 9;
// The fur mode's nine layers, the one of k = 9 first in memory; leaves randomState where
// start-up leaves it.
void FillFurLayers(uint8_t* layers);

// What the frame reads of the user's settings, filled by the shell before every frame.
struct FrameSettings {
    int mode = 18;  // the RenderMode
    bool motionBlur = false;  // fade the last picture instead of clearing it
    int drawNormals = DRAW_NORMALS_OFF;  // the normals drawn over the picture (face normals are rotated then)
    bool controlNetProjected = false;  // a Bezier surface is shown: its control points are projected
    bool controlNetShown = false;  // and its control net and handles are drawn
    ControlNet controlNet = {};
    EditDrag editDrag = {};  // the mesh editor's selection and drag
    bool areaShown = false;  // the triangulation area and its corner handles are drawn
    float area[4] = {};  // its corners A (x1, y1) and B (x2, y2) in view pixels
};

// The four 512x512 row-major maps the modes read.
struct FrameMaps {
    const uint32_t* texture;  // 0x00RRGGBB
    const uint32_t* environmentMap;
    const uint8_t* bumpMap;  // 8-bit heights
    const uint32_t* shadingMap;
};

// Where a frame draws: the screen-sized buffers and the W x H view they hold; and, when it
// presents, where the view lies in the window picture.
struct FrameTargets {
    ScreenBuffers buffers;
    uint16_t width, height;
    bool present = false;  // nothing is drawn over the view after the frame
    int windowX = 0, windowY = 0;
};

struct SceneLights;
// Draws one picture of the mesh in its view over the maps and lights into the targets (clears,
// transforms on two threads, hands every face to the mode's rasteriser on its workers, overlays).
// When the targets ask for it and no overlay draws over the picture, the view goes into the
// window picture as it is drawn, every worker putting its own rows there once they are final, and
// is shown; true then. Otherwise the view stays in the FrameBuffer alone, for the caller to copy.
bool RenderFrame(SceneMesh& mesh, ViewTransform& view, const FrameTargets& targets, const FrameMaps& maps,
                 const SceneLights& lights, const FrameSettings& settings);

// The wall time of the last frame's steps in seconds, for the benchmarks.
struct FrameStepTimes {
    double clears = 0;  // picture and depth cleared or faded, the longest of the workers' own clears included
    double transform = 0;  // rotation, transformation, the edit drag, the centre, the hand-over, the mode's passes
    double faces = 0;  // the faces, edges or vertices drawn, less the workers' clears
    double overlays = 0;  // what the mode releases, and the overlays
    double present = 0;  // the view put into the window picture on the frame thread, and shown
};
// Null unless a benchmark reads the times: RenderFrame then takes no clock readings at all.
extern FrameStepTimes* frameStepTimes;
// Gives back the room the frames keep from one to the next: the per-vertex hand-over, the face
// bins and rows, and the shadow mode's backdrop (the next frame takes it anew).
void ReleaseFrameRoom();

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
