// The Texture and the BumpMap: RAW files, generated patterns, bump heights and texture sliding.
#include "scene/textures.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene/random.h"
#include "scene/vector.h"

alignas(16) uint32_t Texture[TEXTURE_TEXEL_COUNT];
alignas(16) uint8_t BumpMap[TEXTURE_TEXEL_COUNT];

const char* const RAW_FILE_MESSAGE = "Not an RAW 512X512 file or read error.";

// The RAW dialog remembers its own choice, apart from the object dialog's.
static std::string rawFileName;

bool ConvertRawTexture(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < RAW_TEXTURE_BYTES) return false;
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) {
        const uint8_t* pixel = bytes + 3 * size_t(i);
        Texture[i] = uint32_t(pixel[0]) | (uint32_t(pixel[1]) << 8) | (uint32_t(pixel[2]) << 16);
    }
    return true;
}

bool LoadRawTexture()
{
    static const FileFilter filters[] = {
        {"raw file 512X512 (*.raw)", "*.raw"},
        {"All files (*.*)", "*.*"},
    };
    if (!PlatformOpenFileDialog(filters, 2, rawFileName)) return false;
    // The read buffer lives only for this load, so a failed read releases it as well.
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!PlatformReadFile(rawFileName.c_str(), &bytes, MAX_RAW_FILE_BYTES, &reason)) {
        // Why the file could not be read (a pipe, a device, past the size limit) goes to
        // standard error; the message box keeps its one fixed text.
        PlatformErrorLine("could not load " + rawFileName + ": " + reason);
        PlatformMessageBox(RAW_FILE_MESSAGE, false);
        return false;
    }
    if (!ConvertRawTexture(bytes.data(), bytes.size())) {
        PlatformMessageBox(RAW_FILE_MESSAGE, false);
        return false;
    }
    return true;
}

void MakeStripeTexture()
{
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) {
        uint32_t column = i % TEXTURE_SIDE;
        Texture[i] = (column / 16) % 2 == 0 ? 0xFFFFFFFFu : 0x00FF0000u;
    }
}

void MakeXorTexture()
{
    for (uint32_t r = 0; r < TEXTURE_SIDE; ++r)
        for (uint32_t c = 0; c < TEXTURE_SIDE; ++c) Texture[r * TEXTURE_SIDE + c] = ((r ^ c) % 256) * 0x010101u;
}

void MakePlainTexture()
{
    for (uint32_t& texel : Texture) texel = 0xFFFFFFFFu;
}

void SmoothBumpPass(uint8_t* h)
{
    // In place and in index order: i - 1 and i - 512 already hold this pass's values, and the
    // neighbours run on across row ends and from the last texel back to the first.
    for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) {
        uint32_t sum = uint32_t(h[(i - 1) & TEXEL_INDEX_MASK]) + h[(i + 1) & TEXEL_INDEX_MASK] +
            h[(i - TEXTURE_SIDE) & TEXEL_INDEX_MASK] + h[(i + TEXTURE_SIDE) & TEXEL_INDEX_MASK];
        h[i] = uint8_t(sum / 4);
    }
}

void BuildBumpMap(int bumpsOption)
{
    if (bumpsOption == BUMPS_RANDOM) {
        for (uint8_t& height : BumpMap) height = uint8_t(NextRandom(0, 255));
    } else {
        for (uint32_t i = 0; i < TEXTURE_TEXEL_COUNT; ++i) {
            uint32_t t = Texture[i];
            BumpMap[i] = uint8_t(((t & 0xFF) + ((t >> 8) & 0xFF) + ((t >> 16) & 0xFF)) / 3);
        }
    }
    for (int pass = 0; pass < 4; ++pass) SmoothBumpPass(BumpMap);
}

void ShiftTexture(int dx, int dy)
{
    // Each move is an overlapping copy towards the edge it moves to; what it uncovers keeps its
    // old texels. A move of a whole map side or more leaves nothing to copy.
    const int64_t side = TEXTURE_SIDE;
    if (dy > 0 && dy < side) {
        size_t offset = size_t(dy) * TEXTURE_SIDE;
        std::memmove(Texture, Texture + offset, (TEXTURE_TEXEL_COUNT - offset) * sizeof(uint32_t));
    } else if (dy < 0 && -int64_t(dy) < side) {
        size_t offset = size_t(-int64_t(dy)) * TEXTURE_SIDE;
        std::memmove(Texture + offset, Texture, (TEXTURE_TEXEL_COUNT - offset) * sizeof(uint32_t));
    }
    if (dx > 0 && dx < side) {
        for (uint32_t* row = Texture; row < Texture + TEXTURE_TEXEL_COUNT; row += TEXTURE_SIDE)
            std::memmove(row, row + dx, size_t(TEXTURE_SIDE - dx) * sizeof(uint32_t));
    } else if (dx < 0 && -int64_t(dx) < side) {
        size_t n = size_t(-int64_t(dx));
        for (uint32_t* row = Texture; row < Texture + TEXTURE_TEXEL_COUNT; row += TEXTURE_SIDE)
            std::memmove(row + n, row, (TEXTURE_SIDE - n) * sizeof(uint32_t));
    }
}
