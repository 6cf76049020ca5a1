// The table of keys and buttons, printed by --help and shown over the view by F10.
#include "app/help.h"

#include <algorithm>
#include <cstdio>

#include "app/app.h"
#include "app/options.h"
#include "platform/window_picture.h"
#include "scene/fill.h"

HelpOverlay helpOverlay;

// In the panel's order, then the keys of no button. A line stays within 58 characters so that two
// columns of the overlay fit beside each other over the view of a 1366x768 screen.
const HelpRow HELP_ROWS[] = {
    {nullptr, nullptr, "Buttons and their keys (a click or the key cycles one):"},
    {"F12", "rotary", "turn about y, x, z, cust (drag)"},
    {"F1", "mot. blur", "on, off"},
    {"F3, keypad +", "zoom in", "also the wheel away from you"},
    {"F4, keypad -", "zoom out", "also the wheel towards you"},
    {"F5", "tex. mapp.", "planar xy, xz, yz, spherical"},
    {"Tab", "ran. light", "new random lights"},
    {"Space", "dr. model", "next of the 22 drawing modes"},
    {"F6", "bumps", "random, or from the texture"},
    {"F7", "texture", "stripes, xor pattern, plain"},
    {"F8", "save obj.", "object.asc and object.3ds here"},
    {"F11", "run / stop", "stop, run"},
    {"F9", "(blank)", "no command"},
    {"D", "do displ.", "displace along the normals"},
    {"T", "do triang.", "1-to-4 split inside the area"},
    {"F2", "cur object", "the file, heart, tetrahedron"},
    {"U", "rand. shd.", "new spot light and direction"},
    {"V", "edit mesh.", "off, vertices, faces, edges"},
    {"W", "set t.area", "on, off: the area's corners"},
    {"C", "set t. col", "white, black: displacement key"},
    {"F", "dsp factor", "1 to 4: the displacement depth"},
    {"B", "bezier sr.", "off, teapot, teacup, teaspoon"},
    {"A", "set ap tol", "1 to 7: Rm red ver's tolerance"},
    {"E", "b.der.edit", "on, off: drag control points"},
    {"mouse", "t&d wh|pos", "whole, positive"},
    {"S", "speed", "idle (3 ms pause), full"},
    {"H", "Rm unu ver", "remove unused vertices"},
    {"P", "Long pipe", "off, edit, calc"},
    {"I", "Lp segs cn", "2, 4, 8, 11 segments"},
    {"mouse", "Lp Bez/Bsp", "Bezier, B-spline"},
    {"mouse", "Lp quality", "1 to 4"},
    {"mouse", "NextM edit", "on, off: place an added object"},
    {"Q", "Rm red ver", "remove redundant vertices"},
    {"O", "Draw norm.", "off, faces, vertices"},
    {"R", "Norm. care", "off, on"},
    {"mouse", "Rm ins fac", "remove inside faces"},
    {nullptr, nullptr, "Other keys and the mouse:"},
    {"N", "", "replace the object by a file"},
    {"M", "", "add a file to the object"},
    {"X", "", "load a 512x512 RAW texture"},
    {"Home", "", "back to the fitted view"},
    {"Print Screen", "", "the window as quorvane-*.png"},
    {"Ctrl+Z", "", "undo the object's last change"},
    {"Ctrl+Y", "", "redo it (Ctrl+Shift+Z too)"},
    {"Ctrl+S", "", "save as: a name, any format"},
    {"F10", "", "this help (Escape hides it too)"},
    {"Escape", "", "quit (Ctrl+Q too)"},
    {"wheel", "", "zoom in and out"},
    {"drop files", "", "the first replaces, others add"},
    {"right drag", "", "slides the texture"},
};
const int HELP_ROW_COUNT = int(sizeof HELP_ROWS / sizeof HELP_ROWS[0]);

std::vector<std::string> HelpLines()
{
    std::vector<std::string> lines;
    for (const HelpRow& row : HELP_ROWS) {
        if (!row.keys) {
            lines.push_back(row.meaning);
            continue;
        }
        char line[160];
        std::snprintf(line, sizeof line, "  %-13s %-10s %s", row.keys, row.button, row.meaning);
        lines.push_back(line);
    }
    return lines;
}

namespace {

constexpr int GLYPH_WIDTH = 8, LINE_HEIGHT = 16;
constexpr int PADDING = 8;  // inside the outline
constexpr int COLUMN_GAP = 16;
constexpr int VIEW_MARGIN = 8;  // between the view's edges and the overlay, where there is room
constexpr uint32_t OUTLINE = 0x0000FF00;  // the panel's green

// Lays the lines out in as many columns as the view's height needs and draws them, white on
// black inside a green outline, into the overlay's bitmap. False when memory fails.
bool LayOutHelpOverlay(HelpOverlay& overlay)
{
    const std::vector<std::string> lines = HelpLines();
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int lineCount = int(lines.size());
    const int columnWidth = int(longest) * GLYPH_WIDTH;
    const int viewWidth = screenLayout.viewWidth, viewHeight = screenLayout.viewHeight;
    const int rowsRoom = std::max(1, (viewHeight - 2 * VIEW_MARGIN - 2 * PADDING) / LINE_HEIGHT);
    const int columns = (lineCount + rowsRoom - 1) / rowsRoom;
    const int rows = (lineCount + columns - 1) / columns;
    overlay.width = 2 * PADDING + columns * columnWidth + (columns - 1) * COLUMN_GAP;
    overlay.height = 2 * PADDING + rows * LINE_HEIGHT;
    // Centred over the view; a view too narrow for the columns lets them reach over the panel.
    overlay.x = std::max(0, (viewWidth - overlay.width) / 2);
    overlay.y = STATUS_STRIP_HEIGHT + std::max(0, (viewHeight - overlay.height) / 2);
    const size_t pixels = size_t(overlay.width) * size_t(overlay.height);
    if (!PlatformReserve(overlay.bitmap, pixels)) return false;
    overlay.bitmap.assign(pixels, 0);
    uint32_t* bitmap = overlay.bitmap.data();
    const int w = overlay.width, h = overlay.height;
    DrawRectangleOutline(bitmap, w, 0, 0, w - 1, h - 1, OUTLINE);
    for (int i = 0; i < lineCount; ++i) {
        const int x = PADDING + (i / rows) * (columnWidth + COLUMN_GAP);
        const int y = PADDING + (i % rows) * LINE_HEIGHT;
        DrawText(bitmap, w, h, x, y, lines[size_t(i)].c_str());
    }
    return true;
}

// What the overlay covered comes back: the view and the panel with the next frame, the rest
// (the statistics, the added-object panel, the bare window) now.
void UncoverHelpOverlay(const HelpOverlay& overlay)
{
    PlatformFillRect(WINDOW_BACKGROUND, overlay.x, overlay.y, overlay.width, overlay.height);
    DrawStatsPanel(sceneMesh);
    if (ButtonOption(BUTTON_NEXT_OBJECT_EDIT) == OPTION_ON) ShowAddedObjectPanel();
}

}  // namespace

bool HelpOverlayKey(uint16_t key)
{
    if (key == HELP_KEY && !helpOverlay.shown) {
        helpOverlay.shown = LayOutHelpOverlay(helpOverlay);
        return true;
    }
    if (key == HELP_KEY || (key == VK_ESCAPE_KEY && helpOverlay.shown)) {
        helpOverlay.shown = false;
        UncoverHelpOverlay(helpOverlay);
        return true;
    }
    return false;
}

void PresentHelpOverlay()
{
    if (helpOverlay.shown)
        PlatformCopyPixels(helpOverlay.bitmap.data(), helpOverlay.width, helpOverlay.height, helpOverlay.x,
                           helpOverlay.y);
}
