// The window picture: clipped copies and fills into the client-area pixel array.
#include "platform/window_picture.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdint>

// Keeps the client area as one pixel array that all the functions here share. ResetWindowPicture
// sizes it; copies and fills cut their rectangle with ClipToPicture first, because the row loops
// then write through raw pointers with no further bounds check. Large copies are divided into row
// bands handed to PlatformRunThreads, smaller ones run on the calling thread. No lock is taken
// here, so a reset must not overlap a copy or fill.
WindowPicture windowPicture;

void ResetWindowPicture(int width, int height)
{
    if (width <= 0 || height <= 0) {
        windowPicture.pixels.clear();
        windowPicture.pixels.shrink_to_fit();
        // A zero size makes every later clip empty, so no row loop touches the released array.
        windowPicture.width = windowPicture.height = 0;
        return;
    }
    // Widened before multiplying, so the product cannot overflow int. The old contents are
    // overwritten, not carried over to the new size.
    windowPicture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), WINDOW_BACKGROUND);
    windowPicture.width = width;
    windowPicture.height = height;
}

PictureRect ClipToPicture(int x, int y, int width, int height)
{
    PictureRect rect;
    if (width <= 0 || height <= 0) return rect;
    // 64-bit edges: a far-away position plus a large size must not wrap around into view.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, windowPicture.width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, windowPicture.height);
    // With x = -5, width = 20 and a picture 100 wide, left is 0 and right is 15, leaving 15
    // columns.
    if (left >= right || top >= bottom) return rect;
    rect.x = static_cast<int>(left);
    rect.y = static_cast<int>(top);
    rect.width = static_cast<int>(right - left);
    rect.height = static_cast<int>(bottom - top);
    return rect;
}

namespace {

// One band of a copy. Bands share rect but cover separate rows, so they can write at the same
// time.
struct CopyRows {
    const uint32_t* pixels;
    int pitch, x, y;
    PictureRect rect;
    int rowBegin, rowEnd;  // rows of rect
};

void CopyRowsIntoPicture(void* argument)
{
    const CopyRows& copy = *static_cast<const CopyRows*>(argument);
    const PictureRect& rect = copy.rect;
    const size_t pitch = static_cast<size_t>(windowPicture.width);
    for (int row = copy.rowBegin; row < copy.rowEnd; ++row) {
        // Skips source rows clipped off the top: y = -3 gives rect.y = 0, so row 0 reads source
        // row 3. Columns shift likewise through rect.x - copy.x.
        const size_t sourceRow = static_cast<size_t>(rect.y - copy.y + row);
        const uint32_t* source = copy.pixels + sourceRow * static_cast<size_t>(copy.pitch) + (rect.x - copy.x);
        uint32_t* target = windowPicture.pixels.data() + static_cast<size_t>(rect.y + row) * pitch + rect.x;
        // The window shows colour only: the top byte is whatever the caller left there.
        for (int column = 0; column < rect.width; ++column) target[column] = source[column] & 0x00FFFFFFu;
    }
}

// A copy of this many pixels or more (a view's picture every frame) is split into bands of rows
// on threads of their own.
constexpr int64_t PARALLEL_COPY_PIXELS = 1 << 18;
constexpr int COPY_THREADS = 4;

}  // namespace

PictureRect PutIntoPicture(const uint32_t* pixels, int pitch, int width, int height, int x, int y)
{
    if (pixels == nullptr) return PictureRect{};
    const PictureRect rect = ClipToPicture(x, y, width, height);
    CopyRows whole{pixels, pitch, x, y, rect, 0, rect.height};
    CopyRowsIntoPicture(&whole);
    return rect;
}

PictureRect CopyIntoPicture(const uint32_t* pixels, int width, int height, int x, int y)
{
    if (pixels == nullptr) return PictureRect{};
    const PictureRect rect = ClipToPicture(x, y, width, height);
    // The clipped area decides, so a large source that is mostly out of view stays on this thread.
    if (int64_t{rect.width} * rect.height < PARALLEL_COPY_PIXELS)
        return PutIntoPicture(pixels, width, width, height, x, y);
    CopyRows bands[COPY_THREADS];
    ThreadJob jobs[COPY_THREADS];
    for (int i = 0; i < COPY_THREADS; ++i) {
        // Each band ends where the next begins, whatever the remainder: height 10 gives rows 0-2,
        // 2-5, 5-7 and 7-10, ends excluded.
        bands[i] = {pixels, width, x, y, rect, rect.height * i / COPY_THREADS, rect.height * (i + 1) / COPY_THREADS};
        jobs[i] = {CopyRowsIntoPicture, &bands[i], -1};
    }
    // The jobs point into this stack frame, so they must all finish before it returns.
    PlatformRunThreads(jobs, COPY_THREADS);
    return rect;
}

PictureRect FillPicture(uint32_t colour, int x, int y, int width, int height)
{
    const PictureRect rect = ClipToPicture(x, y, width, height);
    const size_t pitch = static_cast<size_t>(windowPicture.width);
    for (int row = 0; row < rect.height; ++row) {
        uint32_t* target = windowPicture.pixels.data() + static_cast<size_t>(rect.y + row) * pitch + rect.x;
        std::fill(target, target + rect.width, colour & 0x00FFFFFFu);
    }
    return rect;
}
