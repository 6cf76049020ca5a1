// Triangulation: equality with the plain edge search per face on random meshes, the stated cases
// on the tetrahedron and a strip, and the failure path.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "headless_platform.h"
#include "platform/platform.h"
#include "render/render.h"
#include "tool_mesh.h"

namespace {

constexpr int32_t CENTRE_X = 760, CENTRE_Y = 490;  // a 1520 x 980 view

// The triangulated mesh in place of the old one, with its derived arrays, as the command leaves
// it before the unused midpoints go.
ToolStatus TriangulateInPlace(SceneMesh& mesh, const TriangulationView& view, const TriangulationArea& area,
                              bool positiveOnly)
{
    SceneMesh fresh;
    const ToolStatus status = Triangulate(mesh, view, area, positiveOnly, fresh);
    if (status != TOOL_DONE || fresh.vertices == nullptr) return status;
    EXPECT_TRUE(AllocateMeshArrays(fresh, true));
    InstallMesh(mesh, fresh);
    return status;
}

struct PlainMesh {
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
};

// Midpoints appended in edge order; per face, its edges (a, b), (b, c), (a, c) found by a search of
// the edge list from its start for either order of the pair; the midpoints moved to the screen
// as the frame moves a vertex; four faces where all three lie in the rectangle, else the face in
// the first of its four slots and (0, 0, 0) in the others; the slots not all zero kept in order.
// A face with an edge missing from the list stays whole.
PlainMesh PlainTriangulate(const PlainMesh& in, const std::vector<Edge>& edges, const float m[9],
                           const TriangulationArea& area, bool positiveOnly)
{
    if (in.vertices.empty() || in.faces.empty()) return in;
    PlainMesh out{in.vertices, {}};
    const int32_t v = int32_t(in.vertices.size());
    for (const Edge& e : edges) {
        const Vec3f& lo = in.vertices[size_t(e.low)];
        const Vec3f& hi = in.vertices[size_t(e.high)];
        out.vertices.push_back({hi.x + (lo.x - hi.x) * 0.5f, hi.y + (lo.y - hi.y) * 0.5f, hi.z + (lo.z - hi.z) * 0.5f});
    }
    auto find = [&](int32_t p, int32_t q) {
        for (size_t e = 0; e < edges.size(); ++e)
            if ((edges[e].low == p && edges[e].high == q) || (edges[e].low == q && edges[e].high == p))
                return int32_t(e);
        return int32_t(-1);
    };
    auto counts = [&](int32_t e) {
        const Vec3f& p = out.vertices[size_t(v + e)];
        const float x = (m[0] * p.x + m[1] * p.y) + m[2] * p.z;
        const float y = (m[3] * p.x + m[4] * p.y) + m[5] * p.z;
        const float z = (m[6] * p.x + m[7] * p.y) + m[8] * p.z;
        const float sx = x + float(CENTRE_X), sy = y + float(CENTRE_Y);
        return (area.x1 < sx) != (area.x2 < sx) && (area.y1 < sy) != (area.y2 < sy) && (!positiveOnly || z < 0);
    };
    std::vector<Face> slots(in.faces.size() * 4, Face{0, 0, 0});
    for (size_t f = 0; f < in.faces.size(); ++f) {
        const Face& face = in.faces[f];
        const int32_t ab = find(face.a, face.b), bc = find(face.b, face.c), ca = find(face.a, face.c);
        if (ab < 0 || bc < 0 || ca < 0 || !counts(ab) || !counts(bc) || !counts(ca)) {
            slots[4 * f] = face;
            continue;
        }
        const int32_t mab = v + ab, mbc = v + bc, mca = v + ca;
        slots[4 * f] = {face.a, mab, mca};
        slots[4 * f + 1] = {mab, mbc, mca};
        slots[4 * f + 2] = {mab, face.b, mbc};
        slots[4 * f + 3] = {mca, mbc, face.c};
    }
    for (const Face& s : slots)
        if (s.a != 0 || s.b != 0 || s.c != 0) out.faces.push_back(s);
    return out;
}

using TriangulationTest = HeadlessPlatformTest;

void ViewMatrix(uint8_t ax, uint8_t ay, uint8_t az, float zoom, float out[9])
{
    BuildRotationMatrix(ax, ay, az, out);
    for (int i = 0; i < 9; ++i) out[i] = zoom * out[i];
}

TEST_F(TriangulationTest, EqualsThePlainEdgeSearchOnRandomMeshes)
{
    std::mt19937 random(5150);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), screenX(-50.0f, 1570.0f), screenY(-50.0f, 1030.0f);
    int split = 0, whole = 0;
    for (int round = 0; round < 24; ++round) {
        // Every third round on a lattice of quarters, seen unturned, with the rectangle on the
        // lattice too: midpoints then lie exactly on its sides and at z' = 0.
        const bool lattice = round % 3 == 2;
        auto coordinate = [&] { return lattice ? float(int(random() % 9) - 4) / 4 : unit(random); };
        const uint32_t vertexCount = 3 + random() % 300;
        std::vector<Vec3f> vertices(vertexCount);
        for (Vec3f& p : vertices) p = {coordinate(), coordinate(), coordinate()};
        // Random faces, some naming a vertex twice, and in some rounds the face (0, 0, 0).
        std::vector<Face> faces = RandomFaces(random, vertexCount, 1 + random() % 400);
        if (round % 3 == 0) faces.push_back({0, 0, 0});
        ToolMesh fast(vertices, faces);
        BuildEdges(fast.mesh);
        // In some rounds an edge is missing, as from a list that is not current.
        if (round % 4 == 1 && fast.mesh.edgeCount > 2) {
            const uint32_t gone = random() % fast.mesh.edgeCount;
            std::copy(fast.mesh.edges + gone + 1, fast.mesh.edges + fast.mesh.edgeCount, fast.mesh.edges + gone);
            --fast.mesh.edgeCount;
        }
        const std::vector<Edge> edges(fast.mesh.edges, fast.mesh.edges + fast.mesh.edgeCount);
        float m[9];
        // Mostly a rectangle round the middle of the view, corners in either order.
        TriangulationArea area{screenX(random), screenY(random), screenX(random), screenY(random)};
        if (random() % 4 != 0) {
            area = {std::uniform_real_distribution<float>(0, 700)(random),
                    std::uniform_real_distribution<float>(0, 450)(random),
                    std::uniform_real_distribution<float>(820, 1520)(random),
                    std::uniform_real_distribution<float>(530, 980)(random)};
            if (random() % 2) std::swap(area.x1, area.x2);
            if (random() % 2) std::swap(area.y1, area.y2);
        }
        if (lattice) {
            ViewMatrix(0, 0, 0, 400.0f, m);
            auto side = [&](int32_t centre) { return float(centre + 50 * (int(random() % 17) - 8)); };
            area = {side(CENTRE_X), side(CENTRE_Y), side(CENTRE_X), side(CENTRE_Y)};
        } else {
            ViewMatrix(uint8_t(random()), uint8_t(random()), uint8_t(random()), 200.0f + float(random() % 400), m);
        }
        const bool positiveOnly = round % 2 == 1;

        const PlainMesh plain = PlainTriangulate({vertices, faces}, edges, m, area, positiveOnly);
        ASSERT_EQ(TriangulateInPlace(fast.mesh, {m, CENTRE_X, CENTRE_Y}, area, positiveOnly), TOOL_DONE);
        const std::string what = "round " + std::to_string(round);
        EXPECT_TRUE(fast.Vertices() == plain.vertices) << what;
        EXPECT_TRUE(fast.Faces() == plain.faces) << what;
        EXPECT_EQ(fast.mesh.edgeCount, 0u) << what;
        for (const Face& f : plain.faces) {
            const bool isWhole = f.a < int32_t(vertexCount) && f.b < int32_t(vertexCount) && f.c < int32_t(vertexCount);
            (isWhole ? whole : split) += 1;
        }
    }
    // The rectangles split many faces and leave many whole.
    EXPECT_GT(split, 1000);
    EXPECT_GT(whole, 1000);
}

// The tetrahedron as the rebuild leaves it (it fills the unit box already), seen from the front.
struct Tetrahedron : ToolMesh {
    Tetrahedron()
        : ToolMesh({{-1, -1, 1}, {1, -1, 1}, {0, 1, 0}, {0, -1, -1}}, {{0, 1, 2}, {2, 3, 0}, {2, 1, 3}, {1, 0, 3}})
    {
        BuildEdges(mesh);
    }
};

TEST_F(TriangulationTest, StatedCasesOnTheTetrahedron)
{
    struct Case {
        const char* name;
        TriangulationArea area;
        uint8_t angleY;
        bool positiveOnly;
        uint32_t faces, vertices;
    };
    const Case cases[] = {
        {"wholly inside: 16 faces on 4 + 6 vertices", {7, 7, 1513, 973}, 0, false, 16, 10},
        {"mirrored corners select the same", {1513, 973, 7, 7}, 0, false, 16, 10},
        {"mirrored in x only", {1513, 7, 7, 973}, 0, false, 16, 10},
        {"off the object: the faces stay, the midpoints are added", {7, 7, 100, 100}, 0, false, 4, 10},
        // Turned half round, face (0, 1, 2) is the one whose midpoints all lie toward the viewer.
        {"toward the viewer only", {7, 7, 1513, 973}, 128, true, 7, 10},
        {"the whole area after the same turn", {7, 7, 1513, 973}, 128, false, 16, 10},
    };
    for (const Case& c : cases) {
        float m[9];
        ViewMatrix(0, c.angleY, 0, 392.0f, m);  // the start zoom 490, zoomed out once
        Tetrahedron t;
        ASSERT_EQ(TriangulateInPlace(t.mesh, {m, CENTRE_X, CENTRE_Y}, c.area, c.positiveOnly), TOOL_DONE) << c.name;
        EXPECT_EQ(t.mesh.faceCount, c.faces) << c.name;
        EXPECT_EQ(t.mesh.vertexCount, c.vertices) << c.name;
        if (c.positiveOnly) {
            // Edges (0, 1), (1, 2) and (0, 2) are edges 0, 3 and 1: midpoints 4, 7 and 5.
            const std::vector<Face> faces = t.Faces();
            const std::vector<Face> front = {{0, 4, 5}, {4, 7, 5}, {4, 1, 7}, {5, 7, 2}};
            EXPECT_TRUE(std::vector<Face>(faces.begin(), faces.begin() + 4) == front) << c.name;
        }
    }
}

// A strip of four quads in the z = 0 plane, seen from the front at the zoom of 392, with the
// rectangle ending between x = 0.25 and x = 0.5: face (b2, b3, t3) has two midpoints inside and
// stays whole, while its neighbour (b2, t3, t2) and the faces left of it are split.
TEST_F(TriangulationTest, AFaceWithTwoMidpointsInsideStaysWhole)
{
    std::vector<Vec3f> vertices;
    for (float y : {0.0f, 0.5f})
        for (float x : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) vertices.push_back({x, y, 0});
    std::vector<Face> faces;
    for (int32_t c = 0; c < 4; ++c) {
        faces.push_back({c, c + 1, c + 6});
        faces.push_back({c, c + 6, c + 5});
    }
    ToolMesh strip(vertices, faces);
    BuildEdges(strip.mesh);
    float m[9];
    ViewMatrix(0, 0, 0, 392.0f, m);
    const float right = float(CENTRE_X) + 392.0f * 0.3f;
    ASSERT_EQ(TriangulateInPlace(strip.mesh, {m, CENTRE_X, CENTRE_Y}, {7, 7, right, 973}, false), TOOL_DONE);
    EXPECT_EQ(strip.mesh.faceCount, 5u * 4u + 3u);
    const std::vector<Face> result = strip.Faces();
    // Slot order: the two split quads, then the split face of quad 2 after its whole neighbour.
    EXPECT_TRUE(result[16] == (Face{2, 3, 8}));
    EXPECT_TRUE(result[21] == (Face{3, 4, 9}) && result[22] == (Face{3, 9, 8}));
}

TEST_F(TriangulationTest, FailedMemoryLeavesTheMeshAsItWas)
{
    std::mt19937 random(11);
    std::vector<Vec3f> vertices(2000);
    for (Vec3f& p : vertices) p = {float(random() % 100) / 50 - 1, float(random() % 100) / 50 - 1, 0.5f};
    ToolMesh m(vertices, RandomFaces(random, 2000, 3000));
    BuildEdges(m.mesh);
    const SceneMesh before = m.mesh;
    const std::vector<Vec3f> keptVertices = m.Vertices();
    const std::vector<Face> keptFaces = m.Faces();
    float matrix[9];
    ViewMatrix(0, 0, 0, 392.0f, matrix);
    // Each limit lets a different part of the work through before a block fails; under the last
    // only the derived arrays of the new mesh fail, which report themselves.
    for (size_t limit : {size_t(20000), size_t(150000), size_t(250000)}) {
        platformAllocationLimit = limit;
        testing::internal::CaptureStderr();
        SceneMesh fresh;
        const ToolStatus status = Triangulate(m.mesh, {matrix, CENTRE_X, CENTRE_Y}, {7, 7, 1513, 973}, false, fresh);
        if (limit < 250000) {
            EXPECT_EQ(status, TOOL_NO_MEMORY) << limit;
            EXPECT_EQ(fresh.vertices, nullptr) << limit;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << limit;
        } else {
            EXPECT_EQ(status, TOOL_DONE);
            EXPECT_FALSE(AllocateMeshArrays(fresh, true));
            ReleaseMeshArrays(fresh, false);
            EXPECT_NE(testing::internal::GetCapturedStderr().find("message: Memory fail.\n"), std::string::npos);
        }
        EXPECT_EQ(m.mesh.vertices, before.vertices);
        EXPECT_EQ(m.mesh.faces, before.faces);
        EXPECT_EQ(m.mesh.edges, before.edges);
        EXPECT_EQ(m.mesh.vertexNormals, before.vertexNormals);
        EXPECT_EQ(m.mesh.vertexCount, before.vertexCount);
        EXPECT_EQ(m.mesh.faceCount, before.faceCount);
        EXPECT_EQ(m.mesh.edgeCount, before.edgeCount);
        EXPECT_TRUE(m.Vertices() == keptVertices);
        EXPECT_TRUE(m.Faces() == keptFaces);
    }
}

}  // namespace
