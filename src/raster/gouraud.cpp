// The Gouraud-shaded triangle: a colour interpolated between the corners, 24.8 integer depth.
#include <cstdint>

#include "raster/channels.h"
#include "raster/raster.h"
#include "raster/spans.h"

namespace {

// The depth test of every pixel, with blue, green and red stepped together as one vector of 24.8
// integers and packed, each channel clamped to 0 .. 255, only where the pixel is written.
struct GouraudPixels {
    void operator()(uint32_t* pixels, int32_t* depths, int32_t count, GouraudValues at, const GouraudValues& step) const
    {
        auto colourOf = [](const GouraudValues& v) {
            return channels::Make(v.lane[GOURAUD_RED], v.lane[GOURAUD_GREEN], v.lane[GOURAUD_BLUE]);
        };
        int32_t z = at.lane[GOURAUD_Z];
        const int32_t dz = step.lane[GOURAUD_Z];
        channels::Channels colour = colourOf(at);
        const channels::Channels dColour = colourOf(step);
        for (int32_t i = 0; i < count; ++i) {
            if (z < depths[i]) {
                depths[i] = z;
                pixels[i] = channels::Pack(colour);
            }
            z += dz;
            colour = channels::Add(colour, dColour);
        }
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
