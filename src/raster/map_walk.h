// The 24.8 map arithmetic of the map rasterisers and the edge walk of the bump and double-texture triangles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/raster.h"
#include "raster/triangle_setup.h"
#include "scene/textures.h"
#include "scene/vector.h"

// The map coordinates of the bump and double-texture edges start at the vertex value * 256 but
// step by * 255 / dy, so they reach 255/256 of an edge's difference by its last row and the lower
// half's restart at b makes up the rest.
constexpr int32_t EDGE_SCALE_255 = 255;

// round(delta * 255 * reciprocal): delta * 255 is exact in a float (|delta| < 2^16), and the one
// product is rounded to nearest-even.
inline int32_t Scale255ReciprocalStep(int32_t delta, float reciprocal)
{
    return RoundToInt32(float(delta * EDGE_SCALE_255) * reciprocal);
}
// round(delta / (dy / 255)), two correctly rounded float divisions; dyOver255 = dy / 255.0f.
inline int32_t Scale255DividedStep(int32_t delta, float dyOver255) { return RoundToInt32(float(delta) / dyOver255); }

// The texel of 24.8 coordinates (s, t) in a 512x512 map: column s, row t, wrapped.
inline uint32_t TexelIndex(int32_t s, int32_t t) { return WrappedTexelIndex(t >> 8, s >> 8); }

// (a_byte * b_byte) >> 8 for the byte at bit `shift` of both, left in place.
inline uint32_t ModulateByte(uint32_t a, uint32_t b, int shift)
{
    return ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) >> 8) << shift;
}
// Blue, green and red modulated; the top byte is 0.
inline uint32_t ModulateColour(uint32_t a, uint32_t b)
{
    return ModulateByte(a, b, 0) | ModulateByte(a, b, 8) | ModulateByte(a, b, 16);
}

inline void AdvanceValues(MapSpanValues& at, const MapSpanValues& step)
{
    at.z += step.z;
    at.s += step.s;
    at.t += step.t;
    at.u += step.u;
    at.v += step.v;
}

// The edge walk and span steps the bump and double-texture triangles share: x and z step by
// trunc(delta * 256 / dy) along the edges and z by trunc(delta / n) along the span; the map
// coordinates step by EDGE_SCALE_255 with a fast reciprocal of dy along the edges and by
// round(delta / n) along the span. Pixels is the rasteriser's own span:
//   void operator()(uint32_t* pixels, int32_t* depths, int32_t count, MapSpanValues at, MapSpanValues step).
namespace map_walk {

struct Vertex {
    int32_t x, y;
    MapSpanValues q;  // whole units: 16-bit depth and texels
};

struct Cursor {
    int32_t x;  // 24.8
    MapSpanValues q;
};

inline Vertex FromCorner(const MapCorner& c)
{
    return {ScreenX(c.point), ScreenY(c.point), {c.z, c.texture.u, c.texture.v, c.environment.u, c.environment.v}};
}

template <class Pixels>
struct Rules {
    using Vertex = map_walk::Vertex;
    using Cursor = map_walk::Cursor;
    static constexpr int COLUMN_SHIFT = 8;

    uint32_t* frameBuffer;
    int32_t* depthBuffer;
    int32_t width;
    Pixels pixels;

    Cursor Start(const Vertex& v) const
    {
        return {v.x * 256, {v.q.z * 256, v.q.s * 256, v.q.t * 256, v.q.u * 256, v.q.v * 256}};
    }
    Cursor Step(const Vertex& from, const Vertex& to, int32_t dy) const
    {
        float r = FastReciprocal(float(dy));
        return {TruncatedStep(to.x - from.x, 256, dy),
                {TruncatedStep(to.q.z - from.q.z, 256, dy), Scale255ReciprocalStep(to.q.s - from.q.s, r),
                 Scale255ReciprocalStep(to.q.t - from.q.t, r), Scale255ReciprocalStep(to.q.u - from.q.u, r),
                 Scale255ReciprocalStep(to.q.v - from.q.v, r)}};
    }
    void Advance(Cursor& cursor, const Cursor& step) const
    {
        cursor.x += step.x;
        AdvanceValues(cursor.q, step.q);
    }
    void Span(int32_t y, const SpanRange& range, const Cursor& left, const Cursor& right) const
    {
        const MapSpanValues& l = left.q;
        const MapSpanValues& r = right.q;
        int32_t n = range.length, k = range.skipped;
        MapSpanValues step = {TruncatedSpanStep(l.z, r.z, n), RoundedSpanStep(l.s, r.s, n),
                              RoundedSpanStep(l.t, r.t, n), RoundedSpanStep(l.u, r.u, n),
                              RoundedSpanStep(l.v, r.v, n)};
        MapSpanValues at = {SkipPixels(l.z, step.z, k), SkipPixels(l.s, step.s, k), SkipPixels(l.t, step.t, k),
                            SkipPixels(l.u, step.u, k), SkipPixels(l.v, step.v, k)};
        size_t first = size_t(y) * size_t(width) + size_t(range.x1);
        pixels(frameBuffer + first, depthBuffer + first, range.x2 - range.x1, at, step);
    }
};

template <class Pixels>
inline void Triangle(const MapCorner& a, const MapCorner& b, const MapCorner& c, RasterBand band,
                     uint32_t* frameBuffer, int32_t* depthBuffer, int width, Pixels pixels)
{
    Rules<Pixels> rules = {frameBuffer, depthBuffer, width, pixels};
    WalkInBand(FromCorner(a), FromCorner(b), FromCorner(c), band, width, rules);
}

}  // namespace map_walk
