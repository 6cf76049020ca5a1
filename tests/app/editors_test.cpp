// The generators and editors through the window procedure: the Bezier surfaces and their control-point drag,
// the mesh editor's drag of vertices, faces and edges, the Long pipe's editor and tube, and their frame hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "app/app.h"
#include "app/editors.h"
#include "app/options.h"
#include "raster/handle.h"
#include "render/render.h"
#include "render/test_mesh.h"
#include "scene/fill.h"
#include "scene/scene.h"
#include "shell_fixture.h"
#include "window_messages.h"

namespace {

constexpr int VIEW_W = 1520, VIEW_H = 980;

bool Same(const Vec3f& a, const Vec3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The redundant-vertex weld written out plainly, kept here independent of the program's:
// vertex i takes over every earlier survivor within the window (p - t, p + t] on each axis, faces
// that collapse are dropped, the survivors are numbered in order.
void WeldByTheBook(std::vector<Vec3f>& vertices, std::vector<Face>& faces, float t)
{
    const size_t n = vertices.size();
    std::vector<int32_t> alias(n);  // what the face entries first naming vertex e name now
    std::iota(alias.begin(), alias.end(), 0);
    std::vector<bool> live(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Vec3f p = vertices[i];
        for (size_t j = 0; j < i; ++j) {
            if (!live[j]) continue;
            const Vec3f q = vertices[j];
            const bool near =
                q.x > p.x - t && q.x <= p.x + t && q.y > p.y - t && q.y <= p.y + t && q.z > p.z - t && q.z <= p.z + t;
            if (!near) continue;
            live[j] = false;
            for (int32_t& a : alias)
                if (a == int32_t(j)) a = int32_t(i);
        }
        live[i] = true;
    }
    std::vector<int32_t> number(n, -1);
    std::vector<Vec3f> kept;
    for (size_t i = 0; i < n; ++i)
        if (live[i]) {
            number[i] = int32_t(kept.size());
            kept.push_back(vertices[i]);
        }
    std::vector<Face> keptFaces;
    for (const Face& f : faces) {
        const Face g = {number[alias[f.a]], number[alias[f.b]], number[alias[f.c]]};
        if (g.a != g.b && g.b != g.c && g.c != g.a) keptFaces.push_back(g);
    }
    vertices = kept;
    faces = keptFaces;
}

class EditorsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(AllocateScreenBuffers());
        StartModellingTools();
        // "cur object" at "hrt ": the object the tools' "off " brings back.
        Key(VK_F1_KEY + 1);
        ASSERT_EQ(sceneMesh.vertexCount, 76u);
    }
    // A click on a panel button, by its rectangle's left top corner.
    static void ClickButton(ButtonRow row)
    {
        const PanelButton& b = controlPanel.buttons[row];
        const int x = SCREEN_W - 400 + b.x1 + 5, y = b.y1 + 5;
        Press(x, y);
        Release(x, y);
    }
    // What the main loop draws before it presents: the frame (or the Long-pipe editor), then the
    // mesh-editor handles.
    static void Frame()
    {
        if (ButtonOption(BUTTON_LONG_PIPE) == LONG_PIPE_EDIT)
            DrawLongPipeEditorView();
        else
            RenderSceneFrame();
        if (ButtonOption(BUTTON_EDIT_MESH) != EDIT_MESH_OFF) DrawMeshEditorHandles();
    }
    static uint32_t PickAt(int x, int y) { return screenBuffers.pickMap[y * VIEW_W + x]; }
    static uint32_t PixelAt(int x, int y) { return screenBuffers.frameBuffer[y * VIEW_W + x]; }
};

TEST_F(EditorsTest, BezierSurfacesWeldTheirSeamsAndOffBringsBackTheObject)
{
    for (int option = 1; option <= 3; ++option) {
        SCOPED_TRACE(option);
        Key('B');
        ASSERT_EQ(ButtonOption(BUTTON_BEZIER), option);
        const BezierModel model = SelectBezierModel(option);
        // The same surface from the same normalised control points, welded by the book.
        TestMesh expected(std::vector<Vec3f>(81 * model.patchCount), std::vector<Face>(128 * model.patchCount));
        ASSERT_TRUE(TessellateBezierModel(expected.mesh, model, ControlPointDrag{}, viewTransform.zoomScale));
        std::vector<Vec3f> vertices(expected.mesh.vertices, expected.mesh.vertices + expected.mesh.vertexCount);
        std::vector<Face> faces(expected.mesh.faces, expected.mesh.faces + expected.mesh.faceCount);
        WeldByTheBook(vertices, faces, 0.0009f);

        ASSERT_EQ(sceneMesh.vertexCount, vertices.size());
        ASSERT_EQ(sceneMesh.faceCount, faces.size());
        EXPECT_LT(sceneMesh.vertexCount, 81 * model.patchCount);
        for (size_t i = 0; i < vertices.size(); ++i) ASSERT_TRUE(Same(sceneMesh.vertices[i], vertices[i])) << i;
        for (size_t f = 0; f < faces.size(); ++f) {
            ASSERT_EQ(sceneMesh.faces[f].a, faces[f].a) << f;
            ASSERT_EQ(sceneMesh.faces[f].b, faces[f].b) << f;
            ASSERT_EQ(sceneMesh.faces[f].c, faces[f].c) << f;
        }
        EXPECT_GT(sceneMesh.edgeCount, 0u);
        // The surface keeps the scale of its control points: normalised, within the unit box.
        for (uint32_t i = 0; i < model.pointCount; ++i) {
            ASSERT_LE(std::fabs(model.controlPoints[i].x), 1.0001f);
            ASSERT_LE(std::fabs(model.controlPoints[i].z), 1.0001f);
        }
        if (option == 1) {
            // The teapot: 2592 vertices and 4096 faces before the weld.
            EXPECT_EQ(sceneMesh.vertexCount, 2081u);
            EXPECT_EQ(sceneMesh.faceCount, 4032u);
        }
    }
    Key('B');  // "off ": the heart again
    EXPECT_EQ(sceneMesh.vertexCount, 76u);
    EXPECT_EQ(sceneMesh.faceCount, 112u);
}

TEST_F(EditorsTest, ControlPointDragPreviewsLiveAndReleaseMovesThePoint)
{
    Key('B');  // the teapot
    Key('E');  // "b.der.edit" on
    ASSERT_EQ(ButtonOption(BUTTON_BEZIER_EDIT), OPTION_ON);
    Frame();
    // A patch corner whose handle is on top: its point is vertex 0 of the patch's grid.
    const BezierModel teapot = SelectBezierModel(1);
    const Vec3f* projected = bezierSurfaces.projectedControlPoints;
    int point = -1, hx = 0, hy = 0;
    for (uint32_t p = 0; p < teapot.patchCount && point < 0; ++p) {
        const uint16_t k = teapot.patchTable[p][0];
        const int x = RoundToInt32(projected[k].x), y = RoundToInt32(projected[k].y);
        if (k != 0 && x > 30 && y > 30 && x < VIEW_W - 30 && y < VIEW_H - 30 && PickAt(x, y) == k + 1u) {
            point = k;
            hx = x;
            hy = y;
        }
    }
    ASSERT_GE(point, 0);
    const Vec3f before = teapot.controlPoints[point];

    // The press reads the view pixel straight under the mouse.
    Press(hx, hy + 30);
    ASSERT_TRUE(inputState.controlPointDrag.active);
    EXPECT_EQ(inputState.controlPointDrag.index, point);
    // Every move rebuilds the surface with the point moved by the mouse offset over the zoom.
    Move(hx + 20, hy + 30 - 10);
    const float r = 1.0f / viewTransform.zoomScale;
    const Vec3f previewed = {before.x + 20.0f * r, before.y + -10.0f * r, before.z};
    const Vec3f* begin = sceneMesh.vertices;
    const Vec3f* end = begin + sceneMesh.vertexCount;
    EXPECT_NE(std::find_if(begin, end, [&](const Vec3f& v) { return Same(v, previewed); }), end);
    EXPECT_EQ(std::find_if(begin, end, [&](const Vec3f& v) { return Same(v, before); }), end);
    EXPECT_TRUE(Same(teapot.controlPoints[point], before));
    EXPECT_EQ(inputState.controlPointDrag.rebuildPending, 0u);

    // The frame draws the handle where the mouse took it; the release puts the point there and
    // leaves the surface as the last preview made it.
    const Vec3f handle = projected[point];
    Frame();
    EXPECT_EQ(projected[point].x, handle.x + 20.0f);
    EXPECT_EQ(projected[point].y, handle.y - 10.0f);
    const uint32_t vertices = sceneMesh.vertexCount;
    const Vec3f firstVertex = sceneMesh.vertices[0];
    Release(hx + 20, hy + 30 - 10);
    EXPECT_FALSE(inputState.controlPointDrag.active);
    EXPECT_NEAR(teapot.controlPoints[point].x, before.x + 20.0f / viewTransform.zoomScale, 1e-5f);
    EXPECT_NEAR(teapot.controlPoints[point].y, before.y - 10.0f / viewTransform.zoomScale, 1e-5f);
    EXPECT_NEAR(teapot.controlPoints[point].z, before.z, 1e-5f);
    EXPECT_EQ(sceneMesh.vertexCount, vertices);
    EXPECT_TRUE(Same(sceneMesh.vertices[0], firstVertex));

    // Point 0 has a handle that picks it too, wherever one of its copies owns the pixels.
    Frame();
    const int x0 = RoundToInt32(projected[0].x), y0 = RoundToInt32(projected[0].y);
    if (PickAt(x0, y0) == 1u) {
        Press(x0, y0 + 30);
        EXPECT_TRUE(inputState.controlPointDrag.active);
        EXPECT_EQ(inputState.controlPointDrag.index, 0);
        Release(x0, y0 + 30);
    }
}

// A quad of two triangles, small enough at the zoom of "zoom out  " for every handle to stay in view.
class MeshEditorTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        SceneMesh fresh;
        fresh.vertexCount = 4;
        fresh.faceCount = 2;
        ASSERT_TRUE(AllocateMeshArrays(fresh, false));
        const Vec3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
        std::copy(corners, corners + 4, fresh.vertices);
        fresh.faces[0] = {0, 1, 2};
        fresh.faces[1] = {1, 3, 2};
        ReplaceSceneMesh(fresh);
        sceneMesh.addedVertexCount = 0;
        RebuildMesh(true);
        Key(VK_F1_KEY + 3);  // "zoom out  ": 392
    }

    // The handle of element `index` of the current mode, as the frame has drawn it.
    static void HandlePoint(int index, int* x, int* y)
    {
        const Vec3f* p = sceneMesh.viewVertices;
        Vec3f h = p[index];
        if (ButtonOption(BUTTON_EDIT_MESH) == EDIT_FACES) {
            const Face& f = sceneMesh.faces[index];
            h = {((p[f.a].x + p[f.b].x) + p[f.c].x) / 3.0f, ((p[f.a].y + p[f.b].y) + p[f.c].y) / 3.0f, 0};
        } else if (ButtonOption(BUTTON_EDIT_MESH) == EDIT_EDGES) {
            const Edge& e = sceneMesh.edges[index];
            h = {(p[e.low].x + p[e.high].x) / 2.0f, (p[e.low].y + p[e.high].y) / 2.0f, 0};
        }
        *x = RoundToInt32(h.x);
        *y = RoundToInt32(h.y);
    }

    // Presses on the element's handle, drags it by (+20, -10) view pixels and releases it
    // there; returns the vertices before the drag.
    static std::vector<Vec3f> DragElement(int index)
    {
        Frame();
        int x = 0, y = 0;
        HandlePoint(index, &x, &y);
        EXPECT_EQ(PickAt(x, y), uint32_t(index + 1));
        const std::vector<Vec3f> before(sceneMesh.vertices, sceneMesh.vertices + 4);
        // The press takes the view pixel one column left of the mouse, the moves the one under it.
        Press(x + 1, y + 30);
        EXPECT_TRUE(EditSelectionActive(inputState.editSelection));
        Move(x + 20, y + 30 - 10);
        Frame();
        Release(x + 20, y + 30 - 10);
        EXPECT_FALSE(EditSelectionActive(inputState.editSelection));
        return before;
    }

    static void ExpectMoved(const std::vector<Vec3f>& before, std::vector<int> moved)
    {
        const float z = viewTransform.zoomScale;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const bool m = std::find(moved.begin(), moved.end(), i) != moved.end();
            EXPECT_NEAR(sceneMesh.vertices[i].x, before[i].x + (m ? 20.0f / z : 0.0f), 1e-5f);
            EXPECT_NEAR(sceneMesh.vertices[i].y, before[i].y + (m ? -10.0f / z : 0.0f), 1e-5f);
            EXPECT_NEAR(sceneMesh.vertices[i].z, before[i].z, 1e-5f);
        }
    }
};

TEST_F(MeshEditorTest, VertexFaceAndEdgeZeroAndOrdinaryElementsFollowTheDrag)
{
    Key('V');  // "vert"
    ExpectMoved(DragElement(0), {0});
    ExpectMoved(DragElement(3), {3});
    // While dragged the element is drawn moved, and the object does not turn.
    Frame();
    int x = 0, y = 0;
    HandlePoint(2, &x, &y);
    const Vec3f view = sceneMesh.viewVertices[2];
    Press(x + 1, y + 30);
    Move(x + 20, y + 30 - 10);
    Frame();
    EXPECT_NEAR(sceneMesh.viewVertices[2].x, view.x + 20.0f, 1e-3f);
    EXPECT_NEAR(sceneMesh.viewVertices[2].y, view.y - 10.0f, 1e-3f);
    AdvanceRotation();
    EXPECT_EQ(viewTransform.angleY, 0);
    // Released off every handle, nothing moves, and the selection ends.
    const std::vector<Vec3f> before(sceneMesh.vertices, sceneMesh.vertices + 4);
    Release(200, 200);
    EXPECT_FALSE(EditSelectionActive(inputState.editSelection));
    ExpectMoved(before, {});

    Key('V');  // "face"
    ExpectMoved(DragElement(0), {0, 1, 2});
    ExpectMoved(DragElement(1), {1, 2, 3});
    Key('V');  // "edge": (0, 1), (0, 2), (1, 2), (1, 3), (2, 3)
    ASSERT_EQ(sceneMesh.edgeCount, 5u);
    ExpectMoved(DragElement(0), {0, 1});
    ExpectMoved(DragElement(4), {2, 3});
}

TEST_F(EditorsTest, LongPipeEditorDragAndTubesOfEverySetting)
{
    Key('P');  // "edit"
    ASSERT_EQ(ButtonOption(BUTTON_LONG_PIPE), LONG_PIPE_EDIT);
    Frame();
    EXPECT_EQ(longPipe.sampleCount, 96u);
    // The origin, control point 0, sits in the view centre with its handle, and it can be picked.
    EXPECT_EQ(PixelAt(760, 490), HANDLE_COLOUR);
    EXPECT_EQ(PickAt(760, 490), 1u);
    Press(761, 520);
    EXPECT_EQ(inputState.editSelection.vertex, 1u);
    EXPECT_TRUE(inputState.selectionOnPipe);
    Move(780, 510);
    Frame();
    EXPECT_EQ(longPipe.projectedPoints[0].x, 780.0f);
    EXPECT_EQ(PickAt(780, 480), 1u);
    Release(780, 510);
    EXPECT_NEAR(longPipe.controlPoints[0].x, 20.0f / viewTransform.zoomScale, 1e-6f);
    EXPECT_NEAR(longPipe.controlPoints[0].y, -10.0f / viewTransform.zoomScale, 1e-6f);
    EXPECT_EQ(longPipe.controlPoints[0].z, 0.0f);

    Key('P');  // "calc": the tube of the curve as last drawn
    EXPECT_EQ(sceneMesh.vertexCount, 336u);
    EXPECT_EQ(sceneMesh.faceCount, 656u);
    EXPECT_GT(sceneMesh.edgeCount, 0u);
    for (uint32_t i = 0; i < sceneMesh.vertexCount; ++i) ASSERT_TRUE(std::isfinite(sceneMesh.vertices[i].x));
    Key('P');  // "off ": the object of "cur object" (the heart for this test)
    EXPECT_EQ(sceneMesh.vertexCount, 76u);

    ClickButton(BUTTON_PIPE_CURVE);  // "Bspl", by mouse only
    ASSERT_EQ(ButtonOption(BUTTON_PIPE_CURVE), 1);
    for (int round = 0; round < 2; ++round) {
        const int q = longPipe.quality;  // 12 at start, although "Lp quality" shows "1   "
        EXPECT_EQ(q, round == 0 ? 12 : 8);
        for (int press = 0; press < 4; ++press) {
            Key('I');  // "Lp segs cn": 11, 2, 4, 8
            const int s = longPipe.segments;
            SCOPED_TRACE(testing::Message() << "s " << s << " q " << q);
            Key('P');
            Frame();
            Key('P');
            const uint32_t rings = uint32_t((3 * s - 2) * q);
            EXPECT_EQ(sceneMesh.vertexCount, 4 * rings);
            EXPECT_EQ(sceneMesh.faceCount, 8 * (rings - 2));
            Key('P');
        }
        EXPECT_EQ(longPipe.segments, 8);
        if (round == 0) ClickButton(BUTTON_PIPE_QUALITY);  // "2   ": 8 samples a segment
    }
}

TEST_F(EditorsTest, MainLoopShowsTheEditorViewAndTheFrameHooksFollowTheirButtons)
{
    // In the Long-pipe editor the loop draws the editor in place of the frame.
    Key('P');
    ASSERT_TRUE(MainLoopTurn());
    EXPECT_EQ(PixelAt(760, 490), HANDLE_COLOUR);
    Key('P');
    Key('P');

    // Motion blur on: the picture is faded instead of cleared (mode 18 draws no faces here).
    Key(VK_F1_KEY);
    ASSERT_EQ(ButtonOption(BUTTON_MOTION_BLUR), OPTION_ON);
    FillWords(screenBuffers.frameBuffer, VIEW_W * VIEW_H, 0x80808080);
    RenderSceneFrame();
    EXPECT_EQ(PixelAt(100, 0), 0u);
    // Smeared with the black row above and darkened, every byte alike.
    const uint32_t faded = PixelAt(100, 500);
    EXPECT_EQ(faded, (faded & 0xFF) * 0x01010101u);
    EXPECT_LT(faded & 0xFF, 0x80u);
    EXPECT_GT(faded & 0xFF, 0x70u);
    EXPECT_EQ(PixelAt(100, VIEW_H - 3), 0u);
    EXPECT_EQ(PixelAt(100, VIEW_H - 1), 0x80808080u);
    Key(VK_F1_KEY);
    RenderSceneFrame();
    EXPECT_EQ(PixelAt(100, VIEW_H - 1), 0u);

    // "Draw norm." at "tri." and then "vert" draws cyan over the heart.
    int cyan[3] = {0, 0, 0};
    for (int option = 0; option < 3; ++option) {
        RenderSceneFrame();
        const uint32_t* frame = screenBuffers.frameBuffer;
        cyan[option] = int(std::count(frame, frame + VIEW_W * VIEW_H, 0x0000FFFFu));
        Key('O');
    }
    EXPECT_EQ(cyan[0], 0);
    EXPECT_GT(cyan[1], 100);
    EXPECT_GT(cyan[2], 100);
}

}  // namespace
