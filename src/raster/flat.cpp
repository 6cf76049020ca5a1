// The flat-shaded triangle of the integer-depth modes: one colour, 22.10 edges and depths.
#include <cstddef>

#include "raster/raster.h"
#include "raster/triangle_setup.h"

namespace {

struct FlatVertex {
    int32_t x, y, z;  // pixels and the 16-bit depth
};

struct FlatCursor {
    int32_t x, z;  // 22.10: value * 1024
};

struct FlatRules {
    using Vertex = FlatVertex;
    using Cursor = FlatCursor;
    static constexpr int COLUMN_SHIFT = 10;

    uint32_t* frameBuffer;
    int32_t* depthBuffer;
    int32_t width;
    uint32_t colour;

    Cursor Start(const Vertex& v) const { return {v.x * 1024, v.z * 1024}; }
    Cursor Step(const Vertex& from, const Vertex& to, int32_t dy) const
    {
        // floor(65536 / dy) carries 16 fraction bits; dropping 6 leaves 22.10.
        return {ReciprocalStep(to.x - from.x, dy, 65536, 6), ReciprocalStep(to.z - from.z, dy, 65536, 6)};
    }
    void Advance(Cursor& cursor, const Cursor& step) const
    {
        cursor.x += step.x;
        cursor.z += step.z;
    }
    void Span(int32_t y, const SpanRange& range, const Cursor& left, const Cursor& right) const
    {
        int32_t dz = TruncatedSpanStep(left.z, right.z, range.length);
        int32_t z = SkipPixels(left.z, dz, range.skipped);
        size_t first = size_t(y) * size_t(width) + size_t(range.x1);
        FlatSpan(frameBuffer + first, depthBuffer + first, range.x2 - range.x1, z, dz, colour);
    }
};

}  // namespace

void FlatSpan(uint32_t* pixels, int32_t* depths, int32_t count, int32_t z, int32_t dz, uint32_t colour)
{
    int32_t i = 0;
    auto single = [&] {
        if (z < depths[i]) {
            depths[i] = z;
            pixels[i] = colour;
        }
        z += dz;
        ++i;
    };
    if (count >= 4) {
        // Single pixels up to a 16-byte boundary of the frame buffer, so the groups of four
        // are aligned in both buffers.
        while ((reinterpret_cast<uintptr_t>(pixels + i) & 15) != 0) single();
        raster_lanes::Depth4i lanes = raster_lanes::Ramp4(z, dz);
        const int32_t dz4 = 4 * dz;
        for (; i + 4 <= count; i += 4) {
            raster_lanes::DepthGroup4(pixels + i, depths + i, lanes, colour);
            lanes = raster_lanes::Add4(lanes, dz4);
            z += dz4;
        }
    }
    while (i < count) single();
}

void FlatTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, int16_t za, int16_t zb, int16_t zc,
                  uint32_t colour, RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    FlatRules rules = {frameBuffer, depthBuffer, width, colour};
    WalkInBand(FlatVertex{ScreenX(a), ScreenY(a), za}, FlatVertex{ScreenX(b), ScreenY(b), zb},
               FlatVertex{ScreenX(c), ScreenY(c), zc}, band, width, rules);
}
