// The application shell: layout and buffers, drawing primitives, control panel, window
// procedure with its commands, status text, start-up, main loop and the headless script.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/geometry.h"
#include "modelling/modelling.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "render/render.h"

// ---- Screen layout -----------------------------------------------------------------------

constexpr int PANEL_WIDTH = 400;
constexpr int PANEL_HEIGHT = 250;
constexpr int STATUS_STRIP_HEIGHT = 30;

// Sets screenLayout (lowest bits cleared) and the values derived from it (screenCentre,
// zoomScale, the clip limits, the triangulation area).
void ComputeLayout(int screenWidth, int screenHeight);
// Allocates the buffers above for the current layout; false (after a message) on failure.
bool AllocateScreenBuffers();
void ReleaseScreenBuffers();

// ---- Text primitives (the span, line and rectangle primitives are in raster/raster.h) ---------

// White 8x16 glyphs of PanelFont; font bits of 1 leave the target unchanged.
void DrawText(uint32_t* target, int width, int height, int x, int y, const char* text);
// The same glyphs in any ink colour, for the mode title (black on white).
void DrawTextInk(uint32_t* target, int width, int height, int x, int y, const char* text, int length, uint32_t ink);

// 256 glyphs of 8x16, code page 437 (derived from Terminus Font); layout in font.cpp.
extern const uint8_t PanelFont[4096];

// ---- Control panel -----------------------------------------------------------------------

struct PanelButton {
    uint16_t state;  // 1 while pressed
    uint16_t x1, y1, x2, y2;
    char label[11];
    uint8_t optionCount;
    uint8_t currentOption;
    const char (*optionLabels)[5];  // optionCount labels, or null
    uint16_t commandId;  // row + 1
    uint16_t key1, key2;  // virtual-key codes, 0 = none
};

// Row numbers of the button table.
enum ButtonRow {
    BUTTON_ROTARY,
    BUTTON_MOTION_BLUR,
    BUTTON_ZOOM_IN,
    BUTTON_ZOOM_OUT,
    BUTTON_TEX_MAPPING,
    BUTTON_RANDOM_LIGHT,
    BUTTON_DRAW_MODEL,
    BUTTON_BUMPS,
    BUTTON_TEXTURE,
    BUTTON_SAVE_OBJECT,
    BUTTON_RUN_STOP,
    BUTTON_BLANK,
    BUTTON_DO_DISPLACEMENT,
    BUTTON_DO_TRIANGULATION,
    BUTTON_CURRENT_OBJECT,
    BUTTON_RANDOM_SHADOW,
    BUTTON_EDIT_MESH,
    BUTTON_SET_AREA,
    BUTTON_SET_AREA_COLOUR,
    BUTTON_DISPLACEMENT_FACTOR,
    BUTTON_BEZIER,
    BUTTON_APPROX_TOLERANCE,
    BUTTON_BEZIER_EDIT,
    BUTTON_WHOLE_OR_POSITIVE,
    BUTTON_SPEED,
    BUTTON_REMOVE_UNUSED,
    BUTTON_LONG_PIPE,
    BUTTON_PIPE_SEGMENTS,
    BUTTON_PIPE_CURVE,
    BUTTON_PIPE_QUALITY,
    BUTTON_NEXT_OBJECT_EDIT,
    BUTTON_REMOVE_REDUNDANT,
    BUTTON_DRAW_NORMALS,
    BUTTON_NORMAL_CARE,
    BUTTON_REMOVE_INSIDE,
    BUTTON_COUNT
};

constexpr int ADDED_PANEL_SIZE = 400;
constexpr int ADDED_PANEL_ROWS = 430;
// The added-object panel's place in the window: at the right edge, its top 500 pixels above the
// bottom of the screen.
inline int AddedPanelLeft() { return screenLayout.screenWidth - ADDED_PANEL_SIZE; }
inline int AddedPanelTop() { return screenLayout.screenHeight - 500; }

struct ControlPanel {
    PanelButton buttons[BUTTON_COUNT];
    uint16_t pendingCommand;  // 0 = none
    alignas(16) uint32_t panelBitmap[PANEL_WIDTH * PANEL_HEIGHT];
    alignas(16) uint32_t addedObjectBitmap[ADDED_PANEL_SIZE * ADDED_PANEL_ROWS];  // top byte: hit map
};
extern ControlPanel controlPanel;

// The table's initial state (options and states), as at start-up.
void ResetControlPanel(ControlPanel& panel);
inline int ButtonOption(ButtonRow row) { return controlPanel.buttons[row].currentOption; }
// The current RenderMode: the option of "dr. model ".
inline int CurrentRenderMode() { return ButtonOption(BUTTON_DRAW_MODEL); }
// What the next frame reads of the panel's options.
FrameSettings CurrentFrameSettings();
// RenderFrame of the scene mesh in the view transform over the program's maps and lights, into
// the screen buffers, with the panel's options. With `present`, where nothing draws over the view
// after the frame, the frame puts the view into the window picture itself: true when it did.
bool RenderSceneFrame(bool present = false);

void DrawControlPanel(ControlPanel& panel);
// First row whose key1 or key2 is the code; cycles it and posts its command. False if none.
bool CycleButtonByKey(ControlPanel& panel, uint16_t key);
// The row under window point (x, y), or -1.
int PanelHitTest(const ControlPanel& panel, int16_t x, int16_t y);
void PressButton(ControlPanel& panel, int row);
void ReleaseButton(ControlPanel& panel, int row);  // row may be -1
void DrawAddedObjectPanel(ControlPanel& panel);
int AddedObjectPanelHit(const ControlPanel& panel, int16_t x, int16_t y);  // 1..3, or 0
// Draws the added-object panel and copies it to the window.
void ShowAddedObjectPanel();

// ---- Window procedure and commands -------------------------------------------------------

struct InputState {
    int16_t dragOrigin[2] = {0, 0};  // a drag is active while x is not 0
    uint16_t dragVector[2] = {0, 0};
    bool rightButtonHeld = false;
    int16_t rightButtonLast[2] = {0, 0};
    int grabbedCorner = 0;  // 1 = corner B, 2 = corner A
    int grabbedHandle = 0;  // added-object panel handle 1..3
    ControlPointDrag controlPointDrag;  // the Bezier control point being dragged
    EditSelection editSelection;  // the element the mesh editor or the Long-pipe editor drags
    bool selectionOnPipe = false;  // editSelection names a Long-pipe control point
};
extern InputState inputState;

// The mouse goes to an ordered table of input owners (see input.cpp). A press is offered to each
// active owner in turn until one takes it whole; a move likewise, so the owner holding a drag
// keeps it; a release reaches every owner.
enum InputButton { INPUT_LEFT, INPUT_RIGHT };
struct InputOwner {
    const char* name;
    bool (*active)();
    bool (*press)(InputButton button, int16_t x, int16_t y);  // true: nothing after it sees the press
    bool (*move)(int16_t x, int16_t y);  // true: nothing after it sees the move
    void (*release)(InputButton button, int16_t x, int16_t y);
};
extern const InputOwner INPUT_OWNERS[];
extern const int INPUT_OWNER_COUNT;
void PressInput(InputButton button, int16_t x, int16_t y);
void MoveInput(int16_t x, int16_t y);
void ReleaseInput(InputButton button, int16_t x, int16_t y);

// Handles one message and then carries out the pending command.
void WindowProcedure(const PlatformMessage& message);
void RunPendingCommand();
// The step that ends every change of the mesh: unit box, normals, texture coordinates, edges.
void RebuildMesh(bool withEdges);

// ---- Conveniences of a desktop mesh viewer -------------------------------------------------

// The files of a drop on the window: the first that loads replaces the object as N would, the
// others join it as M would.
void OpenDroppedFiles();
// Wheel steps (positive away from the user) zoom as F3 (in) and F4 (out) would.
void WheelZoom(int steps);
// Home: the start-up zoom and angles.
void ResetView();
// Print Screen: the window picture as quorvane-YYYYMMDD-HHMMSS.png in the current folder.
void SaveWindowPicture();
std::string WindowPictureName(const LocalTime& time, int attempt);
// F8: both object files, a note when they are written, a message naming the file and the
// reason when not.
void SaveObjectFilesCommand();
// The headless script's save: the object in the pose of a frame drawn now; false (reason on
// stderr) when the file could not be written.
bool SaveObjectAs(const std::string& path);
// The MainLoop's frame count; about twice a second the title shows the file and the frame rate.
void UpdateWindowTitle();
void ResetWindowTitle();
std::string WindowTitleText(const std::string& fileName, int framesPerSecond);

// The triangulation rectangle the user drags in the view (corner handles in the AreaHandleMap).
extern TriangulationArea triangulationArea;

// ---- Mesh tool commands ------------------------------------------------------------------

// What the displacement reads besides the mesh: the texel colour that leaves a vertex in place
// ("set t. col") and the divisor of the brightness ("dsp factor").
struct DisplacementSettings {
    uint32_t key = 0x00FFFFFF;
    int32_t divisor = 5800;  // until "dsp factor" is first pressed
};
extern DisplacementSettings displacementSettings;

// The commands of the mesh tools, each with the settings its buttons give and the rebuild after it.
void RemoveInsideFacesCommand();  // "Rm ins fac"
void RemoveRedundantVerticesCommand();  // "Rm red ver"
void RemoveUnusedVerticesCommand();  // "Rm unu ver"
void DisplacementCommand();  // "do displ. "
void TriangulationCommand();  // "do triang."
void SetDisplacementKeyCommand();  // "set t. col"
void SetDisplacementDivisorCommand();  // "dsp factor"
// The weld tolerance of a "set ap tol" option 0..6.
float WeldTolerance(int option);

// ---- Status text and statistics ----------------------------------------------------------

// Shows a progress message at (5, 5) of the status strip until ClearStatusStrip.
void ShowStatusText(const char* text);
// Paints the strip above the view black.
void ClearStatusStrip();
// A short note in the strip, over the mode title, until the next status text or for seconds.
void ShowTimedStatusText(const char* text, double seconds);
// The MainLoop's turn of the note: true while it covers the title (drawn again); once its time
// is up the strip is cleared and the result is false.
bool PresentTimedStatusText();
// The status strip as the mesh tools' progress report.
inline Progress StatusProgress() { return {ShowStatusText, ClearStatusStrip}; }

constexpr int STATS_PANEL_WIDTH = 400;
constexpr int STATS_PANEL_HEIGHT = 110;
// The statistics panel's own bitmap, 400x110 top-down.
alignas(16) extern uint32_t StatsBitmap[STATS_PANEL_WIDTH * STATS_PANEL_HEIGHT];
// Draws the unique-edge, face and vertex counts into StatsBitmap and copies it to the window
// under the control panel, at (view width, 250).
void DrawStatsPanel(const SceneMesh& mesh);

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
