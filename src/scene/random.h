// The program's one pseudo-random generator.
#pragma once

#include <cstdint>

// Its 16-bit state, and the next value from lo to hi (16-bit modular arithmetic throughout).
extern uint16_t randomState;
int16_t NextRandom(int16_t lo, int16_t hi);
