// The headless script's syntax: its commands and their parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    uint16_t modifiers = 0;  // KeyModifier bits of a key: Ctrl+, Shift+ and Alt+ before its name
    int16_t x = 0, y = 0;  // also the wheel's steps in y
    uint32_t count = 0;  // frames, bench
    std::string path;  // dialog (empty: cancel), shot, view, save
    bool pose = false;  // save --pose: the on-screen pose
    std::vector<std::string> paths;  // drop
};

// The virtual-key code of a script key name (Space, Tab, Escape, Up, Home, PrintScreen,
// F1..F12, A..Z, 0..9, KP+, KP-); false for any other name.
bool ParseKeyName(const std::string& name, uint16_t* key);
// A key name after any of the prefixes Ctrl+, Shift+ and Alt+ ("Ctrl+Shift+Z"), with the
// KeyModifier bits they name.
bool ParseKeyChord(const std::string& chord, uint16_t* key, uint16_t* modifiers);
// Every command of the script text; false with a one-line reason (naming the line) on the
// first malformed line, and then nothing of the script should run.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>* commands, std::string* error);
