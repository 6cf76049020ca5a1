// Placeholder definitions until the panel and primitives land.
#include "app/app.h"
#include "geometry/geometry.h"
// Gives the layout, buffer, panel and drawing functions bodies that do nothing or return a fixed
// value, beside default-initialised globals, so that code calling them links.
ScreenLayout screenLayout;
ScreenBuffers screenBuffers;
ControlPanel controlPanel;
const uint8_t PanelFont[4096] = {};
void ComputeLayout(int, int) {}
// With false here StartProgram gives up right after ComputeLayout, before it creates a window, and
// its exit code stays 1.
bool AllocateScreenBuffers() { return false; }
void ReleaseScreenBuffers() {}
void DrawSpan(uint32_t*, int, int, int, int, uint32_t) {}
void DrawLine(uint32_t*, int, int, int, int, int, uint32_t) {}
void DrawRectangleOutline(uint32_t*, int, int, int, int, int, uint32_t) {}
void DrawText(uint32_t*, int, int, int, int, const char*) {}
void DrawTextInk(uint32_t*, int, int, int, int, const char*, int, uint32_t) {}
void ResetControlPanel(ControlPanel&) {}
void DrawControlPanel(ControlPanel&) {}
// False for every key, so the panel is left as it was.
bool CycleButtonByKey(ControlPanel&, uint16_t) { return false; }
int PanelHitTest(const ControlPanel&, int16_t, int16_t) { return -1; }
void PressButton(ControlPanel&, int) {}
void ReleaseButton(ControlPanel&, int) {}
void DrawAddedObjectPanel(ControlPanel&) {}
int AddedObjectPanelHit(const ControlPanel&, int16_t, int16_t) { return 0; }
void ShowStatusText(const char*) {}
void ClearStatusStrip() {}
TriangulationArea triangulationArea;
