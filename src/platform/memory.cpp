// Zero-filled, page-aligned memory blocks.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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
// The sanitizer builds take every block from the C heap, which guards its exact end: a read past
// the requested size is reported, not hidden by the slack of a whole page.
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// From this size a block is mapped straight from the kernel: its pages come zeroed, are faulted
// in only where they are first touched, and are asked for in large pages, which fault in and go
// back many times faster than small ones. A heap block is zeroed page by page on the calling
// thread.
constexpr size_t MAPPED_FROM_BYTES = size_t(1) << 20;

// The page in front of every block records how it was taken.
struct BlockHeader {
    size_t mappedBytes;  // 0 for a heap block
};

size_t PageSize()
{
    static const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return pageSize;
}

BlockHeader* HeaderOf(void* block)
{
    return reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(block) - sizeof(BlockHeader));
}

}  // namespace

void* PlatformAllocate(size_t bytes)
{
    if (platformAllocationLimit != 0 && bytes > platformAllocationLimit) return nullptr;
    const size_t page = PageSize();
    if (bytes > SIZE_MAX - 2 * page) return nullptr;
    if (!SANITIZED && bytes >= MAPPED_FROM_BYTES) {
        const size_t mapped = (bytes + page + page - 1) / page * page;
        void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return nullptr;
        madvise(base, mapped, MADV_HUGEPAGE);  // a hint: refused, the block still works
        void* block = static_cast<uint8_t*>(base) + page;
        HeaderOf(block)->mappedBytes = mapped;
        return block;
    }
    void* base = nullptr;
    if (posix_memalign(&base, page, bytes + page) != 0) return nullptr;
    void* block = static_cast<uint8_t*>(base) + page;
    std::memset(block, 0, bytes);
    HeaderOf(block)->mappedBytes = 0;
    return block;
}

void PlatformRelease(void* block)
{
    if (block == nullptr) return;
    const size_t mapped = HeaderOf(block)->mappedBytes;
    void* base = static_cast<uint8_t*>(block) - PageSize();
    if (mapped != 0)
        munmap(base, mapped);
    else
        std::free(base);
}
