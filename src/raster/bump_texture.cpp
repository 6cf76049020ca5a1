// The bump-mapped triangle times the texture, with every quantity stepping by 255 / dy.
#include <cstdint>

#include "raster/map_rules.h"

namespace {

struct BumpTextureTexel {
    const uint8_t* bumpMap;
    const uint32_t* environmentMap;
    const uint32_t* texture;
    uint32_t operator()(const BumpTextureValues& at) const
    {
        // A bump pushed off the environment map gives black, and black times any texel stays black.
        const uint32_t e =
            BumpLookup(at.lane[MAP_S], at.lane[MAP_T], at.lane[MAP_U], at.lane[MAP_V], bumpMap, environmentMap);
        const uint32_t t = texture[TexelIndex(at.lane[BUMP_TEXTURE_S2], at.lane[BUMP_TEXTURE_T2])];
        return ModulateColour(e, t) | ModulateByte(e, t, 24);
    }
};

// The corner with the texture's own copy (s2, t2) of the texture coordinate.
BumpTextureAttributes::Vertex BumpTextureVertex(const MapCorner& c, TexCoord second)
{
    return {ScreenX(c.point),
            ScreenY(c.point),
            {{c.z, c.texture.u, c.texture.v, c.environment.u, c.environment.v, second.u, second.v}}};
}

}  // namespace

void BumpTextureSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const BumpTextureValues& left,
                     const BumpTextureValues& right, const uint8_t* bumpMap, const uint32_t* environmentMap,
                     const uint32_t* texture)
{
    WalkSpan<BumpTextureAttributes>(frameRow, depthRow, range, left, right,
                                    DepthTested<BumpTextureTexel>{{bumpMap, environmentMap, texture}});
}

void BumpTextureTriangle(MapCorner a, MapCorner b, MapCorner c, TexCoord a2, TexCoord b2, TexCoord c2, RasterBand band,
                         const uint8_t* bumpMap, const uint32_t* environmentMap, const uint32_t* texture,
                         uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    WalkInBand<BumpTextureAttributes>(BumpTextureVertex(a, a2), BumpTextureVertex(b, b2), BumpTextureVertex(c, c2),
                                      band, EarlySkip::ROWS, frameBuffer, depthBuffer, width,
                                      DepthTested<BumpTextureTexel>{{bumpMap, environmentMap, texture}});
}
