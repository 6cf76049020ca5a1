// Work in a child process: its result comes back, and a child that hangs, crashes or writes too
// much is a failure the caller survives.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

void WriteGreeting(void*, int fd) { PlatformWriteAll(fd, "hello", 5); }
void Hang(void*, int)
{
    // Never returns, so only the 0.3 in its job can end this case; the sleep keeps the wait from
    // using up a processor.
    for (;;) PlatformSleep(10);
}
void Crash(void*, int fd)
{
    // Four bytes go out before the kill, so the empty output expected below also shows that a
    // partial result is dropped.
    PlatformWriteAll(fd, "half", 4);
    // SIGKILL cannot be caught or ignored, and its number is the 9 in the expected reason.
    std::raise(SIGKILL);
}
void WriteMuch(void*, int fd)
{
    const std::vector<uint8_t> block(100000, 7);
    PlatformWriteAll(fd, block.data(), block.size());
}

TEST(PlatformRunChild, ResultComesBackAndFailuresAreReportedNotShared)
{
    std::vector<uint8_t> output;
    std::string reason;
    ASSERT_TRUE(PlatformRunChild(ChildJob{WriteGreeting, nullptr, 0, 10.0, 100}, &output, &reason)) << reason;
    EXPECT_EQ(std::string(output.begin(), output.end()), "hello");

    const struct {
        const char* what;
        ChildJob job;
        const char* reason;
    } failures[] = {
        {"hang", ChildJob{Hang, nullptr, 0, 0.3, 100}, "took too long"},
        {"crash", ChildJob{Crash, nullptr, 0, 10.0, 100}, "failed (signal 9)"},
        {"too much", ChildJob{WriteMuch, nullptr, 0, 10.0, 1000}, "failed"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // Filled beforehand, so an empty vector afterwards proves that the failing call cleared
        // it.
        output.assign(3, 1);
        EXPECT_FALSE(PlatformRunChild(f.job, &output, &reason));
        // rfind from position 0 matches a prefix only; more text may follow it.
        EXPECT_EQ(reason.rfind(f.reason, 0), 0u) << reason;
        EXPECT_TRUE(output.empty());
    }
}

}  // namespace
