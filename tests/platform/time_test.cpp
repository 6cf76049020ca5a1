// Sleep and the clocks.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// Sleeps 20 milliseconds, allowing one of slack, and checks that both clocks advance; zero and
// negative sleeps must simply return.
TEST(Time, SleepWaitsAtLeastItsTimeAndTheClocksAdvance)
{
    const double start = PlatformSeconds();
    const uint64_t stamp = PlatformTimeStamp();
    PlatformSleep(20);
    EXPECT_GE(PlatformSeconds() - start, 0.019);
    EXPECT_GT(PlatformTimeStamp(), stamp);
    PlatformSleep(0);
    PlatformSleep(-5);
}

}  // namespace
