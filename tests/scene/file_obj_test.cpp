// The .obj writer: the program's own vertices and faces, line for line, and floats that read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "read_objects.h"
#include "scene/scene.h"

namespace {

// The v and f lines of an .obj text, faces counted from 0 again.
struct ObjLines {
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    bool wellFormed = true;
};

ObjLines ReadLines(const std::vector<uint8_t>& text)
{
    ObjLines lines;
    std::istringstream in(std::string(text.begin(), text.end()));
    std::string kind;
    while (in >> kind) {
        if (kind == "v") {
            std::string x, y, z;
            in >> x >> y >> z;
            lines.vertices.push_back({std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr),
                                      std::strtof(z.c_str(), nullptr)});
        } else if (kind == "f") {
            int32_t a = 0, b = 0, c = 0;
            in >> a >> b >> c;
            lines.faces.push_back({a - 1, b - 1, c - 1});
        } else {
            lines.wellFormed = false;
            std::getline(in, kind);
        }
    }
    return lines;
}

TEST(WriteObj, TwoVerticesOfOnePositionStayTwo)
{
    // Vertices 1 and 3 share a position, as on a seam of a .3ds file; face 1 names both.
    const Vec3f vertices[4] = {{0, 0, 0}, {1.5f, -2, 0.1f}, {0, 1, 0}, {1.5f, -2, 0.1f}};
    const Face faces[2] = {{0, 1, 2}, {2, 1, 3}};
    const std::vector<uint8_t> file = BuildObj(vertices, 4, faces, 2);
    EXPECT_EQ(std::string(file.begin(), file.end()),
              "v 0 0 0\nv 1.5 -2 0.1\nv 0 1 0\nv 1.5 -2 0.1\nf 1 2 3\nf 3 2 4\n");
}

TEST(WriteObj, AFileOfTheProgramKeepsItsCountsFacesAndPositions)
{
    // The logo's vertices of the same position stay apart, as the object holds them.
    const Parsed p = LogoAsAFrameLeavesIt();
    ASSERT_TRUE(p.parsed);
    const std::vector<Vec3f>& vertices = p.vertices;
    WriteFault fault = WRITE_NO_MEMORY;
    const std::vector<uint8_t> file = BuildObj(vertices.data(), p.vertexCount, p.faces.data(), p.faceCount, &fault);
    EXPECT_EQ(fault, WRITE_DONE);
    const ObjLines lines = ReadLines(file);
    EXPECT_TRUE(lines.wellFormed);
    ASSERT_EQ(lines.vertices.size(), 220u);
    ASSERT_EQ(lines.faces.size(), 344u);
    EXPECT_EQ(std::memcmp(lines.vertices.data(), vertices.data(), 220 * sizeof(Vec3f)), 0);
    EXPECT_EQ(std::memcmp(lines.faces.data(), p.faces.data(), 344 * sizeof(Face)), 0);
}

TEST(WriteObj, RefusesPositionsNoReaderTakesBack)
{
    const Vec3f vertices[3] = {{0, 0, 0}, {1, std::numeric_limits<float>::infinity(), 0}, {0, 1, 0}};
    const Face face{0, 1, 2};
    WriteFault fault = WRITE_DONE;
    EXPECT_TRUE(BuildObj(vertices, 3, &face, 1, &fault).empty());
    EXPECT_EQ(fault, WRITE_NOT_FINITE);
}

}  // namespace
