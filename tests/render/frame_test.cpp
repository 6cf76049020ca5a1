// The frame pipeline: rotation, hand-over values, worker bands, clearing and transformation.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "app/app.h"
#include "render/modes.h"
#include "render/nodes.h"
#include "scene/lights.h"
#include "test_mesh.h"

namespace {

// Checks the frame pipeline from its smallest steps up to whole frames. The first tests cover the
// matrix built from byte angles, the rounding of view positions to screen points and corners, the
// map coordinates and the split of the view among workers. The rest call RenderFrame on a view of
// 16 by 8 pixels, with a fixture that puts its own buffers and mesh into the global state and
// restores the old state afterwards. Rotate multiplies by a matrix stored row by row and adds in a
// fixed order, because one test compares its result with the frame's output exactly.
Vec3f Rotate(const float m[9], Vec3f v)
{
    return {(m[0] * v.x + m[1] * v.y) + m[2] * v.z, (m[3] * v.x + m[4] * v.y) + m[5] * v.z,
            (m[6] * v.x + m[7] * v.y) + m[8] * v.z};
}

// Exact comparison works here since sine and cosine of 0 are exact; a negative zero from a negated
// sine still equals 0.
TEST(RotationMatrix, ZeroAnglesGiveIdentity)
{
    float m[9];
    BuildRotationMatrix(0, 0, 0, m);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]) << i;
}

// Angles are bytes with 256 steps to a full turn, so 64 is a quarter and 128 a half. The cases
// with two angles tell the order of the rotations apart, as the single turns cannot.
TEST(RotationMatrix, QuarterTurnsMapAxesInTheOrderXThenYThenZ)
{
    struct Case {
        uint8_t ax, ay, az;
        Vec3f in, out;
    };
    const Case cases[] = {
        {0, 64, 0, {1, 0, 0}, {0, 0, -1}},
        {0, 64, 0, {0, 0, 1}, {1, 0, 0}},
        {64, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, 64, {1, 0, 0}, {0, 1, 0}},
        // Rx first: y -> z, then Ry: z -> x. Applying Ry first would leave (0, 0, 1).
        {64, 64, 0, {0, 1, 0}, {1, 0, 0}},
        // Ry first on x: x -> -z, then Rz leaves it; Rz first would give (0, 1, 0).
        {0, 64, 64, {1, 0, 0}, {0, 0, -1}},
        {0, 128, 0, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        float m[9];
        BuildRotationMatrix(c.ax, c.ay, c.az, m);
        const Vec3f r = Rotate(m, c.in);
        SCOPED_TRACE(testing::Message() << int(c.ax) << "," << int(c.ay) << "," << int(c.az));
        // The cosine of a quarter turn comes out near -4e-8 instead of 0, hence a tolerance and no
        // exact test.
        EXPECT_NEAR(r.x, c.out.x, 2e-7);
        EXPECT_NEAR(r.y, c.out.y, 2e-7);
        EXPECT_NEAR(r.z, c.out.z, 2e-7);
    }
}

TEST(RotationMatrix, AngleIsFormedInDoubleFromTheFloatStep)
{
    // cos of 64 float steps in double is -4.37e-8 (the float step lies above 2*pi/256); a
    // product formed in float would round to pi/2 differently.
    float m[9];
    BuildRotationMatrix(0, 64, 0, m);
    // The step is widened to double before the multiplication, so the product keeps bits a float
    // would round away. The expected entries are narrowed to float only after the cosine and sine
    // are taken.
    const double angle = double(std::bit_cast<float>(ANGLE_STEP_BITS)) * 64;
    EXPECT_EQ(m[0], float(std::cos(angle)));
    EXPECT_EQ(m[6], -float(std::sin(angle)));
    EXPECT_LT(m[0], 0.0f);
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -32767.5 gives -32768. Values
// beyond 16 bits stop at the limit on their own side, so a far vertex cannot reappear across the
// view. NaN has no side and goes to the lower limit.
TEST(ScreenPoint, RoundsToNearestEvenAndSaturatesToItsOwnSide)
{
    struct Case {
        float x, y;
        int16_t px, py;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {2.5f, 3.5f, 2, 4},
        {-2.5f, -0.5f, -2, 0},
        {2.4f, 2.6f, 2, 3},
        {32766.5f, -32767.5f, 32766, -32768},
        {32767.4f, -32768.4f, 32767, -32768},
        {40000.0f, -40000.0f, 32767, -32768},
        // Past the int32 range a plain conversion gives the "indefinite" INT32_MIN; x must stay
        // on the right of the view.
        {3e9f, -3e9f, 32767, -32768},
        {inf, -inf, 32767, -32768},
        {nan, nan, -32768, -32768},
    };
    for (const Case& c : cases) {
        const ScreenPoint p = ToScreenPoint({c.x, c.y, 0.0f});
        EXPECT_EQ(ScreenX(p), c.px) << c.x;
        EXPECT_EQ(ScreenY(p), c.py) << c.y;
    }
    // Each half is a 16-bit two's complement number: -1 fills the high half with FFFF and 2 is the
    // low half.
    EXPECT_EQ(ToScreenPoint({-1.0f, 2.0f, 0.0f}), 0xFFFF0002u);  // x high, y low
}

// Unlike the screen position, the integer depth keeps just its low 16 bits: 40000 becomes -25536
// and 70000.4 becomes 4464. The float depth travels beside it unrounded, which the bit comparison
// checks.
TEST(ScreenPoint, CornerCarriesLow16BitsOfRoundedDepthAndTheFloatDepth)
{
    struct Case {
        float z;
        int16_t depth;
    };
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {-1.5f, -2},
        {300.0f, 300},
        {40000.0f, int16_t(40000 - 65536)},  // wraps, not saturated
        {70000.4f, int16_t(70000 - 65536)},
    };
    for (const Case& c : cases) {
        Vec3f v[2] = {{7.5f, -3.5f, c.z}, {}};  // the second record is the four-lane tail
        const CornerHandOver corner = FormCorner(v[0]);
        EXPECT_EQ(corner.depth, c.depth) << c.z;
        EXPECT_EQ(corner.depth, IntegerDepth(c.z)) << c.z;
        EXPECT_EQ(std::bit_cast<uint32_t>(corner.floatDepth), std::bit_cast<uint32_t>(c.z));
        EXPECT_EQ(corner.point, ToScreenPoint(v[0]));
    }
}

// The expected values follow (c + 1) * 255. For -0.5 that is 127.5, which goes up to the even 128,
// and for 0.5 it is 382.5, which goes down to the even 382.
TEST(MapCoord, MapsMinusOneToOneOnto0To510TiesToEven)
{
    const std::pair<float, int32_t> cases[] = {
        {-1.0f, 0}, {0.0f, 255}, {1.0f, 510}, {-0.5f, 128}, {0.5f, 382}, {0.2f, 306},
    };
    for (const auto& [c, expected] : cases) EXPECT_EQ(MapCoord(c), expected) << c;
}

TEST(WorkerBand, SplitsTheViewByMode)
{
    struct Case {
        int mode, worker;
        RasterBand band;
    };
    const Case cases[] = {
        {15, 0, {0, 490, 0, 760}},      {15, 1, {0, 490, 760, 1520}}, {15, 2, {490, 980, 0, 760}},
        {19, 3, {490, 980, 760, 1520}}, {21, 1, {0, 980, 0, 1520}},   {10, 1, {0, 980, 0, 1520}},
        {14, 1, {0, 980, 0, 1520}},     {9, 1, {0, 980, 0, 1520}},
    };
    for (const Case& c : cases) {
        const RasterBand b = WorkerBand(RENDER_MODES[c.mode].workers, c.worker, 1520, 980);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " worker " << c.worker);
        EXPECT_EQ(b.yMin, c.band.yMin);
        EXPECT_EQ(b.yMax, c.band.yMax);
        EXPECT_EQ(b.xMin, c.band.xMin);
        EXPECT_EQ(b.xMax, c.band.xMax);
    }
}

// The quadrants cut into strips of rows: the first four are the strips that meet at the middle of
// the view, in quadrant order, and every cut covers each pixel of the view in exactly one strip
// of the right quadrant.
TEST(QuadrantStrip, CutsEachQuadrantIntoRunsOfRowsThatTileTheView)
{
    const struct {
        int band, strips;
        RasterBand expected;
    } cases[] = {{0, 1, {0, 490, 0, 760}},    {3, 1, {490, 980, 760, 1520}}, {1, 2, {245, 490, 760, 1520}},
                 {5, 2, {0, 245, 760, 1520}}, {6, 2, {735, 980, 0, 760}},    {2, 4, {490, 612, 0, 760}},
                 {12, 4, {0, 122, 0, 760}},   {5, 3, {163, 326, 760, 1520}}, {9, 3, {0, 163, 760, 1520}}};
    for (const auto& c : cases) {
        const RasterBand b = QuadrantStrip(c.band, c.strips, 1520, 980);
        SCOPED_TRACE(testing::Message() << "band " << c.band << " of " << c.strips << " a quadrant");
        EXPECT_EQ(b.yMin, c.expected.yMin);
        EXPECT_EQ(b.yMax, c.expected.yMax);
        EXPECT_EQ(b.xMin, c.expected.xMin);
        EXPECT_EQ(b.xMax, c.expected.xMax);
    }
    constexpr uint16_t w = 12, h = 10;
    for (int strips : {1, 2, 3, 7}) {
        std::vector<int> covered(size_t(w) * h, 0);
        for (int band = 0; band < 4 * strips; ++band) {
            const RasterBand b = QuadrantStrip(band, strips, w, h);
            const RasterBand quadrant = WorkerBand(FOUR_QUADRANTS, band % 4, w, h);
            EXPECT_TRUE(b.xMin == quadrant.xMin && b.xMax == quadrant.xMax && b.yMin >= quadrant.yMin &&
                        b.yMax <= quadrant.yMax);
            for (int y = b.yMin; y < b.yMax; ++y)
                for (int x = b.xMin; x < b.xMax; ++x) ++covered[size_t(y) * w + x];
        }
        for (int n : covered) ASSERT_EQ(n, 1) << strips << " strips";
    }
}

// The row bands: the two halves, and equal runs of rows for more, every row in exactly
// one band, which RowBandOf finds.
TEST(RowBand, SplitsTheRowsEvenlyAndEveryRowFindsItsBand)
{
    const struct {
        int band, bands;
        int16_t yMin, yMax;
    } cases[] = {{0, 2, 0, 490}, {1, 2, 490, 980}, {1, 4, 245, 490}, {2, 3, 653, 980}, {0, 32, 0, 30}};
    for (const auto& c : cases) {
        const RasterBand b = RowBand(c.band, c.bands, 1520, 980);
        EXPECT_EQ(b.yMin, c.yMin) << c.band << " of " << c.bands;
        EXPECT_EQ(b.yMax, c.yMax) << c.band << " of " << c.bands;
        EXPECT_EQ(b.xMin, 0);
        EXPECT_EQ(b.xMax, 1520);
    }
    for (int bands : {2, 3, 7, 32})
        for (uint16_t height : {uint16_t(8), uint16_t(97), uint16_t(980)})
            for (int32_t y = 0; y < height; ++y) {
                const RasterBand b = RowBand(RowBandOf(y, bands, height), bands, 4, height);
                ASSERT_TRUE(b.yMin <= y && y < b.yMax) << y << " of " << height << " in " << bands;
            }
    EXPECT_GE(RowBandWorkers(), 2);
    EXPECT_LE(RowBandWorkers(), MAX_ROW_BAND_WORKERS);
}

// RenderFrame on a small view with buffers and a mesh of the test's own.
class RenderFrameTest : public testing::Test {
protected:
    static constexpr uint16_t W = 16, H = 8;
    static constexpr uint32_t PIXELS = W * H;
    // Differs from every clear value the tests expect, so a word that still holds it was not
    // written.
    static constexpr uint32_t SENTINEL = 0xDEADBEEF;

    // Depth has room for the mode that clears four words a pixel, 512 here, and four more words
    // that must stay untouched. The second depth buffer has the same margin behind its 128 words.
    WordBlock frame{PIXELS}, depth{4 * PIXELS + 4}, secondDepth{PIXELS + 4};
    std::vector<uint8_t> shadowLayer = std::vector<uint8_t>(4 * PIXELS), coverage = std::vector<uint8_t>(PIXELS),
                         furLayers = std::vector<uint8_t>(size_t(FUR_LAYER_COUNT) * FUR_LAYER_BYTES);

    void SetUp() override
    {
        savedLayout_ = screenLayout;
        savedBuffers_ = screenBuffers;
        savedView_ = viewTransform;
        savedMesh_ = sceneMesh;
        // Only these three options are saved. A test that sets another button row must add it
        // here, or its choice carries over into later tests.
        for (int row : {BUTTON_DRAW_MODEL, BUTTON_MOTION_BLUR, BUTTON_DRAW_NORMALS})
            savedOptions_[row] = controlPanel.buttons[row].currentOption;

        screenLayout.viewWidth = W;
        screenLayout.viewHeight = H;
        // The buffers belong to the fixture, so these global pointers are valid only until it is
        // destroyed; TearDown puts the old ones back before that.
        screenBuffers.frameBuffer = frame.data;
        screenBuffers.depthBuffer = depth.data;
        screenBuffers.secondDepthBuffer = secondDepth.data;
        screenBuffers.shadowLayer = shadowLayer.data();
        screenBuffers.coverageCounts = coverage.data();
        screenBuffers.furLayers = furLayers.data();
        for (WordBlock* b : {&frame, &depth, &secondDepth}) std::fill(b->data, b->data + b->size, SENTINEL);
        viewTransform = ViewTransform{};
        // Zoom 4 around the centre (8, 4): without rotation, a vertex at x = 1 lands in column 12.
        viewTransform.zoomScale = H / 2;
        viewTransform.screenCentre[0] = W / 2;
        viewTransform.screenCentre[1] = H / 2;
        // The mesh starts empty, so a test that sets none sees only what the frame itself clears
        // or draws.
        sceneMesh = SceneMesh{};
        SetOption(BUTTON_MOTION_BLUR, 1);  // "off "
        SetOption(BUTTON_DRAW_NORMALS, 0);
        SetOption(BUTTON_DRAW_MODEL, MODE_NODES);
    }

    void TearDown() override
    {
        screenLayout = savedLayout_;
        screenBuffers = savedBuffers_;
        viewTransform = savedView_;
        sceneMesh = savedMesh_;
        // Runs after a failed assertion in the test body too, so one failure does not disturb the
        // tests that follow.
        for (const auto& [row, option] : savedOptions_) controlPanel.buttons[row].currentOption = option;
    }

    static void SetOption(ButtonRow row, int option) { controlPanel.buttons[row].currentOption = uint8_t(option); }

    uint32_t Pixel(int x, int y) const { return frame.data[y * W + x]; }

private:
    ScreenLayout savedLayout_;
    ScreenBuffers savedBuffers_;
    ViewTransform savedView_;
    SceneMesh savedMesh_;
    std::map<int, uint8_t> savedOptions_;
};

TEST_F(RenderFrameTest, ClearsPictureAndDepthByMode)
{
    for (int mode = 0; mode < RENDER_MODE_COUNT; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        for (WordBlock* b : {&frame, &depth, &secondDepth}) std::fill(b->data, b->data + b->size, SENTINEL);
        SetOption(BUTTON_DRAW_MODEL, mode);
        RenderSceneFrame();

        const uint32_t picture = mode == MODE_FUR ? 0xFFFFFFFFu : 0u;
        const bool floatDepth = mode == 9 || mode == 10 || mode >= 13;
        const uint32_t far = floatDepth ? std::bit_cast<uint32_t>(6000.1f) : 0x13880000u;
        const uint32_t words = mode == 19 ? 4 * PIXELS : PIXELS;
        if (mode == MODE_SHADOW) {
            // The backdrop covers all but row 0 and column 0, writing its depth; the rest keeps
            // the clear.
            for (uint32_t i = 0; i < PIXELS; ++i) {
                if (i >= W && i % W != 0) continue;
                EXPECT_EQ(frame.data[i], picture) << i;
                EXPECT_EQ(depth.data[i], far) << i;
            }
        } else {
            EXPECT_EQ(std::count(frame.data, frame.data + PIXELS, picture), PIXELS);
            EXPECT_EQ(std::count(depth.data, depth.data + words, far), words);
        }
        EXPECT_EQ(std::count(depth.data + words, depth.data + depth.size, SENTINEL), depth.size - words);
        const uint32_t secondCleared = mode == 15 ? PIXELS : 0;
        EXPECT_EQ(std::count(secondDepth.data, secondDepth.data + PIXELS, far), secondCleared);
        EXPECT_EQ(secondDepth.data[PIXELS], SENTINEL);
    }
}

// The quadrant workers clear their own quadrants: on a view 13 pixels wide the right quadrants
// start at column 6, off the 16-byte boundaries of most rows, and still every pixel is cleared
// once and nothing past the view is touched.
TEST_F(RenderFrameTest, QuadrantWorkersClearEveryPixelOfAnOddWidthView)
{
    constexpr uint16_t width = 13;
    constexpr uint32_t pixels = uint32_t(width) * H;
    screenLayout.viewWidth = width;
    const uint32_t far = std::bit_cast<uint32_t>(6000.1f);
    for (int mode : {15, 16}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        for (WordBlock* b : {&frame, &depth, &secondDepth}) std::fill(b->data, b->data + b->size, SENTINEL);
        SetOption(BUTTON_DRAW_MODEL, mode);
        RenderSceneFrame();
        EXPECT_EQ(std::count(frame.data, frame.data + pixels, 0u), pixels);
        EXPECT_EQ(std::count(depth.data, depth.data + pixels, far), pixels);
        EXPECT_EQ(std::count(secondDepth.data, secondDepth.data + pixels, far), mode == 15 ? pixels : 0);
        EXPECT_EQ(std::count(frame.data + pixels, frame.data + PIXELS, SENTINEL), PIXELS - pixels);
        EXPECT_EQ(std::count(depth.data + pixels, depth.data + depth.size, SENTINEL), depth.size - pixels);
    }
}

TEST_F(RenderFrameTest, NodesModeDrawsTransformedVerticesInsideTheView)
{
    // A quarter turn about y with zoom H/2 = 4 and the centre (8, 4).
    TestMesh t({{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-0.5f, 0.25f, 0}}, {{0, 1, 2}});
    sceneMesh = t.mesh;
    viewTransform.angleY = 64;
    RenderSceneFrame();

    const Vec3f* v = sceneMesh.viewVertices;
    EXPECT_NEAR(v[0].x, 8.0f, 1e-5);
    EXPECT_NEAR(v[0].z, -4.0f, 1e-5);
    EXPECT_NEAR(v[1].x, 12.0f, 1e-5);
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (Pixel(x, y) != 0) {
                EXPECT_EQ(Pixel(x, y), 0x00FFFFFFu);
                lit.push_back({x, y});
            }
    // (0, 1, 0) lands on row H, outside; (-0.5, 0.25, 0) turns to z and rounds x 8 and y 5.
    const std::vector<std::pair<int, int>> expected = {{8, 0}, {8, 4}, {12, 4}, {8, 5}};
    std::vector<std::pair<int, int>> sortedLit = lit, sortedExpected = expected;
    std::sort(sortedLit.begin(), sortedLit.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedLit, sortedExpected);
    // No depth test or write in this mode.
    EXPECT_EQ(std::count(depth.data, depth.data + PIXELS, FLOAT_DEPTH_FAR_BITS), PIXELS);
}

TEST_F(RenderFrameTest, AppendedObjectIsScaledAndOffsetOnItsOwn)
{
    const Vec3f p{0.3f, -0.7f, 0.45f};
    TestMesh t({p, p}, {});
    t.mesh.addedVertexCount = 1;
    sceneMesh = t.mesh;
    viewTransform.angleX = 17;
    viewTransform.angleY = 200;
    viewTransform.angleZ = 3;

    // At rest (scale 200, offset 200, 200, 200) it lands exactly on the main object.
    RenderSceneFrame();
    const Vec3f* v = sceneMesh.viewVertices;
    EXPECT_EQ(std::memcmp(&v[0], &v[1], sizeof(Vec3f)), 0);
    float plain[9];
    std::copy(viewTransform.viewMatrix, viewTransform.viewMatrix + 9, plain);

    viewTransform.addedObjectScale = 400;
    viewTransform.addedObjectOffset[0] = 210;
    viewTransform.addedObjectOffset[1] = 190;
    viewTransform.addedObjectOffset[2] = 205;
    RenderSceneFrame();
    const Vec3f main = Rotate(plain, p);
    EXPECT_EQ(v[0].x, main.x + 8.0f);
    EXPECT_EQ(v[0].y, main.y + 4.0f);
    EXPECT_EQ(v[1].x, 2.0f * main.x + float(8 + 20));
    EXPECT_EQ(v[1].y, 2.0f * main.y + float(4 - 20));
    EXPECT_EQ(v[1].z, 2.0f * main.z + 10.0f);
    // The working matrix the editors read afterwards is the appended object's.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(viewTransform.viewMatrix[i], 2.0f * plain[i]) << i;
}

TEST_F(RenderFrameTest, FaceNormalsAreRotatedOnlyWhileDrawnAsTriangles)
{
    TestMesh t({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    t.mesh.vertexNormals[1] = {0, 0, 1};
    t.mesh.faceNormals[0] = {0, 0, 1};
    const Vec3f untouched{9, 9, 9};
    t.mesh.viewFaceNormals[0] = untouched;
    sceneMesh = t.mesh;
    viewTransform.angleY = 64;

    RenderSceneFrame();
    EXPECT_NEAR(sceneMesh.viewVertexNormals[1].x, 1.0f, 1e-6);  // rotated, not zoomed
    EXPECT_EQ(sceneMesh.viewFaceNormals[0].x, untouched.x);

    SetOption(BUTTON_DRAW_NORMALS, 1);  // "tri."
    RenderSceneFrame();
    EXPECT_NEAR(sceneMesh.viewFaceNormals[0].x, 1.0f, 1e-6);
    EXPECT_NEAR(sceneMesh.viewFaceNormals[0].z, 0.0f, 1e-6);
}

// Without room for the per-vertex hand-over the frame shows "Memory fail." once, leaves the
// cleared picture, and draws again as soon as the room can be had.
TEST_F(RenderFrameTest, FailedHandOverRoomShowsTheMessageOnceAndRecovers)
{
    ASSERT_TRUE(PlatformInit(true));
    ReleaseFrameRoom();
    TestMesh t({{0, 0, 0}, {0.5f, 0.5f, 0}}, {});
    sceneMesh = t.mesh;
    platformAllocationLimit = 1;
    testing::internal::CaptureStderr();
    RenderSceneFrame();
    RenderSceneFrame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "message: Memory fail.\n");
    EXPECT_EQ(Pixel(W / 2, H / 2), 0u);
    platformAllocationLimit = 0;
    RenderSceneFrame();
    EXPECT_EQ(Pixel(W / 2, H / 2), NODE_COLOUR);
    PlatformShutdown();
}

// Meshes large enough for the transformation and the per-vertex hand-over to run on the threads
// of a wide pass, or split over a few threads for a mesh of a few thousand vertices, in one pass
// (Gouraud) or in two around the shadow mode's pass before the centre: every vertex, the last of
// each thread's range and block too, gets the position, normal, corner and shade it would get on
// one thread, an appended object's vertices and the face normals included.
TEST_F(RenderFrameTest, TransformAndHandOverOnThePassThreadsMatchEveryVertexAlone)
{
    for (const int count : {40001, 2501}) {
        SCOPED_TRACE(testing::Message() << count << " vertices");
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
        };
        std::vector<Vec3f> points, normals;
        std::vector<Face> faces;
        for (int i = 0; i < count; ++i) {
            points.push_back({next(), next(), next()});
            normals.push_back({next(), next(), next()});
        }
        for (int32_t i = 0; i + 2 < count; i += 3) faces.push_back({i, i + 1, i + 2});
        TestMesh t(points, faces);
        std::copy(normals.begin(), normals.end(), t.mesh.vertexNormals);
        for (size_t f = 0; f < faces.size(); ++f) t.mesh.faceNormals[f] = normals[f];
        t.mesh.addedVertexCount = 7;
        sceneMesh = t.mesh;
        viewTransform.angleX = 30;
        viewTransform.angleZ = 101;
        viewTransform.addedObjectOffset[0] = 230;
        viewTransform.addedObjectScale = 300;
        SetOption(BUTTON_DRAW_NORMALS, 1);  // "tri."
        const uint32_t own = uint32_t(points.size()) - 7;
        for (int mode : {MODE_GOURAUD, MODE_SHADOW}) {
            SetOption(BUTTON_DRAW_MODEL, mode);
            RenderSceneFrame();
            const float* r = viewTransform.rotationMatrix;
            float ownMatrix[9];
            for (int k = 0; k < 9; ++k) ownMatrix[k] = viewTransform.zoomScale * r[k];
            for (uint32_t i = 0; i < points.size(); ++i) {
                const Vec3f& v = sceneMesh.viewVertices[i];
                const Vec3f p = Rotate(i < own ? ownMatrix : viewTransform.viewMatrix, points[i]);
                const Vec3f shift = i < own ? Vec3f{8.0f, 4.0f, 0.0f} : Vec3f{8.0f + 60.0f, 4.0f, 0.0f};
                ASSERT_EQ(v.x, p.x + shift.x) << mode << " " << i;
                ASSERT_EQ(v.y, p.y + shift.y) << mode << " " << i;
                ASSERT_EQ(v.z, p.z + shift.z) << mode << " " << i;
                const Vec3f n = Rotate(r, normals[i]), got = sceneMesh.viewVertexNormals[i];
                ASSERT_EQ(std::memcmp(&n, &got, sizeof n), 0) << mode << " " << i;
                const CornerHandOver expected = FormCorner(lanes::FromVec3(v));
                const CornerHandOver& corner = LastFrameHandOver().corners[i];
                ASSERT_EQ(corner.point, expected.point) << i;
                ASSERT_EQ(corner.depth, expected.depth) << i;
                ASSERT_EQ(corner.floatDepth, v.z) << i;
                if (mode == MODE_GOURAUD) {
                    ASSERT_EQ(LastFrameHandOver().values[i], VertexShade(sceneMesh.viewVertexNormals[i], ShadingMap))
                        << i;
                }
            }
            for (size_t f = 0; f < faces.size(); ++f) {
                const Vec3f n = Rotate(r, normals[f]), got = sceneMesh.viewFaceNormals[f];
                ASSERT_EQ(std::memcmp(&n, &got, sizeof n), 0) << mode << " " << f;
            }
        }
    }
}

}  // namespace
