// Worker threads: one thread per job, raised in priority, optionally bound, all waited for.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"

// Time-critical within the ordinary scheduler: a real-time policy would let a busy frame starve
// the rest of the desktop. On Linux the nice value of a thread id is the thread's own. Without
// the privilege for -20, RLIMIT_NICE may still grant some raise (down to 20 - limit).
static void RaisePriority() {
    const id_t self = static_cast<id_t>(gettid());
    if (setpriority(PRIO_PROCESS, self, -20) == 0) return;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    const long lowest = 20 - static_cast<long>(limit.rlim_cur);
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && lowest < current) setpriority(PRIO_PROCESS, self, static_cast<int>(lowest < -20 ? -20 : lowest));
}

// Raising or binding may be refused; either way the job still runs.
static void* RunJob(void* argument) {
    const ThreadJob* job = static_cast<const ThreadJob*>(argument);
    RaisePriority();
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

int PlatformProcessorCount() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) > 0)
        return CPU_COUNT(&processors);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
