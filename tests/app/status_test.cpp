// The StatusText shown over the strip above the view, and the strip's clearing.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"

namespace {

class StatusTest : public testing::Test {
protected:
    int w = 0, h = 0;
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        ComputeLayout(1366, 768);
        ASSERT_TRUE(PlatformCreateWindow(1366, 798, "status test"));
    }
    void TearDown() override { PlatformShutdown(); }
    std::vector<uint32_t> Window()
    {
        const uint32_t* p = PlatformWindowPicture(&w, &h);
        return std::vector<uint32_t>(p, p + size_t(w) * h);
    }
};

}  // namespace

TEST_F(StatusTest, TextOnABlackBitmapAtFiveFiveThenAStripClearedBlack)
{
    const std::vector<uint32_t> before = Window();
    ShowStatusText("Calculating edges ..");
    const std::vector<uint32_t> shown = Window();

    // The text as the primitive draws it into a black 500x30 bitmap at (5, 5).
    std::vector<uint32_t> expected(500 * 30, 0);
    DrawText(expected.data(), 500, 30, 5, 5, "Calculating edges ..");
    int white = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inBitmap = x >= 5 && x < 505 && y >= 5 && y < 35;
            const uint32_t want = inBitmap ? expected[(y - 5) * 500 + (x - 5)] : before[y * w + x];
            ASSERT_EQ(shown[y * w + x], want) << x << "," << y;
            white += want == 0x00FFFFFF;
        }
    EXPECT_GT(white, 50);

    ClearStatusStrip();
    const std::vector<uint32_t> cleared = Window();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The strip spans the view's width; the bitmap's lower rows below it stay.
            const bool inStrip = x < screenLayout.viewWidth && y < 30;
            ASSERT_EQ(cleared[y * w + x], inStrip ? 0u : shown[y * w + x]) << x << "," << y;
        }
}
