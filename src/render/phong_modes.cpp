// The face loops of the Phong modes 15 and 16: every face with its view normals and float depths.
#include "render/phong_modes.h"
#include "raster/lit_pixels.h"
#include "render/lit_faces.h"

void DrawPhongFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    float* depth = reinterpret_cast<float*>(view.depthBuffer);
    // Cleared with the far depth every frame and written by nothing in this mode.
    const float* second = reinterpret_cast<const float*>(frame.buffers.secondDepthBuffer);
    // One list of lit-later pixels for the whole band, lit before the band is done.
    PhongFragments fragments;
    StartPhongFragments(fragments, frame.lights.pixelLights, PHONG_BASE_COLOUR);
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        PhongTriangle(a, b, c, band, second, view.frameBuffer, depth, view.width, fragments);
    });
    LightPhongFragments(fragments);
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
