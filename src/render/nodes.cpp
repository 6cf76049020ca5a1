// Mode 14, "Nodes of object": every vertex as one white pixel, without depth.
#include "render/nodes.h"

void DrawNodes(const Vec3f* viewVertices, uint32_t count, uint32_t* frameBuffer, uint32_t width, uint32_t height)
{
    for (uint32_t i = 0; i < count; ++i) {
        const ScreenPoint p = lanes::PackRoundedXY(lanes::Load(viewVertices[i]));
        // As unsigned values negative columns and rows fall outside too.
        const uint32_t x = uint32_t(int32_t(ScreenX(p)));
        const uint32_t y = uint32_t(int32_t(ScreenY(p)));
        if (x < width && y < height) frameBuffer[size_t(y) * width + x] = NODE_COLOUR;
    }
}

void DrawNodeVertices(const FrameContext& frame, RasterBand)
{
    const ViewTargets& view = frame.targets;
    DrawNodes(frame.mesh.viewVertices, frame.mesh.vertexCount, view.frameBuffer, view.width, view.height);
}
