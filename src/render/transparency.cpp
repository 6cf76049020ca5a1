// The weighted-transparency mode: the four nearest depths of every pixel in runs of rows, then every face's weighted layers on the workers.
#include "render/transparency.h"
#include "render/lit_faces.h"

void WeightedPrepass(FrameContext& frame) { RunDepthPrepass(frame, WeightedDepthPrepass); }

// The workers only read the nearest depths.
void DrawWeightedFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* nearest = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawWeightedTriangle(a, b, c, band, nearest, frame.maps.texture, frame.lights.pixelLights, view.frameBuffer,
                             view.width, view.height);
    });
}
