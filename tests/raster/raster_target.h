// A small colour and depth target for the triangle rasteriser tests, shown as rows of characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/render.h"

constexpr uint32_t UNTOUCHED = 0xDEADBEEF;  // no test colour is this

// Exact-size buffers, so the sanitizer build catches any write past the last row.
template <class Depth>
struct RasterTarget {
    int width, height;
    std::vector<uint32_t> frame;
    std::vector<Depth> depth;

    RasterTarget(int w, int h, Depth far)
        : width(w), height(h), frame(size_t(w) * h, UNTOUCHED), depth(size_t(w) * h, far)
    {
    }
    uint32_t Pixel(int x, int y) const { return frame[size_t(y) * width + x]; }
    Depth DepthAt(int x, int y) const { return depth[size_t(y) * width + x]; }
    // '#' where the pixel was written, '.' elsewhere; the first `rows` rows.
    std::vector<std::string> Picture(int rows = -1) const
    {
        std::vector<std::string> out;
        for (int y = 0; y < (rows < 0 ? height : rows); ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += Pixel(x, y) == UNTOUCHED ? '.' : '#';
            out.push_back(row);
        }
        return out;
    }
};

struct Corner {
    int16_t x, y;
};
inline ScreenPoint At(Corner c) { return MakeScreenPoint(c.x, c.y); }
