// The status strip's texts and the statistics panel.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/geometry.h"
#include "scene/scene.h"

// ---- Status text and statistics ----------------------------------------------------------

// Shows a progress message at (5, 5) of the status strip until ClearStatusStrip.
void ShowStatusText(const char* text);
// Paints the strip above the view black.
void ClearStatusStrip();
// A short note in the strip, over the mode title, until the next status text or for seconds.
void ShowTimedStatusText(const char* text, double seconds);
// The note's text while it is shown (its time not yet seen to be up), else empty.
std::string TimedStatusText();
// The MainLoop's turn of the note: true while it covers the title (drawn again); once its time
// is up the strip is cleared and the result is false.
bool PresentTimedStatusText();
// The status strip as the mesh tools' progress report.
inline Progress StatusProgress() { return {ShowStatusText, ClearStatusStrip}; }

constexpr int STATS_PANEL_WIDTH = 400;
constexpr int STATS_PANEL_HEIGHT = 110;
// The statistics panel's own bitmap, 400x110 top-down.
alignas(16) extern uint32_t StatsBitmap[STATS_PANEL_WIDTH * STATS_PANEL_HEIGHT];
// Draws the unique-edge, face and vertex counts into StatsBitmap and copies it to the window
// under the control panel, at (view width, 250).
void DrawStatsPanel(const SceneMesh& mesh);
