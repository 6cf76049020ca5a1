// Face and vertex normals: the hand-checked cases, the work split, and the per-vertex result
// against a direct scan of the whole face list for every vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../render/test_mesh.h"
#include "geometry/geometry.h"
#include "platform/platform.h"
#include "scene/numbers.h"

namespace {

// Checks face and vertex normals at three levels: small meshes with results known by hand, the
// division of items among workers, and a byte comparison of UpdateNormals with a plain reference.
// Vertex normals are built from the face normals, so the face pass has to run first wherever the
// two are called separately. Hand-made values are compared with a tolerance, since the fast
// normalisation is approximate. The reference instead uses the same fast helpers and the same
// order of additions, which is what lets its results be compared bit for bit.
void ExpectNear(Vec3f got, Vec3f want, float tolerance = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(Normals, FaceNormalFollowsTheWindingAndZeroAreaGivesZero)
{
    // Faces 0 and 1 share their corners in opposite winding. Faces 2 and 3 name a vertex twice, so
    // their cross product is zero and normalising it must not produce NaN.
    TestMesh t({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}}, {{0, 1, 2}, {0, 2, 1}, {1, 1, 3}, {0, 1, 0}});
    ComputeFaceNormals(t.mesh, ALL_ITEMS);
    ExpectNear(t.mesh.faceNormals[0], {0, 0, 1});
    ExpectNear(t.mesh.faceNormals[1], {0, 0, -1});
    for (int f : {2, 3}) {
        const Vec3f n = t.mesh.faceNormals[f];
        EXPECT_TRUE(n.x == 0 && n.y == 0 && n.z == 0) << "face " << f;
    }
}

TEST(Normals, VertexNormalIsTheUnweightedMeanOfItsCorners)
{
    // Vertex 0 is shared by a large face in the z = 0 plane and a tiny one in the x = 0 plane;
    // vertices 3 and 5 are each named by one corner only; vertex 6 by none.
    TestMesh t({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 0.01f}, {0, 0.01f, 0}, {5, 5, 5}, {7, 7, 7}},
               {{0, 1, 2}, {0, 3, 4}, {1, 2, 5}});
    ComputeFaceNormals(t.mesh, ALL_ITEMS);
    ComputeVertexNormals(t.mesh, ALL_ITEMS);
    // The mean of (0, 0, 1) and (-1, 0, 0) normalises to (-h, 0, h) with h about 0.7071. Weighting
    // by area would give almost (0, 0, 1), because the first face is vastly larger.
    const float h = 1.0f / std::sqrt(2.0f);
    ExpectNear(t.mesh.vertexNormals[0], {-h, 0, h});
    ExpectNear(t.mesh.vertexNormals[3], t.mesh.faceNormals[1], 1e-6f);  // corner b
    ExpectNear(t.mesh.vertexNormals[5], t.mesh.faceNormals[2], 1e-6f);  // corner c
    // With no corner naming it, the vertex has nothing to average and must get exact zeros instead
    // of a division by zero.
    const Vec3f unused = t.mesh.vertexNormals[6];
    EXPECT_TRUE(unused.x == 0 && unused.y == 0 && unused.z == 0);
}

TEST(Normals, WorkerRangesSplitIntoQuartersWithTheRestOnTheLast)
{
    struct Case {
        uint32_t count;
        int worker;
        uint32_t begin, end;
    };
    // 203 / 4 = 50, so worker 3 takes 150 to 203, the three left over included. With 3 items the
    // quarter is 0: workers 0 to 2 get nothing and worker 3 takes all.
    const Case cases[] = {
        {203, 0, 0, 50},          {203, 1, 50, 100}, {203, 2, 100, 150}, {203, 3, 150, 203},
        {203, ALL_ITEMS, 0, 203}, {3, 0, 0, 0},      {3, 3, 0, 3},       {0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects 99, so an output that was left unwritten shows up.
        uint32_t begin = 99, end = 99;
        WorkerRange(c.count, c.worker, &begin, &end);
        EXPECT_EQ(begin, c.begin) << c.count << " worker " << c.worker;
        EXPECT_EQ(end, c.end) << c.count << " worker " << c.worker;
    }
}

TEST(Normals, WorkerWritesOnlyItsOwnRange)
{
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    for (int f = 0; f < 203; ++f) {
        const float x = float(f);
        vertices.insert(vertices.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
        faces.push_back({3 * f, 3 * f + 1, 3 * f + 2});
    }
    TestMesh t(vertices, faces);
    // A unit normal cannot have a component of 7, so an entry still holding 7 was not written.
    const Vec3f marker{7, 7, 7};
    std::fill(t.mesh.faceNormals, t.mesh.faceNormals + 203, marker);
    ComputeFaceNormals(t.mesh, 3);
    // Worker 3 owns faces 150 to 202; the marker must survive in exactly the 150 before them.
    for (int f = 0; f < 203; ++f) EXPECT_EQ(t.mesh.faceNormals[f].x == 7, f < 150) << f;
    ExpectNear(t.mesh.faceNormals[150], {0, 0, 1});
}

// The normals as written out plainly: for every vertex a scan of all 3F indices.
void ReferenceNormals(const std::vector<Vec3f>& p, const std::vector<Face>& faces, std::vector<Vec3f>* faceNormals,
                      std::vector<Vec3f>* vertexNormals)
{
    faceNormals->clear();
    for (const Face& f : faces) {
        // Uses edges b - a and c - b. Taking c - a for the second gives the same vector in exact
        // arithmetic but can round differently, which would break the byte comparison.
        Vec3f n = VecCross(VecSub(p[f.b], p[f.a]), VecSub(p[f.c], p[f.b]));
        VecNormalizeFast(n);
        faceNormals->push_back(n);
    }
    vertexNormals->assign(p.size(), Vec3f{0, 0, 0});
    for (size_t v = 0; v < p.size(); ++v) {
        Vec3f sum{0, 0, 0};
        uint32_t count = 0;
        // Faces are visited in ascending order because float sums depend on it. Each matching
        // corner counts, so a face naming the vertex twice adds its normal twice and raises the
        // count by two.
        for (size_t f = 0; f < faces.size(); ++f)
            for (int32_t corner : {faces[f].a, faces[f].b, faces[f].c})
                if (corner == int32_t(v)) {
                    sum = {sum.x + (*faceNormals)[f].x, sum.y + (*faceNormals)[f].y, sum.z + (*faceNormals)[f].z};
                    ++count;
                }
        if (count == 0) continue;
        // An exact 1 / count could differ in the last bits from the fast reciprocal and fail the
        // comparison.
        const float r = FastReciprocal(float(count));
        sum = {sum.x * r, sum.y * r, sum.z * r};
        VecNormalizeFast(sum);
        (*vertexNormals)[v] = sum;
    }
}

struct RandomMesh {
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
};

// Faces over the first three quarters of the vertices only (the rest stay unused), with
// repeated corners and exact copies of earlier faces mixed in.
RandomMesh MakeRandomMesh(uint32_t vertexCount, uint32_t faceCount, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    RandomMesh m;
    for (uint32_t i = 0; i < vertexCount; ++i)
        m.vertices.push_back({coordinate(random), coordinate(random), coordinate(random)});
    // Both bounds are included: 40 vertices give indices 0 to 30 and leave 31 to 39 unused.
    std::uniform_int_distribution<int32_t> index(0, int32_t(vertexCount * 3 / 4));
    for (uint32_t f = 0; f < faceCount; ++f) {
        Face face{index(random), index(random), index(random)};
        switch (random() % 8) {
        case 0: face.b = face.a; break;
        case 1: face.c = face.b = face.a; break;
        // The first face has no earlier one to copy and keeps its random corners.
        case 2:
            if (f > 0) face = m.faces[random() % f];
            break;
        default: break;
        }
        m.faces.push_back(face);
    }
    return m;
}

TEST(Normals, LinearPassMatchesThePerVertexScanBitForBit)
{
    struct Case {
        uint32_t vertices, faces, threshold;
        size_t allocationLimit;  // 1 forces the per-vertex counts onto the stack in groups
    };
    // The sizes cover sparse and crowded meshes: 203 faces put 609 corners on at most six
    // vertices, while 11 faces over 3000 vertices leave nearly all of them unused.
    const Case cases[] = {
        {40, 90, 1000000, 0}, {40, 90, 1, 0}, {2500, 1500, 1, 0}, {2500, 1500, 1000000, 1},
        {5000, 3000, 1, 1},   {7, 203, 1, 0}, {3000, 11, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, " << c.faces << " faces, threshold " << c.threshold
                                        << ", limit " << c.allocationLimit);
        const RandomMesh m = MakeRandomMesh(c.vertices, c.faces, c.vertices * 31 + c.faces);
        std::vector<Vec3f> faceNormals, vertexNormals;
        ReferenceNormals(m.vertices, m.faces, &faceNormals, &vertexNormals);

        TestMesh t(m.vertices, m.faces);
        const size_t savedLimit = platformAllocationLimit;
        // The limit is a global, so it is set just for this call and put back at once; otherwise
        // it would carry over into later cases and tests.
        platformAllocationLimit = c.allocationLimit;
        UpdateNormals(t.mesh, c.threshold);
        platformAllocationLimit = savedLimit;

        // Comparing bytes also tells -0 from 0, which a float comparison would let pass.
        EXPECT_EQ(std::memcmp(t.mesh.faceNormals, faceNormals.data(), c.faces * sizeof(Vec3f)), 0);
        EXPECT_EQ(std::memcmp(t.mesh.vertexNormals, vertexNormals.data(), c.vertices * sizeof(Vec3f)), 0);
    }
}

}  // namespace
