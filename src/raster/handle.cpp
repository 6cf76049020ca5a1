// The pick handle of the mesh editor, the Long-pipe editor and the Bezier control points.
#include "raster/handle.h"

#include <cstddef>

void DrawPickHandle(uint32_t* frameBuffer, uint32_t* pickMap, int width, int x, int y, uint32_t value)
{
    for (int row = y - HANDLE_SIZE / 2; row < y + HANDLE_SIZE / 2; ++row) {
        const ptrdiff_t first = ptrdiff_t(row) * width + (x - HANDLE_SIZE / 2);
        for (int i = 0; i < HANDLE_SIZE; ++i) {
            frameBuffer[first + i] = HANDLE_COLOUR;
            pickMap[first + i] = value;
        }
    }
}
