// The Gouraud-shaded triangle: a colour interpolated between the corners, 24.8 integer depth.
#include <cstdint>

#include "raster/pixel_lanes_rules.h"
#include "raster/raster.h"
#include "raster/spans.h"

namespace {

// The depth test of every pixel, its channels in 24.8 packed with each clamped to 0 .. 255.
struct GouraudPixels {
    void operator()(uint32_t* pixels, int32_t* depths, int32_t count, GouraudValues at, const GouraudValues& step) const
    {
        GouraudSpanPixels<BaselineLanes>(pixels, depths, count, at.lane, step.lane);
    }
};

}  // namespace

void GouraudSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const GouraudValues& left,
                 const GouraudValues& right)
{
    WalkSpan<GouraudAttributes>(frameRow, depthRow, range, left, right, GouraudPixels{});
}

namespace {

// The corners with their channels (unsigned 16-bit) and depth (signed).
using GouraudVertex = GouraudAttributes::Vertex;
RASTER_INLINE GouraudVertex VertexOf(ScreenPoint p, ShadedCorner s)
{
    return {ScreenX(p), ScreenY(p), {{s.z, s.blue, s.green, s.red}}};
}
RASTER_INLINE void DrawGouraud(const GouraudVertex& a, const GouraudVertex& b, const GouraudVertex& c, RasterBand band,
                               uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    WalkInBand<GouraudAttributes>(a, b, c, band, EarlySkip::ROWS, frameBuffer, depthBuffer, width, GouraudPixels{});
}

}  // namespace

void GouraudTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, ShadedCorner ca, ShadedCorner cb, ShadedCorner cc,
                     RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    DrawGouraud(VertexOf(a, ca), VertexOf(b, cb), VertexOf(c, cc), band, frameBuffer, depthBuffer, width);
}

void GouraudTriangles(const PackedShadedFace* faces, uint32_t count, CornerOrder order, RasterBand band,
                      uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    // One loop with the walk inlined: a dense mesh's faces are too small to pay for a call each.
    auto vertex = [](const PackedShadedFace& f, int k) RASTER_INLINE_LAMBDA {
        const uint32_t t = f.texels[k];
        return VertexOf(f.points[k],
                        {uint16_t(t & 0xFF), uint16_t((t >> 8) & 0xFF), uint16_t((t >> 16) & 0xFF), f.depths[k]});
    };
    for (uint32_t i = 0; i < count; ++i) {
        const PackedShadedFace& f = faces[i];
        if (order == CornerOrder::ABC)
            DrawGouraud(vertex(f, 0), vertex(f, 1), vertex(f, 2), band, frameBuffer, depthBuffer, width);
        else
            DrawGouraud(vertex(f, 2), vertex(f, 1), vertex(f, 0), band, frameBuffer, depthBuffer, width);
    }
}
