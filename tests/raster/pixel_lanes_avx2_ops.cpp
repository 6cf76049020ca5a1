// The lane operations on the eight-lane pack, built for AVX2 and run by the test only where the processor has it.
#include "pixel_lane_ops.h"

#if defined(QUORVANE_SSE_LANES)
#include "raster/pixel_lanes_avx2.h"

int Avx2LaneOpCount() { return LaneOps<Avx2Lanes>::COUNT; }
const char* Avx2LaneOpName(int op) { return LaneOps<Avx2Lanes>::OPS[op].name; }
void RunAvx2LaneOps(const LaneInputs& in, uint32_t* out) { LaneOps<Avx2Lanes>::RunAll(in, out); }
#endif
