// The records every array of the scene holds: Vec3f, Face, Edge and TexCoord.
#pragma once

#include <cstdint>

struct Vec3f {
    float x, y, z;
};

struct Face {
    int32_t a, b, c;
};

struct Edge {
    int32_t low, high;
};

// u is the low half of the 32-bit word, v the high half.
struct TexCoord {
    int16_t u, v;
};

static_assert(sizeof(Vec3f) == 12 && sizeof(Face) == 12 && sizeof(Edge) == 8 && sizeof(TexCoord) == 4);
