// Saving the object: both files from the view-space positions, put in place together or not at all.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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

namespace {

const char* const ASC_NAME = "object.asc";
const char* const BINARY_NAME = "object.3ds";

bool Refused(const char* name, WriteFault fault, std::string* reason)
{
    RefuseWrite(fault, reason);
    *reason = std::string(name) + ": " + *reason;
    return false;
}

bool WriteFailed(const char* name, int error, std::string* reason)
{
    *reason = std::string(name) + ": " + std::strerror(error);
    return false;
}

// Writes one file's content under a temporary name; the content is released at once, so the
// text and the binary file never take memory together. The fault is read only after the content
// was built.
bool WriteOne(const char* name, std::vector<uint8_t> content, const WriteFault* fault, PendingFile* pending,
              std::string* reason)
{
    if (content.empty()) return Refused(name, *fault, reason);
    int error = 0;
    if (!PlatformWritePending(name, content.data(), content.size(), pending, &error))
        return WriteFailed(name, error, reason);
    return true;
}

bool Save(const SceneMesh& mesh, PendingFile pending[2], std::string* reason)
{
    if (mesh.viewVertices == nullptr || mesh.faces == nullptr) return Refused(BINARY_NAME, WRITE_BAD_INDEX, reason);
    const uint32_t v = mesh.vertexCount, f = mesh.faceCount;
    // The .3ds file is written first, so a fault of the folder or of the mesh is reported under
    // its name, and the longer .asc text is built only once the binary file's memory is free.
    // Both are then put in place, object.asc first.
    WriteFault fault = WRITE_DONE;
    if (!WriteOne(BINARY_NAME, Build3ds(mesh.viewVertices, v, mesh.faces, f, &fault), &fault, &pending[1], reason))
        return false;
    if (!WriteOne(ASC_NAME, BuildAsc(mesh.viewVertices, v, mesh.faces, f, &fault), &fault, &pending[0], reason)) {
        PlatformDiscardPending(pending, 2);
        return false;
    }
    int failed = 0, error = 0;
    if (!PlatformCommitPending(pending, 2, &failed, &error))
        return WriteFailed(failed == 0 ? ASC_NAME : BINARY_NAME, error, reason);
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
