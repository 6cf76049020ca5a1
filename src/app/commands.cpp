// The window procedure: keys, the mouse handed to the input owners, the commands the buttons post, and the rebuild step.
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/editors.h"
#include "app/help.h"
#include "app/options.h"
#include "geometry/geometry.h"
#include "render/render.h"
#include "scene/lights.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/textures.h"

namespace {

constexpr uint16_t KEY_ADD_OBJECT = 'M';
constexpr uint16_t KEY_REPLACE_OBJECT = 'N';
constexpr uint16_t KEY_RAW_TEXTURE = 'X';

// Command ids: the row of the posting button plus one.
constexpr uint16_t CommandOf(ButtonRow row) { return uint16_t(row + 1); }

// The options of "texture   ".
enum TextureOption { TEXTURE_STRIPES, TEXTURE_XOR, TEXTURE_PLAIN };

void HandleKey(uint16_t key)
{
    if (key == VK_UP_KEY || HelpOverlayKey(key)) return;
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
    case KEY_RAW_TEXTURE: LoadRawTexture(); break;
    case VK_HOME_KEY: ResetView(); break;
    case VK_SNAPSHOT_KEY: SaveWindowPicture(); break;
    case VK_ESCAPE_KEY: PlatformPostQuit(0); break;
    default: break;
    }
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

}  // namespace

void ReloadCurrentObject(bool resetAddedPart)
{
    bool built = false;
    switch (ButtonOption(BUTTON_CURRENT_OBJECT)) {
    case CURRENT_OBJECT_HEART: built = BuildHeart(sceneMesh); break;
    case CURRENT_OBJECT_TETRAHEDRON: built = BuildTetrahedron(sceneMesh); break;
    default: built = ReloadKeptImage(); break;
    }
    // A failed build or read leaves the previous object, appended part and all.
    if (!built) return;
    if (resetAddedPart) sceneMesh.addedVertexCount = 0;
    RebuildMesh(true);
}

void RebuildMesh(bool withEdges)
{
    if (!sceneMesh.vertices) return;
    NormalizeToUnitBox(sceneMesh.vertices, sceneMesh.vertexCount);
    UpdateNormals(sceneMesh, 200, StatusProgress());
    GenerateTexCoords(sceneMesh.vertices, sceneMesh.vertexCount, ButtonOption(BUTTON_TEX_MAPPING), sceneMesh.texCoords);
    if (withEdges) ToolDone(BuildEdges(sceneMesh, StatusProgress()));
}

void RunPendingCommand()
{
    const uint16_t command = controlPanel.pendingCommand;
    controlPanel.pendingCommand = 0;
    switch (command) {
    case CommandOf(BUTTON_NEXT_OBJECT_EDIT): ShowAddedObjectPanel(); break;
    case CommandOf(BUTTON_ZOOM_IN): viewTransform.zoomScale = viewTransform.zoomScale * 1.2f; break;
    case CommandOf(BUTTON_ZOOM_OUT): viewTransform.zoomScale = viewTransform.zoomScale * 0.8f; break;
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
    case CommandOf(BUTTON_BUMPS): BuildBumpMap(ButtonOption(BUTTON_BUMPS)); break;
    case CommandOf(BUTTON_TEXTURE): GenerateTexture(); break;
    case CommandOf(BUTTON_SAVE_OBJECT): SaveObjectFilesCommand(); break;
    case CommandOf(BUTTON_CURRENT_OBJECT): ReloadCurrentObject(true); break;
    case CommandOf(BUTTON_RANDOM_SHADOW): RandomizeShadow(); break;
    case CommandOf(BUTTON_REMOVE_INSIDE): RemoveInsideFacesCommand(); break;
    case CommandOf(BUTTON_REMOVE_REDUNDANT): RemoveRedundantVerticesCommand(); break;
    case CommandOf(BUTTON_REMOVE_UNUSED): RemoveUnusedVerticesCommand(); break;
    case CommandOf(BUTTON_DO_DISPLACEMENT): DisplacementCommand(); break;
    case CommandOf(BUTTON_DO_TRIANGULATION): TriangulationCommand(); break;
    case CommandOf(BUTTON_SET_AREA_COLOUR): SetDisplacementKeyCommand(); break;
    case CommandOf(BUTTON_DISPLACEMENT_FACTOR): SetDisplacementDivisorCommand(); break;
    case CommandOf(BUTTON_PIPE_QUALITY): PipeQualityCommand(); break;
    case CommandOf(BUTTON_PIPE_SEGMENTS): PipeSegmentsCommand(); break;
    case CommandOf(BUTTON_LONG_PIPE): LongPipeCommand(); break;
    case CommandOf(BUTTON_BEZIER): BezierSurfaceCommand(); break;
    default:
        // The other buttons have no command of their own: their option is read where it is used.
        break;
    }
}

void WindowProcedure(const PlatformMessage& message)
{
    switch (message.kind) {
    case MESSAGE_KEY_DOWN: HandleKey(message.key); break;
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
