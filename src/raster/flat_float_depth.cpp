// The flat-shaded triangle with float depth over a whole target, for the float-depth mode and face-index pictures.
#include <cstddef>

#include "raster/raster.h"
#include "raster/triangle_setup.h"

namespace {

struct FloatDepthVertex {
    int32_t x, y;
    float z;
};

struct FloatDepthCursor {
    int32_t x;  // 24.8: value * 256
    float z;
};

struct FloatDepthRules {
    using Vertex = FloatDepthVertex;
    using Cursor = FloatDepthCursor;
    static constexpr int COLUMN_SHIFT = 8;

    uint32_t* colourTarget;
    float* depthTarget;
    int32_t width;
    uint32_t colour;

    Cursor Start(const Vertex& v) const { return {v.x * 256, v.z}; }
    Cursor Step(const Vertex& from, const Vertex& to, int32_t dy) const
    {
        return {TruncatedStep(to.x - from.x, 256, dy), (to.z - from.z) / float(dy)};
    }
    void Advance(Cursor& cursor, const Cursor& step) const
    {
        cursor.x += step.x;
        cursor.z += step.z;
    }
    void Span(int32_t y, const SpanRange& range, const Cursor& left, const Cursor& right) const
    {
        float dz = (right.z - left.z) / float(range.length);
        float z = left.z;
        if (range.skipped > 0) z += dz * float(range.skipped);
        size_t first = size_t(y) * size_t(width) + size_t(range.x1);
        FlatSpanFloatDepth(colourTarget + first, depthTarget + first, range.x2 - range.x1, z, dz, colour);
    }
};

}  // namespace

void FlatSpanFloatDepth(uint32_t* pixels, float* depths, int32_t count, float z, float dz, uint32_t colour)
{
    // Groups from the first pixel whatever its alignment; every group adds 4 * dz to each lane.
    raster_lanes::Depth4f lanes = raster_lanes::Ramp4(z, dz);
    const float dz4 = 4.0f * dz;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        raster_lanes::DepthGroup4(pixels + i, depths + i, lanes, colour);
        lanes = raster_lanes::Add4(lanes, dz4);
    }
    // The last one to three pixels take lanes 0..2 of the group that would have come next.
    for (int lane = 0; i < count; ++i, ++lane) {
        float zi = raster_lanes::Lane(lanes, lane);
        if (zi < depths[i]) {
            depths[i] = zi;
            pixels[i] = colour;
        }
    }
}

void FlatTriangleFloatDepth(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc,
                            uint32_t colour, uint32_t width, uint32_t height, uint32_t* colourTarget,
                            float* depthTarget)
{
    FloatDepthVertex va = {ScreenX(a), ScreenY(a), za};
    FloatDepthVertex vb = {ScreenX(b), ScreenY(b), zb};
    FloatDepthVertex vc = {ScreenX(c), ScreenY(c), zc};
    // Only triangles wholly above or wholly left of the target are skipped early; the rest is
    // cut to the target row by row.
    if ((va.y < 0 && vb.y < 0 && vc.y < 0) || (va.x < 0 && vb.x < 0 && vc.x < 0)) return;
    SortByRow(va, vb, vc);
    int32_t w = width > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(width);
    int32_t h = height > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(height);
    FloatDepthRules rules = {colourTarget, depthTarget, w, colour};
    EdgeWalk(va, vb, vc, RasterLimits{0, h, 0, w}, rules);
}
