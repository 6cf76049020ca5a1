// The program's own readers of binary PLY and STL against the mesh library: the same vertices in
// the same order and the same faces on fixtures and random files of many layouts; damaged files
// refused with the byte; files they cannot be sure of left to the library. And the test for
// positions the library might weld, against a direct transcription.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene/library_files.h"
#include "scene/position_weld.h"
#include "scene/scene.h"

namespace {

struct Mesh {
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
};

// Bit for bit: positions by their bits, faces corner by corner.
void ExpectSameMesh(const Mesh& ours, const Mesh& library)
{
    ASSERT_EQ(ours.vertices.size(), library.vertices.size());
    ASSERT_EQ(ours.faces.size(), library.faces.size());
    EXPECT_EQ(std::memcmp(ours.vertices.data(), library.vertices.data(), ours.vertices.size() * sizeof(Vec3f)), 0);
    EXPECT_EQ(std::memcmp(ours.faces.data(), library.faces.data(), ours.faces.size() * sizeof(Face)), 0);
}

Mesh LibraryRead(const std::vector<uint8_t>& file, const char* extension)
{
    Mesh mesh;
    std::string reason;
    EXPECT_TRUE(ImportWithLibrary(file.data(), file.size(), extension, &mesh.vertices, &mesh.faces, &reason)) << reason;
    return mesh;
}

OwnRead OwnReadOf(const std::vector<uint8_t>& file, const char* extension, Mesh* mesh, std::string* reason)
{
    return std::string(extension) == "ply"
        ? ReadBinaryPly(file.data(), file.size(), &mesh->vertices, &mesh->faces, reason)
        : ReadBinaryStl(file.data(), file.size(), &mesh->vertices, &mesh->faces, reason);
}

// What the program takes through its whole read (own reader or child) must be the library's.
void ExpectProgramReadsAsLibrary(const std::vector<uint8_t>& file, const char* extension)
{
    Mesh program;
    std::string reason;
    ASSERT_TRUE(ReadLibraryMesh(file.data(), file.size(), extension, &program.vertices, &program.faces, &reason))
        << reason;
    ExpectSameMesh(program, LibraryRead(file, extension));
}

void Put(std::vector<uint8_t>& out, const void* bytes, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + size);
}

template <typename T>
void PutAs(std::vector<uint8_t>& out, T value)
{
    Put(out, &value, sizeof value);
}

// Positions from a small pool, so that many repeat (zero in both signs among them), faces that
// may repeat a corner, and vertices that no face uses.
Mesh RandomMesh(std::mt19937& random, uint32_t vertexCount, uint32_t faceCount)
{
    const float pool[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.25f, 300.0f, -1e-3f, 7.0f / 3.0f, 1e20f};
    std::uniform_int_distribution<int> pick(0, 10);
    std::uniform_real_distribution<float> any(-10.0f, 10.0f);
    auto coordinate = [&] {
        const int k = pick(random);
        return k < 10 ? pool[k] : any(random);
    };
    Mesh mesh;
    for (uint32_t i = 0; i < vertexCount; ++i) mesh.vertices.push_back({coordinate(), coordinate(), coordinate()});
    std::uniform_int_distribution<int32_t> corner(0, int32_t(vertexCount) - 1);
    for (uint32_t j = 0; j < faceCount; ++j) mesh.faces.push_back({corner(random), corner(random), corner(random)});
    return mesh;
}

// The PLY layouts scans come in: coordinates as floats or doubles among other properties, the
// corner count and indices in several integer types, scalars around the list.
struct PlyLayout {
    bool doubles;
    const char* vertexBefore;  // a property ahead of x, or null
    const char* countType;
    const char* indexType;
    bool faceFlags;  // a uchar after the list
};

std::vector<uint8_t> PlyFile(const Mesh& mesh, const PlyLayout& layout)
{
    const char* coordinate = layout.doubles ? "double" : "float";
    std::string header = "ply\nformat binary_little_endian 1.0\ncomment random\nelement vertex " +
        std::to_string(mesh.vertices.size()) + "\n";
    if (layout.vertexBefore) header += std::string("property ") + layout.vertexBefore + " confidence\n";
    header += std::string("property ") + coordinate + " x\nproperty " + coordinate + " y\nproperty " + coordinate +
        " z\nproperty uchar red\nelement face " + std::to_string(mesh.faces.size()) + "\nproperty list " +
        layout.countType + " " + layout.indexType + " vertex_indices\n" +
        (layout.faceFlags ? "property uchar flags\n" : "") + "end_header\n";
    std::vector<uint8_t> file(header.begin(), header.end());
    auto putInteger = [&](const std::string& type, int64_t value) {
        if (type == "uchar")
            PutAs(file, uint8_t(value));
        else if (type == "ushort")
            PutAs(file, uint16_t(value));
        else if (type == "uint")
            PutAs(file, uint32_t(value));
        else
            PutAs(file, int32_t(value));
    };
    for (const Vec3f& v : mesh.vertices) {
        if (layout.vertexBefore) putInteger(layout.vertexBefore, 7);
        for (float c : {v.x, v.y, v.z})
            layout.doubles ? PutAs(file, double(c)) : PutAs(file, c);
        PutAs(file, uint8_t(200));
    }
    for (const Face& f : mesh.faces) {
        putInteger(layout.countType, 3);
        for (int32_t c : {f.a, f.b, f.c}) putInteger(layout.indexType, c);
        if (layout.faceFlags) PutAs(file, uint8_t(1));
    }
    return file;
}

// Each face's corners as a facet of its own, with a normal and an attribute word that the
// reading leaves aside.
std::vector<uint8_t> StlFile(const Mesh& mesh)
{
    std::vector<uint8_t> file(80, ' ');
    PutAs(file, uint32_t(mesh.faces.size()));
    for (const Face& f : mesh.faces) {
        for (float n : {0.0f, 0.0f, 1.0f}) PutAs(file, n);
        for (int32_t c : {f.a, f.b, f.c}) Put(file, &mesh.vertices[size_t(c)], sizeof(Vec3f));
        PutAs(file, uint16_t(0x1234));
    }
    return file;
}

std::vector<uint8_t> Fixture(const char* name)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(PlatformReadFile((std::string(QUORVANE_FIXTURES) + "/" + name).c_str(), &bytes)) << name;
    return bytes;
}

TEST(OwnReaders, FixturesAndRandomFilesGiveTheLibrarysMesh)
{
    for (const auto& fixture : {std::pair{"quorvane_octahedron.ply", "ply"}, {"quorvane_tetrahedron.stl", "stl"}}) {
        SCOPED_TRACE(fixture.first);
        const std::vector<uint8_t> file = Fixture(fixture.first);
        Mesh ours;
        std::string reason;
        ASSERT_EQ(OwnReadOf(file, fixture.second, &ours, &reason), OwnRead::MESH);
        ExpectSameMesh(ours, LibraryRead(file, fixture.second));
    }
    const PlyLayout layouts[] = {
        {false, nullptr, "uchar", "int", false},  {true, "ushort", "uchar", "uint", true},
        {false, "uchar", "int", "uint", false},   {false, nullptr, "ushort", "ushort", true},
        {true, nullptr, "uchar", "uchar", false},
    };
    std::mt19937 random(18);
    int own = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const PlyLayout& layout = layouts[round % 5];
        // uchar indices reach 255 vertices, ushort 65535.
        const uint32_t vertexCount = std::string(layout.indexType) == "uchar" ? 200 : 3 + round * 37;
        const Mesh mesh = RandomMesh(random, vertexCount, 1 + uint32_t(round) * 53);
        for (const char* extension : {"ply", "stl"}) {
            SCOPED_TRACE(extension);
            const std::vector<uint8_t> file = std::string(extension) == "ply" ? PlyFile(mesh, layout) : StlFile(mesh);
            Mesh ours;
            std::string reason;
            const OwnRead read = OwnReadOf(file, extension, &ours, &reason);
            ASSERT_NE(read, OwnRead::REFUSED) << reason;
            if (read == OwnRead::MESH) {
                ++own;
                ExpectSameMesh(ours, LibraryRead(file, extension));
            } else {
                ExpectProgramReadsAsLibrary(file, extension);
            }
        }
    }
    // The pool's 1e20 puts infinities into no coordinate, so every file is the readers' own.
    EXPECT_EQ(own, 120);
}

TEST(OwnReaders, DoublesRoundToTheLibrarysFloats)
{
    // Coordinates no float holds: tenths, thirds, a value below the floats' normal range, one
    // near their top.
    const double coordinates[] = {0.1, 1.0 / 3.0, 1e-40, -3.3e38, 2.0 / 3.0, 0.7, 1e-3, -0.1, 12345.6789};
    std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty double x\n"
                         "property double y\nproperty double z\nelement face 1\n"
                         "property list uchar int vertex_indices\nend_header\n";
    std::vector<uint8_t> file(header.begin(), header.end());
    for (double c : coordinates) PutAs(file, c);
    PutAs(file, uint8_t(3));
    for (int32_t corner : {0, 1, 2}) PutAs(file, corner);
    Mesh ours;
    std::string reason;
    ASSERT_EQ(ReadBinaryPly(file.data(), file.size(), &ours.vertices, &ours.faces, &reason), OwnRead::MESH);
    ExpectSameMesh(ours, LibraryRead(file, "ply"));
}

TEST(OwnReaders, WhatTheyCannotBeSureOfGoesToTheLibraryAndComesBackTheSame)
{
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.000005f, 0, 0}, {0, 0, 1}};
    mesh.faces = {{0, 1, 2}, {3, 2, 4}, {1, 3, 4}};
    const PlyLayout plain = {false, nullptr, "uchar", "int", false};
    Mesh nan = mesh;
    nan.vertices[4].z = std::nanf("");
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* extension;
        bool libraryTakesIt;
    } cases[] = {
        // The library might weld positions 5e-6 apart, depending on its hash table.
        {"positions closer than the library's weld distance", PlyFile(mesh, plain), "ply", true},
        {"the same as STL", StlFile(mesh), "stl", true},
        {"a coordinate that is not a number", PlyFile(nan, plain), "ply", false},
        {"a text STL", std::vector<uint8_t>({'s', 'o', 'l', 'i', 'd', ' ', 'x', '\n'}), "stl", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh ours;
        std::string reason;
        EXPECT_EQ(OwnReadOf(c.file, c.extension, &ours, &reason), OwnRead::TO_LIBRARY);
        EXPECT_TRUE(ours.vertices.empty() && ours.faces.empty());
        if (c.libraryTakesIt) ExpectProgramReadsAsLibrary(c.file, c.extension);
    }
    // A layout the reader does not take, such as a face of four corners, goes to the library.
    std::vector<uint8_t> quad = Fixture("quorvane_octahedron.ply");
    const size_t firstFace = quad.size() - 8 * 14;
    quad[firstFace] = 4;
    quad.insert(quad.begin() + long(firstFace) + 13, {5, 0, 0, 0});
    Mesh ours;
    std::string reason;
    EXPECT_EQ(OwnReadOf(quad, "ply", &ours, &reason), OwnRead::TO_LIBRARY);
    ExpectProgramReadsAsLibrary(quad, "ply");
}

TEST(OwnReaders, DamagedFilesAreRefusedWithTheByte)
{
    const std::vector<uint8_t> octahedron = Fixture("quorvane_octahedron.ply");
    const size_t firstFace = octahedron.size() - 8 * 14;
    auto withCorner = [&](int32_t corner) {
        std::vector<uint8_t> file = octahedron;
        std::memcpy(file.data() + firstFace + 5, &corner, 4);  // the first face's second corner
        return file;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        std::string reason;
    } cases[] = {
        {"cut in the vertices", std::vector<uint8_t>(octahedron.begin(), octahedron.begin() + long(firstFace) - 30),
         "damaged at byte " + std::to_string(firstFace - 30)},
        {"cut in the faces", std::vector<uint8_t>(octahedron.begin(), octahedron.end() - 3),
         "damaged at byte " + std::to_string(octahedron.size() - 3)},
        {"a corner past the vertices", withCorner(7), "damaged at byte " + std::to_string(firstFace + 5)},
        {"a negative corner", withCorner(-1), "damaged at byte " + std::to_string(firstFace + 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh ours;
        std::string reason;
        EXPECT_EQ(ReadBinaryPly(c.file.data(), c.file.size(), &ours.vertices, &ours.faces, &reason), OwnRead::REFUSED);
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(ours.vertices.empty() && ours.faces.empty());
        // The program's whole read refuses it the same way.
        EXPECT_FALSE(ReadLibraryMesh(c.file.data(), c.file.size(), "ply", &ours.vertices, &ours.faces, &reason));
        EXPECT_FALSE(reason.empty());
    }
}

TEST(PositionWeld, APackedClusterIsLeftToTheLibraryInLinearTime)
{
    // 40^3 points 1.1e-5 apart, none within the weld distance of another, but hundreds to each
    // cell of the test: pair by pair they would take billions of comparisons.
    std::vector<Vec3f> lattice;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y)
            for (int z = 0; z < 40; ++z) lattice.push_back({x * 1.1e-5f, y * 1.1e-5f, z * 1.1e-5f});
    EXPECT_TRUE(HasNearPositions(lattice));
    // A few points in a cell are compared, and found apart.
    EXPECT_FALSE(HasNearPositions({{0, 0, 0}, {2e-5f, 0, 0}, {0, 2e-5f, 0}, {0, 0, 2e-5f}}));
}

TEST(PositionWeld, EqualPositionsTakeTheFirstVertexOfThemAsTheTableGrows)
{
    // Started for one position, the weld grows its table many times over.
    PositionWeld weld;
    StartWeld(&weld, 1);
    std::vector<uint32_t> first;
    for (int i = 0; i < 5000; ++i) first.push_back(WeldPosition(&weld, {float(i), float(i % 7), -0.0f}));
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(first[size_t(i)], uint32_t(i));
    // The same positions again, zero now with its other sign, find the vertices they had.
    for (int i = 4999; i >= 0; --i) EXPECT_EQ(WeldPosition(&weld, {float(i), float(i % 7), 0.0f}), uint32_t(i));
    EXPECT_EQ(weld.positions.size(), 5000u);
    EXPECT_TRUE(weld.allFinite);
    WeldPosition(&weld, {std::numeric_limits<float>::infinity(), 0, 0});
    EXPECT_FALSE(weld.allFinite);
}

// Every pair, by the library's own float arithmetic.
bool HasNearPositionsDirectly(const std::vector<Vec3f>& positions)
{
    for (size_t i = 0; i < positions.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const float dx = positions[i].x - positions[j].x, dy = positions[i].y - positions[j].y,
                        dz = positions[i].z - positions[j].z;
            if (dx * dx + dy * dy + dz * dz <= 1e-10f) return true;
        }
    return false;
}

TEST(PositionWeld, NearPositionsAreFoundAsEveryPairWouldFindThem)
{
    std::mt19937 random(22);
    std::uniform_real_distribution<float> spread(-300.0f, 300.0f), step(-2e-5f, 2e-5f);
    std::uniform_int_distribution<int> axis(0, 2);
    int near = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<Vec3f> positions;
        // Points on a coarse lattice near the cells' edges and past 256, and sometimes one more
        // beside an earlier point, off by a step around the weld distance on one or more axes.
        for (int i = 0; i < 200; ++i)
            positions.push_back({std::round(spread(random) * 64) / 64, std::round(spread(random) * 64) / 64,
                                 std::round(spread(random)) / 4});
        if (round % 2 == 0) {
            Vec3f p = positions[size_t(round) % positions.size()];
            for (int k = 0, moves = 1 + round % 3; k < moves; ++k) (&p.x)[axis(random)] += step(random);
            positions.push_back(p);
        }
        const bool direct = HasNearPositionsDirectly(positions);
        near += direct;
        // The fast test may only err towards near (the library's result is kept either way).
        if (direct) {
            EXPECT_TRUE(HasNearPositions(positions));
        } else {
            const bool fast = HasNearPositions(positions);
            bool within = false;
            for (size_t i = 0; i < positions.size() && fast; ++i)
                for (size_t j = 0; j < i; ++j) {
                    const double dx = double(positions[i].x) - positions[j].x, dy = double(positions[i].y) - positions[j].y,
                                 dz = double(positions[i].z) - positions[j].z;
                    within |= dx * dx + dy * dy + dz * dz <= 1.0001e-10;
                }
            EXPECT_EQ(fast, within);
        }
    }
    EXPECT_GT(near, 30);
    EXPECT_LT(near, 150);
}

}  // namespace
