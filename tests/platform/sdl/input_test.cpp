// The desktop key mapping onto the virtual-key codes of the button table.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_backend.h"

namespace {

// Runs a table of SDL keys through SdlKeyToVirtualKey. Letters map to the codes of their capitals,
// so SDLK_a (0x61) gives 0x41, and 0 marks a key without a mapping. Plus and minus count only on
// the keypad; their main-row keys give 0.
TEST(SdlKeys, MapOntoVirtualKeyCodes)
{
    const struct {
        SDL_Keycode key;
        uint16_t code;
    } cases[] = {
        {SDLK_F1, 0x70},
        {SDLK_F2, 0x71},
        {SDLK_F10, 0x79},
        {SDLK_F12, 0x7B},
        {SDLK_TAB, 0x09},
        {SDLK_SPACE, 0x20},
        {SDLK_ESCAPE, 0x1B},
        {SDLK_a, 0x41},
        {SDLK_m, 0x4D},
        {SDLK_n, 0x4E},
        {SDLK_x, 0x58},
        {SDLK_z, 0x5A},
        {SDLK_0, 0x30},
        {SDLK_9, 0x39},
        {SDLK_KP_PLUS, 0x6B},
        {SDLK_KP_MINUS, 0x6D},
        {SDLK_UP, 0x26},
        // Keys the program does not use.
        {SDLK_DOWN, 0},
        {SDLK_F13, 0},
        {SDLK_RETURN, 0},
        {SDLK_PLUS, 0},
        {SDLK_MINUS, 0},
        {SDLK_KP_1, 0},
        {SDLK_LSHIFT, 0},
        {SDLK_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        // The key name tells which row failed.
        EXPECT_EQ(SdlKeyToVirtualKey(c.key), c.code) << SDL_GetKeyName(c.key);
    }
}

}  // namespace
