// The eight-lane lit spans, built for AVX2 and run only where the processor has it.
#include "raster/lit_pixel_rules.h"
#include "raster/pixel_lanes.h"

// The build of the portable twins alone leaves the eight-lane pack out.
#if defined(QUORVANE_SSE_LANES)
#include "raster/pixel_lanes_avx2.h"

namespace {

using SpanRule = void (*)(const LitPixelSpan&);
constexpr SpanRule AVX2_RULES[] = {LitRulesOf<Avx2Lanes>::Phong, LitRulesOf<Avx2Lanes>::PhongTexture,
                                   LitRulesOf<Avx2Lanes>::Glass, LitRulesOf<Avx2Lanes>::GlassTexture};

}  // namespace

void DrawLitPixelsAvx2(LitRule rule, const LitPixelSpan& span) { AVX2_RULES[rule](span); }
void LightPhongFragmentsAvx2(PhongFragments& fragments) { LightPhongFragmentsOf<Avx2Lanes>(fragments); }
#endif
