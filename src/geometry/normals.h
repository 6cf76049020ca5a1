// How the normals passes split their work, shared with the tests and the benchmarks.
#pragma once

#include <cstdint>

// A pass runs on four workers once its item count reaches the threshold; below it the calling
// thread does it alone (thread start-up would cost more than the work).
inline bool NormalsOnFourWorkers(uint32_t count, uint32_t threshold) { return count >= threshold; }
