// Inside-face removal: the view set, the stated cases, equality with the views drawn one after the
// other on one picture, and the failure path.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "headless_platform.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "render/render.h"
#include "tool_mesh.h"

namespace {

// Holds one 3x3 matrix per view, filled once in the constructor from the same view numbering that
// the first test pins down. The tests hand m straight to RemoveInsideFaces, while
// PlainRemoveInside builds its matrices itself from the angles.
struct Rotations {
    float m[INSIDE_FACE_VIEW_COUNT][9];
    Rotations()
    {
        for (int view = 0; view < INSIDE_FACE_VIEW_COUNT; ++view) {
            uint8_t a[3];
            InsideFaceViewAngles(view, a);
            BuildRotationMatrix(a[0], a[1], a[2], m[view]);
        }
    }
};

// For angleZ in (0, 32), angleY and then angleX in (0, 32, .., 256): rotate every vertex, clear
// the picture to "no face" and the depth to the far value, draw every face in order with its index
// as colour at 490 c + 500, and flag every index below F found in the picture. The flagged faces
// are kept in order.
std::vector<Face> PlainRemoveInside(const std::vector<Vec3f>& vertices, const std::vector<Face>& faces)
{
    if (faces.empty()) return faces;
    // The flags gather over all views and are not reset between them, so one visible pixel in a
    // single view is enough to keep a face.
    std::vector<uint8_t> flags(faces.size(), 0);
    std::vector<uint32_t> picture(1000 * 1000);
    std::vector<float> depth(1000 * 1000);
    std::vector<Vec3f> rotated(vertices.size());
    for (int angleZ = 0; angleZ <= 32; angleZ += 32)
        for (int angleY = 0; angleY <= 256; angleY += 32)
            for (int angleX = 0; angleX <= 256; angleX += 32) {
                float r[9];
                // The angles are bytes, so the step 256 wraps to 0 and repeats the first one. The
                // repeats still count as views: 2 x 9 x 9 = 162 passes.
                BuildRotationMatrix(uint8_t(angleX), uint8_t(angleY), uint8_t(angleZ), r);
                for (size_t i = 0; i < vertices.size(); ++i) {
                    const Vec3f& p = vertices[i];
                    rotated[i] = {(r[0] * p.x + r[1] * p.y) + r[2] * p.z, (r[3] * p.x + r[4] * p.y) + r[5] * p.z,
                                  (r[6] * p.x + r[7] * p.y) + r[8] * p.z};
                }
                // The fill value is larger than any face index, so pixels that no face covered
                // fail the id test below.
                std::fill(picture.begin(), picture.end(), 0xFFFFFFFFu);
                std::fill(depth.begin(), depth.end(), 6000.1f);
                auto point = [&](int32_t i) {
                    const Vec3f& q = rotated[size_t(i)];
                    // Coordinates from -1 to 1 land on pixels 10 to 990; 0.8, for example, gives
                    // 490 * 0.8 + 500 = 892.
                    return MakeScreenPoint(int16_t(std::nearbyint(490.0f * q.x + 500.0f)),
                                           int16_t(std::nearbyint(490.0f * q.y + 500.0f)));
                };
                auto z = [&](int32_t i) { return 490.0f * rotated[size_t(i)].z + 500.0f; };
                for (uint32_t f = 0; f < faces.size(); ++f) {
                    const Face& face = faces[f];
                    FlatTriangleFloatDepth(point(face.a), point(face.b), point(face.c), z(face.a), z(face.b), z(face.c),
                                           f, 1000, 1000, picture.data(), depth.data());
                }
                for (uint32_t id : picture)
                    if (id < faces.size()) flags[id] = 1;
            }
    std::vector<Face> kept;
    for (size_t f = 0; f < faces.size(); ++f)
        if (flags[f]) kept.push_back(faces[f]);
    return kept;
}

// A closed axis-aligned box of half-size h round c: 8 vertices from `first` on, 12 faces.
void AddBox(Vec3f c, float h, std::vector<Vec3f>* vertices, std::vector<Face>* faces)
{
    // Taken before the new vertices are appended, so the face indices stay right when the lists
    // already hold other shapes.
    const int32_t first = int32_t(vertices->size());
    // The bits of k choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is therefore
    // (+h, -h, +h) from the centre.
    for (int k = 0; k < 8; ++k)
        vertices->push_back({c.x + (k & 1 ? h : -h), c.y + (k & 2 ? h : -h), c.z + (k & 4 ? h : -h)});
    // Each row walks round one side of the box, and all six are wound the same way relative to the
    // inside. The loop below splits each along the diagonal from its first to its third corner.
    const int32_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
        faces->push_back({first + q[0], first + q[1], first + q[2]});
        faces->push_back({first + q[0], first + q[2], first + q[3]});
    }
}

class InsideFacesTest : public HeadlessPlatformTest {
protected:
    Rotations rotations;
};

TEST_F(InsideFacesTest, ViewsRunThroughZThenYThenX)
{
    // The view number is 81 z + 9 y + x in steps of 32, so 100 = 81 + 2 * 9 + 1 gives x 32, y 64,
    // z 32. Views 8, 80 and 161 sit on the wrapped step 256, which reads as 0.
    const struct {
        int view;
        uint8_t x, y, z;
    } cases[] = {{0, 0, 0, 0},  {1, 32, 0, 0},  {8, 0, 0, 0},    {9, 0, 32, 0},
                 {80, 0, 0, 0}, {81, 0, 0, 32}, {161, 0, 0, 32}, {100, 32, 64, 32}};
    for (const auto& c : cases) {
        uint8_t a[3];
        InsideFaceViewAngles(c.view, a);
        EXPECT_EQ(a[0], c.x) << c.view;
        EXPECT_EQ(a[1], c.y) << c.view;
        EXPECT_EQ(a[2], c.z) << c.view;
    }
}

TEST_F(InsideFacesTest, StatedCases)
{
    struct Case {
        const char* name;
        std::vector<Vec3f> vertices;
        std::vector<Face> faces;
        std::vector<Face> kept;
    };
    std::vector<Case> cases;
    {
        Case c{"a closed box keeps all its faces", {}, {}, {}};
        AddBox({0, 0, 0}, 0.9f, &c.vertices, &c.faces);
        c.kept = c.faces;
        cases.push_back(c);
    }
    {
        Case c{"a box inside a box loses the inner box", {}, {}, {}};
        AddBox({0, 0, 0}, 0.9f, &c.vertices, &c.faces);
        // Copied before the inner box is added, so the expected list is the outer twelve faces.
        // The inner box reaches at most 0.5 from the origin along an axis, well within 0.9.
        c.kept = c.faces;
        AddBox({0.1f, 0, -0.2f}, 0.3f, &c.vertices, &c.faces);
        cases.push_back(c);
    }
    {
        Case c{"a face smaller than a pixel goes even outside", {}, {}, {}};
        AddBox({0, 0, 0}, 0.5f, &c.vertices, &c.faces);
        c.kept = c.faces;
        // The legs are 0.0001 long, about 0.05 pixel at scale 490, and the corner lies clear of
        // the box of half-size 0.5. The three points follow the box's eight vertices, hence
        // indices 8 to 10.
        c.vertices.insert(c.vertices.end(), {{0.8f, 0.8f, 0.8f}, {0.8001f, 0.8f, 0.8f}, {0.8f, 0.8001f, 0.8f}});
        c.faces.push_back({8, 9, 10});
        cases.push_back(c);
    }
    cases.push_back({"an open square keeps both its faces, seen from either side",
                     {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
                     {{0, 1, 2}, {0, 2, 3}},
                     {{0, 1, 2}, {0, 2, 3}}});
    cases.push_back({"no faces: nothing changes", {{0, 0, 0}}, {}, {}});
    for (const Case& c : cases) {
        ToolMesh m(c.vertices, c.faces);
        ASSERT_EQ(RemoveInsideFaces(m.mesh, rotations.m, 4), TOOL_DONE) << c.name;
        EXPECT_TRUE(m.Faces() == c.kept) << c.name;
        // Only faces are removed; vertices that no remaining face names, such as those of the
        // inner box, must stay so that the indices keep their meaning.
        EXPECT_TRUE(m.Vertices() == c.vertices) << c.name;
    }
}

TEST_F(InsideFacesTest, EqualsTheViewsDrawnOneAfterTheOther)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int round = 0; round < 2; ++round) {
        // An outer shell with boxes inside and outside it, and random triangles everywhere,
        // some tiny, some naming a vertex twice, some crossing the shell.
        std::vector<Vec3f> vertices;
        std::vector<Face> faces;
        AddBox({0, 0, 0}, 0.7f, &vertices, &faces);
        for (int b = 0; b < 6; ++b)
            AddBox({unit(random), unit(random), unit(random)}, 0.05f + 0.2f * (unit(random) + 1) / 2, &vertices,
                   &faces);
        for (int k = 0; k < 400; ++k) {
            const Vec3f c{unit(random), unit(random), unit(random)};
            // Every fifth triangle spans at most 0.002 per axis, just under one pixel at scale
            // 490.
            const float size = k % 5 == 0 ? 0.001f : 0.15f;
            const int32_t first = int32_t(vertices.size());
            for (int j = 0; j < 3; ++j)
                vertices.push_back({c.x + size * unit(random), c.y + size * unit(random), c.z + size * unit(random)});
            faces.push_back({first, first + 1, k % 17 == 0 ? first : first + 2});
        }
        const std::vector<Face> plain = PlainRemoveInside(vertices, faces);
        // Guards the scene itself: of its 484 faces between 162 and 434 must survive, so the
        // comparison below covers both kept and removed faces.
        EXPECT_GT(plain.size(), faces.size() / 3) << round;
        EXPECT_LT(plain.size(), faces.size() * 9 / 10) << round;
        // The result must not depend on how the work is shared; 162 views do not divide evenly
        // among 5 or 16. Each run gets a fresh mesh because the call changes the faces.
        for (int workers : {1, 5, 16}) {
            ToolMesh m(vertices, faces);
            ASSERT_EQ(RemoveInsideFaces(m.mesh, rotations.m, workers), TOOL_DONE);
            EXPECT_TRUE(m.Faces() == plain) << "round " << round << ", " << workers << " workers";
        }
    }
}

TEST_F(InsideFacesTest, FailedMemoryLeavesTheMeshAsItWas)
{
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    AddBox({0, 0, 0}, 0.9f, &vertices, &faces);
    // This inner box would be removed on success, so finding all 24 faces afterwards shows that no
    // partial result was applied.
    AddBox({0, 0, 0}, 0.3f, &vertices, &faces);
    ToolMesh m(vertices, faces);
    platformAllocationLimit = 4000000;  // below one picture
    testing::internal::CaptureStderr();
    EXPECT_EQ(RemoveInsideFaces(m.mesh, rotations.m, 3), TOOL_NO_MEMORY);
    // Running out of memory is reported through the return value alone, with nothing printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(m.Faces() == faces);
    EXPECT_EQ(m.mesh.faceCount, 24u);
}

}  // namespace
