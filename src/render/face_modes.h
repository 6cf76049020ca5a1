// The triangle modes 1 to 8 and 10: every face handed to the mode's rasteriser with the corner attributes it reads.
#pragma once

#include "render/modes.h"

// Modes 1 to 8: every face to the mode's triangle rasteriser inside the band.
void DrawFlatFaces(const FrameContext& frame, RasterBand band);
void DrawGouraudFaces(const FrameContext& frame, RasterBand band);
void DrawEnvironmentFaces(const FrameContext& frame, RasterBand band);
void DrawBumpFaces(const FrameContext& frame, RasterBand band);
void DrawTextureFaces(const FrameContext& frame, RasterBand band);
void DrawGouraudTextureFaces(const FrameContext& frame, RasterBand band);
void DrawDoubleTextureFaces(const FrameContext& frame, RasterBand band);
void DrawBumpTextureFaces(const FrameContext& frame, RasterBand band);
// Mode 10: every face to the float-depth flat rasteriser over the whole view.
void DrawFlatFloatDepthFaces(const FrameContext& frame, RasterBand band);
// The shadow mode's faces: the Gouraud rasteriser with the spot-lit corners, handed over c, b, a.
void DrawSpotFaces(const FrameContext& frame, RasterBand band);
