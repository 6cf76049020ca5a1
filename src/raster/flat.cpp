// The flat-shaded triangle of the integer-depth modes: one colour, 22.10 edges and depths.
#include <cstdint>

#include "raster/depth_groups.h"
#include "raster/raster.h"
#include "raster/spans.h"

namespace {

// The flat pixel rule takes the span in groups of four: every passing lane gets its depth and
// the colour.
struct FlatPixels {
    uint32_t colour;

    void operator()(uint32_t* pixels, int32_t* depths, int32_t count, FlatValues at, const FlatValues& step) const
    {
        int32_t z = at.lane[0];
        const int32_t dz = step.lane[0];
        int32_t i = 0;
        auto single = [&] {
            if (z < depths[i]) {
                depths[i] = z;
                pixels[i] = colour;
            }
            z += dz;
            ++i;
        };
        if (count >= 4) {
            // Single pixels up to a 16-byte boundary of the frame buffer, so the groups of four
            // are aligned in both buffers.
            while ((reinterpret_cast<uintptr_t>(pixels + i) & 15) != 0) single();
            raster_lanes::Depth4i lanes = raster_lanes::Ramp4(z, dz);
            const int32_t dz4 = 4 * dz;
            for (; i + 4 <= count; i += 4) {
                raster_lanes::DepthGroup4(pixels + i, depths + i, lanes, colour);
                lanes = raster_lanes::Add4(lanes, dz4);
                z += dz4;
            }
        }
        while (i < count) single();
    }
};

}  // namespace

void FlatSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const FlatValues& left,
              const FlatValues& right, uint32_t colour)
{
    WalkSpan<FlatAttributes>(frameRow, depthRow, range, left, right, FlatPixels{colour});
}

void FlatTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, int16_t za, int16_t zb, int16_t zc, uint32_t colour,
                  RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    auto vertex = [](ScreenPoint p, int16_t z) { return FlatAttributes::Vertex{ScreenX(p), ScreenY(p), {{z}}}; };
    WalkInBand<FlatAttributes>(vertex(a, za), vertex(b, zb), vertex(c, zc), band, EarlySkip::ROWS, frameBuffer,
                               depthBuffer, width, FlatPixels{colour});
}
