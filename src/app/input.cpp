// The input owners: the ordered table that the mouse's presses, moves and releases walk.
#include "app/app.h"
#include "app/editors.h"
#include "app/options.h"
#include "render/render.h"
#include "scene/textures.h"

InputState inputState;

namespace {

bool IsOption(ButtonRow row, int option) { return ButtonOption(row) == option; }
bool InPipeEditor() { return IsOption(BUTTON_LONG_PIPE, LONG_PIPE_EDIT); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The view pixel under window point (x, y) for a press: the view starts one column in and below
// the status strip. False outside the view.
bool ViewPixelOfPress(int16_t x, int16_t y, uint32_t* pixel)
{
    const int w = screenLayout.viewWidth, h = screenLayout.viewHeight;
    if (x < 1 || x >= w + 1 || y < STATUS_STRIP_HEIGHT || y >= h + STATUS_STRIP_HEIGHT) return false;
    *pixel = uint32_t(y - STATUS_STRIP_HEIGHT) * w + uint32_t(x - 1);
    return true;
}

// ---- The added-object panel's handles: offset x/y, offset z, scale ----

bool AddedPanelActive() { return IsOption(BUTTON_NEXT_OBJECT_EDIT, OPTION_ON); }

bool AddedPanelPress(InputButton button, int16_t x, int16_t y)
{
    if (button != INPUT_LEFT) return false;
    inputState.grabbedHandle = AddedObjectPanelHit(controlPanel, x, y);
    return inputState.grabbedHandle != HANDLE_NONE;
}

void AddedPanelMove(int16_t x, int16_t y)
{
    const int16_t qx = int16_t(x - AddedPanelLeft());
    const int16_t qy = int16_t(y - AddedPanelTop());
    switch (inputState.grabbedHandle) {
    case HANDLE_OFFSET_XY:
        viewTransform.addedObjectOffset[0] = qx;
        viewTransform.addedObjectOffset[1] = qy;
        break;
    case HANDLE_OFFSET_Z: viewTransform.addedObjectOffset[2] = qy; break;
    case HANDLE_SCALE: viewTransform.addedObjectScale = qy; break;
    default: return;
    }
    ShowAddedObjectPanel();
}

void AddedPanelRelease(InputButton, int16_t, int16_t) { inputState.grabbedHandle = HANDLE_NONE; }

// ---- The triangulation area's corner handles ----

// Two flag bits per view pixel i: flag 1 (corner B) is bit 2k + 1 and flag 2 (corner A) bit
// 2k + 2 of the little-endian word that starts at byte i / 4, k = i mod 4. The words overlap, so
// the map is read byte-wise; the 200 spare bytes keep the last word inside.
int AreaHandleCorner(const uint8_t* map, uint32_t pixel)
{
    uint32_t word = uint32_t(map[pixel / 4]) | uint32_t(map[pixel / 4 + 1]) << 8 | uint32_t(map[pixel / 4 + 2]) << 16 |
        uint32_t(map[pixel / 4 + 3]) << 24;
    uint32_t k = pixel % 4;
    if (word >> (2 * k + 2) & 1) return CORNER_A;
    if (word >> (2 * k + 1) & 1) return CORNER_B;
    return CORNER_NONE;
}

bool AreaCornerActive() { return IsOption(BUTTON_SET_AREA, OPTION_ON); }

bool AreaCornerPress(InputButton button, int16_t x, int16_t y)
{
    uint32_t pixel = 0;
    if (button != INPUT_LEFT || !screenBuffers.areaHandleMap || !ViewPixelOfPress(x, y, &pixel)) return false;
    inputState.grabbedCorner = AreaHandleCorner(screenBuffers.areaHandleMap, pixel);
    return inputState.grabbedCorner != CORNER_NONE;
}

void AreaCornerMove(int16_t x, int16_t y)
{
    const int w = screenLayout.viewWidth, h = screenLayout.viewHeight;
    const float cx = float(Clamp(x - 1, 6, w - 6));
    const float cy = float(Clamp(y - STATUS_STRIP_HEIGHT, 6, h - 6));
    if (inputState.grabbedCorner == CORNER_A) {
        triangulationArea.x1 = cx;
        triangulationArea.y1 = cy;
    } else if (inputState.grabbedCorner == CORNER_B) {
        triangulationArea.x2 = cx;
        triangulationArea.y2 = cy;
    }
}

void AreaCornerRelease(InputButton, int16_t, int16_t) { inputState.grabbedCorner = CORNER_NONE; }

// ---- The control panel's buttons ----

bool Always() { return true; }

// A press on a button holds it until the release, which cycles the button when it lands on it.
bool PanelPress(InputButton button, int16_t x, int16_t y)
{
    if (button != INPUT_LEFT) return false;
    const int row = PanelHitTest(controlPanel, x, y);
    if (row < 0) return false;
    PressButton(controlPanel, row);
    return true;
}

void NoMove(int16_t, int16_t) {}

// Every release redraws the panel, whether or not it lands on the pressed button.
void PanelRelease(InputButton button, int16_t x, int16_t y)
{
    if (button == INPUT_LEFT) ReleaseButton(controlPanel, PanelHitTest(controlPanel, x, y));
}

// ---- The rotation drag: the left button anywhere at "cust", outside the Long-pipe editor ----

bool RotationActive() { return !InPipeEditor() && IsOption(BUTTON_ROTARY, ROTARY_CUSTOM); }

bool RotationPress(InputButton button, int16_t x, int16_t y)
{
    // An origin at x = 0 means no drag, so a press in the window's first column starts none.
    if (button != INPUT_LEFT || x == 0) return false;
    inputState.dragOrigin[0] = x;
    inputState.dragOrigin[1] = y;
    return true;
}

// Each difference is taken as an unsigned 16-bit word before the shift; the rotation then uses
// its low 8 bits, floor(difference / 4) modulo 256.
void TakeDragVector(int16_t x, int16_t y)
{
    inputState.dragVector[0] = uint16_t(uint16_t(x - inputState.dragOrigin[0]) >> 2);
    inputState.dragVector[1] = uint16_t(uint16_t(y - inputState.dragOrigin[1]) >> 2);
}

void RotationMove(int16_t x, int16_t y)
{
    if (inputState.dragOrigin[0] != 0) TakeDragVector(x, y);
}

// The object keeps the orientation the last drag vector gave it.
void RotationRelease(InputButton, int16_t, int16_t) { inputState.dragOrigin[0] = 0; }

// ---- The right-button drag: slides the Texture anywhere in the window, and in the Long-pipe
// editor also turns the view ----

bool RightDragPress(InputButton button, int16_t x, int16_t y)
{
    if (button != INPUT_RIGHT) return false;
    if (InPipeEditor()) {
        inputState.dragOrigin[0] = x;
        inputState.dragOrigin[1] = y;
    }
    inputState.rightButtonHeld = true;
    inputState.rightButtonLast[0] = x;
    inputState.rightButtonLast[1] = y;
    return true;
}

void RightDragMove(int16_t x, int16_t y)
{
    if (InPipeEditor() && inputState.dragOrigin[0] != 0) TakeDragVector(x, y);
    // Previous minus current, per 16-bit word: moving the mouse right slides the picture right.
    const int16_t dx = int16_t(inputState.rightButtonLast[0] - x);
    const int16_t dy = int16_t(inputState.rightButtonLast[1] - y);
    inputState.rightButtonLast[0] = x;
    inputState.rightButtonLast[1] = y;
    ShiftTexture(dx, dy);
}

void RightDragRelease(InputButton, int16_t, int16_t)
{
    inputState.rightButtonHeld = false;
    if (InPipeEditor()) inputState.dragOrigin[0] = 0;
}

constexpr int PANEL_OWNER = 4;

}  // namespace

// In the order each press is offered to them: the owners of a handle under the mouse first,
// then the panel's buttons, then the drags that start anywhere.
constexpr InputOwner INPUT_OWNERS[] = {
    {"control-point drag", ControlPointDragActive, ControlPointPress, ControlPointMove, ControlPointRelease,
     "control-point drag"},
    {"added-object panel", AddedPanelActive, AddedPanelPress, AddedPanelMove, AddedPanelRelease, nullptr},
    {"area corner", AreaCornerActive, AreaCornerPress, AreaCornerMove, AreaCornerRelease, nullptr},
    {"mesh editor", MeshEditorActive, MeshEditorPress, MeshEditorMove, MeshEditorRelease, "mesh-editor drag"},
    {"control panel", Always, PanelPress, NoMove, PanelRelease, nullptr},
    {"rotation drag", RotationActive, RotationPress, RotationMove, RotationRelease, nullptr},
    {"right-button drag", Always, RightDragPress, RightDragMove, RightDragRelease, nullptr},
};
const int INPUT_OWNER_COUNT = int(sizeof INPUT_OWNERS / sizeof INPUT_OWNERS[0]);
static_assert(INPUT_OWNERS[PANEL_OWNER].press == PanelPress, "PANEL_OWNER names the panel's row");

void PressInput(InputButton button, int16_t x, int16_t y)
{
    InputState& state = inputState;
    if (state.dragOwner != NO_DRAG_OWNER) {
        // One drag at a time: the other button does nothing until it ends. A second press of the
        // same button means its release was lost (outside the window); the drag ends there first.
        if (state.dragButton != button) return;
        ReleaseInput(button, x, y);
    }
    for (int i = 0; i < INPUT_OWNER_COUNT; ++i) {
        const InputOwner& owner = INPUT_OWNERS[i];
        if (owner.active() && owner.press(button, x, y)) {
            state.dragOwner = i;
            state.dragButton = button;
            // A press only picks; the object as it is now is the state before the drag's change.
            if (owner.change) BeginDragChange();
            return;
        }
    }
}

void MoveInput(int16_t x, int16_t y)
{
    const int i = inputState.dragOwner;
    if (i != NO_DRAG_OWNER && INPUT_OWNERS[i].active()) INPUT_OWNERS[i].move(x, y);
}

// The drag ends on its button's release even when an option changed while it was held, so no
// drag outlives its button. A button pressed earlier and released elsewhere stays pressed until a
// release over it, so the panel sees every left release.
void ReleaseInput(InputButton button, int16_t x, int16_t y)
{
    InputState& state = inputState;
    const int i = state.dragOwner;
    if (i != NO_DRAG_OWNER && state.dragButton == button) {
        state.dragOwner = NO_DRAG_OWNER;
        INPUT_OWNERS[i].release(button, x, y);
        if (INPUT_OWNERS[i].change) EndDragChange(INPUT_OWNERS[i].change);
    }
    if (button == INPUT_LEFT && i != PANEL_OWNER) PanelRelease(button, x, y);
}
