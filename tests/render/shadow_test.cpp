// The shadow mode: the spot colours of the corners, the shadow point, the backdrop and the shadows it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/raster.h"
#include "render/shadow.h"
#include "render/view_effects.h"
#include "scene/textures.h"
#include "view_fixture.h"

namespace {

TEST(SpotColour, ConstantDiffuseAndHighlightPartsInRedGreenBlue)
{
    const ShadeLight light = InitialLights().shadeLights[0];
    // The spot straight in front along +z, so d = (0, 0, 1) exactly.
    const float spot[4] = {0.0f, 0.0f, 1000.0f, 0.0f};
    const struct {
        const char* name;
        Vec3f normal;
        uint16_t red, green, blue;
    } cases[] = {
        {"facing away", {0.0f, 0.0f, -1.0f}, 71, 51, 11},
        {"edge on", {1.0f, 0.0f, 0.0f}, 71, 51, 11},
        {"facing squarely", {0.0f, 0.0f, 1.0f}, 255, 255, 33},
        // n.d = 0.5: 71 + 49.5, 51 + 7.5 and 11 + 8.5 round to even; the highlight 0.5^32 is lost.
        {"half way", {0.0f, 0.8660254f, 0.5f}, 120, 58, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t s = SpotColour({0.0f, 0.0f, 0.0f}, c.normal, light, spot);
        EXPECT_EQ(s, uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16);
    }
}

TEST(ShadowPoint, IsTheCornerScaledByTPlusItsHeightAlongTheSpotDirection)
{
    // s = t*v + (P.v)*d, d the unit direction from the spot to v, t = P.d; then the centre.
    const float spot[4] = {-500.0f, -500.0f, -900.0f, 0.0f};
    float light[4] = {0.5f, 0.5f, 1.0f, 0.0f};
    NormalizeFourLaneDirection(light);
    const Vec3f corners[] = {{7, 8, 0}, {6, 8, 5}, {-120, 40, 33}, {200, -300, -75}, {0, 0, 0}};
    for (const Vec3f& v : corners) {
        SCOPED_TRACE(testing::Message() << v.x << ", " << v.y << ", " << v.z);
        const double dx = v.x - spot[0], dy = v.y - spot[1], dz = v.z - spot[2];
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double t = (light[0] * dx + light[1] * dy + light[2] * dz) / length;
        const double height = light[0] * v.x + light[1] * v.y + light[2] * v.z;
        const double sx = t * v.x + height * dx / length, sy = t * v.y + height * dy / length;
        // Far from a rounding tie, the float matrix and the double formula agree.
        ASSERT_GT(std::abs(sx - std::floor(sx) - 0.5), 0.01);
        ASSERT_GT(std::abs(sy - std::floor(sy) - 0.5), 0.01);
        const ScreenPoint p = ShadowPoint(v, spot, light, 400, 300);
        EXPECT_EQ(ScreenX(p), 400 + std::lround(sx));
        EXPECT_EQ(ScreenY(p), 300 + std::lround(sy));
    }
    // A shadow far beyond the 16-bit range saturates on its own side.
    const float along[4] = {1.0f, 0.0f, 0.0f, 0.0f}, against[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(ScreenX(ShadowPoint({1.0e12f, 0, 0}, spot, along, 400, 300)), 32767);  // 2e12
    EXPECT_EQ(ScreenX(ShadowPoint({1.0e12f, 0, 0}, spot, against, 400, 300)), -32768);  // -2e12
}

// The shadow mode through RenderFrame on a plain white texture.
class ShadowModeTest : public ViewFixture<64, 48> {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        viewTransform.zoomScale = 1.0f;
    }
};

TEST_F(ShadowModeTest, BackdropFillsTheViewBehindEverythingButRowAndColumnZero)
{
    // Texel i is i, so each pixel tells its texture row and column.
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) Texture[i] = i;
    TestMesh empty({}, {});
    sceneMesh = empty.mesh;
    Draw(MODE_SHADOW);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(Pixel(x, 0), 0u) << x;
    for (int y = 0; y < 48; ++y) EXPECT_EQ(Pixel(0, y), 0u) << y;
    // Row v = 1 at the top left, u = 1 down the first column: texel (row 1, column 1).
    EXPECT_EQ(Pixel(1, 1), 1u * 512 + 1);
    // Across the view v grows (the texture row), down it u grows (the texture column).
    EXPECT_GT(Pixel(60, 1) >> 9, Pixel(2, 1) >> 9);
    EXPECT_EQ(Pixel(60, 1) & 511, Pixel(2, 1) & 511);
    EXPECT_GT(Pixel(1, 45) & 511, Pixel(1, 2) & 511);
    for (int y = 1; y < 48; ++y)
        for (int x = 1; x < 64; ++x)
            ASSERT_EQ(int32_t(depth[size_t(y) * 64 + x]), BACKDROP_DEPTH * 256) << x << "," << y;
}

TEST_F(ShadowModeTest, FacesDarkenTheirShadowOnceAndCoverItWhereTheyLieInFront)
{
    std::fill(Texture, Texture + TEXTURE_TEXEL_COUNT, 0x00FFFFFFu);
    // The spot sits far off the view's bottom right, the light along z: the shadow of a small
    // face at the top left lands right of and below the face itself.
    sceneLights.spotPosition[0] = 400.0f;
    sceneLights.spotPosition[1] = 400.0f;
    sceneLights.spotPosition[2] = -900.0f;
    const float light[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::copy(light, light + 4, sceneLights.lightDirection);
    const std::vector<Vec3f> corners = {{-20, -16, -30}, {0, -16, -30}, {-20, 0, -30}};
    TestMesh once(corners, {{0, 1, 2}});
    TestMesh twice(corners, {{0, 1, 2}, {0, 1, 2}, {2, 1, 0}});
    for (TestMesh* t : {&once, &twice})
        for (int i = 0; i < 3; ++i) t->mesh.vertexNormals[i] = {0.0f, 0.0f, 1.0f};

    sceneMesh = once.mesh;
    Draw(MODE_SHADOW);
    const std::vector<uint32_t> picture = frame;
    int shadowed = 0, lit = 0;
    for (uint32_t y = 1; y < 48; ++y)
        for (uint32_t x = 1; x < 64; ++x) {
            const uint32_t p = frame[y * 64 + x];
            const bool marked = shadowLayer[y * 64 + x] != 0;
            const bool object = int32_t(depth[y * 64 + x]) < BACKDROP_DEPTH * 256;
            if (object) {
                // Facing away from the spot: the constant part (71, 51, 11).
                EXPECT_EQ(p, 0x0047330Bu) << x << "," << y;
                ++lit;
            } else {
                EXPECT_EQ(p, marked ? 0x00505050u : 0x00FFFFFFu) << x << "," << y;
                shadowed += marked;
            }
        }
    EXPECT_GT(lit, 100);
    EXPECT_GT(shadowed, 20);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(shadowLayer[size_t(x)], 0) << "row 0 is never shadowed";

    // The same face three times casts the same shadow, darkened once.
    sceneMesh = twice.mesh;
    Draw(MODE_SHADOW);
    EXPECT_TRUE(frame == picture);

    // With more vertices than the shadow layer has room for beside the stencil, every band forms
    // the corners' shadow points itself: the same picture.
    std::vector<Vec3f> many = corners;
    many.resize(3 * PIXELS / 4 + 1, Vec3f{5, 5, 5});
    TestMesh crowded(many, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) crowded.mesh.vertexNormals[i] = {0.0f, 0.0f, 1.0f};
    sceneMesh = crowded.mesh;
    Draw(MODE_SHADOW);
    EXPECT_TRUE(frame == picture);
}

// The backdrop is kept from frame to frame: a frame after the texture or the view changed, or
// without room to keep it, draws what a first frame draws.
TEST_F(ShadowModeTest, KeptBackdropFollowsTheTextureAndTheViewAndIsNotNeeded)
{
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) Texture[i] = i * 2654435761u;
    const std::vector<Vec3f> corners = {{-20, -16, -30}, {0, -16, -30}, {-20, 0, -30}};
    TestMesh face(corners, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) face.mesh.vertexNormals[i] = {0.0f, 0.0f, 1.0f};
    sceneMesh = face.mesh;
    auto firstFrame = [&] {
        ReleaseFrameRoom();
        Draw(MODE_SHADOW);
        return frame;
    };
    const struct {
        const char* name;
        void (*change)();
    } changes[] = {
        {"the same", [] {}},
        {"one texel", [] { Texture[1 * TEXTURE_SIDE + 1] ^= 0x10; }},
        {"another texture", [] { MakeXorTexture(); }},
        {"a smaller view", [] { screenLayout.viewWidth = 32, screenLayout.viewHeight = 40; }},
    };
    Draw(MODE_SHADOW);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        Draw(MODE_SHADOW);
        const std::vector<uint32_t> kept = frame, keptDepth = depth;
        EXPECT_TRUE(firstFrame() == kept);
        EXPECT_TRUE(depth == keptDepth);
    }
    // The texture (1 MB) cannot be kept: every frame draws the backdrop itself.
    const std::vector<uint32_t> kept = frame;
    platformAllocationLimit = 65536;
    EXPECT_TRUE(firstFrame() == kept);
    Draw(MODE_SHADOW);
    EXPECT_TRUE(frame == kept);
    platformAllocationLimit = 0;
}

// With motion blur the last picture is faded instead of cleared: the backdrop covers it but for
// row and column 0, which keep the faded picture, darkened where a shadow falls on them.
TEST_F(ShadowModeTest, MotionBlurKeepsTheFadedPictureOutsideTheBackdropUnderTheShadows)
{
    std::fill(Texture, Texture + TEXTURE_TEXEL_COUNT, 0x00FFFFFFu);
    sceneLights.spotPosition[0] = -400.0f;
    sceneLights.spotPosition[1] = -400.0f;
    sceneLights.spotPosition[2] = -900.0f;
    const float light[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::copy(light, light + 4, sceneLights.lightDirection);
    // A face whose shadow falls on row and column 0 beside it.
    TestMesh big({{-60, -20, -30}, {0, -20, -30}, {-60, 20, -30}}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) big.mesh.vertexNormals[i] = {0.0f, 0.0f, 1.0f};
    sceneMesh = big.mesh;

    Draw(MODE_SHADOW);
    const std::vector<uint32_t> cleared = frame;
    for (uint32_t i = 0; i < PIXELS; ++i) frame[i] = 0x00102030u + i * 0x00010307u;
    std::vector<uint32_t> faded = frame;
    MotionBlurFade(faded.data(), 64, 48);
    FrameSettings settings;
    settings.mode = MODE_SHADOW;
    settings.motionBlur = true;
    Draw(settings);
    int shadowedEdge = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const size_t i = size_t(y) * 64 + x;
            // The backdrop's pixels, and the face's wherever it lies.
            if ((x > 0 && y > 0) || depth[i] != uint32_t(FIXED_DEPTH_FAR)) {
                ASSERT_EQ(frame[i], cleared[i]) << x << "," << y;
                continue;
            }
            uint32_t expected;
            DarkenMarkedPixels(&faded[i], &expected, &shadowLayer[i], 1, SHADOW_DARKEN);
            ASSERT_EQ(frame[i], expected) << x << "," << y;
            shadowedEdge += shadowLayer[i] != 0;
        }
    EXPECT_GE(shadowedEdge, 3);
}

}  // namespace
