// Screen layout numbers and the screen-sized buffers.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "geometry/geometry.h"
#include "render/render.h"

// Pins the numbers ComputeLayout derives from a screen size, then the buffers
// AllocateScreenBuffers sizes from them. Results come back through the globals screenLayout,
// viewTransform, triangulationArea and screenBuffers, so the order matters: layout first,
// allocation second, checks last. The view is the screen less 400 by 100 pixels, its width cut to
// a multiple of 4. The buffer tests work on a tiny view and use platformAllocationLimit to force a
// failure.
TEST(ComputeLayout, ViewSizeCentreZoomClipAndArea)
{
    struct Case {
        int sw, sh;
        int screenW, screenH, w, h;
    };
    const Case cases[] = {
        {1920, 1080, 1920, 1080, 1520, 980},
        {1366, 768, 1366, 768, 964, 668},  // 966 rounds down to a multiple of 4
        {1367, 769, 1366, 768, 964, 668},  // lowest bits cleared first
        {1024, 600, 1024, 600, 624, 500},
        {300, 90, 300, 90, 0, 0},  // too small for a view: empty, not wrapped round
    };
    for (const Case& c : cases) {
        ComputeLayout(c.sw, c.sh);
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh));
        EXPECT_EQ(screenLayout.screenWidth, c.screenW);
        EXPECT_EQ(screenLayout.screenHeight, c.screenH);
        EXPECT_EQ(screenLayout.viewWidth, c.w);
        EXPECT_EQ(screenLayout.viewHeight, c.h);
        // The margins are not clamped with the view: at 300 x 90 the view is 0 x 0, so both clip
        // limits are expected as -3 and the triangulation area ends at -7, before its start at 7.
        EXPECT_EQ(screenLayout.clipX, float(c.w - 3));
        EXPECT_EQ(screenLayout.clipY, float(c.h - 3));
        EXPECT_EQ(viewTransform.screenCentre[0], c.w / 2);
        EXPECT_EQ(viewTransform.screenCentre[1], c.h / 2);
        EXPECT_EQ(viewTransform.screenCentre[2], 0);
        EXPECT_EQ(viewTransform.screenCentre[3], 0);
        EXPECT_EQ(viewTransform.zoomScale, float(c.h / 2));
        EXPECT_EQ(triangulationArea.x1, 7.0f);
        EXPECT_EQ(triangulationArea.y1, 7.0f);
        EXPECT_EQ(triangulationArea.x2, float(c.w - 7));
        EXPECT_EQ(triangulationArea.y2, float(c.h - 7));
    }
    ComputeLayout(1920, 1080);
    EXPECT_EQ(viewTransform.screenCentre[0], 760);
    EXPECT_EQ(viewTransform.screenCentre[1], 490);
    EXPECT_EQ(viewTransform.zoomScale, 490.0f);
}

class ScreenBuffersTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        ComputeLayout(488, 164);  // an 88 x 64 view keeps the buffers small
    }
    void TearDown() override
    {
        // A test may have released the buffers already, so ReleaseScreenBuffers has to accept a
        // second call in a row.
        ReleaseScreenBuffers();
        // The limit is a global that outlives the fixture; left set, it would make allocations
        // fail in later tests.
        platformAllocationLimit = 0;
        PlatformShutdown();
    }
};

TEST_F(ScreenBuffersTest, EveryBufferIsZeroFilledAndAsLargeAsItsTable)
{
    ASSERT_TRUE(AllocateScreenBuffers());
    // 5632 pixels, so the area handle map takes 1608 bytes and the depth buffer 90112. The fur
    // layers and pipe points have fixed sizes.
    const size_t pixels = 88 * 64;
    const ScreenBuffers& b = screenBuffers;
    struct Block {
        const char* name;
        uint8_t* bytes;
        size_t size;
    };
    const Block blocks[] = {
        {"AreaHandleMap", b.areaHandleMap, pixels / 4 + 200},
        {"FurLayers", b.furLayers, 2365849},
        {"byte layer", b.coverageCounts, pixels},
        {"FrameBuffer", reinterpret_cast<uint8_t*>(b.frameBuffer), pixels * 4},
        {"SecondDepthBuffer", reinterpret_cast<uint8_t*>(b.secondDepthBuffer), pixels * 4},
        {"DepthBuffer", reinterpret_cast<uint8_t*>(b.depthBuffer), pixels * 16},
        {"PickMap", reinterpret_cast<uint8_t*>(b.pickMap), pixels * 4},
        {"shadow layer", b.shadowLayer, pixels * 4},
        {"Long-pipe points", b.longPipePoints, 4000000},
    };
    for (const Block& block : blocks) {
        ASSERT_NE(block.bytes, nullptr) << block.name;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.bytes) % 16, 0u) << block.name;
        // The sanitizer build reports a block shorter than its table size here.
        EXPECT_EQ(block.bytes[0], 0) << block.name;
        EXPECT_EQ(block.bytes[block.size - 1], 0) << block.name;
        // Proves the end is writable, and exposes sharing: if two of the pixels * 4 entries were
        // one block, the second would read 1 here instead of 0.
        block.bytes[block.size - 1] = 1;
    }
    ReleaseScreenBuffers();
    EXPECT_EQ(screenBuffers.frameBuffer, nullptr);
    EXPECT_EQ(screenBuffers.depthBuffer, nullptr);
}

TEST_F(ScreenBuffersTest, FailedAllocationShowsMemoryFailAndLeavesNoBuffers)
{
    // Only the Long-pipe point buffer is over the limit: the blocks before it must go again.
    platformAllocationLimit = 3000000;
    // The limit lies between the fur layers, 2365849 bytes, and the pipe points, 4000000.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AllocateScreenBuffers());
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Memory fail."), std::string::npos) << shown;
    EXPECT_EQ(screenBuffers.areaHandleMap, nullptr);
    EXPECT_EQ(screenBuffers.secondDepthBuffer, nullptr);
    EXPECT_EQ(screenBuffers.depthBuffer, nullptr);
    EXPECT_EQ(screenBuffers.frameBuffer, nullptr);

    // An empty view has no buffers to give.
    platformAllocationLimit = 0;
    // With the limit lifted first, the refusal below can only come from the 0 x 0 view.
    ComputeLayout(300, 90);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AllocateScreenBuffers());
    testing::internal::GetCapturedStderr();
}
