// The editors' pick handle: a small yellow square in the picture with its element's value under it in the PickMap.
#pragma once

#include <cstdint>

constexpr uint32_t HANDLE_COLOUR = 0x00FFFF00;  // yellow
constexpr int HANDLE_SIZE = 6;

// The 6 x 6 pixels from (x - 3, y - 3) to (x + 2, y + 2) of frameBuffer become HANDLE_COLOUR and
// the same pixels of pickMap become value; both targets are width pixels wide. Callers keep the
// square inside the targets.
void DrawPickHandle(uint32_t* frameBuffer, uint32_t* pickMap, int width, int x, int y, uint32_t value);
