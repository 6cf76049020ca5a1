// The line modes 9, 11, 12 and 13: every edge of the edge list to the mode's line routine, over the whole view.
#pragma once

#include "render/modes.h"

constexpr uint32_t PLAIN_LINE_COLOUR = 0x0000FF00;

void DrawShadedLines(const FrameContext& frame, RasterBand band);
void DrawEnvironmentLines(const FrameContext& frame, RasterBand band);
void DrawTexturedLines(const FrameContext& frame, RasterBand band);
void DrawPlainLines(const FrameContext& frame, RasterBand band);
