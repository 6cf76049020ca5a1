// The Phong triangles: the vertex normals interpolated across the face and every pixel lit by the three PixelLights.
#include <cstdint>

#include "raster/lit_spans.h"
#include "raster/raster.h"

// Draws Phong-lit spans and triangles, in one base colour or over a texture. Each function picks
// an attribute set and a span rule and hands both to a shared walker: WalkSpan for one row with
// known end values, WalkInBand for a face given by its corners. The span and triangle forms of a
// mode build matching rules, so change them together.
void PhongSpan(uint32_t* frameRow, float* depthRow, const float* secondRow, const SpanRange& range,
               const LitValues& left, const LitValues& right, uint32_t baseColour, const PixelLight* lights)
{
    // The null pointer is the texture, which this mode lacks; both depth pointers start at this
    // row.
    WalkSpan<LitAttributes>(frameRow, depthRow, range, left, right,
                            MakeLitSpanRule<LitValues>(LIT_PHONG, lights, nullptr, baseColour, depthRow, secondRow));
}

void PhongBilinearSpan(uint32_t* frameRow, float* depthRow, const SpanRange& range, const LitTextureValues& left,
                       const LitTextureValues& right, const uint32_t* texture, const PixelLight* lights)
{
    WalkSpan<LitTextureAttributes>(frameRow, depthRow, range, left, right,
                                   MakeLitSpanRule<LitTextureValues>(LIT_PHONG_TEXTURE, lights, texture));
}

void PhongTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, uint32_t baseColour,
                   const float* secondDepthBuffer, const PixelLight* lights, uint32_t* frameBuffer, float* depthBuffer,
                   int width)
{
    // Here the rule gets the bases of both depth buffers, not row pointers, because the walk
    // crosses rows.
    WalkInBand<LitAttributes>(
        LitVertex(a.point, a.normal, a.z), LitVertex(b.point, b.normal, b.z), LitVertex(c.point, c.normal, c.z), band,
        EarlySkip::ROWS_AND_COLUMNS, frameBuffer, depthBuffer, width,
        MakeLitSpanRule<LitValues>(LIT_PHONG, lights, nullptr, baseColour, depthBuffer, secondDepthBuffer));
}

void PhongBilinearTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const uint32_t* texture,
                           const PixelLight* lights, uint32_t* frameBuffer, float* depthBuffer, int width)
{
    // Unlike PhongTriangle, the corners' texture coordinates are interpolated too, and no second
    // depths are passed.
    WalkInBand<LitTextureAttributes>(
        LitTextureVertex(a.point, a.normal, a.z, a.texture), LitTextureVertex(b.point, b.normal, b.z, b.texture),
        LitTextureVertex(c.point, c.normal, c.z, c.texture), band, EarlySkip::ROWS_AND_COLUMNS, frameBuffer,
        depthBuffer, width, MakeLitSpanRule<LitTextureValues>(LIT_PHONG_TEXTURE, lights, texture));
}
