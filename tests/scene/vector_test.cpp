// The random generator and the vector helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scene/fill.h"
#include "scene/numbers.h"
#include "scene/random.h"
#include "scene/vector.h"

namespace {

TEST(NextRandom, FirstStepFromZeroAndValuesFromTheState)
{
    randomState = 0;
    // 0x9248 rotated right by 3; 255 * 0x1249 / 65536 = 18.
    EXPECT_EQ(NextRandom(0, 255), 18);
    EXPECT_EQ(randomState, 0x1249);
    // (0x1249 + 0x9248) = 0xA491, rotated right by 3 = 0x3492.
    EXPECT_EQ(NextRandom(-1000, 1000), int16_t(-1000 + (2000 * 0x3492) / 65536));
    EXPECT_EQ(randomState, 0x3492);
}

TEST(NextRandom, StaysInsideItsRangeAndReachesBothEnds)
{
    struct Case {
        int16_t lo, hi, expectedLow, expectedHigh;
    };
    const Case cases[] = {
        {-1000, 1000, -1000, 999},
        {0, 255, 0, 254},
        // hi below lo: the modular span of the fur layers. 5 - k for k = 5 and 4 gives all 0.
        {0, 0, 0, 0},
        {0, 1, 0, 0},
        {0, 2, 0, 1},
        {0, 4, 0, 3},
    };
    for (const Case& c : cases) {
        randomState = 0x83A4;
        int low = 32767, high = -32768;
        for (int i = 0; i < 200000; ++i) {
            const int value = NextRandom(c.lo, c.hi);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        EXPECT_EQ(low, c.expectedLow) << c.lo << ".." << c.hi;
        EXPECT_EQ(high, c.expectedHigh) << c.lo << ".." << c.hi;
    }
}

TEST(NextRandom, WrappedSpanGivesNearlyUniformLowBytes)
{
    // Fur layer k = 9 asks for 0 .. -4: a span of 65532, so the low bytes cover all 256 values.
    randomState = 0x83A4;
    int seen[256] = {};
    for (int i = 0; i < 65536; ++i) ++seen[uint8_t(NextRandom(0, -4))];
    for (int b = 0; b < 256; ++b) EXPECT_GT(seen[b], 128) << b;
}

TEST(VecNormalizeFast, UnitLengthAndZeroStaysZero)
{
    Vec3f v = {3, 0, -4};
    VecNormalizeFast(v);
    EXPECT_NEAR(v.x, 0.6f, 1e-6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_NEAR(v.z, -0.8f, 1e-6f);
    Vec3f zero = {0, 0, 0};
    VecNormalizeFast(zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(VecCross, RightHanded)
{
    const Vec3f c = VecCross({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(c.x, -3.0f);
    EXPECT_EQ(c.y, 6.0f);
    EXPECT_EQ(c.z, -3.0f);
    const Vec3f d = VecSub({1, 2, 3}, {4, 6, 8});
    EXPECT_EQ(d.x, -3.0f);
    EXPECT_EQ(d.y, -4.0f);
    EXPECT_EQ(d.z, -5.0f);
}

TEST(Mat3Inverse, UndoesARotationTimesAScale)
{
    const float a = 0.7f, b = -1.9f, s = 2.5f;
    // Rotation about z by a, then about x by b, times the zoom scale s.
    const float rz[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
    const float rx[9] = {1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b)};
    float m[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += rx[3 * r + k] * rz[3 * k + c];
            m[3 * r + c] = sum * s;
        }
    float inverse[9];
    Mat3Inverse(m, inverse);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += double(inverse[3 * r + k]) * m[3 * k + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-6) << r << "," << c;
            // The inverse of s R is R^T / s.
            EXPECT_NEAR(inverse[3 * r + c], m[3 * c + r] / (s * s), 1e-6);
        }
}

TEST(Mat3Inverse, SingularGivesZeros)
{
    const float m[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    float inverse[9];
    for (float& x : inverse) x = 7;
    Mat3Inverse(m, inverse);
    for (float x : inverse) EXPECT_EQ(x, 0.0f);
}

}  // namespace

// The conversion instruction and the library rounding agree everywhere: ties to even, the int32
// edges, and NaN and infinities as the "integer indefinite".
TEST(RoundToInt32, InstructionAndPortableFormAgree)
{
    const float cases[] = {0.5f,           1.5f,     2.5f,      -0.5f,         -1.5f,         -2.5f,
                           0.49999997f,    1e9f,     -1e9f,     2147483520.0f, 2147483648.0f, -2147483648.0f,
                           -2147483904.0f, INFINITY, -INFINITY, NAN,           0.0f,          -0.0f};
    for (float x : cases) EXPECT_EQ(RoundToInt32(x), RoundToInt32Portable(x)) << x;
    EXPECT_EQ(RoundToInt32(2.5f), 2);
    EXPECT_EQ(RoundToInt32(NAN), INT32_MIN);
    uint32_t bits = 0x12345678;
    for (int i = 0; i < 100000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float x;
        std::memcpy(&x, &bits, sizeof x);
        ASSERT_EQ(RoundToInt32(x), RoundToInt32Portable(x)) << x;
    }
}

// The same for doubles, with the halves just inside and outside the int32 edges.
TEST(RoundToInt32, DoubleInstructionAndPortableFormAgree)
{
    const double cases[] = {0.5,   1.5,    2.5, -0.5, -2.5,     0.49999999999999994, 32766.5, -32768.5,
                            1e300, -1e300, 0.0, -0.0, INFINITY, -INFINITY,           NAN};
    const double edges[] = {2147483647.0, 2147483647.4999998, 2147483647.5, -2147483648.5, -2147483648.5000005};
    for (double x : cases) EXPECT_EQ(RoundDoubleToInt32(x), RoundDoubleToInt32Portable(x)) << x;
    for (double x : edges) EXPECT_EQ(RoundDoubleToInt32(x), RoundDoubleToInt32Portable(x)) << x;
    EXPECT_EQ(RoundDoubleToInt32(2.5), 2);
    EXPECT_EQ(RoundDoubleToInt32(-32768.5), -32768);
    uint64_t bits = 0x123456789ABCDEFull;
    for (int i = 0; i < 100000; ++i) {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (i % 2) x = std::ldexp(x - std::trunc(x), 16);  // most in the texel range
        ASSERT_EQ(RoundDoubleToInt32(x), RoundDoubleToInt32Portable(x)) << x;
    }
}

// The string-store fill and the plain loop write the same words, exactly n of them, from short
// fills to long ones at every word alignment past the 16-byte start.
TEST(FillWords, StringStoreAndPortableLoopFillExactlyTheWords)
{
    constexpr uint32_t GUARD = 0xA5A5A5A5;
    for (uint32_t n : {0u, 1u, 7u, FILL_STRING_WORDS - 1, FILL_STRING_WORDS, FILL_STRING_WORDS + 3, 100003u}) {
        for (uint32_t offset = 0; offset < 4; ++offset) {
            std::vector<uint32_t> fast(n + 8, GUARD), portable(n + 8, GUARD);
            FillWords(fast.data() + offset, n, 0x13880000);
            FillWordsPortable(portable.data() + offset, n, 0x13880000);
            ASSERT_EQ(fast, portable) << n << " words at " << offset;
            EXPECT_EQ(std::count(fast.begin(), fast.end(), 0x13880000u), std::ptrdiff_t(n));
        }
    }
}

// The streaming stores and the plain copy leave the same words, exactly n of them, visible to
// this thread once the streamed stores are fenced.
TEST(StreamWords, StreamedAndPortableCopiesLeaveTheSameWords)
{
    constexpr uint32_t GUARD = 0xA5A5A5A5;
    const uint32_t words[8] = {1, 0xFFFFFFFF, 0x80000000, 0x7FFF8000, 5, 6, 7, 8};
    for (uint32_t n : {0u, 1u, 6u, 8u}) {
        for (uint32_t offset = 0; offset < 4; ++offset) {
            std::vector<uint32_t> fast(n + 8, GUARD), portable(n + 8, GUARD);
            StreamWords(fast.data() + offset, words, n);
            StreamedWordsDone();
            StreamWordsPortable(portable.data() + offset, words, n);
            ASSERT_EQ(fast, portable) << n << " words at " << offset;
            EXPECT_EQ(std::count(fast.begin(), fast.end(), GUARD), std::ptrdiff_t(8));
        }
    }
}
