// Removal of unused and redundant vertices: the stated cases, the failure path, and equality with
// the plain per-vertex searches on random meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "headless_platform.h"
#include "platform/platform.h"
#include "tool_mesh.h"

namespace {

// ---- The plain searches, step by step as the operations are defined ----------------------------

struct PlainMesh {
    // Both plain searches edit this copy in place, so a test can compare it with the mesh that the
    // tested functions changed.
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
};

// Every vertex in order that some face index names, found by a search of the whole index list;
// then every face index equal to a kept vertex's old index becomes its new index.
uint32_t PlainRemoveUnused(PlainMesh& m)
{
    // With nothing to search, the full vertex count comes back. An empty face list therefore keeps
    // every vertex, although strictly none is used.
    if (m.faces.empty() || m.vertices.empty()) return uint32_t(m.vertices.size());
    // The pointers aim into m.faces, so renumbering through them edits the faces themselves. They
    // hold because the face list is not resized here.
    std::vector<int32_t*> entries;
    for (Face& f : m.faces)
        for (int32_t* c : {&f.a, &f.b, &f.c}) entries.push_back(c);
    struct Kept {
        Vec3f p;
        int32_t old;
    };
    std::vector<Kept> kept;
    for (int32_t i = 0; i < int32_t(m.vertices.size()); ++i)
        for (int32_t* e : entries)
            if (*e == i) {
                kept.push_back({m.vertices[size_t(i)], i});
                break;
            }
    // Going upwards keeps new numbers from being taken for old ones: k is at most kept[k].old, and
    // every later old index is larger. With kept indices 1, 3 and 5, an entry of 3 becomes 1 only
    // after the pass that looks for 1 is over.
    for (size_t k = 0; k < kept.size(); ++k)
        for (int32_t* e : entries)
            if (*e == kept[k].old) *e = int32_t(k);
    // The vector keeps its length, so the vertices past the returned count are leftovers that the
    // caller has to cut off.
    for (size_t k = 0; k < kept.size(); ++k) m.vertices[k] = kept[k].p;
    return uint32_t(kept.size());
}

// The window is open below and closed above: around 0.5 with t = 0.25, 0.75 is in and 0.25 is out.
// Swapping value and centre can therefore change the answer. A zero, negative or NaN t makes the
// window empty, so that even equal values do not match.
bool InWindow(float value, float centre, float t) { return value > centre - t && value <= centre + t; }
// All three axes must match, so the region is a box of side 2t around c and not a sphere.
bool InWindow(const Vec3f& p, const Vec3f& c, float t)
{
    return InWindow(p.x, c.x, t) && InWindow(p.y, c.y, t) && InWindow(p.z, c.z, t);
}

// Each vertex against every live earlier record, every match redirected in the whole face-entry
// list; then the live records numbered in order with one flagged pass per record; then the faces
// whose corners are not three different vertices dropped.
void PlainRemoveRedundant(PlainMesh& m, float t, bool normalCare, const std::vector<Vec3f>& normals,
                          const std::vector<Edge>& edges)
{
    if (m.faces.empty() || m.vertices.empty()) return;
    struct Record {
        Vec3f p;
        int32_t old;
        bool live;
    };
    struct Entry {
        int32_t index;
        bool renumbered;
    };
    std::vector<Record> output;
    std::vector<Entry> entries;
    for (const Face& f : m.faces)
        for (int32_t c : {f.a, f.b, f.c}) entries.push_back({c, false});
    // Every vertex gets a record whether or not a face names it, which is why unused vertices
    // survive the weld.
    for (int32_t i = 0; i < int32_t(m.vertices.size()); ++i) {
        const Vec3f& pi = m.vertices[size_t(i)];
        for (Record& r : output) {
            // The new vertex is the centre and the earlier record the tested value. As the window
            // is lopsided, this order decides pairs that lie exactly t apart.
            if (!r.live || !InWindow(r.p, pi, t)) continue;
            const int32_t j = r.old;
            if (normalCare) {
                // Normals are matched by the same half-open window, with a fixed tolerance that
                // does not depend on t.
                if (!InWindow(normals[size_t(j)], normals[size_t(i)], 0.00001f)) continue;
                bool joined = false;
                // Both j and i are indices from before the weld, so the edges must be those of the
                // unwelded mesh. The pair is tested both ways round, since j may be the low or the
                // high end.
                for (const Edge& e : edges) joined |= (e.low == j && e.high == i) || (e.low == i && e.high == j);
                if (!joined) continue;
            }
            // The later vertex wins and keeps its own position. The loop goes on, so one vertex
            // can retire several records, and entries moved to i move again if a still later
            // vertex retires i. A chain of close points thus ends at its last member, even when
            // its ends are more than t apart.
            r.live = false;
            for (Entry& e : entries)
                if (e.index == j) e.index = i;
        }
        // The record is added after the loop, so a vertex is never tested against itself.
        output.push_back({pi, i, true});
    }
    int32_t next = 0;
    std::vector<Vec3f> vertices;
    for (const Record& r : output) {
        if (!r.live) continue;
        // The flag takes an entry out of the search once it has its new number, so that number is
        // not read as an old index in a later pass.
        for (Entry& e : entries)
            if (!e.renumbered && e.index == r.old) e = {next, true};
        vertices.push_back(r.p);
        ++next;
    }
    std::vector<Face> faces;
    // Entries were pushed as a, b, c for each face in turn, so face f owns entries 3f to 3f + 2.
    // Corners are compared by index, not by position, and a face that named a vertex twice from
    // the start is dropped as well.
    for (size_t f = 0; f < m.faces.size(); ++f) {
        const Face face{entries[3 * f].index, entries[3 * f + 1].index, entries[3 * f + 2].index};
        if (face.a != face.c && face.b != face.a && face.c != face.b) faces.push_back(face);
    }
    m.vertices = vertices;
    m.faces = faces;
}

using VertexCleanupTest = HeadlessPlatformTest;

// ---- Random meshes ---------------------------------------------------------------------------

// Coordinates on a lattice of t / 4, so that windows end exactly on other points and on cell
// borders of every small multiple of t, some moved by one or two steps of the float grid.
float LatticeCoordinate(std::mt19937& random, float t, int extent)
{
    // Both ends are included, and an extent of 0 puts every point at 0 on that axis before the
    // nudge.
    std::uniform_int_distribution<int> step(-extent, extent);
    // Four lattice steps make one t. With t = 0.25 and an extent of 6 the step is 0.0625 and the
    // range is -0.375 to 0.375.
    float x = float(step(random)) * (t / 4);
    // Three of the six outcomes leave the point on the lattice, one moves it a float step down,
    // and two move it one or two steps up.
    switch (random() % 6) {
    case 0: x = std::nextafter(x, 1e30f); break;
    case 1: x = std::nextafter(x, -1e30f); break;
    case 2: x = std::nextafter(std::nextafter(x, 1e30f), 1e30f); break;
    default: break;
    }
    return x;
}

// Runs of one to four copies of lattice points, faces over neighbouring vertices (so edges join
// copies) and over random ones, some naming a vertex twice; normals from three directions, each
// nudged by steps of a quarter of the normal tolerance.
struct RandomWeldMesh {
    std::vector<Vec3f> vertices, normals;
    std::vector<Face> faces;

    // extent: lattice steps each way per axis; an axis of many steps and two of few crowd the
    // points along lines, where windows meet each other and the cell borders.
    RandomWeldMesh(std::mt19937& random, float t, const int (&extent)[3], uint32_t targetVertices, bool soup)
    {
        const Vec3f directions[3] = {{0, 0, 1}, {0.6f, 0.8f, 0}, {0, -1, 0}};
        std::vector<Vec3f> points;
        // The last round may overshoot the target by up to three points, so callers must take the
        // size from the vectors.
        while (points.size() < targetVertices) {
            const Vec3f p{LatticeCoordinate(random, t, extent[0]), LatticeCoordinate(random, t, extent[1]),
                          LatticeCoordinate(random, t, extent[2])};
            if (random() % 3 == 0) {
                // A partner whose window ends within a step or two of the float grid of p on
                // one axis, above or below.
                Vec3f q = p;
                // The axis is x half of the time, and y or z a quarter of the time each.
                float* axis = random() % 2 ? &q.x : (random() % 2 ? &q.y : &q.z);
                *axis = random() % 2 ? *axis - t : *axis + t;
                // k starts between -2 and 2 and walks to zero, one float step each time. A start
                // of 0 leaves the partner at the window's border.
                for (int k = int(random() % 5) - 2; k != 0; k += k > 0 ? -1 : 1)
                    *axis = std::nextafter(*axis, k > 0 ? 1e30f : -1e30f);
                // p goes in before q, so when the two are compared q is the centre and p the value
                // tested.
                points.push_back(p);
                points.push_back(q);
                continue;
            }
            const uint32_t copies = 1 + random() % 4;
            for (uint32_t k = 0; k < copies; ++k) {
                Vec3f q = p;
                // A redrawn y usually takes the copy out of the window, while the x nudge below is
                // a single float step. The run thus mixes copies that weld with near ones that may
                // not.
                if (random() % 3 == 0) q.y = LatticeCoordinate(random, t, extent[1]);
                if (random() % 4 == 0) q.x = std::nextafter(q.x, 1e30f);
                points.push_back(q);
            }
        }
        if (soup) {
            RandomSoup(random, points, uint32_t(points.size() / 3), &vertices, &faces);
        } else {
            vertices = points;
            const int32_t v = int32_t(vertices.size());
            // Each face takes three vertices in a row and the start moves by one or two, so
            // neighbouring faces overlap and copies in a run become joined by edges, as normal
            // care requires.
            for (int32_t i = 0; i + 2 < v; i += 1 + int32_t(random() % 2)) faces.push_back({i, i + 1, i + 2});
            for (const Face& f : RandomFaces(random, uint32_t(v), uint32_t(v / 4))) faces.push_back(f);
        }
        for (size_t i = 0; i < vertices.size(); ++i) {
            Vec3f n = directions[random() % 3];
            // The nudge runs from -0.00001 to 0.00001 in nine steps. Two normals of one direction
            // four steps apart differ by about the tolerance of 0.00001, and those eight steps
            // apart by twice that.
            const float nudge = float(int(random() % 9) - 4) * 0.0000025f;
            if (random() % 2) n.x += nudge;
            normals.push_back(n);
        }
    }
};

// A random mesh in the program's blocks as the weld finds it: with its normals and edge list.
struct WeldInput : ToolMesh {
    explicit WeldInput(const RandomWeldMesh& source) : ToolMesh(source.vertices, source.faces)
    {
        std::copy(source.normals.begin(), source.normals.end(), mesh.vertexNormals);
        BuildEdges(mesh);
    }
    std::vector<Edge> Edges() const { return {mesh.edges, mesh.edges + mesh.edgeCount}; }
};

// Order counts as well as content: the vectors are compared element by element, so the tested
// function must number vertices and list faces just as the plain search does.
void ExpectSameMesh(const PlainMesh& plain, const ToolMesh& fast, const std::string& what)
{
    EXPECT_EQ(fast.mesh.vertexCount, plain.vertices.size()) << what;
    EXPECT_EQ(fast.mesh.faceCount, plain.faces.size()) << what;
    EXPECT_TRUE(fast.Vertices() == plain.vertices) << what;
    EXPECT_TRUE(fast.Faces() == plain.faces) << what;
}

TEST_F(VertexCleanupTest, WeldEqualsThePlainSearchOnRandomMeshes)
{
    const float tolerances[] = {0.25f, 0.00009f, 0.0009f, 0.009f, 0.02f, 0.1f};
    const int extents[][3] = {{6, 6, 6}, {80, 1, 1}, {1, 80, 0}, {0, 1, 80}};
    std::mt19937 random(20240611);
    int welded = 0, kept = 0;
    for (float t : tolerances)
        for (bool soup : {true, false})
            for (bool normalCare : {false, true})
                for (const auto& extent : extents) {
                    const std::string what = "t " + std::to_string(t) + (soup ? " soup" : " mesh") +
                        (normalCare ? " normal care" : "") + " extents " + std::to_string(extent[0]) + " " +
                        std::to_string(extent[1]);
                    RandomWeldMesh random_mesh(random, t, extent, 600, soup);
                    WeldInput fast(random_mesh);
                    PlainMesh plain{random_mesh.vertices, random_mesh.faces};
                    PlainRemoveRedundant(plain, t, normalCare, random_mesh.normals, fast.Edges());
                    ASSERT_EQ(RemoveRedundantVertices(fast.mesh, t, normalCare), TOOL_DONE) << what;
                    ExpectSameMesh(plain, fast, what);
                    welded += int(random_mesh.vertices.size() - plain.vertices.size());
                    kept += int(plain.vertices.size());
                }
    // The meshes weld a good part of their vertices, and keep many apart.
    EXPECT_GT(welded, 3000);
    EXPECT_GT(kept, 3000);
}

// Meshes large enough to be welded in parts of space give the one sweep's result (which the
// plain search checks above) on any number of parts, with vertices spread along the axis the
// parts cut and crowded across it, and with infinite and NaN positions among them.
TEST_F(VertexCleanupTest, WeldInPartsEqualsTheOneSweep)
{
    const float inf = INFINITY, nan = NAN;
    const int extents[][3] = {{6000, 100, 1}, {300, 300, 4}, {1, 100, 6000}};
    std::mt19937 random(22);
    int round = 0;
    for (float t : {0.02f, 0.0009f})
        for (const auto& extent : extents)
            for (bool soup : {true, false}) {
                const bool normalCare = round % 2 == 1;
                const std::string what = "round " + std::to_string(round++);
                RandomWeldMesh random_mesh(random, t, extent, 70000, soup);
                if (round % 3 == 0)
                    for (const Vec3f& odd :
                         {Vec3f{inf, 0, 0}, Vec3f{nan, 1, 0}, Vec3f{-inf, -inf, 0}, Vec3f{inf, 0, 0}})
                        random_mesh.vertices[random() % random_mesh.vertices.size()] = odd;
                WeldInput one(random_mesh);
                ASSERT_EQ(RemoveRedundantVertices(one.mesh, t, normalCare, {}, 1), TOOL_DONE) << what;
                ASSERT_LT(one.mesh.vertexCount, random_mesh.vertices.size()) << what;
                const PlainMesh swept{one.Vertices(), one.Faces()};
                for (int workers : {2, 3, 4}) {
                    WeldInput parted(random_mesh);
                    ASSERT_EQ(RemoveRedundantVertices(parted.mesh, t, normalCare, {}, workers), TOOL_DONE) << what;
                    ExpectSameMesh(swept, parted, what + ", " + std::to_string(workers) + " workers");
                }
            }
}

TEST_F(VertexCleanupTest, WeldOfUnusualPositionsAndTolerancesEqualsThePlainSearch)
{
    const float inf = INFINITY, nan = NAN;
    const std::vector<Vec3f> points = {
        {0, 0, 0},           {0, 0, 0},           {1e-38f, 0, 0},     {-0.0f, 0, 0},
        {inf, 0, 0},         {inf, 0, 0},         {nan, 0, 0},        {nan, 0, 0},
        {-inf, 1, 1},        {3e38f, 0, 0},       {-3e38f, 0, 0},     {3e38f, 0, 0},
        {1e6f, 2e6f, -3e6f}, {1e6f, 2e6f, -3e6f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, std::nextafter(0.5f, 1.0f)},
    };
    const float tolerances[] = {0.0f, -1.0f, nan, 1e-30f, 1e-45f, 0.001f, 1e20f, 2e38f, inf};
    std::mt19937 random(7);
    for (float t : tolerances) {
        std::vector<Vec3f> vertices;
        std::vector<Face> faces;
        RandomSoup(random, points, 60, &vertices, &faces);
        for (const Face& f : RandomFaces(random, uint32_t(vertices.size()), 20)) faces.push_back(f);
        ToolMesh fast(vertices, faces);
        PlainMesh plain{vertices, faces};
        PlainRemoveRedundant(plain, t, false, {}, {});
        ASSERT_EQ(RemoveRedundantVertices(fast.mesh, t, false), TOOL_DONE);
        ExpectSameMesh(plain, fast, "t " + std::to_string(t));
    }
}

TEST_F(VertexCleanupTest, StatedWeldCases)
{
    struct Case {
        const char* name;
        float t;
        bool normalCare;
        std::vector<Vec3f> vertices;
        std::vector<Vec3f> normals;  // empty: all (0, 0, 1)
        std::vector<Face> faces;
        std::vector<Vec3f> weldedVertices;
        std::vector<Face> weldedFaces;
    };
    const Vec3f up{0, 0, 1}, side{1, 0, 0};
    const Case cases[] = {
        {"two triangles of six vertices",
         0.001f,
         false,
         {{0.5f, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 1, 0}},
         {},
         {{0, 1, 2}, {3, 4, 5}},
         {{0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 1, 0}},
         {{0, 1, 3}, {1, 2, 3}}},
        {"window of 0.25: 0.75 is in, 0.25 is out",
         0.25f,
         false,
         {{0.75f, 0, 0}, {0.25f, 0, 0}, {9, 9, 9}, {0.5f, 0, 0}},
         {},
         {{0, 1, 2}, {3, 1, 2}},
         {{0.25f, 0, 0}, {9, 9, 9}, {0.5f, 0, 0}},
         {{2, 0, 1}, {2, 0, 1}}},
        {"a collapsing face is dropped, an unused vertex stays",
         0.01f,
         false,
         {{0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}, {5, 5, 5}, {1, 0, 0}, {0, 1, 0}},
         {},
         {{0, 1, 2}, {2, 4, 5}},
         {{0, 0.001f, 0}, {5, 5, 5}, {1, 0, 0}, {0, 1, 0}},
         {{0, 2, 3}}},
        {"normal care keeps a crease apart",
         0.01f,
         true,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
         {up, up, up, side},
         {{0, 1, 2}, {3, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
         {{0, 1, 2}, {3, 1, 0}}},
        {"normal care keeps unjoined equal normals apart",
         0.01f,
         true,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {},
         {{0, 1, 2}, {3, 4, 5}},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {{0, 1, 2}, {3, 4, 5}}},
        {"normal care welds a joined pair of equal normals",
         0.01f,
         true,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.001f, 0, 0}},
         {},
         {{0, 1, 2}, {3, 1, 0}, {3, 2, 1}},
         {{1, 0, 0}, {0, 1, 0}, {0.001f, 0, 0}},
         {{2, 0, 1}, {2, 1, 0}}},
        {"no faces: nothing changes", 0.1f, false, {{0, 0, 0}, {0, 0, 0}}, {}, {}, {{0, 0, 0}, {0, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        ToolMesh m(c.vertices, c.faces);
        for (size_t i = 0; i < c.vertices.size(); ++i) m.mesh.vertexNormals[i] = c.normals.empty() ? up : c.normals[i];
        BuildEdges(m.mesh);
        ASSERT_EQ(RemoveRedundantVertices(m.mesh, c.t, c.normalCare), TOOL_DONE) << c.name;
        EXPECT_TRUE(m.Vertices() == c.weldedVertices) << c.name;
        EXPECT_TRUE(m.Faces() == c.weldedFaces) << c.name;
    }
}

TEST_F(VertexCleanupTest, UnusedRemovalEqualsThePlainSearchOnRandomMeshes)
{
    std::mt19937 random(99);
    for (int round = 0; round < 30; ++round) {
        const uint32_t v = 1 + random() % 400, f = random() % 300;
        std::vector<Vec3f> vertices(v);
        for (Vec3f& p : vertices) p = {float(random() % 1000), float(random() % 1000), float(random() % 1000)};
        // Faces over part of the vertices only, so that many are unused.
        std::vector<Face> faces = RandomFaces(random, 1 + v / (1 + round % 4), f);
        ToolMesh fast(vertices, faces);
        PlainMesh plain{vertices, faces};
        const uint32_t count = PlainRemoveUnused(plain);
        plain.vertices.resize(count);
        ASSERT_EQ(RemoveUnusedVertices(fast.mesh.faces, f, fast.mesh.vertices, &fast.mesh.vertexCount), TOOL_DONE);
        ASSERT_EQ(fast.mesh.vertexCount, count) << round;
        ExpectSameMesh(plain, fast, "round " + std::to_string(round));
    }
}

TEST_F(VertexCleanupTest, UnusedRemovalCases)
{
    struct Case {
        const char* name;
        std::vector<Vec3f> vertices;
        std::vector<Face> faces;
        std::vector<Vec3f> keptVertices;
        std::vector<Face> keptFaces;
    };
    const Case cases[] = {
        {"every vertex used",
         {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
         {{2, 0, 1}},
         {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
         {{2, 0, 1}}},
        {"gaps close up in order",
         {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}},
         {{5, 3, 1}, {1, 5, 5}},
         {{1, 1, 1}, {3, 3, 3}, {5, 5, 5}},
         {{2, 1, 0}, {0, 2, 2}}},
        {"no faces: nothing changes", {{0, 0, 0}, {1, 1, 1}}, {}, {{0, 0, 0}, {1, 1, 1}}, {}},
        {"no vertices: nothing changes", {}, {{0, 0, 0}}, {}, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        ToolMesh m(c.vertices, c.faces);
        ASSERT_EQ(RemoveUnusedVertices(m.mesh.faces, m.mesh.faceCount, m.mesh.vertices, &m.mesh.vertexCount),
                  TOOL_DONE);
        EXPECT_TRUE(m.Vertices() == c.keptVertices) << c.name;
        EXPECT_TRUE(m.Faces() == c.keptFaces) << c.name;
    }
}

TEST_F(VertexCleanupTest, FailedMemoryLeavesTheMeshAsItWas)
{
    std::mt19937 random(3);
    RandomWeldMesh source(random, 0.01f, {10, 10, 10}, 3000, true);
    ToolMesh m(source.vertices, source.faces);
    const std::vector<Vec3f> vertices = m.Vertices();
    const std::vector<Face> faces = m.Faces();
    platformAllocationLimit = 4000;  // below a block of a count per vertex
    testing::internal::CaptureStderr();
    EXPECT_EQ(RemoveRedundantVertices(m.mesh, 0.01f, false), TOOL_NO_MEMORY);
    EXPECT_EQ(RemoveUnusedVertices(m.mesh.faces, m.mesh.faceCount, m.mesh.vertices, &m.mesh.vertexCount),
              TOOL_NO_MEMORY);
    EXPECT_EQ(m.mesh.vertexCount, uint32_t(vertices.size()));
    // The message is the shell's.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(m.Vertices() == vertices);
    EXPECT_TRUE(m.Faces() == faces);
}

TEST_F(VertexCleanupTest, MemoryFailingHalfWayThroughTheWeldLeavesTheMeshAsItWas)
{
    // 3000 vertices a unit apart, each in a cell of its own: the working blocks fit under the
    // limit, the cell table does not once it must grow past its first size.
    std::vector<Vec3f> vertices;
    for (int i = 0; i < 3000; ++i) vertices.push_back({float(i % 20), float(i / 20 % 20), float(i / 400)});
    vertices.push_back(vertices[0]);
    std::mt19937 random(8);
    const std::vector<Face> faces = RandomFaces(random, uint32_t(vertices.size()), 1000);
    ToolMesh m(vertices, faces);
    platformAllocationLimit = 20000;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RemoveRedundantVertices(m.mesh, 0.01f, false), TOOL_NO_MEMORY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(m.Vertices() == vertices);
    EXPECT_TRUE(m.Faces() == faces);
    platformAllocationLimit = 0;
    ASSERT_EQ(RemoveRedundantVertices(m.mesh, 0.01f, false), TOOL_DONE);
    EXPECT_EQ(m.mesh.vertexCount, 3000u);
}

}  // namespace
