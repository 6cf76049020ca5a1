// The headless script: its line syntax and the run that feeds queued messages to the MainLoop.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/script.h"
#include "app/startup.h"

namespace {

// Turns script text into a list of commands and runs that list against the program in headless
// mode. The whole text is parsed before the platform starts, so a malformed line anywhere means
// exit code 2 with nothing run. During the run, input commands only queue messages, drops and
// dialog answers; frames and bench are the commands that run MainLoop turns. The program is
// started late, before the first command that needs it, or after the last command when none did. A
// failed write ends the loop through the exit code, and failures counted in keySaveRecord are
// added at the end.
struct VerbName {
    const char* name;
    ScriptVerb verb;
};

// ParseLine compares these names with their case, so Key is an unknown command. A new verb also
// needs a case in the switches of ParseLine and RunScript, and a place in NeedsProgram if it
// relies on the started program.
const VerbName VERBS[] = {
    {"key", SCRIPT_KEY},          {"down", SCRIPT_DOWN},    {"up", SCRIPT_UP},       {"move", SCRIPT_MOVE},
    {"rdown", SCRIPT_RIGHT_DOWN}, {"rup", SCRIPT_RIGHT_UP}, {"click", SCRIPT_CLICK}, {"frames", SCRIPT_FRAMES},
    {"dialog", SCRIPT_DIALOG},    {"shot", SCRIPT_SHOT},    {"view", SCRIPT_VIEW},   {"bench", SCRIPT_BENCH},
    {"drop", SCRIPT_DROP},        {"wheel", SCRIPT_WHEEL},  {"save", SCRIPT_SAVE},
};

// The newline is absent because ParseScript has already split on it. The carriage return counts as
// a blank, so text with CRLF line ends parses the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A '#' opens a comment at the start of a line or after a blank, so paths may still hold one.
std::string StripComment(const std::string& line)
{
    // "shot a#1.png" keeps its whole name, while "shot a.png #1" is cut after the blank that
    // follows a.png.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
    return line;
}

std::string Trim(const std::string& text)
{
    // On text that is all blanks begin runs up to end, the second loop stops at once and the
    // result is empty.
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        size_t begin = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        // Trailing blanks leave begin at the end of the text; the test keeps them from adding an
        // empty word.
        if (i > begin) words.push_back(text.substr(begin, i - begin));
    }
    return words;
}

// Succeeds only when from_chars uses up the whole text and the value fits Number, so the target
// field's type sets the range: 32768 is refused for an int16_t and -1 for a uint32_t. Empty text,
// leading blanks and a leading plus sign fail too.
template <typename Number>
bool ParseNumber(const std::string& text, Number* value)
{
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

// Adds at most one command; blank and comment-only lines succeed without adding one. On failure
// *error gets the reason with the line number, and the list is not touched here.
bool ParseLine(const std::string& rawLine, int lineNumber, std::vector<ScriptCommand>* commands, std::string* error)
{
    std::string line = Trim(StripComment(rawLine));
    // Past this test the line holds a non-blank character, so words[0] exists.
    if (line.empty()) return true;
    std::vector<std::string> words = Words(line);
    const std::string& verbName = words[0];
    auto fail = [&](const std::string& reason) {
        *error = "script line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };

    ScriptCommand command;
    command.line = lineNumber;
    bool known = false;
    for (const VerbName& v : VERBS)
        if (verbName == v.name) {
            command.verb = v.verb;
            known = true;
        }
    if (!known) return fail("unknown command '" + verbName + "'");

    // The text after the verb with its inner blanks kept, so that dialog, shot, view and save take
    // file names with spaces. The line is trimmed and begins with the verb, which makes the verb's
    // length the right offset.
    const std::string rest = Trim(line.substr(verbName.size()));
    switch (command.verb) {
    case SCRIPT_KEY:
        if (words.size() != 2) return fail("key needs one key name");
        if (!ParseKeyChord(words[1], &command.key, &command.modifiers)) return fail("unknown key '" + words[1] + "'");
        break;
    case SCRIPT_DOWN:
    case SCRIPT_UP:
    case SCRIPT_MOVE:
    case SCRIPT_RIGHT_DOWN:
    case SCRIPT_RIGHT_UP:
    case SCRIPT_CLICK:
        if (words.size() != 3 || !ParseNumber(words[1], &command.x) || !ParseNumber(words[2], &command.y))
            return fail(verbName + " needs a point X Y of 16-bit integers");
        break;
    case SCRIPT_FRAMES:
        // The count is unsigned, so a negative number already fails in ParseNumber; 0 is accepted
        // and runs no turns.
        if (words.size() != 2 || !ParseNumber(words[1], &command.count))
            return fail("frames needs a count of 0 or more");
        break;
    case SCRIPT_BENCH:
        if (words.size() != 2 || !ParseNumber(words[1], &command.count) || command.count == 0)
            return fail("bench needs a count of 1 or more");
        break;
    case SCRIPT_DIALOG:
        if (rest.empty()) return fail("dialog needs a file or cancel");
        // The empty path stands for cancel, so a file of exactly that name has to be written
        // another way, such as ./cancel.
        command.path = rest == "cancel" ? std::string() : rest;
        break;
    case SCRIPT_SHOT:
    case SCRIPT_VIEW:
        if (rest.empty()) return fail(verbName + " needs a PNG file name");
        command.path = rest;
        break;
    case SCRIPT_DROP:
        if (words.size() < 2) return fail("drop needs one or more files");
        // Split at blanks, unlike the commands that take a single file, so a dropped path cannot
        // contain a space.
        command.paths.assign(words.begin() + 1, words.end());
        break;
    case SCRIPT_WHEEL:
        if (words.size() != 2 || !ParseNumber(words[1], &command.y) || command.y == 0)
            return fail("wheel needs a step count other than 0 (positive zooms in)");
        break;
    case SCRIPT_SAVE: {
        const std::string poseOption = "--pose";
        // The option must be a whole word: "save --pose a.obj" sets pose and leaves a.obj as the
        // path, while "save --posed.obj" names a file. When pose is set, rest begins with the
        // option, so cutting off its length stays in range.
        command.pose = words.size() >= 2 && words[1] == poseOption;
        command.path = command.pose ? Trim(rest.substr(poseOption.size())) : rest;
        if (command.path.empty())
            return fail("save needs a file name ending in .3ds, .asc, .obj, .ply or .stl");
        break;
    }
    }
    commands->push_back(command);
    return true;
}

// Lines before the first of these only queue input, so that a leading dialog answer reaches the
// start-up load.
bool NeedsProgram(ScriptVerb verb)
{
    // These run turns, or use the window, the screen buffers or the object, which StartProgram has
    // to set up first.
    return verb == SCRIPT_FRAMES || verb == SCRIPT_BENCH || verb == SCRIPT_SHOT || verb == SCRIPT_VIEW ||
        verb == SCRIPT_SAVE;
}

void QueueMouse(MessageKind kind, int16_t x, int16_t y) { HeadlessQueueMessage(PlatformMessage{kind, 0, x, y}); }

// Runs up to count turns; false once the program has taken the quit message.
bool RunTurns(uint32_t count, uint32_t* ran)
{
    *ran = 0;
    while (*ran < count) {
        // The turn that takes the quit message is not counted: when the fifth turn quits, *ran is
        // 4.
        if (!MainLoopTurn()) return false;
        ++*ran;
    }
    return true;
}

bool WritePicture(const std::string& path, const uint32_t* pixels, int width, int height)
{
    std::string reason;
    if (PlatformWritePng(path.c_str(), pixels, width, height, &reason)) return true;
    PlatformErrorLine("the picture could not be written to " + path + ": " + reason);
    return false;
}

bool ReadScriptText(const std::string& source, std::string* text)
{
    if (source == "-") {
        // Stream buffer iterators keep blanks and newlines, which formatted reads would skip and
        // ParseScript needs.
        text->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::vector<uint8_t> bytes;
    if (!PlatformReadFile(source.c_str(), &bytes)) return false;
    text->assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

// Names are matched with their case, so "space" and "a" are refused. *key is written only when the
// result is true.
bool ParseKeyName(const std::string& name, uint16_t* key)
{
    struct Named {
        const char* name;
        uint16_t key;
    };
    static const Named NAMED[] = {
        {"Space", VK_SPACE_KEY}, {"Tab", VK_TAB_KEY},      {"Escape", VK_ESCAPE_KEY}, {"Up", VK_UP_KEY},
        {"KP+", VK_ADD_KEY},     {"KP-", VK_SUBTRACT_KEY}, {"Home", VK_HOME_KEY},     {"PrintScreen", VK_SNAPSHOT_KEY},
    };
    for (const Named& n : NAMED)
        if (name == n.name) {
            *key = n.key;
            return true;
        }
    // The virtual-key codes of A to Z and 0 to 9 equal their ASCII codes, so the character itself
    // is the code: A gives 65.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        *key = uint16_t(name[0]);
        return true;
    }
    int number = 0;
    // The test of name[1] refuses leading zeros such as F01, which ParseNumber would read as 1.
    // F12 gives VK_F1_KEY + 11.
    if (name.size() >= 2 && name[0] == 'F' && name[1] != '0' && ParseNumber(name.substr(1), &number) && number >= 1 &&
        number <= 12) {
        *key = uint16_t(VK_F1_KEY + number - 1);
        return true;
    }
    return false;
}

bool ParseKeyChord(const std::string& chord, uint16_t* key, uint16_t* modifiers)
{
    static const struct {
        const char* prefix;
        uint16_t bit;
    } PREFIXES[] = {{"Ctrl+", KEY_CONTROL}, {"Shift+", KEY_SHIFT}, {"Alt+", KEY_ALT}};
    std::string rest = chord;
    *modifiers = 0;
    // Passes repeat until one strips nothing, so the prefixes may come in any order. For
    // Shift+Ctrl+Z the first pass takes Shift+, the second Ctrl+, and the third finds nothing and
    // leaves Z. A repeated prefix just sets its bit again.
    for (bool found = true; found;) {
        found = false;
        // A prefix is taken only when something follows it, so "Ctrl+" alone stays whole and
        // ParseKeyName refuses it.
        for (const auto& p : PREFIXES)
            if (rest.size() > std::strlen(p.prefix) && rest.compare(0, std::strlen(p.prefix), p.prefix) == 0) {
                *modifiers = uint16_t(*modifiers | p.bit);
                rest.erase(0, std::strlen(p.prefix));
                found = true;
            }
    }
    return ParseKeyName(rest, key);
}

bool ParseScript(const std::string& text, std::vector<ScriptCommand>* commands, std::string* error)
{
    commands->clear();
    size_t begin = 0;
    int lineNumber = 1;
    // The equal case handles an empty text and the empty line after a final newline, both of which
    // add nothing. After the last line begin is text.size() + 1, which ends the loop.
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        if (!ParseLine(text.substr(begin, end - begin), lineNumber, commands, error)) {
            // Drops the commands of earlier lines, so that a caller cannot run the first part of a
            // bad script.
            commands->clear();
            return false;
        }
        begin = end + 1;
        ++lineNumber;
    }
    return true;
}

// Returns 2 when the script cannot be read or parsed, and 1 when the platform does not start or a
// write failed. When StartProgram fails its own code is returned, which is 0 if the load through
// the dialog gave no object.
int RunScript(const StartOptions& options)
{
    std::string text, error;
    if (!ReadScriptText(options.script, &text)) {
        PlatformErrorLine("the script " + options.script + " could not be read");
        return 2;
    }
    std::vector<ScriptCommand> commands;
    if (!ParseScript(text, &commands, &error)) {
        PlatformErrorLine(error);
        return 2;
    }
    if (!StartPlatform(true)) return 1;

    bool started = false;
    int exitCode = 0;
    // Cleared here so that the failures tested at the end are those of this run.
    keySaveRecord = KeySaveRecord{};
    for (const ScriptCommand& command : commands) {
        if (!started && NeedsProgram(command.verb)) {
            started = true;
            if (!StartProgram(options, &exitCode)) {
                ShutDown();
                return exitCode;
            }
        }
        bool running = true;
        uint32_t ran = 0;
        switch (command.verb) {
        case SCRIPT_KEY:
            HeadlessQueueMessage(PlatformMessage{MESSAGE_KEY_DOWN, command.key, 0, 0, command.modifiers});
            break;
        case SCRIPT_DOWN: QueueMouse(MESSAGE_LEFT_DOWN, command.x, command.y); break;
        case SCRIPT_UP: QueueMouse(MESSAGE_LEFT_UP, command.x, command.y); break;
        case SCRIPT_MOVE: QueueMouse(MESSAGE_MOUSE_MOVE, command.x, command.y); break;
        case SCRIPT_RIGHT_DOWN: QueueMouse(MESSAGE_RIGHT_DOWN, command.x, command.y); break;
        case SCRIPT_RIGHT_UP: QueueMouse(MESSAGE_RIGHT_UP, command.x, command.y); break;
        case SCRIPT_CLICK:
            QueueMouse(MESSAGE_LEFT_DOWN, command.x, command.y);
            QueueMouse(MESSAGE_LEFT_UP, command.x, command.y);
            break;
        case SCRIPT_DIALOG: HeadlessQueueDialogAnswer(command.path); break;
        case SCRIPT_DROP: HeadlessQueueDrop(command.paths); break;
        case SCRIPT_WHEEL: HeadlessQueueMessage(PlatformMessage{MESSAGE_WHEEL, 0, 0, command.y}); break;
        case SCRIPT_SAVE:
            if (!SaveObjectAs(command.path, command.pose ? SAVED_POSE_ON_SCREEN : SAVED_POSE_FILE_UNITS))
                exitCode = 1;
            break;
        case SCRIPT_FRAMES: running = RunTurns(command.count, &ran); break;
        case SCRIPT_BENCH: {
            // Start-up is done before the clock is read, because NeedsProgram lists bench; the
            // time covers the turns alone.
            double begin = PlatformSeconds();
            running = RunTurns(command.count, &ran);
            double seconds = PlatformSeconds() - begin;
            // After a quit ran is lower than the count asked for, and the rate uses the turns
            // really run. A clock that has not advanced gives 0.0 instead of a division by zero.
            std::printf("frames: %u seconds: %.3f fps: %.1f\n", ran, seconds, seconds > 0 ? ran / seconds : 0.0);
            std::fflush(stdout);
            break;
        }
        case SCRIPT_SHOT: {
            int width = 0, height = 0;
            const uint32_t* picture = PlatformWindowPicture(&width, &height);
            if (!WritePicture(command.path, picture, width, height)) exitCode = 1;
            break;
        }
        case SCRIPT_VIEW:
            if (!WritePicture(command.path, screenBuffers.frameBuffer, screenLayout.viewWidth, screenLayout.viewHeight))
                exitCode = 1;
            break;
        }
        // A quit taken from the queue ends the program there; so does a picture or an object that
        // could not be written, which the caller would otherwise take for a good one.
        if (!running || exitCode != 0) break;
    }
    // A script of input lines alone still starts the program once, so the load runs with the
    // queued answers; no turn follows it.
    if (!started && !StartProgram(options, &exitCode)) {
        ShutDown();
        return exitCode;
    }
    ShutDown();
    // A failed F8 or Print Screen does not stop the script, as it does not stop the program, but
    // its end tells.
    if (exitCode == 0 && keySaveRecord.failures > 0) exitCode = 1;
    return exitCode;
}
