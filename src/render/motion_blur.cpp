// The motion-blur fade that takes the place of the clear: the last picture smeared and darkened by one step.
#include "raster/pixel_lanes_rules.h"
#include "render/view_effects.h"
#include "scene/fill.h"

void MotionBlurFade(uint32_t* frameBuffer, int width, int height)
{
    if (width < 4 || height < 4) return;
    const size_t w = size_t(width);
    FillWords(frameBuffer, uint32_t(w), 0);
    FadeBlocks<BaselineLanes>(frameBuffer, width, height);
    FillWords(frameBuffer + w * size_t(height - 3), uint32_t(w), 0);
}
