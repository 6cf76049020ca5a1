// The screen's layout and its buffers, and the text glyphs the panels and the strip are drawn with.
#pragma once

#include <cstdint>

#include "render/render.h"

// ---- Screen layout -----------------------------------------------------------------------

constexpr int PANEL_WIDTH = 400;
constexpr int PANEL_HEIGHT = 250;
constexpr int STATUS_STRIP_HEIGHT = 30;

// Sets screenLayout (lowest bits cleared) and the values derived from it (screenCentre,
// zoomScale, the clip limits, the triangulation area).
void ComputeLayout(int screenWidth, int screenHeight);
// Allocates the buffers above for the current layout; false (after a message) on failure.
bool AllocateScreenBuffers();
void ReleaseScreenBuffers();

// ---- Text primitives (the span, line and rectangle primitives are in raster/raster.h) ---------

// White 8x16 glyphs of PanelFont; font bits of 1 leave the target unchanged.
void DrawText(uint32_t* target, int width, int height, int x, int y, const char* text);
// The same glyphs in any ink colour, for the mode title (black on white).
void DrawTextInk(uint32_t* target, int width, int height, int x, int y, const char* text, int length, uint32_t ink);

// 256 glyphs of 8x16, code page 437 (derived from Terminus Font); layout in font.cpp.
extern const uint8_t PanelFont[4096];
