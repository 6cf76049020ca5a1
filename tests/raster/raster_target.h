// A small colour and depth target for the rasteriser tests, shown as rows of characters, and maps whose texels tell their index.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/render.h"
#include "scene/textures.h"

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
    // The written pixels as (x, y), in row-major order.
    std::vector<std::pair<int, int>> Drawn() const
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Pixel(x, y) != UNTOUCHED) out.push_back({x, y});
        return out;
    }
};

// Row by row, each written pixel as (x, pixel).
using Row = std::vector<std::pair<int, uint32_t>>;
template <class Depth>
std::vector<Row> Rows(const RasterTarget<Depth>& t)
{
    std::vector<Row> out(size_t(t.height));
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (t.Pixel(x, y) != UNTOUCHED) out[size_t(y)].push_back({x, t.Pixel(x, y)});
    return out;
}

// A 512x512 map whose texel i is Tag | i, so a pixel tells which index was looked up.
template <uint32_t Tag>
const std::vector<uint32_t>& IndexMap()
{
    static const std::vector<uint32_t> map = [] {
        std::vector<uint32_t> m(TEXTURE_TEXEL_COUNT);
        for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) m[i] = Tag | i;
        return m;
    }();
    return map;
}

struct Corner {
    int16_t x, y;
};
inline ScreenPoint At(Corner c) { return MakeScreenPoint(c.x, c.y); }
