// Worker threads: one thread per job, raised in priority, optionally bound, all waited for.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include "platform/platform.h"

// The most favourable nice value this process may take: -20 with the privilege to raise
// priorities, otherwise what RLIMIT_NICE grants (20 - limit), which may be no raise at all.
static int HighestNice() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -20;
    const long allowed = 20 - static_cast<long>(limit.rlim_cur);
    return allowed < -20 ? -20 : static_cast<int>(allowed);
}

// Raising or binding may be refused; either way the job still runs.
static void* RunJob(void* argument) {
    const ThreadJob* job = static_cast<const ThreadJob*>(argument);
    // Time-critical within the ordinary scheduler: a real-time policy would let a busy frame
    // starve the rest of the desktop. On Linux the nice value of a thread id is per thread.
    const int highest = HighestNice();
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (highest < current) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), highest);
    if (job->processor >= 0 && job->processor < CPU_SETSIZE) {
        cpu_set_t processors;
        CPU_ZERO(&processors);
        CPU_SET(job->processor, &processors);
        pthread_setaffinity_np(pthread_self(), sizeof processors, &processors);
    }
    job->body(job->argument);
    return nullptr;
}

void PlatformRunThreads(const ThreadJob* jobs, int count) {
    if (count <= 0) return;
    std::vector<pthread_t> threads(static_cast<size_t>(count));
    std::vector<bool> started(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        started[i] = pthread_create(&threads[i], nullptr, RunJob, const_cast<ThreadJob*>(&jobs[i])) == 0;
    }
    // Every job writes only its own part, so the ones left over can run here, alongside.
    for (int i = 0; i < count; ++i) {
        if (!started[i]) jobs[i].body(jobs[i].argument);
    }
    for (int i = 0; i < count; ++i) {
        if (started[i]) pthread_join(threads[i], nullptr);
    }
}
