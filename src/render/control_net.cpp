// The Bezier editor's share of the frame: the projected control points, the green control net and the yellow handles.
#include <cstddef>

#include "raster/handle.h"
#include "raster/raster.h"
#include "render/view_effects.h"
#include "scene/fill.h"
#include "scene/lanes.h"

namespace {

// Segment ends must lie off row 0 and column 0 and inside the view.
bool SegmentEndInside(int32_t x, int32_t y, int width, int height)
{
    return x > 0 && x <= width - 1 && y > 0 && y <= height - 1;
}

void Segment(const Vec3f& p, const Vec3f& q, uint32_t* frameBuffer, int width, int height)
{
    const int32_t x1 = RoundToInt32(p.x), y1 = RoundToInt32(p.y);
    const int32_t x2 = RoundToInt32(q.x), y2 = RoundToInt32(q.y);
    if (SegmentEndInside(x1, y1, width, height) && SegmentEndInside(x2, y2, width, height))
        DrawLine(frameBuffer, width, x1, y1, x2, y2, CONTROL_NET_COLOUR);
}

}  // namespace

void ProjectControlPoints(const ControlNet& net, const float viewMatrix[9], const int32_t screenCentre[4])
{
    const lanes::Mat3 m = lanes::LoadMatrix(viewMatrix);
    const lanes::Vec4 centre = lanes::Set(float(screenCentre[0]), float(screenCentre[1]), float(screenCentre[2]), 0.0f);
    for (uint32_t i = 0; i < net.pointCount; ++i)
        lanes::Store3(net.projected[i], lanes::Add(lanes::Transform(m, lanes::FromVec3(net.controlPoints[i])), centre));
}

void DrawControlNet(const ControlNet& net, const uint16_t patch[16], uint32_t* frameBuffer, int width, int height)
{
    const Vec3f* p = net.projected;
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 3; ++j) Segment(p[patch[4 * r + j]], p[patch[4 * r + j + 1]], frameBuffer, width, height);
    for (int k = 0; k < 12; ++k) Segment(p[patch[k]], p[patch[k + 4]], frameBuffer, width, height);
}

void DrawControlHandles(const ControlNet& net, uint32_t* frameBuffer, uint32_t* pickMap, int width, int height)
{
    // A point shared by several patches is drawn once for each of its entries.
    for (uint32_t patch = 0; patch < net.patchCount; ++patch) {
        for (int e = 0; e < 16; ++e) {
            const uint16_t index = net.patchTable[patch][e];
            const int32_t x = RoundToInt32(net.projected[index].x), y = RoundToInt32(net.projected[index].y);
            if (x > 5 && x < width - 4 && y > 5 && y < height - 4)
                DrawPickHandle(frameBuffer, pickMap, width, x, y, index + 1u);
        }
    }
}

void DrawBezierEditorOverlay(const ControlNet& net, uint32_t* frameBuffer, uint32_t* pickMap, int width, int height)
{
    FillWords(pickMap, uint32_t(size_t(width) * size_t(height)), 0);
    // The dragged point is drawn where the mouse took it, and the release reads it from here.
    if (net.dragIndex >= 0 && uint32_t(net.dragIndex) < net.pointCount) {
        Vec3f& p = net.projected[net.dragIndex];
        p.x = p.x + float(net.dragX);
        p.y = p.y + float(net.dragY);
    }
    for (uint32_t patch = 0; patch < net.patchCount; ++patch)
        DrawControlNet(net, net.patchTable[patch], frameBuffer, width, height);
    DrawControlHandles(net, frameBuffer, pickMap, width, height);
}
