// The unique edge list built from the faces and its failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/geometry.h"
#include "platform/platform.h"
#include "tool_mesh.h"

namespace {

using EdgeList = std::vector<std::pair<int32_t, int32_t>>;

class EdgesTest : public testing::Test {
protected:
    SceneMesh mesh;

    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        platformAllocationLimit = 0;
    }
    void TearDown() override
    {
        platformAllocationLimit = 0;
        PlatformRelease(mesh.faces);
        PlatformRelease(mesh.edges);
        PlatformShutdown();
    }
    // The mesh's faces and an edge block sized for them, as the mesh arrays come; the vertex
    // count is one past the largest index unless given.
    void SetFaces(const std::vector<Face>& faces, int64_t vertexCount = -1)
    {
        int32_t largest = -1;
        for (const Face& f : faces) largest = std::max({largest, f.a, f.b, f.c});
        mesh.vertexCount = uint32_t(vertexCount >= 0 ? vertexCount : largest + 1);
        PlatformRelease(mesh.faces);
        PlatformRelease(mesh.edges);
        mesh.faceCount = uint32_t(faces.size());
        mesh.faces = static_cast<Face*>(PlatformAllocate(FaceBlockBytes(mesh.faceCount)));
        mesh.edges = static_cast<Edge*>(PlatformAllocate(EdgeBlockBytes(mesh.faceCount)));
        ASSERT_NE(mesh.faces, nullptr);
        if (!faces.empty()) std::memcpy(mesh.faces, faces.data(), faces.size() * sizeof(Face));
    }
    EdgeList Listed() const
    {
        EdgeList out;
        for (uint32_t i = 0; i < mesh.edgeCount; ++i) out.push_back({mesh.edges[i].low, mesh.edges[i].high});
        return out;
    }
};

TEST_F(EdgesTest, UniqueSortedEdgesOfSmallMeshes)
{
    struct EdgeCase {
        const char* name;
        std::vector<Face> faces;
        EdgeList edges;
    };
    const EdgeCase cases[] = {
        {"tetrahedron", {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}}, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
        {"open mesh", {{1, 5, 4}, {7, 1, 2}}, {{1, 2}, {1, 4}, {1, 5}, {1, 7}, {2, 7}, {4, 5}}},
        {"single face", {{9, 2, 40}}, {{2, 9}, {2, 40}, {9, 40}}},
        {"a face naming one vertex twice", {{3, 3, 5}}, {{3, 3}, {3, 5}}},
        {"no faces", {}, {}},
    };
    for (const EdgeCase& k : cases) {
        SetFaces(k.faces);
        mesh.edgeCount = 77;
        const Edge* old = mesh.edges;
        ASSERT_EQ(BuildEdges(mesh), TOOL_DONE) << k.name;
        const uint32_t count = mesh.edgeCount;
        EXPECT_EQ(count, k.edges.size()) << k.name;
        EXPECT_EQ(Listed(), k.edges) << k.name;
        EXPECT_NE(mesh.edges, old) << k.name;
        // The block has room for 3F records; those past the list are zero.
        for (size_t i = count; i < 3 * k.faces.size(); ++i)
            EXPECT_TRUE(mesh.edges[i].low == 0 && mesh.edges[i].high == 0) << k.name << " " << i;
    }
}

// A closed torus of 24 x 40 quads: every edge belongs to two faces, so U = 3F / 2, and the list
// holds exactly the distinct ordered pairs of the raw edges, in order.
TEST_F(EdgesTest, ClosedMeshHasThreeHalvesOfItsFaceCountInEdges)
{
    constexpr int N = 24, M = 40;
    std::vector<Face> faces;
    auto vertex = [](int i, int j) { return int32_t((i % N) * M + (j % M)); };
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < M; ++j) {
            faces.push_back({vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1)});
            faces.push_back({vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1)});
        }
    SetFaces(faces);
    ASSERT_EQ(BuildEdges(mesh), TOOL_DONE);
    ASSERT_EQ(mesh.edgeCount, 3 * faces.size() / 2);
    std::set<std::pair<int32_t, int32_t>> distinct;
    for (const Face& f : faces) {
        const int32_t c[4] = {f.a, f.b, f.c, f.a};
        for (int k = 0; k < 3; ++k) distinct.insert({std::min(c[k], c[k + 1]), std::max(c[k], c[k + 1])});
    }
    EXPECT_EQ(Listed(), EdgeList(distinct.begin(), distinct.end()));
}

// The faces have grown since the list was built, so the old block could not even hold their raw
// edges; the failed allocation must leave that list as it was.
TEST_F(EdgesTest, FailedAllocationKeepsTheOldList)
{
    SetFaces({{0, 1, 2}});
    ASSERT_EQ(BuildEdges(mesh), TOOL_DONE);
    const Edge* old = mesh.edges;
    const EdgeList before = Listed();

    const std::vector<Face> many(100000, Face{4, 5, 6});
    PlatformRelease(mesh.faces);
    mesh.faceCount = uint32_t(many.size());
    mesh.faces = static_cast<Face*>(PlatformAllocate(FaceBlockBytes(mesh.faceCount)));
    ASSERT_NE(mesh.faces, nullptr);
    std::memcpy(mesh.faces, many.data(), many.size() * sizeof(Face));
    platformAllocationLimit = 100000;
    testing::internal::CaptureStderr();
    EXPECT_EQ(BuildEdges(mesh), TOOL_NO_MEMORY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(mesh.edges, old);
    EXPECT_EQ(mesh.edgeCount, 3u);
    EXPECT_EQ(Listed(), before);
}

// The list as a whole sort of the raw edges gives it: every face's (a, b), (b, c), (c, a), each
// with its smaller index first, sorted by low and then high index, one record of each run.
EdgeList SortedWhole(const std::vector<Face>& faces)
{
    std::vector<Edge> raw;
    for (const Face& f : faces) {
        const int32_t c[4] = {f.a, f.b, f.c, f.a};
        for (int k = 0; k < 3; ++k) {
            int32_t p = c[k], q = c[k + 1];
            if (!(p < q)) std::swap(p, q);
            raw.push_back({p, q});
        }
    }
    std::sort(raw.begin(), raw.end(),
              [](const Edge& p, const Edge& q) { return p.low != q.low ? p.low < q.low : p.high < q.high; });
    EdgeList out;
    for (size_t i = 0; i < raw.size(); ++i)
        if (i + 1 == raw.size() || raw[i].low != raw[i + 1].low || raw[i].high != raw[i + 1].high)
            out.push_back({raw[i].low, raw[i].high});
    return out;
}

// Random meshes with repeated faces, faces naming a vertex twice or three times, and vertices of
// high degree; also faces naming vertices the mesh does not have, which take the whole sort. The
// last rounds have faces enough for the workers, over few vertices and over many.
TEST_F(EdgesTest, ListEqualsTheWholeSortOnRandomMeshes)
{
    std::mt19937 random(22);
    for (int round = 0; round < 70; ++round) {
        const bool large = round >= 60;
        const uint32_t vertexCount = 1 + random() % (round < 30 ? 40 : (large ? (round % 2 ? 7 : 200000) : 3000));
        const uint32_t faceCount = large ? 65536 + random() % 100000 : random() % 6000;
        std::vector<Face> faces = RandomFaces(random, vertexCount, faceCount, 1 + random() % 10);
        const size_t drawn = faces.size();
        for (size_t i = 0; i < drawn / 8; ++i) faces.push_back(faces[random() % drawn]);
        if (!faces.empty()) faces.push_back({faces[0].b, faces[0].b, faces[0].b});
        // A fan round one vertex, its faces spread through the list.
        const int32_t hub = int32_t(random() % vertexCount);
        for (int k = 0; k < 200 && round % 3 == 0; ++k) {
            const int32_t v = int32_t(random() % vertexCount);
            faces.insert(faces.begin() + std::ptrdiff_t(random() % (faces.size() + 1)),
                         Face{hub, v, int32_t(random() % vertexCount)});
        }
        std::shuffle(faces.begin() + std::ptrdiff_t(faces.size() / 2), faces.end(), random);
        int64_t declared = -1;
        if (round % 10 == 9 && !faces.empty()) {
            declared = vertexCount / 2;  // fewer vertices than the faces name
        } else if (round % 10 == 8 && !faces.empty()) {
            faces[random() % faces.size()].b = -3;
        }
        SetFaces(faces, declared);
        ASSERT_EQ(BuildEdges(mesh), TOOL_DONE);
        const uint32_t count = mesh.edgeCount;
        const EdgeList expected = SortedWhole(faces);
        ASSERT_EQ(count, expected.size()) << round;
        ASSERT_EQ(Listed(), expected) << round;
        for (size_t i = count; i < 3 * faces.size(); ++i)
            ASSERT_TRUE(mesh.edges[i].low == 0 && mesh.edges[i].high == 0) << round << " " << i;
    }
}

// Without room for a count per vertex the list is the same.
TEST_F(EdgesTest, ListIsTheSameWithoutRoomForTheCounts)
{
    std::mt19937 random(5);
    const std::vector<Face> faces = RandomFaces(random, 50000, 3000);
    SetFaces(faces, 50000);
    platformAllocationLimit = EdgeBlockBytes(mesh.faceCount);  // the list's block, not 50000 counts
    ASSERT_EQ(BuildEdges(mesh), TOOL_DONE);
    EXPECT_EQ(Listed(), SortedWhole(faces));
}

}  // namespace
