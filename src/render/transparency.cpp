// The weighted-transparency mode: the four nearest depths of every pixel in runs of rows, then every face's weighted layers on the workers.
#include "render/lit_faces.h"
#include "render/modes.h"
#include "scene/lights.h"
#include "scene/textures.h"

void WeightedPrepass(FrameContext& frame) { RunDepthPrepass(frame, WeightedDepthPrepass); }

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
