// PNG pictures: 8-bit RGB from 0x00RRGGBB, written like every other file.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/platform.h"

// libpng calls this with each piece of output; the io pointer is the vector that EncodePng
// registered. A bad_alloc must not unwind through libpng's C frames, so it becomes png_error,
// which jumps to the setjmp in EncodePng.
static void AppendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* encoded = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        encoded->insert(encoded->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    // The jump back must not leave from inside the handler.
    if (!stored) png_error(png, "out of memory");
}

// The output stays in memory, so there is nothing to flush. A null callback would make libpng fall
// back to its stdio flush, which takes the io pointer for a FILE.
static void FlushNothing(png_structp) {}

// libpng reports errors by a long jump back here; everything it may skip is plain data owned
// by the caller's frame.
static bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>* encoded,
                      std::vector<png_byte>* row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp yields 0 at first and nonzero after a libpng error, so both failures share one
    // cleanup. png and info are not changed after it, so they still hold their values after a
    // jump.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, encoded, AppendToBuffer, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Rows are packed without padding; widening before the multiplication keeps large pictures
        // from overflowing int.
        const uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        // The casts keep the low eight bits: 0x00FF8040 gives FF, 80, 40.
        for (int x = 0; x < width; ++x) {
            (*row)[3 * x + 0] = static_cast<png_byte>(source[x] >> 16);
            (*row)[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
            (*row)[3 * x + 2] = static_cast<png_byte>(source[x]);
        }
        png_write_row(png, row->data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool PlatformWritePng(const char* path, const uint32_t* pixels, int width, int height, std::string* reason)
{
    std::string ignored;
    if (reason == nullptr) reason = &ignored;
    if (pixels == nullptr || width <= 0 || height <= 0) {
        *reason = std::strerror(EINVAL);
        return false;
    }
    std::vector<uint8_t> encoded;
    std::vector<png_byte> row;
    try {
        row.resize(static_cast<size_t>(width) * 3);
    } catch (const std::bad_alloc&) {
        // An empty row marks the failure, since a positive width otherwise gives at least three
        // bytes.
        row.clear();
    }
    // The encoder fails only when its memory does.
    if (row.empty() || !EncodePng(pixels, width, height, &encoded, &row)) {
        *reason = std::strerror(ENOMEM);
        return false;
    }
    // Reached only with a complete encoding, so a failed one never touches the path.
    return PlatformWriteFile(path, encoded.data(), encoded.size(), reason);
}
