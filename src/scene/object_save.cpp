// Saving the object as one file in the format its name asks for.
#include "platform/platform.h"
#include "scene/scene.h"

bool SaveMeshAs(const SceneMesh& mesh, const std::string& path, std::string* reason)
{
    if (mesh.viewVertices == nullptr || mesh.faces == nullptr) {
        *reason = "no object to save";
        return false;
    }
    const std::string extension = LowerExtension(path);
    const bool library = extension == "ply" || extension == "stl";
    if (extension != "3ds" && extension != "asc" && extension != "obj" && !library) {
        *reason = "the name must end in .3ds, .asc, .obj, .ply or .stl";
        return false;
    }
    // Every format is refused for the same faults and with the same words, before anything is
    // built; an empty answer of a builder is never written over the old file.
    const Vec3f* positions = mesh.viewVertices;
    const uint32_t v = mesh.vertexCount, f = mesh.faceCount;
    WriteFault fault = CheckWritable(positions, v, mesh.faces, f);
    if (fault != WRITE_DONE) return RefuseWrite(fault, reason);
    std::vector<uint8_t> file;
    if (extension == "3ds") {
        file = Build3ds(positions, v, mesh.faces, f, &fault);
    } else if (extension == "asc") {
        file = BuildAsc(positions, v, mesh.faces, f, &fault);
    } else if (extension == "obj") {
        file = BuildObj(positions, v, mesh.faces, f, &fault);
    } else if (!BuildLibraryFile(positions, v, mesh.faces, f, extension, &file, reason)) {
        return false;
    }
    if (fault != WRITE_DONE) return RefuseWrite(fault, reason);
    return PlatformWriteFile(path.c_str(), file.data(), file.size(), reason);
}
