// The window procedure: keys, presses, moves and releases, the commands the buttons post, and the rebuild step.
#include <cstring>

#include "app/app.h"
#include "app/driving.h"
#include "geometry/geometry.h"
#include "render/render.h"
#include "scene/lights.h"
#include "scene/scene.h"
#include "scene/textures.h"

InputState inputState;

namespace {

constexpr uint16_t KEY_ADD_OBJECT = 'M';
constexpr uint16_t KEY_REPLACE_OBJECT = 'N';
constexpr uint16_t KEY_RAW_TEXTURE = 'X';

// Command ids: the row of the posting button plus one.
constexpr uint16_t CommandOf(ButtonRow row) { return uint16_t(row + 1); }

bool IsOption(ButtonRow row, int option) { return ButtonOption(row) == option; }

// The options of "texture   ".
enum TextureOption { TEXTURE_STRIPES, TEXTURE_XOR, TEXTURE_PLAIN };

void ShowAddedObjectPanel()
{
    DrawAddedObjectPanel(controlPanel);
    PlatformCopyPixels(controlPanel.addedObjectBitmap, ADDED_PANEL_SIZE, ADDED_PANEL_SIZE, AddedPanelLeft(),
                       AddedPanelTop());
}

// Two flag bits per view pixel i: flag 1 (corner B) is bit 2k + 1 and flag 2 (corner A) bit
// 2k + 2 of the little-endian word that starts at byte i / 4, k = i mod 4. The words overlap, so
// the map is read byte-wise; the 200 spare bytes keep the last word inside.
int AreaHandleCorner(const uint8_t* map, uint32_t pixel)
{
    uint32_t word = uint32_t(map[pixel / 4]) | uint32_t(map[pixel / 4 + 1]) << 8 |
                    uint32_t(map[pixel / 4 + 2]) << 16 | uint32_t(map[pixel / 4 + 3]) << 24;
    uint32_t k = pixel % 4;
    if (word >> (2 * k + 2) & 1) return 2;
    if (word >> (2 * k + 1) & 1) return 1;
    return 0;
}

void HandleKey(uint16_t key)
{
    if (key == VK_UP_KEY) return;
    CycleButtonByKey(controlPanel, key);
    uint32_t added = 0;
    switch (key) {
    case KEY_ADD_OBJECT:
        // The read has set the appended part to the vertices the file brought.
        if (ReadObjectFile(READ_ADD, &added)) RebuildMesh(true);
        break;
    case KEY_REPLACE_OBJECT:
        // A replaced object has no appended part.
        if (ReadObjectFile(READ_REPLACE, &added)) {
            sceneMesh.addedVertexCount = 0;
            RebuildMesh(true);
        }
        break;
    case KEY_RAW_TEXTURE:
        LoadRawTexture();
        break;
    case VK_HOME_KEY:
        ResetView();
        break;
    case VK_SNAPSHOT_KEY:
        SaveWindowPicture();
        break;
    case VK_ESCAPE_KEY:
        PlatformPostQuit(0);
        break;
    default:
        break;
    }
}

void LeftPress(int16_t x, int16_t y)
{
    // The Bezier control-point pick comes with the Bezier editor; it takes the press first
    // while "b.der.edit" is "on  ".
    if (IsOption(BUTTON_NEXT_OBJECT_EDIT, OPTION_ON))
        inputState.grabbedHandle = AddedObjectPanelHit(controlPanel, x, y);

    bool viewPress = true;
    if (!IsOption(BUTTON_LONG_PIPE, LONG_PIPE_EDIT)) {
        if (IsOption(BUTTON_ROTARY, ROTARY_CUSTOM)) {
            inputState.dragOrigin[0] = x;
            inputState.dragOrigin[1] = y;
        }
        viewPress = !IsOption(BUTTON_SET_AREA, OPTION_OFF) || !IsOption(BUTTON_EDIT_MESH, EDIT_MESH_OFF);
    }
    const int w = screenLayout.viewWidth, h = screenLayout.viewHeight;
    if (viewPress && x >= 1 && x < w + 1 && y >= STATUS_STRIP_HEIGHT && y < h + STATUS_STRIP_HEIGHT) {
        uint32_t pixel = uint32_t(y - STATUS_STRIP_HEIGHT) * w + uint32_t(x - 1);
        if (IsOption(BUTTON_SET_AREA, OPTION_ON) && screenBuffers.areaHandleMap) {
            int corner = AreaHandleCorner(screenBuffers.areaHandleMap, pixel);
            if (corner) inputState.grabbedCorner = corner;
        }
        // The press then goes to the mesh editor, which comes with it.
    }

    int row = PanelHitTest(controlPanel, x, y);
    if (row >= 0) PressButton(controlPanel, row);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void MouseMove(int16_t x, int16_t y)
{
    // A Bezier control-point drag comes with the Bezier editor; it takes the move first.
    if (IsOption(BUTTON_NEXT_OBJECT_EDIT, OPTION_ON) && inputState.grabbedHandle != 0) {
        int16_t qx = int16_t(x - AddedPanelLeft());
        int16_t qy = int16_t(y - AddedPanelTop());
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
        return;
    }
    if ((IsOption(BUTTON_LONG_PIPE, LONG_PIPE_EDIT) || IsOption(BUTTON_ROTARY, ROTARY_CUSTOM)) &&
        inputState.dragOrigin[0] != 0) {
        // Each difference is taken as an unsigned 16-bit word before the shift; the rotation
        // then uses its low 8 bits, floor(difference / 4) modulo 256.
        inputState.dragVector[0] = uint16_t(uint16_t(x - inputState.dragOrigin[0]) >> 2);
        inputState.dragVector[1] = uint16_t(uint16_t(y - inputState.dragOrigin[1]) >> 2);
    }
    if (inputState.grabbedCorner != 0) {
        const int w = screenLayout.viewWidth, h = screenLayout.viewHeight;
        float cx = float(Clamp(x - 1, 6, w - 6));
        float cy = float(Clamp(y - STATUS_STRIP_HEIGHT, 6, h - 6));
        if (inputState.grabbedCorner == 2) {
            triangulationArea.x1 = cx;
            triangulationArea.y1 = cy;
        } else {
            triangulationArea.x2 = cx;
            triangulationArea.y2 = cy;
        }
    }
    if (inputState.rightButtonHeld) {
        // Previous minus current, per 16-bit word: moving the mouse right slides the picture right.
        const int16_t dx = int16_t(inputState.rightButtonLast[0] - x);
        const int16_t dy = int16_t(inputState.rightButtonLast[1] - y);
        inputState.rightButtonLast[0] = x;
        inputState.rightButtonLast[1] = y;
        ShiftTexture(dx, dy);
    }
    // The mesh editor's drag position comes with the mesh editor.
}

void LeftRelease(int16_t x, int16_t y)
{
    // The end of a Bezier control-point drag comes with the Bezier editor.
    inputState.grabbedHandle = 0;
    if (!IsOption(BUTTON_LONG_PIPE, LONG_PIPE_EDIT)) inputState.dragOrigin[0] = 0;
    inputState.grabbedCorner = 0;
    // The mesh editor's release comes with the mesh editor.
    ReleaseButton(controlPanel, PanelHitTest(controlPanel, x, y));
}

void RightPress(int16_t x, int16_t y)
{
    if (IsOption(BUTTON_LONG_PIPE, LONG_PIPE_EDIT)) {
        inputState.dragOrigin[0] = x;
        inputState.dragOrigin[1] = y;
    }
    inputState.rightButtonHeld = true;
    inputState.rightButtonLast[0] = x;
    inputState.rightButtonLast[1] = y;
}

void RightRelease()
{
    inputState.rightButtonHeld = false;
    if (IsOption(BUTTON_LONG_PIPE, LONG_PIPE_EDIT)) inputState.dragOrigin[0] = 0;
}

void RandomizeShadow()
{
    // The low 16 bits of the time-stamp counter are the seed, so every press differs.
    randomState = uint16_t(PlatformTimeStamp());
    float* spot = sceneLights.spotPosition;
    spot[0] = float(NextRandom(-1000, 1000));
    spot[1] = float(NextRandom(-1000, 1000));
    float* light = sceneLights.lightDirection;
    light[0] = float(NextRandom(0, 255)) / 255.0f;
    light[1] = float(NextRandom(0, 255)) / 255.0f;
    NormalizeFourLaneDirection(sceneLights.lightDirection);
}

void GenerateTexture()
{
    switch (ButtonOption(BUTTON_TEXTURE)) {
    case TEXTURE_XOR: MakeXorTexture(); break;
    case TEXTURE_PLAIN: MakePlainTexture(); break;
    default: MakeStripeTexture(); break;
    }
    // A BumpMap taken from the texture's brightness follows the new texture.
    BuildBumpMap(ButtonOption(BUTTON_BUMPS));
}

void ChangeCurrentObject()
{
    bool built = false;
    switch (ButtonOption(BUTTON_CURRENT_OBJECT)) {
    case CURRENT_OBJECT_HEART: built = BuildHeart(sceneMesh); break;
    case CURRENT_OBJECT_TETRAHEDRON: built = BuildTetrahedron(sceneMesh); break;
    default: built = ReloadKeptImage(); break;
    }
    // A failed build or read leaves the previous object, appended part and all.
    if (!built) return;
    sceneMesh.addedVertexCount = 0;
    RebuildMesh(true);
}

}  // namespace

void RebuildMesh(bool withEdges)
{
    if (!sceneMesh.vertices) return;
    NormalizeToUnitBox(sceneMesh.vertices, sceneMesh.vertexCount);
    UpdateNormals(sceneMesh, 200, StatusProgress());
    GenerateTexCoords(sceneMesh.vertices, sceneMesh.vertexCount, ButtonOption(BUTTON_TEX_MAPPING),
                      sceneMesh.texCoords);
    if (withEdges) sceneMesh.edgeCount = BuildEdges(sceneMesh, StatusProgress());
}

void RunPendingCommand()
{
    const uint16_t command = controlPanel.pendingCommand;
    controlPanel.pendingCommand = 0;
    switch (command) {
    case CommandOf(BUTTON_NEXT_OBJECT_EDIT):
        ShowAddedObjectPanel();
        break;
    case CommandOf(BUTTON_ZOOM_IN):
        viewTransform.zoomScale = viewTransform.zoomScale * 1.2f;
        break;
    case CommandOf(BUTTON_ZOOM_OUT):
        viewTransform.zoomScale = viewTransform.zoomScale * 0.8f;
        break;
    case CommandOf(BUTTON_TEX_MAPPING):
        if (sceneMesh.vertices)
            GenerateTexCoords(sceneMesh.vertices, sceneMesh.vertexCount, ButtonOption(BUTTON_TEX_MAPPING),
                              sceneMesh.texCoords);
        break;
    case CommandOf(BUTTON_RANDOM_LIGHT):
        RandomizeLights(sceneLights);
        NormalizeShadeLights(sceneLights.shadeLights);
        BuildShadingMap(sceneLights.shadeLights, ShadingMap);
        BuildEnvironmentMap(sceneLights.shadeLights, EnvironmentMap);
        break;
    case CommandOf(BUTTON_DRAW_MODEL):
        ClearStatusStrip();
        if (CurrentRenderMode() == MODE_FLAT) BuildShadingMap(sceneLights.shadeLights, ShadingMap);
        break;
    case CommandOf(BUTTON_BUMPS):
        BuildBumpMap(ButtonOption(BUTTON_BUMPS));
        break;
    case CommandOf(BUTTON_TEXTURE):
        GenerateTexture();
        break;
    case CommandOf(BUTTON_SAVE_OBJECT):
        SaveObjectFilesCommand();
        break;
    case CommandOf(BUTTON_CURRENT_OBJECT):
        ChangeCurrentObject();
        break;
    case CommandOf(BUTTON_RANDOM_SHADOW):
        RandomizeShadow();
        break;
    // The commands of the tools still to come; until then their buttons only cycle.
    case CommandOf(BUTTON_REMOVE_INSIDE):        // inside-face removal
    case CommandOf(BUTTON_REMOVE_REDUNDANT):     // the vertex clean-up
    case CommandOf(BUTTON_REMOVE_UNUSED):        // the vertex clean-up
    case CommandOf(BUTTON_PIPE_QUALITY):         // the Long pipe
    case CommandOf(BUTTON_PIPE_SEGMENTS):        // the Long pipe
    case CommandOf(BUTTON_LONG_PIPE):            // the Long pipe
    case CommandOf(BUTTON_DO_DISPLACEMENT):      // the displacement
    case CommandOf(BUTTON_SET_AREA_COLOUR):      // the displacement
    case CommandOf(BUTTON_DISPLACEMENT_FACTOR):  // the displacement
    case CommandOf(BUTTON_DO_TRIANGULATION):     // the triangulation
    case CommandOf(BUTTON_BEZIER):               // the Bezier surfaces
        break;
    default:
        // The other buttons have no command of their own: their option is read where it is used.
        break;
    }
}

void WindowProcedure(const PlatformMessage& message)
{
    switch (message.kind) {
    case MESSAGE_KEY_DOWN: HandleKey(message.key); break;
    case MESSAGE_LEFT_DOWN: LeftPress(message.x, message.y); break;
    case MESSAGE_MOUSE_MOVE: MouseMove(message.x, message.y); break;
    case MESSAGE_LEFT_UP: LeftRelease(message.x, message.y); break;
    case MESSAGE_RIGHT_DOWN: RightPress(message.x, message.y); break;
    case MESSAGE_RIGHT_UP: RightRelease(); break;
    case MESSAGE_WHEEL: WheelZoom(message.y); break;
    case MESSAGE_FILES_DROPPED: OpenDroppedFiles(); break;
    case MESSAGE_DESTROYED: PlatformPostQuit(0); break;
    case MESSAGE_QUIT: break;
    }
    RunPendingCommand();
}
