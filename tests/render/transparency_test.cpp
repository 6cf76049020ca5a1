// The transparency modes through RenderFrame: the layer weights of stacked faces, the fragment array and its runs, a failed allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "app/app.h"
#include "render/depth_peeling.h"
#include "scene/scene.h"
#include "scene/textures.h"
#include "view_fixture.h"

namespace {

// Stacked faces over the whole view, 10 apart in depth, all facing the viewer, on a plain texture
// of (100, 100, 100) under three equal lights along -z with diffuse 100 and specular 50: every
// fragment's light is 100, and 150 on the nearest layer. A layer of weight w then adds
// round(min(light * 100 * w, 65535)) >> 8 to each channel.
class TransparencyTest : public ViewFixture<32, 24> {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        std::fill(Texture, Texture + TEXTURE_TEXEL_COUNT, 0x00646464u);
        for (PixelLight& l : sceneLights.pixelLights)
            l = {{0, 0, -1, 0}, {100, 100, 100, 0}, {0, 0, 0, 0}, {50, 50, 50, 0}};
        viewTransform.zoomScale = 1.0f;
    }

    // depths[i] is face i's depth; faces in that order.
    static TestMesh Stack(const std::vector<float>& depths)
    {
        std::vector<Vec3f> vertices;
        std::vector<Face> faces;
        for (float z : depths) {
            const int32_t v = int32_t(vertices.size());
            vertices.insert(vertices.end(), {{-40, -40, z}, {100, -40, z}, {-40, 100, z}});
            faces.push_back({v, v + 1, v + 2});
        }
        return TestMesh(vertices, faces);
    }
    void Use(TestMesh& t)
    {
        for (uint32_t i = 0; i < t.mesh.vertexCount; ++i) {
            t.mesh.vertexNormals[i] = {0, 0, -1};
            t.mesh.texCoords[i] = {10, 10};
        }
        sceneMesh = t.mesh;
    }
    // Every channel of every pixel below row 0 has this value (the last column its own), and
    // row 0 is black.
    void ExpectEveryPixel(uint32_t channel, uint32_t lastColumn) const
    {
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(Pixel(x, y), y == 0 ? 0u : (x == 31 ? lastColumn : channel) * 0x010101u) << x << "," << y;
    }
    void ExpectEveryPixel(uint32_t channel) const { ExpectEveryPixel(channel, channel); }
    static std::vector<float> Depths(int n)
    {
        std::vector<float> d;
        for (int i = 0; i < n; ++i) d.push_back(float(10 * (i + 1)));
        return d;
    }
};

TEST_F(TransparencyTest, WeightedLayersAddPointEightPointFivePointThreePointTwoAndPointOne)
{
    // 15000 * 0.8 -> 46; 10000 * 0.5 -> 19, * 0.3 -> 11, * 0.2 -> 7, * 0.1 -> 3 (each past the
    // fourth is "other"). The pre-pass leaves the last column without depths, as its spans all
    // start left of the view, so every fragment there is "other".
    const uint32_t totals[] = {46, 65, 76, 83, 86, 89};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(testing::Message() << n << " faces");
        // The faces come farthest first: the layers follow the depths, not the face order.
        std::vector<float> depths = Depths(n);
        std::reverse(depths.begin(), depths.end());
        TestMesh t = Stack(depths);
        Use(t);
        Draw(MODE_WEIGHTED_TRANSPARENCY);
        ExpectEveryPixel(totals[n - 1], 3 * uint32_t(n));
    }
    // Two faces at one depth both match two places: "other", 3 each.
    TestMesh same = Stack({10, 10});
    Use(same);
    Draw(MODE_WEIGHTED_TRANSPARENCY);
    ExpectEveryPixel(6, 6);
}

TEST_F(TransparencyTest, PeeledLayersWeighOneDownToPointOneAndSkipPastTheTenth)
{
    // 15000 * 1.0 -> 58, then 10000 times 0.9 .. 0.1 -> 35, 31, 27, 23, 19, 15, 11, 7, 3.
    const uint32_t layers[] = {58, 35, 31, 27, 23, 19, 15, 11, 7, 3};
    uint32_t total = 0;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(testing::Message() << n << " faces");
        if (n <= 10) total += layers[n - 1];
        std::vector<float> depths = Depths(n);
        std::rotate(depths.begin(), depths.begin() + n / 2, depths.end());
        TestMesh t = Stack(depths);
        Use(t);
        Draw(MODE_DEPTH_PEELING);
        ExpectEveryPixel(total);
        EXPECT_EQ(fragmentArray.depths, nullptr) << "released at the end of the frame";
    }
}

TEST_F(TransparencyTest, FragmentArrayHoldsOneSlotPerCoveringFaceInSortedRunsWithoutGaps)
{
    ASSERT_TRUE(BuildHeart(sceneMesh));
    viewTransform.zoomScale = 14.0f;
    viewTransform.angleY = 30;
    RebuildMesh(true);
    Draw(MODE_DEPTH_PEELING);  // the transformation, and the picture once
    const std::vector<uint32_t> picture = frame;

    FrameSettings settings;
    settings.mode = MODE_DEPTH_PEELING;
    ViewTargets targets{frame.data(), depth.data(), 32, 24};
    FrameContext context{sceneMesh,     viewTransform, screenBuffers, targets,
                         ProgramMaps(), sceneLights,   settings,      LastFrameHandOver()};
    std::fill(frame.begin(), frame.end(), 0u);
    DrawDepthPeeled(context);
    EXPECT_TRUE(frame == picture);
    uint64_t sum = 0;
    for (uint8_t c : coverage) sum += c;
    ASSERT_GT(sum, uint64_t(PIXELS) / 2);
    ASSERT_GE(*std::max_element(coverage.begin(), coverage.end()), 2);
    EXPECT_EQ(fragmentArray.slots, sum);
    uint32_t next = 0;
    for (uint32_t p = 0; p < PIXELS; ++p) {
        if (coverage[p] == 0) continue;
        ASSERT_EQ(secondDepth[p], next) << p;
        const float* run = fragmentArray.depths + next;
        for (int k = 0; k < coverage[p]; ++k) {
            ASSERT_NE(std::bit_cast<uint32_t>(run[k]), EMPTY_FRAGMENT_BITS) << p << " slot " << k;
            if (k > 0) {
                ASSERT_LE(run[k - 1], run[k]) << p;
            }
        }
        next += coverage[p];
    }
    EXPECT_EQ(next, sum);
    ReleaseFragmentDepths(context);
    EXPECT_EQ(fragmentArray.depths, nullptr);
    ReleaseMeshArrays(sceneMesh, false);
}

TEST_F(TransparencyTest, FailedFragmentArrayShowsTheMessageOnceAndTheNextFramesTryAgain)
{
    TestMesh t = Stack(Depths(3));
    Use(t);
    auto frames = [&](int n) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < n; ++i) Draw(MODE_DEPTH_PEELING);
        const std::string out = testing::internal::GetCapturedStderr();
        int boxes = 0;
        for (size_t at = out.find("message: Memory fail."); at != std::string::npos;
             at = out.find("message: Memory fail.", at + 1))
            ++boxes;
        return boxes;
    };
    platformAllocationLimit = 1;
    EXPECT_EQ(frames(3), 1);
    ExpectEveryPixel(0);
    // Memory is back: the next frame draws, and a later failure shows the box again, once.
    platformAllocationLimit = 0;
    EXPECT_EQ(frames(1), 0);
    ExpectEveryPixel(58 + 35 + 31);
    platformAllocationLimit = 1;
    EXPECT_EQ(frames(2), 1);
    platformAllocationLimit = 0;

    // An empty mesh covers no pixel: nothing is allocated and nothing is shown.
    TestMesh empty({}, {});
    sceneMesh = empty.mesh;
    EXPECT_EQ(frames(1), 0);
    ExpectEveryPixel(0);
}

}  // namespace
