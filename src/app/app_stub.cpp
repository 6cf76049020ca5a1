// Placeholder definitions until the shell lands.
#include "app/app.h"
ScreenLayout screenLayout;
ScreenBuffers screenBuffers;
ControlPanel controlPanel;
// input.cpp defines this object too, so a program links one of the two files, never both.
InputState inputState;
const uint8_t PanelFont[4096] = {};
void ComputeLayout(int, int) {}
bool AllocateScreenBuffers() { return false; }
void ReleaseScreenBuffers() {}
void DrawSpan(uint32_t*, int, int, int, int, uint32_t) {}
void DrawLine(uint32_t*, int, int, int, int, int, uint32_t) {}
void DrawRectangleOutline(uint32_t*, int, int, int, int, int, uint32_t) {}
void DrawText(uint32_t*, int, int, int, int, const char*) {}
void DrawTextInk(uint32_t*, int, int, int, int, const char*, int, uint32_t) {}
void ResetControlPanel(ControlPanel&) {}
void DrawControlPanel(ControlPanel&) {}
bool CycleButtonByKey(ControlPanel&, uint16_t) { return false; }
// Minus one stands for no row: PanelPress presses a button only for a row of zero or more.
int PanelHitTest(const ControlPanel&, int16_t, int16_t) { return -1; }
void PressButton(ControlPanel&, int) {}
void ReleaseButton(ControlPanel&, int) {}
void DrawAddedObjectPanel(ControlPanel&) {}
// Zero stands for no handle, which AddedPanelMove takes as nothing grabbed and ignores.
int AddedObjectPanelHit(const ControlPanel&, int16_t, int16_t) { return 0; }
// commands.cpp defines this function, RunPendingCommand and RebuildMesh with the same signatures,
// so linking it beside these definitions gives duplicate symbols.
void WindowProcedure(const PlatformMessage&) {}
void RunPendingCommand() {}
void RebuildMesh(bool) {}
void ShowStatusText(const char*) {}
void ClearStatusStrip() {}
bool ParseCommandLine(int, char**, StartOptions*) { return false; }
bool StartUp(const StartOptions&) { return false; }
bool MainLoopTurn() { return false; }
void ShutDown() {}
int RunScript(const StartOptions&) { return 1; }
int QuorvaneMain(int, char**) { return 1; }
