// The table of keys and buttons: true to the panel and the manual page, and its overlay in the
// window, shown and hidden by F10 and Escape without touching the picture underneath.
#include "app/help.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "picture_files.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Trimmed(const char* label)
{
    std::string text = label;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? "(blank)" : text;
}

// The names the table gives the keys of the button table.
std::string KeyName(uint16_t key)
{
    if (key >= VK_F1_KEY && key <= VK_F12_KEY) {
        std::string name = std::to_string(key - VK_F1_KEY + 1);
        name.insert(name.begin(), 'F');
        return name;
    }
    switch (key) {
    case VK_TAB_KEY: return "Tab";
    case VK_SPACE_KEY: return "Space";
    case VK_ADD_KEY: return "keypad +";
    case VK_SUBTRACT_KEY: return "keypad -";
    default: break;
    }
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
    return "";  // a code no standard keyboard sends
}

TEST(HelpTable, FollowsThePanelRowByRow)
{
    ResetControlPanel(controlPanel);
    int next = 0;
    for (int row = 0; row < BUTTON_COUNT; ++row) {
        const PanelButton& button = controlPanel.buttons[row];
        while (next < HELP_ROW_COUNT && (!HELP_ROWS[next].keys || Trimmed(button.label) != HELP_ROWS[next].button))
            ++next;
        ASSERT_LT(next, HELP_ROW_COUNT) << "no row, in the panel's order, for " << button.label;
        const std::string keys = HELP_ROWS[next].keys;
        // A key is listed where it reaches the button: the first row with that key takes it.
        bool reached = false;
        for (uint16_t key : {button.key1, button.key2}) {
            if (key == 0 || KeyName(key).empty()) continue;
            int first = 0;
            while (controlPanel.buttons[first].key1 != key && controlPanel.buttons[first].key2 != key) ++first;
            if (first != row) continue;
            reached = true;
            EXPECT_NE(keys.find(KeyName(key)), std::string::npos) << button.label << " " << KeyName(key);
        }
        if (!reached) {
            EXPECT_EQ(keys, "mouse") << button.label;
        }
    }
    // Every line fits the overlay's columns.
    for (const std::string& line : HelpLines()) EXPECT_LE(line.size(), 58u) << line;
}

TEST(HelpTable, TheManualPageListsEveryRow)
{
    const std::string page = ReadText(QUORVANE_SAMPLES "/../data/quorvane.1.in");
    ASSERT_FALSE(page.empty());
    for (int i = 0; i < HELP_ROW_COUNT; ++i) {
        const HelpRow& row = HELP_ROWS[i];
        if (!row.keys) continue;
        EXPECT_NE(page.find(std::string(".B ") + row.keys + "\n"), std::string::npos) << row.keys;
        EXPECT_NE(page.find(row.meaning), std::string::npos) << row.meaning;
        if (*row.button) {
            EXPECT_NE(page.find(std::string("\\fB") + row.button + "\\fR"), std::string::npos) << row.button;
        }
    }
}

// Runs the program headless on the sample city with the script on a screen of that size, in a
// temporary folder where the script's pictures land.
class HelpOverlayTest : public testing::TestWithParam<std::pair<int, int>> {
protected:
    TempFolder folder{"quorvane-help"};
    const fs::path& dir = folder.path;

    int Run(const std::string& script)
    {
        std::ofstream(dir / "script.txt") << script;
        const auto [width, height] = GetParam();
        const std::string command = "cd '" + dir.string() + "' && '" QUORVANE_BINARY "' --headless --screen " +
            std::to_string(width) + "x" + std::to_string(height) + " --script script.txt '" QUORVANE_SAMPLES
            "/city.3ds' > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Picture Read(const char* name)
    {
        Picture picture;
        EXPECT_TRUE(ReadPng(dir / name, &picture)) << name;
        return picture;
    }
};

TEST_P(HelpOverlayTest, ShowsOverTheViewAndHidesWithoutATrace)
{
    // The same turns twice, once with F10 and Escape between them: a turn presents, then takes
    // one message, so the overlay shows from the fifth turn on and is gone again in the seventh.
    ASSERT_EQ(Run("frames 3\nframes 2\nshot plain.png\nview plain-view.png\nframes 2\nshot plain-after.png\n"), 0);
    ASSERT_EQ(Run("frames 3\nkey F10\nframes 2\nshot help.png\nview help-view.png\n"
                  "key Escape\nframes 2\nshot after.png\nkey Escape\nframes 2\nshot quit.png\n"),
              0);
    // Escape while the help shows only hides it; the second one quits before the last shot.
    EXPECT_FALSE(fs::exists(dir / "quit.png"));

    // The overlay as the program lays it out for this screen.
    const auto [width, height] = GetParam();
    ComputeLayout(width, height);
    helpOverlay = HelpOverlay{};
    ASSERT_TRUE(HelpOverlayKey(HELP_KEY));
    const HelpOverlay overlay = helpOverlay;
    helpOverlay = HelpOverlay{};
    ASSERT_TRUE(overlay.shown);
    EXPECT_GE(overlay.y, 30);
    EXPECT_LE(overlay.y + overlay.height, 30 + screenLayout.viewHeight);

    const Picture plain = Read("plain.png"), help = Read("help.png");
    ASSERT_EQ(help.width, plain.width);
    ASSERT_EQ(help.height, plain.height);
    int inside = 0, outside = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const int ox = x - overlay.x, oy = y - overlay.y;
            if (ox >= 0 && ox < overlay.width && oy >= 0 && oy < overlay.height)
                inside += help.At(x, y) != overlay.bitmap[size_t(oy) * overlay.width + ox];
            else
                outside += help.At(x, y) != plain.At(x, y);
        }
    EXPECT_EQ(inside, 0) << "pixels of the overlay not as laid out";
    EXPECT_EQ(outside, 0) << "pixels around the overlay changed";
    EXPECT_EQ(Read("help-view.png").pixels, Read("plain-view.png").pixels) << "the overlay reached the view's picture";
    EXPECT_EQ(Read("after.png").pixels, Read("plain-after.png").pixels) << "the hidden overlay left a trace";
}

// A large screen holds the table in one column over the view; the smallest needs two, which
// reach over the panel and the statistics.
INSTANTIATE_TEST_SUITE_P(Screens, HelpOverlayTest, testing::Values(std::make_pair(1920, 1080), std::make_pair(800, 600)));

}  // namespace
