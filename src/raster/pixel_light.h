// The per-pixel light arithmetic of the Phong and glass rasterisers, written once over a lane pack (pixel_lanes.h).
#pragma once

#include <cstdint>

#include "scene/lights.h"
#include "scene/textures.h"

// Every function here is a template over a lane pack L and takes the same operations in the same
// order for every lane, so the portable pack, the four-lane and the eight-lane ones give the same
// bits. Dot products and squared lengths are ((x*a + y*b) + z*c): the fourth lanes of the normal
// and of the light directions are 0 and add nothing. There is no fused multiply-add anywhere.

// A fragment belongs to the front-most surface of its pixel when the pixel's stored depth D lies
// in (z - 1.1, z + 1.1]: the pre-pass and the shading pass reach a depth along different paths.
constexpr float FRONT_TOLERANCE = 1.1f;
// The Phong mode's highlight band around the SecondDepthBuffer entry, the same width.
constexpr float HIGHLIGHT_BAND = 1.1f;

// The largest bilinear texel coordinate: 510 and 511 are read, never the row or column past 511.
constexpr float BILINEAR_LAST_TEXEL = 510.0f;

template <class L>
struct PixelNormal {
    typename L::F x, y, z;
};

// N times the reciprocal square root of N.N, correctly rounded like FastReciprocalSqrt.
template <class L>
inline PixelNormal<L> UnitNormal(typename L::F x, typename L::F y, typename L::F z)
{
    const typename L::F q = L::Add(L::Add(L::Mul(x, x), L::Mul(y, y)), L::Mul(z, z));
    const typename L::F r = L::Div(L::Splat(1.0f), L::Sqrt(q));
    return {L::Mul(x, r), L::Mul(y, r), L::Mul(z, r)};
}

// The three PixelLights with every value splatted across the pack, formed once per span so the
// pixels read them without broadcasting them again.
template <class L>
struct LightLanes {
    typename L::F direction[3], diffuse[4], ambient[4], specular[4];
};
template <class L>
struct PixelLightLanes {
    LightLanes<L> light[LIGHT_COUNT];
};
template <class L>
inline PixelLightLanes<L> SplatLights(const PixelLight* lights)
{
    PixelLightLanes<L> out;
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        for (int k = 0; k < 3; ++k) out.light[i].direction[k] = L::Splat(lights[i].direction[k]);
        for (int k = 0; k < 4; ++k) {
            out.light[i].diffuse[k] = L::Splat(lights[i].diffuse[k]);
            out.light[i].ambient[k] = L::Splat(lights[i].ambient[k]);
            out.light[i].specular[k] = L::Splat(lights[i].specular[k]);
        }
    }
    return out;
}

// n . direction of a PixelLight.
template <class L>
inline typename L::F LightDot(const PixelNormal<L>& n, const LightLanes<L>& light)
{
    const typename L::F* d = light.direction;
    return L::Add(L::Add(L::Mul(n.x, d[0]), L::Mul(n.y, d[1])), L::Mul(n.z, d[2]));
}

// c^8 and c^16 by repeated squaring.
template <class L>
inline typename L::F Power8(typename L::F c)
{
    const typename L::F c2 = L::Mul(c, c);
    const typename L::F c4 = L::Mul(c2, c2);
    return L::Mul(c4, c4);
}
template <class L>
inline typename L::F Power16(typename L::F c)
{
    const typename L::F c8 = Power8<L>(c);
    return L::Mul(c8, c8);
}

// z - tolerance < stored && stored <= z + tolerance, in single precision.
template <class L>
inline typename L::M WithinTolerance(typename L::F z, typename L::F stored, float tolerance)
{
    const typename L::F t = L::Splat(tolerance);
    return L::And(L::Less(L::Sub(z, t), stored), L::LessEqual(stored, L::Add(z, t)));
}

// Blue, green and red of a pixel (lanes 0, 1, 2 of the colours of a PixelLight).
template <class L>
struct PixelChannels {
    typename L::F c[3];
};

// The four weights and texels of a bilinear lookup.
template <class L>
struct BilinearQuad {
    typename L::F w00, w10, w01, w11;
    typename L::I t00, t10, t01, t11;
};
// The channel in bits SHIFT .. SHIFT + 7 of the texels, weighted in the order the sum is written.
template <class L, int SHIFT>
inline typename L::F BilinearChannel(const BilinearQuad<L>& q)
{
    auto texel = [](typename L::I t) { return L::ToFloat(L::AndI(L::template ShiftRight<SHIFT>(t), L::SplatI(0xFF))); };
    const typename L::F s = L::Add(L::Mul(q.w00, texel(q.t00)), L::Mul(q.w10, texel(q.t10)));
    return L::Add(L::Add(s, L::Mul(q.w01, texel(q.t01))), L::Mul(q.w11, texel(q.t11)));
}

// The bilinear texel of the Texture at (u, v): u' = min(u, 510), v' = min(v, 510), their integer
// parts by truncation (a coordinate a rounding below 0 stays at 0) and the fractions fu, fv; per
// channel ((w00*T00 + w10*T10) + w01*T01) + w11*T11 with the single-precision products
// w00 = (1-fu)(1-fv), w10 = fu(1-fv), w01 = (1-fu)fv, w11 = fu*fv. T10 is the texel after T00,
// T01 the one a row below, T11 the one below and after. The indices wrap with TEXEL_INDEX_MASK,
// which no coordinate of 0 .. 510 reaches, so a stray coordinate never reads outside the map.
template <class L>
inline PixelChannels<L> BilinearTexel(typename L::F u, typename L::F v, const uint32_t* texture)
{
    using F = typename L::F;
    using I = typename L::I;
    const F last = L::Splat(BILINEAR_LAST_TEXEL);
    const F uc = L::Min(u, last), vc = L::Min(v, last);
    const I iu = L::Truncate(uc), iv = L::Truncate(vc);
    const F fu = L::Sub(uc, L::ToFloat(iu)), fv = L::Sub(vc, L::ToFloat(iv));
    const F one = L::Splat(1.0f);
    const F gu = L::Sub(one, fu), gv = L::Sub(one, fv);
    const F w00 = L::Mul(gu, gv), w10 = L::Mul(fu, gv), w01 = L::Mul(gu, fv), w11 = L::Mul(fu, fv);

    const I mask = L::SplatI(int32_t(TEXEL_INDEX_MASK));
    const I i00 = L::AddI(L::template ShiftLeft<9>(iv), iu);
    const I t00 = L::Gather(texture, L::AndI(i00, mask));
    const I t10 = L::Gather(texture, L::AndI(L::AddI(i00, L::SplatI(1)), mask));
    const I t01 = L::Gather(texture, L::AndI(L::AddI(i00, L::SplatI(TEXTURE_SIDE)), mask));
    const I t11 = L::Gather(texture, L::AndI(L::AddI(i00, L::SplatI(TEXTURE_SIDE + 1)), mask));

    const BilinearQuad<L> quad = {w00, w10, w01, w11, t00, t10, t01, t11};
    return {{BilinearChannel<L, 0>(quad), BilinearChannel<L, 8>(quad), BilinearChannel<L, 16>(quad)}};
}

// The light of the Phong mode times its base colour, per light and channel:
// c = ((d*diffuse + ambient) + h) * base with d = n.direction unclamped and h = d^8 * specular,
// or h = d on all three channels where `highlight` holds; min(c, 65535), and the maximum over the
// lights starting from 0. The pixel is round(acc) >> 8 per channel, top byte 0.
template <class L>
inline typename L::I PhongColour(const PixelNormal<L>& n, typename L::M highlight, const PixelLightLanes<L>& lights,
                                 const typename L::F (&base)[3])
{
    using F = typename L::F;
    F acc[3] = {L::Splat(0.0f), L::Splat(0.0f), L::Splat(0.0f)};
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        const LightLanes<L>& light = lights.light[i];
        const F d = LightDot<L>(n, light);
        const F d8 = Power8<L>(d);
        for (int k = 0; k < 3; ++k) {
            const F h = L::Select(highlight, d, L::Mul(d8, light.specular[k]));
            const F lit = L::Add(L::Add(L::Mul(d, light.diffuse[k]), light.ambient[k]), h);
            const F c = L::Min(L::Mul(lit, base[k]), L::Splat(65535.0f));
            acc[k] = L::Max(acc[k], c);
        }
    }
    auto channel = [&](int k) { return L::template ShiftRight<8>(L::Round(acc[k])); };
    return L::OrI(L::OrI(channel(0), L::template ShiftLeft<8>(channel(1))), L::template ShiftLeft<16>(channel(2)));
}

// The light of the Phong mode with texture: d = max(n.direction, 0), per light and channel
// d*diffuse + d^16*specular (no ambient), the maximum over the lights starting from 0, then at
// most 255.
template <class L>
inline PixelChannels<L> PhongTexelLight(const PixelNormal<L>& n, const PixelLightLanes<L>& lights)
{
    using F = typename L::F;
    PixelChannels<L> acc = {{L::Splat(0.0f), L::Splat(0.0f), L::Splat(0.0f)}};
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        const LightLanes<L>& light = lights.light[i];
        const F d = L::Max(LightDot<L>(n, light), L::Splat(0.0f));
        const F d16 = Power16<L>(d);
        for (int k = 0; k < 3; ++k) {
            const F c = L::Add(L::Mul(d, light.diffuse[k]), L::Mul(d16, light.specular[k]));
            acc.c[k] = L::Max(acc.c[k], c);
        }
    }
    for (int k = 0; k < 3; ++k) acc.c[k] = L::Min(acc.c[k], L::Splat(255.0f));
    return acc;
}

// The light of the glass mode, on all four lanes (PixelLight 0's specular has a fourth lane of
// 1.0, so the top byte gets its highlight): with c = n.direction unclamped, per light
// min((c*diffuse + s) + ambient, 255) with s = c^8 * specular where `highlight` holds, else 0;
// the maximum over the lights starting from 0; rounded to whole bytes, lane k in byte k.
template <class L>
inline typename L::I GlassLightBytes(const PixelNormal<L>& n, typename L::M highlight, const PixelLightLanes<L>& lights)
{
    using F = typename L::F;
    F acc[4] = {L::Splat(0.0f), L::Splat(0.0f), L::Splat(0.0f), L::Splat(0.0f)};
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        const LightLanes<L>& light = lights.light[i];
        const F c = LightDot<L>(n, light);
        const F c8 = Power8<L>(c);
        for (int k = 0; k < 4; ++k) {
            const F s = L::Keep(highlight, L::Mul(c8, light.specular[k]));
            const F value = L::Add(L::Add(L::Mul(c, light.diffuse[k]), s), light.ambient[k]);
            acc[k] = L::Max(acc[k], L::Min(value, L::Splat(255.0f)));
        }
    }
    typename L::I bytes = L::Round(acc[0]);
    bytes = L::OrI(bytes, L::template ShiftLeft<8>(L::Round(acc[1])));
    bytes = L::OrI(bytes, L::template ShiftLeft<16>(L::Round(acc[2])));
    return L::OrI(bytes, L::template ShiftLeft<24>(L::Round(acc[3])));
}

// The light of the textured glass (and of the textured transparency layers): with
// c = n.direction, per light and channel (s + max(c, 0)*diffuse) + ambient with s = c^16 *
// specular where `highlight` holds, else 0; the maximum over the lights starting from 0, then at
// most 255. A pack known to hold no highlight (ANY_HIGHLIGHT false) leaves s out: max(c, 0) is
// never NaN or -0 and the lights' colours are finite and not negative, so 0 + max(c, 0)*diffuse
// is that product itself, bit for bit.
template <class L, bool ANY_HIGHLIGHT = true>
inline PixelChannels<L> TexturedGlassLight(const PixelNormal<L>& n, typename L::M highlight,
                                           const PixelLightLanes<L>& lights)
{
    using F = typename L::F;
    PixelChannels<L> acc = {{L::Splat(0.0f), L::Splat(0.0f), L::Splat(0.0f)}};
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        const LightLanes<L>& light = lights.light[i];
        const F c = LightDot<L>(n, light);
        const F lit = L::Max(c, L::Splat(0.0f));
        if constexpr (ANY_HIGHLIGHT) {
            const F c16 = Power16<L>(c);
            for (int k = 0; k < 3; ++k) {
                const F s = L::Keep(highlight, L::Mul(c16, light.specular[k]));
                const F value = L::Add(L::Add(s, L::Mul(lit, light.diffuse[k])), light.ambient[k]);
                acc.c[k] = L::Max(acc.c[k], value);
            }
        } else {
            for (int k = 0; k < 3; ++k)
                acc.c[k] = L::Max(acc.c[k], L::Add(L::Mul(lit, light.diffuse[k]), light.ambient[k]));
        }
    }
    for (int k = 0; k < 3; ++k) acc.c[k] = L::Min(acc.c[k], L::Splat(255.0f));
    return acc;
}

// A light of 0 .. 255 times a texel of 0 .. 255 per channel: round(light * texel) >> 8,
// saturated to 0 .. 255, blue in byte 0, top byte 0.
template <class L>
inline typename L::I LitTexelBytes(const PixelChannels<L>& light, const PixelChannels<L>& texel)
{
    auto channel = [&](int k) {
        return L::ClampToByte(L::template ShiftRightArithmetic<8>(L::Round(L::Mul(light.c[k], texel.c[k]))));
    };
    return L::OrI(L::OrI(channel(0), L::template ShiftLeft<8>(channel(1))), L::template ShiftLeft<16>(channel(2)));
}
