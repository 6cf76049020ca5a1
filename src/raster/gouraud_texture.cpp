// The Gouraud-shaded textured triangle: the texel scaled by the interpolated vertex colour.
#include "raster/map_walk.h"

namespace {

void Advance(ShadedTextureValues& at, const ShadedTextureValues& step)
{
    at.z += step.z;
    at.blue += step.blue;
    at.green += step.green;
    at.red += step.red;
    at.s += step.s;
    at.t += step.t;
}

struct ShadedTextureVertex {
    int32_t x, y;
    ShadedTextureValues q;  // whole units
};

struct ShadedTextureCursor {
    int32_t x;  // 24.8
    ShadedTextureValues q;  // z in 25.7, the rest 24.8
};

struct ShadedTextureRules {
    using Vertex = ShadedTextureVertex;
    using Cursor = ShadedTextureCursor;
    static constexpr int COLUMN_SHIFT = 8;

    uint32_t* frameBuffer;
    int32_t* depthBuffer;
    int32_t width;
    const uint32_t* texture;

    Cursor Start(const Vertex& v) const
    {
        const ShadedTextureValues& q = v.q;
        return {v.x * 256, {q.z * 128, q.blue * 256, q.green * 256, q.red * 256, q.s * 256, q.t * 256}};
    }
    Cursor Step(const Vertex& from, const Vertex& to, int32_t dy) const
    {
        const ShadedTextureValues& f = from.q;
        const ShadedTextureValues& t = to.q;
        return {TruncatedStep(to.x - from.x, 256, dy),
                {TruncatedStep(t.z - f.z, 128, dy), TruncatedStep(t.blue - f.blue, 256, dy),
                 TruncatedStep(t.green - f.green, 256, dy), TruncatedStep(t.red - f.red, 256, dy),
                 TruncatedStep(t.s - f.s, 256, dy), TruncatedStep(t.t - f.t, 256, dy)}};
    }
    void Advance(Cursor& cursor, const Cursor& step) const
    {
        cursor.x += step.x;
        ::Advance(cursor.q, step.q);
    }
    void Span(int32_t y, const SpanRange& range, const Cursor& left, const Cursor& right) const
    {
        const ShadedTextureValues& l = left.q;
        const ShadedTextureValues& r = right.q;
        int32_t n = range.length, k = range.skipped;
        ShadedTextureValues step = {TruncatedSpanStep(l.z, r.z, n),         TruncatedSpanStep(l.blue, r.blue, n),
                                    TruncatedSpanStep(l.green, r.green, n), TruncatedSpanStep(l.red, r.red, n),
                                    TruncatedSpanStep(l.s, r.s, n),         TruncatedSpanStep(l.t, r.t, n)};
        ShadedTextureValues at = {SkipPixels(l.z, step.z, k),         SkipPixels(l.blue, step.blue, k),
                                  SkipPixels(l.green, step.green, k), SkipPixels(l.red, step.red, k),
                                  SkipPixels(l.s, step.s, k),         SkipPixels(l.t, step.t, k)};
        size_t first = size_t(y) * size_t(width) + size_t(range.x1);
        GouraudTextureSpan(frameBuffer + first, depthBuffer + first, range.x2 - range.x1, at, step, texture);
    }
};

// One channel: the texel byte at `shift` scaled by the 24.8 colour accumulator. A negative
// accumulator is no light at all, never a wrapped bright value.
uint32_t ShadeByte(uint32_t texel, int32_t accumulator, int shift)
{
    uint32_t c = accumulator < 0 ? 0u : uint32_t(accumulator >> 8);
    uint32_t out = (((texel >> shift) & 0xFF) * c) >> 8;
    return (out > 255 ? 255u : out) << shift;
}

}  // namespace

void GouraudTextureSpan(uint32_t* pixels, int32_t* depths, int32_t count, ShadedTextureValues at,
                        ShadedTextureValues step, const uint32_t* texture)
{
    for (int32_t i = 0; i < count; ++i) {
        if (at.z < depths[i]) {
            depths[i] = at.z;
            uint32_t t = texture[TexelIndex(at.s, at.t)];
            pixels[i] = ShadeByte(t, at.blue, 0) | ShadeByte(t, at.green, 8) | ShadeByte(t, at.red, 16);
        }
        Advance(at, step);
    }
}

void GouraudTextureTriangle(ShadedTextureCorner a, ShadedTextureCorner b, ShadedTextureCorner c, RasterBand band,
                            const uint32_t* texture, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    // Channels and texture coordinates are unsigned 16-bit; positions and depths signed.
    auto vertex = [](const ShadedTextureCorner& p) {
        return ShadedTextureVertex{ScreenX(p.point),
                                   ScreenY(p.point),
                                   {p.z, p.blue, p.green, p.red, uint16_t(p.texture.u), uint16_t(p.texture.v)}};
    };
    ShadedTextureRules rules = {frameBuffer, depthBuffer, width, texture};
    WalkInBand(vertex(a), vertex(b), vertex(c), band, width, rules);
}
