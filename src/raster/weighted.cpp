// The weighted-transparency triangles: the pre-pass keeping every pixel's four nearest depths, then every face's lit texel added with the weight of its layer.
#include <cstdint>

#include "raster/layered_light.h"
#include "raster/lit_spans.h"
#include "raster/pixel_lanes_rules.h"
#include "raster/raster.h"

// Blends transparent faces by depth order without sorting them. A first pass over the triangles
// gathers a few nearest depths per pixel in nearestDepths, and the drawing pass matches each
// face's depth against them to pick a weight. The depths a pixel is matched against must therefore
// be gathered before any face is drawn over it. Both passes index that buffer by pixel number
// times NEAREST_DEPTH_COUNT.
const float LAYER_WEIGHTS[WEIGHTED_LAYER_COUNT] = {0.8f, 0.5f, 0.3f, 0.2f, 0.1f};

int WeightedLayer(const float nearest[NEAREST_DEPTH_COUNT], float z)
{
    // Exactly one place: its number; none or several: "other".
    static constexpr int8_t LAYER_OF_MATCHES[16] = {4, 0, 1, 4, 2, 4, 4, 4, 3, 4, 4, 4, 4, 4, 4, 4};
    // The matches form a bit mask, one bit per stored depth: mask 4 gives layer 2 and weight 0.3,
    // while mask 6, two matches, gives layer 4 and weight 0.1.
    return LAYER_OF_MATCHES[NearestMatches<BaselineLanes>(nearest, z, FRONT_TOLERANCE)];
}

void WeightedDepthPrepass(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc,
                          float* nearestDepths, int width, int height, int32_t rowMin, int32_t rowMax)
{
    WalkDepthPrepass(a, b, c, za, zb, zc, width, height, rowMin, rowMax, [nearestDepths](size_t p, float z) {
        InsertNearest<BaselineLanes>(nearestDepths + p * NEAREST_DEPTH_COUNT, z);
    });
}

void DrawWeightedTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const float* nearestDepths,
                          const uint32_t* texture, const PixelLight* lights, uint32_t* frameBuffer, int width,
                          int height)
{
    using List = LitTextureAttributes;
    List::Vertex va = LitTextureVertex(a.point, a.normal, a.z, a.texture);
    List::Vertex vb = LitTextureVertex(b.point, b.normal, b.z, b.texture);
    List::Vertex vc = LitTextureVertex(c.point, c.normal, c.z, c.texture);
    SortByRow(va, vb, vc);
    if (OutsideRows(va.y, vb.y, vc.y, band.yMin, band.yMax) || OutsideColumns(va.x, vb.x, vc.x, band.xMin, band.xMax))
        return;
    // The band's rows within 1 .. height - 1: row 0 stays unlit.
    const RasterLimits limits = {band.yMin > 1 ? band.yMin : 1, band.yMax < height ? band.yMax : height,
                                 band.xMin > 0 ? band.xMin : 0, band.xMax < width ? band.xMax : width};
    // Clamping can empty the range: band rows 0 to 1 become 1 to 1. Crossed column limits must
    // stop here, since a span 0 to 20 under limits 10 and 5 would get a count of -5.
    if (limits.rowMin >= limits.rowMax || limits.columnMin >= limits.columnMax) return;
    EdgeWalk<List>(va, vb, vc, limits,
                   [&](int32_t y, const SpanRange& range, const List::Values& left, const List::Values& right) {
                       // Dividing by the unclipped length keeps the slopes independent of the
                       // band. A span from 10 to 30 clipped at 16 has length 20 and skips 6.
                       const List::Values step = List::SpanSteps(left, right, range.length);
                       const List::Values start = List::SpanStarts(left, step, range.skipped);
                       const size_t first = size_t(y) * size_t(width) + size_t(range.x1);
                       const float* nearest = nearestDepths + first * NEAREST_DEPTH_COUNT;
                       auto layerOf = [nearest](int32_t i, float z) {
                           // Here i counts from the first drawn pixel, as nearest does.
                           const int layer = WeightedLayer(nearest + size_t(i) * NEAREST_DEPTH_COUNT, z);
                           return LayerShade{LAYER_WEIGHTS[layer], layer == 0};
                       };
                       ShadeLayerSpan(BestPixelPath(), frameBuffer + first, range.x2 - range.x1, start.lane, step.lane,
                                      layerOf, lights, texture);
                   });
}
