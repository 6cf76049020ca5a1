// Saving the object as one file in the format its name asks for.
#include "platform/platform.h"
#include "scene/scene.h"

// Picks a writer by the extension of path, in either letter case, and saves the coordinates in
// viewVertices rather than mesh.vertices. The reason pointer must not be null, since the refusals
// here store through it.
bool SaveMeshAs(const SceneMesh& mesh, const std::string& path, std::string* reason)
{
    if (mesh.viewVertices == nullptr || mesh.faces == nullptr) {
        *reason = "no object to save";
        return false;
    }
    const std::string extension = LowerExtension(path);
    std::vector<uint8_t> file;
    if (extension == "3ds") {
        file = Build3ds(mesh.viewVertices, mesh.vertexCount, mesh.faces, mesh.faceCount);
        // Build3ds takes no reason argument, so an empty result stands for its refusal.
        if (file.empty()) {
            *reason = "the object does not fit the format";
            return false;
        }
    } else if (extension == "asc") {
        file = BuildAsc(mesh.viewVertices, mesh.vertexCount, mesh.faces, mesh.faceCount);
    } else if (extension == "obj" || extension == "ply" || extension == "stl") {
        if (!BuildLibraryFile(mesh.viewVertices, mesh.vertexCount, mesh.faces, mesh.faceCount, extension, &file,
                              reason))
            return false;
    } else {
        *reason = "the name must end in .3ds, .asc, .obj, .ply or .stl";
        return false;
    }
    // The whole file is built in memory first, so a refusal above leaves whatever is at path
    // untouched.
    return PlatformWriteFile(path.c_str(), file.data(), file.size(), reason);
}
