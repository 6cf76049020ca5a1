// The bulk fill of word blocks.
#include "scene/fill.h"

#include <cstddef>

void FillWordsPortable(uint32_t* dest, uint32_t n, uint32_t value)
{
    for (uint32_t i = 0; i < n; ++i) dest[i] = value;
}

void FillWords(uint32_t* dest, uint32_t n, uint32_t value)
{
#if defined(__x86_64__)
    // A long fill is one string store: the processor then writes whole cache lines without first
    // reading them from memory, which a loop of vector stores cannot avoid. Short fills are not
    // worth the string store's start.
    if (n >= FILL_STRING_WORDS) {
        size_t count = n;
        asm volatile("rep stosl" : "+D"(dest), "+c"(count) : "a"(value) : "memory");
        return;
    }
#endif
    FillWordsPortable(dest, n, value);
}
