// The walk every triangle rasteriser shares: sort, early skip, the edge walk over an attribute list, the span walker, the band clip.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "raster/screen_point.h"
#include "raster/step_rules.h"

// The walk's pieces are forced inline into each rasteriser, so every rasteriser compiles to one
// routine with its lanes in registers, as a hand-written one would.
#define RASTER_INLINE [[gnu::always_inline]] inline
#define RASTER_INLINE_LAMBDA __attribute__((always_inline))

// The rows and columns a rasteriser may write: rows [rowMin, rowMax), columns [columnMin, columnMax).
struct RasterLimits {
    int32_t rowMin, rowMax, columnMin, columnMax;
};

// Orders three vertices by row, ascending, with the bubble pass every rasteriser uses; vertices
// on one row keep their order, and each vertex carries its attributes along.
template <class Vertex>
inline void SortByRow(Vertex& a, Vertex& b, Vertex& c)
{
    for (;;) {
        if (a.y > b.y) {
            Vertex t = a;
            a = b;
            b = t;
        }
        if (b.y <= c.y) return;
        Vertex t = b;
        b = c;
        c = t;
    }
}

// A band rasteriser's early skip: every vertex above the band, or every vertex at or below its end.
inline bool OutsideRows(int32_t ya, int32_t yb, int32_t yc, int32_t yMin, int32_t yMax)
{
    return (ya < yMin && yb < yMin && yc < yMin) || (ya >= yMax && yb >= yMax && yc >= yMax);
}
// A triangle of which the edge walk draws nothing, whatever its columns: its corners on one row,
// or on two neighbouring rows with one corner on the upper, where both edges of the one row start
// and end at that corner.
inline bool DrawsNoRow(int32_t ya, int32_t yb, int32_t yc)
{
    const int32_t low = std::min(std::min(ya, yb), yc), high = std::max(std::max(ya, yb), yc);
    return high == low || (high - low == 1 && (ya == low) + (yb == low) + (yc == low) == 1);
}
// The same for the columns of the four-worker bands.
inline bool OutsideColumns(int32_t xa, int32_t xb, int32_t xc, int32_t xMin, int32_t xMax)
{
    return OutsideRows(xa, xb, xc, xMin, xMax);
}

// One row's span after ordering and clipping: pixels [x1, x2) are visited. The per-pixel steps
// divide by length (the span before clipping), and the attributes at the left end advance by
// skipped steps, the pixels cut off at the left.
struct SpanRange {
    int32_t x1, x2;
    int32_t length;
    int32_t skipped;
};

// A rasteriser's interpolated quantities: the edge position by Column (a ColumnRule) and the
// attributes by Rules, one rule per lane (FixedAttribute or FloatAttribute, all of one value
// type). The lists are compile-time types, so every loop over the lanes is unrolled.
template <class Column, class... Rules>
struct AttributeList {
    using ColumnRules = Column;
    using Value = std::common_type_t<typename Rules::Value...>;
    static_assert((std::is_same_v<Value, typename Rules::Value> && ...), "one value type per list");
    static constexpr int COUNT = int(sizeof...(Rules));

    // The lanes of one vertex (whole units, or floats), of an edge cursor or span end, or of a pixel.
    struct Values {
        Value lane[COUNT];
    };
    struct Vertex {
        int32_t x, y;  // pixels
        Values values;
    };
    struct Cursor {
        int32_t x;  // fixed point, Column::SHIFT fraction bits
        Values values;
    };

    RASTER_INLINE static Cursor Start(const Vertex& v)
    {
        Cursor c;
        c.x = Column::Start(v.x);
        int i = 0;
        ((c.values.lane[i] = Rules::Start(v.values.lane[i]), ++i), ...);
        return c;
    }
    // The per-row steps of the edge from `from` to `to`, dy > 0 rows apart.
    RASTER_INLINE static Cursor EdgeStep(const Vertex& from, const Vertex& to, int32_t dy)
    {
        Cursor s;
        s.x = Column::EdgeStep(from.x, to.x, dy);
        int i = 0;
        ((s.values.lane[i] = Rules::EdgeStep(from.values.lane[i], to.values.lane[i], dy), ++i), ...);
        return s;
    }
    // The per-pixel steps over a span of n pixels from its ends.
    RASTER_INLINE static Values SpanSteps(const Values& left, const Values& right, int32_t n)
    {
        Values s;
        int i = 0;
        ((s.lane[i] = Rules::SpanStep(left.lane[i], right.lane[i], n), ++i), ...);
        return s;
    }
    // The values at the first drawn pixel, k pixels right of the left end.
    RASTER_INLINE static Values SpanStarts(const Values& left, const Values& step, int32_t k)
    {
        Values s;
        int i = 0;
        ((s.lane[i] = Rules::SpanStart(left.lane[i], step.lane[i], k), ++i), ...);
        return s;
    }
};

// Every lane advanced by its step: the one addition per lane of the edges and the spans.
template <class Values>
RASTER_INLINE void Advance(Values& values, const Values& step)
{
    constexpr int count = int(sizeof values.lane / sizeof values.lane[0]);
    for (int i = 0; i < count; ++i) values.lane[i] += step.lane[i];
}

namespace edge_walk {

// One row: the two edge columns ordered, the span dropped when empty or outside the columns,
// else clipped to them and handed on with the values at its unclipped ends.
template <class List, class Span>
RASTER_INLINE void Row(int32_t y, const typename List::Cursor& longEdge, const typename List::Cursor& shortEdge,
                       const RasterLimits& limits, Span& span)
{
    constexpr int shift = List::ColumnRules::SHIFT;
    const int32_t xLong = longEdge.x >> shift;
    const int32_t xShort = shortEdge.x >> shift;
    if (xLong == xShort) return;
    const bool longLeft = xLong < xShort;
    const int32_t xl = longLeft ? xLong : xShort;
    const int32_t xr = longLeft ? xShort : xLong;
    if (xl >= limits.columnMax || xr <= limits.columnMin) return;
    SpanRange range;
    range.x1 = xl < limits.columnMin ? limits.columnMin : xl;
    range.x2 = xr > limits.columnMax ? limits.columnMax : xr;
    range.length = xr - xl;
    range.skipped = range.x1 - xl;
    span(y, range, longLeft ? longEdge.values : shortEdge.values, longLeft ? shortEdge.values : longEdge.values);
}

// Rows yFrom .. yTo - 1 of one half. Rows above the limits still advance the cursors; false when
// the walk reached the last allowed row.
template <class List, class Span>
RASTER_INLINE bool Half(int32_t yFrom, int32_t yTo, typename List::Cursor& longEdge,
                        const typename List::Cursor& longStep, typename List::Cursor shortEdge,
                        const typename List::Cursor& shortStep, const RasterLimits& limits, Span& span)
{
    for (int32_t y = yFrom; y < yTo; ++y) {
        if (y >= limits.rowMax) return false;
        if (y >= limits.rowMin) Row<List>(y, longEdge, shortEdge, limits, span);
        longEdge.x += longStep.x;
        Advance(longEdge.values, longStep.values);
        shortEdge.x += shortStep.x;
        Advance(shortEdge.values, shortStep.values);
    }
    return true;
}

}  // namespace edge_walk

// The two-half edge walk of vertices a, b, c sorted by row. For each row inside the limits whose
// two edge columns differ and overlap the columns, span(y, range, left, right) gets the clipped
// range and the values at the span's unclipped ends. Rows are top-inclusive and bottom-exclusive
// and spans left-inclusive and right-exclusive, so two triangles sharing an edge never both draw
// a pixel of it.
template <class List, class Span>
RASTER_INLINE void EdgeWalk(const typename List::Vertex& a, const typename List::Vertex& b,
                            const typename List::Vertex& c, const RasterLimits& limits, Span&& span)
{
    using Cursor = typename List::Cursor;
    if (a.y == c.y) return;
    // An edge's step is read only from its second row on: the edges of one row take none, which
    // spares the small triangles of a dense mesh most of their set-up.
    auto step = [](const typename List::Vertex& from, const typename List::Vertex& to, int32_t dy)
                    RASTER_INLINE_LAMBDA { return dy > 1 ? List::EdgeStep(from, to, dy) : Cursor{}; };
    Cursor longEdge = List::Start(a);
    const Cursor longStep = step(a, c, c.y - a.y);
    if (b.y > a.y &&
        !edge_walk::Half<List>(a.y, b.y, longEdge, longStep, List::Start(a), step(a, b, b.y - a.y), limits, span))
        return;
    // The short edge restarts exactly at b's values; the long edge carries on.
    if (c.y > b.y)
        edge_walk::Half<List>(b.y, c.y, longEdge, longStep, List::Start(b), step(b, c, c.y - b.y), limits, span);
}

// The span walker: the per-pixel steps from the span's unclipped ends, the values at its first
// drawn pixel, then the pixel rule over pixels [range.x1, range.x2) of the row (frameRow and
// depthRow point at the row's column 0). A pixel rule is called as
//   rule(uint32_t* pixels, Depth* depths, int32_t count, Values at, const Values& step)
// and visits the count pixels from left to right, advancing the values by step after each.
template <class List, class Depth, class Rule>
RASTER_INLINE void WalkSpan(uint32_t* frameRow, Depth* depthRow, const SpanRange& range,
                            const typename List::Values& left, const typename List::Values& right, const Rule& rule)
{
    using Values = typename List::Values;
    if constexpr (std::is_same_v<typename List::Value, int32_t>) {
        // A span of one unclipped pixel needs no steps: its values are the left end's as a start
        // of no skipped pixels makes them, whatever the step, and nothing reads the step after it.
        if (range.length == 1) {
            const Values none{};
            rule(frameRow + range.x1, depthRow + range.x1, 1, List::SpanStarts(left, none, 0), none);
            return;
        }
    }
    const Values step = List::SpanSteps(left, right, range.length);
    rule(frameRow + range.x1, depthRow + range.x1, range.x2 - range.x1, List::SpanStarts(left, step, range.skipped),
         step);
}

// The edge walk of vertices a, b, c sorted by row over targets of `width` entries a row, each span
// drawn by the pixel rule.
template <class List, class Depth, class Rule>
RASTER_INLINE void WalkInLimits(const typename List::Vertex& a, const typename List::Vertex& b,
                                const typename List::Vertex& c, const RasterLimits& limits, uint32_t* frameBuffer,
                                Depth* depthBuffer, int32_t width, const Rule& rule)
{
    EdgeWalk<List>(a, b, c, limits,
                   [&](int32_t y, const SpanRange& range, const typename List::Values& left,
                       const typename List::Values& right) RASTER_INLINE_LAMBDA {
                       const size_t row = size_t(y) * size_t(width);
                       WalkSpan<List>(frameBuffer + row, depthBuffer + row, range, left, right, rule);
                   });
}

// Whether a band rasteriser skips a triangle by its columns as well as its rows.
enum class EarlySkip { ROWS, ROWS_AND_COLUMNS };

// The whole walk of a band rasteriser over width-wide targets: the vertices sorted by row, the
// early skip of a triangle wholly outside the band, then the edge walk over the band's rows and
// the columns it shares with [0, width).
template <class List, class Depth, class Rule>
RASTER_INLINE void WalkInBand(typename List::Vertex a, typename List::Vertex b, typename List::Vertex c,
                              RasterBand band, EarlySkip skip, uint32_t* frameBuffer, Depth* depthBuffer, int width,
                              const Rule& rule)
{
    SortByRow(a, b, c);
    if (OutsideRows(a.y, b.y, c.y, band.yMin, band.yMax)) return;
    if (skip == EarlySkip::ROWS_AND_COLUMNS && OutsideColumns(a.x, b.x, c.x, band.xMin, band.xMax)) return;
    const RasterLimits limits = {band.yMin, band.yMax, band.xMin > 0 ? band.xMin : 0,
                                 band.xMax < width ? band.xMax : width};
    if (limits.columnMin >= limits.columnMax) return;
    WalkInLimits<List>(a, b, c, limits, frameBuffer, depthBuffer, width, rule);
}

// The pixel rule of the depth-tested rasterisers: lane 0 is the depth entry, and a strictly
// nearer pixel takes the depth and the colour Shade gives for the pixel's values; a hidden pixel
// is left alone, and the values advance either way.
template <class Shade>
struct DepthTested {
    Shade shade;
    template <class Depth, class Values>
    RASTER_INLINE void operator()(uint32_t* pixels, Depth* depths, int32_t count, Values at, const Values& step) const
    {
        for (int32_t i = 0; i < count; ++i) {
            if (at.lane[0] < depths[i]) {
                depths[i] = at.lane[0];
                pixels[i] = shade(at);
            }
            Advance(at, step);
        }
    }
};
