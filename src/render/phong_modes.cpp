// The face loops of the Phong modes 15 and 16: every face with its view normals and float depths.
#include "render/phong_modes.h"
#include "render/lit_faces.h"

void DrawPhongFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    float* depth = reinterpret_cast<float*>(view.depthBuffer);
    // Cleared with the far depth every frame and written by nothing in this mode.
    const float* second = reinterpret_cast<const float*>(frame.buffers.secondDepthBuffer);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        PhongTriangle(a, b, c, band, PHONG_BASE_COLOUR, second, frame.lights.pixelLights, view.frameBuffer, depth,
                      view.width);
    });
}

void DrawPhongTextureFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    float* depth = reinterpret_cast<float*>(view.depthBuffer);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        PhongBilinearTriangle(a, b, c, band, frame.maps.texture, frame.lights.pixelLights, view.frameBuffer, depth,
                              view.width);
    });
}
