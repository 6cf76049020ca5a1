// The mapped span in groups of four pixels: a lane pack of four 32-bit integers (SSE and its portable twin) and the pixel rule written once over it.
#pragma once

#include <cstdint>

#include "scene/textures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The pixel rule here visits the pixels of a span left to right as the one-pixel rules do, four
// neighbours at a time: lane k of a group is pixel i + k, its values the span's start plus
// (i + k) steps (sums in 32-bit wrapping arithmetic, as the running sums of the one-pixel rules
// wrap), tested strictly nearer against its depth entry. A group writes its four depth and
// colour entries back whole, the entries of the lanes that failed unchanged, so only pixels of
// the span are touched; the last one to three pixels go one at a time. The packs do the same
// operations on every lane, so the portable pack and the SSE one give the same bits.

namespace span_portable {

struct Lanes4 {
    struct I {
        int32_t v[4];
    };
    static I Splat(int32_t s) { return {{s, s, s, s}}; }
    // start + k * step for lane k, wrapping.
    static I Ramp(int32_t start, int32_t step)
    {
        const uint32_t s = uint32_t(start), d = uint32_t(step);
        return {{int32_t(s), int32_t(s + d), int32_t(s + 2 * d), int32_t(s + 3 * d)}};
    }
    static I Add(I a, I b)
    {
        I out;
        for (int k = 0; k < 4; ++k) out.v[k] = int32_t(uint32_t(a.v[k]) + uint32_t(b.v[k]));
        return out;
    }
    static I Load(const int32_t* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static I Load(const uint32_t* p) { return {{int32_t(p[0]), int32_t(p[1]), int32_t(p[2]), int32_t(p[3])}}; }
    static void Store(int32_t* p, I a)
    {
        for (int k = 0; k < 4; ++k) p[k] = a.v[k];
    }
    static void Store(uint32_t* p, I a)
    {
        for (int k = 0; k < 4; ++k) p[k] = uint32_t(a.v[k]);
    }
    // All ones where a < b (signed), else zero.
    static I Less(I a, I b)
    {
        I out;
        for (int k = 0; k < 4; ++k) out.v[k] = a.v[k] < b.v[k] ? -1 : 0;
        return out;
    }
    static bool Any(I mask) { return (mask.v[0] | mask.v[1] | mask.v[2] | mask.v[3]) != 0; }
    // a where mask is set, else b.
    static I Select(I mask, I a, I b)
    {
        I out;
        for (int k = 0; k < 4; ++k) out.v[k] = (a.v[k] & mask.v[k]) | (b.v[k] & ~mask.v[k]);
        return out;
    }
    static int32_t Lane(I a, int k) { return a.v[k]; }
    // The wrapped texel index of 24.8 coordinates: column u >> 8, row v >> 8.
    static I TexelIndices(I u, I v)
    {
        I out;
        for (int k = 0; k < 4; ++k) out.v[k] = int32_t(WrappedTexelIndex(v.v[k] >> 8, u.v[k] >> 8));
        return out;
    }
    static I Gather(const uint32_t* map, I index)
    {
        return {
            {int32_t(map[index.v[0]]), int32_t(map[index.v[1]]), int32_t(map[index.v[2]]), int32_t(map[index.v[3]])}};
    }
};

}  // namespace span_portable

#if defined(__SSE2__)
namespace span_sse {

struct Lanes4 {
    using I = __m128i;
    static I Splat(int32_t s) { return _mm_set1_epi32(s); }
    static I Ramp(int32_t start, int32_t step)
    {
        const uint32_t s = uint32_t(start), d = uint32_t(step);
        return _mm_setr_epi32(int32_t(s), int32_t(s + d), int32_t(s + 2 * d), int32_t(s + 3 * d));
    }
    static I Add(I a, I b) { return _mm_add_epi32(a, b); }
    static I Load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static I Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(int32_t* p, I a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a); }
    static void Store(uint32_t* p, I a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a); }
    static I Less(I a, I b) { return _mm_cmplt_epi32(a, b); }
    static bool Any(I mask) { return _mm_movemask_epi8(mask) != 0; }
    static I Select(I mask, I a, I b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    static int32_t Lane(I a, int k)
    {
        if (k == 0) return _mm_cvtsi128_si32(a);
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), a);
        return lanes[k];
    }
    // (row * 512 + column) & TEXEL_INDEX_MASK with arithmetic shifts, as WrappedTexelIndex.
    static I TexelIndices(I u, I v)
    {
        const __m128i index = _mm_add_epi32(_mm_slli_epi32(_mm_srai_epi32(v, 8), 9), _mm_srai_epi32(u, 8));
        return _mm_and_si128(index, _mm_set1_epi32(int32_t(TEXEL_INDEX_MASK)));
    }
    static I Gather(const uint32_t* map, I index)
    {
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        return _mm_setr_epi32(int32_t(map[at[0]]), int32_t(map[at[1]]), int32_t(map[at[2]]), int32_t(map[at[3]]));
    }
};

}  // namespace span_sse
namespace span_lanes = span_sse;
#else
namespace span_lanes = span_portable;
#endif

// The steps of a group: every lane advances by four pixels' steps.
template <class L>
inline typename L::I Ramp4Step(int32_t step)
{
    return L::Splat(int32_t(uint32_t(step) * 4u));
}

// The mapped pixels of one span: the depth and the map coordinates u, v in 24.8 start at z, u, v
// and step by dz, du, dv; each passing pixel takes its depth and the texel at column u >> 8, row
// v >> 8, wrapped.
template <class L>
inline void MappedPixels4(uint32_t* __restrict pixels, int32_t* __restrict depths, int32_t count, int32_t z, int32_t dz,
                          int32_t u, int32_t du, int32_t v, int32_t dv, const uint32_t* map)
{
    using I = typename L::I;
    int32_t i = 0;
    if (count >= 4) {
        I zs = L::Ramp(z, dz), us = L::Ramp(u, du), vs = L::Ramp(v, dv);
        const I dz4 = Ramp4Step<L>(dz), du4 = Ramp4Step<L>(du), dv4 = Ramp4Step<L>(dv);
        for (; i + 4 <= count; i += 4) {
            const I old = L::Load(depths + i);
            const I pass = L::Less(zs, old);
            if (L::Any(pass)) {
                L::Store(depths + i, L::Select(pass, zs, old));
                L::Store(pixels + i, L::Select(pass, L::Gather(map, L::TexelIndices(us, vs)), L::Load(pixels + i)));
            }
            zs = L::Add(zs, dz4);
            us = L::Add(us, du4);
            vs = L::Add(vs, dv4);
        }
        z = L::Lane(zs, 0);
        u = L::Lane(us, 0);
        v = L::Lane(vs, 0);
    }
    for (; i < count; ++i) {
        if (z < depths[i]) {
            depths[i] = z;
            pixels[i] = map[WrappedTexelIndex(v >> 8, u >> 8)];
        }
        z = int32_t(uint32_t(z) + uint32_t(dz));
        u = int32_t(uint32_t(u) + uint32_t(du));
        v = int32_t(uint32_t(v) + uint32_t(dv));
    }
}
