// SDL2 video: the screen measurement, the one window and the showing of the window picture.
#include <algorithm>
#include <clocale>

#include "platform/sdl/sdl_backend.h"

struct SdlVideo {
    SDL_Window* window = nullptr;
    SDL_Surface* pictureSurface = nullptr;  // wraps windowPicture.pixels
    bool measured = false;
    SDL_Rect usableArea{0, 0, 0, 0};
    int borderLeft = 0, borderTop = 0;
};
static SdlVideo sdlVideo;

// The session-bus library SDL opens for the desktop keeps a buffer to the end of the process by
// design, and the mesh-format library loses small blocks on some files it refuses; the leak
// checker of the sanitizer build is told so, and nothing else is excused.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libassimp.so\n";
}

// Where the window system cannot report its decorations, a typical title bar is assumed.
constexpr int ESTIMATED_TITLE_BAR = 32;
// A window manager frames a new window within a few event turns; with none there is no frame.
constexpr int BORDER_WAIT_MS = 150;

bool SdlInit()
{
    // Window titles are UTF-8 ("Quorvane SSE3 — city.3ds — 240 fps"), and the window system's
    // library converts them by the character type of the C locale, which is plain ASCII until a
    // program says otherwise. Only the character type is set: numbers keep their C form.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
    // The first click into an inactive window counts as a click: a click on a button of the panel
    // or into the view must not be lost to bringing the window to the front.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The picture goes to the window through the window system's own shared-memory images; a
    // GL texture in between would add nothing to an unscaled copy but a GL driver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

void SdlShutdown()
{
    if (sdlVideo.pictureSurface != nullptr) SDL_FreeSurface(sdlVideo.pictureSurface);
    if (sdlVideo.window != nullptr) SDL_DestroyWindow(sdlVideo.window);
    sdlVideo = SdlVideo{};
    SDL_Quit();
}

SDL_Window* SdlMainWindow() { return sdlVideo.window; }

void SdlSetWindowTitle(const char* title)
{
    if (sdlVideo.window != nullptr) SDL_SetWindowTitle(sdlVideo.window, title);
}

// Shows a small decorated window for a moment and reads its frame from the window system.
static void MeasureBorders(int* left, int* top, int* right, int* bottom)
{
    *left = *top = *right = *bottom = 0;
    SDL_Window* probe =
        SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64, SDL_WINDOW_HIDDEN);
    if (probe == nullptr) {
        *top = ESTIMATED_TITLE_BAR;
        return;
    }
    SDL_ShowWindow(probe);
    const Uint32 start = SDL_GetTicks();
    bool supported = true;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(probe, top, left, bottom, right) != 0) {
            supported = false;
            break;
        }
        if (*top != 0 || *left != 0 || *right != 0 || *bottom != 0) break;
        if (SDL_GetTicks() - start >= static_cast<Uint32>(BORDER_WAIT_MS)) break;
        SDL_Delay(5);
    }
    SDL_DestroyWindow(probe);
    // The probe's events must not reach the program as messages of its own window.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (!supported) {
        *left = *right = *bottom = 0;
        *top = ESTIMATED_TITLE_BAR;
    }
}

void SdlScreenSize(int* width, int* height)
{
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) {
        area = SDL_Rect{0, 0, 1920, 1080};
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    MeasureBorders(&left, &top, &right, &bottom);
    sdlVideo.measured = true;
    sdlVideo.usableArea = area;
    sdlVideo.borderLeft = left;
    sdlVideo.borderTop = top;
    // The caller opens a client area 30 rows taller than the height it is given.
    *width = std::max(0, area.w - left - right);
    *height = std::max(0, area.h - top - bottom - 30);
}

bool SdlCreateWindow(int clientWidth, int clientHeight, const char* title)
{
    if (sdlVideo.window != nullptr || clientWidth <= 0 || clientHeight <= 0) return false;
    int x = 0, y = 0;
    if (sdlVideo.measured) {
        x = sdlVideo.usableArea.x + sdlVideo.borderLeft;
        y = sdlVideo.usableArea.y + sdlVideo.borderTop;
    }
    ResetWindowPicture(clientWidth, clientHeight);
    sdlVideo.pictureSurface = SDL_CreateRGBSurfaceWithFormatFrom(windowPicture.pixels.data(), clientWidth, clientHeight,
                                                                 32, clientWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (sdlVideo.pictureSurface == nullptr) {
        ResetWindowPicture(0, 0);
        return false;
    }
    SDL_SetSurfaceBlendMode(sdlVideo.pictureSurface, SDL_BLENDMODE_NONE);
    sdlVideo.window =
        SDL_CreateWindow(title != nullptr ? title : "", x, y, clientWidth, clientHeight, SDL_WINDOW_SHOWN);
    if (sdlVideo.window == nullptr) {
        SDL_FreeSurface(sdlVideo.pictureSurface);
        sdlVideo.pictureSurface = nullptr;
        ResetWindowPicture(0, 0);
        return false;
    }
    SdlRedrawWindow();
    return true;
}

void SdlShowRect(const PictureRect& rect)
{
    if (sdlVideo.window == nullptr || rect.width <= 0 || rect.height <= 0) return;
    SDL_Surface* screen = SDL_GetWindowSurface(sdlVideo.window);
    if (screen == nullptr) return;
    SDL_Rect source{rect.x, rect.y, rect.width, rect.height};
    SDL_Rect target = source;
    if (SDL_BlitSurface(sdlVideo.pictureSurface, &source, screen, &target) != 0) return;
    if (target.w > 0 && target.h > 0) SDL_UpdateWindowSurfaceRects(sdlVideo.window, &target, 1);
}

void SdlRedrawWindow()
{
    if (sdlVideo.window == nullptr) return;
    // After a size change the old surface is gone; this fetches one of the new size.
    SDL_Surface* screen = SDL_GetWindowSurface(sdlVideo.window);
    if (screen == nullptr) return;
    SDL_FillRect(screen, nullptr,
                 SDL_MapRGB(screen->format, (WINDOW_BACKGROUND >> 16) & 0xFF, (WINDOW_BACKGROUND >> 8) & 0xFF,
                            WINDOW_BACKGROUND & 0xFF));
    SDL_BlitSurface(sdlVideo.pictureSurface, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(sdlVideo.window);
}
