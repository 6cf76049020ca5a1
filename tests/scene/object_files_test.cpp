// Loading objects through the dialog and the command line, keys N and M, the re-read of the
// kept image, and saving both files into the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene/scene.h"
#include "temp_folder.h"

namespace {

std::string Fixture(const char* name) { return std::string(QUORVANE_FIXTURES) + "/" + name; }

class ObjectFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        platformAllocationLimit = 0;
        ReleaseMeshArrays(sceneMesh, false);
        sceneMesh = SceneMesh{};
        keptFileImage = FileImage{};
    }
    void TearDown() override
    {
        platformAllocationLimit = 0;
        ReleaseMeshArrays(sceneMesh, false);
        sceneMesh = SceneMesh{};
        keptFileImage = FileImage{};
        PlatformShutdown();
    }
    // Runs a step and returns the message boxes it showed (the reasons for refused files, on
    // their own lines, are left out).
    template <typename Step>
    std::string Messages(Step step)
    {
        std::istringstream err(Stderr(step));
        std::string boxes, line;
        while (std::getline(err, line))
            if (line.rfind("message: ", 0) == 0) boxes += line + "\n";
        return boxes;
    }
    // Everything a step wrote to standard error.
    template <typename Step>
    std::string Stderr(Step step)
    {
        testing::internal::CaptureStderr();
        step();
        return testing::internal::GetCapturedStderr();
    }
};

const std::string OBJECT_MESSAGE = "message: Not an 3d object file or read error.\n";
const uint8_t FACE_LIST_ID[] = {0x20, 0x41};

void ExpectInUnitBox(const Vec3f* v, uint32_t count)
{
    float largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        largest = std::max({largest, std::fabs(v[i].x), std::fabs(v[i].y), std::fabs(v[i].z)});
    }
    EXPECT_NEAR(largest, 1.0f, 1e-5f);
}

TEST_F(ObjectFilesTest, StartupLoadsEitherTypeFromTheCommandLineOrTheDialog)
{
    EXPECT_EQ(Messages([] { ASSERT_TRUE(StartupLoad(Fixture("secondreality_3DS_UUSALKU.ASC").c_str())); }), "");
    EXPECT_EQ(sceneMesh.vertexCount, 180u);
    EXPECT_EQ(sceneMesh.faceCount, 324u);
    EXPECT_NE(sceneMesh.viewVertices, nullptr);
    EXPECT_TRUE(keptFileImage.valid);
    EXPECT_EQ(keptFileImage.type, OBJECT_FILE_ASC);

    HeadlessQueueDialogAnswer(Fixture("playerom_cube.3ds"));
    ASSERT_TRUE(StartupLoad(nullptr));
    EXPECT_EQ(sceneMesh.vertexCount, 8u);
    EXPECT_EQ(sceneMesh.faceCount, 12u);
    EXPECT_EQ(keptFileImage.type, OBJECT_FILE_3DS);
    EXPECT_EQ(keptFileImage.bytes->size(), 354u);
}

TEST_F(ObjectFilesTest, StartupCancelIsSilentAndBadFilesShowTheMessageAndTheirReason)
{
    HeadlessQueueDialogAnswer("");
    EXPECT_EQ(Messages([] { EXPECT_FALSE(StartupLoad(nullptr)); }), "");
    const TempFolder folder("quorvane-bad-files");
    std::vector<uint8_t> cut;
    ASSERT_TRUE(PlatformReadFile(Fixture("playerom_cube.3ds").c_str(), &cut));
    cut.resize(200);
    ASSERT_TRUE(PlatformWriteFile(folder.File("cut.3ds").c_str(), cut.data(), cut.size()));
    ASSERT_TRUE(PlatformWriteFile(folder.File("picture.asc").c_str(), "\x89PNG\r\n", 6));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {Fixture("assimp_empty.3ds"), "empty"},          {Fixture("no such file.3ds"), "missing"},
        {std::string(QUORVANE_FIXTURES), "a directory"}, {folder.File("cut.3ds"), "damaged at byte 2"},
        {folder.File("picture.asc"), "not a mesh file"},
    };
    for (const auto& c : cases) {
        const std::string expected = "quorvane: could not load " + c.path + ": " + c.reason + "\n" + OBJECT_MESSAGE;
        EXPECT_EQ(Stderr([&] { EXPECT_FALSE(StartupLoad(c.path.c_str())); }), expected);
        HeadlessQueueDialogAnswer(c.path);
        EXPECT_EQ(Stderr([] { EXPECT_FALSE(StartupLoad(nullptr)); }), expected);
    }
    EXPECT_EQ(sceneMesh.vertices, nullptr);
    EXPECT_FALSE(keptFileImage.valid);
}

TEST_F(ObjectFilesTest, DamageIsReportedAtTheByteWhereItWasFound)
{
    std::vector<uint8_t> cube;
    ASSERT_TRUE(PlatformReadFile(Fixture("playerom_cube.3ds").c_str(), &cube));
    uint32_t v = 0, f = 0;
    size_t at = 0;
    // A face corner past the object's vertices, in the first face record.
    const size_t faces =
        size_t(std::search(cube.begin(), cube.end(), std::begin(FACE_LIST_ID), std::end(FACE_LIST_ID)) - cube.begin());
    ASSERT_LT(faces, cube.size());
    std::vector<uint8_t> badIndex = cube;
    badIndex[faces + 8 + 2] = 0xFF;  // b of face 0
    EXPECT_FALSE(Count3ds(badIndex.data(), badIndex.size(), &v, &f, &at));
    EXPECT_EQ(RefusalReason(badIndex.size(), at), "damaged at byte " + std::to_string(faces + 8 + 2));

    // An .asc listing cut inside its vertex entries: the fault is where the last entry ended.
    const std::string listing = "Tri-mesh, Vertices: 3 Faces: 1\nVertex list:\nVertex 0: X:0 Y:0 Z:0\n";
    EXPECT_FALSE(CountAsc(reinterpret_cast<const uint8_t*>(listing.data()), listing.size(), &v, &f, &at));
    EXPECT_EQ(at, listing.size() - 1);
}

TEST_F(ObjectFilesTest, AddNormalisesEachPartAndReplaceTakesTheFileAlone)
{
    ASSERT_TRUE(BuildHeart(sceneMesh));
    uint32_t added = 0;
    HeadlessQueueDialogAnswer(Fixture("playerom_cube.3ds"));
    ASSERT_TRUE(ReadObjectFile(READ_ADD, &added));
    EXPECT_EQ(added, 8u);
    EXPECT_EQ(sceneMesh.vertexCount, 84u);
    EXPECT_EQ(sceneMesh.faceCount, 124u);
    EXPECT_EQ(sceneMesh.addedVertexCount, 8u);
    ExpectInUnitBox(sceneMesh.vertices, 76);
    ExpectInUnitBox(sceneMesh.vertices + 76, 8);
    EXPECT_EQ(sceneMesh.faces[0].a, 1);  // the heart's own faces stay as they were
    for (uint32_t j = 112; j < 124; ++j) {
        EXPECT_GE(sceneMesh.faces[j].a, 76);
        EXPECT_LT(sceneMesh.faces[j].a, 84);
    }
    EXPECT_NE(sceneMesh.texCoords, nullptr);

    // A second add counts only the newest part as added.
    HeadlessQueueDialogAnswer(Fixture("secondreality_3DS_UUSALKU.3DS"));
    ASSERT_TRUE(ReadObjectFile(READ_ADD, &added));
    EXPECT_EQ(sceneMesh.vertexCount, 264u);
    EXPECT_EQ(sceneMesh.addedVertexCount, 180u);
    for (uint32_t j = 124; j < sceneMesh.faceCount; ++j) {
        EXPECT_GE(sceneMesh.faces[j].a, 84);
        EXPECT_LT(sceneMesh.faces[j].a, 264);
    }

    // Added files are parts of the object, not the object the user opened.
    EXPECT_FALSE(keptFileImage.valid);

    HeadlessQueueDialogAnswer(Fixture("playerom_cube.3ds"));
    ASSERT_TRUE(ReadObjectFile(READ_REPLACE, &added));
    EXPECT_EQ(sceneMesh.vertexCount, 8u);
    EXPECT_EQ(sceneMesh.faceCount, 12u);
    ExpectInUnitBox(sceneMesh.vertices, 8);
    // The added count is left alone, but never beyond the object.
    EXPECT_EQ(sceneMesh.addedVertexCount, 8u);
}

TEST_F(ObjectFilesTest, FailedReadsLeaveTheObjectAndTheKeptImageAlone)
{
    ASSERT_TRUE(StartupLoad(Fixture("playerom_cube.3ds").c_str()));
    const Vec3f* vertices = sceneMesh.vertices;
    const std::vector<uint8_t> kept = *keptFileImage.bytes;
    uint32_t added = 77;

    HeadlessQueueDialogAnswer("");
    EXPECT_EQ(Messages([&] { EXPECT_FALSE(ReadObjectFile(READ_ADD, &added)); }), "");
    // A missing and a malformed file.
    for (const char* file : {"missing.3ds", "assimp_empty.3ds"}) {
        for (ReadMode mode : {READ_REPLACE, READ_ADD}) {
            HeadlessQueueDialogAnswer(Fixture(file));
            const std::string messages = Stderr([&] { EXPECT_FALSE(ReadObjectFile(mode, &added)); });
            EXPECT_NE(messages.find("quorvane: could not load " + Fixture(file) + ": "), std::string::npos);
            EXPECT_NE(messages.find(OBJECT_MESSAGE), std::string::npos) << file;
        }
    }
    // Memory that fails: both messages, nothing changed.
    platformAllocationLimit = 4096;
    HeadlessQueueDialogAnswer(Fixture("secondreality_3DS_UUSALKU.3DS"));
    const std::string messages = Messages([&] { EXPECT_FALSE(ReadObjectFile(READ_ADD, &added)); });
    EXPECT_NE(messages.find("message: Memory fail.\n"), std::string::npos);
    EXPECT_NE(messages.find(OBJECT_MESSAGE), std::string::npos);
    platformAllocationLimit = 0;

    EXPECT_EQ(sceneMesh.vertices, vertices);
    EXPECT_EQ(sceneMesh.vertexCount, 8u);
    EXPECT_EQ(sceneMesh.faceCount, 12u);
    EXPECT_EQ(added, 77u);
    EXPECT_EQ(*keptFileImage.bytes, kept);
}

// Files no load may take, each with the reason it gives on standard error: coordinates the unit
// box cannot scale to finite values, a named pipe (which must not freeze the load), a sparse
// file far past the size limit.
TEST_F(ObjectFilesTest, ExtremeExtentsPipesAndHugeFilesAreRefusedAndTheObjectStays)
{
    const TempFolder folder("quorvane-refused");
    const std::string pipe = folder.File("pipe.3ds"), huge = folder.File("huge.asc");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(PlatformWriteFile(huge.c_str(), "", 0));
    std::filesystem::resize_file(huge, uintmax_t{64} << 30);  // sparse: no block written
    const std::string extent = "the coordinates lie too far apart or too close together to scale into the unit box";
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {Fixture("extent_wide.3ds"), extent}, {Fixture("extent_tiny.3ds"), extent},
        {Fixture("extent_wide.asc"), extent}, {pipe, "a named pipe, not a regular file"},
        {huge, "larger than 512 MiB"},
    };
    alarm(60);  // a load waiting on the pipe would hang the test
    ASSERT_TRUE(StartupLoad(Fixture("playerom_cube.3ds").c_str()));
    const Vec3f* vertices = sceneMesh.vertices;
    const std::vector<uint8_t> kept = *keptFileImage.bytes;
    for (const Case& c : cases) {
        const std::string expected = "quorvane: could not load " + c.path + ": " + c.reason + "\n" + OBJECT_MESSAGE;
        EXPECT_EQ(Stderr([&] { EXPECT_FALSE(StartupLoad(c.path.c_str())); }), expected) << c.path;
        HeadlessQueueDialogAnswer(c.path);
        EXPECT_EQ(Stderr([] { EXPECT_FALSE(StartupLoad(nullptr)); }), expected) << c.path;
        for (ReadMode mode : {READ_REPLACE, READ_ADD}) {
            uint32_t added = 0;
            HeadlessQueueDialogAnswer(c.path);
            EXPECT_EQ(Stderr([&] { EXPECT_FALSE(ReadObjectFile(mode, &added)); }), expected) << c.path;
        }
        EXPECT_EQ(sceneMesh.vertices, vertices) << c.path;
        EXPECT_EQ(sceneMesh.vertexCount, 8u) << c.path;
        EXPECT_EQ(*keptFileImage.bytes, kept) << c.path;
    }
    alarm(0);
}

TEST_F(ObjectFilesTest, ReplaceAndAddTakeEveryFormatAndFileBringsBackTheOpenedObject)
{
    ASSERT_TRUE(StartupLoad(Fixture("playerom_cube.3ds").c_str()));
    uint32_t added = 0;
    // Upper-case names, .asc listings and the library's formats, for N and M alike.
    const struct {
        const char* file;
        uint32_t vertices, faces;
    } files[] = {
        {"secondreality_3DS_UUSALKU.ASC", 180, 324},
        {"secondreality_3DS_PASKA2.3DS", 446, 782},
        {"quorvane_cube.obj", 8, 12},
        {"quorvane_pyramid.ply", 5, 6},
        {"quorvane_tetrahedron.stl", 4, 4},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        HeadlessQueueDialogAnswer(Fixture(file.file));
        EXPECT_EQ(Messages([&] { ASSERT_TRUE(ReadObjectFile(READ_REPLACE, &added)); }), "");
        EXPECT_EQ(sceneMesh.vertexCount, file.vertices);
        EXPECT_EQ(sceneMesh.faceCount, file.faces);
        ExpectInUnitBox(sceneMesh.vertices, file.vertices);
        EXPECT_EQ(keptFileImage.name, Fixture(file.file));

        const uint32_t before = sceneMesh.vertexCount, beforeFaces = sceneMesh.faceCount;
        HeadlessQueueDialogAnswer(Fixture("secondreality_3DS_UUSALKU.ASC"));
        ASSERT_TRUE(ReadObjectFile(READ_ADD, &added));
        EXPECT_EQ(added, 180u);
        EXPECT_EQ(sceneMesh.vertexCount, before + 180);
        EXPECT_EQ(sceneMesh.faceCount, beforeFaces + 324);
        ExpectInUnitBox(sceneMesh.vertices + before, 180);
        for (uint32_t j = beforeFaces; j < sceneMesh.faceCount; ++j) EXPECT_GE(sceneMesh.faces[j].a, int32_t(before));

        // "file" after M: the object that was opened, without the added part.
        ASSERT_TRUE(ReloadKeptImage());
        EXPECT_EQ(sceneMesh.vertexCount, file.vertices);
        EXPECT_EQ(sceneMesh.faceCount, file.faces);
    }
    // A file named without the dialog, as a drop names it, is proposed by the dialog next.
    ASSERT_TRUE(ReadObjectPath(Fixture("quorvane_cube.obj"), READ_REPLACE, &added));
    EXPECT_EQ(sceneMesh.vertexCount, 8u);
}

TEST_F(ObjectFilesTest, SaveWritesBothFilesFromTheViewPositions)
{
    const TempFolder folder("quorvane-scene-save");
    const WorkingFolder inFolder(folder.path);

    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    for (uint32_t i = 0; i < 4; ++i)
        sceneMesh.viewVertices[i] = {sceneMesh.vertices[i].x * 100 + 400, sceneMesh.vertices[i].y * -100 + 300, 0.5f};
    EXPECT_TRUE(WriteAsc(sceneMesh));
    EXPECT_TRUE(Write3ds(sceneMesh));
    std::vector<uint8_t> asc, binary;
    EXPECT_TRUE(PlatformReadFile("object.asc", &asc));
    EXPECT_TRUE(PlatformReadFile("object.3ds", &binary));
    EXPECT_EQ(asc, BuildAsc(sceneMesh.viewVertices, 4, sceneMesh.faces, 4));
    EXPECT_EQ(binary, Build3ds(sceneMesh.viewVertices, 4, sceneMesh.faces, 4));

    // Both read back as the same object.
    for (const char* name : {"object.asc", "object.3ds"}) {
        ASSERT_TRUE(StartupLoad(name)) << name;
        EXPECT_EQ(sceneMesh.vertexCount, 4u);
        EXPECT_EQ(sceneMesh.faceCount, 4u);
        EXPECT_EQ(sceneMesh.vertices[0].x, 300.0f) << name;
        EXPECT_EQ(sceneMesh.vertices[2].y, 200.0f) << name;
        EXPECT_EQ(sceneMesh.faces[3].a, 1) << name;
        EXPECT_EQ(sceneMesh.faces[3].c, 3) << name;
    }
}

}  // namespace
