// The desktop back end on a real display: the window, its picture and event translation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/sdl_backend.h"

namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
        ASSERT_TRUE(PlatformInit(false));
    }
    void TearDown() override { PlatformShutdown(); }

    // Events pushed here come back through the same translation as the window system's own.
    static bool Translate(SDL_Event event, PlatformMessage* message) { return Push(event) && NextMessage(message); }
    static bool Push(SDL_Event event)
    {
        event.common.timestamp = SDL_GetTicks();
        return SDL_PushEvent(&event) == 1;
    }
    // A peek may first meet the marker SDL puts at the end of each poll round, so a few tries.
    static bool NextMessage(PlatformMessage* message)
    {
        for (int turn = 0; turn < 100; ++turn) {
            if (PlatformPeekMessage(message)) return true;
        }
        return false;
    }
};

TEST_F(SdlWindowTest, WindowShowsItsPictureOneToOne)
{
    EXPECT_FALSE(PlatformIsHeadless());
    int screenWidth = 0, screenHeight = 0;
    PlatformScreenSize(&screenWidth, &screenHeight);
    EXPECT_GT(screenWidth, 0);
    EXPECT_GT(screenHeight, 0);

    ASSERT_TRUE(PlatformCreateWindow(64, 48, "Quorvane window test"));
    EXPECT_STREQ(SDL_GetWindowTitle(SdlMainWindow()), "Quorvane window test");
    int width = 0, height = 0;
    SDL_GetWindowSize(SdlMainWindow(), &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    const uint32_t red[4] = {0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000};
    PlatformCopyPixels(red, 2, 2, 62, 46);
    PlatformFillRect(0x000000FF, -5, -5, 6, 6);
    const uint32_t* picture = PlatformWindowPicture(&width, &height);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture[0], 0x000000FFu);
    EXPECT_EQ(picture[1], 0x00C8C8C8u);
    EXPECT_EQ(picture[47 * 64 + 63], 0x00FF0000u);

    // What reached the window's surface is the picture, pixel for pixel.
    SDL_Surface* screen = SDL_GetWindowSurface(SdlMainWindow());
    ASSERT_NE(screen, nullptr);
    SDL_Surface* shown = SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_RGB888, 0);
    ASSERT_NE(shown, nullptr);
    const auto* pixels = static_cast<const uint32_t*>(shown->pixels);
    const int pitch = shown->pitch / 4;
    EXPECT_EQ(pixels[0] & 0x00FFFFFF, 0x000000FFu);
    EXPECT_EQ(pixels[10 * pitch + 10] & 0x00FFFFFF, 0x00C8C8C8u);
    EXPECT_EQ(pixels[47 * pitch + 63] & 0x00FFFFFF, 0x00FF0000u);
    SDL_FreeSurface(shown);
}

TEST_F(SdlWindowTest, EventsBecomeMessages)
{
    ASSERT_TRUE(PlatformCreateWindow(64, 48, "Quorvane window test"));
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const Uint32 window = SDL_GetWindowID(SdlMainWindow());
    PlatformMessage message{};

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window;
    key.key.repeat = 1;  // a held key still counts
    key.key.keysym.sym = SDLK_SPACE;
    ASSERT_TRUE(Translate(key, &message));
    EXPECT_EQ(message.kind, MESSAGE_KEY_DOWN);
    EXPECT_EQ(message.key, VK_SPACE_KEY);
    EXPECT_EQ(message.modifiers, 0);
    // Either Ctrl, Shift or Alt key counts, and the letter stays its unshifted code.
    key.key.keysym.sym = SDLK_z;
    key.key.keysym.mod = KMOD_RCTRL | KMOD_LSHIFT;
    ASSERT_TRUE(Translate(key, &message));
    EXPECT_EQ(message.key, 'Z');
    EXPECT_EQ(message.modifiers, KEY_CONTROL | KEY_SHIFT);
    key.key.keysym.mod = KMOD_LALT | KMOD_NUM;
    ASSERT_TRUE(Translate(key, &message));
    EXPECT_EQ(message.modifiers, KEY_ALT);
    key.key.keysym.mod = KMOD_NONE;

    key.key.keysym.sym = SDLK_RETURN;  // unused keys are dropped
    EXPECT_FALSE(Translate(key, &message));

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = window;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 40;
    button.button.y = 7;
    ASSERT_TRUE(Translate(button, &message));
    EXPECT_EQ(message.kind, MESSAGE_RIGHT_DOWN);
    EXPECT_EQ(message.x, 40);
    EXPECT_EQ(message.y, 7);
    button.type = SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_LEFT;
    ASSERT_TRUE(Translate(button, &message));
    EXPECT_EQ(message.kind, MESSAGE_LEFT_UP);

    // Motions waiting one behind another come as one move to the newest position; a motion
    // behind a button stays its own message.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window;
    for (int x : {3, 5, 9}) {
        motion.motion.x = x;
        motion.motion.y = x + 1;
        ASSERT_TRUE(Push(motion));
    }
    button.type = SDL_MOUSEBUTTONDOWN;
    ASSERT_TRUE(Push(button));
    motion.motion.x = 20;
    ASSERT_TRUE(Push(motion));
    ASSERT_TRUE(NextMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_MOUSE_MOVE);
    EXPECT_EQ(message.x, 9);
    EXPECT_EQ(message.y, 10);
    ASSERT_TRUE(NextMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_LEFT_DOWN);
    ASSERT_TRUE(NextMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_MOUSE_MOVE);
    EXPECT_EQ(message.x, 20);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = window;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_TRUE(Translate(close, &message));
    EXPECT_EQ(message.kind, MESSAGE_DESTROYED);

    PlatformPostQuit(0);
    ASSERT_TRUE(PlatformPeekMessage(&message));
    EXPECT_EQ(message.kind, MESSAGE_QUIT);
}

}  // namespace
