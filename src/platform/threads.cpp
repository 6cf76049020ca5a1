// Worker threads: every job runs once on a thread of its own, raised in priority, optionally
// bound, and all are waited for. The threads are kept parked between calls, so a frame that
// starts six jobs does not pay for creating six threads.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A thread that has ended a job watches for its next one this long before it sleeps, about the
// time from one frame's jobs to the next's at full speed: waking a sleeping thread takes longer
// than most frames' jobs wait for each other. A caller watches this long for jobs that are still
// running.
constexpr long THREAD_SPIN_NANOSECONDS = 1000000;
constexpr long CALLER_SPIN_NANOSECONDS = 2000000;

long long NowNanoseconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void SpinPause()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// True once done() holds, watched for at most `nanoseconds`. The watcher gives its processor
// away between short runs of watching, so on a busy machine it never keeps a thread that has
// work (a worker of the same call among them) from running.
template <class Done>
bool SpinUntil(Done done, long nanoseconds)
{
    const long long end = NowNanoseconds() + nanoseconds;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) return true;
            SpinPause();
        }
        if (NowNanoseconds() >= end) return done();
        sched_yield();
    }
}

// One parked thread. Its binding is fixed when it starts; a job asking for processor k only
// ever runs on a thread started for k.
struct PooledThread {
    pthread_t thread{};
    int processor = -1;
    std::atomic<const ThreadJob*> job{nullptr};  // the job to run, set by the caller, cleared when done
    bool taken = false;  // assigned in the current call
    bool sleeping = false;  // waiting on wake (under the pool's lock)
    pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
};

constexpr size_t MAX_POOLED_THREADS = 32;

struct ThreadPool {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t done = PTHREAD_COND_INITIALIZER;  // the last job of a call ended
    pthread_mutex_t callLock = PTHREAD_MUTEX_INITIALIZER;  // one call at a time
    PooledThread threads[MAX_POOLED_THREADS];
    size_t count = 0;
    std::atomic<int> running{0};
    std::atomic<bool> stopping{false};
};
ThreadPool pool;

thread_local bool onPooledThread = false;

void* PooledThreadBody(void* argument)
{
    PooledThread* self = static_cast<PooledThread*>(argument);
    onPooledThread = true;
    RaisePriority();
    BindToProcessor(self->processor);
    for (;;) {
        // A new job usually follows soon after the last one: watch for it before sleeping.
        SpinUntil([self] { return self->job.load(std::memory_order_acquire) != nullptr || pool.stopping.load(); },
                  THREAD_SPIN_NANOSECONDS);
        const ThreadJob* job = self->job.load(std::memory_order_acquire);
        if (job == nullptr) {
            pthread_mutex_lock(&pool.lock);
            self->sleeping = true;
            while ((job = self->job.load(std::memory_order_acquire)) == nullptr && !pool.stopping.load())
                pthread_cond_wait(&self->wake, &pool.lock);
            self->sleeping = false;
            pthread_mutex_unlock(&pool.lock);
            if (job == nullptr) break;
        }
        job->body(job->argument);
        self->job.store(nullptr, std::memory_order_release);
        if (pool.running.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // The caller may be sleeping on done: it checks the count under the lock.
            pthread_mutex_lock(&pool.lock);
            pthread_cond_signal(&pool.done);
            pthread_mutex_unlock(&pool.lock);
        }
    }
    return nullptr;
}

// A child of fork has none of the parent's threads: it starts with an empty pool.
void ForgetThreadsInChild()
{
    pool.lock = PTHREAD_MUTEX_INITIALIZER;
    pool.done = PTHREAD_COND_INITIALIZER;
    pool.callLock = PTHREAD_MUTEX_INITIALIZER;
    pool.count = 0;
    pool.running.store(0);
    pool.stopping.store(false);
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
    fresh.job.store(nullptr);
    fresh.taken = false;
    fresh.sleeping = false;
    fresh.wake = PTHREAD_COND_INITIALIZER;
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
    std::vector<const ThreadJob*> leftOver;
    PooledThread* handed[MAX_POOLED_THREADS];
    int handedCount = 0;
    for (int i = 0; i < count; ++i) {
        PooledThread* t = jobs[i].processor == ON_CALLING_THREAD
            ? nullptr
            : ThreadFor(jobs[i].processor < 0 ? -1 : jobs[i].processor);
        if (t == nullptr) {
            leftOver.push_back(&jobs[i]);
            continue;
        }
        t->taken = true;
        handed[handedCount++] = t;
    }
    // Counted before any job can end; a thread that is still watching takes its job at once,
    // a sleeping one is woken (it checks for its job under the lock before it sleeps).
    pool.running.fetch_add(handedCount, std::memory_order_relaxed);
    for (int i = 0, k = 0; i < count && k < handedCount; ++i) {
        if (!leftOver.empty() && std::find(leftOver.begin(), leftOver.end(), &jobs[i]) != leftOver.end()) continue;
        handed[k++]->job.store(&jobs[i], std::memory_order_release);
    }
    pthread_mutex_lock(&pool.lock);
    for (int k = 0; k < handedCount; ++k)
        if (handed[k]->sleeping) pthread_cond_signal(&handed[k]->wake);
    pthread_mutex_unlock(&pool.lock);
    // Every job writes only its own part, so the ones without a thread can run here, alongside.
    for (const ThreadJob* job : leftOver) job->body(job->argument);
    if (!SpinUntil([] { return pool.running.load(std::memory_order_acquire) == 0; }, CALLER_SPIN_NANOSECONDS)) {
        pthread_mutex_lock(&pool.lock);
        while (pool.running.load(std::memory_order_acquire) > 0) pthread_cond_wait(&pool.done, &pool.lock);
        pthread_mutex_unlock(&pool.lock);
    }
    for (size_t i = 0; i < pool.count; ++i) pool.threads[i].taken = false;
    pthread_mutex_unlock(&pool.callLock);
}

void PlatformStopThreads()
{
    pthread_mutex_lock(&pool.callLock);
    pthread_mutex_lock(&pool.lock);
    pool.stopping.store(true);
    for (size_t i = 0; i < pool.count; ++i) pthread_cond_signal(&pool.threads[i].wake);
    pthread_mutex_unlock(&pool.lock);
    for (size_t i = 0; i < pool.count; ++i) pthread_join(pool.threads[i].thread, nullptr);
    pthread_mutex_lock(&pool.lock);
    pool.count = 0;
    pool.stopping.store(false);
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
