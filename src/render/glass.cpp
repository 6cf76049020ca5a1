// The glass modes 17 and 18: the depth pre-pass over all faces in runs of rows, then the face loops of the workers.
#include "render/glass.h"
#include "render/lit_faces.h"

void GlassPrepass(FrameContext& frame) { RunDepthPrepass(frame, GlassDepthPrepass); }

// The workers only read the pre-pass depths.
void DrawGlassFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* depth = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawGlassTriangle(a, b, c, band, frame.lights.pixelLights, view.frameBuffer, depth, view.width);
    });
}

void DrawGlassTextureFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* depth = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawGlassTexturedTriangle(a, b, c, band, frame.maps.texture, frame.lights.pixelLights, view.frameBuffer, depth,
                                  view.width);
    });
}
