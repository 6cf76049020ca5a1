// The window procedure: keys, the mouse handed to the input owners, the commands the buttons post, and the rebuild step.
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/editors.h"
#include "app/help.h"
#include "app/history.h"
#include "app/options.h"
#include "geometry/geometry.h"
#include "render/render.h"
#include "scene/lights.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/textures.h"

namespace {

// Letter keys arrive as virtual-key codes, which equal the capital's ASCII code, so a character
// literal can be compared directly.
constexpr uint16_t KEY_ADD_OBJECT = 'M';
constexpr uint16_t KEY_REPLACE_OBJECT = 'N';
constexpr uint16_t KEY_RAW_TEXTURE = 'X';

// The options of "texture   ".
enum TextureOption { TEXTURE_STRIPES, TEXTURE_XOR, TEXTURE_PLAIN };

void AddObjectFromFile()
{
    // The read has set the appended part to the vertices the file brought.
    uint32_t added = 0;
    if (ReadObjectFile(READ_ADD, &added)) RebuildMesh(true);
}

void ReplaceObjectFromFile()
{
    // A replaced object has no appended part.
    uint32_t added = 0;
    if (ReadObjectFile(READ_REPLACE, &added)) {
        sceneMesh.addedVertexCount = 0;
        RebuildMesh(true);
    }
}

// A key held with Ctrl or Alt is never the plain key of a button.
void HandleShortcut(uint16_t key, uint16_t modifiers)
{
    if ((modifiers & KEY_ALT) != 0) return;
    const bool shift = (modifiers & KEY_SHIFT) != 0;
    switch (key) {
    case 'Z': shift ? RedoCommand() : UndoCommand(); break;
    case 'Y': RedoCommand(); break;
    case 'S': SaveAsCommand(); break;
    case 'Q': PlatformPostQuit(0); break;
    default: break;
    }
}

void HandleKey(uint16_t key, uint16_t modifiers)
{
    if ((modifiers & (KEY_CONTROL | KEY_ALT)) != 0) {
        HandleShortcut(key, modifiers);
        return;
    }
    if (key == VK_UP_KEY || HelpOverlayKey(key)) return;
    CycleButtonByKey(controlPanel, key);
    switch (key) {
    case KEY_ADD_OBJECT: RunObjectChange("add object", NEW_OBJECT, AddObjectFromFile); break;
    case KEY_REPLACE_OBJECT: RunObjectChange("replace object", NEW_OBJECT, ReplaceObjectFromFile); break;
    case KEY_RAW_TEXTURE: LoadRawTexture(); break;
    case VK_HOME_KEY: ResetView(); break;
    case VK_SNAPSHOT_KEY: SaveWindowPicture(); break;
    case VK_ESCAPE_KEY: PlatformPostQuit(0); break;
    default: break;
    }
}

}  // namespace

void ZoomInCommand() { viewTransform.zoomScale = viewTransform.zoomScale * 1.2f; }
void ZoomOutCommand() { viewTransform.zoomScale = viewTransform.zoomScale * 0.8f; }

void TexMappingCommand()
{
    if (sceneMesh.vertices)
        GenerateTexCoords(sceneMesh.vertices, sceneMesh.vertexCount, ButtonOption(BUTTON_TEX_MAPPING),
                          sceneMesh.texCoords);
}

void RandomLightCommand()
{
    RandomizeLights(sceneLights);
    NormalizeShadeLights(sceneLights.shadeLights);
    BuildShadingMap(sceneLights.shadeLights, ShadingMap);
    BuildEnvironmentMap(sceneLights.shadeLights, EnvironmentMap);
}

void DrawModelCommand()
{
    ClearStatusStrip();
    if (CurrentRenderMode() == MODE_FLAT) BuildShadingMap(sceneLights.shadeLights, ShadingMap);
}

void BumpsCommand() { BuildBumpMap(ButtonOption(BUTTON_BUMPS)); }

void CurrentObjectCommand() { ReloadCurrentObject(true); }

void RandomShadowCommand()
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

void TextureCommand()
{
    switch (ButtonOption(BUTTON_TEXTURE)) {
    case TEXTURE_XOR: MakeXorTexture(); break;
    case TEXTURE_PLAIN: MakePlainTexture(); break;
    default: MakeStripeTexture(); break;
    }
    // A BumpMap taken from the texture's brightness follows the new texture.
    BuildBumpMap(ButtonOption(BUTTON_BUMPS));
}

void ReloadCurrentObject(bool resetAddedPart)
{
    bool built = false;
    switch (ButtonOption(BUTTON_CURRENT_OBJECT)) {
    case CURRENT_OBJECT_HEART: built = BuildHeart(sceneMesh); break;
    case CURRENT_OBJECT_TETRAHEDRON: built = BuildTetrahedron(sceneMesh); break;
    default: built = ReloadKeptImage(); break;
    }
    // A failed build or read leaves the previous object, appended part and all. The built-in
    // objects have no file of their own (the re-read has taken its file's units).
    if (!built) return;
    // The object no longer comes from the file Save As wrote: the title names the opened file.
    keptFileImage.savedAs.clear();
    if (ButtonOption(BUTTON_CURRENT_OBJECT) != CURRENT_OBJECT_FILE) objectUnits = ObjectUnits{};
    if (resetAddedPart) sceneMesh.addedVertexCount = 0;
    RebuildMesh(true);
}

void RebuildMesh(bool withEdges)
{
    if (!sceneMesh.vertices) return;
    ComposeUnitBoxStep(objectUnits, NormalizeToUnitBox(sceneMesh.vertices, sceneMesh.vertexCount));
    UpdateNormals(sceneMesh, 200, StatusProgress());
    history.normalsLagPositions = false;
    GenerateTexCoords(sceneMesh.vertices, sceneMesh.vertexCount, ButtonOption(BUTTON_TEX_MAPPING), sceneMesh.texCoords);
    if (withEdges) KeepEdgesOfTheFaces(sceneMesh);
}

void KeepEdgesOfTheFaces(SceneMesh& mesh)
{
    // The list before names the faces and vertices as they were: after a failed build it is
    // dropped rather than drawn between vertices that have moved or gone.
    if (!ToolDone(BuildEdges(mesh, StatusProgress()))) mesh.edgeCount = 0;
}

void RunPendingCommand()
{
    const int row = controlPanel.pendingRow;
    controlPanel.pendingRow = NO_PENDING_ROW;
    if (row < 0 || row >= BUTTON_COUNT) return;
    const PanelButton& button = controlPanel.buttons[row];
    if (!button.command) return;
    if (button.change)
        RunObjectChange(ButtonName(button), *button.change, button.command, row);
    else
        button.command();
}

void WindowProcedure(const PlatformMessage& message)
{
    switch (message.kind) {
    case MESSAGE_KEY_DOWN: HandleKey(message.key, message.modifiers); break;
    case MESSAGE_LEFT_DOWN: PressInput(INPUT_LEFT, message.x, message.y); break;
    case MESSAGE_MOUSE_MOVE: MoveInput(message.x, message.y); break;
    case MESSAGE_LEFT_UP: ReleaseInput(INPUT_LEFT, message.x, message.y); break;
    case MESSAGE_RIGHT_DOWN: PressInput(INPUT_RIGHT, message.x, message.y); break;
    case MESSAGE_RIGHT_UP: ReleaseInput(INPUT_RIGHT, message.x, message.y); break;
    case MESSAGE_WHEEL: WheelZoom(message.y); break;
    case MESSAGE_FILES_DROPPED: OpenDroppedFiles(); break;
    case MESSAGE_DESTROYED: PlatformPostQuit(0); break;
    case MESSAGE_QUIT: break;
    }
    RunPendingCommand();
}
