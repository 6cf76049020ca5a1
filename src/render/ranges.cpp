// Passes of a frame split into ranges of rows or vertices, each range on a thread of its own.
#include <algorithm>

#include "platform/platform.h"
#include "render/modes.h"

namespace {

struct RangeJob {
    RangeBody body;
    void* context;
    int part;
    uint32_t begin, end;
};

void RangeThread(void* argument)
{
    const RangeJob* job = static_cast<const RangeJob*>(argument);
    job->body(job->context, job->part, job->begin, job->end);
}

}  // namespace

void RunInRanges(uint32_t total, RangeBody body, void* context, int parts)
{
    if (parts == WIDE_PASS_THREADS) parts = std::clamp(PlatformProcessorCount(), PASS_THREADS, WIDE_PASS_THREADS);
    RangeJob jobs[WIDE_PASS_THREADS];
    ThreadJob threads[WIDE_PASS_THREADS];
    for (int i = 0; i < parts; ++i) {
        jobs[i] = {body, context, i, uint32_t(uint64_t(total) * uint32_t(i) / uint32_t(parts)),
                   uint32_t(uint64_t(total) * uint32_t(i + 1) / uint32_t(parts))};
        threads[i] = {RangeThread, &jobs[i], -1};
    }
    PlatformRunThreads(threads, parts);
}
