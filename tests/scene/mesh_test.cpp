// The SceneMesh arrays, the unit box, texture coordinates and the built-in objects.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "headless_platform.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace {

// Checks mesh memory, the built-in objects and the point helpers against results worked out by
// hand. The fixture tests allocate or build a mesh, then lower platformAllocationLimit to force
// failures and see what is given back or kept. The plain tests need no fixture: each walks a table
// of points and compares what the helper writes with the expected row. The global sceneMesh
// outlives a test, so the fixture empties it before the next one runs.
class MeshTest : public HeadlessPlatformTest {
protected:
    void TearDown() override
    {
        // The arrays go first: the assignment below overwrites the pointers that the release
        // needs. The base teardown comes last, so the mesh is released while the fixture's set-up
        // still stands.
        ReleaseMeshArrays(sceneMesh, false);
        sceneMesh = SceneMesh{};
        HeadlessPlatformTest::TearDown();
    }
};

// A null or misaligned block is refused before any byte is read. Callers pass the size from the
// block-size functions, so the spare tail is checked as well as the elements in use.
bool AllZeroAndAligned(const void* block, size_t bytes)
{
    if (block == nullptr || reinterpret_cast<uintptr_t>(block) % 16 != 0) return false;
    const uint8_t* p = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST_F(MeshTest, AllocationGivesZeroedAlignedBlocksWithTheirSpareTails)
{
    SceneMesh mesh;
    mesh.vertexCount = 1000;
    mesh.faceCount = 3000;
    // False asks for the full set of arrays, true further down for the derived ones alone. This
    // mesh is local, so the fixture's teardown does not reach it and the test releases it itself.
    ASSERT_TRUE(AllocateMeshArrays(mesh, false));
    EXPECT_TRUE(AllZeroAndAligned(mesh.vertices, VertexBlockBytes(1000)));
    EXPECT_TRUE(AllZeroAndAligned(mesh.faces, FaceBlockBytes(3000)));
    EXPECT_TRUE(AllZeroAndAligned(mesh.edges, EdgeBlockBytes(3000)));
    EXPECT_TRUE(AllZeroAndAligned(mesh.faceNormals, NormalBlockBytes(3000)));
    EXPECT_TRUE(AllZeroAndAligned(mesh.viewFaceNormals, NormalBlockBytes(3000)));
    EXPECT_TRUE(AllZeroAndAligned(mesh.vertexNormals, NormalBlockBytes(1000)));
    EXPECT_TRUE(AllZeroAndAligned(mesh.viewVertexNormals, NormalBlockBytes(1000)));
    EXPECT_TRUE(AllZeroAndAligned(mesh.viewVertices, NormalBlockBytes(1000)));
    EXPECT_TRUE(AllZeroAndAligned(mesh.texCoords, TexCoordBlockBytes(1000)));
    EXPECT_EQ(mesh.vertexCapacity, 1000u);
    EXPECT_EQ(mesh.faceCapacity, 3000u);

    // Derived arrays anew for a changed count; the primary arrays stay.
    Vec3f* vertices = mesh.vertices;
    // A marker: finding y still 2 after the second allocation shows that the contents survived,
    // not just the address.
    mesh.vertices[0] = {1, 2, 3};
    mesh.faceCount = 5000;
    ASSERT_TRUE(AllocateMeshArrays(mesh, true));
    EXPECT_EQ(mesh.vertices, vertices);
    EXPECT_EQ(mesh.vertices[0].y, 2.0f);
    EXPECT_TRUE(AllZeroAndAligned(mesh.edges, EdgeBlockBytes(5000)));
    ReleaseMeshArrays(mesh, false);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.texCoords, nullptr);
}

TEST_F(MeshTest, FailedBlocksAreEachReportedAndTheSetIsGivenBack)
{
    SceneMesh mesh;
    mesh.vertexCount = 100000;  // vertex-sized blocks of 1.2 MB fail, face-sized ones do not
    mesh.faceCount = 10;
    // The limit lies between the block sizes: 100000 vertices of 12 bytes exceed 1000000 bytes,
    // while ten faces stay far below it.
    platformAllocationLimit = 1000000;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AllocateMeshArrays(mesh, false));
    const std::string messages = testing::internal::GetCapturedStderr();
    // vertices, vertexNormals, viewVertexNormals, viewVertices fail; texCoords (400 kB) does not.
    size_t count = 0;
    // Each search restarts one character past the last hit, so no message is counted twice. A
    // count of four means allocation goes on after the first failure instead of stopping there.
    for (size_t at = messages.find("Memory fail."); at != std::string::npos; at = messages.find("Memory fail.", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(mesh.vertices, nullptr);
    // The face, edge and texture blocks did fit under the limit, yet they must be null too: a
    // partly filled set is never left behind.
    EXPECT_EQ(mesh.faces, nullptr);
    EXPECT_EQ(mesh.edges, nullptr);
    EXPECT_EQ(mesh.texCoords, nullptr);
}

TEST_F(MeshTest, BuiltInObjectsReplaceTheMeshAndFailedMemoryKeepsTheOldOne)
{
    ASSERT_TRUE(BuildHeart(sceneMesh));
    EXPECT_EQ(sceneMesh.vertexCount, 76u);
    EXPECT_EQ(sceneMesh.faceCount, 112u);
    EXPECT_EQ(sceneMesh.vertices[75].x, 150.0f);
    EXPECT_EQ(sceneMesh.vertices[75].z, -125.0f);
    EXPECT_EQ(sceneMesh.faces[111].c, 75);
    for (uint32_t j = 0; j < sceneMesh.faceCount; ++j) {
        // The cast turns a negative index into a huge number, so one comparison covers both ends
        // of the range: -1 becomes 4294967295 and fails.
        EXPECT_LT(uint32_t(sceneMesh.faces[j].a), 76u);
        EXPECT_LT(uint32_t(sceneMesh.faces[j].b), 76u);
        EXPECT_LT(uint32_t(sceneMesh.faces[j].c), 76u);
    }

    // Ten is more than the four vertices of the tetrahedron built next, so the count has to come
    // down to 4.
    sceneMesh.addedVertexCount = 10;
    ASSERT_TRUE(BuildTetrahedron(sceneMesh));
    EXPECT_EQ(sceneMesh.vertexCount, 4u);
    EXPECT_EQ(sceneMesh.faceCount, 4u);
    EXPECT_EQ(sceneMesh.faces[2].a, 2);
    EXPECT_EQ(sceneMesh.faces[2].c, 3);
    // An added part larger than the new object cannot survive it.
    EXPECT_EQ(sceneMesh.addedVertexCount, 4u);

    // Kept to show that a failed build leaves the old arrays in place. With 64 bytes allowed, the
    // heart's 76 vertices, 912 bytes, cannot be allocated.
    const Vec3f* tetrahedron = sceneMesh.vertices;
    platformAllocationLimit = 64;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BuildHeart(sceneMesh));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Memory fail."), std::string::npos);
    EXPECT_EQ(sceneMesh.vertices, tetrahedron);
    EXPECT_EQ(sceneMesh.vertexCount, 4u);
}

struct BoxCase {
    const char* name;
    std::vector<Vec3f> points;
    // Matched to points by index, so both lists need the same length.
    std::vector<Vec3f> expected;
};

// One scale serves all three axes, which keeps proportions. The 10 x 4 x 2 box has its centre at
// (5, 2, 1) and a largest half-extent of 5, so the corner (0, 0, 0) becomes (-1, -0.4, -0.2). With
// no extent at all there is nothing to divide by, and the points are only centred.
TEST(NormalizeToUnitBox, CentresAndScalesByTheLargestHalfExtent)
{
    const BoxCase cases[] = {
        {"10 x 4 x 2", {{0, 0, 0}, {10, 4, 2}, {5, 1, 1}}, {{-1, -0.4f, -0.2f}, {1, 0.4f, 0.2f}, {0, -0.2f, 0}}},
        {"flat in z", {{-3, 1, 7}, {1, 3, 7}, {0, 2, 7}}, {{-1, -0.5f, 0}, {1, 0.5f, 0}, {0.5f, 0, 0}}},
        {"one point: centred only", {{4, -2, 9}}, {{0, 0, 0}}},
        {"all equal: centred only", {{2, 2, 2}, {2, 2, 2}}, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const BoxCase& c : cases) {
        std::vector<Vec3f> points = c.points;
        NormalizeToUnitBox(points.data(), uint32_t(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            // Within 0.05 per cent of the unit box.
            EXPECT_NEAR(points[i].x, c.expected[i].x, 5e-4f) << c.name << " " << i;
            EXPECT_NEAR(points[i].y, c.expected[i].y, 5e-4f) << c.name << " " << i;
            EXPECT_NEAR(points[i].z, c.expected[i].z, 5e-4f) << c.name << " " << i;
        }
    }
}

// Whether the unit box comes out finite decides whether a file is taken; where it does, the
// scaling itself must agree.
TEST(NormalizeToUnitBox, FiniteOnlyWhereTheFloatArithmeticStaysFinite)
{
    const float tiny = 1e-40f;  // a subnormal: the reciprocal of such a half-extent overflows
    // The narrowest width above 1, about 1.2e-7. The reciprocal of its half is about 1.7e7, well
    // inside the float range.
    const float step = std::nextafter(1.0f, 2.0f);
    struct Case {
        const char* name;
        std::vector<Vec3f> points;
        bool finite;
    };
    // The wide rows turn on the extent: 6e38 overflows a float, 3.4e38 just fits. The single point
    // at 3e38 has no extent, but adding its minimum to its maximum in float would overflow.
    const Case cases[] = {
        {"ordinary", {{0, 0, 0}, {10, 4, 2}}, true},
        {"x from -3e38 to 3e38", {{-3e38f, 0, 0}, {3e38f, 1, 1}}, false},
        {"z from the lowest to the highest float", {{0, 0, -FLT_MAX}, {0, 0, FLT_MAX}}, false},
        {"x from -1.7e38 to 1.7e38", {{-1.7e38f, 0, 0}, {1.7e38f, 0, 0}}, true},
        {"all within 1e-40", {{0, 0, 0}, {tiny, 0, 0}, {0, tiny / 2, 0}}, false},
        {"all equal", {{tiny, tiny, tiny}, {tiny, tiny, tiny}}, true},
        {"one point", {{3e38f, -3e38f, 0}}, true},
        {"one float step wide", {{1, 1, 1}, {step, 1, 1}}, true},
        {"smallest normal extent", {{0, 0, 0}, {FLT_MIN, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        // The prediction and the real scaling are held to the same flag, so the two cannot drift
        // apart unnoticed.
        EXPECT_EQ(UnitBoxIsFinite(c.points.data(), uint32_t(c.points.size())), c.finite) << c.name;
        std::vector<Vec3f> points = c.points;
        NormalizeToUnitBox(points.data(), uint32_t(points.size()));
        bool allFinite = true;
        for (const Vec3f& v : points) allFinite &= std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        EXPECT_EQ(allFinite, c.finite) << c.name;
    }
    // With a count of zero the pointer must not be read.
    EXPECT_TRUE(UnitBoxIsFinite(nullptr, 0));
}

TEST(GenerateTexCoords, EveryMappingAtKnownPoints)
{
    struct Case {
        int option;
        Vec3f point;
        int u, v;
    };
    // Options 0 to 2 map -1..1 onto 0..512 as 256 * c + 256, so 0.5 gives 384 and -0.25 gives 192.
    // Option 3 goes by direction: a quarter turn from +z to +x adds 64 to u, straight up adds 64
    // to v, and the zero vector, which has no direction, lands on the middle.
    const Case cases[] = {
        {0, {1, 1, 1}, 512, 512},
        {0, {-1, -1, -1}, 0, 0},
        {0, {0.5f, -0.25f, 0.9f}, 384, 192},
        // "p.xz" takes u from y and v from z; "p.yz" swaps them.
        {1, {0.9f, 0.5f, -0.25f}, 384, 192},
        {2, {0.9f, 0.5f, -0.25f}, 192, 384},
        // Ties go to even: 256 * 0.5/256 + 256 = 256.5 -> 256, 257.5 -> 258.
        {0, {0.5f / 256, 1.5f / 256, 0}, 256, 258},
        {3, {0, 0, 1}, 256, 256},
        {3, {1, 0, 0}, 320, 256},
        {3, {0, 0, -1}, 384, 256},
        {3, {0, 1, 0}, 256, 320},
        {3, {0, -1, 0}, 256, 192},
        {3, {0, 0, 0}, 256, 256},
        // Far outside the unit box the coordinate saturates instead of wrapping.
        {0, {1000, -1000, 0}, 32767, -32768},
    };
    for (const Case& c : cases) {
        TexCoord t{};
        GenerateTexCoords(&c.point, 1, c.option, &t);
        EXPECT_EQ(t.u, c.u) << "option " << c.option << " at " << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_EQ(t.v, c.v) << "option " << c.option << " at " << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

}  // namespace
