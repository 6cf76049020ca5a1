// What the frame adds for the tools and by option: the motion-blur fade, the drawn normals, the
// Bezier control net with its handles and projection, and the mesh editor's drag.
#pragma once

#include <cstdint>

#include "scene/scene.h"

// ---- Motion blur ------------------------------------------------------------------------------

// One pass of the fade in place of the clear: row 0 and row H - 3 black, rows 1 to H - 4 each
// four-pixel block the rounded mean of the means of its vertical and horizontal neighbours,
// less 1 per byte; rows H - 2 and H - 1 are left alone. Needs width a multiple of 4.
void MotionBlurFade(uint32_t* frameBuffer, int width, int height);

// ---- Drawn normals ------------------------------------------------------------------------------

constexpr float NORMAL_LENGTH = 30.0f;  // view pixels per unit normal
constexpr uint32_t NORMAL_COLOUR = 0x0000FFFF;
// The options of "Draw norm.".
enum DrawNormalsOption { DRAW_NORMALS_OFF, DRAW_NORMALS_FACES, DRAW_NORMALS_VERTICES };

// A cyan line from every face's centroid along its view face normal.
void DrawFaceNormals(const SceneMesh& mesh, uint32_t* frameBuffer, int width, int height);
// A cyan line from the tip of every vertex's view normal to the vertex.
void DrawVertexNormals(const SceneMesh& mesh, uint32_t* frameBuffer, int width, int height);
// The one of the two the option names, if any.
void DrawNormalsOverlay(const SceneMesh& mesh, int option, uint32_t* frameBuffer, int width, int height);

// ---- The Bezier control net ----------------------------------------------------------------------

constexpr uint32_t CONTROL_NET_COLOUR = 0x0000FF00;

// The selected model's control points, where the frame projects them, its patches, and the
// point being dragged (dragIndex -1: none) with the drag in pixels.
struct ControlNet {
    const Vec3f* controlPoints;
    Vec3f* projected;
    uint32_t pointCount;
    const uint16_t (*patchTable)[16];
    uint32_t patchCount;
    int32_t dragIndex;
    int16_t dragX, dragY;
};

// projected[i] = viewMatrix * controlPoints[i] + screenCentre, in view pixels.
void ProjectControlPoints(const ControlNet& net, const float viewMatrix[9], const int32_t screenCentre[4]);
// The 12 row and then the 12 column segments of one patch's 4 x 4 grid, green, each only when
// both rounded ends lie in 0 < x <= W - 1, 0 < y <= H - 1.
void DrawControlNet(const ControlNet& net, const uint16_t patch[16], uint32_t* frameBuffer, int width, int height);
// A handle at every entry of every patch, in table order, with the control point's pick value.
void DrawControlHandles(const ControlNet& net, uint32_t* frameBuffer, uint32_t* pickMap, int width, int height);
// The whole overlay: the PickMap cleared, the dragged point moved by the drag, every patch's
// net, then the handles.
void DrawBezierEditorOverlay(const ControlNet& net, uint32_t* frameBuffer, uint32_t* pickMap, int width, int height);

// ---- The mesh editor's drag ------------------------------------------------------------------------

// The selected vertex, face and edge (each index plus one, 0 = none) and the drag in pixels.
struct EditDrag {
    uint32_t vertex, face, edge;
    int16_t dx, dy;
};
// Adds the drag to x and y of the view positions (before the view centre) of the selected
// vertex, the three corners of the selected face and the two ends of the selected edge. A
// selection past the current mesh moves nothing.
void ApplyEditDrag(SceneMesh& mesh, const EditDrag& drag);
