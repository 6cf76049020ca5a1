// The Gouraud-shaded triangle: a colour interpolated between the corners, 24.8 integer depth.
#include <cstdint>

#include "raster/channels.h"
#include "raster/raster.h"
#include "raster/spans.h"

namespace {

// Blue, green and red of the pixel's 24.8 channels, each clamped to 0 .. 255.
struct GouraudColour {
    uint32_t operator()(const GouraudValues& at) const
    {
        return channels::Pack(channels::Make(at.lane[GOURAUD_RED], at.lane[GOURAUD_GREEN], at.lane[GOURAUD_BLUE]));
    }
};

}  // namespace

void GouraudSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const GouraudValues& left,
                 const GouraudValues& right)
{
    WalkSpan<GouraudAttributes>(frameRow, depthRow, range, left, right, DepthTested<GouraudColour>{});
}

void GouraudTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, ShadedCorner ca, ShadedCorner cb,
                     ShadedCorner cc, RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    // The channels are unsigned 16-bit, the depth signed.
    auto vertex = [](ScreenPoint p, ShadedCorner s) {
        return GouraudAttributes::Vertex{ScreenX(p), ScreenY(p), {{s.z, s.blue, s.green, s.red}}};
    };
    WalkInBand<GouraudAttributes>(vertex(a, ca), vertex(b, cb), vertex(c, cc), band, EarlySkip::ROWS, frameBuffer,
                                  depthBuffer, width, DepthTested<GouraudColour>{});
}
