// The StatusText of long mesh operations, shown in the strip above the view.
#include "app/app.h"
#include "scene/vector.h"

namespace {

constexpr int STATUS_WIDTH = 500;
constexpr int STATUS_HEIGHT = 30;

// One bitmap for every message: only the main thread shows or clears the text.
alignas(16) uint32_t statusBitmap[STATUS_WIDTH * STATUS_HEIGHT];

}  // namespace

void ShowStatusText(const char* text)
{
    FillWords(statusBitmap, STATUS_WIDTH * STATUS_HEIGHT, 0);
    DrawText(statusBitmap, STATUS_WIDTH, STATUS_HEIGHT, 5, 5, text);
    PlatformCopyPixels(statusBitmap, STATUS_WIDTH, STATUS_HEIGHT, 5, 5);
}

void ClearStatusStrip()
{
    PlatformFillRect(0, 0, 0, screenLayout.viewWidth, STATUS_STRIP_HEIGHT);
}
