// The shadow triangle, marked in the stencil without depth, and the darkening of the marked pixels.
#include <cstdint>
#include <cstring>

#include "raster/pixel_lanes_rules.h"
#include "raster/raster.h"
#include "raster/triangle_setup.h"

namespace {

struct ShadowCorner {
    int32_t x, y;
};

// 16.16: x * 65536. The product is formed in 64 bits, since corners 32768 or more apart
// overflow 32; the quotient and the edge positions stay in 64 bits so that one-row edges, whose
// slope is the whole difference, step without wrapping.
int64_t ShadowSlope(int32_t dx, int32_t dy) { return dy == 0 ? 0 : int64_t(dx) * 65536 / dy; }

// Bytes [p, p + n), n at least 1, set to 1. Shadow spans are mostly short: up to 32 bytes take two
// overlapping stores of the width below them.
void MarkRun(uint8_t* p, size_t n)
{
    static constexpr uint8_t ONES[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    auto twice = [&](size_t width) {
        std::memcpy(p, ONES, width);
        std::memcpy(p + n - width, ONES, width);
    };
    if (n > 32)
        std::memset(p, 1, n);
    else if (n >= 16)
        twice(16);
    else if (n >= 8)
        twice(8);
    else if (n >= 4)
        twice(4);
    else
        for (size_t i = 0; i < n; ++i) p[i] = 1;
}

}  // namespace

void MarkShadowTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, uint8_t* stencil, int width, int height,
                        int32_t rowMin, int32_t rowMax)
{
    // Row 0 is never shadowed: the backdrop starts at row 1.
    const int32_t firstRow = rowMin > 1 ? rowMin : 1, endRow = rowMax < height ? rowMax : height;
    ShadowCorner p0{ScreenX(a), ScreenY(a)}, p1{ScreenX(b), ScreenY(b)}, p2{ScreenX(c), ScreenY(c)};
    SortByRow(p0, p1, p2);
    if ((p0.x < 0 && p1.x < 0 && p2.x < 0) || (p0.y < 0 && p1.y < 0 && p2.y < 0)) return;
    // Nothing of a triangle wholly above or below the rows can be drawn.
    if (firstRow >= endRow || OutsideRows(p0.y, p1.y, p2.y, firstRow, endRow)) return;
    const int64_t s01 = ShadowSlope(p1.x - p0.x, p1.y - p0.y);
    const int64_t s02 = ShadowSlope(p2.x - p0.x, p2.y - p0.y);
    const int64_t s12 = ShadowSlope(p2.x - p1.x, p2.y - p1.y);

    auto span = [&](int32_t y, int64_t xa, int64_t xb) {
        int32_t xl = int32_t(xa >> 16), xr = int32_t(xb >> 16);
        if (xl == xr) return;
        if (xl > xr) {
            const int32_t t = xl;
            xl = xr;
            xr = t;
        }
        if (xl >= width || xr <= 0) return;
        if (xl < 0) xl = 0;
        if (xr > width) xr = width;
        MarkRun(stencil + size_t(y) * size_t(width) + size_t(xl), size_t(xr - xl));
    };
    // Rows above the first drawn row only move the edges, by whole multiples of their slopes, which
    // in 64 bits is the same as stepping row by row; the walk ends at the last row drawn.
    auto half = [&](int32_t yFrom, int32_t yTo, int64_t& xa, int64_t sa, int64_t& xb, int64_t sb) {
        if (yFrom < firstRow && yTo > yFrom) {
            const int64_t skipped = (yTo < firstRow ? yTo : firstRow) - yFrom;
            xa += sa * skipped;
            xb += sb * skipped;
            yFrom += int32_t(skipped);
        }
        for (int32_t y = yFrom; y < yTo && y < endRow; ++y) {
            span(y, xa, xb);
            xa += sa;
            xb += sb;
        }
    };
    int64_t xa = int64_t(p0.x) * 65536, xb = xa;
    half(p0.y, p1.y, xa, s02, xb, s01);
    xb = int64_t(p1.x) * 65536;
    half(p1.y, p2.y, xa, s02, xb, s12);
}

void DarkenMarkedPixels(const uint32_t* from, uint32_t* to, const uint8_t* stencil, size_t count, uint32_t darkening)
{
    DarkenMarked<BaselineLanes>(from, to, stencil, count, darkening);
}
