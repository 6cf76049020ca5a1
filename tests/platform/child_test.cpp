// Work in a child process: its result comes back, and a child that hangs, crashes or writes too
// much is a failure the caller survives.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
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

// The child tells its pid through the pipe whose write end is the argument, then hangs.
void TellAndHang(void* argument, int)
{
    const pid_t self = getpid();
    PlatformWriteAll(*static_cast<int*>(argument), &self, sizeof self);
    for (;;) PlatformSleep(10);
}

// Whether the process is a zombie, ended but not yet reaped by its parent.
bool IsZombie(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'Z';
}

// Whether the process has ended, waiting up to `seconds` for it: gone, or a zombie (of this
// test process, which the test makes the reaper of its orphaned descendants, or of a stopped
// parent).
bool EndsWithin(pid_t pid, double seconds)
{
    const double until = PlatformSeconds() + seconds;
    do {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        if ((kill(pid, 0) != 0 && errno == ESRCH) || IsZombie(pid)) return true;
        PlatformSleep(5);
    } while (PlatformSeconds() < until);
    return false;
}

TEST(PlatformRunChild, TheChildEndsWithTheProgramAndByItsOwnDeadline)
{
    // Orphans come to this process, so a child left behind is seen, and reaped, here.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const struct {
        const char* what;
        int signal;  // sent to the program once its child runs
        double seconds;  // the child's time limit
    } cases[] = {
        // The death signal takes the child down with the program.
        {"program killed", SIGKILL, 600.0},
        // The handler kills and reaps the child, then the program ends by the signal.
        {"program terminated", SIGTERM, 600.0},
        {"program interrupted", SIGINT, 600.0},
        {"program hung up", SIGHUP, 600.0},
        // A stopped program cannot keep the deadline: the child keeps it by itself.
        {"program stopped", SIGSTOP, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int tell[2];
        ASSERT_EQ(pipe(tell), 0);
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            close(tell[0]);
            std::vector<uint8_t> output;
            std::string reason;
            PlatformRunChild(ChildJob{TellAndHang, &tell[1], 0, c.seconds, 100}, &output, &reason);
            _exit(0);
        }
        close(tell[1]);
        pid_t child = 0;
        ASSERT_EQ(read(tell[0], &child, sizeof child), ssize_t(sizeof child));
        close(tell[0]);
        ASSERT_EQ(kill(program, c.signal), 0);
        bool ended = false;
        if (c.signal == SIGSTOP) {
            ended = EndsWithin(child, 20.0);
            kill(program, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status));
        if (c.signal == SIGKILL) {
            ended = EndsWithin(child, 20.0);
        } else if (c.signal != SIGSTOP) {
            EXPECT_EQ(WTERMSIG(status), c.signal);
            // Reaped by the program before it ended: nothing of it is left at all.
            ended = kill(child, 0) != 0 && errno == ESRCH;
        }
        EXPECT_TRUE(ended);
        // No child of the test outlives it, whatever failed.
        if (!ended) kill(child, SIGKILL);
        EndsWithin(child, 1.0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
