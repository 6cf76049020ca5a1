// Saving the object: both files from the view-space positions, put in place together or not at all.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "scene/scene.h"

WriteFault CheckWritable(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount)
{
    if (positions == nullptr || (faces == nullptr && faceCount != 0)) return WRITE_BAD_INDEX;
    for (uint32_t i = 0; i < vertexCount; ++i)
        if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
            return WRITE_NOT_FINITE;
    for (uint32_t j = 0; j < faceCount; ++j)
        for (int32_t corner : {faces[j].a, faces[j].b, faces[j].c})
            if (corner < 0 || uint32_t(corner) >= vertexCount) return WRITE_BAD_INDEX;
    return WRITE_DONE;
}

std::string WriteFaultText(WriteFault fault)
{
    switch (fault) {
    case WRITE_NOT_FINITE: return "the object's positions are not finite numbers";
    case WRITE_BAD_INDEX: return "a face names a vertex the object does not have";
    case WRITE_TOO_LARGE: return "the object is too large for the format";
    case WRITE_NO_MEMORY: return std::strerror(ENOMEM);
    case WRITE_DONE: break;
    }
    return {};
}

bool RefuseWrite(WriteFault fault, std::string* reason)
{
    if (fault == WRITE_NO_MEMORY) PlatformMessageBox(MEMORY_FAIL_MESSAGE, true);
    *reason = WriteFaultText(fault);
    return false;
}

bool PendObjectFile(ObjectWriter write, const Vec3f* positions, uint32_t vertexCount, const Face* faces,
                    uint32_t faceCount, const char* path, PendingFile* pending, std::string* reason)
{
    WriteFault fault = WRITE_DONE;
    int error = 0;
    if (WritePendingObject(write, positions, vertexCount, faces, faceCount, path, pending, &fault, &error))
        return true;
    if (fault != WRITE_DONE) return RefuseWrite(fault, reason);
    *reason = std::strerror(error != 0 ? error : EIO);
    return false;
}

namespace {

const char* const ASC_NAME = "object.asc";
const char* const BINARY_NAME = "object.3ds";

// The reason of a file of the set, named: "object.3ds: Permission denied".
bool Named(const char* name, std::string* reason)
{
    *reason = std::string(name) + ": " + *reason;
    return false;
}

bool Save(const SceneMesh& mesh, PendingFile pending[2], std::string* reason)
{
    if (mesh.viewVertices == nullptr || mesh.faces == nullptr) {
        RefuseWrite(WRITE_BAD_INDEX, reason);
        return Named(BINARY_NAME, reason);
    }
    const uint32_t v = mesh.vertexCount, f = mesh.faceCount;
    // The .3ds file is written first, so a fault of the folder or of the mesh is reported under
    // its name. Both are then put in place, object.asc first.
    if (!PendObjectFile(Put3dsFile, mesh.viewVertices, v, mesh.faces, f, BINARY_NAME, &pending[1], reason))
        return Named(BINARY_NAME, reason);
    if (!PendObjectFile(PutAscFile, mesh.viewVertices, v, mesh.faces, f, ASC_NAME, &pending[0], reason)) {
        PlatformDiscardPending(pending, 2);
        return Named(ASC_NAME, reason);
    }
    int failed = 0, error = 0;
    if (!PlatformCommitPending(pending, 2, &failed, &error)) {
        *reason = std::strerror(error);
        return Named(failed == 0 ? ASC_NAME : BINARY_NAME, reason);
    }
    return true;
}

}  // namespace

bool SaveObjectFiles(const SceneMesh& mesh, std::string* reason)
{
    std::string ignored;
    if (reason == nullptr) reason = &ignored;
    reason->clear();
    PendingFile pending[2];
    try {
        return Save(mesh, pending, reason);
    } catch (const std::bad_alloc&) {
        // Only the short file names and texts are left that could fail here.
        PlatformDiscardPending(pending, 2);
        PlatformMessageBox(MEMORY_FAIL_MESSAGE, true);
        try {
            *reason = std::string(BINARY_NAME) + ": " + std::strerror(ENOMEM);
        } catch (const std::bad_alloc&) {
        }
        return false;
    }
}
