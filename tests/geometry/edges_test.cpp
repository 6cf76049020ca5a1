// The unique edge list built from the faces, its failure path, and the statistics panel that shows the counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "geometry/geometry.h"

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
        {"tetrahedron",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}},
         {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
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

class StatsPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        ComputeLayout(1366, 768);
        ASSERT_TRUE(PlatformCreateWindow(1366, 798, "stats test"));
    }
    void TearDown() override { PlatformShutdown(); }
};

// Six lines 17 pixels apart at x = 5, white on black, copied under the control panel.
TEST_F(StatsPanelTest, CountsUnderTheirLabels)
{
    struct PanelCase {
        uint32_t edges, faces, vertices;
        const char* text[3];
    };
    const PanelCase cases[] = {
        {6, 4, 4, {"6", "4", "4"}},
        {0, 123456, 4294967295u, {"0", "123456", "4294967295"}},
    };
    for (const PanelCase& k : cases) {
        SceneMesh mesh;
        mesh.edgeCount = k.edges;
        mesh.faceCount = k.faces;
        mesh.vertexCount = k.vertices;
        DrawStatsPanel(mesh);

        std::vector<uint32_t> want(STATS_PANEL_WIDTH * STATS_PANEL_HEIGHT, 0);
        const char* labels[3] = {"Unique edges:", "Faces:", "Vertices:"};
        for (int line = 0; line < 3; ++line) {
            DrawText(want.data(), STATS_PANEL_WIDTH, STATS_PANEL_HEIGHT, 5, 2 + 34 * line, labels[line]);
            DrawText(want.data(), STATS_PANEL_WIDTH, STATS_PANEL_HEIGHT, 5, 19 + 34 * line, k.text[line]);
        }
        EXPECT_EQ(std::vector<uint32_t>(StatsBitmap, StatsBitmap + want.size()), want);
        // Every one of the six lines has ink in its own 16 rows.
        for (int line = 0; line < 6; ++line) {
            int white = 0;
            for (int y = 2 + 17 * line; y < 18 + 17 * line; ++y)
                for (int x = 0; x < STATS_PANEL_WIDTH; ++x) white += want[y * STATS_PANEL_WIDTH + x] == 0x00FFFFFF;
            EXPECT_GT(white, 5) << "line " << line;
        }

        int w = 0, h = 0;
        const uint32_t* window = PlatformWindowPicture(&w, &h);
        ASSERT_NE(window, nullptr);
        const int left = screenLayout.viewWidth;
        ASSERT_EQ(left, 964);
        for (int y = 0; y < STATS_PANEL_HEIGHT; ++y)
            for (int x = 0; x < STATS_PANEL_WIDTH; ++x)
                ASSERT_EQ(window[(250 + y) * w + left + x], want[y * STATS_PANEL_WIDTH + x]) << x << "," << y;
    }
}

}  // namespace
