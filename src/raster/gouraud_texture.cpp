// The Gouraud-shaded textured triangle: the texel scaled by the interpolated vertex colour.
#include <cstdint>

#include "raster/map_rules.h"

namespace {

// One channel: the texel byte at `shift` scaled by the 24.8 colour accumulator. A negative
// accumulator is no light at all, never a wrapped bright value.
uint32_t ShadeByte(uint32_t texel, int32_t accumulator, int shift)
{
    uint32_t c = accumulator < 0 ? 0u : uint32_t(accumulator >> 8);
    uint32_t out = (((texel >> shift) & 0xFF) * c) >> 8;
    return (out > 255 ? 255u : out) << shift;
}

struct ShadedTexel {
    const uint32_t* texture;
    uint32_t operator()(const ShadedTextureValues& at) const
    {
        const uint32_t t = texture[TexelIndex(at.lane[SHADED_S], at.lane[SHADED_T])];
        return ShadeByte(t, at.lane[SHADED_BLUE], 0) | ShadeByte(t, at.lane[SHADED_GREEN], 8) |
            ShadeByte(t, at.lane[SHADED_RED], 16);
    }
};

}  // namespace

void GouraudTextureSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const ShadedTextureValues& left,
                        const ShadedTextureValues& right, const uint32_t* texture)
{
    WalkSpan<ShadedTextureAttributes>(frameRow, depthRow, range, left, right, DepthTested<ShadedTexel>{{texture}});
}

void GouraudTextureTriangle(ShadedTextureCorner a, ShadedTextureCorner b, ShadedTextureCorner c, RasterBand band,
                            const uint32_t* texture, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    // Channels and texture coordinates are unsigned 16-bit; positions and depths signed.
    auto vertex = [](const ShadedTextureCorner& p) {
        return ShadedTextureAttributes::Vertex{
            ScreenX(p.point),
            ScreenY(p.point),
            {{p.z, p.blue, p.green, p.red, uint16_t(p.texture.u), uint16_t(p.texture.v)}}};
    };
    WalkInBand<ShadedTextureAttributes>(vertex(a), vertex(b), vertex(c), band, EarlySkip::ROWS, frameBuffer,
                                        depthBuffer, width, DepthTested<ShadedTexel>{{texture}});
}
