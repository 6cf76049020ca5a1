// The glass modes 17 and 18: the depth pre-pass over all faces on the frame thread, then the face loops of the workers.
#include "render/lit_faces.h"
#include "render/modes.h"
#include "scene/lights.h"
#include "scene/textures.h"

namespace {

void KeepNearestDepth(const FrameContext& frame, const CornerHandOver& a, const CornerHandOver& b,
                      const CornerHandOver& c, int32_t rowMin, int32_t rowMax)
{
    const ViewTargets& view = frame.targets;
    GlassDepthPrepass(a.point, b.point, c.point, a.floatDepth, b.floatDepth, c.floatDepth,
                      reinterpret_cast<float*>(view.depthBuffer), view.width, view.height, rowMin, rowMax);
}

}  // namespace

void GlassPrepass(FrameContext& frame) { RunDepthPrepass(frame, KeepNearestDepth); }

// The workers only read the pre-pass depths.
void DrawGlassFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* depth = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawGlassTriangle(a, b, c, band, sceneLights.pixelLights, view.frameBuffer, depth, view.width);
    });
}

void DrawGlassTextureFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* depth = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawGlassTexturedTriangle(a, b, c, band, Texture, sceneLights.pixelLights, view.frameBuffer, depth, view.width);
    });
}
