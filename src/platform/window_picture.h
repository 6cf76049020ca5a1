// The window picture both back ends keep: the client area as last copied, 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <vector>

// Where nothing has been drawn the window shows the platform's scroll-bar grey.
constexpr uint32_t WINDOW_BACKGROUND = 0x00C8C8C8;

struct WindowPicture {
    std::vector<uint32_t> pixels;  // width * height, row-major, top-down
    int width = 0, height = 0;
};
extern WindowPicture windowPicture;

// A rectangle of the client area; empty when width or height is 0.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Sizes the picture to the client area and fills it with the background; 0 x 0 releases it.
void ResetWindowPicture(int width, int height);
// The part of the rectangle that lies inside the client area.
PictureRect ClipToPicture(int x, int y, int width, int height);
// Both return the rectangle they changed, for the back end to show.
PictureRect CopyIntoPicture(const uint32_t* pixels, int width, int height, int x, int y);
// The same on the calling thread alone, from rows `pitch` pixels apart.
PictureRect PutIntoPicture(const uint32_t* pixels, int pitch, int width, int height, int x, int y);
PictureRect FillPicture(uint32_t colour, int x, int y, int width, int height);
