// Work done in a child process of its own, under a memory and a time limit, whose only result is
// the bytes it writes back: whatever the work does to itself cannot reach the program, and the
// child never outlives the program or its own deadline.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace {

// The sanitizers reserve terabytes of address space up front, so an address-space limit would
// stop them before the work begins; under them the limit is left to the sanitizer's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_LIMIT_WORKS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_LIMIT_WORKS = false;
#else
constexpr bool ADDRESS_LIMIT_WORKS = true;
#endif
#else
constexpr bool ADDRESS_LIMIT_WORKS = true;
#endif

// The signals that end the program from outside. While a child runs they first take it down.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int ENDING_SIGNAL_COUNT = int(sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0]);

// The child under way, for the signal handler: its pid, or NO_CHILD, or FORKING from just before
// the fork until the pid is known, or ENDING when an ending signal came meanwhile (its number
// then waits in endingSignal for the parent to act on once it knows the pid).
constexpr int NO_CHILD = 0, FORKING = -1, ENDING = -2;
std::atomic<int> runningChild{NO_CHILD};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free word");
std::atomic<int> endingSignal{0};

// How often the wait looks up from the pipe to see whether the user asked to quit.
constexpr int QUIT_LOOK_MS = 50;

// The address space the process holds now, from the kernel's count of its pages.
size_t CurrentAddressSpace()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    return read == 1 ? size_t(pages) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

bool Fail(std::string* reason, const std::string& text)
{
    if (reason != nullptr) *reason = text;
    return false;
}

// Async-signal-safe, for the handler below too.
void KillAndReap(pid_t child)
{
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

// The signal raised again with its default action, which ends the program as it would have
// without the child.
void EndBySignal(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);  // delivered at once, or from a handler as it returns and unblocks the signal
}

// Only async-signal-safe calls: the child is killed and reaped, then the program ends by the
// signal. During the fork the pid is not known yet, and the parent finishes the work.
void EndWithChild(int signal)
{
    int child = runningChild.load();
    while (child == FORKING) {
        endingSignal = signal;
        if (runningChild.compare_exchange_weak(child, ENDING)) return;
    }
    if (child == ENDING) return;  // a signal before this one is already waiting for the fork
    if (child > 0) KillAndReap(child);
    EndBySignal(signal);
}

// The ending signals' handlers while a child runs; the program's own come back afterwards.
struct EndingHandlers {
    struct sigaction saved[ENDING_SIGNAL_COUNT];
};

void TakeEndingSignals(EndingHandlers* handlers)
{
    struct sigaction ending = {};
    ending.sa_handler = EndWithChild;
    sigemptyset(&ending.sa_mask);
    for (int signal : ENDING_SIGNALS) sigaddset(&ending.sa_mask, signal);
    for (int k = 0; k < ENDING_SIGNAL_COUNT; ++k) sigaction(ENDING_SIGNALS[k], &ending, &handlers->saved[k]);
}

void GiveBackEndingSignals(const EndingHandlers& handlers)
{
    for (int k = 0; k < ENDING_SIGNAL_COUNT; ++k) sigaction(ENDING_SIGNALS[k], &handlers.saved[k], nullptr);
}

// Whole seconds, rounded up, for the child's own clocks; at least one, since 0 would switch
// the alarm off.
unsigned WholeSeconds(double seconds)
{
    if (!(seconds > 1.0)) return 1;
    if (seconds > 1e6) return 1000000;
    return unsigned(std::ceil(seconds));
}

// In the child, before the work: it dies with the program, keeps the program's deadline by
// itself (by the wall clock and by its processor time), and leaves the program's signal
// handling and terminal alone.
void PrepareChild(pid_t parent, size_t addressLimit, double seconds)
{
    // The death signal follows the thread that forked, which is the thread that waits below. The
    // parent may have died between fork and this line; then the signal was never armed, and the
    // child already belongs to some other process.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int signal : ENDING_SIGNALS) sigaction(signal, &plain, nullptr);
    sigaction(SIGALRM, &plain, nullptr);
    sigaction(SIGXCPU, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const unsigned limit = WholeSeconds(seconds);
    const rlimit cpu{rlim_t(limit), rlim_t(limit) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    alarm(limit);
    // Nothing of the work's own chatter reaches the program's terminal.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    if (ADDRESS_LIMIT_WORKS && addressLimit != 0) {
        const rlimit space{rlim_t(addressLimit), rlim_t(addressLimit)};
        setrlimit(RLIMIT_AS, &space);
    }
}

}  // namespace

const char* const CHILD_STOPPED_FOR_QUIT = "stopped: the program is ending";

bool PlatformRunChild(const ChildJob& job, std::vector<uint8_t>* output, std::string* reason)
{
    output->clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Fail(reason, std::strerror(errno));
    const size_t limit = job.memoryBytes == 0 ? 0 : CurrentAddressSpace() + job.memoryBytes;
    EndingHandlers handlers;
    TakeEndingSignals(&handlers);
    const pid_t parent = getpid();
    runningChild = FORKING;
    const pid_t child = fork();
    // An ending signal that came during the fork is acted on now that the pid is known.
    int forking = FORKING;
    if (!runningChild.compare_exchange_strong(forking, child > 0 ? child : NO_CHILD)) {
        if (child > 0) KillAndReap(child);
        EndBySignal(endingSignal);
    }
    if (child < 0) {
        const int error = errno;
        GiveBackEndingSignals(handlers);
        close(fds[0]);
        close(fds[1]);
        return Fail(reason, std::strerror(error));
    }
    if (child == 0) {
        close(fds[0]);
        PrepareChild(parent, limit, job.seconds);
        job.body(job.argument, fds[1]);
        // No exit handlers: they belong to the program, not to this copy of it.
        _exit(0);
    }
    close(fds[1]);

    enum { RUNNING, ENDED, TIMED_OUT, QUIT, BROKEN } state = RUNNING;
    const double deadline = PlatformSeconds() + job.seconds;
    uint8_t buffer[65536];
    while (state == RUNNING) {
        const double left = deadline - PlatformSeconds();
        if (left <= 0) {
            state = TIMED_OUT;
            break;
        }
        if (PlatformQuitWaiting()) {
            state = QUIT;
            break;
        }
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, std::min(int(left * 1000) + 1, QUIT_LOOK_MS));
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) state = BROKEN;
        if (polled <= 0) continue;
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            state = got == 0 ? ENDED : BROKEN;
            break;
        }
        if (output->size() + size_t(got) > job.maxOutputBytes) {
            state = BROKEN;
            break;
        }
        try {
            output->insert(output->end(), buffer, buffer + got);
        } catch (const std::bad_alloc&) {
            state = BROKEN;
        }
    }
    close(fds[0]);
    int status = 0;
    if (state == ENDED) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    } else {
        KillAndReap(child);
    }
    runningChild = NO_CHILD;
    GiveBackEndingSignals(handlers);
    if (state == ENDED && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    output->clear();
    // The child's own clocks end it with these two when the program's deadline did not come first.
    const bool ownDeadline = state == ENDED && WIFSIGNALED(status) &&
        (WTERMSIG(status) == SIGALRM || WTERMSIG(status) == SIGXCPU);
    if (state == TIMED_OUT || ownDeadline) return Fail(reason, "took too long");
    if (state == QUIT) return Fail(reason, CHILD_STOPPED_FOR_QUIT);
    return Fail(reason,
                state == ENDED && WIFSIGNALED(status) ? "failed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                                      : "failed");
}
bool PlatformWriteAll(int fd, const void* bytes, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t put = write(fd, p, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        size -= size_t(put);
    }
    return true;
}
