// Generated meshes of chosen size for the benchmarks.
#include <cmath>

#include "bench.h"

bool BuildTorusGrid(SceneMesh& mesh, uint32_t rings, uint32_t segments)
{
    SceneMesh fresh;
    fresh.vertexCount = rings * segments;
    fresh.faceCount = 2 * rings * segments;
    if (!AllocateMeshArrays(fresh, false)) return false;
    const double pi = 3.14159265358979323846;
    for (uint32_t r = 0; r < rings; ++r) {
        const double a = 2 * pi * r / rings;
        for (uint32_t s = 0; s < segments; ++s) {
            const double b = 2 * pi * s / segments;
            const double radius = 300 + 100 * std::cos(b);  // in loader-like units; the rebuild rescales
            fresh.vertices[r * segments + s] = {float(radius * std::cos(a)), float(100 * std::sin(b)),
                                                float(radius * std::sin(a))};
        }
    }
    Face* face = fresh.faces;
    for (uint32_t r = 0; r < rings; ++r) {
        const uint32_t next = (r + 1) % rings;
        for (uint32_t s = 0; s < segments; ++s) {
            const int32_t s1 = int32_t((s + 1) % segments);
            const int32_t p00 = int32_t(r * segments + s), p01 = int32_t(r * segments) + s1;
            const int32_t p10 = int32_t(next * segments + s), p11 = int32_t(next * segments) + s1;
            *face++ = {p00, p10, p11};
            *face++ = {p00, p11, p01};
        }
    }
    InstallMesh(mesh, fresh);
    mesh.addedVertexCount = 0;
    return true;
}
