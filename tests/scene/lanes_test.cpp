// The four-lane helpers: the SSE path and the portable twin give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "scene/lanes.h"

namespace {

#if defined(QUORVANE_SSE_LANES)

namespace p = lanes_portable;
namespace s = lanes_sse;

struct Quad {
    float v[4];
};

// Which NaN an operation yields depends on operand order, which the compiler may swap in the
// portable twin; every NaN counts as the same value (none reaches a picture).
uint32_t Bits(float f) { return f != f ? 0x7FC00000u : std::bit_cast<uint32_t>(f); }

// Lanes 0 to 2 always; lane 3 too where both twins define it.
void ExpectSameBits(p::Vec4 a, s::Vec4 b, int lanes, const char* what)
{
    for (int i = 0; i < lanes; ++i) EXPECT_EQ(Bits(p::Lane(a, i)), Bits(s::Lane(b, i))) << what << " lane " << i;
}

std::vector<Quad> Inputs()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<Quad> q = {
        {{0.0f, -0.0f, 0.0f, 0.0f}},    {{2.5f, 3.5f, -2.5f, 0.5f}},    {{32766.5f, -32767.5f, 32767.4f, 1.0f}},
        {{3e9f, -3e9f, 1e20f, -1e20f}}, {{inf, -inf, nan, 1.0f}},       {{nan, 2.0f, -inf, nan}},
        {{tiny, -tiny, 1e-20f, 7.0f}},  {{1e19f, 3e19f, -2e19f, 0.0f}}, {{-0.5f, -1.5f, 70000.5f, 4.0f}},
    };
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), wide(-40000.0f, 40000.0f);
    for (int i = 0; i < 400; ++i) {
        auto& d = (i & 1) ? wide : unit;
        q.push_back({{d(random), d(random), d(random), d(random)}});
    }
    return q;
}

TEST(Lanes, SseAndPortableTwinsGiveTheSameBits)
{
    const std::vector<Quad> inputs = Inputs();
    const float matrix[9] = {0.3f, -1.7f, 2.25f, 490.0f, -0.001f, 3.0f, 1e-3f, 7.5f, -2.0f};
    const p::Mat3 pm = p::LoadMatrix(matrix);
    const s::Mat3 sm = s::LoadMatrix(matrix);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Quad& x = inputs[i];
        const Quad& y = inputs[(i * 7 + 3) % inputs.size()];
        SCOPED_TRACE(testing::Message() << "input " << i);
        const p::Vec4 pa = p::Load(x.v), pb = p::Load(y.v);
        const s::Vec4 sa = s::Load(x.v), sb = s::Load(y.v);

        ExpectSameBits(p::Add(pa, pb), s::Add(sa, sb), 4, "Add");
        ExpectSameBits(p::Sub(pa, pb), s::Sub(sa, sb), 4, "Sub");
        ExpectSameBits(p::Mul(pa, pb), s::Mul(sa, sb), 4, "Mul");
        ExpectSameBits(p::Transform(pm, pa), s::Transform(sm, sa), 3, "Transform");
        ExpectSameBits(p::Cross3(pa, pb), s::Cross3(sa, sb), 4, "Cross3");
        ExpectSameBits(p::Normalize3Fast(pa), s::Normalize3Fast(sa), 3, "Normalize3Fast");
        EXPECT_EQ(Bits(p::SumSquares3(pa)), Bits(s::SumSquares3(sa)));
        EXPECT_EQ(p::PackRoundedXY(pa), s::PackRoundedXY(sa));
        EXPECT_EQ(p::RoundLaneZ(pa), s::RoundLaneZ(sa));

        Vec3f out[2] = {{}, {9.0f, 9.0f, 9.0f}};
        Vec3f twin[2] = {{}, {9.0f, 9.0f, 9.0f}};
        p::Store3(out[0], pa);
        s::Store3(twin[0], sa);
        EXPECT_EQ(std::memcmp(out, twin, sizeof out), 0) << "Store3 writes x, y, z and nothing after";
    }
}

TEST(Lanes, MatrixRowsAddInTheWrittenOrder)
{
    // (m0*x + m1*y) + m2*z: with x*m0 = 1, y*m1 = 1e8 and z*m2 = -1e8 this order loses the 1,
    // the order m0*x + (m1*y + m2*z) keeps it.
    const float m[9] = {1, 1e8f, -1e8f, 0, 0, 0, 0, 0, 0};
    const Quad v{{1.0f, 1.0f, 1.0f, 0.0f}};
    EXPECT_EQ(p::Lane(p::Transform(p::LoadMatrix(m), p::Load(v.v)), 0), 0.0f);
    EXPECT_EQ(s::Lane(s::Transform(s::LoadMatrix(m), s::Load(v.v)), 0), 0.0f);
    // (x*x + y*y) + z*z likewise: 2^24 + 1 ties to 2^24 and the second 1 is lost again, where
    // x*x + (y*y + z*z) would give 2^24 + 2. The huge fourth lane must not make it infinite.
    const Quad w{{4096.0f, 1.0f, 1.0f, 1e30f}};
    EXPECT_EQ(p::SumSquares3(p::Load(w.v)), 16777216.0f);
    EXPECT_EQ(s::SumSquares3(s::Load(w.v)), 16777216.0f);
}

#else

TEST(Lanes, SseAndPortableTwinsGiveTheSameBits) { GTEST_SKIP() << "no SSE path in this build"; }

#endif

}  // namespace
