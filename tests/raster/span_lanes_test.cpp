// The four-pixel integer spans: the SSE lane pack and its portable twin give the same bits, and both give what one pixel at a time gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/span_lanes.h"

namespace {

struct PackCase {
    const char* name;
    int32_t red, green, blue;  // 24.8 accumulators
    uint32_t pixel;
};

const PackCase PACK_CASES[] = {
    {"whole parts, fractions dropped", 200 * 256 + 255, 7 * 256, 1 * 256 + 128, 0x00C80701},
    {"negative is black, not a wrapped byte", -1, -256 * 300, INT32_MIN, 0x00000000},
    {"past 255 saturates, also past 16 bits", 256 * 256, 40000 * 256, INT32_MAX, 0x00FFFFFF},
    {"the edges of the range", 255 * 256 + 255, 0, 255 * 256, 0x00FF00FF},
};

// Each lane of a group is packed on its own.
template <class L>
void ExpectPacks()
{
    for (const PackCase& c : PACK_CASES) {
        const auto pixels = L::PackChannels(L::Ramp(c.blue, 0), L::Ramp(c.green, 0), L::Ramp(c.red, 0));
        for (int k = 0; k < 4; ++k) EXPECT_EQ(uint32_t(L::Lane(pixels, k)), c.pixel) << c.name;
    }
    const auto mixed = L::PackChannels(L::Ramp(-256, 256 * 100), L::Ramp(300 * 256, -256 * 100), L::Ramp(5, 256));
    const uint32_t expected[4] = {0x0000FF00, 0x0001C863, 0x000264C7, 0x000300FF};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(uint32_t(L::Lane(mixed, k)), expected[k]) << k;
}

TEST(SpanLanes, PackClampsEveryChannelOfEveryLaneToAByte)
{
    ExpectPacks<span_portable::Lanes4>();
#if defined(__SSE2__)
    ExpectPacks<span_sse::Lanes4>();
#endif
}

// One pixel at a time, as the spans were first written: the reference for the groups.
uint32_t Clamp(int32_t c) { return uint32_t(c < 0 ? 0 : (c > 255 ? 255 : c)); }
void GouraudOneByOne(uint32_t* pixels, int32_t* depths, int32_t count, int32_t z, int32_t dz, int32_t b, int32_t db,
                     int32_t g, int32_t dg, int32_t r, int32_t dr)
{
    for (int32_t i = 0; i < count; ++i) {
        if (z < depths[i]) {
            depths[i] = z;
            pixels[i] = (Clamp(r >> 8) << 16) | (Clamp(g >> 8) << 8) | Clamp(b >> 8);
        }
        z += dz;
        b += db;
        g += dg;
        r += dr;
    }
}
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

// Spans of every length up to 37 (no group, groups with every tail), with steps of both signs,
// channels that climb out of the byte range and fall below zero, and map coordinates that leave
// the map on either side so the wrapped index is exercised.
TEST(SpanLanes, GroupsOfFourGiveWhatOnePixelAtATimeGives)
{
    Random random;
    const std::vector<uint32_t> map = TexelMap();
    for (int run = 0; run < 3000; ++run) {
        const int32_t count = random.Between(0, 37);
        const int32_t z = random.Between(-(1 << 23), 1 << 23), dz = random.Between(-5000, 5000);
        const int32_t b = random.Between(-40000, 100000), db = random.Between(-9000, 9000);
        const int32_t g = random.Between(-40000, 100000), dg = random.Between(-9000, 9000);
        const int32_t r = random.Between(-40000, 100000), dr = random.Between(-9000, 9000);
        const int32_t u = random.Between(-20000, 150000), du = random.Between(-20000, 20000);
        const int32_t v = random.Between(-20000, 150000), dv = random.Between(-20000, 20000);
        const Row start = RandomRow(random, count, z, dz);

        Row expected = start, portable = start;
        GouraudOneByOne(expected.pixels.data(), expected.depths.data(), count, z, dz, b, db, g, dg, r, dr);
        GouraudPixels4<span_portable::Lanes4>(portable.pixels.data(), portable.depths.data(), count, z, dz, b, db, g,
                                              dg, r, dr);
        ASSERT_TRUE(portable == expected) << "Gouraud, portable, run " << run << ", " << count << " pixels";
#if defined(__SSE2__)
        Row sse = start;
        GouraudPixels4<span_sse::Lanes4>(sse.pixels.data(), sse.depths.data(), count, z, dz, b, db, g, dg, r, dr);
        ASSERT_TRUE(sse == expected) << "Gouraud, SSE, run " << run << ", " << count << " pixels";
#endif

        expected = start;
        portable = start;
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
