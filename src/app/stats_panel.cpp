// The statistics panel under the control panel: unique edges, faces and vertices of the mesh.
#include <algorithm>
#include <cstdio>

#include "app/app.h"

// Draws the mesh's edge, face and vertex counts into an off-screen bitmap and copies it to the
// window, right of the view and below the control panel.
alignas(16) uint32_t StatsBitmap[STATS_PANEL_WIDTH * STATS_PANEL_HEIGHT];

void DrawStatsPanel(const SceneMesh& mesh)
{
    struct Line {
        int y;
        const char* label;
        uint32_t count;
    };
    const Line lines[] = {
        {2, "Unique edges:", mesh.edgeCount},
        {36, "Faces:", mesh.faceCount},
        {70, "Vertices:", mesh.vertexCount},
    };
    // Cleared on each call, or digits of a longer earlier number could remain.
    std::fill(StatsBitmap, StatsBitmap + STATS_PANEL_WIDTH * STATS_PANEL_HEIGHT, 0u);
    for (const Line& line : lines) {
        // The largest count, 4294967295, needs 11 bytes with its terminator.
        char number[16];
        std::snprintf(number, sizeof number, "%u", unsigned(line.count));
        DrawText(StatsBitmap, STATS_PANEL_WIDTH, STATS_PANEL_HEIGHT, 5, line.y, line.label);
        DrawText(StatsBitmap, STATS_PANEL_WIDTH, STATS_PANEL_HEIGHT, 5, line.y + 17, number);
    }
    PlatformCopyPixels(StatsBitmap, STATS_PANEL_WIDTH, STATS_PANEL_HEIGHT, screenLayout.viewWidth, PANEL_HEIGHT);
}
