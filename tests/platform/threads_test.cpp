// Worker threads: every job runs once, on its own thread, bound or not.
#include <gtest/gtest.h>

#include <pthread.h>

#include <vector>

#include "platform/platform.h"

namespace {

struct JobRecord {
    int runs = 0;
    pthread_t thread{};
    // A job of its own page of work, to see that every body ran to its end.
    std::vector<int> work = std::vector<int>(10000);
};

void CountRun(void* argument) {
    auto* record = static_cast<JobRecord*>(argument);
    record->thread = pthread_self();
    for (size_t i = 0; i < record->work.size(); ++i) record->work[i] = static_cast<int>(i);
    ++record->runs;
}

TEST(Threads, EveryJobRunsOnceBeforeTheCallReturns) {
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

}  // namespace
