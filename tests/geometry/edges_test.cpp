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
    // The mesh's faces and an edge block sized for them, as the mesh arrays come.
    void SetFaces(const std::vector<Face>& faces)
    {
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
        uint32_t count = BuildEdges(mesh);
        EXPECT_EQ(count, k.edges.size()) << k.name;
        EXPECT_EQ(mesh.edgeCount, count) << k.name;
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
    ASSERT_EQ(BuildEdges(mesh), 3 * faces.size() / 2);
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
    ASSERT_EQ(BuildEdges(mesh), 3u);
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
    EXPECT_EQ(BuildEdges(mesh), 3u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "message: Memory fail.\n");
    EXPECT_EQ(mesh.edges, old);
    EXPECT_EQ(mesh.edgeCount, 3u);
    EXPECT_EQ(Listed(), before);
}

}  // namespace
