// Saving both object files together: everything or nothing, and why not.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene/scene.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Checks that saving a mesh either replaces every file it should or leaves the old ones as they
// were, with a reason given. The fixture starts the platform layer, builds a small heart mesh and
// fills its view positions, which are what the saves write. The tests then work in a temporary
// folder, provoke one kind of failure at a time, and compare contents, folder listing and reason
// text. The allocation limit is a global shared with the platform layer, so whatever sets it must
// clear it again.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        platformAllocationLimit = 0;
        ASSERT_TRUE(BuildHeart(mesh));
        // Positions as a frame leaves them: screen pixels and depth.
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            mesh.viewVertices[i] = {mesh.vertices[i].x + 400, 300 - mesh.vertices[i].y, 0.25f};
    }
    void TearDown() override
    {
        // Being global, a limit left set here would carry over into the next test.
        platformAllocationLimit = 0;
        ReleaseMeshArrays(mesh, false);
        PlatformShutdown();
    }
    // The names in the working folder.
    static std::vector<std::string> Entries()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
        // Directory iteration has no defined order, so sorting is what lets callers compare
        // against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Content(const char* name)
    {
        std::vector<uint8_t> bytes;
        // ASSERT macros need a void function, so a failed read is only recorded here and the
        // caller's comparison still runs.
        EXPECT_TRUE(PlatformReadFile(name, &bytes)) << name;
        return std::string(bytes.begin(), bytes.end());
    }
    // Old files both of which a failed save must keep.
    static void WriteOldFiles()
    {
        ASSERT_TRUE(PlatformWriteFile("object.asc", "old text", 8));
        ASSERT_TRUE(PlatformWriteFile("object.3ds", "old binary", 10));
    }
    static void ExpectOldFilesOnly()
    {
        EXPECT_EQ(Content("object.asc"), "old text");
        EXPECT_EQ(Content("object.3ds"), "old binary");
        // The exact listing also catches a temporary file that a failed save leaves behind.
        EXPECT_EQ(Entries(), (std::vector<std::string>{"object.3ds", "object.asc"}));
    }
    SceneMesh mesh;
};

TEST_F(SaveTest, BothFilesFromTheViewPositions)
{
    const TempFolder folder("quorvane-save");
    // Destroyed before folder, as locals go in reverse order, so these two declarations must keep
    // their order.
    const WorkingFolder inFolder(folder.path);
    WriteOldFiles();
    // Starts non-empty so that the check below proves a successful save clears it.
    std::string reason = "stale";
    ASSERT_TRUE(SaveObjectFiles(mesh, &reason));
    EXPECT_EQ(reason, "");
    // 76 and 112 are the heart's vertex and face counts, repeated as literals throughout these
    // tests; a change to the heart must change them too.
    const std::vector<uint8_t> text = BuildAsc(mesh.viewVertices, 76, mesh.faces, 112);
    const std::vector<uint8_t> binary = Build3ds(mesh.viewVertices, 76, mesh.faces, 112);
    EXPECT_EQ(Content("object.asc"), std::string(text.begin(), text.end()));
    EXPECT_EQ(Content("object.3ds"), std::string(binary.begin(), binary.end()));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"object.3ds", "object.asc"}));
}

TEST_F(SaveTest, AFolderInTheWayKeepsBothOldFiles)
{
    for (const char* blocked : {"object.asc", "object.3ds"}) {
        const TempFolder folder("quorvane-save");
        const WorkingFolder inFolder(folder.path);
        WriteOldFiles();
        // Returns true only if the file existed, which confirms that the name freed for the folder
        // is the one the save uses.
        ASSERT_TRUE(fs::remove(blocked));
        ASSERT_TRUE(fs::create_directory(blocked));
        std::string reason;
        EXPECT_FALSE(SaveObjectFiles(mesh, &reason));
        EXPECT_EQ(reason, std::string(blocked) + ": Is a directory");
        EXPECT_TRUE(fs::is_directory(blocked));
        // The comparison goes through std::string because comparing two char pointers would
        // compare addresses.
        const char* other = std::string(blocked) == "object.asc" ? "object.3ds" : "object.asc";
        EXPECT_EQ(Content(other), other == std::string("object.asc") ? "old text" : "old binary");
        EXPECT_EQ(Entries().size(), 2u) << blocked;
    }
}

TEST_F(SaveTest, AFileSizeLimitKeepsBothOldFiles)
{
    // Room for the .3ds file (41 + 12V + 8F = 1849 bytes) but not for the longer .asc text.
    const TempFolder folder("quorvane-save");
    const WorkingFolder inFolder(folder.path);
    WriteOldFiles();
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit drops; the hard limit stays, so the process may raise it again
    // afterwards. A write past the limit also sends SIGXFSZ, which ends a process by default, so
    // this test needs that signal ignored or handled.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string reason;
    const bool saved_ok = SaveObjectFiles(mesh, &reason);
    // Restored before the result is checked, so that neither a failing check nor later output runs
    // under the small limit.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(reason, "object.asc: File too large");
    // The .3ds file would have fitted, so its old content survives only if no file is replaced
    // until both can be.
    ExpectOldFilesOnly();
}

TEST_F(SaveTest, PositionsThatAreNotFiniteAreNeverWritten)
{
    const TempFolder folder("quorvane-save");
    const WorkingFolder inFolder(folder.path);
    WriteOldFiles();
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        const Vec3f kept = mesh.viewVertices[40];
        // One bad coordinate among the 76 vertices has to be enough to refuse the whole save.
        mesh.viewVertices[40].y = bad;
        std::string reason;
        EXPECT_FALSE(SaveObjectFiles(mesh, &reason));
        // Both builders refuse this mesh, yet the reason names just the .3ds file: one fault is
        // reported, not a list.
        EXPECT_EQ(reason, "object.3ds: the object's positions are not finite numbers");
        EXPECT_TRUE(BuildAsc(mesh.viewVertices, 76, mesh.faces, 112).empty());
        EXPECT_TRUE(Build3ds(mesh.viewVertices, 76, mesh.faces, 112).empty());
        mesh.viewVertices[40] = kept;
        ExpectOldFilesOnly();
    }
}

TEST_F(SaveTest, FailedMemoryShowsTheMessageAndKeepsBothOldFiles)
{
    const TempFolder folder("quorvane-save");
    const WorkingFolder inFolder(folder.path);
    WriteOldFiles();
    // The .3ds file (1849 bytes) is written, the .asc text (about 11 KB) fails.
    platformAllocationLimit = 4096;
    std::string reason;
    testing::internal::CaptureStderr();
    const bool saved = SaveObjectFiles(mesh, &reason);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved);
    // An exact match, so the message must appear once and nothing else may reach stderr.
    EXPECT_EQ(messages, "message: Memory fail.\n");
    EXPECT_EQ(reason, "object.asc: Cannot allocate memory");
    ExpectOldFilesOnly();
    // The .3ds file (1849 bytes) fails the same way.
    platformAllocationLimit = 1000;
    WriteFault fault = WRITE_DONE;
    EXPECT_TRUE(Build3ds(mesh.viewVertices, 76, mesh.faces, 112, &fault).empty());
    EXPECT_EQ(fault, WRITE_NO_MEMORY);
    platformAllocationLimit = 0;
}

// The save of one file refuses what F8 refuses, for every format and with F8's words, and
// never writes over the old file.
TEST_F(SaveTest, OneFileSaveRefusesAsBothFilesDoAndKeepsTheOldFile)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float y;  // of vertex 40
        size_t limit;  // platformAllocationLimit; 0: none
        const char* reason;
        bool memoryMessage;
    } faults[] = {
        {nan, 0, "the object's positions are not finite numbers", false},
        {-infinity, 0, "the object's positions are not finite numbers", false},
        {0, 1000, "Cannot allocate memory", true},
    };
    // Five names by three faults make 15 rounds; the memory fault is skipped for .ply and .stl,
    // which leaves 13.
    for (const char* name : {"old.3ds", "old.asc", "old.obj", "old.ply", "old.stl"}) {
        for (const auto& fault : faults) {
            // The mesh library takes its memory where the limit does not reach.
            const bool library = LowerExtension(name) == "ply" || LowerExtension(name) == "stl";
            if (fault.limit != 0 && library) continue;
            SCOPED_TRACE(std::string(name) + " " + fault.reason);
            const TempFolder folder("quorvane-save");
            const WorkingFolder inFolder(folder.path);
            ASSERT_TRUE(PlatformWriteFile(name, "old", 3));
            const Vec3f kept = mesh.viewVertices[40];
            // The memory row leaves the mesh finite and its y of 0 unused, so the allocation limit
            // is the only thing that can fail there.
            if (fault.limit == 0) mesh.viewVertices[40].y = fault.y;
            platformAllocationLimit = fault.limit;
            std::string reason;
            testing::internal::CaptureStderr();
            const bool saved = SaveMeshAs(mesh, mesh.viewVertices, name, &reason);
            const std::string messages = testing::internal::GetCapturedStderr();
            // Cleared before the checks, since Content reads the file back through the platform
            // layer.
            platformAllocationLimit = 0;
            mesh.viewVertices[40] = kept;
            EXPECT_FALSE(saved);
            // Unlike the two-file save, this reason carries no file name in front.
            EXPECT_EQ(reason, fault.reason);
            EXPECT_EQ(messages, fault.memoryMessage ? "message: Memory fail.\n" : "");
            EXPECT_EQ(Content(name), "old");
            EXPECT_EQ(Entries(), std::vector<std::string>{name});
        }
    }
}

// A save writes its file through a buffer of at most 1 MiB: with no array of more allowed, a mesh
// whose files are larger still saves in every format, byte for byte as built whole.
TEST_F(SaveTest, FilesLargerThanTheBufferAreWrittenInPieces)
{
    // 199 x 199 cells of two triangles give the 79,202 faces, more than the 65,535 a 16-bit .3ds
    // count can hold.
    constexpr uint32_t side = 200;  // 40,000 vertices and 79,202 faces: the .3ds file has two objects
    std::vector<Vec3f> positions;
    for (uint32_t r = 0; r < side; ++r)
        for (uint32_t c = 0; c < side; ++c) positions.push_back({c * 0.37f - 30, r * -1.13f, float((r * c) % 11) / 3});
    std::vector<Face> faces;
    for (uint32_t r = 0; r + 1 < side; ++r)
        for (uint32_t c = 0; c + 1 < side; ++c) {
            // i is the cell's first corner and w the step to the next row: cell 0 gives {0, 1,
            // 200} and {1, 201, 200}. The last cell has i = 39,798, so i + w + 1 = 39,999 is still
            // a valid index.
            const int32_t i = int32_t(r * side + c), w = int32_t(side);
            faces.push_back({i, i + 1, i + w});
            faces.push_back({i + 1, i + w + 1, i + w});
        }
    SceneMesh large;
    // The mesh borrows the vectors' storage: they must outlive it and not grow from here on, and
    // it must not go to ReleaseMeshArrays.
    large.viewVertices = positions.data();
    large.vertexCount = uint32_t(positions.size());
    large.faces = faces.data();
    large.faceCount = uint32_t(faces.size());
    const struct {
        const char* name;
        ObjectWriter write;
    } formats[] = {{"large.3ds", Put3dsFile}, {"large.asc", PutAscFile}, {"large.obj", PutObjFile},
                   {"large.ply", PutPlyFile}, {"large.stl", PutStlFile}};
    const TempFolder folder("quorvane-save");
    const WorkingFolder inFolder(folder.path);
    for (const auto& format : formats) {
        // Built while no limit is set, because the whole image is one array larger than the limit
        // allows.
        const std::vector<uint8_t> whole =
            BuildObjectFile(format.write, positions.data(), large.vertexCount, faces.data(), large.faceCount);
        // Without this the test could pass on a file that fits in the buffer. For .stl the size is
        // 84 + 50 x 79,202 = 3,960,184 bytes against 1,048,576.
        ASSERT_GT(whole.size(), size_t(1) << 20) << format.name;
        platformAllocationLimit = size_t(1) << 20;
        std::string reason;
        EXPECT_TRUE(SaveMeshAs(large, positions.data(), format.name, &reason)) << format.name << ": " << reason;
        platformAllocationLimit = 0;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of content.
        EXPECT_TRUE(Content(format.name) == std::string(whole.begin(), whole.end())) << format.name;
    }
    platformAllocationLimit = size_t(1) << 20;
    std::string reason;
    EXPECT_TRUE(SaveObjectFiles(large, &reason)) << reason;
    platformAllocationLimit = 0;
    // The large.* files are still in the folder and were matched against the whole images above,
    // so they serve as the reference for the two-file save.
    EXPECT_EQ(Content("object.asc"), Content("large.asc"));
    EXPECT_EQ(Content("object.3ds"), Content("large.3ds"));
}

}  // namespace
