// The room for each face's rows, kept from frame to frame.
#include "render/face_rows.h"

#include "platform/platform.h"

namespace {

struct FaceRowRoom {
    uint32_t* rows = nullptr;
    uint32_t capacity = 0;
};
FaceRowRoom faceRowRoom;

}  // namespace

uint32_t* ReserveFaceRows(uint32_t faces)
{
    if (faces <= faceRowRoom.capacity && faceRowRoom.rows != nullptr) return faceRowRoom.rows;
    auto* rows = static_cast<uint32_t*>(PlatformAllocate((size_t(faces) + 1) * sizeof(uint32_t)));
    if (rows == nullptr) return nullptr;
    ReleaseFaceRows();
    faceRowRoom = {rows, faces};
    return rows;
}

void ReleaseFaceRows()
{
    if (faceRowRoom.rows) PlatformRelease(faceRowRoom.rows);
    faceRowRoom = {};
}
