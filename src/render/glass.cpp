// The glass modes 17 and 18: the depth pre-pass over all faces on the frame thread, then the face loops of the workers.
#include "render/lit_faces.h"
#include "render/modes.h"
#include "scene/lights.h"
#include "scene/textures.h"

void GlassPrepass(FrameContext& frame)
{
    const ViewTargets& view = frame.targets;
    float* depth = reinterpret_cast<float*>(view.depthBuffer);
    const SceneMesh& mesh = frame.mesh;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const FaceHandOver h = FormFace(mesh.viewVertices, mesh.faces[f]);
        GlassDepthPrepass(h.a.point, h.b.point, h.c.point, h.a.floatDepth, h.b.floatDepth, h.c.floatDepth, depth,
                          view.width, view.height);
    }
}

// The workers only read the pre-pass depths.
void DrawGlassFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* depth = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame.mesh, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawGlassTriangle(a, b, c, band, sceneLights.pixelLights, view.frameBuffer, depth, view.width);
    });
}

void DrawGlassTextureFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* depth = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame.mesh, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawGlassTexturedTriangle(a, b, c, band, Texture, sceneLights.pixelLights, view.frameBuffer, depth, view.width);
    });
}
