// Start-up, shut-down, the command line and the program's entry: everything around the MainLoop.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/editors.h"
#include "app/help.h"
#include "app/options.h"
#include "app/startup.h"
#include "app/version.h"
#include "render/render.h"
#include "scene/lights.h"
#include "scene/scene.h"
#include "scene/textures.h"

namespace {

// Reads the command line, brings the platform and then the program up, and takes them down again.
// QuorvaneMain answers help and version requests first, then either hands over to RunScript or
// goes through StartUp, the MainLoop and ShutDown. StartPlatform has to come before StartProgram;
// they are separate steps so that a script can queue input between them. The flag platformStarted
// tells ShutDown whether there is a platform to end, so it can also follow a failed start.
const char* const USAGE =
    "usage: quorvane [--screen WxH] [FILE]\n"
    "       quorvane --headless [--screen WxH] [--script SCRIPT] [FILE]\n"
    "       quorvane --help | --version\n"
    "  FILE    the first object (.3ds, .asc, .obj, .ply, .stl, .off, .gltf or .glb); without it\n"
    "          a file dialog asks for one\n"
    "  WxH     the screen size to lay the window out for, 800x600 to 8192x8192\n"
    "  SCRIPT  headless commands, one a line, or - for standard input\n";

const char* const WINDOW_MESSAGE = "The window could not be created.";
const char* const SCREEN_MESSAGE = "The screen is too small: Quorvane needs at least 800x600 pixels.";

bool platformStarted = false;
// Carries the exit code from StartUp to QuorvaneMain, which reads it only when StartUp returns
// false.
int startUpExitCode = 0;

// Returns false so that ParseCommandLine can report and leave in one statement. The usage goes to
// standard error here, but to standard output for --help.
bool UsageError(const std::string& reason)
{
    PlatformErrorLine(reason);
    std::fputs(USAGE, stderr);
    return false;
}

// A decimal number of at most five digits, nothing else.
bool ParseSide(const char* text, size_t length, int* value)
{
    // Five digits reach at most 99999, so v cannot overflow; the real limits are tested by
    // ScreenSizeFits.
    if (length == 0 || length > 5) return false;
    int v = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

bool ParseScreenSize(const std::string& text, int* width, int* height)
{
    size_t cross = text.find('x');
    if (cross == std::string::npos) return false;
    // For 800x600 cross is 3, which leaves three characters on each side. A second x, as in
    // 800x600x2, falls into the height and fails the digit test. *width may already be written
    // when the height is refused.
    return ParseSide(text.c_str(), cross, width) &&
        ParseSide(text.c_str() + cross + 1, text.size() - cross - 1, height);
}

bool ScreenSizeFits(int width, int height)
{
    return width >= MIN_SCREEN_WIDTH && height >= MIN_SCREEN_HEIGHT && width <= MAX_SCREEN_SIDE &&
        height <= MAX_SCREEN_SIDE;
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, StartOptions* options)
{
    // Filled apart from *options, so a refused command line leaves the caller's options as they
    // were.
    StartOptions parsed;
    bool screenGiven = false, scriptGiven = false, optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // After -- every argument counts as a file name, which lets an object's name begin with a
        // dash.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--headless") {
            parsed.headless = true;
        } else if (!optionsEnded && argument == "--screen") {
            if (screenGiven) return UsageError("--screen given twice");
            if (i + 1 >= argc) return UsageError("--screen needs a size WxH");
            std::string size = argv[++i];
            if (!ParseScreenSize(size, &parsed.screenWidth, &parsed.screenHeight))
                return UsageError("the screen size '" + size + "' is not of the form WxH");
            if (!ScreenSizeFits(parsed.screenWidth, parsed.screenHeight))
                return UsageError("the screen size '" + size + "' is outside 800x600 to 8192x8192");
            screenGiven = true;
        } else if (!optionsEnded && argument == "--script") {
            if (scriptGiven) return UsageError("--script given twice");
            // The value is taken before the test for unknown options sees it, so - can stand for
            // standard input. An empty name is refused because QuorvaneMain reads an empty script
            // as none given.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return UsageError("--script needs a file or -");
            parsed.script = argv[++i];
            scriptGiven = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // A lone - is too short for this branch and is taken as the object file.
            return UsageError("unknown option '" + argument + "'");
        } else {
            if (argument.empty()) return UsageError("the object file name is empty");
            if (!parsed.file.empty()) return UsageError("only one object file can be given");
            parsed.file = argument;
        }
    }
    // Tested after the loop, so that --script may stand before --headless.
    if (scriptGiven && !parsed.headless) return UsageError("--script needs --headless");
    *options = parsed;
    return true;
}

// *exitCode is 1 from the start, so a step that returns early counts as a failure unless the load
// sets it to 0. Order matters: the window takes its size from the computed layout, and the shade
// lights are made unit length before the environment and shading maps are built from them.
bool StartProgram(const StartOptions& options, int* exitCode)
{
    *exitCode = 1;
    ResetControlPanel(controlPanel);
    inputState = InputState{};
    helpOverlay = HelpOverlay{};
    ResetWindowTitle();

    int width = options.screenWidth, height = options.screenHeight;
    // A side of 0 means that no size was chosen, since --screen accepts nothing below 800x600.
    if (width == 0 || height == 0) PlatformScreenSize(&width, &height);
    // A size from --screen has passed this test in ParseCommandLine; the one the platform reports
    // has not.
    if (width < MIN_SCREEN_WIDTH || height < MIN_SCREEN_HEIGHT) {
        PlatformMessageBox(SCREEN_MESSAGE, true);
        return false;
    }
    ComputeLayout(width, height);
    if (!AllocateScreenBuffers()) return false;
    // The window is taller than the laid-out screen by the status strip, which lies above the
    // view.
    if (!PlatformCreateWindow(screenLayout.screenWidth, screenLayout.screenHeight + STATUS_STRIP_HEIGHT,
                              "Quorvane SSE3")) {
        PlatformMessageBox(WINDOW_MESSAGE, true);
        return false;
    }
    // The tea set starts from its published control points (its patch tables are built in
    // 0-based), and the Long pipe from its first control polygon.
    StartModellingTools();
    // Only the main light is made unit length before the first file; the coloured lights
    // follow the load.
    sceneLights = InitialLights();
    NormalizeFourLaneDirection(sceneLights.lightDirection);

    if (!StartupLoad(options.file.empty() ? nullptr : options.file.c_str())) {
        // A file named on the command line that cannot be read is a failure. Through the dialog
        // the load does not tell a cancel (the user's way to leave) from a bad file (whose
        // message has been shown), so both end as the cancel does.
        *exitCode = options.file.empty() ? 0 : 1;
        return false;
    }
    RebuildMesh(true);
    NormalizeShadeLights(sceneLights.shadeLights);
    for (PixelLight& light : sceneLights.pixelLights) NormalizeFourLaneDirection(light.direction);
    BuildEnvironmentMap(sceneLights.shadeLights, EnvironmentMap);
    BuildShadingMap(sceneLights.shadeLights, ShadingMap);
    BuildBumpMap(ButtonOption(BUTTON_BUMPS));
    MakeStripeTexture();
    FillFurLayers(screenBuffers.furLayers);
    DrawControlPanel(controlPanel);
    *exitCode = 0;
    return true;
}

bool StartPlatform(bool headless)
{
    // The platform says on standard error why it could not start.
    if (!PlatformInit(headless)) return false;
    platformStarted = true;
    return true;
}

// Both steps at once, for a run without a script. After false the caller still has to call
// ShutDown, since the platform or some buffers may already exist.
bool StartUp(const StartOptions& options)
{
    if (!StartPlatform(options.headless)) {
        startUpExitCode = 1;
        return false;
    }
    return StartProgram(options, &startUpExitCode);
}

void ShutDown()
{
    ReleaseMeshArrays(sceneMesh, false);
    // Reset after the release, so that no pointer or count of the released arrays stays behind.
    sceneMesh = SceneMesh{};
    ReleaseScreenBuffers();
    ReleaseFrameRoom();
    if (platformStarted) PlatformShutdown();
    // Cleared so that a second call does not end the platform twice.
    platformStarted = false;
}

int QuorvaneMain(int argc, char** argv)
{
    // Scanned before ParseCommandLine, so help and version are answered even beside arguments it
    // would refuse. The first of the two on the line wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            std::fputs("\n", stdout);
            for (const std::string& line : HelpLines()) std::printf("%s\n", line.c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quorvane %s\n", QuorvaneVersion());
            return 0;
        }
        // What follows -- is a file name, so "-- --help" opens a file of that name.
        if (std::strcmp(argv[i], "--") == 0) break;
    }
    StartOptions options;
    // UsageError has printed the reason by now. RunScript uses the same code, 2, for a script it
    // cannot read or parse.
    if (!ParseCommandLine(argc, argv, &options)) return 2;
    if (options.headless && !options.script.empty()) return RunScript(options);

    if (!StartUp(options)) {
        ShutDown();
        return startUpExitCode;
    }
    // A headless run without a script does the start-up and the load, then ends without a turn.
    if (!options.headless)
        while (MainLoopTurn()) {}
    ShutDown();
    return 0;
}
