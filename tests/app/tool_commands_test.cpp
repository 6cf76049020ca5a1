// The mesh tool commands through their keys and buttons: clean-up, inside faces, triangulation and
// displacement with their settings, the rebuild after them, and failed memory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "geometry/geometry.h"
#include "picture_files.h"
#include "render/render.h"
#include "scene/scene.h"
#include "scene/textures.h"
#include "shell_fixture.h"
#include "temp_folder.h"
#include "window_messages.h"

namespace {

constexpr uint16_t F4_KEY = uint16_t(VK_F1_KEY + 3);

// Replaces the scene mesh by the given one, rebuilt as after loading.
void Load(const std::vector<Vec3f>& vertices, const std::vector<Face>& faces)
{
    SceneMesh fresh;
    fresh.vertexCount = uint32_t(vertices.size());
    fresh.faceCount = uint32_t(faces.size());
    ASSERT_TRUE(AllocateMeshArrays(fresh, false));
    if (!vertices.empty()) std::memcpy(fresh.vertices, vertices.data(), vertices.size() * sizeof(Vec3f));
    if (!faces.empty()) std::memcpy(fresh.faces, faces.data(), faces.size() * sizeof(Face));
    ReplaceSceneMesh(fresh);
    sceneMesh.addedVertexCount = 0;
    RebuildMesh(true);
}

// The tetrahedron as a triangle soup: every face with three vertices of its own.
void LoadTetrahedronSoup()
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    for (uint32_t f = 0; f < 4; ++f) {
        const Face& face = sceneMesh.faces[f];
        for (int32_t c : {face.a, face.b, face.c}) vertices.push_back(sceneMesh.vertices[c]);
        faces.push_back({int32_t(3 * f), int32_t(3 * f + 1), int32_t(3 * f + 2)});
    }
    Load(vertices, faces);
}

// A closed box of half-size h; with inner, a smaller box inside it.
void LoadBoxes(bool inner)
{
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    const int32_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (float h : {1.0f, 0.4f}) {
        if (h < 1.0f && !inner) break;
        const int32_t first = int32_t(vertices.size());
        for (int k = 0; k < 8; ++k) vertices.push_back({k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h});
        for (const auto& q : quads) {
            faces.push_back({first + q[0], first + q[1], first + q[2]});
            faces.push_back({first + q[0], first + q[2], first + q[3]});
        }
    }
    Load(vertices, faces);
}

class ToolCommandsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(AllocateScreenBuffers());
        displacementSettings = DisplacementSettings{};
        platformAllocationLimit = 0;
    }
    void TearDown() override
    {
        platformAllocationLimit = 0;
        ShellTest::TearDown();
    }

    // A click on the button of a table row, at its left end.
    static void ClickButton(ButtonRow row)
    {
        const PanelButton& b = controlPanel.buttons[row];
        const int x = SCREEN_W - 400 + b.x1 + 2, y = b.y1 + 2;
        Send(MESSAGE_LEFT_DOWN, x, y);
        Send(MESSAGE_LEFT_UP, x, y);
    }
    static void ExpectCounts(uint32_t vertices, uint32_t faces, uint32_t edges, const char* what)
    {
        EXPECT_EQ(sceneMesh.vertexCount, vertices) << what;
        EXPECT_EQ(sceneMesh.faceCount, faces) << what;
        EXPECT_EQ(sceneMesh.edgeCount, edges) << what;
    }
};

TEST_F(ToolCommandsTest, QWeldsASoupAndTheRebuildListsItsEdges)
{
    LoadTetrahedronSoup();
    ExpectCounts(12, 4, 12, "the soup");
    Key('Q');
    ExpectCounts(4, 4, 6, "welded at the start tolerance");
    // The normals were rebuilt on the welded mesh: every vertex is now shared by three faces.
    const Vec3f& n = sceneMesh.vertexNormals[0];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-3f);
}

TEST_F(ToolCommandsTest, WeldToleranceFollowsTheSetApTolOption)
{
    const uint32_t bits[7] = {0x38BCBE62, 0x3A6BEDFA, 0x3C1374BC, 0x3CA3D70A, 0x3CF5C28F, 0x3D23D70A, 0x3DCCCCCD};
    for (int option = 0; option < 7; ++option) {
        const float t = WeldTolerance(option);
        uint32_t b;
        std::memcpy(&b, &t, 4);
        EXPECT_EQ(b, bits[option]) << option;
    }
    // Two vertices 0.05 apart, at the far side of the unit box: welded from option "6   " (0.04)
    // only by option "7   " (0.1).
    for (int presses : {4, 5}) {
        Load({{-1, -1, -1}, {1, 1, 1}, {0.95f, 1, 1}, {1, -1, 1}}, {{0, 1, 3}, {0, 2, 3}});
        ResetControlPanel(controlPanel);
        for (int i = 0; i < presses; ++i) Key('A');
        Key('Q');
        EXPECT_EQ(sceneMesh.vertexCount, presses == 5 ? 3u : 4u) << presses;
    }
}

TEST_F(ToolCommandsTest, NormalCareKeepsACreaseOfTheBoxApart)
{
    // A box whose six sides are separate pieces: the corners coincide but the vertex normals of
    // the pieces differ and no edge joins them.
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    const float s[2] = {-1, 1};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : s) {
            const int32_t first = int32_t(vertices.size());
            for (int k = 0; k < 4; ++k) {
                float p[3];
                p[axis] = side;
                p[(axis + 1) % 3] = s[k & 1];
                p[(axis + 2) % 3] = s[k >> 1];
                vertices.push_back({p[0], p[1], p[2]});
            }
            faces.push_back({first, first + 1, first + 3});
            faces.push_back({first, first + 3, first + 2});
        }
    Load(vertices, faces);
    Key('R');  // "Norm. care" on
    Key('Q');
    EXPECT_EQ(sceneMesh.vertexCount, 24u);
    Key('R');  // off
    Key('Q');
    EXPECT_EQ(sceneMesh.vertexCount, 8u);
    EXPECT_EQ(sceneMesh.edgeCount, 18u);
}

TEST_F(ToolCommandsTest, HRemovesUnusedVertices)
{
    Load({{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}, {-9, -9, -9}}, {{0, 2, 3}});
    Key('H');
    ExpectCounts(3, 1, 3, "after H");
    EXPECT_TRUE(sceneMesh.faces[0].a == 0 && sceneMesh.faces[0].b == 1 && sceneMesh.faces[0].c == 2);
}

TEST_F(ToolCommandsTest, RemoveInsideFacesButtonLeavesTheOuterBox)
{
    LoadBoxes(true);
    ExpectCounts(16, 24, 36, "two boxes");
    ClickButton(BUTTON_REMOVE_INSIDE);
    ExpectCounts(8, 12, 18, "the outer box");
    // The key code no keyboard sends still reaches the button.
    LoadBoxes(true);
    Key(0xEE);
    ExpectCounts(8, 12, 18, "by its key code");
}

TEST_F(ToolCommandsTest, TriangulationOfTheTetrahedronInsideTheArea)
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    RebuildMesh(true);
    // At the start zoom two base midpoints lie on row 0, outside the area: zoom out once.
    Key(F4_KEY);
    RenderSceneFrame();
    Key('T');
    ExpectCounts(10, 16, 24, "split once");
    EXPECT_EQ(sceneMesh.edgeCount, 24u);
    // Moved off the object, the area splits nothing and the midpoints go again.
    triangulationArea = TriangulationArea{7, 7, 50, 50};
    RenderSceneFrame();
    Key('T');
    ExpectCounts(10, 16, 24, "area off the object");
}

TEST_F(ToolCommandsTest, TriangulationAtTheStartZoomLeavesTheBaseWhole)
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    RebuildMesh(true);
    RenderSceneFrame();
    Key('T');
    // Every face has a base edge, whose midpoint lies on row 0 of the view.
    ExpectCounts(4, 4, 6, "nothing split");
}

bool SameVertices(const std::vector<Vec3f>& before)
{
    return sceneMesh.vertexCount == before.size() &&
        std::memcmp(before.data(), sceneMesh.vertices, before.size() * sizeof(Vec3f)) == 0;
}

TEST_F(ToolCommandsTest, DisplacementSettingsFollowTheirButtons)
{
    EXPECT_EQ(displacementSettings.divisor, 5800);  // before "dsp factor" is first pressed
    EXPECT_EQ(displacementSettings.key, 0x00FFFFFFu);
    Key('C');  // "blck"
    EXPECT_EQ(displacementSettings.key, 0u);
    Key('C');
    EXPECT_EQ(displacementSettings.key, 0x00FFFFFFu);
    for (int32_t divisor : {13000, 30000, 60000, 6800}) {
        Key('F');
        EXPECT_EQ(displacementSettings.divisor, divisor);
    }
    EXPECT_EQ(ButtonOption(BUTTON_WHOLE_OR_POSITIVE), 0);  // F reaches "dsp factor" only
    ClickButton(BUTTON_WHOLE_OR_POSITIVE);
    EXPECT_EQ(ButtonOption(BUTTON_WHOLE_OR_POSITIVE), 1);
}

// One triangle in the z = 0 plane on a white texture whose texel (0, 0), under vertex 0 in the
// "p.xy" mapping, is grey: only vertex 0 can move, and the rebuild's rescale shows it by z.
TEST_F(ToolCommandsTest, DisplacementMovesByTheTexelAndTheViewerSide)
{
    const struct {
        const char* name;
        Face face;  // (0, 1, 2) faces +z, away from the viewer
        bool positiveOnly, blackKey;
        bool moves;
    } cases[] = {
        {"whole area", {0, 1, 2}, false, false, true},
        {"posi, turned away", {0, 1, 2}, true, false, false},
        {"posi, turned toward the viewer", {0, 2, 1}, true, false, true},
        {"white texels move with the black key too", {0, 1, 2}, false, true, true},
    };
    for (const auto& c : cases) {
        MakePlainTexture();
        Texture[0] = 0x00808080;
        Load({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {c.face});
        ResetControlPanel(controlPanel);
        displacementSettings = DisplacementSettings{};
        if (c.positiveOnly) ClickButton(BUTTON_WHOLE_OR_POSITIVE);
        if (c.blackKey) Key('C');
        RenderSceneFrame();
        const std::vector<Vec3f> before(sceneMesh.vertices, sceneMesh.vertices + 3);
        Key('D');
        EXPECT_EQ(!SameVertices(before), c.moves) << c.name;
        if (c.moves && !c.blackKey) {
            EXPECT_NE(sceneMesh.vertices[0].z, sceneMesh.vertices[1].z) << c.name;
            EXPECT_EQ(sceneMesh.vertices[1].z, sceneMesh.vertices[2].z) << c.name;
        }
        EXPECT_EQ(sceneMesh.edgeCount, 3u) << c.name;
    }
}

// How many times "Memory fail." was shown.
int MessagesIn(const std::string& shown)
{
    int count = 0;
    for (size_t at = shown.find("message: Memory fail.\n"); at != std::string::npos;
         at = shown.find("message: Memory fail.\n", at + 1))
        ++count;
    return count;
}

// The tool has done its work when the rebuild's edge list fails: that is shown once, and the list
// before it stays.
TEST_F(ToolCommandsTest, AFailedEdgeListInTheRebuildIsShownOnceAndNoStaleEdgeIsKept)
{
    Load({{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 3}});
    const Edge* before = sceneMesh.edges;
    platformAllocationLimit = 1000;  // the removal's block, not the edge list's
    testing::internal::CaptureStderr();
    Key('H');
    EXPECT_EQ(MessagesIn(testing::internal::GetCapturedStderr()), 1);
    platformAllocationLimit = 0;
    // The old list named vertex 3, which is gone: no edge is drawn rather than a wrong one.
    ExpectCounts(3, 1, 0, "H");
    EXPECT_EQ(sceneMesh.edges, before);
}

TEST_F(ToolCommandsTest, FailedMemoryLeavesTheMeshExactlyAsItWas)
{
    struct Command {
        const char* name;
        void (*load)();
        void (*run)();
    };
    const Command commands[] = {
        {"Q", LoadTetrahedronSoup, [] { Key('Q'); }},
        {"H",
         [] {
             Load({{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 3}});
         },
         [] { Key('H'); }},
        {"Rm ins fac", [] { LoadBoxes(true); }, [] { ClickButton(BUTTON_REMOVE_INSIDE); }},
        {"T", LoadTetrahedronSoup, [] { Key('T'); }},
    };
    for (const Command& c : commands) {
        c.load();
        RenderSceneFrame();
        const SceneMesh before = sceneMesh;
        const std::vector<Vec3f> vertices(sceneMesh.vertices, sceneMesh.vertices + sceneMesh.vertexCount);
        const std::vector<Face> faces(sceneMesh.faces, sceneMesh.faces + sceneMesh.faceCount);
        platformAllocationLimit = 1;  // every working block fails
        testing::internal::CaptureStderr();
        c.run();
        EXPECT_EQ(MessagesIn(testing::internal::GetCapturedStderr()), 1) << c.name;
        platformAllocationLimit = 0;
        EXPECT_EQ(sceneMesh.vertices, before.vertices) << c.name;
        EXPECT_EQ(sceneMesh.faces, before.faces) << c.name;
        EXPECT_EQ(sceneMesh.edges, before.edges) << c.name;
        ExpectCounts(before.vertexCount, before.faceCount, before.edgeCount, c.name);
        EXPECT_EQ(std::memcmp(vertices.data(), sceneMesh.vertices, vertices.size() * sizeof(Vec3f)), 0) << c.name;
        EXPECT_EQ(std::memcmp(faces.data(), sceneMesh.faces, faces.size() * sizeof(Face)), 0) << c.name;
    }
}

TEST_F(ToolCommandsTest, NoMeshChangesNothing)
{
    Load({{0, 0, 0}}, {});
    for (uint16_t key : {uint16_t('Q'), uint16_t('H'), uint16_t('T'), uint16_t('D'), uint16_t(0xEE)}) {
        Key(key);
        ExpectCounts(1, 0, 0, "no faces");
    }
}

// ---- The whole program, headless, driven by scripts --------------------------------------------

namespace program {

constexpr int VIEW_W = 1520, VIEW_H = 980;

// Runs the program on objectFile with the script, in folder; the exit code, and stderr in *err.
int RunProgram(const TempFolder& folder, const std::string& objectFile, const std::string& script, std::string* err)
{
    std::ofstream(folder.File("script.txt")) << script;
    const std::string command = "cd '" + folder.path.string() +
        "' && '" QUORVANE_BINARY "' --headless --script script.txt '" + objectFile + "' > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    *err = ReadText(folder.File("err.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The statistics panel as it must show the counts, compared with the panel in the shot.
void ExpectStatistics(const Picture& shot, uint32_t edges, uint32_t faces, uint32_t vertices, const std::string& what)
{
    std::vector<uint32_t> panel(400 * 110, 0);
    const std::string lines[] = {
        "Unique edges:", std::to_string(edges), "Faces:", std::to_string(faces), "Vertices:", std::to_string(vertices)};
    for (int i = 0; i < 6; ++i) DrawText(panel.data(), 400, 110, 5, 2 + 17 * i, lines[i].c_str());
    int wrong = 0;
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 400; ++x) wrong += shot.At(VIEW_W + x, 250 + y) != panel[size_t(y) * 400 + x];
    EXPECT_EQ(wrong, 0) << what;
}

void ExpectSavedCounts(const TempFolder& folder, uint32_t vertices, uint32_t faces, const std::string& what)
{
    const std::string asc = ReadText(folder.File("object.asc"));
    const std::string header =
        "Tri-mesh, Vertices:  " + std::to_string(vertices) + " Faces:  " + std::to_string(faces) + " ";
    EXPECT_NE(asc.find(header), std::string::npos) << what << ": " << asc.substr(0, 200);
}

// The counts the scene mesh has after loading the file and running tool, in this process.
struct Counts {
    uint32_t edges, faces, vertices;
};
Counts CountsAfter(const std::string& file, void (*tool)())
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(PlatformReadFile(file.c_str(), &bytes));
    SceneMesh fresh;
    EXPECT_TRUE(LoadObjectImage(bytes.data(), bytes.size(), fresh));
    ReplaceSceneMesh(fresh);
    RebuildMesh(true);
    tool();
    return {sceneMesh.edgeCount, sceneMesh.faceCount, sceneMesh.vertexCount};
}

}  // namespace program

using namespace program;

TEST_F(ToolCommandsTest, ScriptsRunTheToolsByKeyAndButtonAndSaveTheResult)
{
    const TempFolder folder("quorvane-tools");
    // Two boxes, one inside the other, as an .asc file.
    LoadBoxes(true);
    const std::vector<uint8_t> boxes =
        BuildAsc(sceneMesh.vertices, sceneMesh.vertexCount, sceneMesh.faces, sceneMesh.faceCount);
    ASSERT_TRUE(PlatformWriteFile(folder.File("boxes.asc").c_str(), boxes.data(), boxes.size()));

    const std::string soup = QUORVANE_FIXTURES "/assimp_test1.3ds";
    const std::string room = QUORVANE_FIXTURES "/irrlicht_room.3ds";
    // "Rm ins fac" at panel (258, 202)-(340, 220).
    const std::string insideClick = "click " + std::to_string(SCREEN_W - 400 + 260) + " 210\n";
    const struct {
        const char* name;
        std::string file, steps;
        Counts counts;
    } cases[] = {
        {"Q welds the soup", soup, "key Q\n", CountsAfter(soup, [] { RemoveRedundantVerticesCommand(); })},
        {"H drops the room's unused vertices", room, "key H\n", {282, 156, 110}},
        {"the button removes the inner box", folder.File("boxes.asc"), insideClick, {18, 12, 8}},
        // F2 twice gives the tetrahedron; zoomed out once it lies wholly inside the area.
        {"T splits the tetrahedron",
         soup,
         "key F2\nframes 1\nkey F2\nframes 1\nkey F4\nframes 2\nkey T\n",
         {24, 16, 10}},
        // Undo, redo and undo again give the soup as it was read; the plain Q of Ctrl+Q would weld it.
        {"Ctrl+Z undoes the weld", soup,
         "key Q\nframes 1\nkey Ctrl+Z\nframes 1\nkey Ctrl+Shift+Z\nframes 1\nkey Ctrl+Y\nframes 1\nkey Ctrl+Z\n",
         CountsAfter(soup, [] {})},
    };
    EXPECT_EQ(cases[0].counts.vertices, 61u);
    for (const auto& c : cases) {
        std::filesystem::remove(folder.File("object.asc"));
        std::string err;
        // A turn takes one message and draws the panel before it, so a click needs three turns.
        const std::string script = "frames 1\n" + c.steps + "frames 3\nshot s.png\nkey F8\nframes 2\n";
        ASSERT_EQ(RunProgram(folder, c.file, script, &err), 0) << c.name << ": " << err;
        EXPECT_EQ(err.find("message:"), std::string::npos) << c.name << ": " << err;
        Picture shot;
        ASSERT_TRUE(ReadPng(folder.File("s.png"), &shot)) << c.name;
        ExpectStatistics(shot, c.counts.edges, c.counts.faces, c.counts.vertices, c.name);
        ExpectSavedCounts(folder, c.counts.vertices, c.counts.faces, c.name);
    }
}

TEST_F(ToolCommandsTest, ScriptDisplacesTheSavedObject)
{
    // With the black key every vertex on the stripes moves: the same counts, other positions.
    const TempFolder folder("quorvane-displace");
    const std::string city = QUORVANE_SAMPLES "/city.3ds";
    std::string saved[2];
    for (int displace = 0; displace < 2; ++displace) {
        std::string err;
        const std::string steps = displace ? "key C\nkey D\n" : "";
        ASSERT_EQ(RunProgram(folder, city, "frames 1\n" + steps + "frames 3\nshot s.png\nkey F8\nframes 2\n", &err), 0)
            << err;
        Picture shot;
        ASSERT_TRUE(ReadPng(folder.File("s.png"), &shot));
        ExpectStatistics(shot, 1883, 1153, 856, displace ? "displaced" : "as loaded");
        ExpectSavedCounts(folder, 856, 1153, displace ? "displaced" : "as loaded");
        saved[displace] = ReadText(folder.File("object.asc"));
    }
    EXPECT_NE(saved[0], saved[1]);
}

TEST_F(ToolCommandsTest, AreaOverlayShowsAndItsCornersFollowTheDrag)
{
    const TempFolder folder("quorvane-area");
    // "set t.area" on; corner B's handle at view (1513, 973) is window (1514, 1003). Dragged far
    // out, the corner stops at (W - 6, H - 6); corner A dragged to the window's top left stops at
    // (6, 6). Each turn takes one message.
    const std::string script =
        "key W\nframes 2\nshot a.png\n"
        "down 1514 1003\nmove 4000 3000\nup 4000 3000\nframes 3\n"
        "down 8 37\nmove 0 0\nup 0 0\nframes 4\nshot b.png\n";
    std::string err;
    ASSERT_EQ(RunProgram(folder, QUORVANE_SAMPLES "/city.3ds", script, &err), 0) << err;
    Picture a, b;
    ASSERT_TRUE(ReadPng(folder.File("a.png"), &a));
    ASSERT_TRUE(ReadPng(folder.File("b.png"), &b));
    // View pixel (x, y) is window pixel (x, y + 30).
    auto view = [](const Picture& p, int x, int y) { return p.At(x, y + 30); };
    const uint32_t green = 0x0000FF00, yellow = 0x00FFFF00;
    for (int x = 10; x < 1510; x += 50) {
        EXPECT_EQ(view(a, x, 7), green) << x;
        EXPECT_EQ(view(a, x, 973), green) << x;
    }
    for (int y = 10; y < 970; y += 50) {
        EXPECT_EQ(view(a, 7, y), green) << y;
        EXPECT_EQ(view(a, 1513, y), green) << y;
    }
    for (int d = -3; d < 3; ++d) {
        EXPECT_EQ(view(a, 7 + d, 7 + d), yellow) << d;
        EXPECT_EQ(view(a, 1513 + d, 973 + d), yellow) << d;
        EXPECT_EQ(view(b, 6 + d, 6 + d), yellow) << d;
        EXPECT_EQ(view(b, VIEW_W - 6 + d, VIEW_H - 6 + d), yellow) << d;
    }
    EXPECT_EQ(view(b, 10, 6), green);
    EXPECT_EQ(view(b, 1514, 500), green);
    EXPECT_NE(view(b, 1513, 500), green);
}

}  // namespace
