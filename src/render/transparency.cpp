// The weighted-transparency mode: the four nearest depths of every pixel in bands of rows, then every face's weighted layers on the workers.
#include "render/lit_faces.h"
#include "render/modes.h"
#include "scene/lights.h"
#include "scene/textures.h"

namespace {

void WeightedPrepassRows(void* context, int, uint32_t rowMin, uint32_t rowMax)
{
    const FrameContext& frame = *static_cast<const FrameContext*>(context);
    const ViewTargets& view = frame.targets;
    float* nearest = reinterpret_cast<float*>(view.depthBuffer);
    const SceneMesh& mesh = frame.mesh;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const FaceHandOver h = FormFace(mesh.viewVertices, mesh.faces[f]);
        WeightedDepthPrepass(h.a.point, h.b.point, h.c.point, h.a.floatDepth, h.b.floatDepth, h.c.floatDepth, nearest,
                             view.width, view.height, int32_t(rowMin), int32_t(rowMax));
    }
}

}  // namespace

void WeightedPrepass(FrameContext& frame) { RunInRanges(frame.targets.height, WeightedPrepassRows, &frame); }

// The workers only read the nearest depths.
void DrawWeightedFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* nearest = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame.mesh, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawWeightedTriangle(a, b, c, band, nearest, Texture, sceneLights.pixelLights, view.frameBuffer, view.width,
                             view.height);
    });
}
