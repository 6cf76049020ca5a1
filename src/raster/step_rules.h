// The step rules of the interpolated quantities: how each starts at a vertex, steps along an edge and a span, and skips clipped pixels.
#pragma once

#include <cstdint>

#include "scene/numbers.h"
#include "scene/vector.h"

// ---- Per-row steps of the fixed-point formats. 64-bit products, so no 16-bit difference
// overflows; dy > 0. ----

// floor(NUMERATOR / d) for d > 0: looked up for the short edges and spans that dense meshes are
// made of, divided for the rest. The table holds the same quotients, computed once.
constexpr int32_t QUOTIENT_TABLE_SIZE = 1024;
template <int32_t NUMERATOR>
struct QuotientTable {
    int32_t quotient[QUOTIENT_TABLE_SIZE];
    constexpr QuotientTable() : quotient()
    {
        quotient[0] = 0;
        for (int32_t d = 1; d < QUOTIENT_TABLE_SIZE; ++d) quotient[d] = NUMERATOR / d;
    }
};
template <int32_t NUMERATOR>
inline constexpr QuotientTable<NUMERATOR> QUOTIENTS{};
template <int32_t NUMERATOR>
inline int32_t FloorQuotient(int32_t d)
{
    return d < QUOTIENT_TABLE_SIZE ? QUOTIENTS<NUMERATOR>.quotient[d] : NUMERATOR / d;
}

// (floor(numerator / dy) * delta) >> shift, the arithmetic shift rounding down. The two
// numerators of the edge rules are looked up.
inline int32_t ReciprocalStep(int32_t delta, int32_t dy, int32_t numerator, int shift)
{
    const int32_t reciprocal = numerator == 65536 ? FloorQuotient<65536>(dy)
        : numerator == 32768                      ? FloorQuotient<32768>(dy)
                                                  : numerator / dy;
    return int32_t((int64_t(reciprocal) * delta) >> shift);
}
// trunc(delta * scale / dy); with |delta| < 2^16 and scale <= 256 the product fits 32 bits, so
// the quotient is the 32-bit one.
inline int32_t TruncatedStep(int32_t delta, int32_t scale, int32_t dy)
{
    const int64_t product = int64_t(delta) * scale;
    if (product == int32_t(product)) return int32_t(product) / dy;
    return int32_t(product / dy);
}
// trunc(difference / n), n > 0: the 32-bit quotient where the difference fits 32 bits.
inline int32_t TruncatedQuotient(int64_t difference, int32_t n)
{
    if (n == 1) return int32_t(difference);
    if (difference == int32_t(difference)) return int32_t(difference) / n;
    return int32_t(difference / n);
}

// The map coordinates of the bump and double-texture edges start at the vertex value * 256 but
// step by * 255 / dy, so they reach 255/256 of an edge's difference by its last row and the lower
// half's restart at the middle vertex makes up the rest.
constexpr int32_t EDGE_SCALE_255 = 255;

// round(delta * 255 * reciprocal): delta * 255 is exact in a float (|delta| < 2^16), and the one
// product is rounded to nearest-even.
inline int32_t Scale255ReciprocalStep(int32_t delta, float reciprocal)
{
    return RoundToInt32(float(delta * EDGE_SCALE_255) * reciprocal);
}
// round(delta / (dy / 255)), two correctly rounded float divisions; dyOver255 = dy / 255.0f.
inline int32_t Scale255DividedStep(int32_t delta, float dyOver255) { return RoundToInt32(float(delta) / dyOver255); }

// ---- Edge rules: the per-row step of a fixed-point quantity from its vertex difference in whole
// units over dy > 0 rows. ----

template <int32_t NUMERATOR, int SHIFT>
struct ReciprocalEdge {
    static int32_t Step(int32_t delta, int32_t dy) { return ReciprocalStep(delta, dy, NUMERATOR, SHIFT); }
};
template <int32_t SCALE>
struct TruncatedEdge {
    static int32_t Step(int32_t delta, int32_t dy) { return TruncatedStep(delta, SCALE, dy); }
};
// round(delta * 255 * r) with r the fast reciprocal of dy.
struct Scale255ReciprocalEdge {
    static int32_t Step(int32_t delta, int32_t dy) { return Scale255ReciprocalStep(delta, FastReciprocal(float(dy))); }
};
// round(delta / (dy / 255)).
struct Scale255DividedEdge {
    static int32_t Step(int32_t delta, int32_t dy)
    {
        return Scale255DividedStep(delta, float(dy) / float(EDGE_SCALE_255));
    }
};

// ---- Span rules: the per-pixel step over a span of n pixels (the span before clipping) from the
// fixed-point values at its ends, and the value at the first drawn pixel when the left clip cut
// off k >= 0 pixels. 64 bits, so no difference of two fixed-point ends overflows. ----

// A quantity advanced past the k pixels the left clip cut off.
inline int32_t SkipPixels(int32_t value, int32_t step, int32_t k) { return int32_t(value + int64_t(step) * k); }

// trunc((right - left) / n).
struct TruncatedSpan {
    static int32_t Step(int32_t left, int32_t right, int32_t n) { return TruncatedQuotient(int64_t(right) - left, n); }
    static int32_t Start(int32_t left, int32_t step, int32_t k) { return SkipPixels(left, step, k); }
};
// round((right - left) / n) in single precision.
struct RoundedSpan {
    static int32_t Step(int32_t left, int32_t right, int32_t n)
    {
        return RoundToInt32(float(int64_t(right) - left) / float(n));
    }
    static int32_t Start(int32_t left, int32_t step, int32_t k) { return SkipPixels(left, step, k); }
};
// ((right - left) * floor(32768 / n)) >> 15: the Gouraud depth.
struct ReciprocalSpan {
    static int32_t Step(int32_t left, int32_t right, int32_t n)
    {
        return int32_t(((int64_t(right) - left) * FloorQuotient<32768>(n)) >> 15);
    }
    static int32_t Start(int32_t left, int32_t step, int32_t k) { return SkipPixels(left, step, k); }
};
// The Gouraud channels step from their ends' whole units (value >> 8), (difference * floor(32768
// / n)) >> 7, and a clipped start advances by whole units too, (step * k) >> 8: the fractions of
// the ends and of the skipped pixels are dropped.
struct WholeUnitSpan {
    static int32_t Step(int32_t left, int32_t right, int32_t n)
    {
        return int32_t(((int64_t(right >> 8) - (left >> 8)) * FloorQuotient<32768>(n)) >> 7);
    }
    static int32_t Start(int32_t left, int32_t step, int32_t k)
    {
        return int32_t(((left >> 8) + ((step * int64_t(k)) >> 8)) * 256);
    }
};

// ---- Attribute rules: one interpolated quantity of a rasteriser, its vertex value and its
// cursor and span values all of type Value. ----

// A fixed-point quantity: a vertex value in whole units starts at value * SCALE; Edge and Span
// are the rules above.
template <int32_t SCALE, class Edge, class Span>
struct FixedAttribute {
    using Value = int32_t;
    static int32_t Start(int32_t vertexValue) { return vertexValue * SCALE; }
    static int32_t EdgeStep(int32_t from, int32_t to, int32_t dy) { return Edge::Step(to - from, dy); }
    static int32_t SpanStep(int32_t left, int32_t right, int32_t n) { return Span::Step(left, right, n); }
    static int32_t SpanStart(int32_t left, int32_t step, int32_t k) { return Span::Start(left, step, k); }
};

// A single-precision quantity: it starts at the vertex value, steps by (to - from) / dy along an
// edge and by (right - left) / n along a span, and advances by repeated addition of its step,
// row by row and pixel by pixel. A left clip of k pixels is one multiply and one add,
// left + step * k; without a clip the left value is kept as it is.
struct FloatAttribute {
    using Value = float;
    static float Start(float vertexValue) { return vertexValue; }
    static float EdgeStep(float from, float to, int32_t dy) { return (to - from) / float(dy); }
    static float SpanStep(float left, float right, int32_t n) { return (right - left) / float(n); }
    static float SpanStart(float left, float step, int32_t k) { return k > 0 ? left + step * float(k) : left; }
};

// The edge position: pixels start at x * 2^FRACTION_BITS and step by Edge; a column is taken by
// an arithmetic right shift of FRACTION_BITS, rounding down.
template <int FRACTION_BITS, class Edge>
struct ColumnRule {
    static constexpr int SHIFT = FRACTION_BITS;
    static int32_t Start(int32_t x) { return x * (int32_t(1) << FRACTION_BITS); }
    static int32_t EdgeStep(int32_t from, int32_t to, int32_t dy) { return Edge::Step(to - from, dy); }
};
