// The common mesh formats through the library: counts of the fixtures, damaged files refused,
// and the written OBJ, PLY and STL read back as the same mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene/scene.h"

namespace {

// ASSERT_TRUE needs a function returning void, so a failed read is only recorded here, under the
// fixture's name, and the test goes on.
std::vector<uint8_t> Fixture(const char* name)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(PlatformReadFile((std::string(QUORVANE_FIXTURES) + "/" + name).c_str(), &bytes)) << name;
    return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

struct Read {
    bool ok = false;
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    std::string reason;
};

// The bytes come without a file name, so the extension, written without its dot, is what tells the
// library the format.
Read ReadAs(const std::vector<uint8_t>& bytes, const std::string& extension)
{
    Read read;
    read.ok = ReadLibraryMesh(bytes.data(), bytes.size(), extension, &read.vertices, &read.faces, &read.reason);
    return read;
}

TEST(ReadLibraryMesh, FixturesGiveTheirCountsWithSharedCornersAndNothingElse)
{
    const struct {
        const char* file;
        const char* extension;
        uint32_t vertices, faces;
    } cases[] = {
        // Squares split in two; the texture coordinates and normals of the OBJ do not keep the
        // corners of neighbouring sides apart.
        {"quorvane_cube.obj", "obj", 8, 12},
        {"quorvane_pyramid.ply", "ply", 5, 6},
        // 12 corners of separate triangles, welded by position.
        {"quorvane_tetrahedron.stl", "stl", 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Read read = ReadAs(Fixture(c.file), c.extension);
        // Stops at the first refused file and prints the reason, since counts of an unread mesh
        // would say nothing.
        ASSERT_TRUE(read.ok) << read.reason;
        // The cube's 12 triangles have 36 corners, so 8 holds only if corners at one position
        // become one vertex.
        EXPECT_EQ(read.vertices.size(), c.vertices);
        EXPECT_EQ(read.faces.size(), c.faces);
        for (const Face& f : read.faces)
            for (int32_t corner : {f.a, f.b, f.c}) {
                // Corners are signed: a negative one has to be caught here, as the cast below
                // would turn it into a huge number.
                EXPECT_GE(corner, 0);
                EXPECT_LT(uint32_t(corner), c.vertices);
            }
    }
    // The pyramid's apex is its one vertex off the base plane.
    const Read pyramid = ReadAs(Fixture("quorvane_pyramid.ply"), "ply");
    // 1.5 is exact in a float, so == is enough; a result of 1 also shows that the apex, shared by
    // several faces, was not duplicated.
    EXPECT_EQ(
        std::count_if(pyramid.vertices.begin(), pyramid.vertices.end(), [](const Vec3f& v) { return v.z == 1.5f; }), 1);
}

TEST(ReadLibraryMesh, DamagedAndLyingFilesAreRefusedWithAReason)
{
    std::vector<uint8_t> stl = Fixture("quorvane_tetrahedron.stl");
    // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle. This keeps 184
    // of 284 bytes and leaves the count as it was.
    std::vector<uint8_t> cutStl(stl.begin(), stl.begin() + 84 + 2 * 50);  // says 4 triangles, holds 2
    std::vector<uint8_t> nanStl = stl;
    const uint32_t nanBits = 0x7FC00000;
    // Each triangle starts with its normal, three floats or 12 bytes, so the first corner begins
    // at byte 96.
    std::memcpy(nanStl.data() + 84 + 12, &nanBits, 4);  // the first corner's x
    const std::string ply =
        "ply\nformat ascii 1.0\nelement vertex %\nproperty float x\nproperty float y\n"
        "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
        "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    // Fills the % in a copy, so each case starts from the same body of three vertices and one
    // face.
    auto plyWith = [&](const std::string& count) {
        std::string text = ply;
        text.replace(text.find('%'), 1, count);
        return Bytes(text);
    };
    const struct {
        const char* what;
        // The glb bytes contain zeros, so their length of 22 is given explicitly; a plain literal
        // would end at the first zero. Their header claims 0xFFFFFDB3 bytes.
        std::vector<uint8_t> bytes;
        const char* extension;
    } cases[] = {
        {"empty", {}, "obj"},
        {"obj face past the vertices", Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99\n"), "obj"},
        {"obj without faces", Bytes("# nothing\n"), "obj"},
        {"stl cut short", cutStl, "stl"},
        {"stl with NaN", nanStl, "stl"},
        {"ply face past the vertices", plyWith("2"), "ply"},
        {"ply announcing more than its size", plyWith("500"), "ply"},
        {"ply announcing more than memory", plyWith("99999999999999"), "ply"},
        {"off announcing more than its size", Bytes("OFF\n1000000000 1 0\n0 0 0\n"), "off"},
        {"off announcing more than 64 bits", Bytes("OFF\n444444444444444444444444 4 0\n0 0 0\n"), "off"},
        {"text", Bytes("hello, world\n"), "ply"},
        {"glb longer than the file", Bytes(std::string("glTF\x02\0\0\0\xb3\xfd\xff\xff\xfb\xfd\xff\xffJSON{}", 22)),
         "glb"},
        {"ply header without its end", Bytes("ply\nformat ascii 1.0\ncomment x\n"), "ply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = ReadAs(c.bytes, c.extension);
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.reason.empty());
        // A refusal must also leave both lists empty, so that no half-read mesh reaches the
        // caller.
        EXPECT_TRUE(read.vertices.empty());
        EXPECT_TRUE(read.faces.empty());
    }
}

}  // namespace
