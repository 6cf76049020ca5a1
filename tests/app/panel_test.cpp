// The control panel table, its keys, hit tests, press and release, and the added-object panel.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "render/render.h"

namespace {

// Pixels are compared whole, so the unused top byte must be zero as well as red and blue.
constexpr uint32_t GREEN = 0x0000FF00;

// One row of the control panel as the test expects it. An empty options list means the button must
// have a null optionLabels pointer, and a key2 of 0 means there is no second key.
struct ExpectedRow {
    const char* label;
    int x1, y1, x2, y2;
    int optionCount, initial;
    std::vector<std::string> options;
    uint16_t key1, key2;
};

// Labels are padded with blanks to four characters. EXPECT_STREQ compares the padding too, so a
// trimmed label would fail.
const std::vector<std::string> ONE_TO_FOUR = {"1   ", "2   ", "3   ", "4   "};
// Option 0 is "on  " here, so an initial value of 1 means off. The "Norm. care" row lists the two
// words the other way round and therefore needs its own list.
const std::vector<std::string> ON_OFF = {"on  ", "off "};

// The position in this list is the row number that the BUTTON_ constants index, so the order
// matters. Buttons are 18 pixels high, 20 apart, in columns starting at x = 2, 130 and 258. Some
// keys are listed more than once: 'F' in rows 19 and 23, 'I' in rows 27 to 29, and 'H' as key1 of
// row 25 and key2 of row 30.
const ExpectedRow EXPECTED[BUTTON_COUNT] = {
    {"rotary    ", 2, 2, 85, 20, 4, 0, {"y   ", "x   ", "z   ", "cust"}, 0x7B, 0},
    {"mot. blur ", 2, 22, 85, 40, 2, 1, ON_OFF, 0x70, 0},
    {"zoom in   ", 2, 42, 85, 60, 2, 0, {}, 0x72, 0x6B},
    {"zoom out  ", 2, 62, 85, 80, 2, 0, {}, 0x73, 0x6D},
    {"tex. mapp.", 2, 82, 85, 100, 4, 0, {"p.xy", "p.xz", "p.yz", "sph."}, 0x74, 0},
    {"ran. light", 2, 102, 85, 120, 2, 0, {}, 0x09, 0},
    {"dr. model ", 2, 122, 85, 140, 22, 18, {}, 0x20, 0},
    {"bumps     ", 2, 142, 85, 160, 2, 0, {"rand", "tex "}, 0x75, 0},
    {"texture   ", 2, 162, 85, 180, 3, 0, {"str.", "xor ", "none"}, 0x76, 0},
    {"save obj. ", 2, 182, 85, 200, 2, 0, {}, 0x77, 0},
    {"run / stop", 2, 202, 85, 220, 2, 1, {"stop", "run "}, 0x7A, 0},
    {"          ", 2, 222, 85, 240, 2, 0, {}, 0x78, 0},
    {"do displ. ", 130, 2, 212, 20, 2, 0, {}, 'D', 0},
    {"do triang.", 130, 22, 212, 40, 2, 0, {}, 'T', 0},
    {"cur object", 130, 42, 212, 60, 3, 0, {"file", "hrt ", "tetr"}, 0x71, 0},
    {"rand. shd.", 130, 62, 212, 80, 255, 0, {}, 'U', 0},
    {"edit mesh.", 130, 82, 212, 100, 4, 0, {"off ", "vert", "face", "edge"}, 'V', 0},
    {"set t.area", 130, 102, 212, 120, 2, 1, ON_OFF, 'W', 0},
    {"set t. col", 130, 122, 212, 140, 2, 0, {"whit", "blck"}, 'C', 0},
    {"dsp factor", 130, 142, 212, 160, 4, 0, ONE_TO_FOUR, 'F', 0},
    {"bezier sr.", 130, 162, 212, 180, 4, 0, {"off ", "pot ", "cup ", "spoo"}, 'B', 0},
    {"set ap tol", 130, 182, 212, 200, 7, 1, {"1   ", "2   ", "3   ", "4   ", "5   ", "6   ", "7   "}, 'A', 0},
    {"b.der.edit", 130, 202, 212, 220, 2, 1, ON_OFF, 'E', 0},
    {"t&d wh|pos", 130, 222, 212, 240, 2, 0, {"whol", "posi"}, 'F', 0},
    {"speed     ", 258, 2, 340, 20, 2, 0, {"idle", "full"}, 'S', 0},
    {"Rm unu ver", 258, 22, 340, 40, 2, 0, {}, 'H', 0},
    {"Long pipe ", 258, 42, 340, 60, 3, 0, {"off ", "edit", "calc"}, 'P', 0},
    {"Lp segs cn", 258, 62, 340, 80, 4, 2, {" 2  ", " 4  ", " 8  ", " 11 "}, 'I', 0},
    {"Lp Bez/Bsp", 258, 82, 340, 100, 2, 0, {"Bezr", "Bspl"}, 'I', 0},
    {"Lp quality", 258, 102, 340, 120, 4, 0, ONE_TO_FOUR, 'I', 0},
    {"NextM edit", 258, 122, 340, 140, 2, 1, ON_OFF, 0x16, 'H'},
    {"Rm red ver", 258, 142, 340, 160, 255, 0, {}, 'Q', 0},
    {"Draw norm.", 258, 162, 340, 180, 3, 0, {"off ", "tri.", "vert"}, 'O', 0},
    {"Norm. care", 258, 182, 340, 200, 2, 0, {"off ", "on  "}, 'R', 0},
    {"Rm ins fac", 258, 202, 340, 220, 255, 0, {}, 0xEE, 0},
};

// Gives each test a fresh window and a panel that has been reset and drawn once. Presses are
// checked both in the panel's own bitmap and in the window picture, which is why a window is
// needed at all.
class PanelTest : public testing::Test {
protected:
    std::unique_ptr<ControlPanel> panel = std::make_unique<ControlPanel>();
    // Window x of the panel's left edge. Hit tests take window coordinates while the table uses
    // panel coordinates, so tests add this to x. Nothing is added to y, because the panel starts
    // at the window's top row.
    int panelLeft = 0;

    void SetUp() override
    {
        // A failed ASSERT here leaves SetUp at once and googletest skips the test body, but
        // TearDown still runs.
        ASSERT_TRUE(PlatformInit(true));
        // Must come before panelLeft is worked out, which reads screenLayout.
        ComputeLayout(1920, 1080);
        ASSERT_TRUE(PlatformCreateWindow(1920, 1110, "panel test"));
        panelLeft = screenLayout.screenWidth - PANEL_WIDTH;
        ResetControlPanel(*panel);
        // Tests that read pixels without drawing first rely on this picture.
        DrawControlPanel(*panel);
    }
    void TearDown() override { PlatformShutdown(); }

    // Copies the current option of every row. Comparing the whole copy shows that the intended row
    // changed and also that no other row did.
    std::vector<int> Options() const
    {
        std::vector<int> v;
        for (const PanelButton& b : panel->buttons) v.push_back(b.currentOption);
        return v;
    }
    // Rows are stored one after another, PANEL_WIDTH pixels each. There is no range check, so
    // callers must stay inside the panel.
    uint32_t PanelPixel(int x, int y) const { return panel->panelBitmap[y * PANEL_WIDTH + x]; }
    // Press at one panel point and release at another, as the window procedure does.
    void Click(int pressX, int pressY, int releaseX, int releaseY)
    {
        PressButton(*panel, PanelHitTest(*panel, int16_t(panelLeft + pressX), int16_t(pressY)));
        ReleaseButton(*panel, PanelHitTest(*panel, int16_t(panelLeft + releaseX), int16_t(releaseY)));
    }
};

}  // namespace

TEST_F(PanelTest, TableStartsAsListed)
{
    for (int row = 0; row < BUTTON_COUNT; ++row) {
        const PanelButton& b = panel->buttons[row];
        const ExpectedRow& e = EXPECTED[row];
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_STREQ(b.label, e.label);
        EXPECT_EQ(b.state, 0);
        EXPECT_EQ(b.x1, e.x1);
        EXPECT_EQ(b.y1, e.y1);
        EXPECT_EQ(b.x2, e.x2);
        EXPECT_EQ(b.y2, e.y2);
        EXPECT_EQ(b.optionCount, e.optionCount);
        EXPECT_EQ(b.currentOption, e.initial);
        // The rows whose option is only read where it is used have no command of their own.
        static const std::set<int> withoutCommand = {0, 1, 10, 11, 16, 17, 21, 22, 23, 24, 28, 32, 33};
        // Checks both directions: a listed row must have no command, and a row not listed must
        // have one.
        EXPECT_EQ(b.command == nullptr, withoutCommand.count(row) == 1);
        EXPECT_EQ(b.key1, e.key1);
        EXPECT_EQ(b.key2, e.key2);
        // ASSERT rather than EXPECT, because the loop below would otherwise read labels through a
        // null pointer.
        ASSERT_EQ(b.optionLabels != nullptr, !e.options.empty());
        if (!e.options.empty()) {
            // Keeps the loop below from running past the end of the expected list when a row is
            // edited in one place only.
            ASSERT_EQ(int(e.options.size()), e.optionCount);
            for (int i = 0; i < e.optionCount; ++i) EXPECT_STREQ(b.optionLabels[i], e.options[i].c_str());
        }
    }
    EXPECT_EQ(panel->pendingRow, NO_PENDING_ROW);
}

// Where several rows share a key, the lowest row wins: 'F' reaches row 19 and not 23, and 'H'
// reaches row 25 although row 30 has it as key2. Key 0 must reach nothing, even though most rows
// store 0 as their key2.
TEST_F(PanelTest, KeysReachOnlyTheFirstMatchingRow)
{
    struct Case {
        uint16_t key;
        int row;  // -1: no row
    };
    const Case cases[] = {
        {'F', BUTTON_DISPLACEMENT_FACTOR},
        {'I', BUTTON_PIPE_SEGMENTS},
        {'H', BUTTON_REMOVE_UNUSED},
        {VK_SPACE_KEY, BUTTON_DRAW_MODEL},
        {VK_ADD_KEY, BUTTON_ZOOM_IN},
        {VK_SUBTRACT_KEY, BUTTON_ZOOM_OUT},
        {0x7B, BUTTON_ROTARY},
        {0x16, BUTTON_NEXT_OBJECT_EDIT},
        {0xEE, BUTTON_REMOVE_INSIDE},
        {'M', -1},
        {'Z', -1},
        {0, -1},
    };
    for (const Case& c : cases) {
        // Starts each case from the initial options, so that an earlier key's change or pending
        // row cannot leak into this one.
        ResetControlPanel(*panel);
        std::vector<int> expected = Options();
        if (c.row >= 0) {
            const PanelButton& b = panel->buttons[c.row];
            // The option after the last is 0 again. Key 0x16 finds option 1 of 2 and gives (1 + 1)
            // % 2 = 0; Space finds 18 of 22 and gives 19.
            expected[c.row] = (b.currentOption + 1) % b.optionCount;
        }
        EXPECT_EQ(CycleButtonByKey(*panel, c.key), c.row >= 0) << "key " << c.key;
        EXPECT_EQ(Options(), expected) << "key " << c.key;
        EXPECT_EQ(panel->pendingRow, c.row >= 0 ? c.row : NO_PENDING_ROW) << "key " << c.key;
    }
}

TEST_F(PanelTest, SpaceCyclesAllModesBackToTheFirst)
{
    std::vector<int> seen;
    for (int i = 0; i < 22; ++i) {
        CycleButtonByKey(*panel, VK_SPACE_KEY);
        seen.push_back(panel->buttons[BUTTON_DRAW_MODEL].currentOption);
    }
    // The mode starts at 18, so three presses reach 21, the fourth wraps to 0 and the remaining
    // ones count up to 18: 3 + 19 = 22 presses.
    std::vector<int> expected = {19, 20, 21};
    for (int m = 0; m <= 18; ++m) expected.push_back(m);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(panel->pendingRow, BUTTON_DRAW_MODEL);
}

// The left and top edges belong to a button, the right and bottom edges do not. With x from 2 to
// 85, x = 84 hits and x = 85 misses; y = 20 and 21 fall in the gap before the next button at 22.
TEST_F(PanelTest, HitTestUsesHalfOpenRectangles)
{
    struct Case {
        int x, y;  // window point relative to the panel's left edge
        int row;
    };
    const Case cases[] = {
        {84, 10, BUTTON_ROTARY},
        {85, 10, -1},
        {2, 2, BUTTON_ROTARY},
        {1, 2, -1},
        {2, 1, -1},
        {10, 21, -1},
        {10, 22, BUTTON_MOTION_BLUR},
        {211, 239, BUTTON_WHOLE_OR_POSITIVE},
        {212, 239, -1},
        {258, 202, BUTTON_REMOVE_INSIDE},
        {339, 219, BUTTON_REMOVE_INSIDE},
        {339, 220, -1},
        {-1, 10, -1},
        {400, 10, -1},
        {10, -5, -1},
        {10, 251, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelHitTest(*panel, int16_t(panelLeft + c.x), int16_t(c.y)), c.row) << c.x << "," << c.y;
    // Far left of the window the difference goes below -400 and nothing is hit.
    EXPECT_EQ(PanelHitTest(*panel, 5, 10), -1);
}

TEST_F(PanelTest, PressHighlightsAtOnceAndReleaseOverTheSameButtonCycles)
{
    const PanelButton& speed = panel->buttons[BUTTON_SPEED];
    PressButton(*panel, BUTTON_SPEED);
    EXPECT_EQ(speed.state, 1);
    // This point is inside the frame but left of the label, which starts at x1 + 3, so neither can
    // colour it and green must come from the highlight.
    EXPECT_EQ(PanelPixel(speed.x1 + 2, speed.y1 + 2), GREEN);
    int w = 0, h = 0;
    const uint32_t* window = PlatformWindowPicture(&w, &h);
    ASSERT_NE(window, nullptr);
    // The same point in the window picture, whose rows are w pixels wide. It shows that the press
    // reached the window without a further drawing call.
    EXPECT_EQ(window[(speed.y1 + 2) * w + panelLeft + speed.x1 + 2], GREEN);
    // A press alone requests no command; the row becomes pending on release.
    EXPECT_EQ(panel->pendingRow, NO_PENDING_ROW);

    ReleaseButton(*panel, BUTTON_SPEED);
    EXPECT_EQ(speed.state, 0);
    EXPECT_EQ(speed.currentOption, 1);
    EXPECT_EQ(panel->pendingRow, BUTTON_SPEED);
    EXPECT_EQ(PanelPixel(speed.x1 + 2, speed.y1 + 2), 0u);
}

// The pressed state belongs to the button and is cleared by a release over that same button,
// whatever was pressed in between. Two buttons can therefore be in the pressed state at once.
TEST_F(PanelTest, ReleaseElsewhereKeepsThePressUntilAReleaseOverIt)
{
    const std::vector<int> initial = Options();
    // Press "speed     ", release over "run / stop": nothing cycles, "speed     " stays pressed.
    Click(260, 5, 5, 205);
    EXPECT_EQ(Options(), initial);
    EXPECT_EQ(panel->pendingRow, NO_PENDING_ROW);
    EXPECT_EQ(panel->buttons[BUTTON_SPEED].state, 1);

    // A later press on "rotary    " and release over "speed     " cycles "speed     ".
    Click(5, 5, 260, 5);
    std::vector<int> expected = initial;
    expected[BUTTON_SPEED] = 1;
    EXPECT_EQ(Options(), expected);
    EXPECT_EQ(panel->pendingRow, BUTTON_SPEED);
    EXPECT_EQ(panel->buttons[BUTTON_SPEED].state, 0);
    EXPECT_EQ(panel->buttons[BUTTON_ROTARY].state, 1);

    // Between two buttons: no command, but the panel is redrawn without the highlight.
    panel->pendingRow = NO_PENDING_ROW;
    PressButton(*panel, BUTTON_TEXTURE);
    ReleaseButton(*panel, PanelHitTest(*panel, int16_t(panelLeft + 10), 21));
    EXPECT_EQ(panel->pendingRow, NO_PENDING_ROW);
    EXPECT_EQ(PanelPixel(panel->buttons[BUTTON_TEXTURE].x1 + 2, panel->buttons[BUTTON_TEXTURE].y1 + 2), 0u);
}

TEST_F(PanelTest, DrawnPanelShowsFramesLabelsAndCurrentOptions)
{
    // The white pixels of a box must be those of the text alone drawn at that place; the
    // frames may cross the box but are green.
    auto textMatches = [&](int x, int y, const char* text) {
        std::vector<uint32_t> ref(PANEL_WIDTH * PANEL_HEIGHT, 0);
        DrawText(ref.data(), PANEL_WIDTH, PANEL_HEIGHT, x, y, text);
        for (int py = y; py < y + 16; ++py)
            for (int px = x; px < x + 8 * int(std::string(text).size()); ++px)
                if ((PanelPixel(px, py) == 0x00FFFFFF) != (ref[py * PANEL_WIDTH + px] == 0x00FFFFFF)) return false;
        return true;
    };
    const PanelButton& rotary = panel->buttons[BUTTON_ROTARY];
    EXPECT_EQ(PanelPixel(rotary.x1, rotary.y1), GREEN);
    // The frame includes the corner (x2, y2), although a hit test at x2 or y2 already misses the
    // button.
    EXPECT_EQ(PanelPixel(rotary.x2, rotary.y2), GREEN);
    EXPECT_EQ(PanelPixel(rotary.x1 + 1, rotary.y1 + 1), 0u);
    EXPECT_TRUE(textMatches(rotary.x1 + 3, rotary.y1, "rotary    "));
    // The option text stands outside the frame: for this row it starts at 2 + 93 = 95, while the
    // frame ends at 85.
    EXPECT_TRUE(textMatches(rotary.x1 + 93, rotary.y1, "y   "));
    // No drawing call follows, so the new option text also shows that cycling redraws the panel.
    CycleButtonByKey(*panel, VK_F12_KEY);
    EXPECT_TRUE(textMatches(rotary.x1 + 93, rotary.y1, "x   "));
    // A button without option labels leaves the option place dark.
    const PanelButton& zoom = panel->buttons[BUTTON_ZOOM_IN];
    // Covers the place of a four-character option, 4 * 8 = 32 pixels wide, from x1 + 93 up to x1 +
    // 125.
    for (int y = zoom.y1 + 1; y < zoom.y1 + 16; ++y)
        for (int x = zoom.x1 + 93; x < zoom.x1 + 125; ++x) EXPECT_EQ(PanelPixel(x, y), 0u) << x << "," << y;
}

// Draws into the panel's bitmap without opening a window. The handles are placed from the global
// viewTransform, so each test changes shared state that has to be put back.
class AddedObjectPanelTest : public testing::Test {
protected:
    std::unique_ptr<ControlPanel> panel = std::make_unique<ControlPanel>();
    // Copied when the fixture is constructed, before a test changes anything, and restored in
    // TearDown so that later tests see the old values.
    ViewTransform saved = viewTransform;
    // Window position of the added-object panel's top left corner; Hit adds it to panel
    // coordinates.
    int left = 0, top = 0;

    void SetUp() override
    {
        ComputeLayout(1920, 1080);
        left = screenLayout.screenWidth - 400;
        top = screenLayout.screenHeight - 500;
    }
    void TearDown() override { viewTransform = saved; }

    uint32_t Pixel(int x, int y) const { return panel->addedObjectBitmap[y * ADDED_PANEL_SIZE + x]; }
    int Hit(int x, int y) const { return AddedObjectPanelHit(*panel, int16_t(left + x), int16_t(top + y)); }
};

// Handle 1 follows offsets 0 and 1, handle 2 follows offset 2 along the left edge, and handle 3
// follows the scale near the right edge. Each top is 2 less than its value, as in 300 giving 298,
// while handle 1's left is 5 less than its offset: 200 gives 195.
TEST_F(AddedObjectPanelTest, HandlesAreSquaresWithTheirNumberInTheTopByte)
{
    viewTransform.addedObjectOffset[0] = 200;
    viewTransform.addedObjectOffset[1] = 100;
    viewTransform.addedObjectOffset[2] = 300;
    viewTransform.addedObjectScale = 50;
    DrawAddedObjectPanel(*panel);
    struct Handle {
        int number, left, top;  // the square covers left..left+4, top..top+4
        uint32_t colour;
    };
    const Handle handles[] = {{1, 195, 98, 0x0000FFFF}, {2, 0, 298, 0x00FF00FF}, {3, 385, 48, 0x00FFFF00}};
    int handlePixels = 0;
    for (int y = 0; y < ADDED_PANEL_SIZE; ++y)
        for (int x = 0; x < ADDED_PANEL_SIZE; ++x) {
            // A top byte of 0xFF marks the background, where no handle is.
            uint32_t expected = 0xFF1F1F1F;
            for (const Handle& h : handles)
                if (x >= h.left && x <= h.left + 4 && y >= h.top && y <= h.top + 4)
                    expected = (uint32_t(h.number) << 24) | h.colour;
            if (Pixel(x, y) != expected) {
                ADD_FAILURE() << "pixel " << x << "," << y;
                // Stops at the first wrong pixel; a shifted picture would otherwise report a great
                // many.
                return;
            }
            handlePixels += expected != 0xFF1F1F1F;
        }
    // Three squares of 5 by 5 pixels: the total also shows that they do not overlap or leave the
    // panel.
    EXPECT_EQ(handlePixels, 75);

    struct Probe {
        int x, y, handle;
    };
    // Opposite corners of handle 1 hit, but (200, 100), the offset itself, misses because the
    // square ends at x = 199. Points just outside the panel, such as x = -1 or x = 400, must give
    // 0 and not a pixel of a neighbouring row.
    const Probe probes[] = {{195, 98, 1}, {199, 102, 1}, {200, 100, 0}, {194, 100, 0}, {0, 300, 2},
                            {389, 50, 3}, {390, 50, 0},  {-1, 300, 0},  {400, 50, 0},  {10, 400, 0}};
    for (const Probe& p : probes) EXPECT_EQ(Hit(p.x, p.y), p.handle) << p.x << "," << p.y;
}

TEST_F(AddedObjectPanelTest, HandlesClampToThePanelButKeepTheirValues)
{
    struct Case {
        int16_t x, y;
        int left, top;
    };
    // The expected squares match an offset limited to 5..395 before 5 is taken from x and 2 from
    // y. So 0 gives left 0 and top 3, and 1000 gives left 390 and top 393.
    const Case cases[] = {{0, 0, 0, 3}, {-300, 1000, 0, 393}, {395, 395, 390, 393}, {1000, -50, 390, 3}};
    // The other two handles stay well away from the corners.
    viewTransform.addedObjectOffset[2] = 200;
    viewTransform.addedObjectScale = 200;
    for (const Case& c : cases) {
        viewTransform.addedObjectOffset[0] = c.x;
        viewTransform.addedObjectOffset[1] = c.y;
        DrawAddedObjectPanel(*panel);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Looks one pixel beyond the square on each side, so a handle that is too large or shifted
        // fails too.
        for (int y = c.top - 1; y <= c.top + 5; ++y)
            for (int x = c.left - 1; x <= c.left + 5; ++x) {
                // Near the edges that border falls off the panel, where Pixel would read a
                // neighbouring row or outside the bitmap.
                if (x < 0 || x >= 400 || y < 0 || y >= 400) continue;
                const bool inside = x >= c.left && x <= c.left + 4 && y >= c.top && y <= c.top + 4;
                EXPECT_EQ(Pixel(x, y) >> 24, inside ? 1u : 0xFFu) << x << "," << y;
            }
        // The limit applies to the drawing alone: an offset of 1000 is still 1000 afterwards.
        EXPECT_EQ(viewTransform.addedObjectOffset[0], c.x);
        EXPECT_EQ(viewTransform.addedObjectOffset[1], c.y);
    }
}
