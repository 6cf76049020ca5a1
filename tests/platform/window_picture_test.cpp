// The window picture: background grey, and copies and fills clipped at the client-area edges.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

constexpr uint32_t GREY = 0x00C8C8C8;

class WindowPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        ASSERT_TRUE(PlatformCreateWindow(8, 6, "Quorvane SSE3"));
    }
    void TearDown() override { PlatformShutdown(); }

    // The picture as rows of characters: '.' grey, letters for the colours of the table.
    static std::vector<std::string> Rows()
    {
        int width = 0, height = 0;
        const uint32_t* picture = PlatformWindowPicture(&width, &height);
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = picture[y * width + x];
                row += pixel == GREY ? '.' : pixel == 0x00FF0000 ? 'r' : pixel == 0x000000FF ? 'b' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(WindowPictureTest, StartsGreyWithTheClientSize)
{
    int width = 0, height = 0;
    ASSERT_NE(PlatformWindowPicture(&width, &height), nullptr);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    EXPECT_EQ(Rows(), std::vector<std::string>(6, "........"));
}

TEST_F(WindowPictureTest, CopyIsClippedAtEveryEdgeAndDropsTheTopByte)
{
    // A 3x3 source whose rows are told apart: row 0 red, rows 1 and 2 blue; the top byte is
    // set to show that it never reaches the window.
    const uint32_t source[9] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xAA0000FF, 0xAA0000FF,
                                0xAA0000FF, 0x000000FF, 0x000000FF, 0x000000FF};
    PlatformCopyPixels(source, 3, 3, -1, -1);  // top left: only the blue 2x2 remains
    PlatformCopyPixels(source, 3, 3, 6, 4);  // bottom right: the red row and one blue row
    PlatformCopyPixels(source, 3, 3, 3, 6);  // wholly below: nothing
    PlatformCopyPixels(source, 3, 3, -3, 0);  // wholly left: nothing
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{
                  "bb......",
                  "bb......",
                  "........",
                  "........",
                  "......rr",
                  "......bb",
              }));
}

// A put takes a rectangle out of a wider array (its rows a pitch apart), clipped like a copy, and
// only shows it when asked: the picture holds it at once.
TEST_F(WindowPictureTest, PutTakesItsRowsAPitchApartAndIsClipped)
{
    // Columns 0 and 1 of each 4-pixel row are put; column 2 must never show.
    const uint32_t source[12] = {0xFFFF0000, 0xFFFF0000, 0x00FFFFFF, 0,          0x000000FF, 0x000000FF,
                                 0x00FFFFFF, 0,          0xFF0000FF, 0x00FF0000, 0x00FFFFFF, 0};
    PlatformPutPixels(source, 4, 2, 3, 2, 1);
    PlatformPutPixels(source, 4, 2, 3, -1, 4);  // clipped at the left and the bottom
    PlatformShowPixels(0, 0, 8, 6);
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{
                  "........",
                  "..rr....",
                  "..bb....",
                  "..br....",
                  "r.......",
                  "b.......",
              }));
}

// A copy the size of a view is made in bands of rows on several threads: clipped at two edges,
// every row lands where it belongs.
TEST(WindowPictureLarge, ViewSizedCopiesLandRowByRow)
{
    ASSERT_TRUE(PlatformInit(true));
    ASSERT_TRUE(PlatformCreateWindow(900, 700, "Quorvane SSE3"));
    const int w = 1000, h = 600;
    std::vector<uint32_t> source(size_t(w) * h);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint32_t(i * 2654435761u);
    PlatformCopyPixels(source.data(), w, h, -30, 150);
    int width = 0, height = 0;
    const uint32_t* picture = PlatformWindowPicture(&width, &height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = y >= 150 && y < 150 + h && x + 30 < w;
            const uint32_t expected = inside ? source[size_t(y - 150) * w + size_t(x + 30)] & 0x00FFFFFFu : GREY;
            ASSERT_EQ(picture[size_t(y) * width + x], expected) << x << "," << y;
        }
    PlatformShutdown();
}

TEST_F(WindowPictureTest, FillIsClippedAndIgnoresEmptyOrHugeRectangles)
{
    PlatformFillRect(0x00FF0000, 5, -2, 10, 4);
    PlatformFillRect(0x000000FF, 0, 3, 0, 3);  // no width
    PlatformFillRect(0x000000FF, 0x7FFFFFF0, 0, 100, 2);  // would wrap past INT_MAX
    PlatformFillRect(0x000000FF, 1, 5, 2, 1);
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{
                  ".....rrr",
                  ".....rrr",
                  "........",
                  "........",
                  "........",
                  ".bb.....",
              }));
}

TEST(WindowPictureNone, NoPictureBeforeTheWindowIsOpened)
{
    ASSERT_TRUE(PlatformInit(true));
    int width = -1, height = -1;
    EXPECT_EQ(PlatformWindowPicture(&width, &height), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    const uint32_t pixel = 0;
    PlatformCopyPixels(&pixel, 1, 1, 0, 0);  // must not write anywhere
    EXPECT_FALSE(PlatformCreateWindow(0, 10, "Quorvane SSE3"));
    PlatformShutdown();
}

}  // namespace
