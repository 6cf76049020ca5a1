// The mesh editor: handle bounds and order, the pick of each element kind, and the drop back into object space.
#include <gtest/gtest.h>

#include <vector>

#include "modelling/modelling.h"
#include "raster/handle.h"
#include "scene/numbers.h"

namespace {

constexpr int W = 40, H = 30;

struct Picture {
    std::vector<uint32_t> frame = std::vector<uint32_t>(W * H, 0);
    std::vector<uint32_t> pick = std::vector<uint32_t>(W * H, 0);
    HandleTarget Target() { return {frame.data(), pick.data(), W, H}; }
    uint32_t PickAt(int x, int y) const { return pick[y * W + x]; }
};

EditTarget Points(std::vector<Vec3f>& positions, std::vector<Vec3f>& view, const std::vector<Face>& faces = {},
                  const std::vector<Edge>& edges = {})
{
    return {positions.data(),       view.data(),  uint32_t(view.size()), faces.data(),
            uint32_t(faces.size()), edges.data(), uint32_t(edges.size())};
}

TEST(EditHandles, BoundsOfEachKind)
{
    // x = 5 is the first column a vertex or face handle may sit on; an edge handle needs 6.
    // W - 5 is the last for all of them, and the same bounds hold for y.
    const struct {
        EditMode mode;
        float x, y;
        bool drawn;
    } cases[] = {
        {EDIT_VERTICES, 5, 10, true},     {EDIT_VERTICES, 4.4f, 10, false},  {EDIT_VERTICES, 4.5f, 10, false},
        {EDIT_VERTICES, 4.51f, 10, true}, {EDIT_VERTICES, W - 5, 10, true},  {EDIT_VERTICES, W - 4, 10, false},
        {EDIT_VERTICES, 10, 5, true},     {EDIT_VERTICES, 10, H - 4, false}, {EDIT_FACES, 5, 10, true},
        {EDIT_FACES, W - 4, 10, false},   {EDIT_EDGES, 5, 10, false},        {EDIT_EDGES, 6, 10, true},
        {EDIT_EDGES, 10, 5, false},       {EDIT_EDGES, W - 5, H - 5, true},  {EDIT_OFF, 10, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.x << ", " << c.y);
        // A vertex, a face whose three corners sit on it, an edge whose two ends do.
        std::vector<Vec3f> positions(3), view(3, Vec3f{c.x, c.y, 0});
        const std::vector<Face> faces = {{0, 1, 2}};
        const std::vector<Edge> edges = {{1, 2}};
        Picture picture;
        EditTarget target = Points(positions, view, faces, edges);
        if (c.mode == EDIT_VERTICES) target.count = 1;
        DrawEditHandles(c.mode, target, picture.Target());
        uint32_t painted = 0;
        for (int i = 0; i < W * H; ++i) painted += picture.pick[i] != 0;
        EXPECT_EQ(painted, c.drawn ? 36u : 0u);
        if (c.drawn) {
            const int x = RoundToInt32(c.x), y = RoundToInt32(c.y);
            // 6 x 6 from (x - 3, y - 3); the handle names element 0 by the value 1.
            EXPECT_EQ(picture.PickAt(x - 3, y - 3), 1u);
            EXPECT_EQ(picture.PickAt(x + 2, y + 2), 1u);
            EXPECT_EQ(picture.frame[(y + 2) * W + x + 2], HANDLE_COLOUR);
            EXPECT_EQ(picture.PickAt(x + 3, y), 0u);
        }
    }
}

TEST(EditHandles, CentroidsMidpointsAndTheLaterElementOnTop)
{
    std::vector<Vec3f> positions(4), view = {{10, 10, 0}, {13, 10, 0}, {10, 16, 0}, {20, 20, 0}};
    const std::vector<Face> faces = {{0, 1, 2}, {1, 3, 2}};
    const std::vector<Edge> edges = {{0, 3}};
    Picture vertices, facesPicture, edgesPicture;
    DrawEditHandles(EDIT_VERTICES, Points(positions, view, faces, edges), vertices.Target());
    // Vertices 0 and 1 overlap in columns 10 to 12: vertex 1 is drawn later and owns them.
    EXPECT_EQ(vertices.PickAt(9, 10), 1u);
    EXPECT_EQ(vertices.PickAt(10, 10), 2u);
    EXPECT_EQ(vertices.PickAt(20, 20), 4u);
    DrawEditHandles(EDIT_FACES, Points(positions, view, faces, edges), facesPicture.Target());
    EXPECT_EQ(facesPicture.PickAt(8, 9), 1u);  // centroid (11, 12): columns 8 to 13
    EXPECT_EQ(facesPicture.PickAt(11, 12), 2u);  // centroid (14.33, 15.33) rounds to (14, 15)
    EXPECT_EQ(facesPicture.PickAt(16, 17), 2u);
    DrawEditHandles(EDIT_EDGES, Points(positions, view, faces, edges), edgesPicture.Target());
    EXPECT_EQ(edgesPicture.PickAt(15, 15), 1u);  // midpoint (15, 15)
}

TEST(EditPick, EveryElementPicksItselfElementZeroIncluded)
{
    std::vector<Vec3f> positions(3), view(3);
    const std::vector<Face> faces = {{0, 1, 2}};
    const std::vector<Edge> edges = {{0, 1}, {1, 2}};
    const EditTarget target = Points(positions, view, faces, edges);
    Picture picture;
    picture.pick[5 * W + 7] = 1;  // element 0
    picture.pick[5 * W + 8] = 2;  // element 1
    picture.pick[5 * W + 9] = 3;  // element 2: a vertex, but no such face or edge
    const struct {
        EditMode mode;
        int x;
        uint32_t vertex, face, edge;
    } cases[] = {
        {EDIT_VERTICES, 7, 1, 0, 0}, {EDIT_VERTICES, 9, 3, 0, 0}, {EDIT_FACES, 7, 0, 1, 0},
        {EDIT_FACES, 8, 0, 0, 0},    {EDIT_EDGES, 7, 0, 0, 1},    {EDIT_EDGES, 8, 0, 0, 2},
        {EDIT_EDGES, 9, 0, 0, 0},    {EDIT_VERTICES, 6, 0, 0, 0}, {EDIT_OFF, 7, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.x);
        EditSelection s;
        PickEditElement(s, c.mode, target, picture.pick.data(), W, H, int16_t(c.x), 5);
        EXPECT_EQ(s.vertex, c.vertex);
        EXPECT_EQ(s.face, c.face);
        EXPECT_EQ(s.edge, c.edge);
        const bool picked = c.vertex + c.face + c.edge != 0;
        EXPECT_EQ(s.start[0], picked ? c.x : 0);
        EXPECT_EQ(s.current[1], picked ? 5 : 0);
    }
    // Outside the view nothing is read.
    EditSelection outside;
    PickEditElement(outside, EDIT_VERTICES, target, picture.pick.data(), W, H, -1, 5);
    PickEditElement(outside, EDIT_VERTICES, target, picture.pick.data(), W, H, 7, H);
    EXPECT_FALSE(EditSelectionActive(outside));
}

TEST(EditDrop, VerticesOfTheElementLandUnderTheirViewPositions)
{
    const float zoom = 200.0f;
    const float matrix[9] = {zoom, 0, 0, 0, zoom, 0, 0, 0, zoom};
    const int32_t centre[4] = {20, 15, 0, 0};
    const ViewPlane plane = {matrix, centre};
    std::vector<Vec3f> positions = {{0.01f, 0.02f, 0.3f}, {-0.02f, 0.0f, 0.1f}, {0.0f, 0.03f, -0.2f}};
    const std::vector<Face> faces = {{0, 1, 2}};
    const std::vector<Edge> edges = {{1, 2}};
    std::vector<Vec3f> view(3);
    for (int i = 0; i < 3; ++i) view[i] = ObjectToView(plane, positions[i]);
    Picture picture;
    picture.pick[10 * W + 10] = 1;
    const struct {
        EditSelection selection;
        bool moves[3];
    } cases[] = {
        {{1, 0, 0, {}, {}}, {true, false, false}},
        {{0, 1, 0, {}, {}}, {true, true, true}},
        {{0, 0, 1, {}, {}}, {false, true, true}},
        {{0, 2, 0, {}, {}}, {false, false, false}},  // no such face
    };
    for (const auto& c : cases) {
        std::vector<Vec3f> moved = positions;
        // The frame drew the element's vertices shifted by the drag of (+20, -10) pixels.
        std::vector<Vec3f> dragged = view;
        for (int i = 0; i < 3; ++i)
            if (c.moves[i]) dragged[i] = {view[i].x + 20, view[i].y - 10, view[i].z};
        EditTarget target = Points(moved, dragged, faces, edges);
        EXPECT_EQ(DropEditElement(c.selection, target, picture.pick.data(), W, H, 10, 10, plane),
                  c.moves[0] || c.moves[1] || c.moves[2]);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const float dx = c.moves[i] ? 20.0f / zoom : 0.0f, dy = c.moves[i] ? -10.0f / zoom : 0.0f;
            EXPECT_NEAR(moved[i].x, positions[i].x + dx, 1e-6f);
            EXPECT_NEAR(moved[i].y, positions[i].y + dy, 1e-6f);
            EXPECT_NEAR(moved[i].z, positions[i].z, 1e-6f);
        }
        // Released off every handle, outside the view, or with a singular matrix: nothing moves.
        const float singular[9] = {0, 0, 0, 0, zoom, 0, 0, 0, zoom};
        std::vector<Vec3f> kept = positions;
        target = Points(kept, dragged, faces, edges);
        EXPECT_FALSE(DropEditElement(c.selection, target, picture.pick.data(), W, H, 11, 10, plane));
        EXPECT_FALSE(DropEditElement(c.selection, target, picture.pick.data(), W, H, 10, -3, plane));
        EXPECT_FALSE(DropEditElement(c.selection, target, picture.pick.data(), W, H, 10, 10, {singular, centre}));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(kept[i].x, positions[i].x);
    }
}

}  // namespace
