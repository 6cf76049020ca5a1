// Start-up, the main loop, shut-down and the headless script: the program as main() runs it.
#pragma once

#include <string>

// ---- Start-up, main loop, shut-down --------------------------------------------------------

struct StartOptions {
    bool headless = false;
    int screenWidth = 0, screenHeight = 0;  // 0: measure
    std::string file;  // empty: the start-up dialog
    std::string script;  // headless script path, "-" for standard input
};

// Parses the command line; false (with a usage text on standard error) when it is wrong.
bool ParseCommandLine(int argc, char** argv, StartOptions* options);
// Everything before the first MainLoop turn; false means the program ends now.
bool StartUp(const StartOptions& options);
// The rotation step of one MainLoop turn, from the current options and the drag vector.
void AdvanceRotation();
// One turn of the loop; false once the quit message was taken.
bool MainLoopTurn();
void ShutDown();
// Headless: runs the script of options.script. Lines before the first that needs the program
// (frames, bench, shot, view) only queue messages and dialog answers; start-up runs then, so a
// leading "dialog PATH" answers the start-up dialog. The end of the script acts as Escape.
int RunScript(const StartOptions& options);
// The whole program, as main() runs it.
int QuorvaneMain(int argc, char** argv);
