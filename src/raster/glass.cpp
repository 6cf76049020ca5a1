// The glass triangles: the depth pre-pass over the whole view, then every face's light added to the pixels it covers.
#include <cstdint>

#include "raster/lit_spans.h"
#include "raster/raster.h"

void GlassDepthPrepass(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc, float* depthBuffer,
                       int width, int height, int32_t rowMin, int32_t rowMax)
{
    WalkDepthPrepass(a, b, c, za, zb, zc, width, height, rowMin, rowMax, [depthBuffer](size_t p, float z) {
        if (z < depthBuffer[p]) depthBuffer[p] = z;
    });
}

// The glass rules only read the depth buffer; the span record carries one pointer for both uses.
void DrawGlassTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const PixelLight* lights,
                       uint32_t* frameBuffer, const float* depthBuffer, int width)
{
    WalkInBand<LitAttributes>(LitVertex(a.point, a.normal, a.z), LitVertex(b.point, b.normal, b.z),
                              LitVertex(c.point, c.normal, c.z), band, EarlySkip::ROWS_AND_COLUMNS, frameBuffer,
                              const_cast<float*>(depthBuffer), width,
                              MakeLitSpanRule<LitValues>(LIT_GLASS, lights, nullptr));
}

void DrawGlassTexturedTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const uint32_t* texture,
                               const PixelLight* lights, uint32_t* frameBuffer, const float* depthBuffer, int width)
{
    WalkInBand<LitTextureAttributes>(
        LitTextureVertex(a.point, a.normal, a.z, a.texture), LitTextureVertex(b.point, b.normal, b.z, b.texture),
        LitTextureVertex(c.point, c.normal, c.z, c.texture), band, EarlySkip::ROWS_AND_COLUMNS, frameBuffer,
        const_cast<float*>(depthBuffer), width, MakeLitSpanRule<LitTextureValues>(LIT_GLASS_TEXTURE, lights, texture));
}
