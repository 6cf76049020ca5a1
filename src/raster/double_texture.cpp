// The double-textured triangle: the texture times the environment texel, channel by channel.
#include "raster/map_walk.h"

void DoubleTextureSpan(uint32_t* pixels, int32_t* depths, int32_t count, MapSpanValues at, MapSpanValues step,
                       const uint32_t* environmentMap, const uint32_t* texture)
{
    for (int32_t i = 0; i < count; ++i) {
        if (at.z < depths[i]) {
            depths[i] = at.z;
            // The environment row comes from v, as in the plain environment mode.
            uint32_t e = environmentMap[TexelIndex(at.u, at.v)];
            uint32_t t = texture[TexelIndex(at.s, at.t)];
            pixels[i] = 0xFF000000u | ModulateColour(e, t);
        }
        AdvanceValues(at, step);
    }
}

void DoubleTextureTriangle(MapCorner a, MapCorner b, MapCorner c, RasterBand band,
                           const uint32_t* environmentMap, const uint32_t* texture, uint32_t* frameBuffer,
                           int32_t* depthBuffer, int width)
{
    map_walk::Triangle(a, b, c, band, frameBuffer, depthBuffer, width,
                       [=](uint32_t* pixels, int32_t* depths, int32_t count, MapSpanValues at, MapSpanValues step) {
                           DoubleTextureSpan(pixels, depths, count, at, step, environmentMap, texture);
                       });
}
