// Passes of a frame split into ranges of rows or vertices, each range on a thread of its own.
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

void RunInRanges(uint32_t total, RangeBody body, void* context)
{
    RangeJob jobs[PASS_THREADS];
    ThreadJob threads[PASS_THREADS];
    for (int i = 0; i < PASS_THREADS; ++i) {
        jobs[i] = {body, context, i, uint32_t(uint64_t(total) * uint32_t(i) / PASS_THREADS),
                   uint32_t(uint64_t(total) * uint32_t(i + 1) / PASS_THREADS)};
        threads[i] = {RangeThread, &jobs[i], -1};
    }
    PlatformRunThreads(threads, PASS_THREADS);
}
