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

void GouraudTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, ShadedCorner ca, ShadedCorner cb, ShadedCorner cc,
                     RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    // The channels are unsigned 16-bit, the depth signed.
    auto vertex = [](ScreenPoint p, ShadedCorner s) {
        return GouraudAttributes::Vertex{ScreenX(p), ScreenY(p), {{s.z, s.blue, s.green, s.red}}};
    };
    WalkInBand<GouraudAttributes>(vertex(a, ca), vertex(b, cb), vertex(c, cc), band, EarlySkip::ROWS, frameBuffer,
                                  depthBuffer, width, GouraudPixels{});
}
