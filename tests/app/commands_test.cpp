// The window procedure and its commands: drags, rotation stepping, zoom, objects, saving, the rebuild step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "geometry/geometry.h"
#include "render/render.h"
#include "scene/lights.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/textures.h"
#include "shell_fixture.h"
#include "temp_folder.h"
#include "window_messages.h"

namespace {

// Synthetic key, mouse and window messages are sent to the window procedure, and the tests then
// look at the global state they change: view transform, scene mesh, lights, texture maps and
// window picture. Expected values are either worked out by hand or made by calling the same
// builder directly on the same input, which allows exact comparison. A key press often moves its
// button on to the next option, so the order and number of presses decide what a later step means.
// The fixture supplies rotation steps and angle checks, and clears the kept file image between
// tests. The last test needs no window and works on the fur layers alone.
constexpr uint16_t FKey(int n) { return uint16_t(VK_F1_KEY + n - 1); }

class CommandsTest : public ShellTest {
protected:
    void TearDown() override
    {
        keptFileImage = FileImage{};
        objectUnits = ObjectUnits{};
        ShellTest::TearDown();
    }

    static void Turns(int n)
    {
        for (int i = 0; i < n; ++i) AdvanceRotation();
    }
    // Angles count 256ths of a turn, so -2 reads as 254 and 256 steps of 1 come back to 0.
    static void ExpectAngles(int x, int y, int z)
    {
        EXPECT_EQ(viewTransform.angleX, x);
        EXPECT_EQ(viewTransform.angleY, y);
        EXPECT_EQ(viewTransform.angleZ, z);
    }
};

TEST_F(CommandsTest, CustomDragSetsTheOrientationOfTheCurrentPressAbsolutely)
{
    // The presses pass through "x   " and "z" on the way, since the rotation starts on the y axis.
    for (int i = 0; i < 3; ++i) Key(VK_F12_KEY);  // "rotary    " to "cust"
    ASSERT_EQ(ButtonOption(BUTTON_ROTARY), ROTARY_CUSTOM);

    Press(500, 400);
    Move(492, 412);
    Turns(1);
    ExpectAngles(254, 3, 0);  // floor(-8 / 4) mod 256, 12 / 4
    Release(492, 412);
    Move(100, 100);  // after the release the object keeps its orientation
    Turns(1);
    ExpectAngles(254, 3, 0);

    // The vector (4, 1) divided by 4 and floored gives (1, 0). Added to the old vector (-8, 12) it
    // would be (-4, 13), which gives 255 and 3.
    Press(700, 300);  // the new drag starts from the new point, not from the old vector
    Move(704, 301);
    Turns(1);
    ExpectAngles(1, 0, 0);
    Release(704, 301);

    Press(0, 300);  // an origin at x = 0 means no drag
    // A drag of 80 pixels each way would give 20 and 20 if this press counted, so the unchanged
    // angles show that it was ignored.
    Move(80, 380);
    Turns(3);
    ExpectAngles(1, 0, 0);
    Release(80, 380);
}

TEST_F(CommandsTest, RotationStepsByTheChosenAxisWhileRunning)
{
    // Each row lists the keys pressed after a reset, the number of steps, and the angles they must
    // reach. With two F12 presses the z axis turns: 300 steps are 300 - 256 = 44.
    const struct {
        std::vector<uint16_t> keys;
        int turns;
        int x, y, z;
    } cases[] = {
        {{}, 3, 0, 3, 0},
        {{}, 256, 0, 0, 0},  // a whole turn comes back
        {{FKey(11)}, 5, 0, 0, 0},  // "stop"
        {{FKey(11), FKey(11)}, 2, 0, 2, 0},
        {{VK_F12_KEY}, 4, 4, 0, 0},  // "x   "
        {{VK_F12_KEY, VK_F12_KEY}, 300, 0, 0, 44},
        {{'V'}, 5, 0, 0, 0},  // editing the mesh holds the object still
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turns);
        // Keys step on from the current option, so without the reset a row would start where the
        // previous one stopped. The angles add up too and are cleared separately.
        ResetControlPanel(controlPanel);
        viewTransform.angleX = viewTransform.angleY = viewTransform.angleZ = 0;
        for (uint16_t k : c.keys) Key(k);
        Turns(c.turns);
        ExpectAngles(c.x, c.y, c.z);
    }

    // Switching the axis while running keeps the angle reached and advances the new one.
    ResetControlPanel(controlPanel);
    // The reset puts the rotation back on y, so five steps go there; after one F12 press the next
    // three go to x and y keeps its 5.
    viewTransform.angleX = viewTransform.angleY = viewTransform.angleZ = 0;
    Turns(5);
    Key(VK_F12_KEY);
    Turns(3);
    ExpectAngles(3, 5, 0);
}

TEST_F(CommandsTest, ZoomKeysScaleByTheirFactors)
{
    // From 490 one press gives 588 or 392, and two give 705.6 or 313.6, apart from float rounding.
    const struct {
        uint16_t key;
        float factor;
    } cases[] = {{FKey(3), 1.2f}, {VK_ADD_KEY, 1.2f}, {FKey(4), 0.8f}, {VK_SUBTRACT_KEY, 0.8f}};
    for (const auto& c : cases) {
        viewTransform.zoomScale = 490.0f;
        Key(c.key);
        EXPECT_EQ(viewTransform.zoomScale, 490.0f * c.factor) << c.key;
        Key(c.key);  // the option wraps, the command runs every time
        // Multiplying twice from the left repeats the rounding of two separate presses. A squared
        // factor could differ in the last bit and fail the exact comparison.
        EXPECT_EQ(viewTransform.zoomScale, 490.0f * c.factor * c.factor) << c.key;
    }
}

TEST_F(CommandsTest, DrawModelPaintsTheStatusStripBlack)
{
    // White across the whole screen width makes both edges of the black strip visible: what the
    // command does not paint stays white.
    PlatformFillRect(0x00FFFFFF, 0, 0, SCREEN_W, 30);
    Key(VK_SPACE_KEY);
    EXPECT_EQ(CurrentRenderMode(), 19);
    int w = 0, h = 0;
    const uint32_t* picture = PlatformWindowPicture(&w, &h);
    EXPECT_EQ(picture[5 * w + 5], 0u);
    // Row 29 is the last row of the strip and viewWidth - 1 its last column, so this pixel and its
    // right neighbour pin down the boundary.
    EXPECT_EQ(picture[29 * w + screenLayout.viewWidth - 1], 0u);
    EXPECT_EQ(picture[29 * w + screenLayout.viewWidth], 0x00FFFFFFu);  // the strip is as wide as the view
}

TEST_F(CommandsTest, EscapeAndTheClosedWindowQuit)
{
    for (MessageKind kind : {MESSAGE_KEY_DOWN, MESSAGE_DESTROYED}) {
        Send(kind, 0, 0, VK_ESCAPE_KEY);
        PlatformMessage m{};
        ASSERT_TRUE(PlatformPeekMessage(&m));
        EXPECT_EQ(m.kind, MESSAGE_QUIT);
    }
    // The up arrow matches no button and changes nothing.
    Key(VK_UP_KEY);
    PlatformMessage m{};
    EXPECT_FALSE(PlatformPeekMessage(&m));
    EXPECT_EQ(controlPanel.pendingRow, NO_PENDING_ROW);
}

TEST_F(CommandsTest, CurrentObjectCyclesHeartTetrahedronAndFile)
{
    std::vector<uint8_t> city;
    ASSERT_TRUE(PlatformReadFile(QUORVANE_SAMPLES "/city.3ds", &city));
    keptFileImage.bytes = std::make_shared<const std::vector<uint8_t>>(city);
    keptFileImage.type = OBJECT_FILE_3DS;
    keptFileImage.valid = true;
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));

    const struct {
        uint32_t vertices, faces;
    } expected[] = {{76, 112}, {4, 4}, {856, 1153}};  // "hrt ", "tetr", "file"
    for (const auto& e : expected) {
        sceneMesh.addedVertexCount = 3;
        Key(FKey(2));
        EXPECT_EQ(sceneMesh.vertexCount, e.vertices);
        EXPECT_EQ(sceneMesh.faceCount, e.faces);
        EXPECT_EQ(sceneMesh.addedVertexCount, 0u);
        // The rebuild ran: the object fills the unit box and has normals.
        float extent = 0;
        for (uint32_t i = 0; i < sceneMesh.vertexCount; ++i) {
            const Vec3f& v = sceneMesh.vertices[i];
            extent = std::max({extent, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        }
        EXPECT_NEAR(extent, 1.0f, 1e-3f);
        const Vec3f& n = sceneMesh.vertexNormals[0];
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-3f);
    }
}

TEST_F(CommandsTest, FailedObjectReadLeavesTheObject)
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    sceneMesh.addedVertexCount = 2;
    Vec3f* before = sceneMesh.vertices;
    // Back to "file" with no usable kept image: the read fails and the tetrahedron stays.
    keptFileImage.bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    keptFileImage.valid = true;
    controlPanel.buttons[BUTTON_CURRENT_OBJECT].currentOption = CURRENT_OBJECT_TETRAHEDRON;
    testing::internal::CaptureStderr();
    Key(FKey(2));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sceneMesh.vertexCount, 4u);
    EXPECT_EQ(sceneMesh.vertices, before);
    EXPECT_EQ(sceneMesh.addedVertexCount, 2u);

    // N and M with a cancelled dialog change nothing either.
    HeadlessQueueDialogAnswer("");
    Key('N');
    HeadlessQueueDialogAnswer("");
    Key('M');
    EXPECT_EQ(sceneMesh.vertexCount, 4u);
    EXPECT_EQ(sceneMesh.vertices, before);
    EXPECT_EQ(sceneMesh.addedVertexCount, 2u);
}

TEST_F(CommandsTest, ReplaceAndAddFromFiles)
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    HeadlessQueueDialogAnswer(QUORVANE_SAMPLES "/city.3ds");
    Key('M');
    EXPECT_EQ(sceneMesh.vertexCount, 4u + 856u);
    EXPECT_EQ(sceneMesh.faceCount, 4u + 1153u);
    // Only the joined object's vertices are counted here, 856 of the 860, because the count marks
    // the part that the added object's offset and scale apply to.
    EXPECT_EQ(sceneMesh.addedVertexCount, 856u);

    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    sceneMesh.addedVertexCount = 0;
    HeadlessQueueDialogAnswer(QUORVANE_SAMPLES "/city.3ds");
    // This leaves the appended count at 856, so the zero after the replacement cannot be a
    // leftover from the setup.
    Key('M');
    // A replaced object has no appended part, so the frame never transforms past its end.
    HeadlessQueueDialogAnswer(QUORVANE_SAMPLES "/city.3ds");
    Key('N');
    EXPECT_EQ(sceneMesh.vertexCount, 856u);
    EXPECT_EQ(sceneMesh.addedVertexCount, 0u);
}

TEST_F(CommandsTest, RebuildNormalisesAndMapsWithTheCurrentOption)
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    // The tetrahedron is built already fitted to the unit box, so these positions are what the
    // rebuild must bring back.
    const std::vector<Vec3f> unit(sceneMesh.vertices, sceneMesh.vertices + 4);
    for (uint32_t i = 0; i < 4; ++i) {
        Vec3f& v = sceneMesh.vertices[i];
        // The factor 10 is shared by all axes but each shift differs, so a rebuild that centred
        // only some axes, or used one shift for all three, would miss the old positions.
        v = {v.x * 10 + 7, v.y * 10 - 3, v.z * 10 + 100};
    }
    controlPanel.buttons[BUTTON_TEX_MAPPING].currentOption = 2;
    RebuildMesh(true);

    std::vector<TexCoord> expected(4);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(sceneMesh.vertices[i].x, unit[i].x, 1e-3f);
        EXPECT_NEAR(sceneMesh.vertices[i].y, unit[i].y, 1e-3f);
        EXPECT_NEAR(sceneMesh.vertices[i].z, unit[i].z, 1e-3f);
        const Vec3f& n = sceneMesh.faceNormals[i];
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-3f) << i;
    }
    // The expected coordinates come from the rebuilt vertices, not from the saved ones. Those
    // agree only to 1e-3, while the comparison of u and v is exact.
    GenerateTexCoords(sceneMesh.vertices, 4, 2, expected.data());
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sceneMesh.texCoords[i].u, expected[i].u) << i;
        EXPECT_EQ(sceneMesh.texCoords[i].v, expected[i].v) << i;
    }

    // "tex. mapp." regenerates the coordinates with its new option ("sph.").
    Key(FKey(5));
    GenerateTexCoords(sceneMesh.vertices, 4, 3, expected.data());
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sceneMesh.texCoords[i].u, expected[i].u) << i;
        EXPECT_EQ(sceneMesh.texCoords[i].v, expected[i].v) << i;
    }
}

TEST_F(CommandsTest, SaveWritesBothFilesEveryTime)
{
    const TempFolder folder("quorvane-save");
    const WorkingFolder inFolder(folder.path);
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    // A second round shows that saving does not depend on which option the button has reached.
    // Both files are removed first, so their presence must come from this press.
    for (int round = 0; round < 2; ++round) {
        std::filesystem::remove("object.3ds");
        std::filesystem::remove("object.asc");
        Key(FKey(8));
        EXPECT_TRUE(std::filesystem::exists("object.asc")) << round;
        ASSERT_TRUE(std::filesystem::exists("object.3ds")) << round;
        EXPECT_EQ(std::filesystem::file_size("object.3ds"), 121u) << round;
    }
}

TEST_F(CommandsTest, SaveShowsANoteOrAMessageNamingTheFileAndTheReason)
{
    const TempFolder folder("quorvane-save-note");
    const WorkingFolder inFolder(folder.path);
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    testing::internal::CaptureStderr();
    Key(FKey(8));
    // Success is reported in the window only; the message channel, which ends up on standard error
    // here, has to stay empty.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The note stands at (10, 10), white on black, and covers the title until its time is up.
    int width = 0, height = 0;
    const uint32_t* picture = PlatformWindowPicture(&width, &height);
    // A black buffer that stands for the window area starting at (5, 5). Text drawn at (5, 5)
    // inside it therefore lies at (10, 10) in the window.
    std::vector<uint32_t> note(400 * 25, 0);
    DrawText(note.data(), 400, 25, 5, 5, "Saved object.3ds and object.asc");
    // Differences are counted over all 10000 pixels, so a wrong note gives one failure instead of
    // thousands.
    int wrong = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 400; ++x) wrong += picture[size_t(y + 5) * width + x + 5] != note[size_t(y) * 400 + x];
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(PresentTimedStatusText());
    // The next status text ends it; so does its time.
    ClearStatusStrip();
    EXPECT_FALSE(PresentTimedStatusText());
    // With a duration of 0 the text has run out by the next query, so the expiry is tested without
    // waiting.
    ShowTimedStatusText("Saved", 0);
    EXPECT_FALSE(PresentTimedStatusText());
    EXPECT_EQ(picture[size_t(10) * width + 12], 0u);

    // A file that cannot be replaced: the message names it and says why.
    std::filesystem::remove("object.3ds");
    // A directory under the target's name makes the write fail on demand, with a reason the system
    // words itself.
    std::filesystem::create_directory("object.3ds");
    testing::internal::CaptureStderr();
    Key(FKey(8));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "message: Could not save object.3ds: Is a directory\n");
    // A failed save must not leave a success note standing beside its message.
    EXPECT_FALSE(PresentTimedStatusText());
}

TEST_F(CommandsTest, WheelStepsOutUndoStepsInAndHomeGoesBackToTheFittedView)
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    const float start = viewTransform.zoomScale = 490.0f;
    Send(MESSAGE_WHEEL, 0, 2);
    EXPECT_FLOAT_EQ(viewTransform.zoomScale, 490.0f * 1.44f);
    Send(MESSAGE_WHEEL, 0, -1);
    EXPECT_FLOAT_EQ(viewTransform.zoomScale, 490.0f * 1.2f);
    Send(MESSAGE_WHEEL, 0, -1);
    EXPECT_EQ(viewTransform.zoomScale, start);
    // Many steps and back, with an odd start: the same bits again.
    const float odd = viewTransform.zoomScale = 333.3333f;
    for (int i = 0; i < 7; ++i) Send(MESSAGE_WHEEL, 0, -3);
    for (int i = 0; i < 21; ++i) Send(MESSAGE_WHEEL, 0, 1);
    EXPECT_EQ(viewTransform.zoomScale, odd);
    // A zoom key between the steps starts a new count from the key's zoom.
    Send(MESSAGE_WHEEL, 0, 1);
    Key(FKey(3));
    const float keyed = viewTransform.zoomScale;
    EXPECT_EQ(keyed, float(double(odd) * 1.2) * 1.2f);
    Send(MESSAGE_WHEEL, 0, 4);
    Send(MESSAGE_WHEEL, 0, -4);
    EXPECT_EQ(viewTransform.zoomScale, keyed);

    viewTransform.angleX = 10;
    viewTransform.angleY = 20;
    viewTransform.angleZ = 30;
    inputState.dragVector[0] = inputState.dragVector[1] = 7;
    Key(VK_HOME_KEY);
    EXPECT_EQ(viewTransform.zoomScale, 490.0f);  // H / 2 of the 1920 x 1080 layout
    ExpectAngles(0, 0, 0);
    EXPECT_EQ(inputState.dragVector[0], 0);
    EXPECT_EQ(inputState.dragVector[1], 0);
}

// The bytes of a regular file, or "" for none.
std::string ReadFileText(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!PlatformReadFile(path.c_str(), &bytes)) return "";
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(CommandsTest, SaveAsAsksAgainBeforeAnExtensionItAddedReplacesAFile)
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    RebuildMesh(true);
    const TempFolder folder("quorvane-save-as-again");
    const WorkingFolder inFolder(folder.path);
    std::ofstream("plain.3ds") << "old";
    // Named without its extension, then cancelled when the dialog offers the full name.
    HeadlessQueueDialogAnswer("plain");
    HeadlessQueueDialogAnswer("");
    SaveAsCommand();
    EXPECT_EQ(ReadFileText("plain.3ds"), "old");
    // Confirmed under the full name.
    HeadlessQueueDialogAnswer("plain");
    HeadlessQueueDialogAnswer("plain.3ds");
    SaveAsCommand();
    EXPECT_NE(ReadFileText("plain.3ds"), "old");
    // A name whose full form is free is written at once.
    HeadlessQueueDialogAnswer("fresh");
    SaveAsCommand();
    EXPECT_FALSE(ReadFileText("fresh.3ds").empty());
}

TEST_F(CommandsTest, SaveAsWritesTheChosenFormatInTheFilesUnitsOrSaysWhy)
{
    const std::string cube = std::string(QUORVANE_FIXTURES) + "/quorvane_cube.obj";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PlatformReadFile(cube.c_str(), &bytes));
    SceneMesh input;
    ASSERT_TRUE(LoadObjectImage(bytes.data(), bytes.size(), input, cube));
    ASSERT_TRUE(StartupLoad(cube.c_str()));
    RebuildMesh(true);
    Key(FKey(3));  // the view's zoom is not the file's
    const TempFolder folder("quorvane-save-as");
    const WorkingFolder inFolder(folder.path);
    const struct {
        std::string answer;  // of the save dialog
        std::string written;  // "" for nothing
        const char* stderrText;
        size_t memoryLimit = 0;  // platformAllocationLimit
    } cases[] = {
        {"cube.3ds", "cube.3ds", ""},
        {"cube.asc", "cube.asc", ""},
        {"cube.OBJ", "cube.OBJ", ""},
        {"cube.ply", "cube.ply", ""},
        {"cube.stl", "cube.stl", ""},
        // Without a known extension the name takes the first filter's: the title file's format.
        {"plain", "plain.stl", ""},
        {"", "", ""},  // cancelled
        {"folder.asc", "", "message: Could not save folder.asc: Is a directory\n"},
        // The file saved first stays as it was.
        {"cube.3ds", "", "message: Memory fail.\nmessage: Could not save cube.3ds: Cannot allocate memory\n", 64},
    };
    std::filesystem::create_directory("folder.asc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        HeadlessQueueDialogAnswer(c.answer);
        const int failures = keySaveRecord.failures;
        const std::string title = TitleFileName();
        const std::string before = c.written.empty() ? ReadFileText(c.answer) : "";
        testing::internal::CaptureStderr();
        platformAllocationLimit = c.memoryLimit;
        SaveAsCommand();
        platformAllocationLimit = 0;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
        EXPECT_EQ(keySaveRecord.failures, failures + (c.stderrText[0] != '\0'));
        if (c.written.empty()) {
            EXPECT_EQ(ReadFileText(c.answer), before);
            EXPECT_EQ(TitleFileName(), title);
            continue;
        }
        EXPECT_EQ(TitleFileName(), c.written);
        std::vector<uint8_t> file;
        ASSERT_TRUE(PlatformReadFile(c.written.c_str(), &file));
        SceneMesh saved;
        ASSERT_TRUE(LoadObjectImage(file.data(), file.size(), saved, c.written));
        ASSERT_EQ(saved.vertexCount, 8u);
        EXPECT_EQ(saved.faceCount, 12u);
        int far = 0;
        for (uint32_t i = 0; i < 8; ++i)
            far += std::fabs(saved.vertices[i].x - input.vertices[i].x) > 1e-5f ||
                std::fabs(saved.vertices[i].y - input.vertices[i].y) > 1e-5f ||
                std::fabs(saved.vertices[i].z - input.vertices[i].z) > 1e-5f;
        EXPECT_EQ(far, 0);
        ReleaseMeshArrays(saved, false);
    }
    ReleaseMeshArrays(input, false);
    // A file opened next is the one the title names; undone, the cube comes back in its units.
    const ObjectUnits cubeUnits = objectUnits;
    const std::string other = std::string(QUORVANE_FIXTURES) + "/secondreality_3DS_UUSALKU.3DS";
    HeadlessQueueDialogAnswer(other);
    Key('N');
    EXPECT_EQ(TitleFileName(), other);
    EXPECT_NE(objectUnits.scale, cubeUnits.scale);
    PlatformMessage undo{};
    undo.kind = MESSAGE_KEY_DOWN;
    undo.key = 'Z';
    undo.modifiers = KEY_CONTROL;
    WindowProcedure(undo);
    EXPECT_EQ(sceneMesh.vertexCount, 8u);
    EXPECT_EQ(objectUnits.scale, cubeUnits.scale);
    EXPECT_EQ(objectUnits.centre[0], cubeUnits.centre[0]);
}

TEST_F(CommandsTest, DroppedFilesReplaceThenAddAndPrintScreenWritesNumberedPictures)
{
    const std::string fixtures = QUORVANE_FIXTURES;
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    // The missing file comes first on purpose: it must be skipped with a message and must not use
    // up the role of the file that replaces the scene.
    HeadlessQueueDrop({fixtures + "/missing.obj", fixtures + "/quorvane_cube.obj", fixtures + "/quorvane_pyramid.ply"});
    PlatformMessage message{};
    ASSERT_TRUE(PlatformPeekMessage(&message));
    ASSERT_EQ(message.kind, MESSAGE_FILES_DROPPED);
    testing::internal::CaptureStderr();
    WindowProcedure(message);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("could not load " + fixtures + "/missing.obj: missing"), std::string::npos);
    // The first file that loads replaces the tetrahedron, the next joins it.
    EXPECT_EQ(sceneMesh.vertexCount, 8u + 5u);
    EXPECT_EQ(sceneMesh.faceCount, 12u + 6u);
    EXPECT_EQ(sceneMesh.addedVertexCount, 5u);
    // The kept image belongs to the file that replaced the object, not to the one that joined it.
    EXPECT_EQ(keptFileImage.name, fixtures + "/quorvane_cube.obj");
    EXPECT_GT(sceneMesh.edgeCount, 0u);

    const TempFolder folder("quorvane-print-screen");
    const WorkingFolder inFolder(folder.path);
    Key(VK_SNAPSHOT_KEY);
    // Two presses can easily fall within the same second, so finding two files proves that the
    // second did not overwrite the first.
    Key(VK_SNAPSHOT_KEY);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(name.rfind("quorvane-", 0), 0u) << name;
        EXPECT_GT(std::filesystem::file_size(name), 100u);
    }
    // Single digits are padded to two places, so 7, 5 and 1 read 070501. The number 1 adds no
    // suffix, and counting becomes visible from 2.
    EXPECT_EQ(WindowPictureName(LocalTime{2024, 3, 9, 7, 5, 1}, 1), "quorvane-20240309-070501.png");
    EXPECT_EQ(WindowPictureName(LocalTime{2024, 3, 9, 7, 5, 1}, 2), "quorvane-20240309-070501-2.png");
}

TEST_F(CommandsTest, AddedObjectHandlesDragOffsetAndScale)
{
    // The panel's left top corner. It fills the last 400 columns and 500 rows of the screen, and
    // the handle positions below are relative to it.
    const int panelX = SCREEN_W - 400, panelY = SCREEN_H - 500;
    // "NextM edit" is mouse-only: click its button, which also shows the panel.
    Press(panelX + 260, 130);
    Release(panelX + 260, 130);
    ASSERT_EQ(ButtonOption(BUTTON_NEXT_OBJECT_EDIT), OPTION_ON);
    int w = 0, h = 0;
    const uint32_t* picture = PlatformWindowPicture(&w, &h);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture[(panelY + 50) * w + panelX + 50], 0x001F1F1Fu);

    Press(panelX + 387, panelY + 200);  // handle 3 at (390, addedObjectScale = 200)
    Move(panelX + 387, panelY + 150);
    EXPECT_EQ(viewTransform.addedObjectScale, 150);
    Release(panelX + 387, panelY + 150);

    Press(panelX + 197, panelY + 200);  // handle 1 at the offset (200, 200)
    Move(panelX + 100, panelY + 50);
    // The offset is the mouse position in the panel itself, 100 and 50. The 3 pixels between the
    // press and the handle's point at 200 are not carried along, or x would be 103.
    EXPECT_EQ(viewTransform.addedObjectOffset[0], 100);
    EXPECT_EQ(viewTransform.addedObjectOffset[1], 50);
    Release(panelX + 100, panelY + 50);
    Move(panelX + 300, panelY + 300);  // released: no handle follows
    EXPECT_EQ(viewTransform.addedObjectOffset[0], 100);

    Press(panelX + 2, panelY + 200);  // handle 2 at (5, offset z = 200)
    Move(panelX + 2, panelY + 260);
    EXPECT_EQ(viewTransform.addedObjectOffset[2], 260);
    // The earlier scale is still there, so dragging the z handle touched no other value.
    EXPECT_EQ(viewTransform.addedObjectScale, 150);
    Release(panelX + 2, panelY + 260);
    // The panel was redrawn at the handle's new place.
    EXPECT_EQ(picture[(panelY + 260) * w + panelX + 2], 0x00FF00FFu);
}

TEST_F(CommandsTest, AreaCornersAreGrabbedByTheirHandleFlags)
{
    ASSERT_TRUE(AllocateScreenBuffers());
    Key('W');  // "set t.area" to "on  "
    ASSERT_EQ(ButtonOption(BUTTON_SET_AREA), OPTION_ON);
    const int w = screenLayout.viewWidth;
    // The four columns from 100 to 103 cover each place within a group of four pixels. With both
    // flags set, as at 102, corner A wins.
    const struct {
        int px, py;
        int flags;  // bit 0: flag 1 (corner B), bit 1: flag 2 (corner A)
        int corner;
    } cases[] = {
        {100, 50, 1, 1}, {101, 50, 2, 2}, {102, 50, 3, 2}, {103, 50, 1, 1}, {103, 51, 2, 2}, {200, 60, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.px);
        // One byte serves four pixels, two bits each, hence a quarter of the view's size.
        std::fill(screenBuffers.areaHandleMap, screenBuffers.areaHandleMap + w * screenLayout.viewHeight / 4, 0);
        const uint32_t i = uint32_t(c.py * w + c.px), k = i % 4;
        // Flag bits 2k + 1 and 2k + 2 of the little-endian word at byte i / 4.
        for (int flag = 1; flag <= 2; ++flag) {
            if (!(c.flags & flag)) continue;
            // For the last pixel of a group, k = 3, flag 1 is bit 7 but flag 2 is bit 8, which
            // falls into the following byte. The row at (103, 51) tests exactly that carry.
            const uint32_t bit = 2 * k + uint32_t(flag);
            screenBuffers.areaHandleMap[i / 4 + bit / 8] |= uint8_t(1u << (bit % 8));
        }
        triangulationArea = TriangulationArea{7, 7, 1513, 973};
        // The view starts 30 rows below the window's top, and a press reads the view pixel one
        // column left of the mouse.
        Press(c.px + 1, c.py + 30);
        EXPECT_EQ(inputState.grabbedCorner, c.corner);
        // In view rows 10 is 10 - 30 = -20, which is raised to 6; 5000 is lowered to 1520 - 6 =
        // 1514.
        Move(5000, 10);  // clamped to [6, W - 6] x [6, H - 6]
        Release(5000, 10);
        // A move after the release. If the corner were still held, the values checked below would
        // no longer be the clamped ones.
        Move(300, 300);
        if (c.corner == 2) {
            EXPECT_EQ(triangulationArea.x1, 1514.0f);
            EXPECT_EQ(triangulationArea.y1, 6.0f);
            EXPECT_EQ(triangulationArea.x2, 1513.0f);
        } else if (c.corner == 1) {
            EXPECT_EQ(triangulationArea.x2, 1514.0f);
            EXPECT_EQ(triangulationArea.y2, 6.0f);
            EXPECT_EQ(triangulationArea.x1, 7.0f);
        } else {
            EXPECT_EQ(triangulationArea.x1, 7.0f);
            EXPECT_EQ(triangulationArea.x2, 1513.0f);
        }
    }
}

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Builds into its own buffer, so the program's ShadingMap stays as the command left it and can be
// compared with the result.
std::vector<uint32_t> ShadingMapOf(const SceneLights& lights)
{
    std::vector<uint32_t> map(LIGHT_MAP_TEXEL_COUNT);
    BuildShadingMap(lights.shadeLights, map.data());
    return map;
}

// One press starts one drag: a handle or a button under the mouse takes the press before the
// rotation that "cust" starts anywhere, and only the owner of the drag follows the moves.
TEST_F(CommandsTest, APressStartsOneDragWhoseOwnerAloneFollowsTheMouse)
{
    ASSERT_TRUE(AllocateScreenBuffers());
    for (int i = 0; i < 3; ++i) Key(VK_F12_KEY);  // "rotary    " to "cust"
    Key('W');  // "set t.area" to "on  "
    const int w = screenLayout.viewWidth;
    std::fill(screenBuffers.areaHandleMap, screenBuffers.areaHandleMap + w * screenLayout.viewHeight / 4, 0);
    const uint32_t corner = uint32_t(50 * w + 100);  // flag 1 (corner B) of view pixel (100, 50)
    screenBuffers.areaHandleMap[corner / 4 + (2 * (corner % 4) + 1) / 8] |= uint8_t(1u << ((2 * (corner % 4) + 1) % 8));
    const int16_t panelX = int16_t(screenLayout.screenWidth - 400);
    const struct {
        int16_t x, y;
        bool turns;
        int grabbedCorner;
    } cases[] = {
        {101, 80, false, CORNER_B},  // the corner handle
        {int16_t(panelX + 5), 5, false, CORNER_NONE},  // the "rotary    " button
        {500, 400, true, CORNER_NONE},  // the view away from every handle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        inputState.dragVector[0] = inputState.dragVector[1] = 0;
        triangulationArea = TriangulationArea{7, 7, 1513, 973};
        Press(c.x, c.y);
        EXPECT_EQ(inputState.grabbedCorner, c.grabbedCorner);
        Move(int16_t(c.x + 40), int16_t(c.y + 40));
        EXPECT_EQ(inputState.dragVector[0] != 0, c.turns);
        EXPECT_EQ(triangulationArea.x2 != 1513.0f, c.grabbedCorner == CORNER_B);
        Release(int16_t(c.x + 40), int16_t(c.y + 40));
        EXPECT_EQ(inputState.dragOwner, NO_DRAG_OWNER);
        EXPECT_EQ(inputState.grabbedCorner, CORNER_NONE);
        EXPECT_EQ(inputState.dragOrigin[0], 0);
    }
    EXPECT_EQ(ButtonOption(BUTTON_ROTARY), ROTARY_CUSTOM);  // released away from the button

    // The right button in the Long-pipe editor: one drag that both slides the texture and turns the view.
    Key('P');  // "Long pipe " to "edit"
    MakeXorTexture();
    const std::vector<uint32_t> before(Texture, Texture + TEXTURE_TEXEL_COUNT);
    Send(MESSAGE_RIGHT_DOWN, 500, 400);
    Press(101, 80);  // the left button waits while the right one drags
    EXPECT_EQ(inputState.grabbedCorner, CORNER_NONE);
    Move(520, 400);
    EXPECT_EQ(inputState.dragVector[0], 5);
    EXPECT_FALSE(std::equal(before.begin(), before.end(), Texture));
    Send(MESSAGE_RIGHT_UP, 520, 400);
    EXPECT_EQ(inputState.dragOrigin[0], 0);
    EXPECT_FALSE(inputState.rightButtonHeld);
}

TEST_F(CommandsTest, RandomLightGivesColoursInRangeUnitDirectionsAndBothMaps)
{
    sceneLights = InitialLights();
    NormalizeLights(sceneLights);
    // A fixed seed makes the drawn colours and directions the same in every run.
    randomState = 0x4D2;
    // The second press starts from lights that are already random and normalised, not from the
    // initial ones.
    for (int press = 0; press < 2; ++press) {
        Key(VK_TAB_KEY);
        for (const ShadeLight& light : sceneLights.shadeLights) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(light.colourC[k], 220);
                EXPECT_LE(light.colourC[k], 254);
                EXPECT_GE(light.colourA[k], 100);
                // The upper limits are nested: the second colour is drawn up to the first, and the
                // third up to the second, channel by channel.
                EXPECT_LE(light.colourA[k], light.colourC[k]);
                EXPECT_GE(light.colourB[k], 1);
                EXPECT_LE(light.colourB[k], light.colourA[k]);
            }
            EXPECT_NEAR(Length(&light.direction.x), 1.0f, 1e-5f);
        }
    }
    // Both maps were built from the normalised new lights.
    EXPECT_TRUE(ShadingMapOf(sceneLights) == std::vector<uint32_t>(ShadingMap, ShadingMap + LIGHT_MAP_TEXEL_COUNT));
    std::vector<uint32_t> environment(LIGHT_MAP_TEXEL_COUNT);
    BuildEnvironmentMap(sceneLights.shadeLights, environment.data());
    EXPECT_TRUE(std::equal(environment.begin(), environment.end(), EnvironmentMap));
}

TEST_F(CommandsTest, RandomShadowPlacesTheSpotAndTiltsTheMainLight)
{
    sceneLights = InitialLights();
    NormalizeFourLaneDirection(sceneLights.lightDirection);
    for (int press = 0; press < 20; ++press) {
        // Read before the key, because the command overwrites it and the check of the tilt needs
        // it to undo the normalisation.
        const float zBefore = sceneLights.lightDirection[2];
        Key('U');
        const float* spot = sceneLights.spotPosition;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(spot[i], std::floor(spot[i]));
            EXPECT_GE(spot[i], -1000.0f);
            EXPECT_LT(spot[i], 1000.0f);
        }
        EXPECT_EQ(spot[2], -900.0f);
        const float* light = sceneLights.lightDirection;
        EXPECT_NEAR(Length(light), 1.0f, 1e-5f);
        EXPECT_EQ(light[3], 0.0f);
        // Before the normalisation x and y were whole numbers 0 to 254 over 255 beside the old z.
        for (int i = 0; i < 2; ++i) {
            // Normalising multiplies all lanes by one factor, light[2] / zBefore. Dividing by it
            // restores x or y as drawn: if z was halved, the value is doubled back, and times 255
            // it must be a whole number up to rounding.
            const float steps = light[i] * (zBefore / light[2]) * 255.0f;
            EXPECT_NEAR(steps, std::nearbyint(steps), 2e-3f);
            EXPECT_GE(steps, -1e-3f);
            EXPECT_LT(steps, 254.5f);
        }
    }
}

TEST_F(CommandsTest, OnlyTheFlatModeRebuildsTheShadingMap)
{
    sceneLights = InitialLights();
    NormalizeLights(sceneLights);
    const std::vector<uint32_t> expected = ShadingMapOf(sceneLights);
    for (int press = 0; press < 22; ++press) {
        // A filler that covers the whole map before each press, so a mode that writes even one
        // different texel lowers the count below.
        std::fill(ShadingMap, ShadingMap + LIGHT_MAP_TEXEL_COUNT, 0xDEADBEEF);
        Key(VK_SPACE_KEY);
        SCOPED_TRACE(testing::Message() << "mode " << CurrentRenderMode());
        if (CurrentRenderMode() == 1) {
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ShadingMap));
        } else {
            EXPECT_EQ(std::count(ShadingMap, ShadingMap + LIGHT_MAP_TEXEL_COUNT, 0xDEADBEEF),
                      std::ptrdiff_t(LIGHT_MAP_TEXEL_COUNT));
        }
    }
}

TEST_F(CommandsTest, TextureAndBumpsRegenerateTheirMaps)
{
    // Returns a copy, so a map taken now can be compared after BumpMap has been built again.
    const auto bumps = [] { return std::vector<uint8_t>(BumpMap, BumpMap + TEXTURE_TEXEL_COUNT); };
    // "texture   " to "xor ": the xor pattern, then random bumps continuing the generator.
    randomState = 77;
    Key(FKey(7));
    // Row 1, column 2: 1 xor 2 is 3 in each colour byte. At row 300, column 45 the xor is 257, of
    // which the low byte 1 remains.
    EXPECT_EQ(Texture[1 * 512 + 2], 0x00030303u);
    EXPECT_EQ(Texture[300 * 512 + 45], 0x00010101u);
    const std::vector<uint8_t> randomBumps = bumps();
    // With the seed put back, the direct call gives equal bumps only if the key drew no random
    // numbers before building them.
    randomState = 77;
    BuildBumpMap(BUMPS_RANDOM);
    EXPECT_TRUE(bumps() == randomBumps);

    // "bumps     " to "tex ": the heights follow the xor texture's brightness.
    Key(FKey(6));
    const std::vector<uint8_t> fromXor = bumps();
    // Building again from the unchanged texture must give the same heights, which shows that no
    // random state enters this option.
    BuildBumpMap(BUMPS_FROM_TEXTURE);
    EXPECT_TRUE(bumps() == fromXor);
    EXPECT_FALSE(fromXor == randomBumps);

    // "none": plain white, whose brightness is 255 everywhere before and after smoothing.
    Key(FKey(7));
    EXPECT_EQ(std::count(Texture, Texture + TEXTURE_TEXEL_COUNT, 0xFFFFFFFFu), std::ptrdiff_t(TEXTURE_TEXEL_COUNT));
    EXPECT_EQ(std::count(BumpMap, BumpMap + TEXTURE_TEXEL_COUNT, 255), std::ptrdiff_t(TEXTURE_TEXEL_COUNT));

    Key(FKey(7));  // back to "str."
    EXPECT_EQ(Texture[0], 0xFFFFFFFFu);
    EXPECT_EQ(Texture[16], 0x00FF0000u);
}

TEST_F(CommandsTest, RightDragSlidesTheTextureByTheMouseMovement)
{
    MakeXorTexture();
    const std::vector<uint32_t> before(Texture, Texture + TEXTURE_TEXEL_COUNT);
    auto at = [](const std::vector<uint32_t>& t, int r, int c) { return t[size_t(r) * 512 + c]; };

    Send(MESSAGE_RIGHT_DOWN, 100, 100);
    Move(97, 100);  // 3 pixels left: the content moves 3 texels left
    // Column 508 is the last with a source, 508 + 3 = 511; the three columns after it have nothing
    // to take over.
    for (int r : {0, 200, 511})
        for (int c : {0, 100, 508}) EXPECT_EQ(Texture[r * 512 + c], at(before, r, c + 3)) << r << "," << c;
    EXPECT_EQ(Texture[511], at(before, 0, 511));  // the uncovered columns keep what they had

    // A second snapshot, because the next shift works on the texture already moved, not on the
    // first pattern.
    const std::vector<uint32_t> shifted(Texture, Texture + TEXTURE_TEXEL_COUNT);
    // The mouse x stays at 97, so only the movement since the last message counts: no columns
    // move, and row 2 takes over row 0.
    Move(97, 102);  // 2 pixels down: the content moves 2 rows down
    for (int r : {2, 300, 511}) EXPECT_EQ(Texture[r * 512 + 40], at(shifted, r - 2, 40)) << r;

    Send(MESSAGE_RIGHT_UP, 97, 102);
    const std::vector<uint32_t> released(Texture, Texture + TEXTURE_TEXEL_COUNT);
    Move(20, 20);
    EXPECT_TRUE(std::equal(released.begin(), released.end(), Texture));
}

TEST_F(CommandsTest, KeyXLoadsARawTextureAndLeavesTheBumps)
{
    const TempFolder folder("quorvane-raw");
    const std::string path = folder.File("t.raw");
    std::vector<uint8_t> raw(RAW_TEXTURE_BYTES, 0);
    // The bytes 10, 20, 30 are 0A, 14, 1E in hexadecimal. The first lands in the lowest byte of
    // the texel, giving 0x001E140A.
    raw[0] = 10;
    raw[1] = 20;
    raw[2] = 30;
    ASSERT_TRUE(PlatformWriteFile(path.c_str(), raw.data(), raw.size()));
    // A uniform filler that building the bumps from a texture would be expected to disturb; all of
    // it must survive the load.
    std::fill(BumpMap, BumpMap + TEXTURE_TEXEL_COUNT, 7);

    HeadlessQueueDialogAnswer(path);
    Key('X');
    EXPECT_EQ(Texture[0], 0x001E140Au);
    EXPECT_EQ(Texture[1], 0u);
    EXPECT_EQ(std::count(BumpMap, BumpMap + TEXTURE_TEXEL_COUNT, 7), std::ptrdiff_t(TEXTURE_TEXEL_COUNT));
}

TEST_F(CommandsTest, RebuildWithEdgesListsTheUniqueEdges)
{
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    RebuildMesh(true);
    // Four triangles have 12 sides, and each edge is shared by two of them, so 6 remain.
    ASSERT_EQ(sceneMesh.edgeCount, 6u);
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sceneMesh.edges[i].low, expected[i].first) << i;
        EXPECT_EQ(sceneMesh.edges[i].high, expected[i].second) << i;
    }
    // Without edges the list stays as it was, whatever the faces now say.
    sceneMesh.faces[0] = {0, 0, 0};
    RebuildMesh(false);
    EXPECT_EQ(sceneMesh.edgeCount, 6u);
    RebuildMesh(true);
    EXPECT_EQ(sceneMesh.edgeCount, 7u);  // (0, 0) joins; every old edge still belongs to another face
}

TEST(FurLayers, EveryLayerWalksTheSameStatesFromItsSeed)
{
    // Seven guard bytes follow the layers, filled with a value that reveals a write past the end.
    std::vector<uint8_t> layers(size_t(FUR_LAYER_COUNT) * FUR_LAYER_BYTES + 7, 0xAA);
    FillFurLayers(layers.data());
    // Layers lie in descending order: layer 9 is first in memory and layer 1 last, at offset
    // FUR_LAYER_COUNT - 1.
    auto layer = [&](int k) { return layers.data() + size_t(FUR_LAYER_COUNT - k) * FUR_LAYER_BYTES; };

    // The first state from 0x83A4 is 0x82BD; 65532 * 0x82BD >> 16 = 33466, low byte 186.
    EXPECT_EQ(layer(9)[0], 186);
    for (int k = 9; k >= 6; --k) {
        std::vector<int> histogram(256, 0);
        for (int i = 0; i < FUR_LAYER_BYTES; ++i) ++histogram[layer(k)[i]];
        // Nearly uniform bytes: 1024 of each on average.
        EXPECT_GT(*std::min_element(histogram.begin(), histogram.end()), 700) << k;
        EXPECT_LT(*std::max_element(histogram.begin(), histogram.end()), 1400) << k;
    }
    for (int k = 5; k >= 1; --k) {
        std::vector<int> histogram(256, 0);
        for (int i = 0; i < FUR_LAYER_BYTES; ++i) ++histogram[layer(k)[i]];
        // The highest byte allowed: 0 for layers 5 and 4, then 1, 2 and 3 for layers 3, 2 and 1.
        // Each value up to it must occur and none above it.
        const int top = k >= 4 ? 0 : 4 - k;
        for (int value = 0; value < 256; ++value)
            EXPECT_EQ(histogram[value] > 0, value <= top) << "k " << k << " value " << value;
    }
    // Span 4 gives state >> 14, span 2 state >> 15: the same states byte for byte.
    for (int i = 0; i < FUR_LAYER_BYTES; ++i) ASSERT_EQ(layer(1)[i] >> 1, layer(3)[i]) << i;
    EXPECT_EQ(layers[size_t(FUR_LAYER_COUNT) * FUR_LAYER_BYTES], 0xAA);  // nothing past the ninth layer

    // Saved before the seed is put back. The fill must end where a single layer's worth of draws
    // ends, since each layer starts again from the seed; nine layers in a row would stop at a
    // different point.
    const uint16_t after = randomState;
    randomState = 0x83A4;
    for (int i = 0; i < FUR_LAYER_BYTES; ++i) NextRandom(0, 1);
    EXPECT_EQ(after, randomState);
}

}  // namespace
