// The depth-tested line of texels of the textured-line modes.
#include <cstdlib>

#include "raster/map_rules.h"
#include "raster/raster.h"

static bool InsideView(const TexturedLineEnd& p, int width, int height)
{
    return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height;
}

void TexturedLine(TexturedLineEnd p, TexturedLineEnd q, const uint32_t* map, uint32_t* frameBuffer,
                  int32_t* depthBuffer, int width, int height)
{
    if (!InsideView(p, width, height) || !InsideView(q, width, height)) return;

    int32_t adx = std::abs(int32_t(q.x) - p.x);
    int32_t ady = std::abs(int32_t(q.y) - p.y);
    // Vertical and steep lines run down from the upper end, the others right from the left end.
    bool alongRows = adx < ady || adx == 0;
    bool fromP = alongRows ? p.y <= q.y : p.x <= q.x;
    const TexturedLineEnd& s = fromP ? p : q;
    const TexturedLineEnd& e = fromP ? q : p;
    int32_t n = alongRows ? ady : adx;
    if (n == 0) return;

    // 24.8 cursors: the minor axis, depth and map coordinates, with steps truncated toward zero
    // so they never run past the far end's values.
    int32_t dx = int32_t(e.x) - s.x, dy = int32_t(e.y) - s.y;
    int32_t x = s.x * 256, y = s.y * 256;
    int32_t stepX = alongRows ? dx * 256 / n : 256;
    int32_t stepY = alongRows ? 256 : dy * 256 / n;
    int32_t z = s.z * 256, u = s.u * 256, v = s.v * 256;
    int32_t stepZ = (int32_t(e.z) - s.z) * 256 / n;
    int32_t stepU = (int32_t(e.u) - s.u) * 256 / n;
    int32_t stepV = (int32_t(e.v) - s.v) * 256 / n;

    for (int32_t i = 0; i < n; ++i) {
        int32_t index = (y >> 8) * width + (x >> 8);
        if (z < depthBuffer[index]) {
            depthBuffer[index] = z;
            frameBuffer[index] = map[TexelIndex(u, v)];
        }
        x += stepX;
        y += stepY;
        z += stepZ;
        u += stepU;
        v += stepV;
    }
}
