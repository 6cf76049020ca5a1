// The pixel lane packs: every operation and every rule written over them gives the same bits on every width, and the stated cases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "pixel_lane_ops.h"
#include "raster/lit_pixels.h"
#include "raster/pixel_lanes.h"
#include "raster/pixel_lanes_rules.h"
#include "scene/textures.h"

#if defined(QUORVANE_SSE_LANES)
// In pixel_lanes_avx2_ops.cpp, built for AVX2.
int Avx2LaneOpCount();
const char* Avx2LaneOpName(int op);
// Writes LANE_INPUTS words for each operation, so out must hold Avx2LaneOpCount() * LANE_INPUTS
// words, laid out row by row as LaneOps::RunAll does.
void RunAvx2LaneOps(const LaneInputs& in, uint32_t* out);
#endif

namespace {

using Portable = pixel_portable::Lanes;

// Edge values first, every pair of them, then random values of every magnitude.
std::unique_ptr<LaneInputs> MakeInputs()
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min(), huge = std::numeric_limits<float>::max();
    // The large values sit at the limits of int32_t: 2147483520 is the greatest float below 2^31,
    // and -2147483904 is the first float below -2^31. With 24 values here, the pairs take the
    // first 576 elements.
    const float floats[] = {0.0f,     -0.0f, nan,    -nan,          inf,           -inf,           0.5f,
                            1.5f,     2.5f,  -2.5f,  -0.5f,         1.0f,          -1.0f,          255.5f,
                            65535.5f, tiny,  huge,   2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f,
                            1e-30f,   3e9f,  510.99f};
    const int32_t wrapped = int32_t(0x80FF7F01), bytes = int32_t(0xFEFEFEFE);
    // Sixteen values, so their pairs take the first 256 elements. Several have bytes at 0x00,
    // 0x01, 0x7F, 0x80 or 0xFF, where the bytewise operations saturate or carry.
    const int32_t ints[] = {0,         1,         -1,         255,     256,   -256,       65535,      65536 * 255,
                            INT32_MAX, INT32_MIN, 0x7FFFFF00, wrapped, bytes, 0x01010101, 0x00FF00FF, -65536 * 300};
    auto inputs = std::make_unique<LaneInputs>();
    std::mt19937 random(19);
    const int nf = int(std::size(floats)), ni = int(std::size(ints));
    for (int e = 0; e < LANE_INPUTS; ++e) {
        if (e < nf * nf) {
            // Quotient and remainder walk through all ordered pairs: with 24 floats, element 26
            // gets a = floats[1] and b = floats[2]. Both orders matter because Min, Max and the
            // comparisons are not symmetric for NaN and signed zero.
            inputs->a[e] = floats[e / nf];
            inputs->b[e] = floats[e % nf];
        } else {
            auto any = [&] {
                // Lies between -50 and about 50.3; ldexp then scales it by a power of two from
                // 2^-40 to 2^39.
                const float mantissa = float(random() % 100000) / 997.0f - 50.0f;
                return std::ldexp(mantissa, int(random() % 80) - 40);
            };
            inputs->a[e] = any();
            inputs->b[e] = e % 3 == 0 ? inputs->a[e] : any();  // ties of comparisons come up too
        }
        inputs->i[e] = e < ni * ni ? ints[e / ni] : int32_t(random());
        inputs->j[e] = e < ni * ni ? ints[e % ni] : e % 5 == 0 ? inputs->i[e] : int32_t(random());
        // Every fourth byte is zero and so is about a third of the others, so roughly half are
        // zero and ZeroByteMask sees mixed packs.
        inputs->bytes[e] = uint8_t(e % 4 == 0 ? 0 : random() % 3 == 0 ? 0 : random());
    }
    // The multiplier is odd, so multiplying modulo 2^32 maps different k to different words; a
    // Gather that reads the wrong entry gives a wrong word.
    for (uint32_t k = 0; k < 256; ++k) inputs->table[k] = k * 2654435761u;
    return inputs;
}

// Results are indexed op * LANE_INPUTS + element whatever the width of L, which lets the arrays of
// two packs be compared word for word.
template <class L>
std::vector<uint32_t> RunOps(const LaneInputs& in)
{
    std::vector<uint32_t> out(size_t(LaneOps<L>::COUNT) * LANE_INPUTS);
    LaneOps<L>::RunAll(in, out.data());
    return out;
}

#if defined(QUORVANE_SSE_LANES)
// Which NaN an operation yields depends on operand order, which the compiler may swap in the
// portable pack; every NaN counts as the same value (none reaches a picture but as a NaN).
uint32_t FloatBits(uint32_t word)
{
    const float f = std::bit_cast<float>(word);
    // Only a NaN differs from itself. Other words pass unchanged, so +0 and -0 still count as
    // different results.
    return f != f ? 0x7FC00000u : word;
}

// Both arrays must have the portable table's row order and size. A failed ASSERT returns from this
// function only, so the calling test goes on to its next check.
void ExpectSameResults(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& got, const LaneInputs& in,
                       const char* width)
{
    for (int op = 0; op < LaneOps<Portable>::COUNT; ++op) {
        const auto& row = LaneOps<Portable>::OPS[op];
        for (int e = 0; e < LANE_INPUTS; ++e) {
            const size_t at = size_t(op) * LANE_INPUTS + size_t(e);
            // Integer rows are compared as they are: -1 is the word 0xFFFFFFFF, a NaN pattern, and
            // folding it would make it equal to other integers with such patterns.
            const uint32_t want = row.result == LANE_FLOAT ? FloatBits(expected[at]) : expected[at];
            const uint32_t have = row.result == LANE_FLOAT ? FloatBits(got[at]) : got[at];
            ASSERT_EQ(have, want) << width << " " << row.name << " of a " << in.a[e] << ", b " << in.b[e] << ", i "
                                  << in.i[e] << ", j " << in.j[e] << " (element " << e << ")";
        }
    }
}
#endif

TEST(PixelLanes, EveryOperationGivesThePortableBitsOnEveryWidth)
{
    const std::unique_ptr<LaneInputs> in = MakeInputs();
    // The portable results are the reference for every other width.
    const std::vector<uint32_t> portable = RunOps<Portable>(*in);
#if defined(QUORVANE_SSE_LANES)
    ExpectSameResults(portable, RunOps<pixel_sse::Lanes>(*in), *in, "SSE");
    // Must hold before the names are read, since the loop indexes the AVX2 table with the portable
    // count; it also makes the buffer sized from the portable results fit below.
    ASSERT_EQ(Avx2LaneOpCount(), LaneOps<Portable>::COUNT);
    // Rows are matched by index alone, so equal names in equal places show that both tables list
    // the operations in the same order.
    for (int op = 0; op < LaneOps<Portable>::COUNT; ++op)
        ASSERT_STREQ(Avx2LaneOpName(op), LaneOps<Portable>::OPS[op].name);
    // AVX2 instructions fault on a processor that lacks them, so the operations run only where the
    // path is available.
    if (PixelPathAvailable(PixelPath::AVX2)) {
        std::vector<uint32_t> avx2(portable.size());
        RunAvx2LaneOps(*in, avx2.data());
        ExpectSameResults(portable, avx2, *in, "AVX2");
    }
#endif
}

// The rules as stated, on the portable pack (which every width matches).
TEST(PixelLanes, RoundingNaNAndSaturationAsStated)
{
    using P = Portable;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Rounding takes ties to the even integer, so 1.5 and 2.5 both give 2, while truncation drops
    // the fraction. NaN, infinities and values outside int32_t give INT32_MIN; -2147483648 gives
    // the same word as its true value.
    const struct {
        float value;
        int32_t rounded, truncated;
    } conversions[] = {
        {0.5f, 0, 0},
        {1.5f, 2, 1},
        {2.5f, 2, 2},
        {-2.5f, -2, -2},
        {-0.5f, 0, 0},
        {-0.0f, 0, 0},
        {nan, INT32_MIN, INT32_MIN},
        {inf, INT32_MIN, INT32_MIN},
        {-inf, INT32_MIN, INT32_MIN},
        {2147483648.0f, INT32_MIN, INT32_MIN},
        {-2147483648.0f, INT32_MIN, INT32_MIN},
        {2147483520.0f, 2147483520, 2147483520},
    };
    for (const auto& c : conversions) {
        EXPECT_EQ(P::Round(c.value), c.rounded) << c.value;
        EXPECT_EQ(P::Truncate(c.value), c.truncated) << c.value;
    }
    // A NaN first takes the second operand; min(-0, +0) is +0, max(+0, -0) is -0.
    EXPECT_EQ(P::Min(nan, 3.0f), 3.0f);
    // The results are those of a < b ? a : b, where a comparison with NaN is false and the second
    // operand is taken. EXPECT_EQ would fail here because NaN is unequal to itself.
    EXPECT_TRUE(std::isnan(P::Min(3.0f, nan)));
    EXPECT_EQ(P::Max(nan, 3.0f), 3.0f);
    // The two zeros compare equal, so only the sign bit tells which operand came back.
    EXPECT_FALSE(std::signbit(P::Min(-0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(P::Max(0.0f, -0.0f)));
    EXPECT_FALSE(P::Less(nan, 1.0f) || P::LessEqual(1.0f, nan));
    EXPECT_EQ(P::ClampToByte(-1), 0);
    EXPECT_EQ(P::ClampToByte(INT32_MAX), 255);
    // From the top byte: F0 + 20 and 80 + 80 pass FF and stop there, 7F + 80 is exactly FF, and 01
    // + 01 is 02. No carry reaches the neighbouring byte.
    EXPECT_EQ(uint32_t(P::AddSaturateBytes(int32_t(0xF0807F01), int32_t(0x20808001))), 0xFFFFFF02u);
    // From the top byte: 10 - 20 stops at 0, 80 - 00 stays 80, and 7F - 80 and 01 - 02 stop at 0
    // without borrowing from the byte above.
    EXPECT_EQ(uint32_t(P::SubSaturateBytes(int32_t(0x10807F01), int32_t(0x20008002))), 0x00800000u);
    // Halves round up: the average of 00 and 01 is 01. The other bytes are equal in both operands
    // and stay as they are.
    EXPECT_EQ(uint32_t(P::AverageBytes(int32_t(0xFF000102), int32_t(0xFF010102))), 0xFF010102u);
}

// The operations that move values between lanes, on each width, against their definitions.
template <class L>
void CheckLaneMoves(const char* width)
{
    // Adds the width to the messages of the checks below that do not print it themselves.
    SCOPED_TRACE(width);
    constexpr int W = L::WIDTH;
    alignas(32) float a[W], below[W], out[W];
    for (int k = 0; k < W; ++k) {
        // All values in a and below differ, so a lane taken from the wrong place or the wrong pack
        // shows up.
        a[k] = float(k + 1);
        below[k] = float(-k - 1);
    }
    // Each lane moves up by one and lane 0 takes the last lane of below. For four lanes, 1 2 3 4
    // over -1 -2 -3 -4 becomes -4 1 2 3.
    L::Store(out, L::ShiftUp(L::Load(a), L::Load(below)));
    for (int k = 0; k < W; ++k) EXPECT_EQ(out[k], k == 0 ? below[W - 1] : a[k - 1]) << "ShiftUp lane " << k;
    alignas(32) uint32_t ramp[W];
    // Starts just under INT32_MAX so that lane 1 already wraps, to 0x80000001. The expected values
    // are summed as unsigned because signed overflow is undefined.
    L::StoreI(ramp, L::RampI(INT32_MAX - 1, 3));
    for (int k = 0; k < W; ++k) EXPECT_EQ(ramp[k], uint32_t(INT32_MAX - 1) + uint32_t(3 * k)) << "RampI lane " << k;
    EXPECT_EQ(L::FirstI(L::RampI(-7, 3)), -7);
    alignas(32) int32_t channels[W];
    // Lane 0 is above the byte range and lane 1 below it, so packing has to clamp: four lanes 300,
    // -5, 34, 51 give 0x332200FF, lane 0 in the lowest byte.
    for (int k = 0; k < W; ++k) channels[k] = k == 0 ? 300 : k == 1 ? -5 : 17 * k;
    // One byte per lane fits a 32-bit word for at most four lanes. For a wider pack the branch is
    // not instantiated, so such a pack need not have PackLaneBytes.
    if constexpr (W <= 4) {
        uint32_t bytes = 0;
        for (int k = 0; k < W; ++k)
            bytes |= uint32_t(channels[k] > 255 ? 255 : channels[k] < 0 ? 0 : channels[k]) << 8 * k;
        EXPECT_EQ(L::PackLaneBytes(L::LoadI(channels)), bytes);
    }
    uint32_t mask = 0;
    for (int k = 0; k < W; ++k) mask |= uint32_t(k % 3 == 0) << k;
    for (int k = 0; k < W; ++k) a[k] = k % 3 == 0 ? 0.0f : 2.0f;
    // The whole word is compared, so bits beyond the pack's lanes must be zero. For four lanes, 0
    // and 3 hold and the mask is 9.
    EXPECT_EQ(L::MaskBits(L::Less(L::Load(a), L::Splat(1.0f))), mask);
}

template <class C>
void CheckTranspose(const char* width)
{
    constexpr int W = C::WIDTH;
    alignas(32) float m[W][W];
    typename C::F rows[W];
    for (int r = 0; r < W; ++r) {
        // The value spells its place: 12 is row 1, column 2, and must end up in row 2, column 1.
        for (int c = 0; c < W; ++c) m[r][c] = float(r * 10 + c);
        rows[r] = C::Load(m[r]);
    }
    // Works in place on rows; m keeps the original values and serves as the reference.
    C::Transpose(rows);
    for (int r = 0; r < W; ++r) {
        alignas(32) float got[W];
        C::Store(got, rows[r]);
        for (int c = 0; c < W; ++c) EXPECT_EQ(got[c], m[c][r]) << width << " row " << r << " column " << c;
    }
}

TEST(PixelLanes, LaneMovesAsDefinedOnEveryWidth)
{
    CheckLaneMoves<Portable>("portable");
    CheckTranspose<Portable>("portable");
#if defined(QUORVANE_SSE_LANES)
    CheckLaneMoves<pixel_sse::Lanes>("SSE");
    CheckTranspose<pixel_sse::Lanes>("SSE");
#endif
}

// ---- The rules written over the packs ----

struct Random {
    // The fixed start makes every run repeat the same sequence, and a new Random in each width's
    // check gives all widths the same inputs.
    uint32_t state = 12345;
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped; 24
        // bits remain and the top byte is zero.
        return state >> 8;
    }
    // Both ends belong to the range. hi must not be below lo, and hi - lo + 1 must fit int32_t. As
    // Next has 24 bits, no result lies more than 2^24 - 1 above lo.
    int32_t Between(int32_t lo, int32_t hi) { return lo + int32_t(Next() % uint32_t(hi - lo + 1)); }
};

// The widths the rules built for the baseline run on.
template <class Check>
void OnEveryBaselineWidth(Check check)
{
    // The pack object only carries its type, from which a check's lambda deduces L. The portable
    // pack comes first, which FadeBlocksGiveTheSameBitsOnEveryWidth relies on for its reference.
    check(Portable{}, "portable");
#if defined(QUORVANE_SSE_LANES)
    check(pixel_sse::Lanes{}, "SSE");
#endif
}

// One pixel at a time, as the spans were first written: the references for the packs.
void MappedOneByOne(uint32_t* pixels, int32_t* depths, int32_t count, const int32_t (&at)[3], const int32_t (&step)[3],
                    const uint32_t* map)
{
    int32_t z = at[0], u = at[1], v = at[2];
    for (int32_t i = 0; i < count; ++i) {
        // Strictly nearer: a pixel at the stored depth leaves both the depth and the colour alone.
        if (z < depths[i]) {
            depths[i] = z;
            // The shift drops eight fraction bits and keeps the sign, so a coordinate just below
            // zero becomes -1 and not 0 before it is wrapped. The row coordinate v comes first.
            pixels[i] = map[WrappedTexelIndex(v >> 8, u >> 8)];
        }
        // All three advance whether or not the pixel passed. The sums go through uint32_t so that
        // they wrap instead of overflowing a signed integer.
        z = int32_t(uint32_t(z) + uint32_t(step[0]));
        u = int32_t(uint32_t(u) + uint32_t(step[1]));
        v = int32_t(uint32_t(v) + uint32_t(step[2]));
    }
}
uint32_t ClampedByte(int32_t c) { return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c); }
void GouraudOneByOne(uint32_t* pixels, int32_t* depths, int32_t count, const int32_t (&at)[4], const int32_t (&step)[4])
{
    int32_t value[4] = {at[0], at[1], at[2], at[3]};
    for (int32_t i = 0; i < count; ++i) {
        if (value[0] < depths[i]) {
            depths[i] = value[0];
            // Each channel is clamped after its fraction is shifted out and before it is packed,
            // so an overlarge red cannot spill into the top byte nor a negative blue into green.
            pixels[i] = ClampedByte(value[GOURAUD_RED] >> 8) << 16 | ClampedByte(value[GOURAUD_GREEN] >> 8) << 8 |
                ClampedByte(value[GOURAUD_BLUE] >> 8);
        }
        for (int k = 0; k < 4; ++k) value[k] = int32_t(uint32_t(value[k]) + uint32_t(step[k]));
    }
}

// A row of a few spans' worth of entries: depths around the span's own, so that some lanes of a
// pack pass and others fail, with runs where all pass or none do.
struct Row {
    std::vector<uint32_t> pixels;
    std::vector<int32_t> depths;
    // Compares colours and depths alike, so a span that writes the right colour but the wrong
    // depth still fails.
    bool operator==(const Row&) const = default;
};
Row RandomRow(Random& random, int32_t count, int32_t z, int32_t dz)
{
    Row row{std::vector<uint32_t>(size_t(count)), std::vector<int32_t>(size_t(count))};
    // Pattern 0 puts every entry behind the span, so all pixels pass; 1 puts every entry at or
    // before it, so none do; 2 and 3 decide for each pixel.
    const int32_t pattern = random.Between(0, 3);
    for (int32_t i = 0; i < count; ++i) {
        row.pixels[size_t(i)] = random.Next();
        const int32_t here = z + i * dz;
        const bool nearer = pattern == 0 ? false : pattern == 1 ? true : (random.Next() & 1) != 0;
        // An offset of 0 on the nearer side gives an equal depth, which must fail the test; the
        // farther side starts at 1 and so passes.
        row.depths[size_t(i)] = nearer ? here - random.Between(0, 300) : here + random.Between(1, 300);
    }
    return row;
}

// Spans of every length up to 37 (no pack, packs with every tail), with steps of both signs, map
// coordinates that leave the map on either side so the wrapped index is exercised, and channels
// that climb out of the byte range and fall below zero.
TEST(PixelLaneRules, DepthTestedSpansGiveWhatOnePixelAtATimeGives)
{
    std::vector<uint32_t> map(TEXTURE_TEXEL_COUNT);
    // Each texel tells its index. Its top byte is 0xA0 while RandomRow's colours have a zero top
    // byte, so a texel cannot be mistaken for an untouched pixel.
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) map[i] = 0xA0000000u | i;
    OnEveryBaselineWidth([&]<class L>(L, const char* width) {
        Random random;
        for (int run = 0; run < 3000; ++run) {
            const int32_t count = random.Between(0, 37);
            const int32_t z = random.Between(-(1 << 23), 1 << 23), dz = random.Between(-5000, 5000);
            // In whole texels this runs from about -78 to 585, past both sides of a 512-texel map
            // even before stepping.
            const int32_t u = random.Between(-20000, 150000), du = random.Between(-20000, 20000);
            const int32_t v = random.Between(-20000, 150000), dv = random.Between(-20000, 20000);
            const Row start = RandomRow(random, count, z, dz);
            const int32_t mappedAt[3] = {z, u, v}, mappedStep[3] = {dz, du, dv};
            Row expected = start, got = start;
            MappedOneByOne(expected.pixels.data(), expected.depths.data(), count, mappedAt, mappedStep, map.data());
            DepthTestedSpan<L>(got.pixels.data(), got.depths.data(), count, mappedAt, mappedStep,
                               MappedTexel{map.data()});
            ASSERT_TRUE(got == expected) << "mapped, " << width << ", run " << run << ", " << count << " pixels";

            // Shifted down by 8 this is about -274 to 273, so channels start on either side of the
            // byte range as well as inside it.
            auto channel = [&] { return random.Between(-70000, 70000); };
            const int32_t gouraudAt[4] = {z, channel(), channel(), channel()};
            const int32_t gouraudStep[4] = {dz, channel() / 64, channel() / 64, channel() / 64};
            // The mapped span has changed both rows, so both go back to the same start.
            expected = got = start;
            GouraudOneByOne(expected.pixels.data(), expected.depths.data(), count, gouraudAt, gouraudStep);
            GouraudSpanPixels<L>(got.pixels.data(), got.depths.data(), count, gouraudAt, gouraudStep);
            ASSERT_TRUE(got == expected) << "Gouraud, " << width << ", run " << run << ", " << count << " pixels";
        }
    });
}

// Spans of every length up to 13 with depth entries nearer, equal and farther, signed zeros and
// NaN among the depths and the entries, against the groups of four formed one pixel at a time.
TEST(PixelLaneRules, FloatDepthGroupsGiveWhatTheirGroupsOfFourGive)
{
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 6000.1f};
    OnEveryBaselineWidth([&]<class L>(L, const char* width) {
        Random random;
        for (int run = 0; run < 2000; ++run) {
            const int32_t count = random.Between(0, 13);
            // Sevenths and thirteenths are mostly inexact in binary, so adding the steps in
            // another order would show as a different last bit.
            float z = float(random.Between(-10000, 10000)) / 7.0f;
            const float dz = float(random.Between(-1000, 1000)) / 13.0f;
            // Every tenth run starts at a special value, taken in turn: run 40 starts at NaN,
            // where no pixel can pass.
            if (run % 10 == 0) z = specials[run / 10 % 6];
            std::vector<float> depths(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                depths[size_t(i)] =
                    random.Next() % 5 == 0 ? specials[random.Next() % 6] : z + float(random.Between(-4, 4)) * dz;
            std::vector<uint32_t> pixels(static_cast<size_t>(count), 1u), expectedPixels = pixels;
            std::vector<float> expectedDepths = depths;
            for (int32_t i = 0; i < count; ++i) {
                // Lane i % 4 of group i / 4: a tail pixel lies in the group after the last whole one.
                float zi = z + dz * float(i % 4);
                // The step between groups is added once per group, because repeated rounding can
                // differ from z + i * dz. Pixel 9 is lane 1 of group 2: z + dz, then 4 * dz added
                // twice.
                for (int32_t g = 0; g < i / 4; ++g) zi = zi + 4.0f * dz;
                // False when either side is NaN, so a NaN depth draws nothing and a NaN entry is
                // never replaced; -0 does not pass against +0 either.
                if (zi < expectedDepths[size_t(i)]) {
                    expectedDepths[size_t(i)] = zi;
                    expectedPixels[size_t(i)] = 9;
                }
            }
            FloatDepthGroups<L>(pixels.data(), depths.data(), count, z, dz, 9);
            ASSERT_EQ(pixels, expectedPixels) << width << ", run " << run;
            // Compared as bits, since NaN entries would never compare equal as floats and a
            // changed sign of zero would go unnoticed.
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(depths[size_t(i)]),
                          std::bit_cast<uint32_t>(expectedDepths[size_t(i)]))
                    << width << ", run " << run << ", pixel " << i;
        }
    });
}

TEST(PixelLaneRules, GouraudChannelsClampEachToAByte)
{
    // 200 * 256 + 255 is 200 and a fraction, so red is 0xC8. The green of 40000 would turn
    // negative if cut to a signed 16-bit lane before clamping, and would come out black instead of
    // 255.
    const struct {
        const char* name;
        int32_t red, green, blue;  // 24.8 accumulators
        uint32_t pixel;
    } cases[] = {
        {"whole parts, fractions dropped", 200 * 256 + 255, 7 * 256, 1 * 256 + 128, 0x00C80701},
        {"negative is black, not a wrapped byte", -1, -256 * 300, INT32_MIN, 0x00000000},
        {"past 255 saturates, also past 16 bits", 256 * 256, 40000 * 256, INT32_MAX, 0x00FFFFFF},
        {"the edges of the range", 255 * 256 + 255, 0, 255 * 256, 0x00FF00FF},
    };
    OnEveryBaselineWidth([&]<class L>(L, const char* width) {
        for (const auto& c : cases) {
            // Listed as depth, blue, green, red, which must agree with the GOURAUD_ indices. Depth
            // 0 passes against the far entry, and the steps do not matter for a single pixel.
            const int32_t at[4] = {0, c.blue, c.green, c.red}, step[4] = {};
            uint32_t pixel = 0x12345678;
            int32_t depth = FIXED_DEPTH_FAR;
            GouraudSpanPixels<L>(&pixel, &depth, 1, at, step);
            EXPECT_EQ(pixel, c.pixel) << width << ", " << c.name;
        }
    });
}

// Runs of every length up to a few packs, at every alignment, in place and not, over stencils
// marked in runs and at random (bytes other than 0 and 1 included).
TEST(PixelLaneRules, DarkeningOfTheMarkedPixelsIsBytewiseAndInPlaceToo)
{
    // Each byte stops at zero by itself: 0x10 less 0x20 gives 0 and takes nothing from the byte
    // above.
    auto subtract = [](uint32_t pixel, uint32_t darkening) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t p = (pixel >> shift) & 0xFF, d = (darkening >> shift) & 0xFF;
            out |= (p > d ? p - d : 0u) << shift;
        }
        return out;
    };
    OnEveryBaselineWidth([&]<class L>(L, const char* width) {
        std::mt19937 random(9);
        for (int i = 0; i < 2000; ++i) {
            // Count may be 0, and the offset moves the start of pixels and stencil together by up
            // to 15 elements.
            const size_t count = random() % 70, offset = random() % 16;
            std::vector<uint32_t> pixels(count + offset);
            std::vector<uint8_t> stencil(pixels.size());
            const uint32_t run = random() % 3;
            for (size_t k = 0; k < pixels.size(); ++k) {
                pixels[k] = random();
                // For run 1 the marks alternate in stretches of 11 pixels, for run 2 in stretches
                // of 18, long enough for whole packs to be marked or unmarked.
                stencil[k] = run == 0 ? uint8_t(random() % 3) : uint8_t((k / (4 + run * 7)) % 2);
            }
            const uint32_t darkening = random();
            std::vector<uint32_t> expected(pixels.size()), apart(pixels.size());
            // Worked out before the calls, since the in-place one overwrites the source pixels.
            for (size_t k = 0; k < pixels.size(); ++k)
                expected[k] = stencil[k] != 0 ? subtract(pixels[k], darkening) : pixels[k];
            // The separate destination goes first, while pixels still holds the original colours.
            DarkenMarked<L>(pixels.data() + offset, apart.data() + offset, stencil.data() + offset, count, darkening);
            DarkenMarked<L>(pixels.data() + offset, pixels.data() + offset, stencil.data() + offset, count, darkening);
            for (size_t k = offset; k < pixels.size(); ++k) {
                ASSERT_EQ(pixels[k], expected[k]) << width << ", in place, count " << count << " offset " << offset;
                ASSERT_EQ(apart[k], expected[k]) << width << ", count " << count << " offset " << offset;
            }
        }
    });
}

// The insertion as first written: z before the first depth greater than it, the farthest off.
void InsertOneByOne(float* s, float z)
{
    // The negated test steps past equal depths, so z lands after its equals, and past everything
    // when z is NaN, which leaves k at 4 and the list unchanged.
    int k = 0;
    while (k < 4 && !(z < s[k])) ++k;
    // Runs from the end so that no entry is overwritten before it is copied: 1.5 into 1 2 3 4
    // gives 1 1.5 2 3.
    for (int j = 3; j > k; --j) s[j] = s[j - 1];
    if (k < 4) s[k] = z;
}

TEST(PixelLaneRules, NearestDepthsInsertAscendingAndMatchTheWindow)
{
    OnEveryBaselineWidth([&]<class L>(L, const char* width) {
        std::mt19937 random(3);
        std::uniform_int_distribution<int> depth(-1, 12);
        const float far = FLOAT_DEPTH_FAR;
        for (int trial = 0; trial < 500; ++trial) {
            alignas(16) float expected[4] = {far, far, far, far}, got[4] = {far, far, far, far};
            // Eight insertions into four places, so later ones have to push entries off the end.
            for (int i = 0; i < 8; ++i) {
                // Whole and half depths, so equal depths and the window's ends come up often; now
                // and then a signed zero or a NaN.
                const int d = depth(random);
                // The 0.55 spacing is half the window's 1.1, so entries two steps away fall on its
                // edges.
                const float z = d < 0 ? (i % 2 ? -0.0f : std::numeric_limits<float>::quiet_NaN()) : float(d) * 0.55f;
                uint32_t bits = 0;
                // The window is open below and closed above, and bit k stands for place k. A NaN z
                // matches nothing.
                for (int k = 0; k < 4; ++k) bits |= uint32_t(z - 1.1f < expected[k] && expected[k] <= z + 1.1f) << k;
                // Asked before z is inserted, or z would match itself. got may stand in for
                // expected because the previous round checked them bit for bit.
                ASSERT_EQ(NearestMatches<L>(got, z, 1.1f), bits) << width;
                InsertOneByOne(expected, z);
                InsertNearest<L>(got, z);
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(std::bit_cast<uint32_t>(got[k]), std::bit_cast<uint32_t>(expected[k]))
                        << width << ", trial " << trial << ", place " << k;
            }
        }
    });
}

TEST(PixelLaneRules, FadeBlocksGiveTheSameBitsOnEveryWidth)
{
    std::mt19937 random(11);
    for (const auto& size : {std::pair{8, 5}, std::pair{64, 33}, std::pair{124, 40}}) {
        const int w = size.first, h = size.second;
        std::vector<uint32_t> start(size_t(w) * h);
        for (uint32_t& p : start) p = uint32_t(random());
        std::vector<uint32_t> expected;
        OnEveryBaselineWidth([&]<class L>(L, const char* width) {
            std::vector<uint32_t> frame = start;
            // Each pass fades the result of the one before, so a small difference between widths
            // is carried on into the final frame.
            for (int pass = 0; pass < 3; ++pass) FadeBlocks<L>(frame.data(), w, h);
            // The first width to run supplies the reference, so this checks that the widths agree,
            // not what a faded pixel should be.
            if (expected.empty())
                expected = frame;
            else
                ASSERT_EQ(frame, expected) << width << ", " << w << "x" << h;
        });
    }
}

}  // namespace
