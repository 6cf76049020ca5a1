// PanelFont: the code-page-437 glyph set, the storage layout and the generator that made it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"

namespace {

// The byte of pixel row r of code c, as DrawText reads it.
uint8_t FontByte(int code, int r) { return PanelFont[(code / 16) * 256 + r * 16 + (15 - code % 16)]; }

bool HasInk(int code)
{
    for (int r = 0; r < 16; ++r)
        if (FontByte(code, r) != 0xFF) return true;
    return false;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PanelFont, EveryCodeButNulSpaceAndNoBreakSpaceHasInk)
{
    for (int code = 0; code < 256; ++code) {
        const bool blank = code == 0 || code == ' ' || code == 0xFF;
        EXPECT_EQ(HasInk(code), !blank) << "code " << code;
    }
}

// The block glyphs pin the layout down: which byte is which code, which row is on top, and
// that bit 0 is the leftmost pixel with 0 meaning ink.
TEST(PanelFont, BlockGlyphsFixTheStorageLayout)
{
    struct Case {
        int code;
        uint8_t top, bottom;  // rows 0..7 and 8..15
    };
    const Case cases[] = {
        {0xDB, 0x00, 0x00},  // full block
        {0xDC, 0xFF, 0x00},  // lower half
        {0xDF, 0x00, 0xFF},  // upper half
        {0xDD, 0xF0, 0xF0},  // left half: pixels 0..3 are bits 0..3
        {0xDE, 0x0F, 0x0F},  // right half
    };
    for (const Case& c : cases)
        for (int r = 0; r < 16; ++r) EXPECT_EQ(FontByte(c.code, r), r < 8 ? c.top : c.bottom) << c.code << " row " << r;
}

TEST(PanelFont, ShadesAreDistinctPatterns)
{
    auto ink = [](int code) {
        int n = 0;
        for (int r = 0; r < 16; ++r)
            for (int i = 0; i < 8; ++i) n += !(FontByte(code, r) & (1 << i));
        return n;
    };
    EXPECT_LT(ink(0xB0), ink(0xB1));
    EXPECT_LT(ink(0xB1), ink(0xB2));
    EXPECT_LT(ink(0xB2), 128);
}

TEST(PanelFont, GeneratorReproducesTheCommittedTable)
{
    const std::string pcf = "/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz";
    if (!std::ifstream(pcf) || std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "font file or python3 not installed";
    const std::string root = std::string(QUORVANE_FIXTURES) + "/../..";
    const std::string out = testing::TempDir() + "panel_font_regenerated.cpp";
    const std::string command = "python3 " + root + "/tools/gen_font.py " + pcf + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string regenerated = ReadWhole(out);
    std::remove(out.c_str());
    EXPECT_FALSE(regenerated.empty());
    EXPECT_EQ(regenerated, ReadWhole(root + "/src/app/font.cpp"));
}
