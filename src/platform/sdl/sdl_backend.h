// The SDL2 desktop back end: window, input, file dialog and message box.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/window_picture.h"

bool SdlInit();
void SdlShutdown();
void SdlScreenSize(int* width, int* height);
bool SdlCreateWindow(int clientWidth, int clientHeight, const char* title);
SDL_Window* SdlMainWindow();
void SdlSetWindowTitle(const char* title);
// Puts a rectangle of the window picture on the screen at once.
void SdlShowRect(const PictureRect& rect);
// Repaints the whole window from the picture, after an expose or a size change.
void SdlRedrawWindow();

bool SdlPeekMessage(PlatformMessage* message);
// An Escape, a closed window or a quit among the waiting events, which stay waiting.
bool SdlQuitWaiting();
// The virtual-key code of a key, or 0 for keys the program does not use.
uint16_t SdlKeyToVirtualKey(SDL_Keycode key);

bool SdlOpenFileDialog(const FileFilter* filters, int filterCount, std::string& name);
// The same dialog for a file to write: it need not exist, and the dialog asks before replacing one.
bool SdlSaveFileDialog(const FileFilter* filters, int filterCount, std::string& name);
void SdlMessageBox(const char* text, bool errorIcon);

// The argument vectors of the two dialog programs; proposedName may be empty.
std::vector<std::string> ZenityArguments(const FileFilter* filters, int filterCount, const std::string& proposedName,
                                         bool save = false);
std::vector<std::string> KdialogArguments(const FileFilter* filters, int filterCount, const std::string& proposedName,
                                          bool save = false);
