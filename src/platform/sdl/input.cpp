// SDL2 input: events translated into the program's window messages.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"

uint16_t SdlKeyToVirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint16_t>(VK_F1_KEY + (key - SDLK_F1));
    switch (key) {
    case SDLK_TAB: return VK_TAB_KEY;
    case SDLK_SPACE: return VK_SPACE_KEY;
    case SDLK_ESCAPE: return VK_ESCAPE_KEY;
    case SDLK_KP_PLUS: return VK_ADD_KEY;
    case SDLK_KP_MINUS: return VK_SUBTRACT_KEY;
    case SDLK_UP: return VK_UP_KEY;
    case SDLK_HOME: return VK_HOME_KEY;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT_KEY;
    default: return 0;
    }
}

static int16_t ClientCoordinate(Sint32 value)
{
    return static_cast<int16_t>(std::clamp<Sint32>(value, INT16_MIN, INT16_MAX));
}

static PlatformMessage MouseMessage(MessageKind kind, Sint32 x, Sint32 y)
{
    return PlatformMessage{kind, 0, ClientCoordinate(x), ClientCoordinate(y)};
}

// The files of the drop under way: SDL brackets a drop of several files by a begin and a
// complete event, and the program takes the whole drop as one message.
struct SdlDrop {
    bool open = false;
    std::vector<std::string> paths;
};
static SdlDrop sdlDrop;

static bool DeliverDrop(PlatformMessage* message)
{
    if (sdlDrop.paths.empty()) return false;
    PlatformDeliverDrop(std::move(sdlDrop.paths));
    sdlDrop.paths.clear();
    *message = PlatformMessage{MESSAGE_FILES_DROPPED, 0, 0, 0};
    return true;
}

// True when the event is one of the program's messages; window events are served here.
static bool TranslateEvent(const SDL_Event& event, PlatformMessage* message)
{
    switch (event.type) {
    case SDL_MOUSEWHEEL: {
        int steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        if (steps == 0) return false;
        *message = PlatformMessage{MESSAGE_WHEEL, 0, 0, static_cast<int16_t>(std::clamp(steps, -100, 100))};
        return true;
    }
    case SDL_DROPBEGIN:
        sdlDrop.open = true;
        sdlDrop.paths.clear();
        return false;
    case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
            sdlDrop.paths.push_back(event.drop.file);
            SDL_free(event.drop.file);
        }
        // Without a begin event each file is a drop of its own.
        return !sdlDrop.open && DeliverDrop(message);
    case SDL_DROPTEXT: SDL_free(event.drop.file); return false;
    case SDL_DROPCOMPLETE: sdlDrop.open = false; return DeliverDrop(message);
    case SDL_KEYDOWN: {
        // A held key repeats as further key-down messages.
        const uint16_t key = SdlKeyToVirtualKey(event.key.keysym.sym);
        if (key == 0) return false;
        const Uint16 held = event.key.keysym.mod;
        const uint16_t modifiers = uint16_t((held & KMOD_SHIFT ? KEY_SHIFT : 0) | (held & KMOD_CTRL ? KEY_CONTROL : 0) |
                                            (held & KMOD_ALT ? KEY_ALT : 0));
        *message = PlatformMessage{MESSAGE_KEY_DOWN, key, 0, 0, modifiers};
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT) {
            *message = MouseMessage(down ? MESSAGE_LEFT_DOWN : MESSAGE_LEFT_UP, event.button.x, event.button.y);
            return true;
        }
        if (event.button.button == SDL_BUTTON_RIGHT) {
            *message = MouseMessage(down ? MESSAGE_RIGHT_DOWN : MESSAGE_RIGHT_UP, event.button.x, event.button.y);
            return true;
        }
        return false;
    }
    case SDL_MOUSEMOTION: *message = MouseMessage(MESSAGE_MOUSE_MOVE, event.motion.x, event.motion.y); return true;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: *message = PlatformMessage{MESSAGE_DESTROYED, 0, 0, 0}; return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: SdlRedrawWindow(); return false;
        default: return false;
        }
    case SDL_QUIT:  // also what an interrupt signal turns into
        *message = PlatformMessage{MESSAGE_DESTROYED, 0, 0, 0};
        return true;
    default: return false;
    }
}

// Motion waiting right behind a motion is merged into it, as desktop message queues do: the loop
// takes one message a frame, so a slow frame would otherwise work through a backlog of old
// positions and a drag would lag behind the mouse.
static void MergeWaitingMotion(SDL_Event& event)
{
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION) {
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
    }
}

bool SdlPeekMessage(PlatformMessage* message)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_MOUSEMOTION) MergeWaitingMotion(event);
        if (TranslateEvent(event, message)) return true;
    }
    return false;
}

bool SdlQuitWaiting()
{
    SDL_PumpEvents();
    SDL_Event events[64];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
    const int keys = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    for (int k = 0; k < keys; ++k)
        if (events[k].key.keysym.sym == SDLK_ESCAPE) return true;
    const int windows = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int k = 0; k < windows; ++k)
        if (events[k].window.event == SDL_WINDOWEVENT_CLOSE) return true;
    return false;
}
