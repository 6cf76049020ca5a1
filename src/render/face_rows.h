// Passes over runs of rows: each face's rows formed once per frame, and the runs taken in turn by the pass threads.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/screen_point.h"
#include "scene/records.h"

// The rows [low, high) of 1 .. height - 1 that a pass over runs of rows may draw of a face, packed
// low | high << 16: the rows from its top corner to its bottom one, which the edge walk draws
// top-inclusive and bottom-exclusive. 0 (no rows) for a face skipped whole, whose three x or three
// y are negative. point(v) is vertex v's ScreenPoint.
template <class PointOf>
void FormFaceRows(const Face* faces, uint32_t begin, uint32_t end, int32_t height, PointOf point, uint32_t* rows)
{
    for (uint32_t f = begin; f < end; ++f) {
        const ScreenPoint a = point(faces[f].a), b = point(faces[f].b), c = point(faces[f].c);
        const int32_t xa = ScreenX(a), xb = ScreenX(b), xc = ScreenX(c);
        const int32_t ya = ScreenY(a), yb = ScreenY(b), yc = ScreenY(c);
        const int32_t low = std::clamp(std::min(std::min(ya, yb), yc), 1, height);
        const int32_t high = std::clamp(std::max(std::max(ya, yb), yc), 1, height);
        const bool skipped = (xa < 0 && xb < 0 && xc < 0) || (ya < 0 && yb < 0 && yc < 0) || low >= high;
        rows[f] = skipped ? 0 : uint32_t(low) | uint32_t(high) << 16;
    }
}

// Whether a face of these rows draws nothing in rows [rowMin, rowMax).
inline bool FaceRowsMiss(uint32_t rows, int32_t rowMin, int32_t rowMax)
{
    return int32_t(rows >> 16) <= rowMin || int32_t(rows & 0xFFFF) >= rowMax;
}

// Every face's rows from the frame's hand-over corners, on the threads of a wide pass.
struct FrameContext;
void FormHandOverFaceRows(const FrameContext& frame, uint32_t* rows);

// Room for the rows of `faces` faces, kept from frame to frame; null without room.
uint32_t* ReserveFaceRows(uint32_t faces);
void ReleaseFaceRows();

// The runs of rows of a view `height` rows high that a pass draws, each taken in turn by whichever
// pass thread is free next, so that the rows under much of the picture spread over all of them.
constexpr uint32_t ROW_RUNS = 32;
inline int32_t RowRunStart(uint32_t run, uint32_t height) { return int32_t(uint64_t(run) * height / ROW_RUNS); }
