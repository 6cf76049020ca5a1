// The choice of back end and the window, message and dialog calls that go to it.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <deque>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window_picture.h"

// Calls go to SDL or to the headless back end according to one shared state, which stays headless
// until a display has been opened. Drawing changes the window picture first in both modes, and SDL
// is then told which rectangle to show. Messages are polled one at a time, with a posted quit
// ahead of the back end's queue. A drop's paths wait here until the program, having received the
// drop message, takes them.
struct PlatformState {
    bool initialized = false;
    bool headless = true;  // until a display is opened nothing can be shown
    bool quitPosted = false;
    std::deque<std::vector<std::string>> drops;  // delivered, not yet taken
    std::string title;
};
static PlatformState platformState;

bool PlatformInit(bool headless)
{
    // Past the file-size limit a write then fails with an error the save reports, instead of the
    // signal ending the program with the user's work.
    std::signal(SIGXFSZ, SIG_IGN);
    // Each thread that allocates would get a heap of its own with 64 MiB of address space, and a
    // worker on every processor would take them all under an address-space limit (`ulimit -v`),
    // leaving a save no room. The workers allocate little, so two heaps serve every thread.
    mallopt(M_ARENA_MAX, 2);
    if (platformState.initialized) {
        if (platformState.headless == headless) return true;
        PlatformShutdown();
    }
    if (!headless && !SdlInit()) {
        std::fprintf(stderr, "Cannot open the display: %s\n", SDL_GetError());
        return false;
    }
    platformState.initialized = true;
    platformState.headless = headless;
    return true;
}

bool PlatformIsHeadless() { return platformState.headless; }

void PlatformShutdown()
{
    // The mode must be read before the state is reset below, which turns it back to headless.
    if (platformState.initialized && !platformState.headless) SdlShutdown();
    ResetWindowPicture(0, 0);
    HeadlessReset();
    platformState = PlatformState{};
}

void PlatformScreenSize(int* width, int* height)
{
    // This is also the answer before any successful PlatformInit.
    if (platformState.headless) {
        *width = 1920;
        *height = 1080;
        return;
    }
    SdlScreenSize(width, height);
}

bool PlatformCreateWindow(int clientWidth, int clientHeight, const char* title)
{
    if (clientWidth <= 0 || clientHeight <= 0) return false;
    if (platformState.headless) {
        ResetWindowPicture(clientWidth, clientHeight);
        platformState.title = title != nullptr ? title : "";
        return true;
    }
    platformState.title = title != nullptr ? title : "";
    return SdlCreateWindow(clientWidth, clientHeight, title);
}

void PlatformCopyPixels(const uint32_t* pixels, int width, int height, int x, int y)
{
    // The copy is made without a display too, so PlatformWindowPicture can return what was drawn.
    const PictureRect changed = CopyIntoPicture(pixels, width, height, x, y);
    if (!platformState.headless) SdlShowRect(changed);
}

void PlatformPutPixels(const uint32_t* pixels, int pitch, int width, int height, int x, int y)
{
    PutIntoPicture(pixels, pitch, width, height, x, y);
}

void PlatformShowPixels(int x, int y, int width, int height)
{
    if (!platformState.headless) SdlShowRect(ClipToPicture(x, y, width, height));
}

void PlatformFillRect(uint32_t colour, int x, int y, int width, int height)
{
    const PictureRect changed = FillPicture(colour, x, y, width, height);
    if (!platformState.headless) SdlShowRect(changed);
}

const uint32_t* PlatformWindowPicture(int* width, int* height)
{
    *width = windowPicture.width;
    *height = windowPicture.height;
    // The pointer leads into the picture's own storage: the caller must not free it.
    return windowPicture.pixels.empty() ? nullptr : windowPicture.pixels.data();
}

bool PlatformPeekMessage(PlatformMessage* message)
{
    // The flag is cleared on delivery, so two posts before one peek give a single MESSAGE_QUIT.
    if (platformState.quitPosted) {
        platformState.quitPosted = false;
        *message = PlatformMessage{MESSAGE_QUIT, 0, 0, 0};
        return true;
    }
    return platformState.headless ? HeadlessPeekMessage(message) : SdlPeekMessage(message);
}

// The message carries no code: the program only ever quits with 0.
void PlatformPostQuit(int) { platformState.quitPosted = true; }

bool PlatformQuitWaiting()
{
    if (platformState.quitPosted) return true;
    return platformState.headless ? HeadlessQuitWaiting() : SdlQuitWaiting();
}

void PlatformDeliverDrop(std::vector<std::string> paths) { platformState.drops.push_back(std::move(paths)); }

bool PlatformTakeDroppedFiles(std::vector<std::string>* paths)
{
    // Each call takes one drop: after drops of three files and one file, the first call gives
    // three paths, the second one.
    if (platformState.drops.empty()) return false;
    *paths = std::move(platformState.drops.front());
    platformState.drops.pop_front();
    return true;
}

void PlatformSetWindowTitle(const char* title)
{
    platformState.title = title != nullptr ? title : "";
    if (!platformState.headless) SdlSetWindowTitle(platformState.title.c_str());
}

const std::string& PlatformWindowTitle() { return platformState.title; }

bool PlatformOpenFileDialog(const FileFilter* filters, int filterCount, std::string& name)
{
    // Without a display the filters are ignored and the next scripted answer is used.
    return platformState.headless ? HeadlessOpenFileDialog(name) : SdlOpenFileDialog(filters, filterCount, name);
}

bool PlatformSaveFileDialog(const FileFilter* filters, int filterCount, std::string& name)
{
    return platformState.headless ? HeadlessOpenFileDialog(name) : SdlSaveFileDialog(filters, filterCount, name);
}

std::string PlatformPrintable(const std::string& text)
{
    static const char HEX[] = "0123456789abcdef";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            printable += "\\\\";
        } else if (byte == '\n') {
            printable += "\\n";
        } else if (byte == '\r') {
            printable += "\\r";
        } else if (byte == '\t') {
            printable += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            printable += "\\x";
            printable += HEX[byte >> 4];
            printable += HEX[byte & 15];
        } else {
            printable += c;
        }
    }
    return printable;
}

void PlatformErrorLine(const std::string& text)
{
    std::fprintf(stderr, "quorvane: %s\n", PlatformPrintable(text).c_str());
    std::fflush(stderr);
}

void PlatformMessageBox(const char* message, bool errorIcon)
{
    const std::string printable = PlatformPrintable(message != nullptr ? message : "");
    const char* text = printable.c_str();
    if (platformState.headless) {
        HeadlessMessageBox(text);
        return;
    }
    SdlMessageBox(text, errorIcon);
}
