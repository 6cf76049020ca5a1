// The attribute lists of the per-pixel lit triangles (Phong and glass) and their spans.
#pragma once

#include <cstdint>

#include "raster/lit_pixels.h"
#include "raster/triangle_setup.h"

// x in 22.10 stepping by trunc(delta * 1024 / dy); every other quantity a single-precision
// float that starts at the vertex value, steps by delta / dy along an edge and by delta / n along
// a span, and advances by repeated addition. Lanes in LitLane order: z, nx, ny, nz (then u, v).
using LitColumn = ColumnRule<10, TruncatedEdge<1024>>;
using LitDepthAttributes = AttributeList<LitColumn, FloatAttribute>;
using LitAttributes = AttributeList<LitColumn, FloatAttribute, FloatAttribute, FloatAttribute, FloatAttribute>;
using LitTextureAttributes = AttributeList<LitColumn, FloatAttribute, FloatAttribute, FloatAttribute, FloatAttribute,
                                           FloatAttribute, FloatAttribute>;
using LitValues = LitAttributes::Values;
using LitTextureValues = LitTextureAttributes::Values;

// The walk of the depth pre-passes (the glass modes' and the weighted layers'): a triangle whose
// three x or three y are negative is skipped; rows [rowMin, rowMax) within 1 .. height - 1, so row
// 0 never holds a depth the shading could match; a span that starts at or left of column 0 stops
// short of the last column. pixel(index, z) gets every pixel's index in the view and its depth.
template <class Pixel>
RASTER_INLINE void WalkDepthPrepass(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc,
                                    int width, int height, int32_t rowMin, int32_t rowMax, Pixel pixel)
{
    using List = LitDepthAttributes;
    List::Vertex va = {ScreenX(a), ScreenY(a), {{za}}};
    List::Vertex vb = {ScreenX(b), ScreenY(b), {{zb}}};
    List::Vertex vc = {ScreenX(c), ScreenY(c), {{zc}}};
    if ((va.x < 0 && vb.x < 0 && vc.x < 0) || (va.y < 0 && vb.y < 0 && vc.y < 0)) return;
    SortByRow(va, vb, vc);
    const RasterLimits view = {rowMin > 1 ? rowMin : 1, rowMax < height ? rowMax : height, 0, width};
    if (view.rowMin >= view.rowMax) return;
    EdgeWalk<List>(va, vb, vc, view,
                   [&](int32_t y, const SpanRange& range, const List::Values& left, const List::Values& right) {
                       const int32_t xl = range.x1 - range.skipped;
                       const int32_t x2 = xl < 1 && range.x2 > width - 1 ? width - 1 : range.x2;
                       const List::Values step = List::SpanSteps(left, right, range.length);
                       float z = List::SpanStarts(left, step, range.skipped).lane[0];
                       const size_t row = size_t(y) * size_t(width);
                       for (int32_t x = range.x1; x < x2; ++x) {
                           pixel(row + size_t(x), z);
                           z += step.lane[0];
                       }
                   });
}

// One row of the Phong triangle: strictly nearer pixels take their depth and the base colour
// (0x00RRGGBB) lit by the three PixelLights; secondRow is the row of the SecondDepthBuffer.
void PhongSpan(uint32_t* frameRow, float* depthRow, const float* secondRow, const SpanRange& range,
               const LitValues& left, const LitValues& right, uint32_t baseColour, const PixelLight* lights);
// One row of the Phong triangle with texture: strictly nearer pixels take their depth and the lit
// bilinear texel of the 512x512 texture.
void PhongBilinearSpan(uint32_t* frameRow, float* depthRow, const SpanRange& range, const LitTextureValues& left,
                       const LitTextureValues& right, const uint32_t* texture, const PixelLight* lights);

// The pixel rule of the lit rasterisers: each span's pixels go to DrawLitPixels on one lane pack
// with the lanes of its first drawn pixel and the per-pixel steps. With a second depth buffer,
// a pixel's entry there sits where its entry of the depth buffer (from depthOrigin) does.
template <class Values>
struct LitSpanRule {
    LitRule rule;
    PixelPath path;
    LitPixelSpan setup;  // the lights, texture and base colour; the rest is filled per span
    const float* depthOrigin;
    const float* secondOrigin;

    RASTER_INLINE void operator()(uint32_t* pixels, float* depths, int32_t count, const Values& at,
                                  const Values& step) const
    {
        LitPixelSpan s = setup;
        s.pixels = pixels;
        s.depths = depths;
        s.second = secondOrigin ? secondOrigin + (depths - depthOrigin) : nullptr;
        s.count = count;
        constexpr int lanes = int(sizeof at.lane / sizeof at.lane[0]);
        for (int k = 0; k < lanes; ++k) {
            s.at[k] = at.lane[k];
            s.step[k] = step.lane[k];
        }
        DrawLitPixels(path, rule, s);
    }
};

// The span rule of `rule` on the widest lane pack of the processor; baseColour is 0x00RRGGBB.
template <class Values>
inline LitSpanRule<Values> MakeLitSpanRule(LitRule rule, const PixelLight* lights, const uint32_t* texture,
                                           uint32_t baseColour = 0, const float* depthOrigin = nullptr,
                                           const float* secondOrigin = nullptr)
{
    LitPixelSpan s{};
    s.lights = lights;
    s.texture = texture;
    s.base[0] = float(baseColour & 0xFF);
    s.base[1] = float((baseColour >> 8) & 0xFF);
    s.base[2] = float((baseColour >> 16) & 0xFF);
    return {rule, BestPixelPath(), s, depthOrigin, secondOrigin};
}

// The vertices of the lit triangles from their corners.
inline LitAttributes::Vertex LitVertex(ScreenPoint p, const Vec3f& n, float z)
{
    return {ScreenX(p), ScreenY(p), {{z, n.x, n.y, n.z}}};
}
inline LitTextureAttributes::Vertex LitTextureVertex(ScreenPoint p, const Vec3f& n, float z, TexCoord t)
{
    return {ScreenX(p), ScreenY(p), {{z, n.x, n.y, n.z, float(t.u), float(t.v)}}};
}
