// A small pixel canvas for the primitive tests: a filled background, the set of changed pixels.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

constexpr uint32_t BACKGROUND = 0x00123456;
constexpr uint32_t INK = 0x00ABCDEF;

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, BACKGROUND) {}
    uint32_t* data() { return pixels.data(); }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    Pixels Changed() const
    {
        Pixels set;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != BACKGROUND) set.insert({x, y});
        return set;
    }
};
