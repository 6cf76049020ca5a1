// The steps of start-up that the headless script and the tests run one by one, and the screen
// sizes the layout takes.
#pragma once

#include "app/app.h"

// The smallest screen the layout works on: the panel column, the statistics panel and the
// added-object panel must fit beside and under a view that is still usable.
constexpr int MIN_SCREEN_WIDTH = 800;
constexpr int MIN_SCREEN_HEIGHT = 600;
// The largest: window coordinates travel as signed 16-bit values and the depth buffer takes
// 16 bytes a pixel.
constexpr int MAX_SCREEN_SIDE = 8192;

// PlatformInit, remembered so that ShutDown ends what it started.
bool StartPlatform(bool headless);
// The platform-independent part of start-up (everything after PlatformInit); the headless
// script runs PlatformInit itself first so that it can queue messages before the start-up load.
// *exitCode says how the program ends when the result is false.
bool StartProgram(const StartOptions& options, int* exitCode);
