// The setup every triangle rasteriser shares: sort, early skip, edge walk, span clip, depth groups.
#pragma once

#include <cstdint>

#include "raster/screen_point.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Per-row steps of the fixed-point formats, with 64-bit products so no 16-bit difference
// overflows. dy > 0.
// (floor(numerator / dy) * delta) >> shift, the arithmetic shift rounding down.
inline int32_t ReciprocalStep(int32_t delta, int32_t dy, int32_t numerator, int shift)
{
    return int32_t((int64_t(numerator / dy) * delta) >> shift);
}
// trunc(delta * scale / dy).
inline int32_t TruncatedStep(int32_t delta, int32_t scale, int32_t dy)
{
    return int32_t(int64_t(delta) * scale / dy);
}

// Per-pixel steps over a span of n pixels (SpanRange::length, before clipping), in 64 bits so no
// difference of two fixed-point ends overflows.
inline int32_t TruncatedSpanStep(int32_t left, int32_t right, int32_t n)
{
    return int32_t((int64_t(right) - left) / n);
}
inline int32_t RoundedSpanStep(int32_t left, int32_t right, int32_t n)
{
    return RoundToInt32(float(int64_t(right) - left) / float(n));
}
// A quantity advanced past the k pixels the left clip cut off.
inline int32_t SkipPixels(int32_t value, int32_t step, int32_t k) { return int32_t(value + int64_t(step) * k); }

// The two-half edge walk. Rules, the rasteriser's own part, provides:
//   Vertex (with int32_t x, y in pixels) and Cursor (with int32_t x in fixed point);
//   COLUMN_SHIFT, the fraction bits of Cursor::x;
//   Cursor Start(const Vertex&) and Cursor Step(const Vertex& from, const Vertex& to, int32_t dy),
//     the per-row step, only ever asked for dy > 0 (an edge of no rows is never walked);
//   void Advance(Cursor&, const Cursor& step);
//   void Span(int32_t y, const SpanRange&, const Cursor& left, const Cursor& right).
// a, b, c are sorted by row. Rows are top-inclusive and bottom-exclusive and spans left-inclusive
// and right-exclusive, so two triangles sharing an edge never both draw a pixel of it.
template <class Rules>
inline void EdgeWalk(const typename Rules::Vertex& a, const typename Rules::Vertex& b,
                     const typename Rules::Vertex& c, const RasterLimits& limits, Rules& rules)
{
    using Cursor = typename Rules::Cursor;
    if (a.y == c.y) return;
    Cursor longEdge = rules.Start(a);
    Cursor longStep = rules.Step(a, c, c.y - a.y);

    auto drawRow = [&](int32_t y, const Cursor& shortEdge) {
        int32_t xLong = longEdge.x >> Rules::COLUMN_SHIFT;
        int32_t xShort = shortEdge.x >> Rules::COLUMN_SHIFT;
        if (xLong == xShort) return;
        bool longLeft = xLong < xShort;
        const Cursor& left = longLeft ? longEdge : shortEdge;
        const Cursor& right = longLeft ? shortEdge : longEdge;
        int32_t xl = longLeft ? xLong : xShort;
        int32_t xr = longLeft ? xShort : xLong;
        if (xl >= limits.columnMax || xr <= limits.columnMin) return;
        SpanRange range;
        range.x1 = xl < limits.columnMin ? limits.columnMin : xl;
        range.x2 = xr > limits.columnMax ? limits.columnMax : xr;
        range.length = xr - xl;
        range.skipped = range.x1 - xl;
        rules.Span(y, range, left, right);
    };

    // Rows above the limits still advance the cursors; the walk ends at the last allowed row.
    auto walkHalf = [&](int32_t yFrom, int32_t yTo, Cursor shortEdge, const Cursor& shortStep) {
        for (int32_t y = yFrom; y < yTo; ++y) {
            if (y >= limits.rowMax) return false;
            if (y >= limits.rowMin) drawRow(y, shortEdge);
            rules.Advance(longEdge, longStep);
            rules.Advance(shortEdge, shortStep);
        }
        return true;
    };

    if (b.y > a.y && !walkHalf(a.y, b.y, rules.Start(a), rules.Step(a, b, b.y - a.y))) return;
    // The short edge restarts exactly at b; the long edge carries on.
    if (c.y > b.y) walkHalf(b.y, c.y, rules.Start(b), rules.Step(b, c, c.y - b.y));
}

// The whole walk of a band rasteriser: the vertices sorted by row, the early skip of a triangle
// wholly above or below the band, then the edge walk over the band's rows and columns
// 0 .. width - 1.
template <class Rules>
inline void WalkInBand(typename Rules::Vertex a, typename Rules::Vertex b, typename Rules::Vertex c, RasterBand band,
                       int width, Rules& rules)
{
    SortByRow(a, b, c);
    if (OutsideRows(a.y, b.y, c.y, band.yMin, band.yMax)) return;
    EdgeWalk(a, b, c, RasterLimits{band.yMin, band.yMax, 0, width}, rules);
}

// Four neighbouring pixels of one row, tested lane by lane against the depth entries (strictly
// nearer passes); a passing lane gets its depth and the colour, the others are not written.
// The SSE forms and their portable twins do the same operations in the same order.
namespace raster_portable {

struct Depth4i {
    int32_t lane[4];
};
struct Depth4f {
    float lane[4];
};

inline Depth4i Ramp4(int32_t z, int32_t dz) { return {{z, z + dz, z + 2 * dz, z + 3 * dz}}; }
inline Depth4i Add4(Depth4i v, int32_t d) { return {{v.lane[0] + d, v.lane[1] + d, v.lane[2] + d, v.lane[3] + d}}; }
// z + dz * (0, 1, 2, 3), each product rounded before the sum.
inline Depth4f Ramp4(float z, float dz) { return {{z + dz * 0.0f, z + dz * 1.0f, z + dz * 2.0f, z + dz * 3.0f}}; }
inline Depth4f Add4(Depth4f v, float d) { return {{v.lane[0] + d, v.lane[1] + d, v.lane[2] + d, v.lane[3] + d}}; }
inline int32_t Lane(Depth4i v, int i) { return v.lane[i]; }
inline float Lane(Depth4f v, int i) { return v.lane[i]; }

template <class Depth4, class Entry>
inline void DepthGroup4(uint32_t* pixels, Entry* depths, Depth4 z, uint32_t colour)
{
    for (int i = 0; i < 4; ++i) {
        if (z.lane[i] < depths[i]) {
            depths[i] = z.lane[i];
            pixels[i] = colour;
        }
    }
}

}  // namespace raster_portable

#if defined(__SSE2__)
namespace raster_sse {

struct Depth4i {
    __m128i v;
};
struct Depth4f {
    __m128 v;
};

inline Depth4i Ramp4(int32_t z, int32_t dz) { return {_mm_setr_epi32(z, z + dz, z + 2 * dz, z + 3 * dz)}; }
inline Depth4i Add4(Depth4i v, int32_t d) { return {_mm_add_epi32(v.v, _mm_set1_epi32(d))}; }
inline Depth4f Ramp4(float z, float dz)
{
    return {_mm_add_ps(_mm_set1_ps(z), _mm_mul_ps(_mm_set1_ps(dz), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f)))};
}
inline Depth4f Add4(Depth4f v, float d) { return {_mm_add_ps(v.v, _mm_set1_ps(d))}; }
inline int32_t Lane(Depth4i v, int i)
{
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v.v);
    return lanes[i];
}
inline float Lane(Depth4f v, int i)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v.v);
    return lanes[i];
}

inline void StoreDepths(int32_t* depths, Depth4i z) { _mm_storeu_si128(reinterpret_cast<__m128i*>(depths), z.v); }
inline void StoreDepths(float* depths, Depth4f z) { _mm_storeu_ps(depths, z.v); }

// Writes the lanes of mask: all four at once in the common case, else one by one.
template <class Entry, class Depth4>
inline void WriteLanes(uint32_t* pixels, Entry* depths, Depth4 z, uint32_t colour, int mask)
{
    if (mask == 0xF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_set1_epi32(int32_t(colour)));
        StoreDepths(depths, z);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (mask & (1 << i)) {
            depths[i] = Lane(z, i);
            pixels[i] = colour;
        }
    }
}

inline void DepthGroup4(uint32_t* pixels, int32_t* depths, Depth4i z, uint32_t colour)
{
    __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depths));
    int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(z.v, old)));
    if (mask) WriteLanes(pixels, depths, z, colour, mask);
}
inline void DepthGroup4(uint32_t* pixels, float* depths, Depth4f z, uint32_t colour)
{
    int mask = _mm_movemask_ps(_mm_cmplt_ps(z.v, _mm_loadu_ps(depths)));
    if (mask) WriteLanes(pixels, depths, z, colour, mask);
}

}  // namespace raster_sse
namespace raster_lanes = raster_sse;
#else
namespace raster_lanes = raster_portable;
#endif
