// The Gouraud-shaded triangle: a colour interpolated between the corners, 24.8 integer depth.
#include <cstddef>

#include "raster/channels.h"
#include "raster/raster.h"
#include "raster/triangle_setup.h"

namespace {

struct GouraudVertex {
    int32_t x, y, z;
    int32_t red, green, blue;  // the unsigned 16-bit channels
};

struct GouraudRules {
    using Vertex = GouraudVertex;
    using Cursor = GouraudCursor;
    static constexpr int COLUMN_SHIFT = 8;

    uint32_t* frameBuffer;
    int32_t* depthBuffer;
    int32_t width;

    Cursor Start(const Vertex& v) const { return {v.x * 256, v.z * 256, v.red * 256, v.green * 256, v.blue * 256}; }
    Cursor Step(const Vertex& from, const Vertex& to, int32_t dy) const
    {
        // floor(32768 / dy) carries 15 fraction bits; dropping 7 leaves 24.8.
        auto step = [dy](int32_t delta) { return ReciprocalStep(delta, dy, 32768, 7); };
        return {step(to.x - from.x), step(to.z - from.z), step(to.red - from.red), step(to.green - from.green),
                step(to.blue - from.blue)};
    }
    void Advance(Cursor& cursor, const Cursor& step) const
    {
        cursor.x += step.x;
        cursor.z += step.z;
        cursor.red += step.red;
        cursor.green += step.green;
        cursor.blue += step.blue;
    }
    void Span(int32_t y, const SpanRange& range, const Cursor& left, const Cursor& right) const
    {
        size_t row = size_t(y) * size_t(width);
        GouraudSpan(frameBuffer + row, depthBuffer + row, range, left, right);
    }
};

}  // namespace

void GouraudSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const GouraudCursor& left,
                 const GouraudCursor& right)
{
    const int32_t r = 32768 / range.length;  // 17.15
    const int64_t k = range.skipped;
    const int32_t dz = int32_t(((int64_t(right.z) - left.z) * r) >> 15);
    // The channels step from their whole-number ends, so a clipped start advances by whole
    // units and the fraction of the skipped pixels is dropped.
    auto channelStep = [r](int32_t from, int32_t to) {
        return int32_t(((int64_t(to >> 8) - (from >> 8)) * r) >> 7);
    };
    auto channelStart = [k](int32_t from, int32_t step) {
        return int32_t(((from >> 8) + ((step * k) >> 8)) * 256);
    };
    const int32_t dRed = channelStep(left.red, right.red);
    const int32_t dGreen = channelStep(left.green, right.green);
    const int32_t dBlue = channelStep(left.blue, right.blue);
    const channels::Channels step = channels::Make(dRed, dGreen, dBlue);
    channels::Channels colour = channels::Make(channelStart(left.red, dRed), channelStart(left.green, dGreen),
                                               channelStart(left.blue, dBlue));
    int32_t z = SkipPixels(left.z, dz, range.skipped);
    for (int32_t x = range.x1; x < range.x2; ++x) {
        if (z < depthRow[x]) {
            depthRow[x] = z;
            frameRow[x] = channels::Pack(colour);
        }
        z += dz;
        colour = channels::Add(colour, step);
    }
}

void GouraudTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, ShadedCorner ca, ShadedCorner cb,
                     ShadedCorner cc, RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    auto vertex = [](ScreenPoint p, ShadedCorner s) {
        return GouraudVertex{ScreenX(p), ScreenY(p), s.z, s.red, s.green, s.blue};
    };
    GouraudRules rules = {frameBuffer, depthBuffer, width};
    WalkInBand(vertex(a, ca), vertex(b, cb), vertex(c, cc), band, width, rules);
}
