// The bulk stores of word blocks: the fill that clears the buffers and maps, and the streamed stores.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(QUORVANE_PORTABLE_LANES)
#include <emmintrin.h>
#endif

// Stores value into n consecutive words; dest is 16-byte aligned. From FILL_STRING_WORDS words on,
// x86-64 stores them with one string store; FillWordsPortable is the plain loop, with the same
// result. A quadrant's rows (about 760 words) are long enough for the string store to pay.
constexpr uint32_t FILL_STRING_WORDS = 256;
void FillWords(uint32_t* dest, uint32_t n, uint32_t value);
void FillWordsPortable(uint32_t* dest, uint32_t n, uint32_t value);

// Stores the n words from `from` at `to` past the caches where the processor can: for records
// written once and read only after much else, so that writing them neither reads their lines
// from memory first nor pushes what is being worked on out of the caches. Another thread may read
// them only after StreamedWordsDone on this one, and then through the usual hand-over at the end
// of the job. StreamWordsPortable is the plain copy, with the same result.
inline void StreamWordsPortable(void* to, const uint32_t* from, uint32_t n)
{
    std::memcpy(to, from, size_t(n) * sizeof(uint32_t));
}
#if defined(__SSE2__) && !defined(QUORVANE_PORTABLE_LANES)
inline void StreamWords(void* to, const uint32_t* from, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) _mm_stream_si32(static_cast<int*>(to) + i, int(from[i]));
}
inline void StreamedWordsDone() { _mm_sfence(); }
#else
inline void StreamWords(void* to, const uint32_t* from, uint32_t n) { StreamWordsPortable(to, from, n); }
inline void StreamedWordsDone() {}
#endif
