// Tests of the Texture and BumpMap: patterns, bump heights and smoothing, RAW files, sliding.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "scene/random.h"
#include "scene/textures.h"
#include "scene/vector.h"

namespace {

// Exercises the texture code through the global Texture, BumpMap and randomState, which outlive
// each test. Tests that inspect Texture therefore first fill it with a known value, so that
// untouched texels can be told from written ones. Expected values are worked out independently of
// the code under test, down to single texels at the edges. The file tests go through
// LoadRawTexture, with the dialog's answer queued beforehand and the messages read from standard
// error.
uint32_t TexelAt(int r, int c) { return Texture[r * TEXTURE_SIDE + c]; }

TEST(Textures, GeneratedPatternsAtNamedTexels)
{
    struct Case {
        void (*make)();
        const char* name;
        int row, column;
        uint32_t texel;
    };
    // Stripes are 16 columns wide, white first: column 511 is in stripe 31, which is odd and so
    // coloured. The xor pattern repeats the low byte of row ^ column in three channels: 300 ^ 45 =
    // 257 gives 0x01, and 256 ^ 0 gives 0.
    const Case cases[] = {
        {MakeStripeTexture, "stripe", 0, 0, 0xFFFFFFFF},    {MakeStripeTexture, "stripe", 7, 15, 0xFFFFFFFF},
        {MakeStripeTexture, "stripe", 7, 16, 0x00FF0000},   {MakeStripeTexture, "stripe", 300, 31, 0x00FF0000},
        {MakeStripeTexture, "stripe", 300, 32, 0xFFFFFFFF}, {MakeStripeTexture, "stripe", 511, 511, 0x00FF0000},
        {MakeXorTexture, "xor", 1, 2, 0x00030303},          {MakeXorTexture, "xor", 300, 45, 0x00010101},
        {MakeXorTexture, "xor", 0, 255, 0x00FFFFFF},        {MakeXorTexture, "xor", 256, 0, 0x00000000},
        {MakePlainTexture, "plain", 0, 0, 0xFFFFFFFF},      {MakePlainTexture, "plain", 511, 511, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // This filler equals none of the expected texels, so a pattern that skips a named texel
        // fails.
        std::fill(std::begin(Texture), std::end(Texture), 0x12345678u);
        c.make();
        EXPECT_EQ(TexelAt(c.row, c.column), c.texel) << c.name << " at (" << c.row << ", " << c.column << ")";
    }
}

TEST(BumpMap, ConstantTextureGivesConstantHeightsThroughSmoothing)
{
    // Brightness is (blue + green + red) div 3; the top byte takes no part.
    struct Case {
        uint32_t texel;
        uint8_t height;
    };
    // 0x00102030 gives (48 + 32 + 16) / 3 = 32. In 0xFF0A0B0C the colours sum to 33, giving 11;
    // counting the top byte would give 96. White checks that the sums, 765 here, do not wrap at a
    // byte.
    for (Case c : {Case{0xFFFFFFFF, 255}, Case{0x00102030, 32}, Case{0xFF0A0B0C, 11}}) {
        std::fill(std::begin(Texture), std::end(Texture), c.texel);
        BuildBumpMap(BUMPS_FROM_TEXTURE);
        // The average of equal neighbours is the same height, so smoothing must change nothing,
        // even across the map's edges.
        EXPECT_TRUE(std::all_of(std::begin(BumpMap), std::end(BumpMap), [&](uint8_t h) { return h == c.height; }))
            << std::hex << c.texel;
    }
}

TEST(BumpMap, SmoothingPassWrapsAtTheFirstAndLastTexel)
{
    std::vector<uint8_t> h(TEXTURE_TEXEL_COUNT, 0);
    h[262143] = 100;  // left neighbour of texel 0, across the map's end
    h[261632] = 60;  // above texel 0, in the last row
    h[1] = 40;
    h[512] = 80;
    // Each texel becomes the truncated quarter of the sum of its left, right, upper and lower
    // neighbours; its own height is not counted. Texel 0 gets (100 + 60 + 40 + 80) / 4 = 70. The
    // pass works in place in index order, so texel 1 then reads that new 70 and gets 70 / 4 = 17,
    // and texel 512 gets (45 + 70) / 4 = 28.
    SmoothBumpPass(h.data());
    // Texel 0 sees the old 100 and 60; texel 511 still sees the old 100 below-right of it; the
    // last texel sees this pass's texels 0, 511, 261631 and 262142.
    const std::map<uint32_t, uint8_t> expected = {
        {0, 70},     {1, 17},     {2, 4},       {3, 1},       {511, 45},    {512, 28},    {513, 11},
        {514, 3},    {515, 1},    {1023, 11},   {1024, 9},    {1025, 5},    {1026, 2},    {1535, 2},
        {1536, 2},   {1537, 1},   {261120, 15}, {261121, 3},  {261631, 40}, {261632, 31}, {261633, 12},
        {261634, 4}, {261635, 1}, {262142, 25}, {262143, 45},
    };
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) {
        // The map lists only the texels that end above zero; every other one must be 0.
        auto it = expected.find(i);
        ASSERT_EQ(h[i], it == expected.end() ? 0 : it->second) << "texel " << i;
    }
}

TEST(BumpMap, RandomHeightsContinueTheGeneratorState)
{
    randomState = 0x4321;
    // One draw per texel is the expected use of the generator. An extra or missing draw would
    // shift every random value that comes later.
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) NextRandom(0, 255);
    const uint16_t after = randomState;
    randomState = 0x4321;
    BuildBumpMap(BUMPS_RANDOM);
    EXPECT_EQ(randomState, after);
}

std::vector<uint8_t> RawBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The i / 1000 term keeps the bytes from simply repeating every 256, so reading from a wrong
    // offset is likely to show.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 1000);
    // The fixed first pixel makes texel 0 predictable: 10 | 20 << 8 | 30 << 16 = 0x001E140A. The
    // size test keeps the empty image from being written past its end.
    if (size >= 3) {
        bytes[0] = 10;
        bytes[1] = 20;
        bytes[2] = 30;
    }
    return bytes;
}

TEST(RawTexture, ConvertsBlueGreenRedAndNeedsAWholeImage)
{
    struct Case {
        size_t size;
        bool accepted;
    };
    // A whole image takes 512 * 512 * 3 = 786432 bytes. One byte less is refused, while the
    // surplus of a larger file is ignored.
    for (Case c : {Case{0, false}, Case{786431, false}, Case{786432, true}, Case{1 << 20, true}}) {
        std::fill(std::begin(Texture), std::end(Texture), 0x00ABCDEFu);
        std::vector<uint8_t> bytes = RawBytes(c.size);
        ASSERT_EQ(ConvertRawTexture(bytes.data(), bytes.size()), c.accepted) << c.size;
        if (!c.accepted) {
            EXPECT_TRUE(std::all_of(std::begin(Texture), std::end(Texture), [](uint32_t t) { return t == 0x00ABCDEF; }))
                << "a short image leaves the Texture alone (" << c.size << ")";
            continue;
        }
        EXPECT_EQ(Texture[0], 0x001E140Au);
        // The last pixel starts at byte 786429 and ends at 786431, so this checks that the
        // conversion reaches the end of the image.
        const size_t last = 3 * (TEXTURE_TEXEL_COUNT - 1);
        EXPECT_EQ(Texture[TEXTURE_TEXEL_COUNT - 1],
                  uint32_t(bytes[last]) | uint32_t(bytes[last + 1]) << 8 | uint32_t(bytes[last + 2]) << 16);
    }
}

class RawFileLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PlatformInit(true));
        // The process id keeps test programs running at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("quorvane_raw_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stops at its first assertion, and folder is still empty
        // then.
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string path = (folder / name).string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::filesystem::path folder;
};

// The headless back end writes message boxes to standard error.
TEST_F(RawFileLoad, LoadsAWholeImageAndRejectsShortOrMissingFiles)
{
    std::fill(std::begin(Texture), std::end(Texture), 0x00ABCDEFu);
    HeadlessQueueDialogAnswer("");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadRawTexture());
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("error"), std::string::npos) << "cancel shows nothing";

    // missing.raw is only named, never created; short.raw lacks the last byte of a whole image.
    for (std::string path : {Write("short.raw", RawBytes(786431)), (folder / "missing.raw").string()}) {
        HeadlessQueueDialogAnswer(path);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadRawTexture()) << path;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("Not an RAW 512X512 file or read error."),
                  std::string::npos)
            << path;
    }
    // Checked after all the failed loads: none of them may have changed the Texture.
    EXPECT_EQ(Texture[0], 0x00ABCDEFu);

    HeadlessQueueDialogAnswer(Write("big.raw", RawBytes(1 << 20)));
    EXPECT_TRUE(LoadRawTexture());
    EXPECT_EQ(Texture[0], 0x001E140Au);
}

// A named pipe must not freeze the load, and a file far past the limit is refused before a byte
// of it is read; each says why on standard error.
TEST_F(RawFileLoad, PipesAndFilesPastTheLimitAreRefusedWithTheirReason)
{
    const std::string pipe = (folder / "pipe.raw").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = Write("huge.raw", {});
    // The cast makes the shift 64 bits wide, as 64 << 30 does not fit an int. Only the length is
    // set, so the 64 GiB take up almost no disk space.
    std::filesystem::resize_file(huge, uintmax_t{64} << 30);  // sparse
    const std::string over = Write("over.raw", {});
    // One byte past the limit tests the boundary itself.
    std::filesystem::resize_file(over, MAX_RAW_FILE_BYTES + 1);
    std::fill(std::begin(Texture), std::end(Texture), 0x00ABCDEFu);
    // Opening a pipe that has no writer can block for good. The alarm's signal then ends the
    // process, so a hang shows up as a failure.
    alarm(60);
    for (const auto& [path, reason] :
         {std::pair{pipe, std::string("a named pipe, not a regular file")},
          std::pair{huge, std::string("larger than 64 MiB")}, std::pair{over, std::string("larger than 64 MiB")}}) {
        HeadlessQueueDialogAnswer(path);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadRawTexture()) << path;
        // Comparing the whole output fixes the order too: first the reason with its path, then the
        // message box.
        EXPECT_EQ(
            ::testing::internal::GetCapturedStderr(),
            "quorvane: could not load " + path + ": " + reason + "\nmessage: Not an RAW 512X512 file or read error.\n");
    }
    alarm(0);
    EXPECT_EQ(Texture[0], 0x00ABCDEFu);
}

// What a slide leaves at a row or column: the texel from d further on, or its own texel where
// that falls off the map.
int Source(int i, int d)
{
    // Added in 64 bits because INT_MAX plus a row or column overflows an int. With d = 3, column
    // 508 reads 511, while column 509 would read 512 and keeps its own texel.
    int64_t s = int64_t(i) + d;
    return s >= 0 && s < TEXTURE_SIDE ? int(s) : i;
}

TEST(ShiftTexture, MovesContentAndSmearsTheUncoveredEdge)
{
    // A move of 511 leaves a single column or row with a source on the map; from 512 on there is
    // none and the Texture must stay as it was. The last pair catches overflow when an offset is
    // added or negated.
    const int moves[][2] = {
        {3, 0},
        {-3, 0},
        {0, 5},
        {0, -5},
        {7, -2},
        {-4, 9},
        {511, 0},
        {0, -511},
        {512, 0},
        {0, 512},
        {600, -600},
        {-1000, 1000},
        {INT_MAX, INT_MIN},
    };
    for (const auto& m : moves) {
        const int dx = m[0], dy = m[1];
        // Every texel names its own place, so the result shows where each came from.
        for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) Texture[i] = i;
        ShiftTexture(dx, dy);
        // The loops stop at the first wrong texel, so a broken move reports one failure instead of
        // up to 262144.
        int wrong = 0;
        for (int r = 0; r < TEXTURE_SIDE && wrong == 0; ++r)
            for (int c = 0; c < TEXTURE_SIDE && wrong == 0; ++c) {
                // Rows and columns are clamped separately. For the move (7, -2), texel (5, 10)
                // comes from (3, 17), which is 3 * 512 + 17 = 1553, while texel (0, 510) stays in
                // place on both axes.
                uint32_t expected = uint32_t(Source(r, dy) * TEXTURE_SIDE + Source(c, dx));
                if (TexelAt(r, c) != expected) {
                    ++wrong;
                    ADD_FAILURE() << "move (" << dx << ", " << dy << "): texel (" << r << ", " << c << ") is "
                                  << TexelAt(r, c) << ", expected " << expected;
                }
            }
    }
}

}  // namespace
