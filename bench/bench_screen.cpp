// The headless 1920x1080 screen, maps and tea-set teapot that the benchmark programs draw with.
#include "app/app.h"
#include "app/editors.h"
#include "bench.h"
#include "platform/platform.h"
#include "render/render.h"
#include "scene/lights.h"
#include "scene/textures.h"

bool StartBenchScreen()
{
    if (!PlatformInit(true)) return false;
    ResetControlPanel(controlPanel);
    ComputeLayout(BENCH_SCREEN_WIDTH, BENCH_SCREEN_HEIGHT);
    // The layout has to be computed first, as the window takes its size from it, with the status
    // strip added to the height. The || skips the window when the buffers fail.
    if (!AllocateScreenBuffers() ||
        !PlatformCreateWindow(screenLayout.screenWidth, screenLayout.screenHeight + STATUS_STRIP_HEIGHT, "bench"))
        return false;
    controlPanel.buttons[BUTTON_SPEED].currentOption = 1;  // "full"
    return true;
}

void StopBenchScreen()
{
    // The arrays go before the reset, which would otherwise overwrite the pointers to them.
    ReleaseMeshArrays(sceneMesh, false);
    sceneMesh = SceneMesh{};
    ReleaseScreenBuffers();
    PlatformShutdown();
}

void BuildBenchMaps()
{
    // Both light maps are built from shadeLights, so normalising comes first.
    NormalizeLights(sceneLights);
    BuildEnvironmentMap(sceneLights.shadeLights, EnvironmentMap);
    BuildShadingMap(sceneLights.shadeLights, ShadingMap);
    BuildBumpMap(BUMPS_RANDOM);
    MakeStripeTexture();
    // The layers lie in screenBuffers, so StartBenchScreen must have succeeded before this.
    FillFurLayers(screenBuffers.furLayers);
}

bool BuildBenchTeapot()
{
    StartModellingTools();
    controlPanel.buttons[BUTTON_BEZIER].currentOption = 1;  // "pot "
    BezierSurfaceCommand();
    controlPanel.buttons[BUTTON_BEZIER].currentOption = 0;
    return sceneMesh.faceCount > 0;
}
