// One turn of the MainLoop: draw, turn, present with the mode title, pause, and one window message.
#include "app/app.h"
#include "app/editors.h"
#include "app/help.h"
#include "app/options.h"
#include "geometry/geometry.h"
#include "render/render.h"
#include "scene/fill.h"
#include "scene/lights.h"
#include "scene/scene.h"
#include "scene/textures.h"

namespace {

constexpr int TITLE_X = 10, TITLE_Y = 10;
constexpr int TITLE_WIDTH = MODE_TITLE_LENGTH * 8, TITLE_HEIGHT = 16;

alignas(16) uint32_t titleBitmap[TITLE_WIDTH * TITLE_HEIGHT];

// The title goes out black on white in the panel's 8x16 font, always all 36 characters, so a
// shorter title wipes the tail of a longer one.
void PresentModeTitle()
{
    FillWords(titleBitmap, TITLE_WIDTH * TITLE_HEIGHT, 0x00FFFFFF);
    DrawTextInk(titleBitmap, TITLE_WIDTH, TITLE_HEIGHT, 0, 0, ModeTitle(CurrentRenderMode()), MODE_TITLE_LENGTH,
                0x00000000);
    PlatformCopyPixels(titleBitmap, TITLE_WIDTH, TITLE_HEIGHT, TITLE_X, TITLE_Y);
}

// Option numbers of the buttons the frame reads.
constexpr int MOTION_BLUR_ON = 0;
constexpr int BEZIER_EDIT_ON = 0;

}  // namespace

FrameSettings CurrentFrameSettings()
{
    FrameSettings settings;
    settings.mode = CurrentRenderMode();
    settings.motionBlur = ButtonOption(BUTTON_MOTION_BLUR) == MOTION_BLUR_ON;
    settings.drawNormals = ButtonOption(BUTTON_DRAW_NORMALS);
    settings.controlNetProjected = ButtonOption(BUTTON_BEZIER) != BEZIER_OFF;
    settings.controlNetShown = settings.controlNetProjected && ButtonOption(BUTTON_BEZIER_EDIT) == BEZIER_EDIT_ON;
    if (settings.controlNetProjected) settings.controlNet = BezierControlNet();
    settings.editDrag = MeshEditDrag();
    settings.areaShown = ButtonOption(BUTTON_SET_AREA) == OPTION_ON;
    const TriangulationArea& a = triangulationArea;
    settings.area[0] = a.x1;
    settings.area[1] = a.y1;
    settings.area[2] = a.x2;
    settings.area[3] = a.y2;
    return settings;
}

bool RenderSceneFrame(bool present)
{
    const FrameTargets targets{screenBuffers,      screenLayout.viewWidth, screenLayout.viewHeight, present, 0,
                               STATUS_STRIP_HEIGHT};
    const FrameMaps maps{Texture, EnvironmentMap, BumpMap, ShadingMap};
    return RenderFrame(sceneMesh, viewTransform, targets, maps, sceneLights, CurrentFrameSettings());
}

void AdvanceRotation()
{
    int step = ButtonOption(BUTTON_RUN_STOP) == RUN_STOP_RUN ? 1 : 0;
    if (ButtonOption(BUTTON_EDIT_MESH) != EDIT_MESH_OFF) step = 0;
    if (ButtonOption(BUTTON_LONG_PIPE) == LONG_PIPE_EDIT || ButtonOption(BUTTON_ROTARY) == ROTARY_CUSTOM) {
        // The drag sets the orientation absolutely, so a new press starts from its own point.
        viewTransform.angleY = uint8_t(inputState.dragVector[1]);
        viewTransform.angleX = uint8_t(inputState.dragVector[0]);
        return;
    }
    switch (ButtonOption(BUTTON_ROTARY)) {
    case ROTARY_Y: viewTransform.angleY = uint8_t(viewTransform.angleY + step); break;
    case ROTARY_X: viewTransform.angleX = uint8_t(viewTransform.angleX + step); break;
    case ROTARY_Z: viewTransform.angleZ = uint8_t(viewTransform.angleZ + step); break;
    default: break;
    }
}

bool MainLoopTurn()
{
    // The Long-pipe editor view takes the place of the frame and of the statistics. The frame
    // presents its own view unless the mesh editor's handles go over it afterwards.
    const bool editingMesh = ButtonOption(BUTTON_EDIT_MESH) != EDIT_MESH_OFF;
    bool presented = false;
    if (ButtonOption(BUTTON_LONG_PIPE) == LONG_PIPE_EDIT) {
        DrawLongPipeEditorView();
    } else {
        presented = RenderSceneFrame(!editingMesh);
        DrawStatsPanel(sceneMesh);
    }
    if (editingMesh) DrawMeshEditorHandles();

    AdvanceRotation();

    if (!presented)
        PlatformCopyPixels(screenBuffers.frameBuffer, screenLayout.viewWidth, screenLayout.viewHeight, 0,
                           STATUS_STRIP_HEIGHT);
    PlatformCopyPixels(controlPanel.panelBitmap, PANEL_WIDTH, PANEL_HEIGHT, screenLayout.screenWidth - PANEL_WIDTH, 0);
    // A short note in the strip covers the title while it lasts.
    if (!PresentTimedStatusText()) PresentModeTitle();
    PresentHelpOverlay();
    UpdateWindowTitle();

    if (ButtonOption(BUTTON_EDIT_MESH) == EDIT_MESH_OFF && ButtonOption(BUTTON_SPEED) != SPEED_FULL) PlatformSleep(3);

    // One message a turn keeps input at frame rate.
    PlatformMessage message;
    if (PlatformPeekMessage(&message)) {
        if (message.kind == MESSAGE_QUIT) return false;
        WindowProcedure(message);
    }
    return true;
}
