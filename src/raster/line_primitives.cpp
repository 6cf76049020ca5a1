// The plain span, line and rectangle primitives that write straight into 32-bit pixel arrays.
#include <cstddef>

#include "raster/raster.h"

void DrawSpan(uint32_t* target, int pitch, int y, int xa, int xb, uint32_t colour)
{
    int lo = xa < xb ? xa : xb;
    int hi = xa < xb ? xb : xa;
    // The run is right-exclusive so that the runs of a line meet without overlap; a zero-width
    // run still sets its pixel, which keeps steep lines unbroken.
    if (lo == hi) hi = lo + 1;
    uint32_t* row = target + ptrdiff_t(y) * pitch;
    for (int x = lo; x < hi; ++x) row[x] = colour;
}

void DrawLine(uint32_t* target, int pitch, int x1, int y1, int x2, int y2, uint32_t colour)
{
    int xs = x1, ys = y1, xe = x2, ye = y2;
    if (ys > ye) {
        xs = x2;
        ys = y2;
        xe = x1;
        ye = y1;
    }
    const int64_t dy = int64_t(ye) - ys;
    // 16.16: one division per line. Dividing by dy + 1 spreads the columns over all dy + 1 rows,
    // so every row gets one run; the quotient truncates toward zero and + 0x7FFF rounds the
    // start, which keeps the last run ending at xe. 64 bits hold the product for any 16-bit span.
    const int64_t slope = (int64_t(xe - xs) * 65536) / (dy + 1);
    int64_t x = int64_t(xs) * 65536 + 0x7FFF;
    for (int y = ys; y <= ye; ++y) {
        const int64_t next = x + slope;
        DrawSpan(target, pitch, y, int(x >> 16), int(next >> 16), colour);
        x = next;
    }
}

void DrawRectangleOutline(uint32_t* target, int pitch, int x1, int y1, int x2, int y2, uint32_t colour)
{
    DrawLine(target, pitch, x2, y2, x1, y2, colour);
    DrawLine(target, pitch, x2, y2, x2, y1, colour);
    DrawLine(target, pitch, x2, y1, x1, y1, colour);
    DrawLine(target, pitch, x1, y2, x1, y1, colour);
}
