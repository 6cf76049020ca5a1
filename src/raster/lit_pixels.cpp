// The portable and four-lane lit spans, and the run-time choice of the widest lane pack.
#include "raster/lit_pixels.h"

#include "raster/lit_pixel_rules.h"
#include "raster/pixel_lanes.h"

#if defined(QUORVANE_SSE_LANES) && (defined(__x86_64__) || defined(__i386__))
// In lit_pixels_avx2.cpp, the one file built for AVX2; called only where the processor has it.
void DrawLitPixelsAvx2(LitRule rule, const LitPixelSpan& span);
void LightPhongFragmentsAvx2(PhongFragments& fragments);
// Both the processor query and the AVX2 cases below depend on this macro, so a build without the
// eight-lane functions reports that path as unavailable.
#define QUORVANE_HAS_AVX2_PATH 1
#endif

namespace {

using SpanRule = void (*)(const LitPixelSpan&);

template <class L>
void DrawWith(LitRule rule, const LitPixelSpan& span)
{
    // Indexed by the LitRule value, so the entries must stay in the enum's order.
    static constexpr SpanRule RULES[] = {LitRulesOf<L>::Phong, LitRulesOf<L>::PhongTexture, LitRulesOf<L>::Glass,
                                         LitRulesOf<L>::GlassTexture};
    RULES[rule](span);
}

bool ProcessorHasAvx2()
{
#if defined(QUORVANE_HAS_AVX2_PATH)
    // Fills the processor data that the next call reads; needed when this runs before the
    // runtime's own constructors, and harmless to repeat.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

bool PixelPathAvailable(PixelPath path)
{
    switch (path) {
    case PixelPath::PORTABLE: return true;
#if defined(QUORVANE_SSE_LANES)
    case PixelPath::SSE: return true;
#endif
    case PixelPath::AVX2: {
        // The processor is asked on the first call only; later calls, from any thread, read the
        // stored answer.
        static const bool available = ProcessorHasAvx2();
        return available;
    }
    default: return false;
    }
}

PixelPath BestPixelPath()
{
    if (PixelPathAvailable(PixelPath::AVX2)) return PixelPath::AVX2;
    if (PixelPathAvailable(PixelPath::SSE)) return PixelPath::SSE;
    return PixelPath::PORTABLE;
}

void DrawLitPixels(PixelPath path, LitRule rule, const LitPixelSpan& span)
{
    if (span.count <= 0) return;
    // After this the path is one the build and processor both have, so only PORTABLE reaches the
    // default case.
    if (!PixelPathAvailable(path)) path = BestPixelPath();
    switch (path) {
#if defined(QUORVANE_HAS_AVX2_PATH)
    case PixelPath::AVX2: DrawLitPixelsAvx2(rule, span); return;
#endif
#if defined(QUORVANE_SSE_LANES)
    case PixelPath::SSE: DrawWith<pixel_sse::Lanes>(rule, span); return;
#endif
    default: break;
    }
    DrawWith<pixel_portable::Lanes>(rule, span);
}

// Only the pointer to the lights is kept, so they must stay alive until the last
// LightPhongFragments. 0x00FF8000 gives base 0, 128, 255.
void StartPhongFragments(PhongFragments& fragments, const PixelLight* lights, uint32_t baseColour)
{
    fragments.count = 0;
    fragments.path = BestPixelPath();
    fragments.lights = lights;
    fragments.base[0] = float(baseColour & 0xFF);
    fragments.base[1] = float((baseColour >> 8) & 0xFF);
    fragments.base[2] = float((baseColour >> 16) & 0xFF);
}

// The lights, base colour and path survive the call, so the list can be refilled without another
// start. With 13 fragments on eight lanes, entries 13 to 15 are overwritten as padding.
void LightPhongFragments(PhongFragments& fragments)
{
    if (fragments.count <= 0) return;
    PixelPath path = fragments.path;
    if (!PixelPathAvailable(path)) path = BestPixelPath();
    switch (path) {
#if defined(QUORVANE_HAS_AVX2_PATH)
    case PixelPath::AVX2: LightPhongFragmentsAvx2(fragments); return;
#endif
#if defined(QUORVANE_SSE_LANES)
    case PixelPath::SSE: LightPhongFragmentsOf<pixel_sse::Lanes>(fragments); return;
#endif
    default: break;
    }
    LightPhongFragmentsOf<pixel_portable::Lanes>(fragments);
}
