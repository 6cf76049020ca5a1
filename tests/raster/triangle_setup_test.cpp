// The shared triangle setup: the stable row sort, the fixed-point steps and the two twins of the depth groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "raster/depth_groups.h"
#include "raster/triangle_setup.h"

namespace {

struct Tagged {
    int32_t y;
    char tag;
};

TEST(SortByRow, AscendingAndStableForEveryOrder)
{
    struct SortCase {
        Tagged in[3];
        const char* order;
    };
    const SortCase cases[] = {
        {{{1, 'a'}, {2, 'b'}, {3, 'c'}}, "abc"}, {{{1, 'a'}, {3, 'b'}, {2, 'c'}}, "acb"},
        {{{2, 'a'}, {1, 'b'}, {3, 'c'}}, "bac"}, {{{2, 'a'}, {3, 'b'}, {1, 'c'}}, "cab"},
        {{{3, 'a'}, {1, 'b'}, {2, 'c'}}, "bca"}, {{{3, 'a'}, {2, 'b'}, {1, 'c'}}, "cba"},
        // Corners on one row keep the order they came in.
        {{{5, 'a'}, {5, 'b'}, {1, 'c'}}, "cab"}, {{{5, 'a'}, {1, 'b'}, {5, 'c'}}, "bac"},
        {{{1, 'a'}, {5, 'b'}, {5, 'c'}}, "abc"}, {{{4, 'a'}, {4, 'b'}, {4, 'c'}}, "abc"},
        {{{-3, 'a'}, {-7, 'b'}, {-3, 'c'}}, "bac"},
    };
    for (const SortCase& s : cases) {
        Tagged a = s.in[0], b = s.in[1], c = s.in[2];
        SortByRow(a, b, c);
        EXPECT_EQ(std::string() + a.tag + b.tag + c.tag, s.order);
    }
}

TEST(EdgeSteps, RoundAsTheirFormatsSay)
{
    EXPECT_EQ(ReciprocalStep(-6, 5, 65536, 6), -1229);  // floor(-1228.78): the shift rounds down
    EXPECT_EQ(ReciprocalStep(6, 5, 65536, 6), 1228);
    EXPECT_EQ(ReciprocalStep(65535, 1, 65536, 6), 67107840);  // needs the 64-bit product
    EXPECT_EQ(ReciprocalStep(-65535, 1, 32768, 7), -16776960);
    EXPECT_EQ(TruncatedStep(-6, 256, 5), -307);  // toward zero
    EXPECT_EQ(TruncatedStep(65535, 1024, 3), 22369280);
}

#if defined(__SSE2__)
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The SSE groups and their portable twins pass the same lanes and write the same bits, for
// equal, nearer and farther entries, signed zeros and NaN.
TEST(DepthGroup4, SseAndPortableTwinsAgree)
{
    uint32_t state = 99;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 6000.1f};
    for (int round = 0; round < 500; ++round) {
        int32_t z = int32_t(next() % 2001) - 1000, dz = int32_t(next() % 201) - 100;
        int32_t entries[4];
        for (int32_t& e : entries) e = int32_t(next() % 4) == 0 ? z : int32_t(next() % 2001) - 1000;
        int32_t depthsA[4], depthsB[4];
        uint32_t pixelsA[4] = {1, 1, 1, 1}, pixelsB[4] = {1, 1, 1, 1};
        std::memcpy(depthsA, entries, sizeof entries);
        std::memcpy(depthsB, entries, sizeof entries);
        raster_sse::DepthGroup4(pixelsA, depthsA, raster_sse::Add4(raster_sse::Ramp4(z, dz), dz), 9);
        raster_portable::DepthGroup4(pixelsB, depthsB, raster_portable::Add4(raster_portable::Ramp4(z, dz), dz), 9);
        ASSERT_EQ(std::memcmp(depthsA, depthsB, sizeof depthsA), 0) << round;
        ASSERT_EQ(std::memcmp(pixelsA, pixelsB, sizeof pixelsA), 0) << round;

        float fz = float(int32_t(next() % 20001) - 10000) / 7.0f, fdz = float(int32_t(next() % 2001) - 1000) / 13.0f;
        if (round % 10 == 0) fz = specials[round / 10 % 6];
        float fentries[4];
        for (float& e : fentries) e = next() % 5 == 0 ? specials[next() % 6] : fz + float(int32_t(next() % 9) - 4) * fdz;
        float fdepthsA[4], fdepthsB[4];
        uint32_t fpixelsA[4] = {1, 1, 1, 1}, fpixelsB[4] = {1, 1, 1, 1};
        std::memcpy(fdepthsA, fentries, sizeof fentries);
        std::memcpy(fdepthsB, fentries, sizeof fentries);
        raster_sse::Depth4f laneA = raster_sse::Add4(raster_sse::Ramp4(fz, fdz), 4.0f * fdz);
        raster_portable::Depth4f laneB = raster_portable::Add4(raster_portable::Ramp4(fz, fdz), 4.0f * fdz);
        for (int i = 0; i < 4; ++i) ASSERT_EQ(Bits(raster_sse::Lane(laneA, i)), Bits(raster_portable::Lane(laneB, i)));
        raster_sse::DepthGroup4(fpixelsA, fdepthsA, laneA, 9);
        raster_portable::DepthGroup4(fpixelsB, fdepthsB, laneB, 9);
        ASSERT_EQ(std::memcmp(fdepthsA, fdepthsB, sizeof fdepthsA), 0) << round;
        ASSERT_EQ(std::memcmp(fpixelsA, fpixelsB, sizeof fpixelsA), 0) << round;
    }
}
#endif

}  // namespace
