// The bulk fill of word blocks that clears the buffers and maps.
#pragma once

#include <cstdint>

// Stores value into n consecutive words; dest is 16-byte aligned.
inline void FillWords(uint32_t* dest, uint32_t n, uint32_t value)
{
    for (uint32_t i = 0; i < n; ++i) dest[i] = value;
}
