// The flat-shaded triangle with float depth over a whole target, for the float-depth mode and face-index pictures.
#include <cstdint>

#include "raster/pixel_lanes_rules.h"
#include "raster/raster.h"
#include "raster/spans.h"

namespace {

struct FloatDepthPixels {
    uint32_t colour;

    void operator()(uint32_t* pixels, float* depths, int32_t count, FloatDepthValues at,
                    const FloatDepthValues& step) const
    {
        FloatDepthGroups<BaselineLanes>(pixels, depths, count, at.lane[0], step.lane[0], colour);
    }
};

}  // namespace

void FlatSpanFloatDepth(uint32_t* frameRow, float* depthRow, const SpanRange& range, const FloatDepthValues& left,
                        const FloatDepthValues& right, uint32_t colour)
{
    WalkSpan<FloatDepthAttributes>(frameRow, depthRow, range, left, right, FloatDepthPixels{colour});
}

void FlatTriangleFloatDepth(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc, uint32_t colour,
                            uint32_t width, uint32_t height, uint32_t* colourTarget, float* depthTarget)
{
    using Vertex = FloatDepthAttributes::Vertex;
    Vertex va = {ScreenX(a), ScreenY(a), {{za}}};
    Vertex vb = {ScreenX(b), ScreenY(b), {{zb}}};
    Vertex vc = {ScreenX(c), ScreenY(c), {{zc}}};
    // Only triangles wholly above or wholly left of the target are skipped early; the rest is
    // cut to the target row by row.
    if ((va.y < 0 && vb.y < 0 && vc.y < 0) || (va.x < 0 && vb.x < 0 && vc.x < 0)) return;
    SortByRow(va, vb, vc);
    const int32_t w = width > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(width);
    const int32_t h = height > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(height);
    WalkInLimits<FloatDepthAttributes>(va, vb, vc, RasterLimits{0, h, 0, w}, colourTarget, depthTarget, w,
                                       FloatDepthPixels{colour});
}
