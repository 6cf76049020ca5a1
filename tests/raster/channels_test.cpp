// The Gouraud span's four-lane colour and its portable twin: the clamp of every channel, and the same bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/channels.h"

namespace {

struct PackCase {
    const char* name;
    int32_t red, green, blue;  // 24.8 accumulators
    uint32_t pixel;
};

// The channel is the part above the low eight bits: 200 * 256 + 255 packs as 200. The value 40000
// matters because it does not fit a signed 16-bit lane; cut down to 16 bits it would become -25536
// and clamp to black instead of 255.
const PackCase PACK_CASES[] = {
    {"whole parts, fractions dropped", 200 * 256 + 255, 7 * 256, 1 * 256 + 128, 0x00C80701},
    {"negative is black, not a wrapped byte", -1, -256 * 300, INT32_MIN, 0x00000000},
    {"past 255 saturates, also past 16 bits", 256 * 256, 40000 * 256, INT32_MAX, 0x00FFFFFF},
    {"the edges of the range", 255 * 256 + 255, 0, 255 * 256, 0x00FF00FF},
};

TEST(GouraudChannels, PackClampsEveryChannelToAByte)
{
    for (const PackCase& c : PACK_CASES)
        EXPECT_EQ(channels_portable::Pack(channels_portable::Make(c.red, c.green, c.blue)), c.pixel) << c.name;
}

#if defined(__SSE2__)
TEST(GouraudChannels, SseAndPortableTwinsAgree)
{
    for (const PackCase& c : PACK_CASES)
        EXPECT_EQ(channels_sse::Pack(channels_sse::Make(c.red, c.green, c.blue)), c.pixel) << c.name;

    // Runs of steps that climb out of the byte range and fall below zero.
    uint32_t state = 7;
    // The shifted state is below 2^24, so the cast cannot turn negative and the result lies in
    // -70000 .. 69999, whole parts of about -274 to 273.
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return int32_t(state >> 8) % 140000 - 70000;
    };
    for (int run = 0; run < 200; ++run) {
        // Dividing by 64 keeps a step within 1093 either way, so 64 steps move a channel by less
        // than 70000 and the sums stay far from 32-bit overflow.
        const int32_t r = next(), g = next(), b = next(), dr = next() / 64, dg = next() / 64, db = next() / 64;
        channels_portable::Channels p = channels_portable::Make(r, g, b);
        channels_sse::Channels s = channels_sse::Make(r, g, b);
        const channels_portable::Channels pStep = channels_portable::Make(dr, dg, db);
        const channels_sse::Channels sStep = channels_sse::Make(dr, dg, db);
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(channels_sse::Pack(s), channels_portable::Pack(p)) << run << "," << i;
            p = channels_portable::Add(p, pStep);
            s = channels_sse::Add(s, sStep);
        }
    }
}
#endif

}  // namespace
