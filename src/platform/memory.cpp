// Zero-filled, page-aligned memory blocks.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

size_t platformAllocationLimit = 0;

// A request the machine cannot meet is answered with null, which callers turn into
// "Memory fail."; the sanitizer builds must not abort on it instead.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" __attribute__((used)) const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

// The block comes from the C heap rather than straight from the kernel so that the sanitizer
// build guards its exact end: a read past the requested size is reported, not hidden by the
// slack of a whole page.
void* PlatformAllocate(size_t bytes)
{
    if (platformAllocationLimit != 0 && bytes > platformAllocationLimit) return nullptr;
    static const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* block = nullptr;
    if (posix_memalign(&block, pageSize, bytes != 0 ? bytes : 1) != 0) return nullptr;
    std::memset(block, 0, bytes);
    return block;
}

void PlatformRelease(void* block) { std::free(block); }

size_t PlatformPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<size_t>(pages) * static_cast<size_t>(pageSize);
}
