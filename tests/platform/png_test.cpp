// PNG pictures read back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Decodes an 8-bit RGB PNG into 0x00RRGGBB pixels; false if it is anything else.
bool ReadRgbPng(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure by jumping back here, so this branch
    // must release both the read structure and the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Checked before any row is read, because the row buffer holds exactly three bytes per pixel.
    bool ok = png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB;
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    if (ok) {
        std::vector<png_byte> row(static_cast<size_t>(*width) * 3);
        pixels->clear();
        for (int y = 0; y < *height; ++y) {
            png_read_row(png, row.data(), nullptr);
            for (int x = 0; x < *width; ++x) {
                // Bytes 0x12, 0x34, 0x56 become 0x00123456, with the top byte left at zero.
                pixels->push_back(uint32_t{row[3 * x]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2]);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return ok;
}

TEST(Png, RoundTripKeepsEveryChannelAndDropsTheTopByte)
{
    const int width = 5, height = 3;
    std::vector<uint32_t> picture(width * height);
    // Gives the channels different values so that a swap would show: pixel 1 is 0x00010203 * 17 =
    // 0x00112233.
    for (int i = 0; i < width * height; ++i) picture[i] = 0x00010203u * static_cast<uint32_t>(i * 17);
    picture[0] = 0xFF123456;  // the top byte is not part of the colour
    picture[14] = 0x00FFFFFF;
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "quorvane-png-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(PlatformWritePng(path.c_str(), picture.data(), width, height));

    int readWidth = 0, readHeight = 0;
    std::vector<uint32_t> back;
    ASSERT_TRUE(ReadRgbPng(path, &readWidth, &readHeight, &back));
    unlink(path.c_str());
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    // The expected picture loses the top byte too: 0xFF123456 becomes 0x00123456. The other pixels
    // never had one.
    picture[0] &= 0x00FFFFFF;
    EXPECT_EQ(back, picture);
}

// Each call breaks one condition: no width, no pixels, then a folder that does not exist. All must
// return false.
TEST(Png, RefusesEmptyPicturesAndMissingFolders)
{
    const uint32_t pixel = 0;
    EXPECT_FALSE(PlatformWritePng((::testing::TempDir() + "x.png").c_str(), &pixel, 0, 1));
    EXPECT_FALSE(PlatformWritePng((::testing::TempDir() + "x.png").c_str(), nullptr, 1, 1));
    EXPECT_FALSE(PlatformWritePng("/nonexistent-quorvane-folder/x.png", &pixel, 1, 1));
}

}  // namespace
