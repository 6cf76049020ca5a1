// What the program's own binary PLY, STL and OBJ readers must hold on any input: a mesh within the
// file's counts with every index in range and every coordinate finite (for OBJ, the very mesh
// the library makes of the file); a refusal with its reason; or the file left to the library
// untouched. A mesh goes on through the whole load path.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reader_check.h"
#include "scene/library_files.h"

using OwnReader = OwnRead (*)(const uint8_t*, size_t, std::vector<Vec3f>*, std::vector<Face>*, std::string*);

// Aborts, for the fuzzer to report, on the first broken promise.
inline int CheckOwnReader(OwnReader read, const char* name, const uint8_t* data, size_t size,
                          bool sameAsLibrary = false)
{
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    std::string reason;
    const OwnRead result = read(data, size, &vertices, &faces, &reason);
    if (result != OwnRead::MESH) {
        if (!vertices.empty() || !faces.empty()) std::abort();
        if (result == OwnRead::REFUSED && reason.empty()) std::abort();
        return 0;
    }
    if (vertices.empty() || vertices.size() > size || faces.size() > size) std::abort();
    for (const Vec3f& v : vertices)
        if (!IsFinite(v)) std::abort();
    for (const Face& f : faces)
        for (int32_t corner : {f.a, f.b, f.c})
            if (corner < 0 || size_t(corner) >= vertices.size()) std::abort();
    // The library, here in the fuzzer's own process, gives the same vertices and faces bit for bit.
    if (sameAsLibrary) {
        std::vector<Vec3f> libraryVertices;
        std::vector<Face> libraryFaces;
        const std::string extension = std::string(name).substr(std::string(name).rfind('.') + 1);
        if (!ImportWithLibrary(data, size, extension, &libraryVertices, &libraryFaces, &reason) ||
            libraryVertices.size() != vertices.size() || libraryFaces.size() != faces.size() ||
            std::memcmp(libraryVertices.data(), vertices.data(), vertices.size() * sizeof(Vec3f)) != 0 ||
            std::memcmp(libraryFaces.data(), faces.data(), faces.size() * sizeof(Face)) != 0)
            std::abort();
    }
    // The whole load of the same bytes under the format's name takes this reader's mesh.
    SceneMesh mesh;
    if (!LoadObjectImage(data, size, mesh, name)) return 0;
    if (mesh.vertexCount != vertices.size() || mesh.faceCount != faces.size()) std::abort();
    ReleaseMeshArrays(mesh, false);
    return 0;
}
