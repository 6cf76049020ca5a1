// Mode 20, "Depth peeling transparency": coverage counts, the frame's fragment array and the peeled quadrants.
#pragma once

#include "render/modes.h"

// The whole picture: coverage counts, the frame's fragment array and the pixels' runs in it, then
// PeelQuadrant on four threads of its own; the array is released after them.
void DrawDepthPeeled(FrameContext& frame);
void ReleaseFragmentDepths(FrameContext& frame);
// One quadrant (0 top left, 1 top right, 2 bottom left, 3 bottom right): every face's depths
// into the runs, then every face's fragments shaded.
void PeelQuadrant(const FrameContext& frame, const FragmentRuns& runs, int quadrant);

// The frame's fragment array, from the depth-peeling pass to the end of the frame. An array over
// the limit (2 GiB, 536870912 depths) is refused like a failed allocation.
constexpr uint64_t FRAGMENT_ARRAY_LIMIT_BYTES = uint64_t(2) << 30;
struct FragmentArray {
    float* depths = nullptr;
    uint64_t slots = 0;  // the sum of the coverage counts
    uint64_t lastBytes = 0;  // the size of the latest frame's array, 0 when it had none
    bool failureShown = false;  // "Memory fail." shown, and no allocation has succeeded since
};
extern FragmentArray fragmentArray;
