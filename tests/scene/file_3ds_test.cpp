// The .3ds reader on hand-made and real files, and the byte layout of the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "object_images.h"
#include "platform/platform.h"
#include "read_objects.h"
#include "scene/scene.h"

namespace {

using namespace images;

Parsed Read(const Bytes& image) { return ReadWith(Count3ds, Parse3ds, image.data(), image.size()); }

TEST(Read3ds, ObjectsAreJoinedWithTheirFacesShifted)
{
    const Parsed p = Read(MainFile(Join({CubeObject("a", 0), CubeObject("b", 10)})));
    ASSERT_TRUE(p.parsed);
    EXPECT_EQ(p.vertexCount, 16u);
    EXPECT_EQ(p.faceCount, 24u);
    EXPECT_EQ(p.vertices[9].x, 11.0f);
    EXPECT_EQ(p.faces[0].a, 0);
    EXPECT_EQ(p.faces[0].c, 3);
    for (uint32_t j = 12; j < 24; ++j) {
        EXPECT_EQ(p.faces[j].a, CubeFaces()[j - 12][0] + 8);
        EXPECT_EQ(p.faces[j].b, CubeFaces()[j - 12][1] + 8);
        EXPECT_EQ(p.faces[j].c, CubeFaces()[j - 12][2] + 8);
    }
}

TEST(Read3ds, SkipsEveryChunkItDoesNotUseInAnyOrder)
{
    const Bytes mapping = Chunk(0x4140, Bytes(2 + 8 * 3, 0));
    const Bytes matrix = Chunk(0x4160, Bytes(48, 0));
    const Bytes groups = Join({Chunk(0x4130, Bytes{'m', 0, 1, 0, 0, 0}), Chunk(0x4150, Bytes(4, 0))});
    const Bytes light = Object("Light01", Chunk(0x4600, Bytes(12, 0)));
    const Bytes camera = Object("Camera01", Chunk(0x4700, Bytes(32, 0)));
    const Bytes material = Chunk(0xAFFF, Chunk(0xA000, Bytes{'M', 0}));
    const Bytes keyframes = Chunk(0xB000, Chunk(0xB00A, Bytes(10, 0)));
    const std::vector<Vec3f> triangle = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Face list before the vertex list, mapping and matrix in between, an unknown chunk after
    // the mesh inside the object.
    const Bytes mesh = Object("tri",
                              Join({Mesh(Join({mapping, FaceList({{2, 1, 0}}, groups), matrix, VertexList(triangle)})),
                                    Chunk(0x4011, Bytes(3, 0))}));
    const Parsed p = Read(MainFile(
        Join({Chunk(0x3D3E, Bytes(4, 0)), material, light, mesh, camera, CubeObject("cube", 0), light}), keyframes));
    ASSERT_TRUE(p.parsed);
    EXPECT_EQ(p.vertexCount, 11u);
    EXPECT_EQ(p.faceCount, 13u);
    EXPECT_EQ(p.vertices[2].z, 9.0f);
    EXPECT_EQ(p.faces[0].a, 2);
    EXPECT_EQ(p.faces[1].a, 3);  // the cube's first face, after the triangle's 3 vertices
}

TEST(Read3ds, MalformedAndHostileImagesAreRefused)
{
    const Bytes cube = CubeObject("c", 0);
    Bytes wrongMainLength = MainFile(cube);
    wrongMainLength[2] += 1;
    Bytes shortMainLength = MainFile(cube);
    shortMainLength[2] -= 1;
    Bytes trailingByte = MainFile(cube);
    trailingByte.push_back(0);
    // A child whose length runs past its parent, with the parents' lengths still right.
    Bytes childPastParent = MainFile(cube);
    childPastParent[12 + 2] += 1;  // the object chunk claims one byte more than the editor holds
    const Bytes zeroLengthChunk = MainFile(Join({Chunk(0x1234, {}), cube}));
    Bytes zeroLength = zeroLengthChunk;
    zeroLength[12 + 2] = 0;  // a zero length would never advance the walk
    Bytes hugeVertexCount;
    {
        Bytes list = VertexList(CubeVertices(0));
        list[6] = 0xFF;
        list[7] = 0xFF;
        hugeVertexCount = MainFile(Object("h", Mesh(Join({list, FaceList(CubeFaces())}))));
    }
    Bytes hugeFaceCount;
    {
        Bytes list = FaceList(CubeFaces());
        list[6] = 13;  // one face more than the chunk holds
        hugeFaceCount = MainFile(Object("h", Mesh(Join({VertexList(CubeVertices(0)), list}))));
    }
    const Bytes indexAtCount = MainFile(Object("i", Mesh(Join({VertexList(CubeVertices(0)), FaceList({{0, 1, 8}})}))));
    // An index into the next object's vertices is as wrong as one past the file's.
    const Bytes indexIntoNextObject =
        MainFile(Join({Object("i", Mesh(Join({VertexList(CubeVertices(0)), FaceList({{0, 9, 1}})}))), cube}));
    const Bytes unterminatedName = MainFile(Chunk(0x4000, Bytes{'n', 'a', 'm', 'e'}));
    const Bytes noEditor = Chunk(0x4D4D, Chunk(0xB000, cube));
    const Bytes lightsOnly = MainFile(Object("Light01", Chunk(0x4600, Bytes(12, 0))));
    const Bytes noVerticesButFaces = MainFile(Object("f", Mesh(FaceList({{0, 0, 0}}))));
    std::vector<Vec3f> withNan = CubeVertices(0);
    withNan[3].y = std::nanf("");
    const Bytes nanCoordinate = MainFile(Object("n", Mesh(VertexList(withNan))));
    Bytes countWithoutRoom = MainFile(Object("c", Mesh(Chunk(0x4110, Bytes{1}))));

    struct Case {
        const char* name;
        Bytes image;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header only, length 6", Chunk(0x4D4D, {})},
        {"five bytes", Bytes{0x4D, 0x4D, 5, 0, 0}},
        {"not a main chunk", Chunk(0x4D4C, Chunk(0x3D3D, cube))},
        {"main length one more than the file", wrongMainLength},
        {"main length one less than the file", shortMainLength},
        {"a byte past the main chunk", trailingByte},
        {"child past its parent", childPastParent},
        {"zero chunk length", zeroLength},
        {"vertex count past its chunk", hugeVertexCount},
        {"face count past its chunk", hugeFaceCount},
        {"face index equal to the vertex count", indexAtCount},
        {"face index into the next object", indexIntoNextObject},
        {"object name without its terminator", unterminatedName},
        {"no editor chunk", noEditor},
        {"lights only", lightsOnly},
        {"faces without vertices", noVerticesButFaces},
        {"NaN coordinate", nanCoordinate},
        {"vertex count without room for it", countWithoutRoom},
    };
    for (const Case& c : cases) {
        uint32_t v = 99, f = 99;
        EXPECT_FALSE(Count3ds(c.image.data(), c.image.size(), &v, &f)) << c.name;
    }
    EXPECT_TRUE(Read(zeroLengthChunk).parsed);  // the well-formed twin of the zero-length case
}

TEST(Read3ds, RealFilesGiveTheirTotals)
{
    struct Case {
        const char* file;
        uint32_t vertices, faces;
    };
    const Case cases[] = {
        {"secondreality_3DS_UUSALKU.3DS", 180, 324},          {"secondreality_3DS_PASKA2.3DS", 446, 782},
        {"secondreality_3DS_CITYBBK.3DS", 856, 1153},         {"playerom_cube.3ds", 8, 12},
        {"playerom_PlayeRom_logo_v01.3ds", 220, 344},         {"assimp_test1.3ds", 288, 108},
        {"assimp_CameraRollAnimWithChildObject.3ds", 52, 24}, {"irrlicht_room.3ds", 116, 156},
    };
    for (const Case& c : cases) {
        const Parsed p = Read(FixtureBytes(c.file));
        ASSERT_TRUE(p.parsed) << c.file;
        EXPECT_EQ(p.vertexCount, c.vertices) << c.file;
        EXPECT_EQ(p.faceCount, c.faces) << c.file;
        ExpectIndicesInRange(p, c.file);
    }
    EXPECT_FALSE(Read(FixtureBytes("assimp_empty.3ds")).counted);
}

TEST(Read3ds, EveryCutInsideTheObjectsIsRefused)
{
    // Truncated copies whose main length is patched to the cut, so only the inner chunks can
    // tell: every cut before the editor chunk's end must be refused, and never read past it.
    for (const char* file : {"playerom_cube.3ds", "secondreality_3DS_UUSALKU.3DS"}) {
        const Bytes whole = FixtureBytes(file);
        ASSERT_GE(whole.size(), 12u);
        uint32_t editorEnd;
        std::memcpy(&editorEnd, whole.data() + 8, 4);
        editorEnd += 6;
        for (size_t cut = 6; cut < std::min<size_t>(editorEnd, whole.size()); ++cut) {
            Bytes part(whole.begin(), whole.begin() + cut);
            const uint32_t length = uint32_t(cut);
            std::memcpy(part.data() + 2, &length, 4);
            uint32_t v, f;
            EXPECT_FALSE(Count3ds(part.data(), part.size(), &v, &f)) << file << " cut at " << cut;
        }
    }
}

const Vec3f TETRAHEDRON[4] = {{-1, -1, 1}, {1, -1, 1}, {0, 1, 0}, {0, -1, -1}};
const Face TETRAHEDRON_FACES[4] = {{0, 1, 2}, {2, 3, 0}, {2, 1, 3}, {1, 0, 3}};

TEST(Write3ds, TetrahedronIsTheMinimalFileByteForByte)
{
    const Bytes file = Build3ds(TETRAHEDRON, 4, TETRAHEDRON_FACES, 4);
    ASSERT_EQ(file.size(), 121u);
    const Bytes head = {0x4D, 0x4D, 121,  0,    0,   0, 0x3D, 0x3D, 115,  0,    0,  0, 0x00, 0x40, 109, 0, 0,
                        0,    0,    0x00, 0x41, 102, 0, 0,    0,    0x10, 0x41, 56, 0, 0,    0,    4,   0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 33), head);
    EXPECT_EQ(std::memcmp(file.data() + 33, TETRAHEDRON, 48), 0);
    const Bytes tail = {0x20, 0x41, 40, 0, 0, 0, 4, 0, 0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0,
                        0,    0,    0,  0, 2, 0, 1, 0, 3, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin() + 81, file.end()), tail);
}

TEST(Write3ds, WrittenFileReadsBackWithTheSameMesh)
{
    const Parsed p = Read(Build3ds(TETRAHEDRON, 4, TETRAHEDRON_FACES, 4));
    ASSERT_TRUE(p.parsed);
    ASSERT_EQ(p.vertexCount, 4u);
    ASSERT_EQ(p.faceCount, 4u);
    EXPECT_EQ(std::memcmp(p.vertices.data(), TETRAHEDRON, sizeof TETRAHEDRON), 0);
    EXPECT_EQ(std::memcmp(p.faces.data(), TETRAHEDRON_FACES, sizeof TETRAHEDRON_FACES), 0);
}

// Each face as the bits of its three corner positions, in a sorted list, so two meshes compare
// whatever the order of their faces and vertices.
std::vector<std::array<uint32_t, 9>> CornerPositions(const Vec3f* vertices, const Face* faces, size_t count)
{
    std::vector<std::array<uint32_t, 9>> corners(count);
    for (size_t j = 0; j < count; ++j) {
        const int32_t index[3] = {faces[j].a, faces[j].b, faces[j].c};
        for (int k = 0; k < 3; ++k) std::memcpy(&corners[j][3 * k], &vertices[index[k]], 12);
    }
    std::sort(corners.begin(), corners.end());
    return corners;
}

TEST(Write3ds, MeshesPastTheSixteenBitLimitsBecomeSeveralObjectsWithFewCopies)
{
    // A grid of side n, plus three vertices no face uses far outside it; its faces in grid order,
    // shuffled, or over vertices numbered at random (as a loader may give them, and as the
    // triangulation's midpoints come after all the old vertices).
    std::mt19937 random(7);
    enum Order { GRID, FACES_SHUFFLED, VERTICES_SHUFFLED };
    for (uint32_t n : {190u, 260u}) {
        for (Order order : {GRID, FACES_SHUFFLED, VERTICES_SHUFFLED}) {
            std::vector<Vec3f> grid;
            for (uint32_t r = 0; r < n; ++r)
                for (uint32_t c = 0; c < n; ++c) grid.push_back({float(c), float(r), float((r * c) % 7)});
            grid.push_back({-500, 0, 0});
            grid.push_back({0, 900, 0});
            grid.push_back({0, 0, -40});
            std::vector<int32_t> number(grid.size());
            for (size_t i = 0; i < number.size(); ++i) number[i] = int32_t(i);
            if (order == VERTICES_SHUFFLED) std::shuffle(number.begin(), number.end(), random);
            std::vector<Vec3f> vertices(grid.size());
            for (size_t i = 0; i < grid.size(); ++i) vertices[size_t(number[i])] = grid[i];
            std::vector<Face> faces;
            for (uint32_t r = 0; r + 1 < n; ++r)
                for (uint32_t c = 0; c + 1 < n; ++c) {
                    const uint32_t i = r * n + c;
                    faces.push_back({number[i], number[i + 1], number[i + n]});
                    faces.push_back({number[i + 1], number[i + n + 1], number[i + n]});
                }
            if (order == FACES_SHUFFLED) std::shuffle(faces.begin(), faces.end(), random);
            ASSERT_GT(faces.size(), 65535u);
            const std::string what = "grid " + std::to_string(n) + " order " + std::to_string(order);

            const Parsed p =
                Read(Build3ds(vertices.data(), uint32_t(vertices.size()), faces.data(), uint32_t(faces.size())));
            ASSERT_TRUE(p.parsed) << what;
            ASSERT_EQ(p.faceCount, faces.size()) << what;
            // Every face keeps its corners.
            EXPECT_EQ(CornerPositions(p.vertices.data(), p.faces.data(), p.faceCount),
                      CornerPositions(vertices.data(), faces.data(), faces.size()))
                << what;
            // Only the vertices on a cut between two objects are copied: about one grid row per cut.
            const size_t cuts = (faces.size() + 65534) / 65535 - 1;
            EXPECT_GE(p.vertexCount, vertices.size()) << what;
            EXPECT_LE(p.vertexCount - vertices.size(), cuts * 2 * (n + 1)) << what;
            // The unused vertices come back too, so the object's box is the same.
            int found = 0;
            for (const Vec3f& v : p.vertices) found += (v.x == -500) + (v.y == 900) + (v.z == -40);
            EXPECT_EQ(found, 3) << what;
        }
    }
}

}  // namespace
