// The flat-shaded triangle of the integer-depth modes: one colour, 22.10 edges and depths.
#include <cstdint>

#include "raster/raster.h"
#include "raster/spans.h"

namespace {

// The flat pixel rule: every pixel tested and written on its own, pixel i at depth z1 + i * dz.
// A plain loop: on the spans of real meshes, a few pixels to a few dozen long, it draws faster
// than groups of four after an aligning run of single pixels, with the same pixels and depths.
struct FlatPixels {
    uint32_t colour;

    void operator()(uint32_t* __restrict pixels, int32_t* __restrict depths, int32_t count, FlatValues at,
                    const FlatValues& step) const
    {
        int32_t z = at.lane[0];
        const int32_t dz = step.lane[0];
        for (int32_t i = 0; i < count; ++i) {
            if (z < depths[i]) {
                depths[i] = z;
                pixels[i] = colour;
            }
            z += dz;
        }
    }
};

}  // namespace

void FlatSpan(uint32_t* frameRow, int32_t* depthRow, const SpanRange& range, const FlatValues& left,
              const FlatValues& right, uint32_t colour)
{
    WalkSpan<FlatAttributes>(frameRow, depthRow, range, left, right, FlatPixels{colour});
}

namespace {

RASTER_INLINE FlatAttributes::Vertex VertexOf(ScreenPoint p, int16_t z) { return {ScreenX(p), ScreenY(p), {{z}}}; }

}  // namespace

void FlatTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, int16_t za, int16_t zb, int16_t zc, uint32_t colour,
                  RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width)
{
    WalkInBand<FlatAttributes>(VertexOf(a, za), VertexOf(b, zb), VertexOf(c, zc), band, EarlySkip::ROWS, frameBuffer,
                               depthBuffer, width, FlatPixels{colour});
}

void FlatTriangles(const PackedFlatFace* faces, uint32_t count, RasterBand band, uint32_t* frameBuffer,
                   int32_t* depthBuffer, int width)
{
    // One loop with the walk inlined: a dense mesh's faces are too small to pay for a call each.
    for (uint32_t i = 0; i < count; ++i) {
        const PackedFlatFace& f = faces[i];
        WalkInBand<FlatAttributes>(VertexOf(f.points[0], f.depths[0]), VertexOf(f.points[1], f.depths[1]),
                                   VertexOf(f.points[2], f.depths[2]), band, EarlySkip::ROWS, frameBuffer, depthBuffer,
                                   width, FlatPixels{f.colour});
    }
}
