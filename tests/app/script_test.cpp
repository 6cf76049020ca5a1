// The headless script syntax: every command, key names, comments and malformed lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/script.h"
#include "platform/platform.h"

namespace {

// Hands text to the key-name, chord and script parsers and compares what comes back, without
// starting a window or the platform. Single key names come first, then chords that put modifier
// prefixes before such a name, then whole scripts whose commands carry a verb, its arguments and a
// source line number. Accepted and rejected inputs mostly sit in tables, and the failing entry is
// streamed into the message. The tests share no state, so they can run in any order.
TEST(ScriptKeys, NamesMapToVirtualKeys)
{
    const struct {
        const char* name;
        uint16_t key;
    } good[] = {
        {"Space", 0x20},
        {"Tab", 0x09},
        {"Escape", 0x1B},
        {"Up", 0x26},
        {"KP+", 0x6B},
        {"KP-", 0x6D},
        {"F1", 0x70},
        {"F9", 0x78},
        {"F10", 0x79},
        {"F12", 0x7B},
        {"A", 'A'},
        {"F", 'F'},
        {"Z", 'Z'},
        {"0", '0'},
        {"9", '9'},
        {"Home", 0x24},
        {"PrintScreen", 0x2C},
    };
    for (const auto& c : good) {
        // Reset for each name, so a key left by the previous entry can't pass for this one.
        uint16_t key = 0;
        EXPECT_TRUE(ParseKeyName(c.name, &key)) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
    }
    // Names match whole and by case: "F1" is good but "F01" and "F1x" are not, and "F0" and "F13"
    // lie just outside the function keys.
    for (const char* bad : {"", "a", "space", "F0", "F13", "F01", "F1x", "AB", "KP*", "Down", "-", "home", "Print"}) {
        uint16_t key = 0;
        EXPECT_FALSE(ParseKeyName(bad, &key)) << bad;
    }
}

// Modifiers are combined as bits, so Ctrl+Shift and Shift+Ctrl must give the same value. In
// "Ctrl+KP+" the last plus belongs to the key name, so cutting the chord at its last plus would
// leave no key.
TEST(ScriptKeys, ModifierPrefixesComeBeforeTheKeyName)
{
    const struct {
        const char* chord;
        uint16_t key, modifiers;
    } good[] = {
        {"Z", 'Z', 0},
        {"Ctrl+Z", 'Z', KEY_CONTROL},
        {"Ctrl+Shift+Z", 'Z', KEY_CONTROL | KEY_SHIFT},
        {"Shift+Ctrl+Z", 'Z', KEY_CONTROL | KEY_SHIFT},
        {"Ctrl+Y", 'Y', KEY_CONTROL},
        {"Ctrl+S", 'S', KEY_CONTROL},
        {"Alt+F4", 0x73, KEY_ALT},
        {"Ctrl+KP+", 0x6B, KEY_CONTROL},
    };
    for (const auto& c : good) {
        uint16_t key = 0, modifiers = 0;
        EXPECT_TRUE(ParseKeyChord(c.chord, &key, &modifiers)) << c.chord;
        EXPECT_EQ(key, c.key) << c.chord;
        EXPECT_EQ(modifiers, c.modifiers) << c.chord;
    }
    // A prefix needs a key after it, a modifier alone is no key, and both parts keep their case.
    for (const char* bad : {"Ctrl+", "Ctrl", "ctrl+Z", "Ctrl+z", "Ctrl-Z", "Meta+Z", "+Z"}) {
        uint16_t key = 0, modifiers = 0;
        EXPECT_FALSE(ParseKeyChord(bad, &key, &modifiers)) << bad;
    }
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseScript("key Ctrl+Shift+Z\nkey F8\n", &commands, &error)) << error;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].key, 'Z');
    EXPECT_EQ(commands[0].modifiers, KEY_CONTROL | KEY_SHIFT);
    // The modifiers of the line before must not carry over to a plain key.
    EXPECT_EQ(commands[1].modifiers, 0);
}

TEST(ScriptParse, EveryCommandWithCommentsAndBlankLines)
{
    // Seventeen lines give fourteen commands: the comment, the empty line and the line of blanks
    // yield none. One line ends in CRLF and the last has no newline at all.
    const std::string text =
        "# a whole-line comment\n"
        "dialog /tmp/my objects/city.3ds\n"
        "dialog cancel\r\n"
        "\n"
        "   \t \n"
        "key Space   # trailing comment\n"
        "down 10 20\n"
        "up -5 32767\n"
        "move 1 2\n"
        "rdown 3 4\n"
        "rup 5 6\n"
        "click 1700 130\n"
        "frames 0\n"
        "frames 25\n"
        "shot out#1.png\n"
        "view /tmp/v.png\n"
        "bench 100";
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseScript(text, &commands, &error)) << error;
    // Stops the test here on a wrong count, since the indexing below would run past the end.
    ASSERT_EQ(commands.size(), 14u);

    EXPECT_EQ(commands[0].verb, SCRIPT_DIALOG);
    EXPECT_EQ(commands[0].path, "/tmp/my objects/city.3ds");
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[1].verb, SCRIPT_DIALOG);
    EXPECT_EQ(commands[1].path, "");  // cancel
    EXPECT_EQ(commands[2].verb, SCRIPT_KEY);
    EXPECT_EQ(commands[2].key, VK_SPACE_KEY);
    EXPECT_EQ(commands[2].line, 6);

    const struct {
        ScriptVerb verb;
        int16_t x, y;
    } mouse[] = {{SCRIPT_DOWN, 10, 20},     {SCRIPT_UP, -5, 32767},  {SCRIPT_MOVE, 1, 2},
                 {SCRIPT_RIGHT_DOWN, 3, 4}, {SCRIPT_RIGHT_UP, 5, 6}, {SCRIPT_CLICK, 1700, 130}};
    for (int i = 0; i < 6; ++i) {
        // The table follows script order, with the first mouse command at index 3. Its 32767 is
        // the largest int16_t.
        EXPECT_EQ(commands[3 + i].verb, mouse[i].verb) << i;
        EXPECT_EQ(commands[3 + i].x, mouse[i].x) << i;
        EXPECT_EQ(commands[3 + i].y, mouse[i].y) << i;
    }
    EXPECT_EQ(commands[9].verb, SCRIPT_FRAMES);
    // Zero frames is valid, unlike "bench 0", which is rejected.
    EXPECT_EQ(commands[9].count, 0u);
    EXPECT_EQ(commands[10].count, 25u);
    EXPECT_EQ(commands[11].verb, SCRIPT_SHOT);
    EXPECT_EQ(commands[11].path, "out#1.png");  // a '#' inside a word is part of it
    EXPECT_EQ(commands[12].verb, SCRIPT_VIEW);
    EXPECT_EQ(commands[12].path, "/tmp/v.png");
    EXPECT_EQ(commands[13].verb, SCRIPT_BENCH);
    EXPECT_EQ(commands[13].count, 100u);
    EXPECT_EQ(commands[13].line, 17);
}

TEST(ScriptParse, DropWheelAndSave)
{
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseScript("drop /a/b.obj c.ply\nwheel -3\nwheel 2\nsave out dir/x.stl\nsave --pose  p q.asc\n"
                            "save --posed.asc\n",
                            &commands, &error))
        << error;
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[0].verb, SCRIPT_DROP);
    // Blanks separate the dropped paths, whereas a save path may contain them.
    EXPECT_EQ(commands[0].paths, (std::vector<std::string>{"/a/b.obj", "c.ply"}));
    EXPECT_EQ(commands[1].verb, SCRIPT_WHEEL);
    // The signed wheel amount travels in y.
    EXPECT_EQ(commands[1].y, -3);
    EXPECT_EQ(commands[2].y, 2);
    EXPECT_EQ(commands[3].verb, SCRIPT_SAVE);
    EXPECT_EQ(commands[3].path, "out dir/x.stl");  // the rest of the line, blanks and all
    EXPECT_FALSE(commands[3].pose);
    EXPECT_TRUE(commands[4].pose);
    // Both blanks after the option are skipped, but the one inside the name stays.
    EXPECT_EQ(commands[4].path, "p q.asc");
    EXPECT_FALSE(commands[5].pose);  // a name that only begins like the option
    EXPECT_EQ(commands[5].path, "--posed.asc");
}

TEST(ScriptParse, MalformedLinesNameTheirLineAndYieldNothing)
{
    // Covers missing, surplus and non-numeric arguments and values out of range: 40000 exceeds
    // int16_t, and 99999999999 exceeds 32 bits. In "view   # no name" the '#' starts a word, so
    // the comment goes and no path is left.
    const struct {
        const char* text;
        const char* reason;  // part of the message
    } cases[] = {
        {"frames 1\nfly 2\n", "line 2"},
        {"Frames 1", "unknown command 'Frames'"},
        {"key", "line 1"},
        {"key space", "unknown key 'space'"},
        {"key A B", "line 1"},
        {"down 10", "line 1"},
        {"down 10 20 30", "line 1"},
        {"click 10 y", "line 1"},
        {"move 40000 1", "line 1"},
        {"frames", "line 1"},
        {"frames -1", "line 1"},
        {"frames 2.5", "line 1"},
        {"frames 99999999999", "line 1"},
        {"bench 0", "line 1"},
        {"dialog", "line 1"},
        {"shot", "line 1"},
        {"view   # no name", "line 1"},
        {"\n\n# c\nframes 1\nkey Space x\n", "line 5"},
        {"drop", "line 1"},
        {"wheel", "line 1"},
        {"wheel 0", "line 1"},
        {"wheel up", "line 1"},
        {"save", "line 1"},
        {"save --pose", "line 1"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, &commands, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
        // Parsing is all or nothing: in the first case "frames 1" is valid, yet the bad second
        // line must leave no commands.
        EXPECT_TRUE(commands.empty()) << c.text;
    }
}

}  // namespace
