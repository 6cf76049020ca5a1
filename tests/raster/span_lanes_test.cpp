// The four-pixel mapped span: the SSE lane pack and its portable twin give the same bits, and both give what one pixel at a time gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/span_lanes.h"

namespace {

// One pixel at a time, as the span was first written: the reference for the groups.
void MappedOneByOne(uint32_t* pixels, int32_t* depths, int32_t count, int32_t z, int32_t dz, int32_t u, int32_t du,
                    int32_t v, int32_t dv, const uint32_t* map)
{
    for (int32_t i = 0; i < count; ++i) {
        if (z < depths[i]) {
            depths[i] = z;
            pixels[i] = map[WrappedTexelIndex(v >> 8, u >> 8)];
        }
        z += dz;
        u += du;
        v += dv;
    }
}

struct Random {
    uint32_t state = 12345;
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int32_t Between(int32_t lo, int32_t hi) { return lo + int32_t(Next() % uint32_t(hi - lo + 1)); }
};

// A row of a few spans' worth of entries: depths around the span's own, so that some lanes of a
// group pass and others fail, with runs where all pass or none do.
struct Row {
    std::vector<uint32_t> pixels;
    std::vector<int32_t> depths;
    bool operator==(const Row&) const = default;
};
Row RandomRow(Random& random, int32_t count, int32_t z, int32_t dz)
{
    Row row{std::vector<uint32_t>(size_t(count)), std::vector<int32_t>(size_t(count))};
    const int32_t pattern = random.Between(0, 3);
    for (int32_t i = 0; i < count; ++i) {
        row.pixels[size_t(i)] = random.Next();
        const int32_t here = z + i * dz;
        const bool nearer = pattern == 0 ? false : pattern == 1 ? true : (random.Next() & 1) != 0;
        row.depths[size_t(i)] = nearer ? here - random.Between(0, 300) : here + random.Between(1, 300);
    }
    return row;
}

std::vector<uint32_t> TexelMap()
{
    std::vector<uint32_t> map(TEXTURE_TEXEL_COUNT);
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) map[i] = 0xA0000000u | i;
    return map;
}

// Spans of every length up to 37 (no group, groups with every tail), with steps of both signs and
// map coordinates that leave the map on either side so the wrapped index is exercised.
TEST(SpanLanes, GroupsOfFourGiveWhatOnePixelAtATimeGives)
{
    Random random;
    const std::vector<uint32_t> map = TexelMap();
    for (int run = 0; run < 3000; ++run) {
        const int32_t count = random.Between(0, 37);
        const int32_t z = random.Between(-(1 << 23), 1 << 23), dz = random.Between(-5000, 5000);
        const int32_t u = random.Between(-20000, 150000), du = random.Between(-20000, 20000);
        const int32_t v = random.Between(-20000, 150000), dv = random.Between(-20000, 20000);
        const Row start = RandomRow(random, count, z, dz);

        Row expected = start, portable = start;
        MappedOneByOne(expected.pixels.data(), expected.depths.data(), count, z, dz, u, du, v, dv, map.data());
        MappedPixels4<span_portable::Lanes4>(portable.pixels.data(), portable.depths.data(), count, z, dz, u, du, v, dv,
                                             map.data());
        ASSERT_TRUE(portable == expected) << "mapped, portable, run " << run << ", " << count << " pixels";
#if defined(__SSE2__)
        Row sseMapped = start;
        MappedPixels4<span_sse::Lanes4>(sseMapped.pixels.data(), sseMapped.depths.data(), count, z, dz, u, du, v, dv,
                                        map.data());
        ASSERT_TRUE(sseMapped == expected) << "mapped, SSE, run " << run << ", " << count << " pixels";
#endif
    }
}

}  // namespace
