// Placeholder definitions until the commands and the main loop land.
#include "app/app.h"
InputState inputState;
void WindowProcedure(const PlatformMessage&) {}
void RunPendingCommand() {}
void RebuildMesh(bool) {}
bool ParseCommandLine(int, char**, StartOptions*) { return false; }
bool StartUp(const StartOptions&) { return false; }
bool MainLoopTurn() { return false; }
void ShutDown() {}
int RunScript(const StartOptions&) { return 1; }
int QuorvaneMain(int, char**) { return 1; }
