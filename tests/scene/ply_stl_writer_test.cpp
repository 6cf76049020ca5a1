// The binary PLY and STL writers: the layouts readers expect, and files that the program and the
// mesh library both read back as the object written, corner for corner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "read_objects.h"
#include "scene/library_files.h"
#include "scene/scene.h"

namespace {

using Builder = std::vector<uint8_t> (*)(const Vec3f*, uint32_t, const Face*, uint32_t, WriteFault*);

struct Format {
    const char* extension;
    Builder build;
};
const Format FORMATS[] = {{"ply", BuildPly}, {"stl", BuildStl}};

// The logo's 220 vertices hold many of the same position: each corner of each face must come
// back at its position, bit for bit.
TEST(WritePlyAndStl, ReadBackByTheProgramAndTheLibraryAsTheObjectWritten)
{
    const Parsed p = LogoAsAFrameLeavesIt();
    ASSERT_TRUE(p.parsed);
    const std::vector<Vec3f>& vertices = p.vertices;
    for (const Format& format : FORMATS) {
        SCOPED_TRACE(format.extension);
        WriteFault fault = WRITE_NO_MEMORY;
        const std::vector<uint8_t> file =
            format.build(vertices.data(), p.vertexCount, p.faces.data(), p.faceCount, &fault);
        ASSERT_EQ(fault, WRITE_DONE);
        std::vector<Vec3f> ours, library;
        std::vector<Face> ourFaces, libraryFaces;
        std::string reason;
        // The program's own reader takes the file, in its own process.
        const OwnRead own = std::string(format.extension) == "ply"
            ? ReadBinaryPly(file.data(), file.size(), &ours, &ourFaces, &reason)
            : ReadBinaryStl(file.data(), file.size(), &ours, &ourFaces, &reason);
        EXPECT_EQ(own, OwnRead::MESH);
        ASSERT_TRUE(ReadLibraryMesh(file.data(), file.size(), format.extension, &ours, &ourFaces, &reason)) << reason;
        ASSERT_TRUE(ImportWithLibrary(file.data(), file.size(), format.extension, &library, &libraryFaces, &reason))
            << reason;
        ASSERT_EQ(ours.size(), library.size());
        ASSERT_EQ(ourFaces.size(), libraryFaces.size());
        EXPECT_EQ(std::memcmp(ours.data(), library.data(), ours.size() * sizeof(Vec3f)), 0);
        EXPECT_EQ(std::memcmp(ourFaces.data(), libraryFaces.data(), ourFaces.size() * sizeof(Face)), 0);
        ASSERT_EQ(ourFaces.size(), size_t(p.faceCount));
        for (uint32_t j = 0; j < p.faceCount; ++j) {
            const int32_t read[3] = {ourFaces[j].a, ourFaces[j].b, ourFaces[j].c};
            const int32_t written[3] = {p.faces[j].a, p.faces[j].b, p.faces[j].c};
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(std::memcmp(&ours[size_t(read[k])], &vertices[size_t(written[k])], sizeof(Vec3f)), 0)
                    << "face " << j << " corner " << k;
        }
    }
}

TEST(WritePlyAndStl, LayOutTheirHeadersAsReadersExpect)
{
    const Vec3f vertices[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}};
    const Face faces[2] = {{0, 1, 2}, {1, 1, 2}};
    const std::vector<uint8_t> ply = BuildPly(vertices, 4, faces, 2);
    const std::string header =
        "ply\nformat binary_little_endian 1.0\ncomment Created by Quorvane\nelement vertex 4\n"
        "property float x\nproperty float y\nproperty float z\nelement face 2\n"
        "property list uchar int vertex_index\nend_header\n";
    ASSERT_EQ(ply.size(), header.size() + 4 * 12 + 2 * 13);
    EXPECT_EQ(std::string(ply.begin(), ply.begin() + long(header.size())), header);
    // Every vertex is written, the unused one too, and the face of no area as it is.
    const uint8_t* face = ply.data() + header.size() + 4 * 12 + 13;
    int32_t corners[3];
    std::memcpy(corners, face + 1, sizeof corners);
    EXPECT_EQ(face[0], 3);
    EXPECT_EQ(corners[0], 1);
    EXPECT_EQ(corners[2], 2);

    const std::vector<uint8_t> stl = BuildStl(vertices, 4, faces, 2);
    ASSERT_EQ(stl.size(), 84u + 2 * 50);
    // A header that begins with "solid" is taken for the text form by many readers.
    EXPECT_NE(std::string(stl.begin(), stl.begin() + 5), "solid");
    uint32_t count = 0;
    std::memcpy(&count, stl.data() + 80, 4);
    EXPECT_EQ(count, 2u);
    float normal[3], corner[9];
    std::memcpy(normal, stl.data() + 84, sizeof normal);
    std::memcpy(corner, stl.data() + 84 + 12, sizeof corner);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
    EXPECT_EQ(corner[3], 2.0f);
    EXPECT_EQ(corner[7], 2.0f);
    // A face without area has the zero normal, never NaN.
    std::memcpy(normal, stl.data() + 84 + 50, sizeof normal);
    for (float n : normal) EXPECT_EQ(n, 0.0f);
    uint16_t attribute = 1;
    std::memcpy(&attribute, stl.data() + 84 + 48, 2);
    EXPECT_EQ(attribute, 0);
}

TEST(WritePlyAndStl, RefuseWhatNoReaderTakesBack)
{
    const Vec3f vertices[3] = {{0, 0, 0}, {1, std::numeric_limits<float>::quiet_NaN(), 0}, {0, 1, 0}};
    const Face face{0, 1, 2}, outside{0, 1, 3};
    for (const Format& format : FORMATS) {
        SCOPED_TRACE(format.extension);
        WriteFault fault = WRITE_DONE;
        EXPECT_TRUE(format.build(vertices, 3, &face, 1, &fault).empty());
        EXPECT_EQ(fault, WRITE_NOT_FINITE);
        const Vec3f finite[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        EXPECT_TRUE(format.build(finite, 3, &outside, 1, &fault).empty());
        EXPECT_EQ(fault, WRITE_BAD_INDEX);
    }
}

}  // namespace
