// The four-pixel float depth groups of the float-depth flat spans: an SSE form and its portable twin with the same bits.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Four neighbouring pixels of one row, tested lane by lane against the depth entries (strictly
// nearer passes); a passing lane gets its depth and the colour, the others are not written.
// The SSE forms and their portable twins do the same operations in the same order.
namespace raster_portable {

struct Depth4f {
    float lane[4];
};

// z + dz * (0, 1, 2, 3), each product rounded before the sum.
inline Depth4f Ramp4(float z, float dz) { return {{z + dz * 0.0f, z + dz * 1.0f, z + dz * 2.0f, z + dz * 3.0f}}; }
inline Depth4f Add4(Depth4f v, float d) { return {{v.lane[0] + d, v.lane[1] + d, v.lane[2] + d, v.lane[3] + d}}; }
inline float Lane(Depth4f v, int i) { return v.lane[i]; }

inline void DepthGroup4(uint32_t* pixels, float* depths, Depth4f z, uint32_t colour)
{
    for (int i = 0; i < 4; ++i) {
        if (z.lane[i] < depths[i]) {
            depths[i] = z.lane[i];
            pixels[i] = colour;
        }
    }
}

}  // namespace raster_portable

#if defined(__SSE2__)
namespace raster_sse {

struct Depth4f {
    __m128 v;
};

inline Depth4f Ramp4(float z, float dz)
{
    return {_mm_add_ps(_mm_set1_ps(z), _mm_mul_ps(_mm_set1_ps(dz), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f)))};
}
inline Depth4f Add4(Depth4f v, float d) { return {_mm_add_ps(v.v, _mm_set1_ps(d))}; }
inline float Lane(Depth4f v, int i)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v.v);
    return lanes[i];
}

// Writes the lanes of mask: all four at once in the common case, else one by one.
inline void WriteLanes(uint32_t* pixels, float* depths, Depth4f z, uint32_t colour, int mask)
{
    if (mask == 0xF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_set1_epi32(int32_t(colour)));
        _mm_storeu_ps(depths, z.v);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (mask & (1 << i)) {
            depths[i] = Lane(z, i);
            pixels[i] = colour;
        }
    }
}

inline void DepthGroup4(uint32_t* pixels, float* depths, Depth4f z, uint32_t colour)
{
    int mask = _mm_movemask_ps(_mm_cmplt_ps(z.v, _mm_loadu_ps(depths)));
    if (mask) WriteLanes(pixels, depths, z, colour, mask);
}

}  // namespace raster_sse
namespace raster_lanes = raster_sse;
#else
namespace raster_lanes = raster_portable;
#endif
