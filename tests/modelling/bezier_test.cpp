// The tea set's tables, the patch tessellation, the drag preview and the control-point pick and drop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modelling/modelling.h"
#include "raster/handle.h"
#include "render/test_mesh.h"

namespace {

bool Same(const Vec3f& a, const Vec3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(TeaSet, TablesHoldThePublishedModelsZeroBased)
{
    struct Model {
        uint32_t patches, points;
        std::vector<Vec3f> firstPoints;
    };
    const Model models[] = {
        {32,
         306,
         {{1.4f, 0.0f, 2.4f},
          {1.4f, -0.784f, 2.4f},
          {0.784f, -1.4f, 2.4f},
          {0.0f, -1.4f, 2.4f},
          {1.3375f, 0.0f, 2.53125f}}},
        {26,
         251,
         {{0.409091f, 0.772727f, 0.0f},
          {0.409091f, 0.772727f, -0.229091f},
          {0.229091f, 0.772727f, -0.409091f},
          {0.0f, 0.772727f, -0.409091f}}},
        {16,
         256,
         {{-0.000107143f, 0.205357f, 0.0f},
          {0.0f, 0.196429f, -0.0178571f},
          {0.0f, 0.196429f, -0.0178571f},
          {0.000107143f, 0.205357f, 0.0f}}},
    };
    uint32_t entries = 0;
    for (int m = 0; m < BEZIER_MODEL_COUNT; ++m) {
        SCOPED_TRACE(m);
        const BezierData& data = TEA_SET[m];
        EXPECT_EQ(data.patchCount, models[m].patches);
        EXPECT_EQ(data.pointCount, models[m].points);
        for (size_t i = 0; i < models[m].firstPoints.size(); ++i)
            EXPECT_TRUE(Same(data.points[i], models[m].firstPoints[i])) << i;
        for (uint32_t p = 0; p < data.patchCount; ++p)
            for (int e = 0; e < 16; ++e) EXPECT_LT(data.patches[p][e], data.pointCount);
        entries += 16 * data.patchCount;
    }
    EXPECT_EQ(entries, 1184u);
    // The published first patches of the teapot, numbered from 1 there.
    const uint16_t published[3][16] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                       {4, 17, 18, 19, 8, 20, 21, 22, 12, 23, 24, 25, 16, 26, 27, 28},
                                       {19, 29, 30, 31, 22, 32, 33, 34, 25, 35, 36, 37, 28, 38, 39, 40}};
    for (int p = 0; p < 3; ++p)
        for (int e = 0; e < 16; ++e) EXPECT_EQ(TEA_SET[0].patches[p][e], published[p][e] - 1);
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TeaSet, GeneratorReproducesTheCommittedTable)
{
    const std::string root = std::string(QUORVANE_FIXTURES) + "/../..";
    // The published files lie beside the working copy (or beside the folder of its worktrees).
    std::string data;
    for (const char* beside : {"/../shared/data/teaset", "/../../shared/data/teaset"})
        if (data.empty() && std::ifstream(root + beside + "/teapot.txt")) data = root + beside;
    if (data.empty() || std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the published tea-set files or python3 are not at hand";
    const std::string out = testing::TempDir() + "teaset_regenerated.cpp";
    ASSERT_EQ(std::system(("python3 " + root + "/tools/gen_teaset.py " + data + " " + out).c_str()), 0);
    const std::string regenerated = ReadWhole(out);
    std::remove(out.c_str());
    EXPECT_FALSE(regenerated.empty());
    EXPECT_EQ(regenerated, ReadWhole(root + "/src/modelling/teaset.cpp"));
}

TEST(TessellatePatch, GridOfVerticesAndFacesOfOnePatch)
{
    ResetBezierModels();
    const BezierModel teapot = SelectBezierModel(1);
    Vec3f control[16];
    for (int e = 0; e < 16; ++e) control[e] = teapot.controlPoints[teapot.patchTable[5][e]];
    std::vector<Vec3f> vertices(PATCH_VERTICES);
    std::vector<Face> faces(PATCH_FACES);
    uint32_t faceCount = 0;
    EXPECT_EQ(TessellatePatch(control, 8, 8, vertices.data(), faces.data(), &faceCount), 81u);
    EXPECT_EQ(faceCount, 128u);
    // The step 1/8 is exact, so both corners are the corner control points themselves.
    EXPECT_TRUE(Same(vertices[0], control[0]));
    EXPECT_TRUE(Same(vertices[80], control[15]));
    EXPECT_TRUE(Same(vertices[8], control[12]));  // u = 0, v = 1: row 3 of the grid
    EXPECT_TRUE(Same(vertices[72], control[3]));  // u = 1, v = 0: column 3
    const Face expected[] = {{0, 9, 1}, {9, 10, 1}, {1, 10, 2}, {10, 11, 2}};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(faces[f].a, expected[f].a);
        EXPECT_EQ(faces[f].b, expected[f].b);
        EXPECT_EQ(faces[f].c, expected[f].c);
    }
    EXPECT_EQ(faces[127].a, 79);
    EXPECT_EQ(faces[127].b, 80);
    EXPECT_EQ(faces[127].c, 71);

    // A flat grid patch (column j at x = j, row r at y = r) reproduces its parameters: the
    // first index runs along u (the columns), the second along v (the rows).
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j) control[4 * r + j] = {float(j), float(r), 0.0f};
    TessellatePatch(control, 8, 8, vertices.data(), faces.data(), &faceCount);
    for (int i = 0; i <= 8; ++i)
        for (int k = 0; k <= 8; ++k) {
            EXPECT_NEAR(vertices[9 * i + k].x, 3.0f * float(i) / 8.0f, 1e-6f);
            EXPECT_NEAR(vertices[9 * i + k].y, 3.0f * float(k) / 8.0f, 1e-6f);
        }
}

// A mesh with the arrays of a given capacity, as the build allocates them.
struct SurfaceMesh {
    TestMesh test;
    SurfaceMesh(uint32_t vertices, uint32_t faces) : test(std::vector<Vec3f>(vertices), std::vector<Face>(faces)) {}
};

TEST(TessellateBezierModel, EveryPatchAppendedWithItsIndexOffset)
{
    ResetBezierModels();
    const struct {
        int option;
        uint32_t vertices, faces;
    } cases[] = {{1, 2592, 4096}, {2, 2106, 3328}, {3, 1296, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const BezierModel model = SelectBezierModel(c.option);
        SurfaceMesh surface(c.vertices, c.faces);
        SceneMesh& mesh = surface.test.mesh;
        ASSERT_TRUE(TessellateBezierModel(mesh, model, ControlPointDrag{}, 490.0f));
        EXPECT_EQ(mesh.vertexCount, c.vertices);
        EXPECT_EQ(mesh.faceCount, c.faces);
        // Patch p's vertices follow patch p - 1's; its faces name only its own vertices.
        const uint32_t last = model.patchCount - 1;
        EXPECT_TRUE(Same(mesh.vertices[81 * last], model.controlPoints[model.patchTable[last][0]]));
        EXPECT_EQ(mesh.faces[128 * last].a, int32_t(81 * last));
        EXPECT_EQ(mesh.faces[128 * last + 127].b, int32_t(81 * last + 80));

        // One vertex too few, and the surface is not built.
        SurfaceMesh small(c.vertices - 1, c.faces);
        small.test.mesh.vertexCount = 7;
        EXPECT_FALSE(TessellateBezierModel(small.test.mesh, model, ControlPointDrag{}, 490.0f));
        EXPECT_EQ(small.test.mesh.vertexCount, 7u);
    }
    EXPECT_EQ(SelectBezierModel(0).patchCount, 0u);
    EXPECT_EQ(SelectBezierModel(4).pointCount, 0u);
}

TEST(TessellateBezierModel, DragPreviewMovesEveryCopyOfThePointInObjectXAndY)
{
    ResetBezierModels();
    const BezierModel teapot = SelectBezierModel(1);
    // Point 3 is the corner shared by patches 0 to 3: entry 3 of patch 0, entry 0 of patch 1.
    ControlPointDrag drag;
    drag.active = 1;
    drag.index = 3;
    drag.start[0] = 700;
    drag.start[1] = 400;
    drag.current[0] = 720;
    drag.current[1] = 390;
    const float zoom = 490.0f;
    SurfaceMesh surface(2592, 4096);
    ASSERT_TRUE(TessellateBezierModel(surface.test.mesh, teapot, drag, zoom));

    const Vec3f before = teapot.controlPoints[3];
    const Vec3f moved = {before.x + 20.0f * (1.0f / zoom), before.y + -10.0f * (1.0f / zoom), before.z};
    // Patch 1 starts with point 3; the point itself is not edited by the preview.
    EXPECT_TRUE(Same(surface.test.mesh.vertices[81], moved));
    EXPECT_TRUE(Same(teapot.controlPoints[3], before));
    // The same grid with the point moved by hand.
    std::vector<Vec3f> vertices(81);
    std::vector<Face> faces(128);
    uint32_t faceCount = 0;
    for (uint32_t p = 0; p < teapot.patchCount; ++p) {
        Vec3f control[16];
        for (int e = 0; e < 16; ++e) {
            const uint16_t index = teapot.patchTable[p][e];
            control[e] = index == 3 ? moved : teapot.controlPoints[index];
        }
        TessellatePatch(control, 8, 8, vertices.data(), faces.data(), &faceCount);
        for (uint32_t i = 0; i < 81; ++i)
            ASSERT_TRUE(Same(surface.test.mesh.vertices[81 * p + i], vertices[i])) << p << " " << i;
    }

    // An inactive drag moves nothing, whatever its positions say.
    drag.active = 0;
    ASSERT_TRUE(TessellateBezierModel(surface.test.mesh, teapot, drag, zoom));
    EXPECT_TRUE(Same(surface.test.mesh.vertices[81], before));
}

TEST(ControlPointPick, HandleYellowAndAPointOfTheModel)
{
    ResetBezierModels();
    const BezierModel cup = SelectBezierModel(2);
    std::vector<uint32_t> frame(16, 0), pick(16, 0);
    frame[1] = frame[2] = frame[3] = frame[4] = HANDLE_COLOUR;
    pick[1] = 1;  // point 0
    pick[2] = 251;  // point 250, the last
    pick[3] = 252;  // past the model
    pick[4] = 0;  // yellow picture, no handle
    pick[5] = 7;  // a value under a pixel that is not yellow
    const struct {
        uint32_t pixel;
        bool picked;
        uint16_t index;
    } cases[] = {{1, true, 0}, {2, true, 250}, {3, false, 0}, {4, false, 0}, {5, false, 0}, {0, false, 0}};
    for (const auto& c : cases) {
        uint16_t index = 999;
        EXPECT_EQ(PickControlPoint(frame.data(), pick.data(), c.pixel, cup, &index), c.picked) << c.pixel;
        if (c.picked) {
            EXPECT_EQ(index, c.index);
        }
    }
    EXPECT_FALSE(PickControlPoint(frame.data(), pick.data(), 1, SelectBezierModel(0), nullptr));
}

TEST(ControlPointDrop, ThePointLandsUnderItsHandleAtItsViewDepth)
{
    ResetBezierModels();
    const BezierModel spoon = SelectBezierModel(3);
    const float zoom = 490.0f;
    const float matrix[9] = {zoom, 0, 0, 0, zoom, 0, 0, 0, zoom};
    const int32_t centre[4] = {760, 490, 0, 0};
    const ViewPlane view = {matrix, centre};
    std::vector<Vec3f> projected(spoon.pointCount);
    const uint16_t index = 17;
    spoon.controlPoints[index] = {0.25f, -0.5f, 0.125f};
    projected[index] = ObjectToView(view, spoon.controlPoints[index]);
    // The overlay has drawn the handle moved by the drag of (+20, -10).
    projected[index].x += 20.0f;
    projected[index].y -= 10.0f;
    DropControlPoint(spoon, projected.data(), index, view);
    EXPECT_NEAR(spoon.controlPoints[index].x, 0.25f + 20.0f / zoom, 1e-6f);
    EXPECT_NEAR(spoon.controlPoints[index].y, -0.5f - 10.0f / zoom, 1e-6f);
    EXPECT_NEAR(spoon.controlPoints[index].z, 0.125f, 1e-6f);

    // A view matrix that cannot be inverted leaves the point where it was; so does an index past the model.
    const Vec3f kept = spoon.controlPoints[index];
    const float singular[9] = {zoom, 0, 0, 0, zoom, 0, 0, 0, 0};
    DropControlPoint(spoon, projected.data(), index, {singular, centre});
    EXPECT_TRUE(Same(spoon.controlPoints[index], kept));
    DropControlPoint(spoon, projected.data(), uint16_t(spoon.pointCount), view);
    ResetBezierModels();
}

}  // namespace
