// Pixels of the text primitives.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "canvas.h"

// Draws short strings into small in-memory targets and checks the pixels against the font bits,
// against another drawing call, or against a clipped rectangle.
TEST(DrawText, GlyphInkOverAnyBackground)
{
    Canvas canvas(32, 28);
    DrawText(canvas.data(), canvas.width, canvas.height, 3, 4, "ab");
    int ink = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const bool inside = x >= 3 && x <= 18 && y >= 4 && y <= 19;
            bool fontInk = false;
            if (inside) {
                const int code = x < 11 ? 'a' : 'b';
                const int bit = (x - 3) % 8;
                // A clear bit is ink, and bit 0 is the leftmost column. Each 256-byte block holds
                // 16 glyphs in reversed order: 'a' (97) has its top row at 6 * 256 + 0 + 14 =
                // 1550.
                fontInk = !(PanelFont[(code / 16) * 256 + (y - 4) * 16 + (15 - code % 16)] & (1 << bit));
            }
            EXPECT_EQ(canvas.at(x, y), fontInk ? 0x00FFFFFFu : BACKGROUND) << x << "," << y;
            ink += fontInk;
        }
    // Without this, a font with no ink would match an untouched canvas.
    EXPECT_GT(ink, 10);
}

TEST(DrawText, InkVariantHonoursLengthColourAndTerminator)
{
    Canvas white(40, 16), inked(40, 16), longer(40, 16);
    DrawText(white.data(), 40, 16, 0, 0, "ab");
    DrawTextInk(inked.data(), 40, 16, 0, 0, "abc", 2, INK);
    // A length past the terminator stops at the terminator.
    DrawTextInk(longer.data(), 40, 16, 0, 0, "ab", 36, INK);
    EXPECT_EQ(inked.Changed(), white.Changed());
    EXPECT_EQ(longer.pixels, inked.pixels);
    for (const auto& [x, y] : inked.Changed()) EXPECT_EQ(inked.at(x, y), INK);
}

TEST(DrawText, HighCodesDrawAndTextStaysInsideTheTarget)
{
    // A target smaller than the text: nothing lands outside it, nothing wraps to the next row.
    std::vector<uint32_t> memory(10 * 12 + 64, BACKGROUND);
    // From (4, 2) only 6 of the first glyph's 8 columns and 10 of its 16 rows fit.
    const char text[] = {char(0xDB), char(0xDB), 0};
    DrawText(memory.data(), 10, 12, 4, 2, text);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(memory[y * 10 + x], (x >= 4 && y >= 2) ? 0x00FFFFFFu : BACKGROUND) << x << "," << y;
    // The 64 spare pixels catch writes past the last row.
    for (size_t i = 10 * 12; i < memory.size(); ++i) EXPECT_EQ(memory[i], BACKGROUND);
}
