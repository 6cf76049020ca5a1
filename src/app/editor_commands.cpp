// The generators' and editors' commands, the Long-pipe editor view and the mesh-editor handles of the main loop.
#include <algorithm>

#include "app/editors.h"
#include "app/history.h"
#include "app/options.h"
#include "geometry/geometry.h"
#include "render/render.h"
#include "scene/fill.h"
#include "scene/scene.h"

namespace {

constexpr int PIPE_SEGMENT_COUNTS[] = {2, 4, 8, 11};  // the options of "Lp segs cn"
constexpr int PIPE_CURVE_BSPLINE = 1;  // "Bspl" of "Lp Bez/Bsp"

PipeCurve CurrentPipeCurve()
{
    return ButtonOption(BUTTON_PIPE_CURVE) == PIPE_CURVE_BSPLINE ? PIPE_BSPLINE : PIPE_BEZIER;
}

// The sampled curve lives in the Long-pipe point buffer of the start-up allocations.
Vec3f* PipeSamples() { return reinterpret_cast<Vec3f*>(screenBuffers.longPipePoints); }

HandleTarget ViewHandles()
{
    return {screenBuffers.frameBuffer, screenBuffers.pickMap, screenLayout.viewWidth, screenLayout.viewHeight};
}

// The appended part can be no larger than the object that now holds it.
void ClampAddedPart() { sceneMesh.addedVertexCount = std::min(sceneMesh.addedVertexCount, sceneMesh.vertexCount); }

// Fresh arrays at the surface's capacity in place of the current object; on failure the object stays.
bool AllocateBezierSurface()
{
    SceneMesh fresh;
    fresh.vertexCount = BEZIER_VERTEX_CAPACITY;
    fresh.faceCount = BEZIER_FACE_CAPACITY;
    if (!AllocateMeshArrays(fresh, false)) return false;
    ReplaceSceneMesh(fresh);
    return true;
}

// Only the surface's own build allocates this capacity, and nothing else sizes the derived
// arrays below it, so such a mesh can take the surface again in place.
bool HoldsBezierSurface(const SceneMesh& mesh)
{
    return mesh.vertexCapacity == BEZIER_VERTEX_CAPACITY && mesh.faceCapacity == BEZIER_FACE_CAPACITY;
}

// The build from its tessellation step: patches, weld, normals, texture coordinates, edges. The
// surface keeps the scale of its normalised control points; it is not put in the unit box again.
void FinishBezierSurface(const BezierModel& model)
{
    if (!TessellateBezierModel(sceneMesh, model, inputState.controlPointDrag, viewTransform.zoomScale)) return;
    // The fresh surface has no normals or edges yet, so its seams are welded by position alone,
    // whatever "Norm. care" shows.
    ToolDone(RemoveRedundantVertices(sceneMesh, BEZIER_WELD_TOLERANCE, false, StatusProgress()));
    ClampAddedPart();
    UpdateNormals(sceneMesh, 100, StatusProgress());
    history.normalsLagPositions = false;
    GenerateTexCoords(sceneMesh.vertices, sceneMesh.vertexCount, ButtonOption(BUTTON_TEX_MAPPING), sceneMesh.texCoords);
    KeepEdgesOfTheFaces(sceneMesh);
}

// A generated object is written in the unit box, and comes from no file Save As wrote: the title
// names the opened file again.
void GeneratedObjectInPlace()
{
    objectUnits = ObjectUnits{};
    keptFileImage.savedAs.clear();
}

}  // namespace

EditTarget MeshEditTarget()
{
    const SceneMesh& m = sceneMesh;
    return {m.vertices, m.viewVertices, m.vertexCount, m.faces, m.faceCount, m.edges, m.edgeCount};
}

EditTarget PipeEditTarget()
{
    return {longPipe.controlPoints, longPipe.projectedPoints, PipeControlPointCount(longPipe), nullptr, 0, nullptr, 0};
}

void StartModellingTools()
{
    ResetBezierModels();
    longPipe = LongPipe{};
    longPipe.segments = PIPE_SEGMENT_COUNTS[ButtonOption(BUTTON_PIPE_SEGMENTS)];
    ResetPipeControlPoints(longPipe);
}

void BezierSurfaceCommand()
{
    const int option = ButtonOption(BUTTON_BEZIER);
    if (option == BEZIER_OFF) {
        ReloadCurrentObject(false);
        return;
    }
    const BezierModel model = SelectBezierModel(option);
    if (!AllocateBezierSurface()) return;
    GeneratedObjectInPlace();
    NormalizeToUnitBox(model.controlPoints, model.pointCount);
    FinishBezierSurface(model);
    inputState.controlPointDrag.rebuildPending = 0;
}

void RebuildBezierSurfaceForDrag()
{
    const BezierModel model = SelectBezierModel(ButtonOption(BUTTON_BEZIER));
    if (model.patchCount == 0) return;
    // A command may have put another object in place of the surface during the drag; the
    // surface then gets its own arrays back first.
    if (!HoldsBezierSurface(sceneMesh) && !AllocateBezierSurface()) return;
    FinishBezierSurface(model);
}

void LongPipeCommand()
{
    switch (ButtonOption(BUTTON_LONG_PIPE)) {
    case LONG_PIPE_EDIT: NormalizeToUnitBox(longPipe.controlPoints, PipeControlPointCount(longPipe)); break;
    case LONG_PIPE_CALC:
        // The tube follows the curve as the editor last drew it.
        if (BuildPipe(sceneMesh, longPipe, CurrentPipeCurve(), PipeSamples())) {
            GeneratedObjectInPlace();
            RebuildMesh(true);
        }
        break;
    default: ReloadCurrentObject(false); break;
    }
}

void PipeSegmentsCommand()
{
    longPipe.segments = PIPE_SEGMENT_COUNTS[ButtonOption(BUTTON_PIPE_SEGMENTS)];
    ResetPipeControlPoints(longPipe);
}

void PipeQualityCommand() { longPipe.quality = (ButtonOption(BUTTON_PIPE_QUALITY) + 1) * 4; }

void DrawLongPipeEditorView()
{
    if (!screenBuffers.frameBuffer || !screenBuffers.pickMap || !screenBuffers.longPipePoints) return;
    // The editor's own view matrix, which a drop then inverts: the rotation of the angle counters
    // at the zoom of the view.
    ViewTransform& view = viewTransform;
    float rotation[9];
    BuildRotationMatrix(view.angleX, view.angleY, view.angleZ, rotation);
    for (int i = 0; i < 9; ++i) view.viewMatrix[i] = view.zoomScale * rotation[i];
    const EditSelection none;
    const EditSelection& drag = inputState.selectionOnPipe ? inputState.editSelection : none;
    DrawPipeEditor(longPipe, CurrentPipeCurve(), {view.viewMatrix, view.screenCentre}, drag, PipeSamples(),
                   ViewHandles());
}

void DrawMeshEditorHandles()
{
    if (!screenBuffers.frameBuffer || !screenBuffers.pickMap) return;
    FillWords(screenBuffers.pickMap, uint32_t(screenLayout.viewWidth) * screenLayout.viewHeight, 0);
    if (sceneMesh.viewVertices == nullptr) return;
    DrawEditHandles(EditMode(ButtonOption(BUTTON_EDIT_MESH)), MeshEditTarget(), ViewHandles());
}

ControlNet BezierControlNet()
{
    const BezierModel model = SelectBezierModel(ButtonOption(BUTTON_BEZIER));
    ControlNet net = {model.controlPoints,
                      bezierSurfaces.projectedControlPoints,
                      model.pointCount,
                      model.patchTable,
                      model.patchCount,
                      -1,
                      0,
                      0};
    const ControlPointDrag& drag = inputState.controlPointDrag;
    if (drag.active) {
        net.dragIndex = drag.index;
        net.dragX = int16_t(drag.current[0] - drag.start[0]);
        net.dragY = int16_t(drag.current[1] - drag.start[1]);
    }
    return net;
}

EditDrag MeshEditDrag()
{
    const EditSelection& s = inputState.editSelection;
    if (inputState.selectionOnPipe) return {0, 0, 0, 0, 0};
    return {s.vertex, s.face, s.edge, int16_t(s.current[0] - s.start[0]), int16_t(s.current[1] - s.start[1])};
}
