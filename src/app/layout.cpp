// Screen layout of the window and the screen-sized buffers allocated once at start-up.
#include <cstddef>

#include "app/app.h"
#include "geometry/geometry.h"
#include "render/render.h"
#include "scene/scene.h"

TriangulationArea triangulationArea;

namespace {

constexpr size_t FUR_LAYERS_BYTES = 2365849;
constexpr size_t LONG_PIPE_POINT_BYTES = 4000000;

}  // namespace

void ComputeLayout(int screenWidth, int screenHeight)
{
    // Even sizes keep the view and its centre on whole pixels.
    int sw = screenWidth & ~1;
    int sh = screenHeight & ~1;
    // A screen narrower than the panel or lower than the strips leaves no view rather than a
    // view size wrapped round to tens of thousands of pixels.
    int w = sw > PANEL_WIDTH ? (sw - PANEL_WIDTH) & ~3 : 0;
    int h = sh > 100 ? sh - 100 : 0;

    screenLayout.screenWidth = uint16_t(sw);
    screenLayout.screenHeight = uint16_t(sh);
    screenLayout.viewWidth = uint16_t(w);
    screenLayout.viewHeight = uint16_t(h);
    screenLayout.clipX = float(w - 3);
    screenLayout.clipY = float(h - 3);

    viewTransform.screenCentre[0] = w / 2;
    viewTransform.screenCentre[1] = h / 2;
    viewTransform.screenCentre[2] = 0;
    viewTransform.screenCentre[3] = 0;
    viewTransform.zoomScale = float(h / 2);

    triangulationArea.x1 = 7.0f;
    triangulationArea.y1 = 7.0f;
    triangulationArea.x2 = float(w - 7);
    triangulationArea.y2 = float(h - 7);
}

bool AllocateScreenBuffers()
{
    ReleaseScreenBuffers();
    const size_t w = screenLayout.viewWidth;
    const size_t h = screenLayout.viewHeight;
    const size_t pixels = w * h;

    ScreenBuffers& b = screenBuffers;
    bool ok = pixels != 0;
    auto take = [&ok](size_t bytes) -> void* {
        if (!ok) return nullptr;
        void* block = PlatformAllocate(bytes);
        if (!block) ok = false;
        return block;
    };
    // The order of the start-up table; the FrameBuffer comes last, as the bitmap section did.
    b.areaHandleMap = static_cast<uint8_t*>(take(pixels / 4 + 200));
    b.furLayers = static_cast<uint8_t*>(take(FUR_LAYERS_BYTES));
    b.coverageCounts = static_cast<uint8_t*>(take(pixels));
    b.secondDepthBuffer = static_cast<uint32_t*>(take(pixels * 4));
    b.depthBuffer = static_cast<uint32_t*>(take(pixels * 16));
    b.pickMap = static_cast<uint32_t*>(take(pixels * 4));
    b.shadowLayer = static_cast<uint8_t*>(take(pixels * 4));
    b.longPipePoints = static_cast<uint8_t*>(take(LONG_PIPE_POINT_BYTES));
    b.frameBuffer = static_cast<uint32_t*>(take(pixels * 4));

    if (!ok) {
        ReleaseScreenBuffers();
        PlatformMessageBox(MEMORY_FAIL_MESSAGE, true);
        return false;
    }
    return true;
}

void ReleaseScreenBuffers()
{
    ScreenBuffers& b = screenBuffers;
    void* blocks[] = {b.areaHandleMap, b.furLayers,   b.coverageCounts, b.secondDepthBuffer, b.depthBuffer,
                      b.pickMap,       b.shadowLayer, b.longPipePoints, b.frameBuffer};
    for (void* block : blocks)
        if (block) PlatformRelease(block);
    b = ScreenBuffers{};
}
