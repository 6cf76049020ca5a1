// What every object-file reader must hold on any input: count, then parse into exactly what the
// count allowed; and the whole load path after it leaves a finite object with every index in range.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/geometry.h"
#include "scene/scene.h"

// Larger counts are left alone so the fuzzer never allocates gigabytes.
constexpr uint32_t MAX_FUZZ_COUNT = 1u << 20;
// The unit box's float arithmetic can miss the box slightly for an object only a few float
// steps wide (by up to a factor of about two); anything farther out is a fault.
constexpr float MAX_LOADED_COORDINATE = 4.0f;

using CountReader = bool (*)(const uint8_t*, size_t, uint32_t*, uint32_t*);
using ParseReader = bool (*)(const uint8_t*, size_t, Vec3f*, Face*);

// Aborts, for the fuzzer to report, on the first broken promise.
inline int CheckReader(CountReader count, ParseReader parse, const uint8_t* data, size_t size)
{
    uint32_t vertexCount = 0, faceCount = 0;
    if (!count(data, size, &vertexCount, &faceCount)) return 0;
    // Every vertex and face needs bytes of its own: a count past the input was never checked.
    if (vertexCount == 0 || vertexCount > size || faceCount > size) std::abort();
    if (vertexCount > MAX_FUZZ_COUNT || faceCount > MAX_FUZZ_COUNT) return 0;
    std::vector<Vec3f> vertices(vertexCount);
    std::vector<Face> faces(faceCount);
    // Whatever the count accepted, the parse must accept too, and every index must be in range.
    if (!parse(data, size, vertices.data(), faces.data())) std::abort();
    for (const Face& f : faces)
        if (uint32_t(f.a) >= vertexCount || uint32_t(f.b) >= vertexCount || uint32_t(f.c) >= vertexCount) std::abort();
    return 0;
}

inline bool IsFinite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The load as the program runs it on any file: read into a fresh mesh (with the unit-box check),
// then the rebuild step: unit box, normals, texture coordinates by every mapping, edges.
inline int CheckLoadPath(const uint8_t* data, size_t size)
{
    SceneMesh mesh;
    if (!LoadObjectImage(data, size, mesh)) return 0;
    const uint32_t v = mesh.vertexCount, f = mesh.faceCount;
    NormalizeToUnitBox(mesh.vertices, v);
    UpdateNormals(mesh, 200);
    for (int mapping = 0; mapping < 4; ++mapping) GenerateTexCoords(mesh.vertices, v, mapping, mesh.texCoords);
    BuildEdges(mesh);
    const uint32_t edges = mesh.edgeCount;

    for (uint32_t i = 0; i < v; ++i) {
        const Vec3f& p = mesh.vertices[i];
        if (!IsFinite(p) || std::fabs(p.x) > MAX_LOADED_COORDINATE || std::fabs(p.y) > MAX_LOADED_COORDINATE ||
            std::fabs(p.z) > MAX_LOADED_COORDINATE)
            std::abort();
        if (!IsFinite(mesh.vertexNormals[i])) std::abort();
    }
    for (uint32_t j = 0; j < f; ++j) {
        const Face& face = mesh.faces[j];
        if (uint32_t(face.a) >= v || uint32_t(face.b) >= v || uint32_t(face.c) >= v) std::abort();
        if (!IsFinite(mesh.faceNormals[j])) std::abort();
    }
    if (edges > uint64_t(f) * 3) std::abort();
    for (uint32_t k = 0; k < edges; ++k) {
        const Edge& e = mesh.edges[k];
        if (e.low < 0 || e.low > e.high || uint32_t(e.high) >= v) std::abort();
    }
    ReleaseMeshArrays(mesh, false);
    return 0;
}
