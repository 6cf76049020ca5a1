// The triangulation area overlay: its frame is the rectangle outline of the line primitive, its
// handles and their flags in the AreaHandleMap.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "render/render.h"

namespace {

constexpr int W = 200, H = 120;
constexpr uint32_t GREEN = 0x0000FF00, YELLOW = 0x00FFFF00;

// The corner flag of a pixel as the press reads it: bit 2k + flag of the little-endian word at
// byte i / 4.
int Flags(const std::vector<uint8_t>& map, int x, int y)
{
    const size_t i = size_t(y) * W + x;
    const uint32_t word = uint32_t(map[i / 4]) | uint32_t(map[i / 4 + 1]) << 8;
    return int(word >> (2 * (i % 4) + 1) & 3);  // bit 0: corner B, bit 1: corner A
}

struct Overlay {
    std::vector<uint32_t> picture = std::vector<uint32_t>(W * H, 0x00123456);
    // Stale flags over the cleared part; the spare bytes after it stay zero as allocated.
    std::vector<uint8_t> map = std::vector<uint8_t>(W * H / 4 + 200, 0);
    void Draw(float x1, float y1, float x2, float y2)
    {
        std::fill(map.begin(), map.begin() + W * H / 4, 0xFF);
        DrawAreaOverlay(picture.data(), W, H, map.data(), x1, y1, x2, y2);
    }
};

TEST(AreaOverlay, FrameIsTheRectangleOutlineBetweenTheRoundedCorners)
{
    const struct {
        float x1, y1, x2, y2;
    } cases[] = {
        {20.4f, 30.5f, 150.5f, 90.6f}, {150, 90, 20, 30}, {150, 30, 20, 90}, {40, 40, 40, 80}, {10, 50, 180, 50}};
    for (const auto& c : cases) {
        Overlay o;
        o.Draw(c.x1, c.y1, c.x2, c.y2);
        std::vector<uint32_t> expected(W * H, 0x00123456);
        const int x1 = RoundToInt32(c.x1), y1 = RoundToInt32(c.y1), x2 = RoundToInt32(c.x2), y2 = RoundToInt32(c.y2);
        DrawRectangleOutline(expected.data(), W, x1, y1, x2, y2, GREEN);
        // The handles come over the frame.
        for (int corner = 0; corner < 2; ++corner) {
            const int x = corner ? x2 : x1, y = corner ? y2 : y1;
            for (int py = y - 3; py < y + 3; ++py)
                for (int px = x - 3; px < x + 3; ++px) expected[size_t(py) * W + px] = YELLOW;
        }
        EXPECT_TRUE(o.picture == expected) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }
}

TEST(AreaOverlay, HandlesFlagTheirPixelsAndClearTheRest)
{
    Overlay o;
    o.Draw(10, 20, 101, 60);  // corner A at (10, 20), corner B at (101, 60)
    int flaggedA = 0, flaggedB = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int flags = Flags(o.map, x, y);
            const bool inA = x >= 7 && x < 13 && y >= 17 && y < 23, inB = x >= 98 && x < 104 && y >= 57 && y < 63;
            EXPECT_EQ(flags, (inA ? 2 : 0) | (inB ? 1 : 0)) << x << "," << y;
            flaggedA += inA;
            flaggedB += inB;
        }
    EXPECT_EQ(flaggedA, 36);
    EXPECT_EQ(flaggedB, 36);
    // Both corners on one spot: both flags, which the press reads as corner A.
    Overlay same;
    same.Draw(50, 50, 50, 50);
    EXPECT_EQ(Flags(same.map, 47, 47), 3);
    EXPECT_EQ(Flags(same.map, 52, 52), 3);
}

TEST(AreaOverlay, HandlesNearTheEdgeAreLeftOut)
{
    // Drawn only for 5 < x < W - 4 and 5 < y < H - 4.
    const struct {
        float x, y;
        bool drawn;
    } cases[] = {{6, 6, true},       {5, 50, false},     {50, 5, false},   {W - 5, 50, true},
                 {W - 4, 50, false}, {50, H - 4, false}, {50, H - 5, true}};
    for (const auto& c : cases) {
        Overlay o;
        o.Draw(c.x, c.y, 100, 60);
        const int x = int(c.x), y = int(c.y);
        EXPECT_EQ(Flags(o.map, x, y) == 2, c.drawn) << c.x << "," << c.y;
        if (c.drawn) {
            EXPECT_EQ(o.picture[size_t(y - 3) * W + x - 3], YELLOW) << c.x << "," << c.y;
        }
        EXPECT_EQ(std::count(o.picture.begin(), o.picture.end(), YELLOW), c.drawn ? 72 : 36) << c.x << "," << c.y;
    }
}

}  // namespace
