// Mode 19, "Weighted transparency": the four nearest depths of every pixel, then every face's weighted layers.
#pragma once

#include "render/modes.h"

// The four nearest depths of every pixel over all faces, in runs of rows on the pass threads that
// clear their own rows first.
void WeightedPrepass(FrameContext& frame);
// Every face's weighted layers inside the quadrant.
void DrawWeightedFaces(const FrameContext& frame, RasterBand band);
