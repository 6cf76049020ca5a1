// The weighted-transparency mode: the four nearest depths of every pixel in runs of rows, then every face's weighted layers on the workers.
#include "render/lit_faces.h"
#include "render/modes.h"
#include "scene/lights.h"
#include "scene/textures.h"

namespace {

void InsertNearestDepths(const FrameContext& frame, const CornerHandOver& a, const CornerHandOver& b,
                         const CornerHandOver& c, int32_t rowMin, int32_t rowMax)
{
    const ViewTargets& view = frame.targets;
    WeightedDepthPrepass(a.point, b.point, c.point, a.floatDepth, b.floatDepth, c.floatDepth,
                         reinterpret_cast<float*>(view.depthBuffer), view.width, view.height, rowMin, rowMax);
}

}  // namespace

void WeightedPrepass(FrameContext& frame) { RunDepthPrepass(frame, InsertNearestDepths); }

// The workers only read the nearest depths.
void DrawWeightedFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* nearest = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawWeightedTriangle(a, b, c, band, nearest, Texture, sceneLights.pixelLights, view.frameBuffer, view.width,
                             view.height);
    });
}
