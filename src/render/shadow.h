// Mode 0, "Shadow + spot light": the backdrop, the shadows on it and the spot-lit faces.
#pragma once

#include "render/modes.h"

constexpr uint32_t SHADOW_DARKEN = 0xFFAFAFAF;  // subtracted byte by byte from a shadowed pixel
constexpr int16_t BACKDROP_DEPTH = 5500;

// The two textured triangles behind everything, rows 1 .. H - 1 and columns 1 .. W - 1, at
// BACKDROP_DEPTH, inside the band's rows; u runs down the view and v across it.
void DrawBackdrop(const ViewTargets& view, const uint32_t* texture, RasterBand band);
// A corner's shadow on the backdrop, from its view position v before the centre is added:
// t*v + (P.v)*d with d the unit direction from the spot and P the main light direction, formed
// through the rows of the 4x4 shadow matrix, rounded and moved by the centre.
ScreenPoint ShadowPoint(const Vec3f& v, const float spot[4], const float light[4], int32_t centreX, int32_t centreY);
// A vertex's colour in the spot light, from its screen position: the constant, diffuse and
// highlight colours of the light, red from its second values, green from its first, blue from
// its third; packed as a ShadingMap texel, blue in the low byte, then green, then red.
uint32_t SpotColour(const Vec3f& screenPosition, const Vec3f& normal, const ShadeLight& light, const float spot[4]);

// On the view positions before the centre is added, the shadows marked in the stencil and the
// backdrop laid on the picture, darkened under them (the backdrop is kept from frame to frame and
// drawn anew when the view or the texture changes); then in each band the kept backdrop's depth
// where the pass left it to the workers, and every face to the Gouraud rasteriser with its
// spot-lit corners (DrawSpotFaces).
void DrawBackdropAndShadows(FrameContext& frame);
void DrawShadowModeBand(const FrameContext& frame, RasterBand band);
// Gives back the kept backdrop.
void ReleaseShadowBackdrop();
