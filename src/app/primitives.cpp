// The text primitives that write the 8x16 panel font straight into 32-bit pixel arrays.
#include <cstddef>
#include <cstring>

#include "app/app.h"

void DrawTextInk(uint32_t* target, int width, int height, int x, int y, const char* text, int length, uint32_t ink)
{
    // A zero ends the text even inside the given length, so a short string is never read past.
    for (int n = 0; n < length && text[n] != 0; ++n, x += 8) {
        const unsigned code = static_cast<unsigned char>(text[n]);
        const uint8_t* glyph = PanelFont + (code >> 4) * 256 + (15 - (code & 15));
        for (int r = 0; r < 16; ++r) {
            const int py = y + r;
            if (py < 0 || py >= height) continue;
            uint32_t* row = target + ptrdiff_t(py) * width;
            // A bit of 1 leaves the target alone, so text lies over any background.
            const unsigned bits = glyph[r * 16];
            for (int i = 0; i < 8; ++i) {
                const int px = x + i;
                if (!(bits & (1u << i)) && px >= 0 && px < width) row[px] = ink;
            }
        }
    }
}

void DrawText(uint32_t* target, int width, int height, int x, int y, const char* text)
{
    DrawTextInk(target, width, height, x, y, text, int(std::strlen(text)), 0x00FFFFFF);
}
