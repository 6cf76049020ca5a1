// The chunk shading of the transparency layers on the portable and four-lane packs, and the choice of the pack.
#include "raster/layered_light.h"

#include "raster/pixel_lanes.h"

#if defined(QUORVANE_SSE_LANES) && (defined(__x86_64__) || defined(__i386__))
// In layered_light_avx2.cpp, built for AVX2; called only where the processor has it.
void ShadeLayerChunkAvx2(uint32_t* pixels, int count, const LayerChunk& chunk, const PixelLight* lights,
                         const uint32_t* texture);
#define QUORVANE_HAS_AVX2_LAYERS 1
#endif

void ShadeLayerChunk(PixelPath path, uint32_t* pixels, int count, const LayerChunk& chunk, const PixelLight* lights,
                     const uint32_t* texture)
{
    if (!PixelPathAvailable(path)) path = BestPixelPath();
    switch (path) {
#if defined(QUORVANE_HAS_AVX2_LAYERS)
    case PixelPath::AVX2: ShadeLayerChunkAvx2(pixels, count, chunk, lights, texture); return;
#endif
#if defined(QUORVANE_SSE_LANES)
    case PixelPath::SSE: ShadeLayerChunkOf<pixel_sse::Lanes>(pixels, count, chunk, lights, texture); return;
#endif
    default: break;
    }
    ShadeLayerChunkOf<pixel_portable::Lanes>(pixels, count, chunk, lights, texture);
}
