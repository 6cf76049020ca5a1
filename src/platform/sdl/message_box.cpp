// SDL2 message box: a fixed text with no caption, modal until dismissed.
#include <cstdio>

#include "platform/sdl/sdl_backend.h"

void SdlMessageBox(const char* text, bool errorIcon)
{
    const Uint32 flags = errorIcon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (SDL_ShowSimpleMessageBox(flags, "", text != nullptr ? text : "", SdlMainWindow()) != 0) {
        // With no way to show it, the text at least reaches the terminal.
        std::fprintf(stderr, "message: %s\n", text != nullptr ? text : "");
    }
}
