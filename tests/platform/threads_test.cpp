// Worker threads: every job runs once, on its own thread, bound or not, on threads kept between calls.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

struct JobRecord {
    int runs = 0;
    pthread_t thread{};
    int nice = 0;
    cpu_set_t processors{};
    // A job of its own page of work, to see that every body ran to its end.
    std::vector<int> work = std::vector<int>(10000);
};

void CountRun(void* argument)
{
    auto* record = static_cast<JobRecord*>(argument);
    record->thread = pthread_self();
    record->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    pthread_getaffinity_np(pthread_self(), sizeof record->processors, &record->processors);
    for (size_t i = 0; i < record->work.size(); ++i) record->work[i] = static_cast<int>(i);
    ++record->runs;
}

TEST(Threads, EveryJobRunsOnceBeforeTheCallReturns)
{
    // Unbound jobs, the two bound ones of the transformation, and a processor the machine
    // does not have: the binding is refused but the job still runs.
    const int processors[] = {-1, -1, 0, 1, 63, 1023, 4096, -1};
    const int count = 8;
    std::vector<JobRecord> records(count);
    std::vector<ThreadJob> jobs;
    for (int i = 0; i < count; ++i) jobs.push_back({CountRun, &records[i], processors[i]});
    PlatformRunThreads(jobs.data(), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(records[i].runs, 1) << i;
        EXPECT_EQ(records[i].work.back(), 9999) << i;
        EXPECT_FALSE(pthread_equal(records[i].thread, pthread_self())) << i;
    }
    PlatformRunThreads(jobs.data(), 0);
    for (int i = 0; i < count; ++i) EXPECT_EQ(records[i].runs, 1) << i;
}

// Whether this process may give a thread the nice value -20, tried on a thread of its own.
bool MayRaiseToHighest()
{
    bool raised = false;
    std::thread probe([&raised] { raised = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -20) == 0; });
    probe.join();
    return raised;
}

TEST(Threads, JobsRunRaisedAndBoundWhereAllowed)
{
    const int callerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    JobRecord bound, unbound;
    const ThreadJob jobs[] = {{CountRun, &bound, 0}, {CountRun, &unbound, -1}};
    PlatformRunThreads(jobs, 2);
    ASSERT_EQ(bound.runs + unbound.runs, 2);
    for (const JobRecord* record : {&bound, &unbound}) {
        EXPECT_LE(record->nice, callerNice);
        if (MayRaiseToHighest()) {
            EXPECT_EQ(record->nice, -20);
        }
    }
    // Processor 0 exists on every machine; where the binding is allowed the job ran on it alone.
    cpu_set_t allowed;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed), 0);
    if (CPU_ISSET(0, &allowed)) {
        EXPECT_EQ(CPU_COUNT(&bound.processors), 1);
        EXPECT_TRUE(CPU_ISSET(0, &bound.processors));
    }
    EXPECT_TRUE(CPU_EQUAL(&unbound.processors, &allowed));
    // The caller itself keeps its priority.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), callerNice);
}

// Under a restricted processor set, processor 0 of a job is the first processor of that set, and
// a processor the set does not have leaves the job unbound.
TEST(Threads, BindingStaysInsideTheProcessorsTheCallerWasGiven)
{
    cpu_set_t allowed;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed), 0);
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) last = cpu;
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor only";
    cpu_set_t restricted;
    CPU_ZERO(&restricted);
    CPU_SET(last, &restricted);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof restricted, &restricted), 0);
    PlatformStopThreads();  // threads started before the restriction keep their own set
    JobRecord first, second;
    const ThreadJob jobs[] = {{CountRun, &first, 0}, {CountRun, &second, 1}};
    PlatformRunThreads(jobs, 2);
    pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
    PlatformStopThreads();
    EXPECT_EQ(first.runs + second.runs, 2);
    EXPECT_EQ(CPU_COUNT(&first.processors), 1);
    EXPECT_TRUE(CPU_ISSET(last, &first.processors));
    EXPECT_TRUE(CPU_EQUAL(&second.processors, &restricted));
}

// Threads are kept between calls, and a job may itself start jobs.
void StartInnerJobs(void* argument)
{
    auto* records = static_cast<JobRecord*>(argument);
    const ThreadJob inner[] = {{CountRun, &records[0], -1}, {CountRun, &records[1], -1}};
    PlatformRunThreads(inner, 2);
}

TEST(Threads, ThreadsAreReusedAndJobsMayNest)
{
    JobRecord a, b;
    const ThreadJob one[] = {{CountRun, &a, -1}};
    PlatformRunThreads(one, 1);
    PlatformRunThreads(one, 1);
    EXPECT_EQ(a.runs, 2);
    std::vector<JobRecord> inner(2);
    const ThreadJob outer[] = {{StartInnerJobs, inner.data(), -1}, {CountRun, &b, -1}};
    PlatformRunThreads(outer, 2);
    EXPECT_EQ(inner[0].runs + inner[1].runs + b.runs, 3);
}

// A job for the calling thread runs there, alongside the pooled ones, from the frame thread and
// from a pooled thread alike; the others still get threads of their own.
void RunCallerAndPooled(void* argument)
{
    auto* records = static_cast<JobRecord*>(argument);
    const ThreadJob jobs[] = {
        {CountRun, &records[0], -1}, {CountRun, &records[1], ON_CALLING_THREAD}, {CountRun, &records[2], -1}};
    PlatformRunThreads(jobs, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(records[i].runs, 1) << i;
    EXPECT_TRUE(pthread_equal(records[1].thread, pthread_self()));
    EXPECT_FALSE(pthread_equal(records[0].thread, pthread_self()));
    EXPECT_FALSE(pthread_equal(records[2].thread, pthread_self()));
}

TEST(Threads, AJobForTheCallingThreadRunsThere)
{
    std::vector<JobRecord> direct(3), nested(3);
    RunCallerAndPooled(direct.data());
    const ThreadJob outer[] = {{RunCallerAndPooled, nested.data(), -1}};
    PlatformRunThreads(outer, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nested[i].runs, 1) << i;
}

}  // namespace
