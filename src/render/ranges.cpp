// Passes of a frame split into ranges of rows or vertices, each range on a thread of its own.
#include <algorithm>
#include <atomic>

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

// WIDE_PASS_THREADS acts as a request for one thread per processor, clamped between PASS_THREADS
// and itself; another count passes unchanged and must fit the callers' arrays of WIDE_PASS_THREADS
// entries.
int PassThreads(int parts)
{
    return parts == WIDE_PASS_THREADS ? std::clamp(PlatformProcessorCount(), PASS_THREADS, WIDE_PASS_THREADS) : parts;
}

struct TurnJob {
    RangeBody body;
    void* context;
    int part;
    uint32_t runs;
    std::atomic<uint32_t>* next;
};

void TurnThread(void* argument)
{
    const TurnJob* job = static_cast<const TurnJob*>(argument);
    // Each fetch_add hands a run to just one thread, so a thread with quick runs takes more of
    // them. The first number at or past runs ends the thread: 3 runs on 2 threads leave the
    // counter at 5.
    for (uint32_t run; (run = job->next->fetch_add(1, std::memory_order_relaxed)) < job->runs;)
        job->body(job->context, job->part, run, run + 1);
}

}  // namespace

int WidePassThreads() { return PassThreads(WIDE_PASS_THREADS); }

void RunInTurns(uint32_t runs, RangeBody body, void* context, int parts, bool callerTakesPart)
{
    parts = PassThreads(parts);
    // The counter and jobs live on this stack frame, so the threads must be done before
    // PlatformRunThreads returns.
    std::atomic<uint32_t> next{0};
    TurnJob jobs[WIDE_PASS_THREADS];
    ThreadJob threads[WIDE_PASS_THREADS];
    for (int i = 0; i < parts; ++i) {
        jobs[i] = {body, context, i, runs, &next};
        threads[i] = {TurnThread, &jobs[i], callerTakesPart && i == 0 ? ON_CALLING_THREAD : -1};
    }
    PlatformRunThreads(threads, parts);
}

void RunInRanges(uint32_t total, RangeBody body, void* context, int parts)
{
    parts = PassThreads(parts);
    RangeJob jobs[WIDE_PASS_THREADS];
    ThreadJob threads[WIDE_PASS_THREADS];
    for (int i = 0; i < parts; ++i) {
        // The 64-bit product cannot overflow, and neighbours share a bound, leaving no gap: 10
        // items in 4 parts give [0,2), [2,5), [5,7), [7,10).
        jobs[i] = {body, context, i, uint32_t(uint64_t(total) * uint32_t(i) / uint32_t(parts)),
                   uint32_t(uint64_t(total) * uint32_t(i + 1) / uint32_t(parts))};
        threads[i] = {RangeThread, &jobs[i], -1};
    }
    PlatformRunThreads(threads, parts);
}
