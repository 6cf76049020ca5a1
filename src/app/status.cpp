// The StatusText of long mesh operations, shown in the strip above the view, and the short
// notes ("Saved object.3ds and object.asc") that stay there for a moment.
#include <string>

#include "app/app.h"
#include "scene/fill.h"
#include "scene/vector.h"

namespace {

constexpr int STATUS_WIDTH = 500;
constexpr int STATUS_HEIGHT = 30;
// A note stays inside the strip, beside nothing but the title it covers: 25 rows from (5, 5).
constexpr int NOTE_HEIGHT = STATUS_STRIP_HEIGHT - 5;

// One bitmap for every message: only the main thread shows or clears the text.
alignas(16) uint32_t statusBitmap[STATUS_WIDTH * STATUS_HEIGHT];

struct TimedNote {
    bool shown = false;
    double until = 0;
    int width = 0;  // the note's pitch: no wider than the strip leaves
    std::string text;
    alignas(16) uint32_t bitmap[STATUS_WIDTH * NOTE_HEIGHT];
};
TimedNote timedNote;

}  // namespace

void ShowStatusText(const char* text)
{
    timedNote.shown = false;
    FillWords(statusBitmap, STATUS_WIDTH * STATUS_HEIGHT, 0);
    DrawText(statusBitmap, STATUS_WIDTH, STATUS_HEIGHT, 5, 5, text);
    PlatformCopyPixels(statusBitmap, STATUS_WIDTH, STATUS_HEIGHT, 5, 5);
}

void ClearStatusStrip()
{
    timedNote.shown = false;
    PlatformFillRect(0, 0, 0, screenLayout.viewWidth, STATUS_STRIP_HEIGHT);
}

void ShowTimedStatusText(const char* text, double seconds)
{
    int width = int(screenLayout.viewWidth) - 5;
    if (width > STATUS_WIDTH) width = STATUS_WIDTH;
    if (width <= 0) return;
    timedNote.width = width;
    FillWords(timedNote.bitmap, uint32_t(width * NOTE_HEIGHT), 0);
    // The text's glyphs end inside the bitmap: notes are short, the bitmap 25 rows high.
    DrawText(timedNote.bitmap, width, NOTE_HEIGHT, 5, 5, text);
    timedNote.until = PlatformSeconds() + seconds;
    timedNote.shown = true;
    timedNote.text = text;
    PlatformCopyPixels(timedNote.bitmap, width, NOTE_HEIGHT, 5, 5);
}

std::string TimedStatusText() { return timedNote.shown ? timedNote.text : std::string(); }

bool PresentTimedStatusText()
{
    if (!timedNote.shown) return false;
    if (PlatformSeconds() >= timedNote.until) {
        ClearStatusStrip();
        return false;
    }
    PlatformCopyPixels(timedNote.bitmap, timedNote.width, NOTE_HEIGHT, 5, 5);
    return true;
}
