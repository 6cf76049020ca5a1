// The bump-mapped triangle: the height map's slope shifts each pixel's environment lookup.
#include <cstdint>

#include "raster/map_rules.h"

uint32_t BumpLookup(int32_t s, int32_t t, int32_t u, int32_t v, const uint8_t* bumpMap, const uint32_t* environmentMap)
{
    // Unsigned shifts: a coordinate that drifted below zero wraps far out of the map and so
    // reads black instead of borrowing a neighbour's texel.
    uint32_t i = ((uint32_t(t) >> 8) << 9) + (uint32_t(s) >> 8);
    // Neighbours come from the wrapped linear index: left of column 0 is the previous row's last
    // texel, above row 0 is row 511.
    int32_t gx = int32_t(bumpMap[(i - 1) & TEXEL_INDEX_MASK]) - int32_t(bumpMap[(i + 1) & TEXEL_INDEX_MASK]);
    int32_t gy = int32_t(bumpMap[(i - 512) & TEXEL_INDEX_MASK]) - int32_t(bumpMap[(i + 512) & TEXEL_INDEX_MASK]);
    // The environment row comes from u, the normal's x: the transpose of the plain environment mode.
    int32_t column = int32_t(uint32_t(v) >> 8) + gx;
    int32_t row = int32_t(uint32_t(u) >> 8) + gy;
    if (column < 0 || column > 511 || row < 0 || row > 511) return 0;
    return environmentMap[uint32_t(row) * 512 + uint32_t(column)];
}

namespace {

// The shifted environment texel, black included.
struct BumpTexel {
    const uint8_t* bumpMap;
    const uint32_t* environmentMap;
    uint32_t operator()(const MapValues& at) const
    {
        return BumpLookup(at.lane[MAP_S], at.lane[MAP_T], at.lane[MAP_U], at.lane[MAP_V], bumpMap, environmentMap);
    }
};

}  // namespace

void BumpSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MapValues& left,
              const MapValues& right, const uint8_t* bumpMap, const uint32_t* environmentMap)
{
    WalkSpan<MapAttributes>(frameRow, depthRow, range, left, right, DepthTested<BumpTexel>{{bumpMap, environmentMap}});
}

void BumpTriangle(MapCorner a, MapCorner b, MapCorner c, RasterBand band, const uint8_t* bumpMap,
                  const uint32_t* environmentMap, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    WalkInBand<MapAttributes>(MapVertex(a), MapVertex(b), MapVertex(c), band, EarlySkip::ROWS, frameBuffer, depthBuffer,
                              width, DepthTested<BumpTexel>{{bumpMap, environmentMap}});
}
