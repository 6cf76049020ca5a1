// The drawing modes through RenderFrame: the heart in every mode, the hand-over lookups of each
// mode on one triangle, the mapped mode's texture edge, and the line modes' view test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "app/app.h"
#include "render/depth_peeling.h"
#include "render/line_modes.h"
#include "render/modes.h"
#include "scene/lights.h"
#include "scene/random.h"
#include "scene/textures.h"
#include "test_mesh.h"
#include "view_fixture.h"

namespace {

// RenderFrame over a small view with exact-size buffers of the test's own, so the sanitizer
// build catches any write past the view.
class ModesTest : public ViewFixture<128, 96> {
protected:
    static constexpr uint16_t W = 128, H = 96;

    void SetUp() override
    {
        ViewFixture::SetUp();
        ResetControlPanel(controlPanel);
    }

    void TearDown() override
    {
        if (ownsSceneMesh_) ReleaseMeshArrays(sceneMesh, false);
        ResetControlPanel(controlPanel);
        ViewFixture::TearDown();
    }

    // The maps as start-up leaves them, with a fixed generator state for the random bumps.
    static void BuildStartupMaps()
    {
        sceneLights = InitialLights();
        NormalizeLights(sceneLights);
        BuildEnvironmentMap(sceneLights.shadeLights, EnvironmentMap);
        BuildShadingMap(sceneLights.shadeLights, ShadingMap);
        randomState = 0x1234;
        BuildBumpMap(BUMPS_RANDOM);
        MakeStripeTexture();
    }

    void UseHeart()
    {
        ASSERT_TRUE(BuildHeart(sceneMesh));
        ownsSceneMesh_ = true;
        RebuildMesh(true);
    }

    // A soup of `faces` random triangles over the view, small and large, many of them on one row or
    // across the bands, their corners at a few depths so that faces tie at many pixels.
    void UseRandomSoup(uint32_t faces)
    {
        SceneMesh fresh;
        fresh.vertexCount = faces + faces / 2;
        fresh.faceCount = faces;
        ASSERT_TRUE(AllocateMeshArrays(fresh, false));
        uint32_t state = 99;
        auto next = [&state](uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        // Runs of eight vertices a few pixels apart (a unit is H / 2 pixels) at depths of a coarse
        // grid, each run somewhere in the view.
        for (uint32_t i = 0; i < fresh.vertexCount; ++i) {
            const Vec3f previous = i % 8 == 0
                ? Vec3f{float(next(2001)) / 1000.0f - 1.0f, float(next(2001)) / 1000.0f - 1.0f, 0.0f}
                : fresh.vertices[i - 1];
            fresh.vertices[i] = {previous.x + float(int32_t(next(11)) - 5) / 64.0f,
                                 previous.y + float(int32_t(next(11)) - 5) / 64.0f, float(int32_t(next(9)) - 4) / 8.0f};
        }
        for (uint32_t f = 0; f < faces; ++f) {
            const int32_t a = int32_t(next(fresh.vertexCount));
            // Mostly neighbours of a (small faces), now and then any vertex (long ones).
            auto near = [&](int32_t v) {
                return next(64) == 0 ? int32_t(next(fresh.vertexCount))
                                     : int32_t((uint32_t(v) + 1 + next(3)) % fresh.vertexCount);
            };
            const int32_t b = near(a);
            fresh.faces[f] = {a, b, near(b)};
        }
        // Small faces on one row: a copy of a's row for b.
        for (uint32_t f = 0; f < faces; f += 7) fresh.vertices[fresh.faces[f].b].y = fresh.vertices[fresh.faces[f].a].y;
        InstallMesh(sceneMesh, fresh);
        sceneMesh.addedVertexCount = 0;
        ownsSceneMesh_ = true;
        RebuildMesh(false);
    }

    static void SetMode(int mode) { controlPanel.buttons[BUTTON_DRAW_MODEL].currentOption = uint8_t(mode); }
    ViewTargets View() { return {frame.data(), depth.data(), W, H}; }

    // The start-up maps and the heart, turned off every axis.
    void UseTurnedHeart()
    {
        BuildStartupMaps();
        UseHeart();
        viewTransform.angleX = 10;
        viewTransform.angleY = 40;
        viewTransform.angleZ = 5;
    }
    static RasterBand WholeView() { return {0, int16_t(H), 0, int16_t(W)}; }

    // What the mode's band draw leaves over these bands in turn of a cleared view (after the
    // mode's pass before the workers, if it has one), from the last frame's hand-over and, where
    // given, its bins: the picture and the depth's first word of each pixel.
    struct Drawn {
        std::vector<uint32_t> picture, depth;
    };
    Drawn DrawnOnCleared(int mode, const std::vector<RasterBand>& bands, const FaceBins* bins)
    {
        std::fill(frame.begin(), frame.end(), 0u);
        std::fill(depth.begin(), depth.begin() + PIXELS, DepthClearValue(mode));
        const FrameSettings settings = CurrentFrameSettings();
        FrameContext context{sceneMesh,   viewTransform, screenBuffers,       View(), ProgramMaps(),
                             sceneLights, settings,      LastFrameHandOver(), bins};
        const RenderModeInfo& info = RENDER_MODES[mode];
        if (info.beforeWorkers) info.beforeWorkers(context);
        for (RasterBand band : bands) info.drawBand(context, band);
        return {frame, std::vector<uint32_t>(depth.begin(), depth.begin() + PIXELS)};
    }

    // The first of two frames of the mode, whose picture the second must repeat: its picture and
    // every word of its depth.
    Drawn DrawnTwice(int mode)
    {
        SetMode(mode);
        RenderSceneFrame();
        const Drawn first = {frame, depth};
        RenderSceneFrame();
        EXPECT_TRUE(frame == first.picture) << "a second frame differs";
        return first;
    }

    std::vector<uint32_t> LitPixels() const
    {
        std::vector<uint32_t> lit;
        for (uint32_t p : frame)
            if (p != 0) lit.push_back(p);
        return lit;
    }

private:
    bool ownsSceneMesh_ = false;
};

TEST_F(ModesTest, HeartIsDrawnDeterministicallyInEveryModeAndTheBandsJoinWithoutSeams)
{
    UseTurnedHeart();
    const std::set<uint32_t> shading(ShadingMap, ShadingMap + LIGHT_MAP_TEXEL_COUNT);
    const std::set<uint32_t> environment(EnvironmentMap, EnvironmentMap + LIGHT_MAP_TEXEL_COUNT);
    const std::set<uint32_t> texture(Texture, Texture + TEXTURE_TEXEL_COUNT);

    for (int mode = 1; mode <= 13; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const Drawn first = DrawnTwice(mode);
        const std::vector<uint32_t>&picture = first.picture, &depths = first.depth;

        const std::vector<uint32_t> lit = LitPixels();
        const bool lines = mode == 9 || mode >= 11;
        EXPECT_GT(lit.size(), lines ? 300u : PIXELS / 8);

        // Every pixel comes from the map the mode hands over.
        for (uint32_t p : lit) {
            bool fromMap = true;
            switch (mode) {
            case 1:
            case 10: fromMap = (p >> 24) == 0xFF && shading.count(p & 0x00FFFFFF); break;
            case 3:
            case 11: fromMap = environment.count(p) != 0; break;
            case 5:
            case 12: fromMap = texture.count(p) != 0; break;
            case 13: fromMap = p == PLAIN_LINE_COLOUR; break;
            default: break;
            }
            if (!fromMap) {
                ADD_FAILURE() << std::hex << "pixel 0x" << p << " is not from the mode's map";
                break;
            }
        }

        // The row-band workers draw exactly what one band over the whole view draws, and so does
        // any split of the rows, bands of one row and bands of odd heights among them.
        if (mode <= 8) {
            const Drawn whole = DrawnOnCleared(mode, {WholeView()}, nullptr);
            EXPECT_TRUE(whole.picture == picture) << "the workers' bands differ from one band";
            EXPECT_TRUE(std::equal(whole.depth.begin(), whole.depth.end(), depths.begin()));
            std::vector<RasterBand> uneven;
            const int16_t cuts[] = {0, 1, 2, 7, 30, 31, 47, 48, 49, 83, int16_t(H)};
            for (size_t k = 0; k + 1 < std::size(cuts); ++k) uneven.push_back({cuts[k], cuts[k + 1], 0, int16_t(W)});
            const Drawn split = DrawnOnCleared(mode, uneven, nullptr);
            EXPECT_TRUE(split.picture == whole.picture) << "an uneven split of the rows draws another picture";
            EXPECT_TRUE(split.depth == whole.depth);
        }
    }
}

// A mesh large enough for its faces to be binned to the row bands before the workers start: the
// row bands over their bins draw exactly what one band over the whole view draws from the whole
// face list, ties between faces of equal depth included, and so does the frame itself where its
// workers start from a cleared picture (the shadow mode's start from its backdrop). The first
// frame finds no room kept and the zoomed one too little: both bin again in room laid out anew.
TEST_F(ModesTest, BinnedFacesDrawWhatTheWholeFaceListDraws)
{
    BuildStartupMaps();
    UseRandomSoup(70000);
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, -2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        if (mode < 0) {
            viewTransform.zoomScale *= 2.5f;
            mode = -mode;
        }
        SetMode(mode);
        RenderSceneFrame();
        const FaceBins* bins = LastFrameBins();
        ASSERT_NE(bins, nullptr) << "the faces were not binned";
        EXPECT_EQ(bins->bandCount, RowBandCount(RowBandWorkers(), true));
        uint32_t binned = 0;
        for (int p = 0; p < bins->parts; ++p)
            for (int b = 0; b < bins->bandCount; ++b) binned += bins->count[p][b];
        EXPECT_GT(binned, sceneMesh.faceCount / 2);
        EXPECT_LT(binned, uint32_t(bins->bandCount) * sceneMesh.faceCount);
        std::vector<RasterBand> bands;
        for (int b = 0; b < bins->bandCount; ++b) bands.push_back(RowBand(b, bins->bandCount, W, H));
        const std::vector<uint32_t> rendered = frame, renderedDepths = depth;
        EXPECT_GT(LitPixels().size(), PIXELS / 4);

        const Drawn viaBins = DrawnOnCleared(mode, bands, bins);
        const Drawn wholeList = DrawnOnCleared(mode, {WholeView()}, nullptr);
        EXPECT_TRUE(viaBins.picture == wholeList.picture) << "the binned faces draw another picture";
        EXPECT_TRUE(viaBins.depth == wholeList.depth);
        if (mode >= 1) {
            EXPECT_TRUE(rendered == wholeList.picture) << "the frame draws another picture";
            EXPECT_TRUE(std::equal(wholeList.depth.begin(), wholeList.depth.end(), renderedDepths.begin()));
        }
    }
}

// A mesh large enough for mode 15 to bin its faces to the quadrants: the frame, and the four
// quadrants drawn one after another over bins made here, draw exactly what the quadrants draw
// from the whole face list, ties between faces of equal depth included. (The quadrants, not one
// band over the view: a span cut at a quadrant's left column starts from a jump, not a walk.)
TEST_F(ModesTest, QuadrantBinsDrawWhatTheWholeFaceListDraws)
{
    BuildStartupMaps();
    UseRandomSoup(70000);
    SetMode(15);
    RenderSceneFrame();
    const std::vector<uint32_t> rendered = frame, renderedDepths(depth.begin(), depth.begin() + PIXELS);
    EXPECT_GT(LitPixels().size(), PIXELS / 4);
    std::vector<RasterBand> quadrants;
    for (int q = 0; q < 4; ++q) quadrants.push_back(WorkerBand(FOUR_QUADRANTS, q, W, H));
    const Drawn wholeList = DrawnOnCleared(15, quadrants, nullptr);
    EXPECT_TRUE(rendered == wholeList.picture) << "the frame draws another picture";
    EXPECT_TRUE(renderedDepths == wholeList.depth);

    QuadrantBins bins;
    const FrameSettings settings = CurrentFrameSettings();
    FrameContext context{sceneMesh,   viewTransform, screenBuffers,       View(), ProgramMaps(),
                         sceneLights, settings,      LastFrameHandOver(), nullptr};
    ASSERT_TRUE(BinFacesToQuadrants(context, RENDER_MODES[15], bins));
    uint32_t binned = 0;
    for (int p = 0; p < bins.parts; ++p)
        for (int q = 0; q < 4; ++q) binned += bins.count[p][q];
    EXPECT_GT(binned, sceneMesh.faceCount / 2);
    EXPECT_LT(binned, 2 * sceneMesh.faceCount) << "the bins keep faces of quadrants they miss";
    context.quadrantBins = &bins;
    std::fill(frame.begin(), frame.end(), 0u);
    std::fill(depth.begin(), depth.begin() + PIXELS, DepthClearValue(15));
    for (RasterBand quadrant : quadrants) RENDER_MODES[15].drawBand(context, quadrant);
    EXPECT_TRUE(frame == wholeList.picture) << "the binned faces draw another picture";
    EXPECT_TRUE(std::equal(wholeList.depth.begin(), wholeList.depth.end(), depth.begin()));
    ReleaseQuadrantBins(bins);
}

// The passes over runs of rows (the shadow mode's, the glass and weighted pre-passes) pass over
// the faces that miss a run by rows formed once per frame; without room for those rows they walk
// every face, and draw the same picture. (The depth peeling's counts do the same, but its
// fragment array needs more room than the rows, so no limit starves the rows alone.)
TEST_F(ModesTest, PassesOverRowsDrawTheSameWithoutRoomForTheFaceRows)
{
    BuildStartupMaps();
    // A cube's twelve faces twenty times over: the face rows need more room than the hand-over.
    std::vector<Vec3f> corners;
    for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 0.6f : -0.6f, i & 2 ? 0.6f : -0.6f, i & 4 ? 0.6f : -0.6f});
    const Face sides[12] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                            {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    std::vector<Face> faces;
    for (int copy = 0; copy < 20; ++copy) faces.insert(faces.end(), sides, sides + 12);
    TestMesh cube(corners, faces);
    for (int i = 0; i < 8; ++i) {
        Vec3f n = corners[size_t(i)];
        VecNormalizeFast(n);
        cube.mesh.vertexNormals[i] = n;
    }
    sceneMesh = cube.mesh;
    viewTransform.angleX = 20;
    viewTransform.angleY = 35;
    for (int mode : {int(MODE_SHADOW), 17, 18, int(MODE_WEIGHTED_TRANSPARENCY)}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        SetMode(mode);
        RenderSceneFrame();
        const std::vector<uint32_t> picture = frame, depths = depth;
        EXPECT_GT(LitPixels().size(), PIXELS / 8);
        ReleaseFrameRoom();
        std::fill(frame.begin(), frame.end(), 0x00123456u);
        std::fill(depth.begin(), depth.end(), 0x00654321u);
        platformAllocationLimit = 512;
        RenderSceneFrame();
        platformAllocationLimit = 0;
        EXPECT_TRUE(frame == picture) << "another picture without the face rows";
        const size_t words = RENDER_MODES[mode].depthWords * size_t(PIXELS);
        EXPECT_TRUE(std::equal(depth.begin(), depth.begin() + words, depths.begin()));
    }

    // The depth peeling's counts: a small cube among many faces that cover nothing, so the rows
    // need more room than the fragment array.
    faces.resize(faces.size() + 20000, Face{0, 0, 0});
    TestMesh crowded(corners, faces);
    for (int i = 0; i < 8; ++i) crowded.mesh.vertexNormals[i] = cube.mesh.vertexNormals[i];
    sceneMesh = crowded.mesh;
    viewTransform.zoomScale = 12.0f;
    SetMode(MODE_DEPTH_PEELING);
    RenderSceneFrame();
    const std::vector<uint32_t> picture = frame;
    EXPECT_GT(LitPixels().size(), 100u);
    ASSERT_LT(fragmentArray.lastBytes, 65536u);
    ReleaseFrameRoom();
    std::fill(frame.begin(), frame.end(), 0x00123456u);
    platformAllocationLimit = 65536;
    RenderSceneFrame();
    platformAllocationLimit = 0;
    EXPECT_TRUE(frame == picture) << "another peeled picture without the face rows";
}

// Every mode reads the maps and lights its frame is given and nothing else: over copies of the
// program's own, with the program's wiped, each draws the picture it draws over the program's; and
// over a map of one colour the modes that copy that map's texels draw nothing else.
TEST_F(ModesTest, EveryModeDrawsOverTheMapsAndLightsItIsGiven)
{
    UseTurnedHeart();
    std::vector<uint32_t> texture(Texture, Texture + TEXTURE_TEXEL_COUNT),
        environment(EnvironmentMap, EnvironmentMap + LIGHT_MAP_TEXEL_COUNT),
        shading(ShadingMap, ShadingMap + LIGHT_MAP_TEXEL_COUNT);
    std::vector<uint8_t> bumps(BumpMap, BumpMap + TEXTURE_TEXEL_COUNT);
    const SceneLights lights = sceneLights;
    const FrameMaps own{texture.data(), environment.data(), bumps.data(), shading.data()};
    auto wipeProgramMaps = [] {
        std::fill(Texture, Texture + TEXTURE_TEXEL_COUNT, 0x00FF00FFu);
        std::fill(EnvironmentMap, EnvironmentMap + LIGHT_MAP_TEXEL_COUNT, 0x00FF00FFu);
        std::fill(ShadingMap, ShadingMap + LIGHT_MAP_TEXEL_COUNT, 0x00FF00FFu);
        std::fill(BumpMap, BumpMap + TEXTURE_TEXEL_COUNT, uint8_t(0x55));
        sceneLights = SceneLights{};
    };
    auto restoreProgramMaps = [&] {
        std::copy(texture.begin(), texture.end(), Texture);
        std::copy(environment.begin(), environment.end(), EnvironmentMap);
        std::copy(shading.begin(), shading.end(), ShadingMap);
        std::copy(bumps.begin(), bumps.end(), BumpMap);
        sceneLights = lights;
    };
    for (int mode = 0; mode < RENDER_MODE_COUNT; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        SetMode(mode);
        const FrameSettings settings = CurrentFrameSettings();
        Draw(settings);
        const std::vector<uint32_t> expected = frame;
        wipeProgramMaps();
        RenderFrame(sceneMesh, viewTransform, {screenBuffers, W, H}, own, lights, settings);
        restoreProgramMaps();
        EXPECT_TRUE(frame == expected) << "the mode read a map or light of the program's";
    }

    constexpr uint32_t ONE_COLOUR = 0x00316A9C;
    const std::vector<uint32_t> plain(TEXTURE_TEXEL_COUNT, ONE_COLOUR);
    const struct {
        int mode;
        FrameMaps maps;
    } copies[] = {
        {MODE_FLAT, {texture.data(), environment.data(), bumps.data(), plain.data()}},
        {MODE_ENVIRONMENT, {texture.data(), plain.data(), bumps.data(), shading.data()}},
        {MODE_TEXTURE, {plain.data(), environment.data(), bumps.data(), shading.data()}},
        {MODE_FLAT_FLOAT_DEPTH, {texture.data(), environment.data(), bumps.data(), plain.data()}},
        {MODE_ENVIRONMENT_LINES, {texture.data(), plain.data(), bumps.data(), shading.data()}},
        {MODE_TEXTURED_LINES, {plain.data(), environment.data(), bumps.data(), shading.data()}},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        SetMode(c.mode);
        Draw(CurrentFrameSettings(), c.maps);
        const std::vector<uint32_t> lit = LitPixels();
        EXPECT_GT(lit.size(), 100u);
        EXPECT_TRUE(std::all_of(lit.begin(), lit.end(), [](uint32_t p) { return (p & 0x00FFFFFF) == ONE_COLOUR; }));
    }
}

// A frame asked to present puts exactly its view into the window picture, top bytes cleared, in
// every mode and so on every layout of workers; where an overlay draws over the finished picture
// it leaves the window alone for its caller to copy.
TEST_F(ModesTest, PresentingFramePutsItsViewIntoTheWindowPicture)
{
    UseTurnedHeart();
    constexpr int X = 8, Y = 30, CW = W + 16, CH = H + 40;
    constexpr uint32_t BEFORE = 0x00123456;
    ASSERT_TRUE(PlatformCreateWindow(CW, CH, "view"));
    for (int mode = 0; mode < RENDER_MODE_COUNT; ++mode) {
        for (bool overlay : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (overlay ? " with the normals drawn" : ""));
            PlatformFillRect(BEFORE, 0, 0, CW, CH);
            SetMode(mode);
            FrameSettings settings = CurrentFrameSettings();
            settings.drawNormals = overlay ? DRAW_NORMALS_VERTICES : DRAW_NORMALS_OFF;
            const FrameTargets targets{screenBuffers, W, H, true, X, Y};
            const bool presented = RenderFrame(sceneMesh, viewTransform, targets, ProgramMaps(), sceneLights, settings);
            EXPECT_EQ(presented, !overlay);
            int width = 0, height = 0;
            const uint32_t* window = PlatformWindowPicture(&width, &height);
            ASSERT_EQ(width, CW);
            int wrong = 0;
            for (int y = 0; y < CH; ++y)
                for (int x = 0; x < CW; ++x) {
                    const bool inView = x >= X && x < X + W && y >= Y && y < Y + H;
                    const uint32_t expected =
                        inView && presented ? frame[size_t(y - Y) * W + size_t(x - X)] & 0x00FFFFFF : BEFORE;
                    wrong += window[size_t(y) * CW + x] != expected;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The per-pixel modes on four workers draw exactly the four quadrant bands drawn one after
// another (after the glass pre-pass), frame after frame the same.
TEST_F(ModesTest, PerPixelModesOnFourWorkersEqualTheQuadrantsDrawnInTurn)
{
    UseTurnedHeart();
    for (int mode = 15; mode <= 18; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const Drawn first = DrawnTwice(mode);
        const std::vector<uint32_t>&picture = first.picture, &depths = first.depth;
        EXPECT_GT(LitPixels().size(), PIXELS / 8);

        std::vector<RasterBand> quadrants;
        for (int worker = 0; worker < 4; ++worker) quadrants.push_back(WorkerBand(FOUR_QUADRANTS, worker, W, H));
        const Drawn inTurn = DrawnOnCleared(mode, quadrants, nullptr);
        EXPECT_TRUE(inTurn.picture == picture) << "the workers differ from the quadrants in turn";
        EXPECT_TRUE(std::equal(inTurn.depth.begin(), inTurn.depth.end(), depths.begin()));
    }
}

// One triangle over the middle of the view whose three corners share one normal and one texture
// coordinate, drawn on maps whose every texel is different, so each lookup shows which row and
// column it took.
class HandOverTest : public ModesTest {
protected:
    static constexpr float NX = 0.3f, NY = -0.6f;
    static constexpr int16_t TU = 40, TV = 300;

    std::vector<uint32_t> savedShading_, savedEnvironment_;

    void SetUp() override
    {
        ModesTest::SetUp();
        savedShading_.assign(ShadingMap, ShadingMap + LIGHT_MAP_TEXEL_COUNT);
        savedEnvironment_.assign(EnvironmentMap, EnvironmentMap + LIGHT_MAP_TEXEL_COUNT);
        for (uint32_t i = 0; i < LIGHT_MAP_TEXEL_COUNT; ++i) {
            ShadingMap[i] = i;
            EnvironmentMap[i] = 0x00C00000 ^ (i * 7);
            Texture[i] = 0x00800000 ^ (i * 13);
        }
    }
    void TearDown() override
    {
        std::copy(savedShading_.begin(), savedShading_.end(), ShadingMap);
        std::copy(savedEnvironment_.begin(), savedEnvironment_.end(), EnvironmentMap);
        ModesTest::TearDown();
    }

    static void Prepare(TestMesh& t)
    {
        const float nz = -std::sqrt(1.0f - NX * NX - NY * NY);
        for (uint32_t i = 0; i < t.mesh.vertexCount; ++i) {
            t.mesh.vertexNormals[i] = {NX, NY, nz};
            t.mesh.texCoords[i] = {TU, TV};
        }
        t.mesh.edges[0] = {0, 1};
        t.mesh.edges[1] = {0, 2};
        t.mesh.edges[2] = {1, 2};
        t.mesh.edgeCount = 3;
    }
};

TEST_F(HandOverTest, EachModeLooksUpTheRowAndColumnOfItsOwn)
{
    TestMesh t({{-0.8f, -0.8f, 0}, {0.8f, -0.8f, 0}, {0, 0.8f, 0}}, {{0, 1, 2}});
    Prepare(t);
    sceneMesh = t.mesh;

    // MapCoord(0.3) = 332 (76.5 + 255 rounds to even), MapCoord(-0.6) = 102.
    const uint32_t rowXColumnY = 332 * 512 + 102, rowYColumnX = 102 * 512 + 332;
    const uint32_t textureTexel = Texture[TV * 512 + TU];
    const struct {
        int mode;
        uint32_t colour;
    } cases[] = {
        {1, ShadingMap[rowXColumnY] | 0xFF000000u},
        {10, ShadingMap[rowXColumnY] | 0xFF000000u},
        {2, ShadingMap[rowYColumnX]},
        {3, EnvironmentMap[rowYColumnX]},  // u = MapCoord(x) is the column, v = MapCoord(y) the row
        {5, textureTexel},
        {9, ShadingMap[rowYColumnX]},
        {11, EnvironmentMap[rowYColumnX]},
        {12, textureTexel},
        {13, PLAIN_LINE_COLOUR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        SetMode(c.mode);
        RenderSceneFrame();
        const std::vector<uint32_t> lit = LitPixels();
        ASSERT_FALSE(lit.empty());
        EXPECT_EQ(std::count(lit.begin(), lit.end(), c.colour), std::ptrdiff_t(lit.size()))
            << std::hex << "first pixel 0x" << lit[0] << ", expected 0x" << c.colour;
        if (c.mode <= 10 && c.mode != 9) {
            EXPECT_EQ(Pixel(W / 2, H / 2), c.colour);
        }
    }
}

TEST_F(HandOverTest, TextureModeDrawsFacesOnTheFarEdgeOfTheMapButNotBeyond)
{
    TestMesh t({{-0.8f, -0.8f, 0}, {0.8f, -0.8f, 0}, {0, 0.8f, 0}}, {{0, 1, 2}});
    Prepare(t);
    sceneMesh = t.mesh;
    SetMode(5);
    const struct {
        TexCoord corner;  // the coordinate of the second corner; the others are (0, 0) and (0, 500)
        bool drawn;
    } cases[] = {
        {{511, 0}, true},  {{512, 0}, true},  {{0, 512}, true}, {{512, 512}, true},
        {{513, 0}, false}, {{0, 513}, false}, {{-1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corner.u << ", " << c.corner.v);
        t.mesh.texCoords[0] = {0, 0};
        t.mesh.texCoords[1] = c.corner;
        t.mesh.texCoords[2] = {0, 500};
        RenderSceneFrame();
        EXPECT_EQ(!LitPixels().empty(), c.drawn);
    }
    // A coordinate on the far edge reads the last texel.
    t.mesh.texCoords[0] = t.mesh.texCoords[1] = t.mesh.texCoords[2] = {512, 512};
    RenderSceneFrame();
    EXPECT_EQ(Pixel(W / 2, H / 2), Texture[511 * 512 + 511]);
}

TEST_F(HandOverTest, LineModesWithAViewTestLeaveOutEdgesWithAnEndOutside)
{
    // The third corner lies right of the view; only the edge between the first two is drawn.
    TestMesh t({{-0.8f, 0.5f, 0}, {0.8f, 0.5f, 0}, {3.0f, -0.5f, 0}}, {{0, 1, 2}});
    Prepare(t);
    sceneMesh = t.mesh;
    const int row = H / 2 + 24;  // y = 0.5 at zoom 48
    for (int mode : {9, 13}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        SetMode(mode);
        RenderSceneFrame();
        int onRow = 0, elsewhere = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (Pixel(x, y) != 0) ++(y == row ? onRow : elsewhere);
        EXPECT_GE(onRow, 76);
        EXPECT_EQ(elsewhere, 0);
    }
}

}  // namespace
