// Mode 14, "Nodes of object": every vertex as one white pixel, without depth.
#pragma once

#include "render/modes.h"

constexpr uint32_t NODE_COLOUR = 0x00FFFFFF;

// Every vertex rounded to its pixel, set white where it lies inside the view.
void DrawNodes(const Vec3f* viewVertices, uint32_t count, uint32_t* frameBuffer, uint32_t width, uint32_t height);
void DrawNodeVertices(const FrameContext& frame, RasterBand band);
