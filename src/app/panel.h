// The control panel's button table and the added-object panel.
#pragma once

#include <cstdint>

#include "app/layout.h"
#include "render/render.h"

// ---- Control panel -----------------------------------------------------------------------

// What a mesh tool's note in the strip counts after it ran.
enum ToolReport : uint8_t { REPORT_NONE, REPORT_VERTICES, REPORT_FACES, REPORT_MOVED_VERTICES };
// A command that changes the object: it becomes a step of the history, and a mesh tool says in
// the strip what it did.
struct ObjectChange {
    ToolReport report;
    const char* unchanged;  // the note of a tool that changed nothing ("no unused vertices")
};
// A new object in place of the old (a generator, a file): a step of the history, with no report.
constexpr ObjectChange NEW_OBJECT = {REPORT_NONE, nullptr};

struct PanelButton {
    uint16_t state;  // 1 while pressed
    uint16_t x1, y1, x2, y2;
    char label[11];
    uint8_t optionCount;
    uint8_t currentOption;
    const char (*optionLabels)[5];  // optionCount labels, or null
    void (*command)();  // carried out when the button is cycled; null: its option is read where it is used
    uint16_t key1, key2;  // virtual-key codes, 0 = none
    const ObjectChange* change = nullptr;  // null: the command leaves the object as it is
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

constexpr int16_t NO_PENDING_ROW = -1;

struct ControlPanel {
    PanelButton buttons[BUTTON_COUNT];
    int16_t pendingRow;  // the cycled row whose command waits, NO_PENDING_ROW when none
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
// First row whose key1 or key2 is the code; cycles it and leaves its command pending. False if none.
bool CycleButtonByKey(ControlPanel& panel, uint16_t key);
// The row under window point (x, y), or -1.
int PanelHitTest(const ControlPanel& panel, int16_t x, int16_t y);
void PressButton(ControlPanel& panel, int row);
void ReleaseButton(ControlPanel& panel, int row);  // row may be -1
void DrawAddedObjectPanel(ControlPanel& panel);
// The added-object panel's handles, numbered as its hit map numbers them.
enum AddedPanelHandle { HANDLE_NONE, HANDLE_OFFSET_XY, HANDLE_OFFSET_Z, HANDLE_SCALE };
// The handle under window point (x, y), or HANDLE_NONE.
int AddedObjectPanelHit(const ControlPanel& panel, int16_t x, int16_t y);
// Draws the added-object panel and copies it to the window.
void ShowAddedObjectPanel();
