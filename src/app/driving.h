// Inner steps of the shell's driving side (options, rotation, fur layers, script syntax), open to the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"

// Option indices of the buttons the driving side reads.
enum RotaryOption { ROTARY_Y, ROTARY_X, ROTARY_Z, ROTARY_CUSTOM };
constexpr int OPTION_ON = 0;   // "on  " of the two-state buttons whose first option is "on  "
constexpr int OPTION_OFF = 1;  // their "off "
constexpr int RUN_STOP_RUN = 1;
constexpr int SPEED_FULL = 1;
constexpr int EDIT_MESH_OFF = 0;
constexpr int LONG_PIPE_EDIT = 1;
enum CurrentObjectOption { CURRENT_OBJECT_FILE, CURRENT_OBJECT_HEART, CURRENT_OBJECT_TETRAHEDRON };

// The smallest screen the layout works on: the panel column, the statistics panel and the
// added-object panel must fit beside and under a view that is still usable.
constexpr int MIN_SCREEN_WIDTH = 800;
constexpr int MIN_SCREEN_HEIGHT = 600;
// The largest: window coordinates travel as signed 16-bit values and the depth buffer takes
// 16 bytes a pixel.
constexpr int MAX_SCREEN_SIDE = 8192;

// The rotation step of one MainLoop turn, from the current options and the drag vector.
void AdvanceRotation();

// PlatformInit, remembered so that ShutDown ends what it started.
bool StartPlatform(bool headless);
// The platform-independent part of start-up (everything after PlatformInit); the headless
// script runs PlatformInit itself first so that it can queue messages before the start-up load.
// *exitCode says how the program ends when the result is false.
bool StartProgram(const StartOptions& options, int* exitCode);

// ---- Headless script -------------------------------------------------------------------

enum ScriptVerb {
    SCRIPT_KEY,
    SCRIPT_DOWN,
    SCRIPT_UP,
    SCRIPT_MOVE,
    SCRIPT_RIGHT_DOWN,
    SCRIPT_RIGHT_UP,
    SCRIPT_CLICK,
    SCRIPT_FRAMES,
    SCRIPT_DIALOG,
    SCRIPT_SHOT,
    SCRIPT_VIEW,
    SCRIPT_BENCH,
    SCRIPT_DROP,
    SCRIPT_WHEEL,
    SCRIPT_SAVE,
};

struct ScriptCommand {
    ScriptVerb verb = SCRIPT_FRAMES;
    int line = 0;
    uint16_t key = 0;
    int16_t x = 0, y = 0;  // also the wheel's steps in y
    uint32_t count = 0;    // frames, bench
    std::string path;      // dialog (empty: cancel), shot, view, save
    std::vector<std::string> paths;  // drop
};

// The virtual-key code of a script key name (Space, Tab, Escape, Up, Home, PrintScreen,
// F1..F12, A..Z, 0..9, KP+, KP-); false for any other name.
bool ParseKeyName(const std::string& name, uint16_t* key);
// Every command of the script text; false with a one-line reason (naming the line) on the
// first malformed line, and then nothing of the script should run.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>* commands, std::string* error);
