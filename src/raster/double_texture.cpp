// The double-textured triangle: the texture times the environment texel, channel by channel.
#include <cstdint>

#include "raster/map_rules.h"

namespace {

struct DoubleTexel {
    // Both maps have the same pointer type, so the brace initialisers below must keep this order:
    // a swap would still compile.
    const uint32_t* environmentMap;
    const uint32_t* texture;
    uint32_t operator()(const MapValues& at) const
    {
        // The environment row comes from v, as in the plain environment mode.
        const uint32_t e = environmentMap[TexelIndex(at.lane[MAP_U], at.lane[MAP_V])];
        const uint32_t t = texture[TexelIndex(at.lane[MAP_S], at.lane[MAP_T])];
        // The OR forces the top byte to 0xFF whatever the two texels hold there, where
        // BumpTextureTexel computes that byte from them.
        return 0xFF000000u | ModulateColour(e, t);
    }
};

}  // namespace

void DoubleTextureSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MapValues& left,
                       const MapValues& right, const uint32_t* environmentMap, const uint32_t* texture)
{
    // Shades a single row from edge values the caller already has, with the same pixel rule as the
    // whole triangle.
    WalkSpan<MapAttributes>(frameRow, depthRow, range, left, right,
                            DepthTested<DoubleTexel>{{environmentMap, texture}});
}

void DoubleTextureTriangle(MapCorner a, MapCorner b, MapCorner c, RasterBand band, const uint32_t* environmentMap,
                           const uint32_t* texture, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    // Arguments go by corner: s and t pick the texture texel, u and v the environment texel.
    WalkInBand<MapAttributes>(MapVertex(a), MapVertex(b), MapVertex(c), band, EarlySkip::ROWS, frameBuffer, depthBuffer,
                              width, DepthTested<DoubleTexel>{{environmentMap, texture}});
}
