// Sleep, the time-stamp seed, the monotonic clock and the local time of day.
#include <time.h>

#include <cerrno>

#include "platform/platform.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

void PlatformSleep(int milliseconds)
{
    if (milliseconds <= 0) return;
    // The split keeps tv_nsec below one second, as nanosleep demands: 1500 ms becomes 1 s and
    // 500000000 ns.
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal ends the sleep early and leaves the unslept time in left, so each retry sleeps only
    // the remainder; any other error ends the loop.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

uint64_t PlatformTimeStamp()
{
#if defined(__x86_64__) || defined(__i386__)
    // Counter ticks here, nanoseconds in the other branch: the unit depends on the processor.
    return __rdtsc();
#else
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
#endif
}

double PlatformSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

LocalTime PlatformLocalTime()
{
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) return LocalTime{1970, 1, 1, 0, 0, 0};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}
