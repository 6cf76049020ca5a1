// The frame's overlays and effects: motion-blur fade, drawn normals, Bezier control net, the mesh editor's drag.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/handle.h"
#include "render/view_effects.h"
#include "scene/fill.h"
#include "test_mesh.h"

namespace {

TEST(MotionBlurFade, BlocksFormedInPlaceFromTheAlreadyFadedNeighbours)
{
    // 8 x 6: rows of one byte value each (all four bytes of every pixel, the top byte too).
    constexpr int W = 8, H = 6;
    WordBlock frame(W * H);
    const uint32_t rowValue[H] = {0x10101010, 0x20202020, 0x30303030, 0x40404040, 0x50505050, 0x60606060};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) frame.data[y * W + x] = rowValue[y];
    MotionBlurFade(frame.data, W, H);
    // By hand, block by block (row 0 already black):
    //   row 1, left:  avg(avg(0x30, 0), avg(0, 0x20)) - 1 = avg(24, 16) - 1 = 19
    //   row 1, right: avg(avg(0x30, 0), avg(19, 0x30)) - 1 = avg(24, 34) - 1 = 28
    //   row 2, left:  avg(avg(0x40, 19), avg(28, 0x30)) - 1 = avg(42, 38) - 1 = 39
    //   row 2, right: avg(avg(0x40, 28), avg(39, 0x40)) - 1 = avg(46, 52) - 1 = 48
    // Row H - 3 goes black; rows H - 2 and H - 1 are left alone.
    const uint32_t expected[H][2] = {{0, 0}, {0x13131313, 0x1C1C1C1C}, {0x27272727, 0x30303030},
                                     {0, 0}, {0x50505050, 0x50505050}, {0x60606060, 0x60606060}};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) EXPECT_EQ(frame.data[y * W + x], expected[y][x / 4]) << x << ", " << y;

    // Black stays black: the step down saturates at 0.
    FillWords(frame.data, W * H, 0);
    MotionBlurFade(frame.data, W, H);
    for (int i = 0; i < W * H; ++i) EXPECT_EQ(frame.data[i], 0u);
}

constexpr int VW = 64, VH = 48;

int CountColour(const WordBlock& frame, uint32_t colour)
{
    int n = 0;
    for (size_t i = 0; i < frame.size; ++i) n += frame.data[i] == colour;
    return n;
}

TEST(DrawnNormals, LinesOfThirtyPixelsInsideTheMargins)
{
    // Vertex normals along x: the line runs from the tip back to the vertex over 30 columns.
    const struct {
        Vec3f position, normal;
        int drawn;  // cyan pixels
    } cases[] = {
        {{10, 20, 0}, {1, 0, 0}, 30},
        {{5, 10, 0}, {0, 1, 0}, 31},  // column 5 is the first allowed; a vertical line of 31 rows
        {{4, 10, 0}, {0, 1, 0}, 0},  // column 4 is not
        {{VW - 34, 10, 0}, {1, 0, 0}, 30},  // the tip on W - 4 is inside
        {{VW - 33, 10, 0}, {1, 0, 0}, 0},  // on W - 3 it is not
        {{20, 40, 0}, {0, -1, 0}, 31},  // base on H - 8, tip on row 10
        {{20, 45, 0}, {0, -1, 0}, 0},  // base beyond H - 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        TestMesh t({Vec3f{}}, {});
        t.mesh.viewVertices[0] = c.position;
        t.mesh.viewVertexNormals[0] = c.normal;
        WordBlock frame(VW * VH);
        FillWords(frame.data, VW * VH, 0);
        DrawNormalsOverlay(t.mesh, DRAW_NORMALS_VERTICES, frame.data, VW, VH);
        EXPECT_EQ(CountColour(frame, NORMAL_COLOUR), c.drawn);
        DrawNormalsOverlay(t.mesh, DRAW_NORMALS_OFF, frame.data, VW, VH);
    }

    // A face normal starts at the centroid: (20, 10) up to (20, 40).
    TestMesh t({Vec3f{}, Vec3f{}, Vec3f{}}, {{0, 1, 2}});
    t.mesh.viewVertices[0] = {14, 4, 0};
    t.mesh.viewVertices[1] = {26, 4, 0};
    t.mesh.viewVertices[2] = {20, 22, 0};
    t.mesh.viewFaceNormals[0] = {0, 1, 0};
    WordBlock frame(VW * VH);
    FillWords(frame.data, VW * VH, 0);
    DrawNormalsOverlay(t.mesh, DRAW_NORMALS_FACES, frame.data, VW, VH);
    EXPECT_EQ(CountColour(frame, NORMAL_COLOUR), 31);
    EXPECT_EQ(frame.data[10 * VW + 20], NORMAL_COLOUR);
    EXPECT_EQ(frame.data[40 * VW + 20], NORMAL_COLOUR);
}

// One patch whose 16 points lie on a grid 8 pixels apart from (8, 8), so every handle stands alone.
struct NetFixture {
    std::vector<Vec3f> points = std::vector<Vec3f>(16), projected = std::vector<Vec3f>(16);
    uint16_t patch[1][16];
    WordBlock frame{VW * VH}, pick{VW * VH};
    NetFixture()
    {
        for (int k = 0; k < 16; ++k) {
            patch[0][k] = uint16_t(k);
            points[k] = {8.0f + 8.0f * float(k % 4), 8.0f + 8.0f * float(k / 4), 1.0f};
        }
        FillWords(frame.data, VW * VH, 0);
        FillWords(pick.data, VW * VH, 0xDEAD);
    }
    ControlNet Net() { return {points.data(), projected.data(), 16, patch, 1, -1, 0, 0}; }
};

TEST(BezierOverlay, ProjectionNetAndHandles)
{
    NetFixture f;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int32_t centre[4] = {0, 0, 0, 0};
    ControlNet net = f.Net();
    ProjectControlPoints(net, identity, centre);
    DrawBezierEditorOverlay(net, f.frame.data, f.pick.data, VW, VH);
    // The PickMap is cleared first; every handle names its point plus one.
    EXPECT_EQ(f.pick.data[0], 0u);
    for (int k = 0; k < 16; ++k) {
        const int x = 8 + 8 * (k % 4), y = 8 + 8 * (k / 4);
        EXPECT_EQ(f.pick.data[y * VW + x], uint32_t(k + 1)) << k;
        EXPECT_EQ(f.frame.data[y * VW + x], HANDLE_COLOUR);
    }
    // Between two handles the net is green: a row segment and a column segment.
    EXPECT_EQ(f.frame.data[8 * VW + 12], CONTROL_NET_COLOUR);
    EXPECT_EQ(f.frame.data[12 * VW + 8], CONTROL_NET_COLOUR);

    // With point 0 on row 0 its two segments go, and its handle (too near the top) with them;
    // the dragged point 5 is drawn 3 right and 2 up.
    NetFixture g;
    g.points[0].y = 0.0f;
    net = g.Net();
    net.dragIndex = 5;
    net.dragX = 3;
    net.dragY = -2;
    ProjectControlPoints(net, identity, centre);
    DrawBezierEditorOverlay(net, g.frame.data, g.pick.data, VW, VH);
    for (int y = 0; y < 5; ++y) {
        // Above the handles of the next points nothing is drawn: the column segment to (8, 16)
        // and the row segment to (16, 8) went.
        for (int x = 0; x < 20; ++x) EXPECT_EQ(g.frame.data[y * VW + x], 0u) << x << ", " << y;
    }
    EXPECT_EQ(g.pick.data[0 * VW + 8], 0u);
    EXPECT_EQ(g.projected[5].x, 19.0f);
    EXPECT_EQ(g.projected[5].y, 14.0f);
    EXPECT_EQ(g.pick.data[14 * VW + 19], 6u);
}

TEST(BezierOverlay, HandleBoundsLikeTheEditorsEdges)
{
    const struct {
        float x, y;
        bool drawn;
    } cases[] = {{5, 20, false}, {6, 20, true}, {VW - 5, 20, true}, {VW - 4, 20, false},
                 {20, 5, false}, {20, 6, true}, {20, VH - 5, true}, {20, VH - 4, false}};
    for (const auto& c : cases) {
        NetFixture f;
        for (Vec3f& p : f.projected) p = {c.x, c.y, 0};
        DrawControlHandles(f.Net(), f.frame.data, f.pick.data, VW, VH);
        EXPECT_EQ(CountColour(f.frame, HANDLE_COLOUR), c.drawn ? 36 : 0) << c.x << ", " << c.y;
        // Sixteen entries on one spot: the last entry's point owns the handle.
        if (c.drawn) {
            EXPECT_EQ(f.pick.data[int(c.y) * VW + int(c.x)], 16u);
        }
    }
}

TEST(EditDragInFrame, EachSelectionKindMovesItsVertices)
{
    TestMesh t({Vec3f{}, Vec3f{}, Vec3f{}, Vec3f{}}, {{0, 1, 2}, {1, 3, 2}});
    t.mesh.edges[0] = {2, 3};
    t.mesh.edgeCount = 1;
    const struct {
        EditDrag drag;
        float expected[4];  // x of vertices 0 to 3 after the drag of +20
    } cases[] = {
        {{1, 0, 0, 20, -10}, {20, 0, 0, 0}},
        {{0, 2, 0, 20, -10}, {0, 20, 20, 20}},
        {{0, 0, 1, 20, -10}, {0, 0, 20, 20}},
        {{4, 1, 1, 20, -10}, {20, 20, 40, 40}},  // vertex 3, face 0 and edge 0 together
        {{5, 3, 2, 20, -10}, {0, 0, 0, 0}},  // past the mesh: nothing
        {{0, 0, 0, 20, -10}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i) t.mesh.viewVertices[i] = {0, 0, 7};
        ApplyEditDrag(t.mesh, c.drag);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t.mesh.viewVertices[i].x, c.expected[i]) << i;
            EXPECT_EQ(t.mesh.viewVertices[i].y, c.expected[i] / -2.0f + 0.0f) << i;
            EXPECT_EQ(t.mesh.viewVertices[i].z, 7.0f);
        }
    }
}

}  // namespace
