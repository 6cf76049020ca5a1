// Tests of the shadow triangle and the darkening: skipped and clipped triangles, row 0, darkening once, saturation, wide corners.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/raster.h"
#include "raster_target.h"

namespace {

constexpr uint32_t DARKEN = 0xFFAFAFAF;

struct ShadowTarget {
    int width, height;
    std::vector<uint32_t> frame;
    std::vector<uint8_t> stencil;

    ShadowTarget(int w, int h, uint32_t fill) : width(w), height(h), frame(size_t(w) * h, fill), stencil(size_t(w) * h)
    {
    }
    void Draw(Corner a, Corner b, Corner c)
    {
        MarkShadowTriangle(At(a), At(b), At(c), stencil.data(), width, height, 0, height);
    }
    // The pixel once the marked pixels are darkened.
    uint32_t Pixel(int x, int y) const
    {
        const size_t i = size_t(y) * width + x;
        uint32_t out;
        DarkenMarkedPixels(&frame[i], &out, &stencil[i], 1, DARKEN);
        return out;
    }
    // '#' where the stencil is set, '.' elsewhere.
    std::vector<std::string> Marked() const
    {
        std::vector<std::string> out;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += stencil[size_t(y) * width + x] ? '#' : '.';
            out.push_back(row);
        }
        return out;
    }
    int MarkedCount() const
    {
        int n = 0;
        for (uint8_t s : stencil) n += s;
        return n;
    }
};

TEST(MarkShadowTriangle, HandCheckedCoverageLeavesRowZeroAndClipsAtTheEdges)
{
    ShadowTarget t(8, 6, 0x00FFFFFF);
    // Rows 0 to 4 from the corner (-2, 0): the long edge to (-2, 5) stays at -2, the short edge
    // to (6, 4) moves 2 a row and ends at column 0 on row 1, so that row is empty; row 4 runs to
    // the middle corner. Row 0 is never shadowed, columns left of 0 are clipped.
    t.Draw({-2, 0}, {6, 4}, {-2, 5});
    EXPECT_EQ(t.Marked(),
              (std::vector<std::string>{"........", "........", "##......", "####....", "######..", "........"}));
    // White becomes (80, 80, 80); the top byte saturates at 0.
    for (int x = 0; x < 6; ++x) EXPECT_EQ(t.Pixel(x, 4), 0x00505050u) << x;
    EXPECT_EQ(t.Pixel(6, 4), 0x00FFFFFFu);
}

TEST(MarkShadowTriangle, TrianglesWhollyLeftOfOrAboveTheViewAreSkippedAndStraddlingOnesClipped)
{
    const struct {
        const char* name;
        Corner a, b, c;
        int marked;
    } cases[] = {
        {"all x negative", {-1, 1}, {-5, 6}, {-1, 6}, 0},
        {"all y negative", {0, -1}, {7, -6}, {0, -6}, 0},
        {"right of the view", {8, 1}, {12, 1}, {8, 5}, 0},
        {"straddles the left edge", {-4, 1}, {4, 1}, {-4, 5}, 4 + 2},
        {"straddles the top edge", {0, -4}, {8, -4}, {0, 4}, 3 + 2 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowTarget t(8, 6, 0x00FFFFFF);
        t.Draw(c.a, c.b, c.c);
        EXPECT_EQ(t.MarkedCount(), c.marked);
    }
}

TEST(MarkShadowTriangle, OverlappingShadowsDarkenOncePerFrameAndChannelsSaturateAtZero)
{
    // Channels: red 0xC0 (192 - 175 = 17), green 0xAF (175 -> 0), blue 0x10 (-> 0), top 0x7F.
    ShadowTarget t(8, 6, 0x7FC0AF10);
    t.Draw({0, 1}, {8, 1}, {0, 6});
    t.Draw({0, 1}, {8, 1}, {8, 6});
    // Every marked pixel is 175 darker once, including (2, 2), which both triangles cover.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(t.Pixel(x, y), t.stencil[size_t(y) * 8 + x] ? 0x00110000u : 0x7FC0AF10u) << x << "," << y;
    EXPECT_EQ(t.stencil[2 * 8 + 2], 1);
    EXPECT_EQ(t.Pixel(0, 0), 0x7FC0AF10u);
}

TEST(MarkShadowTriangle, CornersFarApartStepWithoutOverflow)
{
    // The short edge from (-20000, 1) to (20000, 11) moves 4000 a row; its 16.16 difference,
    // 40000 * 65536, does not fit 32 bits. Its spans reach the view from row 7 (row 6 ends at
    // column 0) and the lower edge back to (-20000, 21) leaves it after row 15.
    ShadowTarget t(64, 24, 0x00FFFFFF);
    t.Draw({-20000, 1}, {20000, 11}, {-20000, 21});
    std::vector<std::string> expected(24, std::string(64, '.'));
    for (int y = 7; y <= 15; ++y) expected[size_t(y)] = std::string(64, '#');
    EXPECT_EQ(t.Marked(), expected);

    // Saturated corners a whole 16-bit range apart, one row: nothing wraps onto the view.
    ShadowTarget u(64, 24, 0x00FFFFFF);
    u.Draw({-32768, 3}, {32767, 4}, {-32768, 5});
    EXPECT_EQ(u.MarkedCount(), 64);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(u.stencil[4 * 64 + size_t(x)], 1) << x;
}

}  // namespace
