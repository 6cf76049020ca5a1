// The depth-peeling triangles: coverage counts, the sorted insertion of every fragment's depth into its pixel's run, and the shading of each fragment with the weight of its layer.
#include <cstdint>

#include "raster/layered_light.h"
#include "raster/lit_spans.h"
#include "raster/raster.h"

namespace {

// One corner at 0 or beyond keeps the triangle, since part of it may still reach the view.
bool AllNegative(int32_t a, int32_t b, int32_t c) { return a < 0 && b < 0 && c < 0; }

// The rows of the band within 1 .. height - 1 and its columns within 0 .. width - 1, after the
// band's acceptance test; false when nothing of the triangle can land in the band.
template <class Vertex>
bool BandLimits(Vertex& a, Vertex& b, Vertex& c, RasterBand band, int width, int height, RasterLimits* limits)
{
    // The corners are references, so this also reorders the caller's vertices, which then go to
    // EdgeWalk sorted by row.
    SortByRow(a, b, c);
    if (OutsideRows(a.y, b.y, c.y, band.yMin, band.yMax) || OutsideColumns(a.x, b.x, c.x, band.xMin, band.xMax))
        return false;
    *limits = {band.yMin > 1 ? band.yMin : 1, band.yMax < height ? band.yMax : height, band.xMin > 0 ? band.xMin : 0,
               band.xMax < width ? band.xMax : width};
    // The upper limits are exclusive: band rows 0 to 100 with a height of 80 leave rows 1 to 79. A
    // band wholly outside the view ends up with an empty interval and is refused here.
    return limits->rowMin < limits->rowMax && limits->columnMin < limits->columnMax;
}

}  // namespace

// Finds the first depth of the run within the tolerance of z and returns its index as the layer.
// If none matches, the result is count, one layer behind the whole run, or PEEL_SKIPPED once the
// layer limit is reached. The count must be at least 1, because run[0] is read before count is
// looked at.
int PeelLayer(const float* run, int count, float z)
{
    const float low = z - FRONT_TOLERANCE, high = z + FRONT_TOLERANCE;
    for (int k = 0;; ++k) {
        if (low < run[k] && run[k] <= high) return k;
        // Tested before the end of the run, so an unmatched run exactly as long as the limit gives
        // PEEL_SKIPPED and not a layer whose weight would be 0.
        if (k + 1 >= PEEL_LAYER_LIMIT) return PEEL_SKIPPED;
        if (k + 1 == count) return count;
    }
}

// Falls by 0.1 per layer, down to 0.1 for layer PEEL_LAYER_LIMIT - 1, the deepest that PeelLayer
// returns.
float PeelWeight(int layer) { return float(PEEL_LAYER_LIMIT - layer) * 0.1f; }

void CountCoverage(ScreenPoint a, ScreenPoint b, ScreenPoint c, uint8_t* counts, int width, int height, int32_t rowMin,
                   int32_t rowMax)
{
    // The walk of the depth pre-passes, its depth unused; the spans are clipped to the view plainly.
    using List = LitDepthAttributes;
    List::Vertex va = {ScreenX(a), ScreenY(a), {{0.0f}}};
    List::Vertex vb = {ScreenX(b), ScreenY(b), {{0.0f}}};
    List::Vertex vc = {ScreenX(c), ScreenY(c), {{0.0f}}};
    if (AllNegative(va.x, vb.x, vc.x) || AllNegative(va.y, vb.y, vc.y)) return;
    SortByRow(va, vb, vc);
    // Rows start at 1, as in BandLimits, so row 0 is neither counted nor given fragments.
    const RasterLimits view = {rowMin > 1 ? rowMin : 1, rowMax < height ? rowMax : height, 0, width};
    if (view.rowMin >= view.rowMax) return;
    EdgeWalk<List>(va, vb, vc, view, [&](int32_t y, const SpanRange& range, const List::Values&, const List::Values&) {
        uint8_t* row = counts + size_t(y) * size_t(width);
        // Stops at 255: a wrap to 0 would make the most heavily covered pixel look uncovered.
        for (int32_t x = range.x1; x < range.x2; ++x) row[x] = uint8_t(row[x] + (row[x] < 255 ? 1 : 0));
    });
}

// Merges this triangle's depths into the runs of the pixels it covers. A depth enters only in
// front of a greater one, so the runs must already hold large depths before the first triangle is
// inserted.
void InsertFragments(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc, RasterBand band,
                     const FragmentRuns& runs, int width, int height)
{
    using List = LitDepthAttributes;
    List::Vertex va = {ScreenX(a), ScreenY(a), {{za}}};
    List::Vertex vb = {ScreenX(b), ScreenY(b), {{zb}}};
    List::Vertex vc = {ScreenX(c), ScreenY(c), {{zc}}};
    if (AllNegative(va.x, vb.x, vc.x) || AllNegative(va.y, vb.y, vc.y)) return;
    RasterLimits limits;
    if (!BandLimits(va, vb, vc, band, width, height, &limits)) return;
    EdgeWalk<List>(va, vb, vc, limits,
                   [&](int32_t y, const SpanRange& range, const List::Values& left, const List::Values& right) {
                       const List::Values step = List::SpanSteps(left, right, range.length);
                       float z = List::SpanStarts(left, step, range.skipped).lane[0];
                       const size_t row = size_t(y) * size_t(width);
                       for (int32_t x = range.x1; x < range.x2; ++x) {
                           const size_t p = row + size_t(x);
                           const int m = runs.counts[p];
                           // The count is the fixed length of the pixel's run, not a fill level;
                           // it is read here and not changed.
                           if (m > 0) {
                               // The run stays ascending: z goes before the first greater depth
                               // and the last one falls off; a z no depth exceeds is not kept.
                               float* run = runs.depths + runs.offsets[p];
                               // Equal depths are passed over, so a duplicate lands behind its
                               // equals and takes a slot of its own. A NaN passes every entry and
                               // is dropped.
                               int k = 0;
                               while (k < m && !(run[k] > z)) ++k;
                               if (k < m) {
                                   // Shifts from the back so that no entry is overwritten before
                                   // it has been copied: 2, 5, 9 with z = 4 gives k = 1, then 2,
                                   // 5, 5, and finally 2, 4, 5.
                                   for (int j = m - 1; j > k; --j) run[j] = run[j - 1];
                                   run[k] = z;
                               }
                           }
                           // Steps on pixels without a run too, or the depths after them would lag
                           // behind.
                           z += step.lane[0];
                       }
                   });
}

// Reads the runs as finished, so InsertFragments must have handled every triangle that shares
// these pixels first; otherwise a layer found here could still move back.
void ShadeFragments(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const FragmentRuns& runs,
                    const uint32_t* texture, const PixelLight* lights, uint32_t* frameBuffer, int width, int height)
{
    using List = LitTextureAttributes;
    List::Vertex va = LitTextureVertex(a.point, a.normal, a.z, a.texture);
    List::Vertex vb = LitTextureVertex(b.point, b.normal, b.z, b.texture);
    List::Vertex vc = LitTextureVertex(c.point, c.normal, c.z, c.texture);
    RasterLimits limits;
    if (!BandLimits(va, vb, vc, band, width, height, &limits)) return;
    EdgeWalk<List>(va, vb, vc, limits,
                   [&](int32_t y, const SpanRange& range, const List::Values& left, const List::Values& right) {
                       const List::Values step = List::SpanSteps(left, right, range.length);
                       const List::Values start = List::SpanStarts(left, step, range.skipped);
                       // The index of the first pixel drawn; layerOf adds its i to this, so i
                       // counts from range.x1 and not from column 0.
                       const size_t first = size_t(y) * size_t(width) + size_t(range.x1);
                       auto layerOf = [&](int32_t i, float z) {
                           const size_t p = first + size_t(i);
                           const int m = runs.counts[p];
                           // Besides giving no weight, this keeps PeelLayer from reading a run of
                           // length 0.
                           if (m == 0) return LayerShade{0.0f, false};
                           const int layer = PeelLayer(runs.depths + runs.offsets[p], m, z);
                           if (layer == PEEL_SKIPPED) return LayerShade{0.0f, false};
                           // The flag is true only for a match with the nearest depth of the run;
                           // an unmatched fragment gets layer m, which is at least 1 here.
                           return LayerShade{PeelWeight(layer), layer == 0};
                       };
                       ShadeLayerSpan(BestPixelPath(), frameBuffer + first, range.x2 - range.x1, start.lane, step.lane,
                                      layerOf, lights, texture);
                   });
}
