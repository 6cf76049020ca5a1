// The shell on the headless platform, as the tests of commands and tools drive it: a 1920x1080 screen with its window, the layout, the panel and the input state fresh; the scene mesh and screen buffers given back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/platform.h"
#include "render/render.h"
#include "scene/scene.h"

constexpr int SCREEN_W = 1920, SCREEN_H = 1080;  // view 1520 x 980

class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        viewTransform = ViewTransform{};
        ComputeLayout(SCREEN_W, SCREEN_H);
        ASSERT_TRUE(PlatformCreateWindow(SCREEN_W, SCREEN_H + 30, "Quorvane SSE3"));
        ResetControlPanel(controlPanel);
        inputState = InputState{};
    }
    void TearDown() override
    {
        ReleaseMeshArrays(sceneMesh, false);
        sceneMesh = SceneMesh{};
        ReleaseScreenBuffers();
        PlatformShutdown();
    }
};
