// The fur mode: the surface light, the strand points and the layers they read, the white background, the fast-reciprocal steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "render/fur.h"
#include "view_fixture.h"

namespace {

TEST(FurSurfaceColour, DiffuseTimesCosinePlusItsEighthPowerTimesSpecularClampedPerLane)
{
    // Three equal lights along -z: diffuse (B, G, R) = (10, 20, 30), specular (1, 2, 300).
    PixelLight lights[3];
    for (PixelLight& l : lights) l = {{0, 0, -1, 0}, {10, 20, 30, 0}, {99, 99, 99, 0}, {1, 2, 300, 0}};
    const struct {
        const char* name;
        float nx, ny, nz;
        uint32_t pixel;
    } cases[] = {
        {"facing the light", 0, 0, -1, 0x00FF160Bu},  // red 330 clamps to 255; no ambient
        // c = 0.8, c^8 = 0.16777: 8.17, 16.34 and 24 + 50.33.
        {"at a slant", 0, 0.6f, -0.8f, 0x004A1008u},
        // c = -1 is not clamped: its eighth power still adds the specular colour.
        {"facing away", 0, 0, 1, 0x00FF0000u},
        {"edge on", 1, 0, 0, 0x00000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FurSurfaceColour(c.nx, c.ny, c.nz, lights), c.pixel);
    }
    // The normal is made unit length first; a zero normal stays zero and gives black.
    EXPECT_EQ(FurSurfaceColour(0, 0, -7, lights), 0x00FF160Bu);
    EXPECT_EQ(FurSurfaceColour(0, 0, 0, lights), 0u);
}

TEST(FurSurfaceColour, LanePackAndPortableTwinGiveTheSameBits)
{
    SceneLights lights = InitialLights();
    NormalizeLights(lights);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> component(-1.5f, 1.5f);
    for (int i = 0; i < 2000; ++i) {
        const float x = component(random), y = component(random), z = component(random);
        ASSERT_EQ(FurSurfaceColourPacked(x, y, z, lights.pixelLights), FurSurfaceColour(x, y, z, lights.pixelLights))
            << x << ", " << y << ", " << z;
    }
}

// The fur mode through RenderFrame at zoom 1, so object coordinates are view positions around
// the centre (32, 24); every corner of a face shares one normal and one texture coordinate.
class FurModeTest : public ViewFixture<64, 48> {
protected:
    static constexpr uint32_t WHITE = 0xFFFFFFFFu;

    void SetUp() override
    {
        ViewFixture::SetUp();
        viewTransform.zoomScale = 1.0f;
    }
    void Use(TestMesh& t, Vec3f normal, TexCoord texture)
    {
        for (uint32_t i = 0; i < t.mesh.vertexCount; ++i) {
            t.mesh.vertexNormals[i] = normal;
            t.mesh.texCoords[i] = texture;
        }
        sceneMesh = t.mesh;
    }
    uint8_t& LayerByte(int memoryLayer, int row, int column)
    {
        return furLayers[size_t(memoryLayer) * FUR_LAYER_BYTES + size_t(row) * 512 + size_t(column)];
    }
    int Count(uint32_t pixel) const { return int(std::count(frame.begin(), frame.end(), pixel)); }
};

TEST_F(FurModeTest, ZeroLayersGiveTheLitSurfaceAloneOnAWhiteBackground)
{
    TestMesh t({{-10, -8, 0}, {10, -8, 0}, {-10, 8, 0}}, {{0, 1, 2}});
    Use(t, {0, 0.6f, -0.8f}, {10, 20});
    Draw(MODE_FUR);
    const uint32_t surface = FurSurfaceColour(0, 0.6f, -0.8f, sceneLights.pixelLights);
    ASSERT_NE(surface, WHITE);
    EXPECT_GT(Count(surface), 100);
    EXPECT_EQ(Count(surface) + Count(WHITE), int(PIXELS));
    EXPECT_EQ(Pixel(22, 16), surface);  // the top-left corner's pixel

    TestMesh empty({}, {});
    sceneMesh = empty.mesh;
    Draw(MODE_FUR);
    EXPECT_EQ(Count(WHITE), int(PIXELS));
    EXPECT_EQ(FloatDepth(5, 5), FLOAT_DEPTH_FAR);
}

TEST_F(FurModeTest, StrandStepKLiesFourKPixelsAlongTheNormalAndReadsLayerKMinusOne)
{
    // A face whose normal points along +x: its strands leave its right edge sideways, at the
    // surface's depth, so they show only where the background was.
    TestMesh t({{-10, -4, 0}, {0, -4, 0}, {-10, 4, 0}}, {{0, 1, 2}});
    Use(t, {1, 0, 0}, {10, 20});
    LayerByte(0, 10, 20) = 3;  // step 1, 4 pixels out
    LayerByte(4, 10, 20) = 7;  // step 5, 20 pixels out
    LayerByte(1, 20, 10) = 5;  // row and column swapped: never read
    Draw(MODE_FUR);
    // Row 20 (y = -4) runs from x = 22 to 31; its last surface pixel is at 31.
    ASSERT_NE(Pixel(31, 20), WHITE);
    ASSERT_EQ(Pixel(32, 20), WHITE);
    EXPECT_EQ(Pixel(35, 20), 3u << 5);
    EXPECT_EQ(Pixel(51, 20), 7u << 5);
    EXPECT_EQ(Pixel(39, 20), WHITE);
    EXPECT_EQ(Count(5u << 5), 0);
    EXPECT_EQ(FloatDepth(35, 20), 0.0f);
}

TEST_F(FurModeTest, StrandPointsOutsideTheViewAreDroppedNotWrapped)
{
    // Strands of every step along +x from a face at the right edge: those past column 63 would
    // wrap onto the left of the next row, which stays white.
    TestMesh right({{20, -4, 0}, {32, -4, 0}, {20, 4, 0}}, {{0, 1, 2}});
    Use(right, {1, 0, 0}, {0, 0});
    for (int layer = 0; layer < 7; ++layer) LayerByte(layer, 0, 0) = 1;
    Draw(MODE_FUR);
    EXPECT_EQ(Pixel(63, 20), 1u << 5);  // from column 59, one step out
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 52; ++x) ASSERT_EQ(Pixel(x, y), WHITE) << x << "," << y;

    // Strands along -y from a face on the top rows: those above row 0 are not drawn anywhere.
    TestMesh top({{-8, -24, 0}, {8, -24, 0}, {-8, -18, 0}}, {{0, 1, 2}});
    Use(top, {0, -1, 0}, {0, 0});
    Draw(MODE_FUR);
    for (int y = 6; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(Pixel(x, y), WHITE) << x << "," << y;
}

TEST_F(FurModeTest, FacingTheViewerStrandsStackOnTheirOwnPixelOnlyWhenNearer)
{
    TestMesh t({{-10, -8, 0}, {10, -8, 0}, {-10, 8, 0}}, {{0, 1, 2}});
    LayerByte(0, 10, 20) = 1;
    LayerByte(2, 10, 20) = 2;
    // n.z = -1: z - 4k is nearer, so every strand point lands on its own surface pixel and the
    // last one drawn, step 3, stays.
    Use(t, {0, 0, -1}, {10, 20});
    Draw(MODE_FUR);
    EXPECT_EQ(Pixel(22, 16), 2u << 5);
    EXPECT_EQ(FloatDepth(22, 16), -12.0f);
    // n.z = +1: z + 4k lies behind the surface.
    Use(t, {0, 0, 1}, {10, 20});
    Draw(MODE_FUR);
    EXPECT_EQ(Pixel(22, 16), FurSurfaceColour(0, 0, 1, sceneLights.pixelLights));
}

TEST_F(FurModeTest, TextureRowFromUColumnFromVAndTheEdgeCoordinateReadsOn)
{
    TestMesh t({{-10, -8, 0}, {10, -8, 0}, {-10, 8, 0}}, {{0, 1, 2}});
    const struct {
        TexCoord texture;
        size_t offset;  // of the byte step 1 reads
    } cases[] = {
        {{1, 0}, 512},
        {{0, 1}, 1},
        {{512, 0}, size_t(FUR_LAYER_BYTES)},  // row 512: the next layer's first row
        {{512, 512}, size_t(FUR_LAYER_BYTES) + 512},  // and its second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.texture.u << ", " << c.texture.v);
        std::fill(furLayers.begin(), furLayers.end(), uint8_t(0));
        furLayers[c.offset] = 9;
        Use(t, {0, 0, -1}, c.texture);
        Draw(MODE_FUR);
        EXPECT_EQ(Pixel(22, 16), 9u << 5);
    }
}

TEST_F(FurModeTest, RowAndPixelStepsMultiplyByTheFastReciprocal)
{
    // Depth 9 over 10 rows along the left edge and over 10 pixels along the top row: 9 * (1/10)
    // rounds differently from 9 / 10.
    const float byReciprocal = 9.0f * FastReciprocal(10.0f);
    ASSERT_NE(byReciprocal, 9.0f / 10.0f);
    TestMesh t({{-10, -8, 0}, {0, -8, 9}, {-10, 2, 9}}, {{0, 1, 2}});
    Use(t, {0, 0, -1}, {0, 0});
    Draw(MODE_FUR);
    EXPECT_EQ(FloatDepth(22, 17), byReciprocal);  // the left edge, one row down
    EXPECT_EQ(FloatDepth(23, 16), byReciprocal);  // the top row, one pixel in
}

}  // namespace
