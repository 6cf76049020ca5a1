// Work done in a child process of its own, under a memory and a time limit, whose only result is
// the bytes it writes back: whatever the work does to itself cannot reach the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace

bool PlatformRunChild(const ChildJob& job, std::vector<uint8_t>* output, std::string* reason)
{
    output->clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Fail(reason, std::strerror(errno));
    const size_t limit = job.memoryBytes == 0 ? 0 : CurrentAddressSpace() + job.memoryBytes;
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        return Fail(reason, std::strerror(error));
    }
    if (child == 0) {
        close(fds[0]);
        // Nothing of the work's own chatter reaches the program's terminal.
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        if (ADDRESS_LIMIT_WORKS && limit != 0) {
            const rlimit space{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_AS, &space);
        }
        job.body(job.argument, fds[1]);
        // No exit handlers: they belong to the program, not to this copy of it.
        _exit(0);
    }
    close(fds[1]);

    bool ended = false, timedOut = false;
    const double deadline = PlatformSeconds() + job.seconds;
    uint8_t buffer[65536];
    while (!ended) {
        const double left = deadline - PlatformSeconds();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, int(left * 1000) + 1);
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) break;
        if (polled == 0) continue;
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        if (output->size() + size_t(got) > job.maxOutputBytes) break;
        output->insert(output->end(), buffer, buffer + got);
    }
    close(fds[0]);
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (timedOut) {
        output->clear();
        return Fail(reason, "took too long");
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        output->clear();
        return Fail(reason,
                    WIFSIGNALED(status) ? "failed (signal " + std::to_string(WTERMSIG(status)) + ")" : "failed");
    }
    return true;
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
