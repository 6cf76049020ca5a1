// The colour-graded line of the "Gouraud Shaded Line" mode, without depth.
#include <cstdlib>

#include "raster/raster.h"
#include "scene/vector.h"

static uint32_t ChannelByte(float c)
{
    // Nearest-even; NaN comes back as INT32_MIN and so ends up black like any negative value.
    int32_t v = RoundToInt32(c);
    return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void ShadedRun(uint32_t* frameBuffer, int width, int row, int p, int q, LineColour& colour, LineColour step)
{
    int first = p, last = p;
    if (p != q) {
        first = p < q ? p : q;
        last = (p < q ? q : p) - 1;
    }
    uint32_t* pixels = frameBuffer + int64_t(row) * width;
    for (int x = first; x <= last; ++x) {
        pixels[x] = (ChannelByte(colour.red) << 16) | (ChannelByte(colour.green) << 8) | ChannelByte(colour.blue);
        colour.blue += step.blue;
        colour.green += step.green;
        colour.red += step.red;
    }
}

void ShadedLine(LinePoint p, LinePoint q, LineColour cp, LineColour cq, uint32_t* frameBuffer, int width)
{
    // Drawn from the upper end; a level line starts at its first end.
    bool fromP = p.y <= q.y;
    LinePoint s = fromP ? p : q;
    LinePoint e = fromP ? q : p;
    LineColour colour = fromP ? cp : cq;
    LineColour end = fromP ? cq : cp;

    int64_t dx = int64_t(e.x) - s.x;
    int64_t dy = int64_t(e.y) - s.y;
    int64_t len = std::llabs(dx) > dy ? std::llabs(dx) : dy;
    // Both ends on one pixel: a single pixel in the start colour, and no division by zero.
    float reciprocal = len == 0 ? 0.0f : FastReciprocal(float(len));
    LineColour step = {(end.blue - colour.blue) * reciprocal, (end.green - colour.green) * reciprocal,
                       (end.red - colour.red) * reciprocal};

    // 16.16 column cursor, starting just under half a pixel in so each row's run ends where
    // the next one begins.
    int64_t x0 = int64_t(s.x) * 65536 + 32767;
    int64_t slope = dx * 65536 / (dy + 1);
    for (int64_t k = 0; k <= dy; ++k) {
        int left = int((x0 + k * slope) >> 16);
        int right = int((x0 + (k + 1) * slope) >> 16);
        ShadedRun(frameBuffer, width, int(s.y + k), left, right, colour, step);
    }
}
