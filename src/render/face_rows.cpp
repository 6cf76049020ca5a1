// Each face's rows from the hand-over corners, and the room for them, kept from frame to frame.
#include "render/face_rows.h"

#include "platform/platform.h"
#include "render/modes.h"

namespace {

struct FaceRowRoom {
    uint32_t* rows = nullptr;
    // Counted in faces; the block itself holds one word more.
    uint32_t capacity = 0;
};
FaceRowRoom faceRowRoom;

struct HandOverRows {
    const FrameContext* frame;
    uint32_t* rows;
};

// Writes only rows[begin] to rows[end - 1], so disjoint ranges can share the array without a lock.
void FormHandOverRows(void* context, int, uint32_t begin, uint32_t end)
{
    const HandOverRows& job = *static_cast<const HandOverRows*>(context);
    const CornerHandOver* corners = job.frame->handOver.corners;
    FormFaceRows(
        job.frame->mesh.faces, begin, end, job.frame->targets.height, [corners](int32_t v) { return corners[v].point; },
        job.rows);
}

}  // namespace

void FormHandOverFaceRows(const FrameContext& frame, uint32_t* rows)
{
    // The job lives on this stack frame, so every range must be done before RunInRanges returns.
    HandOverRows job = {&frame, rows};
    RunInRanges(frame.mesh.faceCount, FormHandOverRows, &job, WIDE_PASS_THREADS);
}

uint32_t* ReserveFaceRows(uint32_t faces)
{
    if (faces <= faceRowRoom.capacity && faceRowRoom.rows != nullptr) return faceRowRoom.rows;
    // The extra word keeps a request for 0 faces from being one for 0 bytes; 3 faces take 16
    // bytes.
    auto* rows = static_cast<uint32_t*>(PlatformAllocate((size_t(faces) + 1) * sizeof(uint32_t)));
    if (rows == nullptr) return nullptr;
    // Released only once the new block is had, so a failure leaves the old room intact. Its rows
    // are not copied: pointers from earlier calls end here.
    ReleaseFaceRows();
    faceRowRoom = {rows, faces};
    return rows;
}

void ReleaseFaceRows()
{
    if (faceRowRoom.rows) PlatformRelease(faceRowRoom.rows);
    faceRowRoom = {};
}
