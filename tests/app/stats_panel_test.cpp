// The statistics panel under the control panel: the mesh counts under their labels.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"

namespace {

// The layout is computed before the window is made, and the window is 30 rows taller than the 768
// given to the layout.
class StatsPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        ComputeLayout(1366, 768);
        ASSERT_TRUE(PlatformCreateWindow(1366, 798, "stats test"));
    }
    void TearDown() override { PlatformShutdown(); }
};

// Six lines 17 pixels apart at x = 5, white on black, copied under the control panel.
TEST_F(StatsPanelTest, CountsUnderTheirLabels)
{
    struct PanelCase {
        uint32_t edges, faces, vertices;
        const char* text[3];
    };
    // The second case takes the largest 32-bit count, which would print as -1 if it were handled
    // as signed.
    const PanelCase cases[] = {
        {6, 4, 4, {"6", "4", "4"}},
        {0, 123456, 4294967295u, {"0", "123456", "4294967295"}},
    };
    for (const PanelCase& k : cases) {
        // Only the counts are set, as the panel needs no vertex or face arrays.
        SceneMesh mesh;
        mesh.edgeCount = k.edges;
        mesh.faceCount = k.faces;
        mesh.vertexCount = k.vertices;
        DrawStatsPanel(mesh);

        std::vector<uint32_t> want(STATS_PANEL_WIDTH * STATS_PANEL_HEIGHT, 0);
        const char* labels[3] = {"Unique edges:", "Faces:", "Vertices:"};
        // Labels start at rows 2, 36 and 70 and counts at 19, 53 and 87, which gives the step of
        // 17.
        for (int line = 0; line < 3; ++line) {
            DrawText(want.data(), STATS_PANEL_WIDTH, STATS_PANEL_HEIGHT, 5, 2 + 34 * line, labels[line]);
            DrawText(want.data(), STATS_PANEL_WIDTH, STATS_PANEL_HEIGHT, 5, 19 + 34 * line, k.text[line]);
        }
        // Comparing the whole bitmap also catches digits left over from the case before.
        EXPECT_EQ(std::vector<uint32_t>(StatsBitmap, StatsBitmap + want.size()), want);
        // Every one of the six lines has ink in its own 16 rows.
        for (int line = 0; line < 6; ++line) {
            // The expected picture comes from DrawText too, so if that drew nothing both would
            // match; counting white pixels rules this out.
            int white = 0;
            for (int y = 2 + 17 * line; y < 18 + 17 * line; ++y)
                for (int x = 0; x < STATS_PANEL_WIDTH; ++x) white += want[y * STATS_PANEL_WIDTH + x] == 0x00FFFFFF;
            EXPECT_GT(white, 5) << "line " << line;
        }

        int w = 0, h = 0;
        const uint32_t* window = PlatformWindowPicture(&w, &h);
        ASSERT_NE(window, nullptr);
        const int left = screenLayout.viewWidth;
        ASSERT_EQ(left, 964);
        // The panel's top left is at window column 964, where the view ends, and row 250; w is the
        // window's row length.
        for (int y = 0; y < STATS_PANEL_HEIGHT; ++y)
            for (int x = 0; x < STATS_PANEL_WIDTH; ++x)
                ASSERT_EQ(window[(250 + y) * w + left + x], want[y * STATS_PANEL_WIDTH + x]) << x << "," << y;
    }
}

}  // namespace
