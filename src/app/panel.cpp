// The control panel: the 35-button table, its drawing, key and mouse cycling.
#include "app/app.h"
#include "app/editors.h"
#include "scene/fill.h"
#include "scene/vector.h"

ControlPanel controlPanel;

namespace {

constexpr uint32_t PANEL_GREEN = 0x0000FF00;

constexpr uint16_t KEY_F(int n) { return uint16_t(VK_F1_KEY + n - 1); }
constexpr uint16_t KEY_LETTER(char c) { return uint16_t(c); }
// Codes no standard keyboard sends; the rows that carry them are reached by the mouse.
constexpr uint16_t KEY_CODE_16 = 0x16;
constexpr uint16_t KEY_OEM_EE = 0xEE;

const char rotaryOptions[][5] = {"y   ", "x   ", "z   ", "cust"};
const char onOffOptions[][5] = {"on  ", "off "};
const char mappingOptions[][5] = {"p.xy", "p.xz", "p.yz", "sph."};
const char bumpOptions[][5] = {"rand", "tex "};
const char textureOptions[][5] = {"str.", "xor ", "none"};
const char runStopOptions[][5] = {"stop", "run "};
const char objectOptions[][5] = {"file", "hrt ", "tetr"};
const char editMeshOptions[][5] = {"off ", "vert", "face", "edge"};
const char areaColourOptions[][5] = {"whit", "blck"};
const char oneToFourOptions[][5] = {"1   ", "2   ", "3   ", "4   "};
const char bezierOptions[][5] = {"off ", "pot ", "cup ", "spoo"};
const char toleranceOptions[][5] = {"1   ", "2   ", "3   ", "4   ", "5   ", "6   ", "7   "};
const char wholeOrPositiveOptions[][5] = {"whol", "posi"};
const char speedOptions[][5] = {"idle", "full"};
const char longPipeOptions[][5] = {"off ", "edit", "calc"};
const char segmentOptions[][5] = {" 2  ", " 4  ", " 8  ", " 11 "};
const char curveOptions[][5] = {"Bezr", "Bspl"};
const char drawNormalOptions[][5] = {"off ", "tri.", "vert"};
const char offOnOptions[][5] = {"off ", "on  "};

// The mesh tools, changes of the object, with what each reports.
constexpr ObjectChange DISPLACEMENT = {REPORT_MOVED_VERTICES, "no vertex moved"};
constexpr ObjectChange TRIANGULATION = {REPORT_FACES, "no face in the area"};
constexpr ObjectChange UNUSED_VERTICES = {REPORT_VERTICES, "no unused vertices"};
constexpr ObjectChange REDUNDANT_VERTICES = {REPORT_VERTICES, "no redundant vertices"};
constexpr ObjectChange INSIDE_FACES = {REPORT_FACES, "no inside faces"};

// state, rectangle, label, option count, initial option, option labels, command, keys, change.
const PanelButton initialButtons[BUTTON_COUNT] = {
    {0, 2, 2, 85, 20, "rotary    ", 4, 0, rotaryOptions, nullptr, KEY_F(12), 0},
    {0, 2, 22, 85, 40, "mot. blur ", 2, 1, onOffOptions, nullptr, KEY_F(1), 0},
    {0, 2, 42, 85, 60, "zoom in   ", 2, 0, nullptr, ZoomInCommand, KEY_F(3), VK_ADD_KEY},
    {0, 2, 62, 85, 80, "zoom out  ", 2, 0, nullptr, ZoomOutCommand, KEY_F(4), VK_SUBTRACT_KEY},
    {0, 2, 82, 85, 100, "tex. mapp.", 4, 0, mappingOptions, TexMappingCommand, KEY_F(5), 0},
    {0, 2, 102, 85, 120, "ran. light", 2, 0, nullptr, RandomLightCommand, VK_TAB_KEY, 0},
    {0, 2, 122, 85, 140, "dr. model ", 22, 18, nullptr, DrawModelCommand, VK_SPACE_KEY, 0},
    {0, 2, 142, 85, 160, "bumps     ", 2, 0, bumpOptions, BumpsCommand, KEY_F(6), 0},
    {0, 2, 162, 85, 180, "texture   ", 3, 0, textureOptions, TextureCommand, KEY_F(7), 0},
    {0, 2, 182, 85, 200, "save obj. ", 2, 0, nullptr, SaveObjectFilesCommand, KEY_F(8), 0},
    {0, 2, 202, 85, 220, "run / stop", 2, 1, runStopOptions, nullptr, KEY_F(11), 0},
    {0, 2, 222, 85, 240, "          ", 2, 0, nullptr, nullptr, KEY_F(9), 0},
    {0, 130, 2, 212, 20, "do displ. ", 2, 0, nullptr, DisplacementCommand, KEY_LETTER('D'), 0, &DISPLACEMENT},
    {0, 130, 22, 212, 40, "do triang.", 2, 0, nullptr, TriangulationCommand, KEY_LETTER('T'), 0, &TRIANGULATION},
    {0, 130, 42, 212, 60, "cur object", 3, 0, objectOptions, CurrentObjectCommand, KEY_F(2), 0, &NEW_OBJECT},
    {0, 130, 62, 212, 80, "rand. shd.", 255, 0, nullptr, RandomShadowCommand, KEY_LETTER('U'), 0},
    {0, 130, 82, 212, 100, "edit mesh.", 4, 0, editMeshOptions, nullptr, KEY_LETTER('V'), 0},
    {0, 130, 102, 212, 120, "set t.area", 2, 1, onOffOptions, nullptr, KEY_LETTER('W'), 0},
    {0, 130, 122, 212, 140, "set t. col", 2, 0, areaColourOptions, SetDisplacementKeyCommand, KEY_LETTER('C'), 0},
    {0, 130, 142, 212, 160, "dsp factor", 4, 0, oneToFourOptions, SetDisplacementDivisorCommand, KEY_LETTER('F'), 0},
    {0, 130, 162, 212, 180, "bezier sr.", 4, 0, bezierOptions, BezierSurfaceCommand, KEY_LETTER('B'), 0, &NEW_OBJECT},
    {0, 130, 182, 212, 200, "set ap tol", 7, 1, toleranceOptions, nullptr, KEY_LETTER('A'), 0},
    {0, 130, 202, 212, 220, "b.der.edit", 2, 1, onOffOptions, nullptr, KEY_LETTER('E'), 0},
    {0, 130, 222, 212, 240, "t&d wh|pos", 2, 0, wholeOrPositiveOptions, nullptr, KEY_LETTER('F'), 0},
    {0, 258, 2, 340, 20, "speed     ", 2, 0, speedOptions, nullptr, KEY_LETTER('S'), 0},
    {0, 258, 22, 340, 40, "Rm unu ver", 2, 0, nullptr, RemoveUnusedVerticesCommand, KEY_LETTER('H'), 0,
     &UNUSED_VERTICES},
    {0, 258, 42, 340, 60, "Long pipe ", 3, 0, longPipeOptions, LongPipeCommand, KEY_LETTER('P'), 0, &NEW_OBJECT},
    {0, 258, 62, 340, 80, "Lp segs cn", 4, 2, segmentOptions, PipeSegmentsCommand, KEY_LETTER('I'), 0},
    {0, 258, 82, 340, 100, "Lp Bez/Bsp", 2, 0, curveOptions, nullptr, KEY_LETTER('I'), 0},
    {0, 258, 102, 340, 120, "Lp quality", 4, 0, oneToFourOptions, PipeQualityCommand, KEY_LETTER('I'), 0},
    {0, 258, 122, 340, 140, "NextM edit", 2, 1, onOffOptions, ShowAddedObjectPanel, KEY_CODE_16, KEY_LETTER('H')},
    {0, 258, 142, 340, 160, "Rm red ver", 255, 0, nullptr, RemoveRedundantVerticesCommand, KEY_LETTER('Q'), 0,
     &REDUNDANT_VERTICES},
    {0, 258, 162, 340, 180, "Draw norm.", 3, 0, drawNormalOptions, nullptr, KEY_LETTER('O'), 0},
    {0, 258, 182, 340, 200, "Norm. care", 2, 0, offOnOptions, nullptr, KEY_LETTER('R'), 0},
    {0, 258, 202, 340, 220, "Rm ins fac", 255, 0, nullptr, RemoveInsideFacesCommand, KEY_OEM_EE, 0, &INSIDE_FACES},
};

bool ValidRow(int row) { return row >= 0 && row < BUTTON_COUNT; }

// One step of a button, shared by its key and its click: the option wraps at its count and the
// button's command waits for the window procedure.
void CycleRow(ControlPanel& panel, int row)
{
    PanelButton& b = panel.buttons[row];
    b.currentOption = uint8_t(b.currentOption + 1 == b.optionCount ? 0 : b.currentOption + 1);
    panel.pendingRow = int16_t(row);
}

}  // namespace

void ResetControlPanel(ControlPanel& panel)
{
    for (int row = 0; row < BUTTON_COUNT; ++row) panel.buttons[row] = initialButtons[row];
    panel.pendingRow = NO_PENDING_ROW;
}

void DrawControlPanel(ControlPanel& panel)
{
    FillWords(panel.panelBitmap, PANEL_WIDTH * PANEL_HEIGHT, 0);
    for (const PanelButton& b : panel.buttons) {
        DrawRectangleOutline(panel.panelBitmap, PANEL_WIDTH, b.x1, b.y1, b.x2, b.y2, PANEL_GREEN);
        DrawText(panel.panelBitmap, PANEL_WIDTH, PANEL_HEIGHT, b.x1 + 3, b.y1, b.label);
        if (b.optionLabels && b.currentOption < b.optionCount)
            DrawText(panel.panelBitmap, PANEL_WIDTH, PANEL_HEIGHT, b.x1 + 93, b.y1, b.optionLabels[b.currentOption]);
    }
}

bool CycleButtonByKey(ControlPanel& panel, uint16_t key)
{
    // 0 marks an absent key in the table, so it is never a key of its own.
    if (key == 0) return false;
    // Table order decides: a key shared by several rows reaches only the first of them.
    for (int row = 0; row < BUTTON_COUNT; ++row) {
        const PanelButton& b = panel.buttons[row];
        if (b.key1 == key || b.key2 == key) {
            CycleRow(panel, row);
            DrawControlPanel(panel);
            return true;
        }
    }
    return false;
}

int PanelHitTest(const ControlPanel& panel, int16_t x, int16_t y)
{
    // Signed 16-bit throughout, as the window reports positions: a point left of the window
    // has a negative x and stays outside the panel.
    const int16_t fromRight = int16_t(x - int16_t(screenLayout.screenWidth));
    if (fromRight < -PANEL_WIDTH || y > PANEL_HEIGHT) return -1;
    const int16_t px = int16_t(fromRight + PANEL_WIDTH);
    for (int row = 0; row < BUTTON_COUNT; ++row) {
        const PanelButton& b = panel.buttons[row];
        // Half-open rectangles: neighbouring buttons never share a pixel.
        if (int16_t(b.x1) <= px && px < int16_t(b.x2) && int16_t(b.y1) <= y && y < int16_t(b.y2)) return row;
    }
    return -1;
}

void PressButton(ControlPanel& panel, int row)
{
    if (!ValidRow(row)) return;
    PanelButton& b = panel.buttons[row];
    DrawRectangleOutline(panel.panelBitmap, PANEL_WIDTH, b.x1 + 2, b.y1 + 2, b.x2 - 2, b.y2 - 2, PANEL_GREEN);
    b.state = 1;
    // The highlight shows at once, not a frame later.
    PlatformCopyPixels(panel.panelBitmap, PANEL_WIDTH, PANEL_HEIGHT, screenLayout.screenWidth - PANEL_WIDTH, 0);
}

void ReleaseButton(ControlPanel& panel, int row)
{
    // Only a button pressed earlier reacts; one pressed and released elsewhere stays pressed
    // until a release over it.
    if (ValidRow(row) && panel.buttons[row].state == 1) {
        panel.buttons[row].state = 0;
        CycleRow(panel, row);
    }
    DrawControlPanel(panel);
}
