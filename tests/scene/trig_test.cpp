// The portable sine, cosine and arc tangent against the C library and their special cases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "render/render.h"
#include "scene/trig.h"

namespace {
// Within a few units in the last place of long double (its epsilon is 2^-63).
::testing::AssertionResult Close(long double a, long double b)
{
    const long double error = std::fabs(a - b);
    if (error <= 8 * 0x1p-63L) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differ by " << double(error);
}
}  // namespace

TEST(PortableTrig, AgreeWithTheLibraryToLongDoublePrecision)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-20.0, 20.0);
    for (int i = 0; i < 20000; ++i) {
        const long double x = angle(random);
        EXPECT_TRUE(Close(PortableSin(x), std::sin(x))) << double(x);
        EXPECT_TRUE(Close(PortableCos(x), std::cos(x))) << double(x);
    }
    std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
    for (int i = 0; i < 20000; ++i) {
        const long double y = coordinate(random), x = coordinate(random);
        EXPECT_TRUE(Close(PortableAtan2(y, x), std::atan2(y, x))) << double(y) << " " << double(x);
    }
}

TEST(PortableTrig, RotationAnglesRoundToTheLibrarysFloats)
{
    // Every angle counter of the rotation gives the float the library's double result rounds to.
    const double step = double(std::bit_cast<float>(ANGLE_STEP_BITS));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(float(PortableSin(step * i)), float(std::sin(step * i))) << i;
        EXPECT_EQ(float(PortableCos(step * i)), float(std::cos(step * i))) << i;
    }
}

TEST(PortableTrig, Atan2SignedZerosAndAxes)
{
    struct Case {
        long double y, x, angle;
    };
    const Case cases[] = {
        {0.0L, 1.0L, 0.0L},
        {-0.0L, 1.0L, -0.0L},
        {0.0L, 0.0L, 0.0L},
        {0.0L, -0.0L, PORTABLE_PI},
        {-0.0L, -1.0L, -PORTABLE_PI},
        {1.0L, 0.0L, PORTABLE_PI / 2},
        {-1.0L, -0.0L, -PORTABLE_PI / 2},
        {1.0L, 1.0L, PORTABLE_PI / 4},
        {1.0L, -1.0L, 3 * PORTABLE_PI / 4},
    };
    for (const Case& c : cases) {
        const long double a = PortableAtan2(c.y, c.x);
        EXPECT_TRUE(Close(a, c.angle)) << double(c.y) << " " << double(c.x);
        EXPECT_EQ(std::signbit(a), std::signbit(c.angle)) << double(c.y) << " " << double(c.x);
    }
    EXPECT_TRUE(std::isnan(PortableSin(INFINITY)));
    EXPECT_TRUE(std::isnan(PortableCos(NAN)));
}
