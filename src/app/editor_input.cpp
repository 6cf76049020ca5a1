// The mouse steps of the Bezier control-point drag and of the mesh editor (which drags the Long pipe's points too).
#include "app/editors.h"
#include "app/history.h"
#include "app/options.h"
#include "render/render.h"
#include "scene/scene.h"

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
bool InPipeEditor() { return ButtonOption(BUTTON_LONG_PIPE) == LONG_PIPE_EDIT; }

ViewPlane CurrentViewPlane() { return {viewTransform.viewMatrix, viewTransform.screenCentre}; }

}  // namespace

// ---- The Bezier control-point drag ----

bool ControlPointDragActive() { return ButtonOption(BUTTON_BEZIER_EDIT) == OPTION_ON; }

bool ControlPointPress(InputButton button, int16_t x, int16_t y)
{
    ControlPointDrag& drag = inputState.controlPointDrag;
    if (button != INPUT_LEFT || drag.active || !screenBuffers.frameBuffer || !screenBuffers.pickMap) return false;
    const int w = screenLayout.viewWidth, h = screenLayout.viewHeight;
    if (x < 0 || x >= w || y < STATUS_STRIP_HEIGHT || y >= STATUS_STRIP_HEIGHT + h) return false;
    const uint32_t pixel = uint32_t(y - STATUS_STRIP_HEIGHT) * uint32_t(w) + uint32_t(x);
    uint16_t index = 0;
    if (!PickControlPoint(screenBuffers.frameBuffer, screenBuffers.pickMap, pixel,
                          SelectBezierModel(ButtonOption(BUTTON_BEZIER)), &index))
        return false;
    drag.active = 1;
    drag.index = index;
    drag.start[0] = drag.current[0] = x;
    drag.start[1] = drag.current[1] = y;
    return true;
}

// Every move of the drag rebuilds the whole surface with the point where the mouse has taken it.
void ControlPointMove(int16_t x, int16_t y)
{
    ControlPointDrag& drag = inputState.controlPointDrag;
    if (!drag.active || drag.rebuildPending) return;
    drag.rebuildPending = 1;
    drag.current[0] = x;
    drag.current[1] = y;
    RebuildBezierSurfaceForDrag();
    drag.rebuildPending = 0;
}

// The surface keeps the shape of the last preview; the control point takes the place where its
// handle was last drawn.
void ControlPointRelease(InputButton button, int16_t, int16_t)
{
    ControlPointDrag& drag = inputState.controlPointDrag;
    if (button != INPUT_LEFT || !drag.active) return;
    DropControlPoint(SelectBezierModel(ButtonOption(BUTTON_BEZIER)), bezierSurfaces.projectedControlPoints, drag.index,
                     CurrentViewPlane());
    drag = ControlPointDrag{};
}

// ---- The mesh editor: vertices, faces and edges of the mesh, or the Long pipe's control points ----

bool MeshEditorActive() { return true; }

// With "edit mesh." at "off " outside the Long-pipe editor no handles are drawn, so a press picks
// nothing. A press that picks an element starts the editor's drag.
bool MeshEditorPress(InputButton button, int16_t x, int16_t y)
{
    if (button != INPUT_LEFT || !screenBuffers.pickMap || EditSelectionActive(inputState.editSelection)) return false;
    const int w = screenLayout.viewWidth, h = screenLayout.viewHeight;
    if (x < 1 || x >= w + 1 || y < STATUS_STRIP_HEIGHT || y >= h + STATUS_STRIP_HEIGHT) return false;
    const int16_t px = int16_t(x - 1), py = int16_t(y - STATUS_STRIP_HEIGHT);
    EditSelection& selection = inputState.editSelection;
    if (InPipeEditor()) {
        PickEditElement(selection, EDIT_VERTICES, PipeEditTarget(), screenBuffers.pickMap, w, h, px, py);
        inputState.selectionOnPipe = true;
    } else if (const int mode = ButtonOption(BUTTON_EDIT_MESH); mode != EDIT_OFF) {
        PickEditElement(selection, EditMode(mode), MeshEditTarget(), screenBuffers.pickMap, w, h, px, py);
        inputState.selectionOnPipe = false;
    }
    return EditSelectionActive(selection);
}

void MeshEditorMove(int16_t x, int16_t y)
{
    EditSelection& selection = inputState.editSelection;
    if (!EditSelectionActive(selection)) return;
    const int w = screenLayout.viewWidth, h = screenLayout.viewHeight;
    selection.current[0] = int16_t(Clamp(x, 6, w - 6));
    selection.current[1] = int16_t(Clamp(y - STATUS_STRIP_HEIGHT, 6, h - 6));
}

void MeshEditorRelease(InputButton button, int16_t x, int16_t y)
{
    EditSelection& selection = inputState.editSelection;
    if (button != INPUT_LEFT || !EditSelectionActive(selection)) return;
    // The moved vertices keep their old normals until the next rebuild.
    if (screenBuffers.pickMap &&
        DropEditElement(selection, inputState.selectionOnPipe ? PipeEditTarget() : MeshEditTarget(),
                        screenBuffers.pickMap, screenLayout.viewWidth, screenLayout.viewHeight, x,
                        int16_t(y - STATUS_STRIP_HEIGHT), CurrentViewPlane()) &&
        !inputState.selectionOnPipe)
        history.normalsLagPositions = true;
    if (sceneMesh.vertices)
        GenerateTexCoords(sceneMesh.vertices, sceneMesh.vertexCount, ButtonOption(BUTTON_TEX_MAPPING),
                          sceneMesh.texCoords);
    selection = EditSelection{};
    inputState.selectionOnPipe = false;
}
