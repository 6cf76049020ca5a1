// The added-object panel: three draggable handles whose pixels double as their own hit map.
#include "app/app.h"
#include "render/render.h"
#include "scene/fill.h"
#include "scene/vector.h"

namespace {

// The top byte of every pixel is the hit map (the window copy ignores it): 0xFF is background.
constexpr uint32_t ADDED_PANEL_BACKGROUND = 0xFF1F1F1F;

int ClampHandle(int v) { return v < 5 ? 5 : (v > 395 ? 395 : v); }

// A 5x5 square left of and centred on the handle point; clamping keeps it inside the panel
// however far the handle value was dragged.
void DrawHandle(uint32_t* bitmap, int handle, int px, int py, uint32_t colour)
{
    px = ClampHandle(px);
    py = ClampHandle(py);
    const uint32_t value = (uint32_t(handle) << 24) | colour;
    for (int y = py - 2; y <= py + 2; ++y)
        for (int x = px - 5; x <= px - 1; ++x) bitmap[y * ADDED_PANEL_SIZE + x] = value;
}

}  // namespace

void DrawAddedObjectPanel(ControlPanel& panel)
{
    uint32_t* bitmap = panel.addedObjectBitmap;
    FillWords(bitmap, ADDED_PANEL_SIZE * ADDED_PANEL_SIZE, ADDED_PANEL_BACKGROUND);
    DrawHandle(bitmap, HANDLE_OFFSET_XY, viewTransform.addedObjectOffset[0], viewTransform.addedObjectOffset[1],
               0x0000FFFF);
    DrawHandle(bitmap, HANDLE_OFFSET_Z, 5, viewTransform.addedObjectOffset[2], 0x00FF00FF);
    DrawHandle(bitmap, HANDLE_SCALE, 390, viewTransform.addedObjectScale, 0x00FFFF00);
}

int AddedObjectPanelHit(const ControlPanel& panel, int16_t x, int16_t y)
{
    const int px = x - AddedPanelLeft();
    const int py = y - AddedPanelTop();
    if (px < 0 || px >= ADDED_PANEL_SIZE || py < 0 || py >= ADDED_PANEL_SIZE) return HANDLE_NONE;
    const uint32_t handle = panel.addedObjectBitmap[py * ADDED_PANEL_SIZE + px] >> 24;
    return handle >= HANDLE_OFFSET_XY && handle <= HANDLE_SCALE ? int(handle) : HANDLE_NONE;
}

void ShowAddedObjectPanel()
{
    DrawAddedObjectPanel(controlPanel);
    PlatformCopyPixels(controlPanel.addedObjectBitmap, ADDED_PANEL_SIZE, ADDED_PANEL_SIZE, AddedPanelLeft(),
                       AddedPanelTop());
}
