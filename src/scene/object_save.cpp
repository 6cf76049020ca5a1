// Saving the object as one file in the format its name asks for.
#include <cstring>

#include "platform/platform.h"
#include "scene/scene.h"

bool SaveMeshAs(const SceneMesh& mesh, const Vec3f* positions, const std::string& path, std::string* reason)
{
    if (positions == nullptr || mesh.faces == nullptr) {
        *reason = "no object to save";
        return false;
    }
    const std::string extension = LowerExtension(path);
    const ObjectWriter write = extension == "3ds" ? Put3dsFile
        : extension == "asc"                      ? PutAscFile
        : extension == "obj"                      ? PutObjFile
        : extension == "ply"                      ? PutPlyFile
        : extension == "stl"                      ? PutStlFile
                                                  : nullptr;
    if (write == nullptr) {
        *reason = "the name must end in .3ds, .asc, .obj, .ply or .stl";
        return false;
    }
    // Every format is refused for the same faults and with the same words, before anything is
    // written; the old file stays until the new one is complete.
    const uint32_t v = mesh.vertexCount, f = mesh.faceCount;
    const WriteFault fault = CheckWritable(positions, v, mesh.faces, f);
    if (fault != WRITE_DONE) return RefuseWrite(fault, reason);
    PendingFile pending;
    if (!PendObjectFile(write, positions, v, mesh.faces, f, path.c_str(), &pending, reason)) return false;
    int error = 0;
    if (PlatformCommitPending(&pending, 1, nullptr, &error)) return true;
    *reason = std::strerror(error);
    return false;
}
