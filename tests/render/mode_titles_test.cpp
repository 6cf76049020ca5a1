// The mode titles: 36 characters each, blank-padded.
#include <gtest/gtest.h>

#include <string>

#include "render/render.h"

namespace {

TEST(ModeTitles, EveryTitleFillsExactly36Characters)
{
    for (int mode = 0; mode < RENDER_MODE_COUNT; ++mode) {
        // The length runs to the terminating zero, so a missing blank or one character too many
        // fails.
        EXPECT_EQ(std::string(ModeTitle(mode)).size(), 36u) << mode;
        EXPECT_NE(ModeTitle(mode)[0], ' ') << mode;
    }
    EXPECT_EQ(std::string(ModeTitle(14)), "Nodes of object                     ");
    // This text fills all 36 characters unpadded, while the 15 of mode 14 need 21 blanks.
    EXPECT_EQ(std::string(ModeTitle(13)), "Simple line without z coord. interp.");
    EXPECT_EQ(std::string(ModeTitle(18)), "Glass + texture mapping rendering   ");
}

}  // namespace
