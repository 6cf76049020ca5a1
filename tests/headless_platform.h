// A test on the headless platform, with no allocation limit before it starts or after it ends.
#pragma once

#include <gtest/gtest.h>

#include "platform/platform.h"

class HeadlessPlatformTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        platformAllocationLimit = 0;
    }
    void TearDown() override
    {
        platformAllocationLimit = 0;
        PlatformShutdown();
    }
};
