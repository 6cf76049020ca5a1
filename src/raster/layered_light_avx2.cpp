// The eight-lane chunk shading of the transparency layers, built for AVX2 and run only where the processor has it.
#include "raster/layered_light.h"
#include "raster/pixel_lanes.h"

// The build of the portable twins alone leaves the eight-lane pack out.
#if defined(QUORVANE_SSE_LANES)
#include "raster/pixel_lanes_avx2.h"

void ShadeLayerChunkAvx2(uint32_t* pixels, int count, const LayerChunk& chunk, const PixelLight* lights,
                         const uint32_t* texture)
{
    ShadeLayerChunkOf<Avx2Lanes>(pixels, count, chunk, lights, texture);
}
#endif
