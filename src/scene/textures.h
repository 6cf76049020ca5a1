// The colour Texture and the BumpMap: RAW loading, the generated patterns, bumps and sliding.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int TEXTURE_SIDE = 512;
constexpr uint32_t TEXTURE_TEXEL_COUNT = 262144;
// Texel indices wrap with this mask, so a lookup never leaves a 512x512 map.
constexpr uint32_t TEXEL_INDEX_MASK = 0x3FFFF;
// The texel at (row, column) of a 512x512 map, wrapped. Formed in unsigned arithmetic: no product
// can overflow, and the low 18 bits are those of the signed sum.
inline uint32_t WrappedTexelIndex(int32_t row, int32_t column)
{
    return (uint32_t(row) * uint32_t(TEXTURE_SIDE) + uint32_t(column)) & TEXEL_INDEX_MASK;
}
constexpr size_t RAW_TEXTURE_BYTES = 786432;  // 512 x 512 pixels of blue, green, red
// The largest RAW file read (only its first RAW_TEXTURE_BYTES are used); a larger one is refused
// before it is read.
constexpr size_t MAX_RAW_FILE_BYTES = size_t(64) << 20;

// 0x00RRGGBB texels, row-major: row r, column c at r*512 + c.
alignas(16) extern uint32_t Texture[TEXTURE_TEXEL_COUNT];
// 8-bit heights, same layout.
alignas(16) extern uint8_t BumpMap[TEXTURE_TEXEL_COUNT];

extern const char* const RAW_FILE_MESSAGE;  // "Not an RAW 512X512 file or read error."

// The options of "bumps     ".
enum BumpSource { BUMPS_RANDOM = 0, BUMPS_FROM_TEXTURE = 1 };

// Key X: the RAW dialog, read, convert. True when the Texture was replaced; a cancel does
// nothing, a failure shows RAW_FILE_MESSAGE and leaves the Texture as it was.
bool LoadRawTexture();
// Converts the first 786432 bytes (blue, green, red per texel) into the Texture. False, with
// the Texture untouched, when fewer bytes are given.
bool ConvertRawTexture(const uint8_t* bytes, size_t size);

void MakeStripeTexture();
void MakeXorTexture();
void MakePlainTexture();

// Heights from NextRandom (BUMPS_RANDOM) or from the Texture's brightness, then four smoothing
// passes.
void BuildBumpMap(int bumpsOption);
// One smoothing pass over a 512x512 height map, in place.
void SmoothBumpPass(uint8_t* heights);

// Slides the Texture content by dy rows, then dx columns, smearing the edge it leaves.
void ShiftTexture(int dx, int dy);
