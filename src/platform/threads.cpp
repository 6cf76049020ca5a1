// Worker threads: every job runs once on a thread of its own, raised in priority, optionally
// bound, and all are waited for. The threads are kept parked between calls, so a frame that
// starts six jobs does not pay for creating six threads.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"

namespace {

// Time-critical within the ordinary scheduler: a real-time policy would let a busy frame starve
// the rest of the desktop. On Linux the nice value of a thread id is the thread's own. Without
// the privilege for -20, RLIMIT_NICE may still grant some raise (down to 20 - limit).
void RaisePriority()
{
    const id_t self = static_cast<id_t>(gettid());
    if (setpriority(PRIO_PROCESS, self, -20) == 0) return;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    const long lowest = 20 - static_cast<long>(limit.rlim_cur);
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && lowest < current) setpriority(PRIO_PROCESS, self, static_cast<int>(lowest < -20 ? -20 : lowest));
}

// Processor k of a job is the k-th processor the process was started with, so a program started
// under a restricted processor set never binds a thread outside it. False when the set has no
// k-th processor: the job then runs unbound.
bool BindToProcessor(int k)
{
    if (k < 0) return false;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    int seen = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (seen++ != k) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    }
    return false;
}

// One parked thread. Its binding is fixed when it starts; a job asking for processor k only
// ever runs on a thread started for k.
struct PooledThread {
    pthread_t thread{};
    int processor = -1;
    const ThreadJob* job = nullptr;  // the job to run, set by the caller, cleared when done
    bool taken = false;              // assigned in the current call
};

constexpr size_t MAX_POOLED_THREADS = 32;

struct ThreadPool {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t work = PTHREAD_COND_INITIALIZER;  // a job was handed out, or stop
    pthread_cond_t done = PTHREAD_COND_INITIALIZER;  // a job ended
    pthread_mutex_t callLock = PTHREAD_MUTEX_INITIALIZER;  // one call at a time
    PooledThread threads[MAX_POOLED_THREADS];
    size_t count = 0;
    int running = 0;
    bool stopping = false;
};
ThreadPool pool;

thread_local bool onPooledThread = false;

void* PooledThreadBody(void* argument)
{
    PooledThread* self = static_cast<PooledThread*>(argument);
    onPooledThread = true;
    RaisePriority();
    BindToProcessor(self->processor);
    pthread_mutex_lock(&pool.lock);
    for (;;) {
        while (self->job == nullptr && !pool.stopping) pthread_cond_wait(&pool.work, &pool.lock);
        if (self->job == nullptr) break;
        const ThreadJob* job = self->job;
        pthread_mutex_unlock(&pool.lock);
        job->body(job->argument);
        pthread_mutex_lock(&pool.lock);
        self->job = nullptr;
        if (--pool.running == 0) pthread_cond_signal(&pool.done);
    }
    pthread_mutex_unlock(&pool.lock);
    return nullptr;
}

// A child of fork has none of the parent's threads: it starts with an empty pool.
void ForgetThreadsInChild()
{
    pool = ThreadPool{};
}

// A parked thread for the job's processor that this call has not taken yet, started if need be.
// Null when no thread can be had.
PooledThread* ThreadFor(int processor)
{
    for (size_t i = 0; i < pool.count; ++i) {
        PooledThread& t = pool.threads[i];
        if (!t.taken && t.processor == processor) return &t;
    }
    if (pool.count == MAX_POOLED_THREADS) return nullptr;
    static const bool forkHandled = pthread_atfork(nullptr, nullptr, ForgetThreadsInChild) == 0;
    (void)forkHandled;
    PooledThread& fresh = pool.threads[pool.count];
    fresh = PooledThread{};
    fresh.processor = processor;
    if (pthread_create(&fresh.thread, nullptr, PooledThreadBody, &fresh) != 0) return nullptr;
    ++pool.count;
    return &fresh;
}

// The one-off form for a call made from a pooled thread itself: a thread per job, joined.
void* RunOneOff(void* argument)
{
    const ThreadJob* job = static_cast<const ThreadJob*>(argument);
    RaisePriority();
    BindToProcessor(job->processor);
    job->body(job->argument);
    return nullptr;
}

void RunOneOffThreads(const ThreadJob* jobs, int count)
{
    std::vector<pthread_t> threads(static_cast<size_t>(count));
    std::vector<bool> started(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i)
        started[i] = pthread_create(&threads[i], nullptr, RunOneOff, const_cast<ThreadJob*>(&jobs[i])) == 0;
    // Every job writes only its own part, so the ones left over can run here, alongside.
    for (int i = 0; i < count; ++i)
        if (!started[i]) jobs[i].body(jobs[i].argument);
    for (int i = 0; i < count; ++i)
        if (started[i]) pthread_join(threads[i], nullptr);
}

// The parked threads end with the process: joined here so that none is left running while the
// program's own data is torn down.
struct PoolStopper {
    ~PoolStopper() { PlatformStopThreads(); }
} poolStopper;

}  // namespace

void PlatformRunThreads(const ThreadJob* jobs, int count)
{
    if (count <= 0) return;
    if (onPooledThread) {
        RunOneOffThreads(jobs, count);
        return;
    }
    pthread_mutex_lock(&pool.callLock);
    pthread_mutex_lock(&pool.lock);
    std::vector<const ThreadJob*> leftOver;
    for (int i = 0; i < count; ++i) {
        PooledThread* t = ThreadFor(jobs[i].processor < 0 ? -1 : jobs[i].processor);
        if (t == nullptr) {
            leftOver.push_back(&jobs[i]);
            continue;
        }
        t->taken = true;
        t->job = &jobs[i];
        ++pool.running;
    }
    pthread_cond_broadcast(&pool.work);
    pthread_mutex_unlock(&pool.lock);
    // Every job writes only its own part, so the ones without a thread can run here, alongside.
    for (const ThreadJob* job : leftOver) job->body(job->argument);
    pthread_mutex_lock(&pool.lock);
    while (pool.running > 0) pthread_cond_wait(&pool.done, &pool.lock);
    for (size_t i = 0; i < pool.count; ++i) pool.threads[i].taken = false;
    pthread_mutex_unlock(&pool.lock);
    pthread_mutex_unlock(&pool.callLock);
}

void PlatformStopThreads()
{
    pthread_mutex_lock(&pool.callLock);
    pthread_mutex_lock(&pool.lock);
    pool.stopping = true;
    pthread_cond_broadcast(&pool.work);
    pthread_mutex_unlock(&pool.lock);
    for (size_t i = 0; i < pool.count; ++i) pthread_join(pool.threads[i].thread, nullptr);
    pthread_mutex_lock(&pool.lock);
    pool.count = 0;
    pool.stopping = false;
    pthread_mutex_unlock(&pool.lock);
    pthread_mutex_unlock(&pool.callLock);
}

int PlatformProcessorCount()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) > 0)
        return CPU_COUNT(&processors);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
