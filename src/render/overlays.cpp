// The view overlays drawn over the finished picture: the triangulation area's frame and corner handles.
#include <algorithm>

#include "render/render.h"

namespace {

constexpr uint32_t AREA_FRAME_COLOUR = 0x0000FF00;
constexpr uint32_t HANDLE_COLOUR = 0x00FFFF00;
constexpr int HANDLE_SIDE = 6;

// Pixels outside the target are dropped, so no caller's value can write past it.
void PutPixel(uint32_t* target, int width, int height, int x, int y, uint32_t colour)
{
    if (x >= 0 && x < width && y >= 0 && y < height) target[size_t(y) * width + x] = colour;
}

// The rectangle outline of the line primitive, whose four sides here are axis-parallel: a side
// along a row is one right-exclusive run (a single pixel when its ends meet), a side along a
// column sets one pixel in each of its rows, both ends included.
void AreaFrame(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    for (int y : {y1, y2})
        for (int x = left; x < std::max(right, left + 1); ++x) PutPixel(target, width, height, x, y, AREA_FRAME_COLOUR);
    for (int x : {x1, x2})
        for (int y = top; y <= bottom; ++y) PutPixel(target, width, height, x, y, AREA_FRAME_COLOUR);
}

// A handle at the rounded point (x, y): 6 x 6 pixels from (x - 3, y - 3), drawn only well inside
// the view. Each of its pixels gets the corner's flag, bit 2k + flag of the little-endian word
// that starts at byte i / 4 for pixel i and k = i mod 4.
void AreaHandle(uint32_t* target, int width, int height, uint8_t* handleMap, int x, int y, int flag)
{
    if (!(x > 5 && x < width - 4 && y > 5 && y < height - 4)) return;
    for (int py = y - 3; py < y - 3 + HANDLE_SIDE; ++py)
        for (int px = x - 3; px < x - 3 + HANDLE_SIDE; ++px) {
            target[size_t(py) * width + px] = HANDLE_COLOUR;
            const size_t i = size_t(py) * width + px;
            const unsigned bit = unsigned(2 * (i % 4)) + unsigned(flag);
            handleMap[i / 4 + bit / 8] |= uint8_t(1u << (bit % 8));
        }
}

}  // namespace

void DrawAreaOverlay(uint32_t* frameBuffer, int width, int height, uint8_t* handleMap, float x1, float y1, float x2,
                     float y2)
{
    if (frameBuffer == nullptr || handleMap == nullptr || width <= 0 || height <= 0) return;
    std::fill(handleMap, handleMap + size_t(width) * height / 4, uint8_t(0));
    const int ax = RoundToInt32(x1), ay = RoundToInt32(y1), bx = RoundToInt32(x2), by = RoundToInt32(y2);
    AreaFrame(frameBuffer, width, height, ax, ay, bx, by);
    AreaHandle(frameBuffer, width, height, handleMap, ax, ay, AREA_CORNER_A_FLAG);
    AreaHandle(frameBuffer, width, height, handleMap, bx, by, AREA_CORNER_B_FLAG);
}
