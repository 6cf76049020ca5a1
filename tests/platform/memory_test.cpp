// Zero-filled, page-aligned blocks and the test limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "platform/platform.h"

namespace {

// Checks the block allocator: page alignment, zero filling on reuse, the adjustable size limit and
// null on failure. Each block obtained goes back through PlatformRelease, which must also accept
// null.
TEST(Memory, BlocksArePageAlignedAndZeroEvenWhenReused)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (size_t bytes : {size_t{1}, size_t{100}, size_t{4096}, size_t{1} << 20, size_t{24} << 20}) {
        // Dirty a block and give it back first, so that a reused block shows unless cleared.
        void* dirty = PlatformAllocate(bytes);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, bytes);
        PlatformRelease(dirty);

        auto* block = static_cast<uint8_t*>(PlatformAllocate(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % page, 0u) << bytes;
        size_t nonZero = 0;
        for (size_t i = 0; i < bytes; ++i) nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u) << bytes;
        PlatformRelease(block);
    }
    PlatformRelease(nullptr);
}

TEST(Memory, LimitFailsLargerRequestsOnly)
{
    platformAllocationLimit = 1000;
    void* atLimit = PlatformAllocate(1000);
    void* overLimit = PlatformAllocate(1001);
    // Zero means no limit. The limit is a global that outlives the test, so it is lifted before
    // anything is checked.
    platformAllocationLimit = 0;
    EXPECT_NE(atLimit, nullptr);
    EXPECT_EQ(overLimit, nullptr);
    PlatformRelease(atLimit);
    void* unlimited = PlatformAllocate(1001);
    EXPECT_NE(unlimited, nullptr);
    PlatformRelease(unlimited);
}

TEST(Memory, ImpossibleRequestGivesNull)
{
    EXPECT_EQ(PlatformAllocate(size_t{1} << 50), nullptr);
    // The largest size_t: rounding it up to whole pages would wrap to a small number, which must
    // not pass as a successful allocation.
    EXPECT_EQ(PlatformAllocate(~size_t{0}), nullptr);
}

}  // namespace
