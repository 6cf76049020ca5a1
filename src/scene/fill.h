// The bulk fill of word blocks that clears the buffers and maps.
#pragma once

#include <cstdint>

// Stores value into n consecutive words; dest is 16-byte aligned. From FILL_STRING_WORDS words on,
// x86-64 stores them with one string store; FillWordsPortable is the plain loop, with the same
// result. A quadrant's rows (about 760 words) are long enough for the string store to pay.
constexpr uint32_t FILL_STRING_WORDS = 256;
void FillWords(uint32_t* dest, uint32_t n, uint32_t value);
void FillWordsPortable(uint32_t* dest, uint32_t n, uint32_t value);
