// Mode 14: which vertices become white pixels.
#include <gtest/gtest.h>

#include <vector>

#include "render/nodes.h"

namespace {

TEST(Nodes, RoundsToNearestEvenAndDrawsOnlyInsideTheView)
{
    constexpr uint32_t W = 8, H = 4;
    struct Case {
        float x, y;
        bool drawn;
        int column, row;
    };
    const Case cases[] = {
        {W - 0.4f, 1.0f, false, 0, 0},  // rounds to W
        {-0.4f, 1.0f, true, 0, 1},  // rounds to 0
        {W - 0.5f, 2.0f, false, 0, 0},  // 7.5 goes to the even 8 = W
        {6.5f, 2.0f, true, 6, 2},  // and 6.5 to 6
        {3.0f, H - 0.5f, false, 0, 0},  // 3.5 goes to 4 = H
        {3.0f, -0.5f, true, 3, 0},  // -0.5 goes to 0
        {-0.6f, 1.0f, false, 0, 0},    {3e9f, 1.0f, false, 0, 0},  // saturates to the right, not to column -32768
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> frame(W * H, 0);
        const Vec3f v[2] = {{c.x, c.y, 123.0f}, {}};
        DrawNodes(v, 1, frame.data(), W, H);
        std::vector<uint32_t> expected(W * H, 0);
        if (c.drawn) expected[c.row * W + c.column] = 0x00FFFFFF;
        EXPECT_EQ(frame, expected) << c.x << ", " << c.y;
    }
}

}  // namespace
