// The glass modes 17 and 18: the depth pre-pass over all faces, then every face to the glass rasterisers inside the quadrant.
#pragma once

#include "render/modes.h"

void GlassPrepass(FrameContext& frame);
void DrawGlassFaces(const FrameContext& frame, RasterBand band);
void DrawGlassTextureFaces(const FrameContext& frame, RasterBand band);
