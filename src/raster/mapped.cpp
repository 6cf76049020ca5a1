// The texture and environment mapped triangle: map texels copied whole, affine 24.8 coordinates.
#include <cstddef>

#include "raster/raster.h"
#include "raster/triangle_setup.h"
#include "scene/textures.h"

namespace {

constexpr int32_t MAP_SIZE = 512;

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

bool InsideMap(int32_t coordinate) { return coordinate >= 0 && coordinate < MAP_SIZE; }

}  // namespace

void MappedSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const MappedCursor& left,
                const MappedCursor& right, const uint32_t* map)
{
    // Steps truncate toward zero, so a span never runs past the coordinates of its ends.
    auto step = [&range](int32_t from, int32_t to) { return int32_t((int64_t(to) - from) / range.length); };
    const int32_t dz = step(left.z, right.z);
    const int32_t du = step(left.u, right.u);
    const int32_t dv = step(left.v, right.v);
    const int64_t k = range.skipped;
    int32_t z = int32_t(left.z + dz * k);
    int32_t u = int32_t(left.u + du * k);
    int32_t v = int32_t(left.v + dv * k);
    for (int32_t x = range.x1; x < range.x2; ++x) {
        if (z < depthRow[x]) {
            depthRow[x] = z;
            // The mask wraps any coordinate outside the map back into it rather than reading past it.
            // Unsigned so the product wraps instead of overflowing; the low 18 bits are the same.
            uint32_t index = (uint32_t(v >> 8) * uint32_t(MAP_SIZE) + uint32_t(u >> 8)) & TEXEL_INDEX_MASK;
            frameRow[x] = map[index];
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
    MappedVertex va = {ScreenX(a), ScreenY(a), za, ta.u, ta.v};
    MappedVertex vb = {ScreenX(b), ScreenY(b), zb, tb.u, tb.v};
    MappedVertex vc = {ScreenX(c), ScreenY(c), zc, tc.u, tc.v};
    SortByRow(va, vb, vc);
    if (OutsideRows(va.y, vb.y, vc.y, band.yMin, band.yMax)) return;
    // One corner outside the map skips the whole face, not just the pixels that would reach it.
    auto inside = [](const MappedVertex& p) { return InsideMap(p.u) && InsideMap(p.v); };
    if (!inside(va) || !inside(vb) || !inside(vc)) return;
    MappedRules rules = {frameBuffer, depthBuffer, width, map};
    EdgeWalk(va, vb, vc, RasterLimits{band.yMin, band.yMax, 0, width}, rules);
}
