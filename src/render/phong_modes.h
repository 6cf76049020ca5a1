// The Phong modes 15 and 16: every face with its view normals and float depths, inside the quadrant.
#pragma once

#include "render/modes.h"

void DrawPhongFaces(const FrameContext& frame, RasterBand band);
void DrawPhongTextureFaces(const FrameContext& frame, RasterBand band);
