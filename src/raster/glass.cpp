// The glass triangles: the depth pre-pass over the whole view, then every face's light added to the pixels it covers.
#include <cstdint>

#include "raster/lit_spans.h"
#include "raster/raster.h"

void GlassDepthPrepass(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc, float* depthBuffer,
                       int width, int height, int32_t rowMin, int32_t rowMax)
{
    using List = LitDepthAttributes;
    List::Vertex va = {ScreenX(a), ScreenY(a), {{za}}};
    List::Vertex vb = {ScreenX(b), ScreenY(b), {{zb}}};
    List::Vertex vc = {ScreenX(c), ScreenY(c), {{zc}}};
    if ((va.x < 0 && vb.x < 0 && vc.x < 0) || (va.y < 0 && vb.y < 0 && vc.y < 0)) return;
    SortByRow(va, vb, vc);
    // Row 0 is never written, so no pixel of it is ever the front-most surface.
    const RasterLimits view = {rowMin > 1 ? rowMin : 1, rowMax < height ? rowMax : height, 0, width};
    if (view.rowMin >= view.rowMax) return;
    EdgeWalk<List>(va, vb, vc, view,
                   [&](int32_t y, const SpanRange& range, const List::Values& left, const List::Values& right) {
                       // A span that starts at or left of column 0 stops short of the last column.
                       const int32_t xl = range.x1 - range.skipped;
                       const int32_t x2 = xl < 1 && range.x2 > width - 1 ? width - 1 : range.x2;
                       const List::Values step = List::SpanSteps(left, right, range.length);
                       float z = List::SpanStarts(left, step, range.skipped).lane[0];
                       float* depths = depthBuffer + size_t(y) * size_t(width);
                       for (int32_t x = range.x1; x < x2; ++x) {
                           if (z < depths[x]) depths[x] = z;
                           z += step.lane[0];
                       }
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
