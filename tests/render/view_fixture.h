// A small view with exact-size buffers of its own for RenderFrame, the scene mesh, lights and texture restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "render/modes.h"
#include "scene/lights.h"
#include "scene/textures.h"
#include "test_mesh.h"

// Every screen buffer a mode may use, sized for a W x H view, so the sanitizer build catches any
// write past the view. The object sits at the centre of the view with zoom H / 2 and no rotation.
template <uint16_t W, uint16_t H>
class ViewFixture : public testing::Test {
protected:
    static constexpr uint32_t PIXELS = uint32_t(W) * H;

    std::vector<uint32_t> frame = std::vector<uint32_t>(PIXELS), depth = std::vector<uint32_t>(4 * PIXELS),
                          secondDepth = std::vector<uint32_t>(PIXELS);
    std::vector<uint8_t> shadowLayer = std::vector<uint8_t>(4 * PIXELS), coverage = std::vector<uint8_t>(PIXELS),
                         furLayers = std::vector<uint8_t>(size_t(FUR_LAYER_COUNT) * FUR_LAYER_BYTES + 6553);

    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        savedLayout_ = screenLayout;
        savedBuffers_ = screenBuffers;
        savedView_ = viewTransform;
        savedLights_ = sceneLights;
        savedMesh_ = sceneMesh;
        savedTexture_.assign(Texture, Texture + TEXTURE_TEXEL_COUNT);
        screenLayout.viewWidth = W;
        screenLayout.viewHeight = H;
        screenBuffers.frameBuffer = frame.data();
        screenBuffers.depthBuffer = depth.data();
        screenBuffers.secondDepthBuffer = secondDepth.data();
        screenBuffers.shadowLayer = shadowLayer.data();
        screenBuffers.coverageCounts = coverage.data();
        screenBuffers.furLayers = furLayers.data();
        viewTransform = ViewTransform{};
        viewTransform.zoomScale = H / 2;
        viewTransform.screenCentre[0] = W / 2;
        viewTransform.screenCentre[1] = H / 2;
        sceneLights = InitialLights();
        NormalizeLights(sceneLights);
    }
    void TearDown() override
    {
        std::copy(savedTexture_.begin(), savedTexture_.end(), Texture);
        sceneMesh = savedMesh_;
        sceneLights = savedLights_;
        screenLayout = savedLayout_;
        screenBuffers = savedBuffers_;
        viewTransform = savedView_;
        PlatformShutdown();
    }

    // The program's own maps, which the fixture's tests fill as start-up would.
    static FrameMaps ProgramMaps() { return {Texture, EnvironmentMap, BumpMap, ShadingMap}; }
    static void Draw(const FrameSettings& settings, const FrameMaps& maps = ProgramMaps())
    {
        RenderFrame(sceneMesh, viewTransform, {screenBuffers, W, H}, maps, sceneLights, settings);
    }
    static void Draw(int mode)
    {
        FrameSettings settings;
        settings.mode = mode;
        Draw(settings);
    }
    uint32_t Pixel(int x, int y) const { return frame[size_t(y) * W + x]; }
    float FloatDepth(int x, int y) const
    {
        float z;
        std::memcpy(&z, &depth[size_t(y) * W + x], sizeof z);
        return z;
    }

private:
    ScreenLayout savedLayout_;
    ScreenBuffers savedBuffers_;
    ViewTransform savedView_;
    SceneLights savedLights_;
    SceneMesh savedMesh_;
    std::vector<uint32_t> savedTexture_;
};
