// The texture and environment mapped triangle: map texels copied whole, affine 24.8 coordinates.
#include <cstddef>

#include "raster/map_walk.h"

namespace {

struct MappedVertex {
    int32_t x, y, z, u, v;
};

struct MappedRules {
    using Vertex = MappedVertex;
    using Cursor = MappedCursor;
    static constexpr int COLUMN_SHIFT = 8;

    uint32_t* frameBuffer;
    int32_t* depthBuffer;
    int32_t width;
    const uint32_t* map;

    Cursor Start(const Vertex& p) const { return {p.x * 256, p.z * 256, p.u * 256, p.v * 256}; }
    Cursor Step(const Vertex& from, const Vertex& to, int32_t dy) const
    {
        auto step = [dy](int32_t delta) { return TruncatedStep(delta, 256, dy); };
        return {step(to.x - from.x), step(to.z - from.z), step(to.u - from.u), step(to.v - from.v)};
    }
    void Advance(Cursor& cursor, const Cursor& step) const
    {
        cursor.x += step.x;
        cursor.z += step.z;
        cursor.u += step.u;
        cursor.v += step.v;
    }
    void Span(int32_t y, const SpanRange& range, const Cursor& left, const Cursor& right) const
    {
        size_t row = size_t(y) * size_t(width);
        MappedSpan(frameBuffer + row, depthBuffer + row, range, left, right, map);
    }
};

bool InsideMap(int32_t coordinate) { return coordinate >= 0 && coordinate < TEXTURE_SIDE; }

}  // namespace

void MappedSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MappedCursor& left,
                const MappedCursor& right, const uint32_t* map)
{
    // Steps truncate toward zero, so a span never runs past the coordinates of its ends.
    const int32_t n = range.length, k = range.skipped;
    const int32_t dz = TruncatedSpanStep(left.z, right.z, n);
    const int32_t du = TruncatedSpanStep(left.u, right.u, n);
    const int32_t dv = TruncatedSpanStep(left.v, right.v, n);
    int32_t z = SkipPixels(left.z, dz, k);
    int32_t u = SkipPixels(left.u, du, k);
    int32_t v = SkipPixels(left.v, dv, k);
    for (int32_t x = range.x1; x < range.x2; ++x) {
        if (z < depthRow[x]) {
            depthRow[x] = z;
            // The mask wraps any coordinate outside the map back into it rather than reading past it.
            frameRow[x] = map[TexelIndex(u, v)];
        }
        z += dz;
        u += du;
        v += dv;
    }
}

void MappedTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, TexCoord ta, TexCoord tb, TexCoord tc, int16_t za,
                    int16_t zb, int16_t zc, RasterBand band, const uint32_t* map, uint32_t* frameBuffer,
                    int32_t* depthBuffer, int width)
{
    // One corner outside the map skips the whole face, not just the pixels that would reach it.
    auto inside = [](TexCoord t) { return InsideMap(t.u) && InsideMap(t.v); };
    if (!inside(ta) || !inside(tb) || !inside(tc)) return;
    auto vertex = [](ScreenPoint p, int16_t z, TexCoord t) { return MappedVertex{ScreenX(p), ScreenY(p), z, t.u, t.v}; };
    MappedRules rules = {frameBuffer, depthBuffer, width, map};
    WalkInBand(vertex(a, za, ta), vertex(b, zb, tb), vertex(c, zc, tc), band, width, rules);
}
