// The bump-mapped triangle times the texture, with every quantity stepping by 255 / dy.
#include "raster/map_walk.h"

namespace {

void Advance(BumpTextureValues& at, const BumpTextureValues& step)
{
    at.z += step.z;
    at.s += step.s;
    at.t += step.t;
    at.u += step.u;
    at.v += step.v;
    at.s2 += step.s2;
    at.t2 += step.t2;
}

struct BumpTextureVertex {
    int32_t x, y;
    BumpTextureValues q;  // whole units
};

struct BumpTextureCursor {
    int32_t x;  // 24.8
    BumpTextureValues q;
};

struct BumpTextureRules {
    using Vertex = BumpTextureVertex;
    using Cursor = BumpTextureCursor;
    static constexpr int COLUMN_SHIFT = 8;

    uint32_t* frameBuffer;
    int32_t* depthBuffer;
    int32_t width;
    const uint8_t* bumpMap;
    const uint32_t* environmentMap;
    const uint32_t* texture;

    Cursor Start(const Vertex& v) const
    {
        const BumpTextureValues& q = v.q;
        return {v.x * 256, {q.z * 256, q.s * 256, q.t * 256, q.u * 256, q.v * 256, q.s2 * 256, q.t2 * 256}};
    }
    // Positions and depths too step by EDGE_SCALE_255, so the edges run short of their ends by
    // 1/256 of the difference like the coordinates.
    Cursor Step(const Vertex& from, const Vertex& to, int32_t dy) const
    {
        float d = float(dy) / float(EDGE_SCALE_255);
        const BumpTextureValues& f = from.q;
        const BumpTextureValues& t = to.q;
        return {Scale255DividedStep(to.x - from.x, d),
                {Scale255DividedStep(t.z - f.z, d), Scale255DividedStep(t.s - f.s, d),
                 Scale255DividedStep(t.t - f.t, d), Scale255DividedStep(t.u - f.u, d),
                 Scale255DividedStep(t.v - f.v, d), Scale255DividedStep(t.s2 - f.s2, d),
                 Scale255DividedStep(t.t2 - f.t2, d)}};
    }
    void Advance(Cursor& cursor, const Cursor& step) const
    {
        cursor.x += step.x;
        ::Advance(cursor.q, step.q);
    }
    void Span(int32_t y, const SpanRange& range, const Cursor& left, const Cursor& right) const
    {
        const BumpTextureValues& l = left.q;
        const BumpTextureValues& r = right.q;
        int32_t n = range.length, k = range.skipped;
        BumpTextureValues step = {RoundedSpanStep(l.z, r.z, n),   RoundedSpanStep(l.s, r.s, n),
                                  RoundedSpanStep(l.t, r.t, n),   RoundedSpanStep(l.u, r.u, n),
                                  RoundedSpanStep(l.v, r.v, n),   RoundedSpanStep(l.s2, r.s2, n),
                                  RoundedSpanStep(l.t2, r.t2, n)};
        BumpTextureValues at = {SkipPixels(l.z, step.z, k),   SkipPixels(l.s, step.s, k),
                                SkipPixels(l.t, step.t, k),   SkipPixels(l.u, step.u, k),
                                SkipPixels(l.v, step.v, k),   SkipPixels(l.s2, step.s2, k),
                                SkipPixels(l.t2, step.t2, k)};
        size_t first = size_t(y) * size_t(width) + size_t(range.x1);
        BumpTextureSpan(frameBuffer + first, depthBuffer + first, range.x2 - range.x1, at, step, bumpMap,
                        environmentMap, texture);
    }
};

BumpTextureVertex FromCorner(const MapCorner& c, TexCoord second)
{
    return {ScreenX(c.point),
            ScreenY(c.point),
            {c.z, c.texture.u, c.texture.v, c.environment.u, c.environment.v, second.u, second.v}};
}

}  // namespace

void BumpTextureSpan(uint32_t* pixels, int32_t* depths, int32_t count, BumpTextureValues at,
                     BumpTextureValues step, const uint8_t* bumpMap, const uint32_t* environmentMap,
                     const uint32_t* texture)
{
    for (int32_t i = 0; i < count; ++i) {
        if (at.z < depths[i]) {
            depths[i] = at.z;
            // A bump pushed off the environment map gives black, and black times any texel stays black.
            uint32_t e = BumpLookup(at.s, at.t, at.u, at.v, bumpMap, environmentMap);
            uint32_t t = texture[TexelIndex(at.s2, at.t2)];
            pixels[i] = ModulateColour(e, t) | ModulateByte(e, t, 24);
        }
        Advance(at, step);
    }
}

void BumpTextureTriangle(MapCorner a, MapCorner b, MapCorner c, TexCoord a2, TexCoord b2, TexCoord c2,
                         RasterBand band, const uint8_t* bumpMap, const uint32_t* environmentMap,
                         const uint32_t* texture, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    BumpTextureRules rules = {frameBuffer, depthBuffer, width, bumpMap, environmentMap, texture};
    WalkInBand(FromCorner(a, a2), FromCorner(b, b2), FromCorner(c, c2), band, width, rules);
}
