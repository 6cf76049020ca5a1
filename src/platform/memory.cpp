// Zero-filled, page-aligned memory blocks.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

size_t platformAllocationLimit = 0;

// The block comes from the C heap rather than straight from the kernel so that the sanitizer
// build guards its exact end: a read past the requested size is reported, not hidden by the
// slack of a whole page.
void* PlatformAllocate(size_t bytes) {
    if (platformAllocationLimit != 0 && bytes > platformAllocationLimit) return nullptr;
    static const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* block = nullptr;
    if (posix_memalign(&block, pageSize, bytes != 0 ? bytes : 1) != 0) return nullptr;
    std::memset(block, 0, bytes);
    return block;
}

void PlatformRelease(void* block) { std::free(block); }
