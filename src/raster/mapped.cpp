// The texture and environment mapped triangle: map texels copied whole, affine 24.8 coordinates.
#include <cstdint>

#include "raster/map_rules.h"
#include "raster/pixel_lanes_rules.h"

namespace {

// Steps truncate toward zero, so a span never runs past the coordinates of its ends; the mask
// wraps any coordinate outside the map back into it rather than reading past it.
struct MappedPixels {
    const uint32_t* map;
    void operator()(uint32_t* pixels, int32_t* depths, int32_t count, MappedValues at, const MappedValues& step) const
    {
        DepthTestedSpan<BaselineLanes>(pixels, depths, count, at.lane, step.lane, MappedTexel{map});
    }
};

bool InsideMap(int32_t coordinate) { return coordinate >= 0 && coordinate < TEXTURE_SIDE; }

}  // namespace

void MappedSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MappedValues& left,
                const MappedValues& right, const uint32_t* map)
{
    WalkSpan<MappedAttributes>(frameRow, depthRow, range, left, right, MappedPixels{map});
}

void MappedTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, TexCoord ta, TexCoord tb, TexCoord tc, int16_t za,
                    int16_t zb, int16_t zc, RasterBand band, const uint32_t* map, uint32_t* frameBuffer,
                    int32_t* depthBuffer, int width)
{
    // One corner outside the map skips the whole face, not just the pixels that would reach it.
    auto inside = [](TexCoord t) { return InsideMap(t.u) && InsideMap(t.v); };
    if (!inside(ta) || !inside(tb) || !inside(tc)) return;
    auto vertex = [](ScreenPoint p, int16_t z, TexCoord t) {
        return MappedAttributes::Vertex{ScreenX(p), ScreenY(p), {{z, t.u, t.v}}};
    };
    WalkInBand<MappedAttributes>(vertex(a, za, ta), vertex(b, zb, tb), vertex(c, zc, tc), band, EarlySkip::ROWS,
                                 frameBuffer, depthBuffer, width, MappedPixels{map});
}
