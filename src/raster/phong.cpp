// The Phong triangles: the vertex normals interpolated across the face and every pixel lit by the three PixelLights.
#include <cstdint>

#include "raster/lit_spans.h"
#include "raster/raster.h"

// Lights one span directly through a rule from MakeLitSpanRule. The untextured triangles below
// take another path: PhongFragmentRule does the depth test and queues the visible pixels, and
// LightPhongFragments colours them later in batches.
void PhongSpan(uint32_t* frameRow, float* depthRow, const float* secondRow, const SpanRange& range,
               const LitValues& left, const LitValues& right, uint32_t baseColour, const PixelLight* lights)
{
    WalkSpan<LitAttributes>(frameRow, depthRow, range, left, right,
                            MakeLitSpanRule<LitValues>(LIT_PHONG, lights, nullptr, baseColour, depthRow, secondRow));
}

void PhongBilinearSpan(uint32_t* frameRow, float* depthRow, const SpanRange& range, const LitTextureValues& left,
                       const LitTextureValues& right, const uint32_t* texture, const PixelLight* lights)
{
    WalkSpan<LitTextureAttributes>(frameRow, depthRow, range, left, right,
                                   MakeLitSpanRule<LitTextureValues>(LIT_PHONG_TEXTURE, lights, texture));
}

namespace {

// The pixel rule of the Phong triangle with its lighting put off: a strictly nearer pixel takes its
// depth at once and joins the fragments with its lanes and its SecondDepthBuffer entry. A hidden
// pixel stores nothing (the passes come in runs along a span, so the test's branch is mostly
// foreseen).
struct PhongFragmentRule {
    // Shared by all spans of the walk, so a batch carries on from one row to the next; count must
    // be below ROOM when a span begins.
    PhongFragments* fragments;
    const float* depthOrigin;
    const float* secondOrigin;

    RASTER_INLINE void operator()(uint32_t* pixels, float* depths, int32_t count, const LitValues& at,
                                  const LitValues& step) const
    {
        PhongFragments& f = *fragments;
        // The span's offset in the depth buffer picks its entry in the second one, so both need
        // the same layout: at width 640, row 2, column 5 is offset 1285 in each.
        const float* second = secondOrigin + (depths - depthOrigin);
        float z = at.lane[LIT_Z], nx = at.lane[LIT_NX], ny = at.lane[LIT_NY], nz = at.lane[LIT_NZ];
        int32_t n = f.count;
        for (int32_t i = 0; i < count; ++i) {
            // Equal depths fail, so the first one drawn stays. A pixel passed twice before a flush
            // is queued twice, the nearer entry later, and that one's colour has to be the last
            // written.
            if (z < depths[i]) {
                depths[i] = z;
                f.pixels[n] = pixels + i;
                f.z[n] = z;
                f.nx[n] = nx;
                f.ny[n] = ny;
                f.nz[n] = nz;
                f.second[n] = second[i];
                // A full batch is lit at once and refilled from 0, which keeps n inside the
                // arrays; count is stored first because LightPhongFragments receives nothing but
                // f.
                if (++n == PhongFragments::ROOM) {
                    f.count = n;
                    LightPhongFragments(f);
                    n = 0;
                }
            }
            // Stepped for hidden pixels too, or the lanes would lag behind the column.
            z += step.lane[LIT_Z];
            nx += step.lane[LIT_NX];
            ny += step.lane[LIT_NY];
            nz += step.lane[LIT_NZ];
        }
        f.count = n;
    }
};

}  // namespace

// May leave fragments waiting with their depth stored but no colour. The caller runs
// StartPhongFragments before the first triangle and LightPhongFragments after the last.
void PhongTriangle(const LitCorner& a, const LitCorner& b, const LitCorner& c, RasterBand band,
                   const float* secondDepthBuffer, uint32_t* frameBuffer, float* depthBuffer, int width,
                   PhongFragments& fragments)
{
    WalkInBand<LitAttributes>(LitVertex(a.point, a.normal, a.z), LitVertex(b.point, b.normal, b.z),
                              LitVertex(c.point, c.normal, c.z), band, EarlySkip::ROWS_AND_COLUMNS, frameBuffer,
                              depthBuffer, width, PhongFragmentRule{&fragments, depthBuffer, secondDepthBuffer});
}

void PhongTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, uint32_t baseColour,
                   const float* secondDepthBuffer, const PixelLight* lights, uint32_t* frameBuffer, float* depthBuffer,
                   int width)
{
    PhongFragments fragments;
    StartPhongFragments(fragments, lights, baseColour);
    PhongTriangle(a, b, c, band, secondDepthBuffer, frameBuffer, depthBuffer, width, fragments);
    // Colours the remainder that never filled a batch.
    LightPhongFragments(fragments);
}

// Lit during the walk itself, so nothing is left to flush.
void PhongBilinearTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const uint32_t* texture,
                           const PixelLight* lights, uint32_t* frameBuffer, float* depthBuffer, int width)
{
    WalkInBand<LitTextureAttributes>(
        LitTextureVertex(a.point, a.normal, a.z, a.texture), LitTextureVertex(b.point, b.normal, b.z, b.texture),
        LitTextureVertex(c.point, c.normal, c.z, c.texture), band, EarlySkip::ROWS_AND_COLUMNS, frameBuffer,
        depthBuffer, width, MakeLitSpanRule<LitTextureValues>(LIT_PHONG_TEXTURE, lights, texture));
}
