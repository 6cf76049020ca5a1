// Undo and redo of every change of the object, the history's budget, and the mesh tools' reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/editors.h"
#include "app/history.h"
#include "app/options.h"
#include "render/render.h"
#include "scene/scene.h"
#include "scene/textures.h"
#include "shell_fixture.h"
#include "temp_folder.h"
#include "window_messages.h"

namespace {

const std::string CUBE = QUORVANE_FIXTURES "/quorvane_cube.obj";
const std::string PYRAMID = QUORVANE_FIXTURES "/quorvane_pyramid.ply";
constexpr uint16_t F2_KEY = uint16_t(VK_F1_KEY + 1);
constexpr int VIEW_W = 1520;

void Chord(uint16_t key, uint16_t modifiers)
{
    PlatformMessage m{};
    m.kind = MESSAGE_KEY_DOWN;
    m.key = key;
    m.modifiers = modifiers;
    WindowProcedure(m);
}
void Undo() { Chord('Z', KEY_CONTROL); }
void Redo() { Chord('Y', KEY_CONTROL); }

template <typename T>
std::vector<T> Copy(const T* data, size_t count)
{
    return data ? std::vector<T>(data, data + count) : std::vector<T>();
}

// Everything of the object a frame or a tool reads: the counts, the primary and the derived
// arrays, and the Bezier models' points.
struct ObjectBits {
    uint32_t vertexCount, faceCount, edgeCount, addedVertexCount;
    std::vector<uint8_t> bytes;

    explicit ObjectBits(const SceneMesh& m)
        : vertexCount(m.vertexCount),
          faceCount(m.faceCount),
          edgeCount(m.edgeCount),
          addedVertexCount(m.addedVertexCount)
    {
        Append(m.vertices, 12u * m.vertexCount);
        Append(m.faces, 12u * m.faceCount);
        Append(m.edges, 8u * m.edgeCount);
        Append(m.faceNormals, 12u * m.faceCount);
        Append(m.vertexNormals, 12u * m.vertexCount);
        Append(m.texCoords, 4u * m.vertexCount);
        Append(bezierSurfaces.controlPoints, sizeof bezierSurfaces.controlPoints);
    }
    void Append(const void* data, size_t size)
    {
        if (data)
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    bool operator==(const ObjectBits& o) const
    {
        return vertexCount == o.vertexCount && faceCount == o.faceCount && edgeCount == o.edgeCount &&
            addedVertexCount == o.addedVertexCount && bytes == o.bytes;
    }
};

// What the main loop draws before it presents, as the view's pixels.
std::vector<uint32_t> Frame()
{
    if (ButtonOption(BUTTON_LONG_PIPE) == LONG_PIPE_EDIT)
        DrawLongPipeEditorView();
    else
        RenderSceneFrame();
    if (ButtonOption(BUTTON_EDIT_MESH) != EDIT_MESH_OFF) DrawMeshEditorHandles();
    return Copy(screenBuffers.frameBuffer, size_t(screenLayout.viewWidth) * screenLayout.viewHeight);
}
void ClickButton(ButtonRow row)
{
    const PanelButton& b = controlPanel.buttons[row];
    Press(SCREEN_W - 400 + b.x1 + 5, b.y1 + 5);
    Release(SCREEN_W - 400 + b.x1 + 5, b.y1 + 5);
}
// Drags the handle at view pixel (x, y) of the last frame by (+20, -10).
void DragHandle(int pressX, int x, int y)
{
    Press(pressX, y + 30);
    Move(x + 20, y + 30 - 10);
    Frame();
    Release(x + 20, y + 30 - 10);
}

class HistoryTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(AllocateScreenBuffers());
        StartModellingTools();
        MakeStripeTexture();
        displacementSettings = DisplacementSettings{};
        platformAllocationLimit = 0;
        ClearHistory(history);
        history.normalsLagPositions = false;
        history.budget = DefaultHistoryBudget();
        Key(F2_KEY);  // "cur object" at "hrt ": the heart
        ASSERT_EQ(sceneMesh.vertexCount, 76u);
        ClearHistory(history);
    }
    void TearDown() override
    {
        platformAllocationLimit = 0;
        ClearHistory(history);
        history.budget = DefaultHistoryBudget();
        ShellTest::TearDown();
    }
};

// The first vertex whose mesh-editor handle is on top in the last frame.
bool VisibleVertexHandle(int* x, int* y)
{
    for (uint32_t v = 0; v < sceneMesh.vertexCount; ++v) {
        const int hx = RoundToInt32(sceneMesh.viewVertices[v].x), hy = RoundToInt32(sceneMesh.viewVertices[v].y);
        if (hx > 30 && hy > 30 && hx < VIEW_W - 30 && hy < 950 && screenBuffers.pickMap[hy * VIEW_W + hx] == v + 1) {
            *x = hx;
            *y = hy;
            return true;
        }
    }
    return false;
}

// The first control point of the teapot whose handle is on top in the last frame.
bool VisibleControlPoint(int* x, int* y)
{
    const BezierModel teapot = SelectBezierModel(1);
    const Vec3f* projected = bezierSurfaces.projectedControlPoints;
    for (uint32_t p = 0; p < teapot.patchCount; ++p) {
        const uint16_t k = teapot.patchTable[p][0];
        const int hx = RoundToInt32(projected[k].x), hy = RoundToInt32(projected[k].y);
        if (k != 0 && hx > 30 && hy > 30 && hx < VIEW_W - 30 && hy < 950 &&
            screenBuffers.pickMap[hy * VIEW_W + hx] == k + 1u) {
            *x = hx;
            *y = hy;
            return true;
        }
    }
    return false;
}

// Three closed boxes, one inside the other: the inside faces are two thirds of all.
void LoadNestedBoxes()
{
    const int32_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    SceneMesh fresh;
    fresh.vertexCount = 24;
    fresh.faceCount = 36;
    ASSERT_TRUE(AllocateMeshArrays(fresh, false));
    int32_t v = 0, f = 0;
    for (float h : {1.0f, 0.6f, 0.3f}) {
        const int32_t first = v;
        for (int k = 0; k < 8; ++k) fresh.vertices[v++] = {k & 1 ? h : -h, k & 2 ? h : -h, k & 4 ? h : -h};
        for (const auto& q : quads) {
            fresh.faces[f++] = {first + q[0], first + q[1], first + q[2]};
            fresh.faces[f++] = {first + q[0], first + q[2], first + q[3]};
        }
    }
    ReplaceSceneMesh(fresh);
    sceneMesh.addedVertexCount = 0;
    RebuildMesh(true);
}

struct ChangeCase {
    const char* label;  // as the strip names its undo
    std::function<void()> prepare;  // before the change; not itself undone
    std::function<void()> change;
};

// Every change of the object, each from the heart after its preparation.
const ChangeCase CHANGE_CASES[] = {
    {"Rm red ver",
     [] {
         for (int i = 0; i < 5; ++i) Key('A');
     },
     [] { Key('Q'); }},
    {"Rm unu ver",
     [] {
         sceneMesh.faceCount -= 12;
         RebuildMesh(true);
     },
     [] { Key('H'); }},
    {"Rm ins fac", [] {}, [] { ClickButton(BUTTON_REMOVE_INSIDE); }},
    {"do triang.", [] {}, [] { Key('T'); }},
    {"do displ.", [] {}, [] { Key('D'); }},
    {"cur object", [] {}, [] { Key(F2_KEY); }},  // the heart becomes the tetrahedron
    {"bezier sr.", [] {}, [] { Key('B'); }},
    {"Long pipe", [] { Key('P'); }, [] { Key('P'); }},  // "edit" to "calc"
    {"Long pipe",
     [] {
         Key('P');
         Key('P');
     },
     [] { Key('P'); }},  // "calc" to "off "
    {"replace object", [] { HeadlessQueueDialogAnswer(CUBE); }, [] { Key('N'); }},
    {"add object", [] { HeadlessQueueDialogAnswer(PYRAMID); }, [] { Key('M'); }},
    {"drop",
     [] {
         HeadlessQueueDrop({PYRAMID, CUBE});
     },
     [] {
         PlatformMessage m{};
         ASSERT_TRUE(PlatformPeekMessage(&m));
         WindowProcedure(m);
     }},
    {"mesh-editor drag",
     [] {
         Key('V');  // "vert"
     },
     [] {
         Frame();
         int x = 0, y = 0;
         ASSERT_TRUE(VisibleVertexHandle(&x, &y));
         DragHandle(x + 1, x, y);
     }},
    {"control-point drag",
     [] {
         Key('B');
         Key('E');  // "b.der.edit" on
     },
     [] {
         Frame();
         int x = 0, y = 0;
         ASSERT_TRUE(VisibleControlPoint(&x, &y));
         DragHandle(x, x, y);
     }},
};

class HistoryChangeTest : public HistoryTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(HistoryChangeTest, UndoGivesTheObjectAndPictureBeforeAndRedoTheOnesAfter)
{
    const ChangeCase& c = GetParam();
    c.prepare();
    ClearHistory(history);
    const std::vector<uint32_t> pictureBefore = Frame();
    const ObjectBits before(sceneMesh);
    c.change();
    const std::vector<uint32_t> pictureAfter = Frame();
    const ObjectBits after(sceneMesh);
    ASSERT_FALSE(after == before) << "the change changed nothing";
    ASSERT_EQ(history.undo.size(), 1u);

    Undo();
    EXPECT_EQ(TimedStatusText(), std::string("Undo: ") + c.label);
    EXPECT_TRUE(ObjectBits(sceneMesh) == before);
    EXPECT_TRUE(Frame() == pictureBefore);
    Redo();
    EXPECT_EQ(TimedStatusText(), std::string("Redo: ") + c.label);
    EXPECT_TRUE(ObjectBits(sceneMesh) == after);
    EXPECT_TRUE(Frame() == pictureAfter);
    // Ctrl+Shift+Z redoes as Ctrl+Y does.
    Undo();
    Chord('Z', KEY_CONTROL | KEY_SHIFT);
    EXPECT_TRUE(ObjectBits(sceneMesh) == after);
}

INSTANTIATE_TEST_SUITE_P(EveryChange, HistoryChangeTest, testing::ValuesIn(CHANGE_CASES),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                             std::string name = std::to_string(info.index) + "_" + info.param.label;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(HistoryTest, NothingToUndoOrRedoChangesNothingAndSaysSo)
{
    const std::vector<uint32_t> picture = Frame();
    const ObjectBits object(sceneMesh);
    Undo();
    EXPECT_EQ(TimedStatusText(), "Nothing to undo");
    Redo();
    EXPECT_EQ(TimedStatusText(), "Nothing to redo");
    EXPECT_TRUE(ObjectBits(sceneMesh) == object);
    EXPECT_TRUE(Frame() == picture);
    // A tool that changes nothing leaves no step either.
    Key('H');
    EXPECT_TRUE(history.undo.empty());
}

// A file that replaces the object, with N or by a drop, is the opened file "cur object" re-reads
// and the title names: its undo brings the file before back too, sharing its bytes, under the
// name Save As had given it. The undo of a tool leaves the name the object was saved as since.
// The title names the file the object comes from: once "cur object" has put the opened file's
// object (or a built-in one) in place of the one Save As wrote, the opened file again; undone,
// the saved one.
TEST_F(HistoryTest, AnotherObjectInPlaceAfterASaveAsNamesTheOpenedFileInTheTitle)
{
    HeadlessQueueDialogAnswer(CUBE);
    Key('N');
    ClearHistory(history);
    const TempFolder folder("quorvane-title");
    const std::string saved = folder.File("cube.ply");
    for (int option : {CURRENT_OBJECT_TETRAHEDRON, CURRENT_OBJECT_FILE}) {
        SCOPED_TRACE(option);
        HeadlessQueueDialogAnswer(saved);
        Chord('S', KEY_CONTROL);
        ASSERT_EQ(TitleFileName(), saved);
        // From the option before it, F2 moves "cur object" to the option.
        controlPanel.buttons[BUTTON_CURRENT_OBJECT].currentOption = (option + 2) % 3;
        Key(F2_KEY);
        ASSERT_EQ(ButtonOption(BUTTON_CURRENT_OBJECT), option);
        EXPECT_EQ(TitleFileName(), CUBE);
        Undo();
        EXPECT_EQ(TitleFileName(), saved);
        Redo();
        EXPECT_EQ(TitleFileName(), CUBE);
    }
    // A tool's undo still leaves the name Save As gave the object since.
    HeadlessQueueDialogAnswer(saved);
    Chord('S', KEY_CONTROL);
    Key('T');
    Undo();
    EXPECT_EQ(TitleFileName(), saved);
    // A generator putting its object in place names the opened file too: B the tea set, then P
    // twice the swept tube (entering its editor is no step of its own).
    for (const std::vector<int>& keys : {std::vector<int>{'B'}, std::vector<int>{'P', 'P'}}) {
        SCOPED_TRACE(keys.size());
        HeadlessQueueDialogAnswer(saved);
        Chord('S', KEY_CONTROL);
        ASSERT_EQ(TitleFileName(), saved);
        for (int key : keys) Key(key);
        EXPECT_EQ(TitleFileName(), CUBE);
        Undo();
        EXPECT_EQ(TitleFileName(), saved);
    }
}

TEST_F(HistoryTest, UndoOfAReplacingFileBringsBackTheFileOpenedBefore)
{
    const std::function<void(const std::string&)> replaces[] = {
        [](const std::string& path) {
            HeadlessQueueDialogAnswer(path);
            Key('N');
        },
        [](const std::string& path) {
            HeadlessQueueDrop({path});
            PlatformMessage m{};
            ASSERT_TRUE(PlatformPeekMessage(&m));
            WindowProcedure(m);
        },
    };
    for (const auto& replace : replaces) {
        replace(CUBE);
        const std::shared_ptr<const std::vector<uint8_t>> cubeFile = keptFileImage.bytes;
        const ObjectBits cube(sceneMesh);
        keptFileImage.savedAs = "cube.stl";  // as Save As leaves it
        ClearHistory(history);
        replace(PYRAMID);
        ASSERT_EQ(keptFileImage.name, PYRAMID);
        EXPECT_EQ(TitleFileName(), PYRAMID);
        ASSERT_EQ(history.undo.size(), 1u);
        EXPECT_EQ(history.undo.back().state.file.bytes, cubeFile);  // shared, not copied
        EXPECT_GE(history.used, cubeFile->size());

        Undo();
        EXPECT_EQ(keptFileImage.name, CUBE);
        EXPECT_EQ(keptFileImage.bytes, cubeFile);
        EXPECT_EQ(TitleFileName(), "cube.stl");
        EXPECT_TRUE(ObjectBits(sceneMesh) == cube);
        ASSERT_TRUE(ReloadKeptImage());
        RebuildMesh(true);
        EXPECT_EQ(sceneMesh.vertexCount, cube.vertexCount);
        Redo();
        EXPECT_EQ(keptFileImage.name, PYRAMID);
        EXPECT_EQ(TitleFileName(), PYRAMID);
        Key('T');
        keptFileImage.savedAs = "split.ply";
        Undo();
        EXPECT_EQ(TimedStatusText(), "Undo: do triang.");
        EXPECT_EQ(TitleFileName(), "split.ply");
        ClearHistory(history);
    }

    // A budget the cube's state fits but not with its file: the replacing file still loads, and
    // no step is kept that could not bring the file back.
    const std::string cube = CUBE;
    replaces[0](cube);
    ClearHistory(history);
    history.budget = MeshStateBytes(sceneMesh, false) + keptFileImage.bytes->size() / 2;
    replaces[0](PYRAMID);
    EXPECT_EQ(keptFileImage.name, PYRAMID);
    EXPECT_EQ(TimedStatusText(), "Not enough memory to undo this step");
    EXPECT_TRUE(history.undo.empty());
    EXPECT_EQ(history.used, 0u);
}

TEST_F(HistoryTest, ANewChangeAfterAnUndoDropsTheRedoSteps)
{
    Key('T');
    Key('D');
    Undo();
    ASSERT_EQ(history.redo.size(), 1u);
    Key('H');  // nothing unused: no change, the redo step stays
    EXPECT_EQ(history.redo.size(), 1u);
    Key(F2_KEY);
    EXPECT_TRUE(history.redo.empty());
    EXPECT_EQ(history.undo.size(), 2u);
    Undo();
    Undo();
    EXPECT_EQ(sceneMesh.vertexCount, 76u);
    EXPECT_EQ(TimedStatusText(), "Undo: do triang.");
}

// A command during a drag that changes the object comes between the drag's change so far and the
// rest of it, each a step of its own.
TEST_F(HistoryTest, ACommandDuringADragIsAStepOfItsOwn)
{
    Key('V');  // "vert"
    Frame();
    const ObjectBits heart(sceneMesh);
    int x = 0, y = 0;
    ASSERT_TRUE(VisibleVertexHandle(&x, &y));
    const uint32_t vertex = screenBuffers.pickMap[y * VIEW_W + x];
    Press(x + 1, y + 30);
    Move(x + 20, y + 30 - 10);
    Key('D');
    const ObjectBits displaced(sceneMesh);
    ASSERT_FALSE(displaced == heart);
    // The displaced vertex's handle is drawn where the drag takes it now: the release goes there.
    Frame();
    const uint32_t* pick = screenBuffers.pickMap;
    const uint32_t* handle = std::find(pick, pick + size_t(VIEW_W) * screenLayout.viewHeight, vertex);
    ASSERT_NE(handle, pick + size_t(VIEW_W) * screenLayout.viewHeight);
    const int at = int(handle - pick);
    Release(at % VIEW_W, at / VIEW_W + 30);
    ASSERT_EQ(history.undo.size(), 2u);
    Undo();
    EXPECT_EQ(TimedStatusText(), "Undo: mesh-editor drag");
    EXPECT_TRUE(ObjectBits(sceneMesh) == displaced);
    Undo();
    EXPECT_EQ(TimedStatusText(), "Undo: do displ.");
    EXPECT_TRUE(ObjectBits(sceneMesh) == heart);
}

TEST_F(HistoryTest, ATinyBudgetDropsTheOldestStepsAndNeverHalfRestores)
{
    const ObjectBits heart(sceneMesh);
    // Room for two states of the heart and no more.
    history.budget = 2 * MeshStateBytes(sceneMesh, false) + 1000;
    Key('D');
    const ObjectBits first(sceneMesh);
    Key('D');
    const ObjectBits second(sceneMesh);
    Key('D');
    EXPECT_EQ(history.undo.size(), 2u);
    EXPECT_LE(history.used, history.budget);
    Undo();
    Undo();
    EXPECT_TRUE(ObjectBits(sceneMesh) == first);
    Undo();
    EXPECT_EQ(TimedStatusText(), "Nothing to undo");
    EXPECT_TRUE(ObjectBits(sceneMesh) == first);
    Redo();
    EXPECT_TRUE(ObjectBits(sceneMesh) == second);

    // An undo whose arrays cannot be had leaves the object as it is and says so.
    platformAllocationLimit = 64;
    const std::vector<uint32_t> picture = Frame();
    testing::internal::CaptureStderr();
    Undo();
    // The mesh's allocator names every block it could not have, as for any object.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("message: Memory fail.\n"), 0u);
    EXPECT_EQ(TimedStatusText(), "Not enough memory to undo: the object is as it was");
    EXPECT_TRUE(ObjectBits(sceneMesh) == second);
    EXPECT_TRUE(Frame() == picture);
    platformAllocationLimit = 0;
    Undo();
    EXPECT_TRUE(ObjectBits(sceneMesh) == first);

    // A step larger than the whole budget is not kept; the command still runs, and the steps
    // before it go, since undoing them would skip it.
    history.budget = 100;
    Key('T');
    EXPECT_EQ(TimedStatusText(), "Not enough memory to undo this step");
    EXPECT_GT(sceneMesh.faceCount, heart.faceCount);
    EXPECT_TRUE(history.undo.empty());
    EXPECT_TRUE(history.redo.empty());
    EXPECT_EQ(history.used, 0u);
}

TEST_F(HistoryTest, ACtrlOrAltKeyIsNeverTheButtonsKey)
{
    const int tolerance = ButtonOption(BUTTON_APPROX_TOLERANCE);
    Chord('Q', KEY_ALT);  // no weld
    Chord('A', KEY_CONTROL);  // "set ap tol" stays
    Chord('S', KEY_CONTROL);  // "speed     " stays
    EXPECT_EQ(sceneMesh.vertexCount, 76u);
    EXPECT_EQ(ButtonOption(BUTTON_APPROX_TOLERANCE), tolerance);
    EXPECT_EQ(ButtonOption(BUTTON_SPEED), 0);
    PlatformMessage m{};
    EXPECT_FALSE(PlatformPeekMessage(&m));
    Chord('Q', KEY_CONTROL);  // quits
    ASSERT_TRUE(PlatformPeekMessage(&m));
    EXPECT_EQ(m.kind, MESSAGE_QUIT);
    // Shift alone is still the plain key.
    Chord('A', KEY_SHIFT);
    EXPECT_EQ(ButtonOption(BUTTON_APPROX_TOLERANCE), tolerance + 1);
}

TEST_F(HistoryTest, ToolsReportWhatTheyDidWithTheRightCounts)
{
    const std::string arrow = " \x1A ";
    Key('H');
    EXPECT_EQ(TimedStatusText(), "Rm unu ver: no unused vertices");
    for (int i = 0; i < 5; ++i) Key('A');  // the widest weld, 0.1, joins some of the heart's vertices
    Key('Q');
    ASSERT_LT(sceneMesh.vertexCount, 76u);
    EXPECT_EQ(TimedStatusText(), "Rm red ver: 76" + arrow + std::to_string(sceneMesh.vertexCount) + " vertices");
    // Most of the faces gone: the report says so and names the way back.
    LoadNestedBoxes();
    ClickButton(BUTTON_REMOVE_INSIDE);
    EXPECT_EQ(TimedStatusText(), "Rm ins fac: 36" + arrow + "12 faces. Ctrl+Z undoes it");
    Undo();
    EXPECT_EQ(sceneMesh.faceCount, 36u);
    Key(F2_KEY);  // the tetrahedron
    Key('T');
    EXPECT_EQ(TimedStatusText(), "do triang.: 4" + arrow + std::to_string(sceneMesh.faceCount) + " faces");
    Key('D');
    EXPECT_NE(TimedStatusText().find(" vertices moved"), std::string::npos);

    const ObjectChange vertices = {REPORT_VERTICES, "no redundant vertices"};
    EXPECT_EQ(ToolReportText("Rm red ver", vertices, {3000000, 1000}, {500000, 900}, 0),
              "Rm red ver: 3,000,000" + arrow + "500,000 vertices");
    const ObjectChange faces1 = {REPORT_FACES, "no inside faces"};
    EXPECT_EQ(ToolReportText("Rm ins fac", faces1, {1, 1000000}, {1, 0}, 0),
              "Rm ins fac: 1,000,000" + arrow + "0 faces. Ctrl+Z undoes it");
    EXPECT_EQ(ToolReportText("do triang.", faces1, {9, 576}, {9, 813}, 0), "do triang.: 576" + arrow + "813 faces");
    for (const auto& [count, text] : std::vector<std::pair<uint32_t, std::string>>{
             {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {4294967295u, "4,294,967,295"}})
        EXPECT_EQ(GroupedCount(count), text);
}

}  // namespace
