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
    if (button == INPUT_LEFT) inputState.grabbedHandle = AddedObjectPanelHit(controlPanel, x, y);
    return false;
}

bool AddedPanelMove(int16_t x, int16_t y)
{
    if (inputState.grabbedHandle == 0) return false;
    const int16_t qx = int16_t(x - AddedPanelLeft());
    const int16_t qy = int16_t(y - AddedPanelTop());
    switch (inputState.grabbedHandle) {
    case 1:
        viewTransform.addedObjectOffset[0] = qx;
        viewTransform.addedObjectOffset[1] = qy;
        break;
    case 2: viewTransform.addedObjectOffset[2] = qy; break;
    case 3: viewTransform.addedObjectScale = qy; break;
    default: break;
    }
    ShowAddedObjectPanel();
    return true;
}

void AddedPanelRelease(InputButton button, int16_t, int16_t)
{
    if (button == INPUT_LEFT) inputState.grabbedHandle = 0;
}

// ---- The rotation drag: left button at "cust", right button in the Long-pipe editor ----

bool Always() { return true; }

bool RotationPress(InputButton button, int16_t x, int16_t y)
{
    const bool starts =
        button == INPUT_LEFT ? !InPipeEditor() && IsOption(BUTTON_ROTARY, ROTARY_CUSTOM) : InPipeEditor();
    if (starts) {
        inputState.dragOrigin[0] = x;
        inputState.dragOrigin[1] = y;
    }
    return false;
}

bool RotationMove(int16_t x, int16_t y)
{
    // An origin at x = 0 means no drag. Each difference is taken as an unsigned 16-bit word
    // before the shift; the rotation then uses its low 8 bits, floor(difference / 4) modulo 256.
    if ((InPipeEditor() || IsOption(BUTTON_ROTARY, ROTARY_CUSTOM)) && inputState.dragOrigin[0] != 0) {
        inputState.dragVector[0] = uint16_t(uint16_t(x - inputState.dragOrigin[0]) >> 2);
        inputState.dragVector[1] = uint16_t(uint16_t(y - inputState.dragOrigin[1]) >> 2);
    }
    return false;
}

// The object keeps the orientation the last drag vector gave it.
void RotationRelease(InputButton button, int16_t, int16_t)
{
    const bool ends = button == INPUT_LEFT ? !InPipeEditor() : InPipeEditor();
    if (ends) inputState.dragOrigin[0] = 0;
}

// ---- The triangulation area's corner handles ----

// Two flag bits per view pixel i: flag 1 (corner B) is bit 2k + 1 and flag 2 (corner A) bit
// 2k + 2 of the little-endian word that starts at byte i / 4, k = i mod 4. The words overlap, so
// the map is read byte-wise; the 200 spare bytes keep the last word inside.
int AreaHandleCorner(const uint8_t* map, uint32_t pixel)
{
    uint32_t word = uint32_t(map[pixel / 4]) | uint32_t(map[pixel / 4 + 1]) << 8 | uint32_t(map[pixel / 4 + 2]) << 16 |
        uint32_t(map[pixel / 4 + 3]) << 24;
    uint32_t k = pixel % 4;
    if (word >> (2 * k + 2) & 1) return 2;
    if (word >> (2 * k + 1) & 1) return 1;
    return 0;
}

bool AreaCornerPress(InputButton button, int16_t x, int16_t y)
{
    uint32_t pixel = 0;
    if (button != INPUT_LEFT || !IsOption(BUTTON_SET_AREA, OPTION_ON) || !screenBuffers.areaHandleMap) return false;
    if (!ViewPixelOfPress(x, y, &pixel)) return false;
    if (int corner = AreaHandleCorner(screenBuffers.areaHandleMap, pixel)) inputState.grabbedCorner = corner;
    return false;
}

bool AreaCornerMove(int16_t x, int16_t y)
{
    if (inputState.grabbedCorner == 0) return false;
    const int w = screenLayout.viewWidth, h = screenLayout.viewHeight;
    const float cx = float(Clamp(x - 1, 6, w - 6));
    const float cy = float(Clamp(y - STATUS_STRIP_HEIGHT, 6, h - 6));
    if (inputState.grabbedCorner == 2) {
        triangulationArea.x1 = cx;
        triangulationArea.y1 = cy;
    } else {
        triangulationArea.x2 = cx;
        triangulationArea.y2 = cy;
    }
    return false;
}

void AreaCornerRelease(InputButton button, int16_t, int16_t)
{
    if (button == INPUT_LEFT) inputState.grabbedCorner = 0;
}

// ---- The texture slide: the right button drags the Texture anywhere in the window ----

bool TextureSlidePress(InputButton button, int16_t x, int16_t y)
{
    if (button != INPUT_RIGHT) return false;
    inputState.rightButtonHeld = true;
    inputState.rightButtonLast[0] = x;
    inputState.rightButtonLast[1] = y;
    return false;
}

bool TextureSlideMove(int16_t x, int16_t y)
{
    if (!inputState.rightButtonHeld) return false;
    // Previous minus current, per 16-bit word: moving the mouse right slides the picture right.
    const int16_t dx = int16_t(inputState.rightButtonLast[0] - x);
    const int16_t dy = int16_t(inputState.rightButtonLast[1] - y);
    inputState.rightButtonLast[0] = x;
    inputState.rightButtonLast[1] = y;
    ShiftTexture(dx, dy);
    return false;
}

void TextureSlideRelease(InputButton button, int16_t, int16_t)
{
    if (button == INPUT_RIGHT) inputState.rightButtonHeld = false;
}

// ---- The control panel's buttons ----

bool PanelPress(InputButton button, int16_t x, int16_t y)
{
    if (button != INPUT_LEFT) return false;
    int row = PanelHitTest(controlPanel, x, y);
    if (row >= 0) PressButton(controlPanel, row);
    return false;
}

bool NoMove(int16_t, int16_t) { return false; }

// Every release redraws the panel, whether or not it lands on the pressed button.
void PanelRelease(InputButton button, int16_t x, int16_t y)
{
    if (button == INPUT_LEFT) ReleaseButton(controlPanel, PanelHitTest(controlPanel, x, y));
}

}  // namespace

// In the order each press, move and release is offered to them.
const InputOwner INPUT_OWNERS[] = {
    {"control-point drag", ControlPointDragActive, ControlPointPress, ControlPointMove, ControlPointRelease},
    {"added-object panel", AddedPanelActive, AddedPanelPress, AddedPanelMove, AddedPanelRelease},
    {"rotation drag", Always, RotationPress, RotationMove, RotationRelease},
    {"area corner", Always, AreaCornerPress, AreaCornerMove, AreaCornerRelease},
    {"texture slide", Always, TextureSlidePress, TextureSlideMove, TextureSlideRelease},
    {"mesh editor", MeshEditorActive, MeshEditorPress, MeshEditorMove, MeshEditorRelease},
    {"control panel", Always, PanelPress, NoMove, PanelRelease},
};
const int INPUT_OWNER_COUNT = int(sizeof INPUT_OWNERS / sizeof INPUT_OWNERS[0]);

void PressInput(InputButton button, int16_t x, int16_t y)
{
    for (const InputOwner& owner : INPUT_OWNERS)
        if (owner.active() && owner.press(button, x, y)) return;
}

void MoveInput(int16_t x, int16_t y)
{
    for (const InputOwner& owner : INPUT_OWNERS)
        if (owner.active() && owner.move(x, y)) return;
}

// A release reaches every owner, active or not, so that no drag outlives its button when an
// option changed while it was held.
void ReleaseInput(InputButton button, int16_t x, int16_t y)
{
    for (const InputOwner& owner : INPUT_OWNERS) owner.release(button, x, y);
}
