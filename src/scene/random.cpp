// The program's one pseudo-random generator.
#include "scene/random.h"

uint16_t randomState = 0;

int16_t NextRandom(int16_t lo, int16_t hi)
{
    // All of it is 16-bit modular arithmetic: the fur layers pass hi < lo on purpose and rely
    // on the wrapped span.
    const uint16_t advanced = uint16_t(randomState + 0x9248u);
    randomState = uint16_t((advanced >> 3) | (advanced << 13));
    const uint32_t span = uint16_t(uint16_t(hi) - uint16_t(lo));
    const uint16_t value = uint16_t(uint16_t(lo) + ((span * randomState) >> 16));
    return int16_t(value);
}
