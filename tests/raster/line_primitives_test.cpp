// Pixels of the span, line and rectangle primitives.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "canvas.h"
#include "raster/raster.h"

namespace {

Pixels Cols(int y, int from, int to)  // columns from..to inclusive
{
    Pixels set;
    for (int x = from; x <= to; ++x) set.insert({x, y});
    return set;
}

Pixels Join(std::initializer_list<Pixels> parts)
{
    Pixels all;
    for (const Pixels& p : parts) all.insert(p.begin(), p.end());
    return all;
}

}  // namespace

TEST(DrawSpan, RightExclusiveInEitherOrderAndOnePixelWhenEmpty)
{
    struct Case {
        int xa, xb;
        Pixels expected;
    };
    const Case cases[] = {
        {2, 6, Cols(3, 2, 5)},
        {6, 2, Cols(3, 2, 5)},
        {4, 4, Cols(3, 4, 4)},
        {4, 5, Cols(3, 4, 4)},
    };
    for (const Case& c : cases) {
        Canvas canvas(12, 6);
        DrawSpan(canvas.data(), canvas.width, 3, c.xa, c.xb, INK);
        EXPECT_EQ(canvas.Changed(), c.expected) << c.xa << ".." << c.xb;
    }
}

// Each line is drawn from both ends; the pixels must not depend on the order.
TEST(DrawLine, OneRunPerRowFromEitherEnd)
{
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    const Case cases[] = {
        // Vertical: one pixel per row, both ends included.
        {10, 5, 10, 9, Join({Cols(5, 10, 10), Cols(6, 10, 10), Cols(7, 10, 10), Cols(8, 10, 10), Cols(9, 10, 10)})},
        // slope = 9*65536/5 truncated; the runs meet and end at column 8.
        {0, 0, 9, 4, Join({Cols(0, 0, 1), Cols(1, 2, 3), Cols(2, 4, 4), Cols(3, 5, 6), Cols(4, 7, 8)})},
        // Horizontal: one run that excludes its upper end.
        {2, 7, 6, 7, Cols(7, 2, 5)},
        // Leaning left: the runs walk toward smaller columns; being right-exclusive they leave out
        // the upper end's column 9 and reach the lower end's column 0.
        {9, 0, 0, 4, Join({Cols(0, 7, 8), Cols(1, 5, 6), Cols(2, 4, 4), Cols(3, 2, 3), Cols(4, 0, 1)})},
        // Steep: one pixel per row, the columns stopping short of the end column 5.
        {0, 0, 5, 9,
         Join({Cols(0, 0, 0), Cols(1, 0, 0), Cols(2, 1, 1), Cols(3, 1, 1), Cols(4, 2, 2), Cols(5, 2, 2), Cols(6, 3, 3),
               Cols(7, 3, 3), Cols(8, 4, 4), Cols(9, 4, 4)})},
        {3, 3, 3, 3, Cols(3, 3, 3)},
    };
    for (const Case& c : cases) {
        Canvas forward(16, 12), backward(16, 12);
        DrawLine(forward.data(), forward.width, c.x1, c.y1, c.x2, c.y2, INK);
        DrawLine(backward.data(), backward.width, c.x2, c.y2, c.x1, c.y1, INK);
        EXPECT_EQ(forward.Changed(), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        EXPECT_EQ(backward.pixels, forward.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        for (const auto& [x, y] : forward.Changed()) EXPECT_EQ(forward.at(x, y), INK);
    }
}

TEST(DrawLine, LongSpanDoesNotOverflowTheSlope)
{
    // 40000 columns in 16.16 would overflow 32 bits; the line must still end where it should.
    Canvas canvas(40002, 2);
    DrawLine(canvas.data(), canvas.width, 0, 0, 40000, 1, INK);
    EXPECT_EQ(canvas.at(0, 0), INK);
    EXPECT_EQ(canvas.at(39999, 1), INK);
    EXPECT_EQ(canvas.at(40000, 1), BACKGROUND);
}

TEST(DrawRectangleOutline, ClosedFrameIncludingTheFarCorner)
{
    Canvas canvas(10, 8);
    DrawRectangleOutline(canvas.data(), canvas.width, 1, 1, 5, 4, INK);
    Pixels expected;
    for (int x = 1; x <= 5; ++x) expected.insert({x, 1}), expected.insert({x, 4});
    for (int y = 1; y <= 4; ++y) expected.insert({1, y}), expected.insert({5, y});
    EXPECT_EQ(canvas.Changed(), expected);
}
