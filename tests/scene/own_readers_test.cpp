// The program's own readers of binary PLY, STL and OBJ against the mesh library: the same vertices in
// the same order and the same faces on fixtures and random files of many layouts; damaged files
// refused with the byte; files they cannot be sure of left to the library. And the test for
// positions the library might weld, against a direct transcription.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "temp_folder.h"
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
    const std::string name = extension;
    return name == "ply" ? ReadBinaryPly(file.data(), file.size(), &mesh->vertices, &mesh->faces, reason)
        : name == "stl"  ? ReadBinaryStl(file.data(), file.size(), &mesh->vertices, &mesh->faces, reason)
                         : ReadObj(file.data(), file.size(), &mesh->vertices, &mesh->faces, reason);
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
const std::vector<float> POOL = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.25f, 300.0f, -1e-3f, 7.0f / 3.0f, 1e20f};

Mesh RandomMesh(std::mt19937& random, uint32_t vertexCount, uint32_t faceCount, const std::vector<float>& pool = POOL)
{
    std::uniform_int_distribution<int> pick(0, int(pool.size()));
    std::uniform_real_distribution<float> any(-10.0f, 10.0f);
    auto coordinate = [&] {
        const size_t k = size_t(pick(random));
        return k < pool.size() ? pool[k] : any(random);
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
    // Data whose first byte is a line end: the library reads it from the byte after.
    std::vector<uint8_t> lineEnd = Fixture("quorvane_octahedron.ply");
    const std::string header = "end_header\n";
    lineEnd[size_t(std::search(lineEnd.begin(), lineEnd.end(), header.begin(), header.end()) - lineEnd.begin()) +
            header.size()] = '\n';
    Mesh taken;
    std::string why;
    EXPECT_EQ(OwnReadOf(lineEnd, "ply", &taken, &why), OwnRead::TO_LIBRARY);
    // A zero byte in a comment of the header, where the library's header reader stops.
    std::vector<uint8_t> zero = Fixture("quorvane_octahedron.ply");
    const std::string comment = "comment ";
    zero[size_t(std::search(zero.begin(), zero.end(), comment.begin(), comment.end()) - zero.begin()) +
         comment.size()] = 0;
    EXPECT_EQ(OwnReadOf(zero, "ply", &taken, &why), OwnRead::TO_LIBRARY);
    // A comment before the format, which the library wants right after the first line: it
    // refuses the file, and so does the program.
    std::vector<uint8_t> late = Fixture("quorvane_octahedron.ply");
    late.insert(late.begin() + 4, {'c', 'o', 'm', 'm', 'e', 'n', 't', ' ', 'x', '\n'});
    EXPECT_EQ(OwnReadOf(late, "ply", &taken, &why), OwnRead::TO_LIBRARY);
    EXPECT_FALSE(ReadLibraryMesh(late.data(), late.size(), "ply", &taken.vertices, &taken.faces, &why));
    // A binary STL whose header begins with a byte order mark, which the library converts first.
    for (const std::vector<uint8_t>& mark : {std::vector<uint8_t>{0xFE, 0xFF}, {0xEF, 0xBB, 0xBF}}) {
        std::vector<uint8_t> stl = Fixture("quorvane_tetrahedron.stl");
        std::copy(mark.begin(), mark.end(), stl.begin());
        EXPECT_EQ(OwnReadOf(stl, "stl", &taken, &why), OwnRead::TO_LIBRARY);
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

// A decimal for c in one of the spellings OBJ files come in: few or many digits, exponents of
// either case and sign, a sign on positive numbers, a trailing point, digits past those the
// library reads, an integer.
std::string Decimal(std::mt19937& random, float c)
{
    char text[96];
    // Past 19 digits before the point the library's digit reader overflows, and the file is its.
    const int spellings = std::fabs(c) < 1e15f ? 8 : 4;
    switch (std::uniform_int_distribution<int>(0, spellings - 1)(random)) {
    case 0: std::snprintf(text, sizeof text, "%.9g", double(c)); break;
    case 1: std::snprintf(text, sizeof text, "%.3E", double(c)); break;
    case 2: std::snprintf(text, sizeof text, "%+.7e", double(c)); break;
    case 3: std::snprintf(text, sizeof text, "%.17g", double(c)); break;
    case 4: std::snprintf(text, sizeof text, "%.6f", double(c)); break;
    case 5: std::snprintf(text, sizeof text, "%.0f.", double(std::round(c))); break;
    case 6: std::snprintf(text, sizeof text, "%.20f", double(c)); break;
    default: std::snprintf(text, sizeof text, "%" PRId64, int64_t(c)); break;
    }
    return text;
}

struct ObjStyle {
    bool crlf, tabs, extras, weights, names;
    bool namesBetween, quads;
};

// Lines that name groups, objects and materials, as exporters write them and otherwise: names
// again and again, a group's name with blanks in it and after it, an object's name with a word
// the library leaves aside, a material's name with blanks after it, the names the library gives
// its own first object and material.
const char* const NAME_LINES[] = {
    "g side",      "g other",   "g side  ", "g two words", "g defaultobject", "o part",
    "o part more", "o other",   "o defaultobject", "usemtl grey", "usemtl red", "usemtl red \t",
    "usemtl DefaultMaterial", "usemtl two words", "mtllib none.mtl", "s 1", "s off",
};

// The mesh as OBJ text: its vertices in order, then or among them its faces, each corner in one
// of the four forms, counted from 1 or back from the last vertex so far; comments, blank lines,
// texture coordinates, normals and smoothing lines between them; names before the faces, and
// between them; some faces with a fourth corner.
std::vector<uint8_t> ObjFile(std::mt19937& random, const Mesh& mesh, const ObjStyle& style)
{
    std::string text;
    auto coin = [&](int oneIn) { return std::uniform_int_distribution<int>(0, oneIn - 1)(random) == 0; };
    const std::string end = style.crlf ? "\r\n" : "\n";
    auto blank = [&] { return style.tabs && coin(2) ? std::string(coin(2) ? "\t" : " \t ") : std::string(" "); };
    // A long first comment, naming another format: the library goes by the file's name.
    text += "# a random mesh, not from a ply scan" + std::string(size_t(coin(2)) * 250, '-') + end;
    if (style.names) {
        // Names in any order and number, even twice over.
        const char* names[] = {"mtllib none.mtl", "o part", "g side", "usemtl grey", "o part", "usemtl red"};
        std::shuffle(std::begin(names), std::end(names), random);
        for (int k = 0, count = 1 + int(random() % 6); k < count; ++k) text += names[k] + end;
    }
    size_t written = 0;
    int textures = 0, normals = 0;
    auto putVertex = [&] {
        const Vec3f& v = mesh.vertices[written++];
        if (style.weights && coin(4)) {
            // A weight that divides exactly, or rounds.
            const float w = coin(2) ? 2.0f : 3.0f;
            text += "v" + blank() + Decimal(random, v.x * w) + blank() + Decimal(random, v.y * w) + blank() +
                Decimal(random, v.z * w) + blank() + (w == 2.0f ? "2" : "3") + end;
        } else {
            text += "v" + blank() + Decimal(random, v.x) + blank() + Decimal(random, v.y) + blank() +
                Decimal(random, v.z) + (coin(5) ? blank() : "") + end;
        }
        if (style.extras && coin(5)) {
            text += "vt 0.5 " + Decimal(random, 0.25f) + (coin(2) ? " 0" : "") + end;
            ++textures;
        }
        if (style.extras && coin(5)) {
            text += "vn 0 1 0" + end;
            ++normals;
        }
        if (style.extras && coin(20)) text += (coin(2) ? "# note" : coin(2) ? "s off" : "") + end;
    };
    std::uniform_int_distribution<size_t> nameLine(0, std::size(NAME_LINES) - 1);
    std::uniform_int_distribution<int32_t> anyVertex(0, int32_t(mesh.vertices.size()) - 1);
    for (const Face& f : mesh.faces) {
        // Faces among the vertices, naming earlier ones and later ones.
        if (written < mesh.vertices.size() && coin(2)) putVertex();
        if (style.namesBetween && coin(5)) text += NAME_LINES[nameLine(random)] + end;
        const int form = style.extras ? std::uniform_int_distribution<int>(0, 3)(random) : 0;
        std::vector<int32_t> corners = {f.a, f.b, f.c};
        if (style.quads && coin(2)) corners.push_back(anyVertex(random));
        text += "f";
        for (int32_t c : corners) {
            const bool back = size_t(c) < written && coin(3);
            text += blank() + std::to_string(back ? int64_t(c) - int64_t(written) : int64_t(c) + 1);
            if ((form & 1) && textures > 0) {
                text += '/';
                text += std::to_string(coin(2) ? 1 : -1);
            } else if (form & 2 && normals > 0) {
                text += '/';
            }
            if (form & 2 && normals > 0) {
                text += '/';
                text += std::to_string(normals);
            }
        }
        text += end;
    }
    while (written < mesh.vertices.size()) putVertex();
    // The last line need not end.
    if (coin(3)) text.resize(text.size() - end.size());
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The OBJ file read by the own reader or, left to it, by the library, gives the library's mesh;
// true where the own reader took it.
bool ObjReadsAsTheLibrary(const std::vector<uint8_t>& file)
{
    Mesh ours;
    std::string reason;
    const OwnRead read = OwnReadOf(file, "obj", &ours, &reason);
    EXPECT_NE(read, OwnRead::REFUSED) << reason;
    if (read == OwnRead::MESH)
        ExpectSameMesh(ours, LibraryRead(file, "obj"));
    else
        ExpectProgramReadsAsLibrary(file, "obj");
    return read == OwnRead::MESH;
}

TEST(OwnReaders, ObjFilesGiveTheLibrarysMesh)
{
    const struct {
        const char* name;
        size_t vertices, faces;
    } fixtures[] = {
        // Corners in every form, counted from either end, a weight, names before the faces.
        {"quorvane_octahedron.obj", 6, 8},
        // Quads in two objects and three materials: 8 + 4 + 4 vertices in three meshes.
        {"quorvane_parts_quads.obj", 16, 14},
        // Triangles with normals, lines ended by CR LF, a second material for the last two.
        {"quorvane_triangles_materials.obj", 12, 12},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::vector<uint8_t> file = Fixture(f.name);
        Mesh fixture;
        std::string why;
        ASSERT_EQ(OwnReadOf(file, "obj", &fixture, &why), OwnRead::MESH);
        ExpectSameMesh(fixture, LibraryRead(file, "obj"));
        EXPECT_EQ(fixture.vertices.size(), f.vertices);
        EXPECT_EQ(fixture.faces.size(), f.faces);
    }
    std::mt19937 random(23);
    int own = 0, rounds = 0;
    for (int round = 0; round < 80; ++round, ++rounds) {
        SCOPED_TRACE(round);
        const ObjStyle style = {round % 2 == 1, round % 3 == 1, round % 4 >= 2, round % 5 >= 3, round % 7 == 3,
                                false, false};
        // Values a spelling with few digits keeps exactly, so that no two positions of the pool
        // come out a rounding apart; the random ones bring the decimals that round.
        const Mesh mesh = RandomMesh(random, 3 + uint32_t(round) * 29, 1 + uint32_t(round) * 41,
                                     {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.25f, 300.0f, -0.125f, 0.375f, 1e20f});
        const std::vector<uint8_t> file = ObjFile(random, mesh, style);
        own += ObjReadsAsTheLibrary(file);
    }
    EXPECT_GT(own, rounds * 3 / 4);
}

TEST(OwnReaders, ObjFilesWithNamesBetweenFacesAndQuadsGiveTheLibrarysMesh)
{
    std::mt19937 random(26);
    int own = 0, rounds = 0;
    for (int round = 0; round < 120; ++round, ++rounds) {
        SCOPED_TRACE(round);
        const ObjStyle style = {round % 2 == 1, round % 3 == 1, round % 4 >= 2, round % 5 >= 3, round % 7 == 3,
                                round % 3 != 2, round % 4 != 1};
        // Few positions, so that the meshes share many and quads fold and repeat corners; the
        // random ones bring quads of every shape.
        const Mesh mesh = RandomMesh(random, 4 + uint32_t(round) * 7, 1 + uint32_t(round) * 23,
                                     {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.25f, -0.125f, 0.375f});
        const std::vector<uint8_t> file = ObjFile(random, mesh, style);
        own += ObjReadsAsTheLibrary(file);
    }
    EXPECT_GT(own, rounds * 3 / 4);
}

// A plane of quads on a grid, each a square with one corner pushed in or out by an amount
// around the point where it turns concave: the library cuts each from the corner it finds
// concave, or from its first.
TEST(OwnReaders, ObjQuadsAreCutAtTheCornerTheLibraryFindsConcave)
{
    std::string text = "# quads\n";
    int corner = 1;
    for (int i = 0; i < 400; ++i) {
        const float push = -1.0f + float(i) * 0.005f + (i % 2 == 0 ? 1e-7f : 0.0f);
        const float x = float(i % 20) * 3.0f, y = float(i / 20) * 3.0f;
        const Vec3f square[4] = {{x, y, 0}, {x + 2, y, 0}, {x + 2, y + 2, 0}, {x, y + 2, 0}};
        for (int k = 0; k < 4; ++k) {
            Vec3f p = square[k];
            // The pushed corner moves along the square's diagonal, through the opposite side.
            if (k == i % 4) p = {p.x + (x + 1 - p.x) * (1 + push), p.y + (y + 1 - p.y) * (1 + push), 0};
            char line[96];
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", double(p.x), double(p.y), double(p.z));
            text += line;
        }
        text += "f " + std::to_string(corner) + " " + std::to_string(corner + 1) + " " + std::to_string(corner + 2) +
            " " + std::to_string(corner + 3) + "\n";
        corner += 4;
    }
    const std::vector<uint8_t> file(text.begin(), text.end());
    Mesh ours;
    std::string reason;
    ASSERT_EQ(OwnReadOf(file, "obj", &ours, &reason), OwnRead::MESH);
    ExpectSameMesh(ours, LibraryRead(file, "obj"));
    // Some quads are cut from another corner than the first.
    int otherStart = 0;
    for (size_t q = 0; q < ours.faces.size(); q += 2) otherStart += ours.faces[q].a != int32_t(2 * q);
    EXPECT_GT(otherStart, 50);
}

// How names part the library's meshes, each with its own vertices: a change of group makes a
// new one and the same group again does not; an object named again takes no faces back from
// the mesh they go to; a material parts only a mesh that has one already.
TEST(OwnReaders, ObjNamesPartTheMeshesAsTheLibraryPartsThem)
{
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    const struct {
        const char* what;
        std::string text;
        size_t vertices;
    } cases[] = {
        {"one group", square + "g a\nf 1 2 3\ng a\nf 1 3 4\n", 4},
        {"two groups", square + "g a\nf 1 2 3\ng b\nf 1 3 4\n", 6},
        {"a group back again", square + "g a\nf 1 2 3\ng b\nf 1 3 4\ng a\nf 2 3 4\n", 9},
        {"an object named again", square + "o a\nf 1 2 3\no b\nf 1 3 4\no a\nf 2 3 4\n", 7},
        {"an object named again, then a material",
         square + "o a\nf 1 2 3\no b\nusemtl m\nf 1 3 4\no a\nusemtl n\nf 2 3 4\n", 9},
        {"a first material", square + "f 1 2 3\nusemtl m\nf 1 3 4\n", 4},
        {"a second material", square + "usemtl m\nf 1 2 3\nusemtl n\nf 1 3 4\nusemtl m\nf 2 3 4\n", 9},
        {"a material before a group", square + "usemtl m\ng a\nf 1 2 3\nusemtl m\nf 1 3 4\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file(c.text.begin(), c.text.end());
        Mesh ours;
        std::string reason;
        ASSERT_EQ(OwnReadOf(file, "obj", &ours, &reason), OwnRead::MESH);
        ExpectSameMesh(ours, LibraryRead(file, "obj"));
        EXPECT_EQ(ours.vertices.size(), c.vertices);
    }
    // A material file the library finds can change where it parts the meshes: such files are
    // its own.
    const TempFolder folder("quorvane-obj-materials");
    const std::string materials = folder.File("m.mtl");
    std::FILE* out = std::fopen(materials.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("newmtl m\n", out);
    std::fclose(out);
    const std::string text = "mtllib " + materials + "\n" + square + "f 1 2 3\nusemtl n\nf 1 3 4\n";
    const std::vector<uint8_t> file(text.begin(), text.end());
    Mesh ours;
    std::string reason;
    EXPECT_EQ(OwnReadOf(file, "obj", &ours, &reason), OwnRead::TO_LIBRARY);
    ExpectProgramReadsAsLibrary(file, "obj");
}

TEST(OwnReaders, ObjDecimalsBecomeTheLibrarysFloats)
{
    // Random digits before and after the point, with and without exponents: the library's
    // reader rounds some of them otherwise than the nearest float, and the program must too.
    std::mt19937 random(24);
    auto digits = [&](int count) {
        std::string text;
        for (int k = 0; k < count; ++k) text += char('0' + std::uniform_int_distribution<int>(0, 9)(random));
        return text;
    };
    std::string text = "# decimals\n";
    std::vector<std::string> decimals;
    for (int i = 0; i < 3000; ++i) {
        const int whole = std::uniform_int_distribution<int>(0, 8)(random);
        std::string d = i % 3 == 0 ? "-" : "";
        d += whole == 0 ? std::string("0") : '1' + digits(whole - 1);
        d += '.';
        d += digits(std::uniform_int_distribution<int>(1, 24)(random));
        if (i % 4 == 1) d += (i % 8 == 1 ? "e-" : "E+") + std::to_string(std::uniform_int_distribution<int>(0, 20)(random));
        decimals.push_back(d);
    }
    for (size_t i = 0; i < decimals.size(); i += 3)
        text += "v " + decimals[i] + " " + decimals[i + 1] + "\t" + decimals[i + 2] + "\n";
    for (size_t v = 1; v + 2 <= decimals.size() / 3; v += 3)
        text += "f " + std::to_string(v) + " " + std::to_string(v + 1) + " " + std::to_string(v + 2) + "\n";
    const std::vector<uint8_t> file(text.begin(), text.end());
    Mesh ours;
    std::string reason;
    ASSERT_EQ(OwnReadOf(file, "obj", &ours, &reason), OwnRead::MESH);
    ExpectSameMesh(ours, LibraryRead(file, "obj"));
    // The file holds decimals that the nearest float would have given otherwise.
    int otherwise = 0;
    for (size_t i = 0; i < ours.vertices.size(); ++i) {
        const float* c = &ours.vertices[i].x;
        for (int k = 0; k < 3; ++k) otherwise += c[k] != std::strtof(decimals[3 * i + size_t(k)].c_str(), nullptr);
    }
    EXPECT_GT(otherwise, 0);
}

TEST(OwnReaders, ObjFilesWithBytesChangedAreTakenOnlyAsTheLibraryTakesThem)
{
    // A byte changed, put in or taken out, among characters that matter to the format: whenever
    // the reader takes the file, the library takes it too, and gives the same mesh.
    const std::vector<uint8_t> octahedron = Fixture("quorvane_octahedron.obj");
    const char replacements[] = "0123456789-+.eE/ \t\r\n#\\vfsgo,";
    std::mt19937 random(25);
    int taken = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint8_t> file = octahedron;
        for (int change = 0, changes = 1 + round % 3; change < changes; ++change) {
            const size_t at = std::uniform_int_distribution<size_t>(0, file.size() - 1)(random);
            const uint8_t c = uint8_t(replacements[std::uniform_int_distribution<size_t>(0, sizeof replacements - 2)(random)]);
            switch (round % 3) {
            case 0: file[at] = c; break;
            case 1: file.insert(file.begin() + long(at), c); break;
            default: file.erase(file.begin() + long(at)); break;
            }
        }
        Mesh ours;
        std::string reason;
        const OwnRead read = OwnReadOf(file, "obj", &ours, &reason);
        ASSERT_NE(read, OwnRead::REFUSED) << reason;
        if (read != OwnRead::MESH) continue;
        ++taken;
        Mesh library;
        ASSERT_TRUE(ImportWithLibrary(file.data(), file.size(), "obj", &library.vertices, &library.faces, &reason))
            << reason << "\n" << std::string(file.begin(), file.end());
        ExpectSameMesh(ours, library);
    }
    EXPECT_GT(taken, 100);
}

TEST(OwnReaders, ObjLinesTheReaderDoesNotTakeAreTheLibrarys)
{
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        const char* what;
        std::string text;
        bool libraryTakesIt;
    } cases[] = {
        {"a polygon", triangle + "v 1 1 0\nv 2 2 1\nf 1 2 4 5 3\n", true},
        {"a line", triangle + "f 1 2 3\nl 1 2\n", true},
        {"a group without a name", triangle + "f 1 2 3\ng\nf 3 2 1\n", true},
        {"a material without a name", triangle + "f 1 2 3\nusemtl   \nf 3 2 1\n", true},
        {"a group line under another keyword", triangle + "f 1 2 3\ngroup other\nf 3 2 1\n", true},
        {"a material file named as a folder", "mtllib parts/\n" + triangle + "f 1 2 3\n", false},
        {"a material file in another folder", "mtllib maps/parts.mtl\n" + triangle + "f 1 2 3\n", true},
        {"an indented line", triangle + "  v 5 5 5\nf 1 2 3\n", true},
        {"a line joined to the next", triangle + "f 1 2 \\\n3\n", true},
        {"a comment joined to the next", triangle + "# note \\\nf 1 2 3\nf 3 2 1\n", true},
        {"a number the digit reader overflows", "v 123456789012345678901 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true},
        {"a number with a comma", "v 1,5 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true},
        {"a lone carriage return", "v 0 0 0\rv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n", true},
        {"vertex colours", "v 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 0 1 0 1 0 0\nf 1 2 3\n", true},
        {"an index with a leading zero", triangle + "f 01 2 3\n", true},
        {"a texture coordinate of one number", triangle + "vt 0.5\nf 1 2 3\n", false},
        {"a corner past the vertices", triangle + "f 1 2 4\n", false},
        {"a corner before the first vertex", triangle + "f 1 2 -4\n", false},
        {"a texture coordinate past those there", triangle + "vt 0 0\nf 1/1 2/1 3/2\n", true},
        {"a weight of zero", "v 0 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false},
        {"a coordinate that is not a number", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false},
        {"a file too small for the library", "v 0 0 0\nf 1 1 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file(c.text.begin(), c.text.end());
        Mesh ours;
        std::string reason;
        EXPECT_EQ(OwnReadOf(file, "obj", &ours, &reason), OwnRead::TO_LIBRARY);
        EXPECT_TRUE(ours.vertices.empty() && ours.faces.empty());
        Mesh program, library;
        std::string programReason, libraryReason;
        const bool programTakes = ReadLibraryMesh(file.data(), file.size(), "obj", &program.vertices, &program.faces,
                                                  &programReason);
        const bool libraryTakes = ImportWithLibrary(file.data(), file.size(), "obj", &library.vertices,
                                                    &library.faces, &libraryReason);
        EXPECT_EQ(programTakes, libraryTakes) << programReason << " / " << libraryReason;
        EXPECT_EQ(libraryTakes, c.libraryTakesIt) << libraryReason;
        if (programTakes && libraryTakes) ExpectSameMesh(program, library);
        if (!programTakes) {
            EXPECT_FALSE(programReason.empty());
        }
    }
    // The fixture's squares, its texture coordinates and normals: the library's too.
    ExpectProgramReadsAsLibrary(Fixture("quorvane_cube.obj"), "obj");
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
