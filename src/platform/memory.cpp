// Zero-filled, page-aligned memory blocks.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

size_t platformAllocationLimit = 0;

// A request the machine cannot meet is answered with null, which callers turn into
// "Memory fail."; the sanitizer builds must not abort on it instead.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" __attribute__((used)) const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

#if defined(__has_feature)
#define QUORVANE_HAS_FEATURE(x) __has_feature(x)
#else
#define QUORVANE_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || QUORVANE_HAS_FEATURE(address_sanitizer) || \
    QUORVANE_HAS_FEATURE(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// From this size a block asks for large pages before it is zeroed: a fresh block is faulted in
// as it is zeroed, and large pages fault in and go back many times faster than small ones (the
// edge list and the normals of a million faces are tens of megabytes).
constexpr size_t LARGE_PAGES_FROM_BYTES = size_t(1) << 20;

}  // namespace

// The block comes from the C heap rather than straight from the kernel so that the sanitizer
// build guards its exact end: a read past the requested size is reported, not hidden by the
// slack of a whole page. The heap also keeps a block it was given back ready for the next
// request of its size, as for the fragment array of every frame.
void* PlatformAllocate(size_t bytes)
{
    if (platformAllocationLimit != 0 && bytes > platformAllocationLimit) return nullptr;
    static const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* block = nullptr;
    if (posix_memalign(&block, pageSize, bytes != 0 ? bytes : 1) != 0) return nullptr;
    // A hint: where the system refuses it, the block is the same, only slower to fault in.
    if (!SANITIZED && bytes >= LARGE_PAGES_FROM_BYTES) madvise(block, bytes / pageSize * pageSize, MADV_HUGEPAGE);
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
