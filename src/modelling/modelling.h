// Modelling tools: the Bezier tea set with its control-point drag, the Long pipe, and the mesh editor.
#pragma once

#include <cstdint>

#include "scene/scene.h"

// ---- Handles and the PickMap ------------------------------------------------------------

// Every handle of the editors writes its element's index plus one into the PickMap, so 0 stays
// "no handle" and element 0 can be picked like any other.
constexpr uint32_t PickValueOf(uint32_t index) { return index + 1; }

// The view matrix and the view centre of the picture the handles were drawn in: a drop maps a
// view position back through them into object space.
struct ViewPlane {
    const float* viewMatrix;  // 9 floats, row-major; a view position is viewMatrix * object position
    const int32_t* screenCentre;  // (W/2, H/2, 0, 0)
};

// q = Inverse(viewMatrix) * (p - screenCentre): the object position under view position p at its
// view depth. False, with *out unchanged, when the matrix cannot be inverted.
bool ViewToObject(const ViewPlane& view, const Vec3f& p, Vec3f* out);
// viewMatrix * p + screenCentre, each row summed as (m0*x + m1*y) + m2*z like the frame's transform.
Vec3f ObjectToView(const ViewPlane& view, const Vec3f& p);

// ---- Bezier surfaces ----------------------------------------------------------------------

constexpr int BEZIER_MODEL_COUNT = 3;
constexpr uint32_t BEZIER_MAX_POINTS = 306;
constexpr int PATCH_STEPS = 8;  // cells along each side of a patch
constexpr uint32_t PATCH_VERTICES = (PATCH_STEPS + 1) * (PATCH_STEPS + 1);
constexpr uint32_t PATCH_FACES = 2 * PATCH_STEPS * PATCH_STEPS;
// The capacity the surface is built in (the drag rebuilds into the same arrays).
constexpr uint32_t BEZIER_VERTEX_CAPACITY = 32768;
constexpr uint32_t BEZIER_FACE_CAPACITY = 1048576;
constexpr float BEZIER_WELD_TOLERANCE = 0.0009f;

// The published data of one model: control points in data-set order and per patch 16 0-based
// control-point indices, a 4x4 grid row by row.
struct BezierData {
    const Vec3f* points;
    const uint16_t (*patches)[16];
    uint32_t patchCount;
    uint32_t pointCount;
};
// Teapot (32 patches, 306 points), teacup (26, 251), teaspoon (16, 256).
extern const BezierData TEA_SET[BEZIER_MODEL_COUNT];

// One selected model: its working control points (normalised and edited in place for the rest
// of the run) and its patch table. An empty model has no patches and no points.
struct BezierModel {
    Vec3f* controlPoints;
    const uint16_t (*patchTable)[16];
    uint32_t patchCount;
    uint32_t pointCount;
};

// The working copies of the three models and the control points of the selected one as the
// last frame projected them into view pixels.
struct BezierSurfaces {
    Vec3f controlPoints[BEZIER_MODEL_COUNT][BEZIER_MAX_POINTS];
    Vec3f projectedControlPoints[BEZIER_MAX_POINTS];
};
extern BezierSurfaces bezierSurfaces;

// Copies the published control points into the working copies (start-up).
void ResetBezierModels();
// The model of a "bezier sr." option: 1 teapot, 2 teacup, 3 teaspoon; any other the empty model.
BezierModel SelectBezierModel(int option);

// The control point being dragged: window positions of the press and of the last move, and
// whether a rebuild for the last move is under way.
struct ControlPointDrag {
    uint16_t active = 0;
    uint16_t index = 0;
    int16_t start[2] = {0, 0};
    int16_t current[2] = {0, 0};
    uint32_t rebuildPending = 0;
};

// Writes the (stepsU + 1) * (stepsV + 1) vertices of one patch, u in the outer loop, and its
// 2 * stepsU * stepsV faces with patch-local indices; returns the vertex count and sets *faceCount.
uint32_t TessellatePatch(const Vec3f control[16], int stepsU, int stepsV, Vec3f* vertices, Face* faces,
                         uint32_t* faceCount);
// The tessellation step of the build: every patch in table order with an 8 x 8 grid into
// mesh.vertices and mesh.faces, sets vertexCount and faceCount. While the drag is active, every
// copy of the dragged point is moved by (current - start) * 1/zoomScale in object x and y.
// False, with the mesh unchanged, when the mesh's capacity cannot hold the surface.
bool TessellateBezierModel(SceneMesh& mesh, const BezierModel& model, const ControlPointDrag& drag, float zoomScale);
// The press on a handle: the pixel must be handle yellow and carry a control point of the
// model in the PickMap. pixel is y * W + x of the view.
bool PickControlPoint(const uint32_t* frameBuffer, const uint32_t* pickMap, uint32_t pixel, const BezierModel& model,
                      uint16_t* index);
// The release: the dragged point's projected entry as last drawn, less the view centre (in
// place), back into object space. A singular view matrix leaves the control point as it was.
void DropControlPoint(const BezierModel& model, Vec3f* projected, uint16_t index, const ViewPlane& view);

// ---- Mesh editor ----------------------------------------------------------------------------

// The options of "edit mesh.".
enum EditMode { EDIT_OFF, EDIT_VERTICES, EDIT_FACES, EDIT_EDGES };

// The element being dragged, each kind as index plus one (0 = none), and the view positions of
// the press and of the last move.
struct EditSelection {
    uint32_t vertex = 0;
    uint32_t face = 0;
    uint32_t edge = 0;
    int16_t start[2] = {0, 0};
    int16_t current[2] = {0, 0};
};
inline bool EditSelectionActive(const EditSelection& s) { return s.vertex != 0 || s.face != 0 || s.edge != 0; }

// The target picture of the handles: FrameBuffer and PickMap, both width x height.
struct HandleTarget {
    uint32_t* frameBuffer;
    uint32_t* pickMap;
    int width, height;
};

// What the editor works on: positions and their view positions (as last drawn, view centre
// included), with the faces and edges that name them. The Long-pipe editor passes its control
// points and no faces or edges.
struct EditTarget {
    Vec3f* positions;
    const Vec3f* viewPositions;
    uint32_t count;
    const Face* faces;
    uint32_t faceCount;
    const Edge* edges;
    uint32_t edgeCount;
};

// A handle on every element of the mode's kind (vertices, face centroids, edge midpoints), in
// element order, inside the mode's bounds; the PickMap must have been cleared.
void DrawEditHandles(EditMode mode, const EditTarget& target, const HandleTarget& picture);
// The press at view position (x, y): the element whose handle covers it, of the mode's kind,
// becomes the selection with start = current = (x, y). Outside the view or off every handle
// nothing happens. mode is EDIT_VERTICES in the Long-pipe editor.
void PickEditElement(EditSelection& selection, EditMode mode, const EditTarget& target, const uint32_t* pickMap,
                     int width, int height, int16_t x, int16_t y);
// The release at view position (x, y): over a handle, every vertex of the selected element moves
// to the object position under its view position (which includes the drag). The caller clears
// the selection afterwards. False when nothing was written.
bool DropEditElement(const EditSelection& selection, const EditTarget& target, const uint32_t* pickMap, int width,
                     int height, int16_t x, int16_t y, const ViewPlane& view);

// ---- Long pipe -----------------------------------------------------------------------------

enum PipeCurve { PIPE_BEZIER, PIPE_BSPLINE };
constexpr int PIPE_MAX_SEGMENTS = 11;
constexpr uint32_t PIPE_MAX_POINTS = 3 * PIPE_MAX_SEGMENTS + 2;  // the polygon and one spare entry
constexpr int PIPE_SIDES = 4;
constexpr float PIPE_RADIUS = 15.15f;  // view pixels
constexpr uint32_t PIPE_CAPACITY = 65500;  // vertices and faces the tube is built in

// The control polygon of 3s + 1 points (entry 0 the origin at start, one spare entry after the
// last), its projection of the last editor frame, and the curve settings.
struct LongPipe {
    int32_t segments = 8;  // s
    int32_t quality = 12;  // q, samples per curve segment
    Vec3f controlPoints[PIPE_MAX_POINTS] = {};
    Vec3f projectedPoints[PIPE_MAX_POINTS] = {};
    uint32_t sampleCount = 0;  // samples the last editor frame wrote
};
extern LongPipe longPipe;

inline uint32_t PipeControlPointCount(const LongPipe& pipe) { return uint32_t(3 * pipe.segments + 1); }
// Curve segments: s for the Bezier spline, 3s - 2 for the B-spline.
uint32_t PipeCurveSegments(int segments, PipeCurve curve);
// Rings of the tube: (s - 1) * q for the Bezier spline (its last segment is not swept), (3s - 2) * q for the B-spline.
uint32_t PipeRingCount(int segments, int quality, PipeCurve curve);

// Entry i + 1 = (cos(i pi / h), sin(i pi / h), 0) for i = 0 .. 3s, h = (3s + 1) div 2; entry 0 is kept.
void ResetPipeControlPoints(LongPipe& pipe);
// q samples per segment at t = dt .. q dt (dt = 1/q), into samples; returns q x segments.
uint32_t SamplePipeCurve(const Vec3f* projected, int segments, int quality, PipeCurve curve, Vec3f* samples);
// The editor view: projects the polygon (moving the dragged point by the drag), samples the
// curve into samples, draws the curve's points white, the polygon green and the handles.
void DrawPipeEditor(LongPipe& pipe, PipeCurve curve, const ViewPlane& view, const EditSelection& drag, Vec3f* samples,
                    const HandleTarget& picture);
// The tube of `sides` sides and radius along the first ringCount + 1 path positions, ring p
// turned about the path direction at p; positions past the written samples repeat the last one.
// Writes rings * sides vertices and 2 * sides * (rings - 2) faces; returns false when they do
// not fit the given capacities.
bool SweepPipe(const Vec3f* samples, uint32_t sampleCount, uint32_t ringCount, int sides, float radius, Vec3f* vertices,
               uint32_t vertexCapacity, Face* faces, uint32_t faceCapacity, uint32_t* vertexCount, uint32_t* faceCount);
// Replaces the mesh by a fresh one of PIPE_CAPACITY and sweeps the tube into it (the caller
// runs the rebuild step). False, with the mesh unchanged, when memory fails.
bool BuildPipe(SceneMesh& mesh, const LongPipe& pipe, PipeCurve curve, const Vec3f* samples);
