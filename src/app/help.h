// The one table of keys and buttons that --help prints and the help overlay shows in the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// One line of the table: the keys that reach it, the button's label (empty for a key of its
// own) and what it does or which options it steps through. A row without keys is a heading.
struct HelpRow {
    const char* keys;
    const char* button;
    const char* meaning;
};
extern const HelpRow HELP_ROWS[];
extern const int HELP_ROW_COUNT;

// The table as text lines, the same for the terminal and the window.
std::vector<std::string> HelpLines();

// F10 shows and hides the overlay; Escape while it shows only hides it.
constexpr uint16_t HELP_KEY = VK_F1_KEY + 9;

// The overlay's own bitmap, laid out anew for the screen each time it is shown. It lies over the
// presented view (on a small screen over the panel too) only while shown and is never drawn into
// the FrameBuffer, so the pictures of the view stay as they are.
struct HelpOverlay {
    bool shown = false;
    int x = 0, y = 0, width = 0, height = 0;  // window rectangle
    std::vector<uint32_t> bitmap;
};
extern HelpOverlay helpOverlay;

// The key handling's first step: true when the key belonged to the help (F10 always, Escape
// while the help shows) and nothing else may see it.
bool HelpOverlayKey(uint16_t key);
// The MainLoop's turn of the overlay: copies it over the freshly presented view while shown.
void PresentHelpOverlay();
