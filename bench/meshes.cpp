// Generated meshes of chosen size for the benchmarks.
#include <cmath>

#include "bench.h"

// Builds torus and sphere meshes whose size follows from two grid counts, so a caller can ask for
// a known number of faces. Each builder fills a local mesh and passes it to InstallMesh only when
// its arrays are complete; if an allocation fails it returns false before touching the caller's
// mesh. Three variants start from the torus and share one helper: one with separate corners for
// each face, one with a thinner tube inside the first, and one with unreferenced vertices between
// the used ones. They rely on the torus having rings * segments vertices and twice as many faces.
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
        // The last ring joins the first, and s1 does the same for segments, so the surface closes
        // without duplicate vertices: with 50 rings, ring 49 gets next = 0.
        const uint32_t next = (r + 1) % rings;
        for (uint32_t s = 0; s < segments; ++s) {
            const int32_t s1 = int32_t((s + 1) % segments);
            // The first digit is the step in rings, the second the step in segments. With 100
            // segments, r = 2 and s = 99 give p00 = 299, p01 = 200, p10 = 399 and p11 = 300. The
            // two triangles run the diagonal p00-p11 in opposite directions, so they wind alike.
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

// Needs at least 2 stacks, so that there is a ring for both caps to join. With 4 stacks and 8
// segments there are 3 rings, 26 vertices and 48 faces: 8 in each cap and 16 in each of the two
// bands between rings.
bool BuildSphereGrid(SceneMesh& mesh, uint32_t stacks, uint32_t segments)
{
    SceneMesh fresh;
    const uint32_t rings = stacks - 1;
    fresh.vertexCount = rings * segments + 2;
    fresh.faceCount = 2 * segments * rings;
    if (!AllocateMeshArrays(fresh, false)) return false;
    const double pi = 3.14159265358979323846;
    const double radius = 400;  // in loader-like units; the rebuild rescales
    // Vertex 0 is the north pole, then ring by ring from the north, the south pole last.
    fresh.vertices[0] = {0, float(radius), 0};
    for (uint32_t r = 0; r < rings; ++r) {
        // Counting from r + 1 keeps the rings off the poles, which have their own vertices: 4
        // stacks put them at 45, 90 and 135 degrees from the north.
        const double a = pi * (r + 1) / stacks;
        for (uint32_t s = 0; s < segments; ++s) {
            const double b = 2 * pi * s / segments;
            fresh.vertices[1 + r * segments + s] = {float(radius * std::sin(a) * std::cos(b)),
                                                    float(radius * std::cos(a)),
                                                    float(radius * std::sin(a) * std::sin(b))};
        }
    }
    const int32_t south = int32_t(fresh.vertexCount - 1);
    fresh.vertices[south] = {0, float(-radius), 0};
    // The 1 skips the north pole, and the remainder lets callers pass s + 1 unchecked: with 8
    // segments, at(0, 8) is vertex 1 again, the same as at(0, 0).
    auto at = [segments](uint32_t r, uint32_t s) { return int32_t(1 + r * segments + s % segments); };
    Face* face = fresh.faces;
    // This cap lists s + 1 before s and the south cap lists s before s + 1. Each ring edge is thus
    // run in opposite directions by the two faces sharing it, which keeps the winding consistent.
    for (uint32_t s = 0; s < segments; ++s) *face++ = {0, at(0, s + 1), at(0, s)};
    // With a single ring this loop adds nothing, and the two caps meet at that ring.
    for (uint32_t r = 0; r + 1 < rings; ++r) {
        for (uint32_t s = 0; s < segments; ++s) {
            *face++ = {at(r, s), at(r, s + 1), at(r + 1, s + 1)};
            *face++ = {at(r, s), at(r + 1, s + 1), at(r + 1, s)};
        }
    }
    for (uint32_t s = 0; s < segments; ++s) *face++ = {south, at(rings - 1, s), at(rings - 1, s + 1)};
    InstallMesh(mesh, fresh);
    mesh.addedVertexCount = 0;
    return true;
}

namespace {

// A fresh mesh from the torus with its vertices placed by `place`: V' vertices and the torus faces
// renumbered by `index`.
template <typename Place, typename Index>
bool DeriveFromTorus(SceneMesh& mesh, uint32_t rings, uint32_t segments, uint32_t vertexCount, uint32_t faceCount,
                     Place place, Index index)
{
    SceneMesh torus;
    if (!BuildTorusGrid(torus, rings, segments)) return false;
    SceneMesh fresh;
    fresh.vertexCount = vertexCount;
    fresh.faceCount = faceCount;
    const bool ok = AllocateMeshArrays(fresh, false);
    if (ok) {
        place(torus, fresh);
        index(torus, fresh);
        InstallMesh(mesh, fresh);
        mesh.addedVertexCount = 0;
    }
    // Released only after both callables have read it, and also when the allocation of the derived
    // mesh failed.
    ReleaseMeshArrays(torus, false);
    return ok;
}

}  // namespace

bool BuildTorusSoup(SceneMesh& mesh, uint32_t rings, uint32_t segments)
{
    // Three vertices for each face and none shared: 50 rings of 100 segments give 10000 faces and
    // 30000 vertices for 5000 positions, six copies of each.
    const uint32_t faces = 2 * rings * segments;
    return DeriveFromTorus(
        mesh, rings, segments, 3 * faces, faces,
        [](const SceneMesh& torus, SceneMesh& fresh) {
            for (uint32_t f = 0; f < torus.faceCount; ++f) {
                const Face& face = torus.faces[f];
                fresh.vertices[3 * f] = torus.vertices[face.a];
                fresh.vertices[3 * f + 1] = torus.vertices[face.b];
                fresh.vertices[3 * f + 2] = torus.vertices[face.c];
            }
        },
        [](const SceneMesh& torus, SceneMesh& fresh) {
            for (uint32_t f = 0; f < torus.faceCount; ++f)
                fresh.faces[f] = {int32_t(3 * f), int32_t(3 * f + 1), int32_t(3 * f + 2)};
        });
}

bool BuildTorusWithInnerCopy(SceneMesh& mesh, uint32_t rings, uint32_t segments)
{
    const uint32_t v = rings * segments, f = 2 * rings * segments;
    return DeriveFromTorus(
        mesh, rings, segments, 2 * v, 2 * f,
        [v](const SceneMesh& torus, SceneMesh& fresh) {
            // The inner copy: the tube shrunk to half its radius round the same centre circle.
            for (uint32_t i = 0; i < v; ++i) {
                const Vec3f p = torus.vertices[i];
                fresh.vertices[i] = p;
                // Distance from the y axis, between 200 and 400 here, so the division below never
                // meets zero. The 300 has to match the centre circle in BuildTorusGrid. A vertex
                // at 400 gets k = 350 / 400 = 0.875, one at 200 gets k = 250 / 200 = 1.25.
                const float radius = std::sqrt(p.x * p.x + p.z * p.z);
                const float k = (300.0f + (radius - 300.0f) * 0.5f) / radius;
                fresh.vertices[v + i] = {p.x * k, p.y * 0.5f, p.z * k};
            }
        },
        [v, f](const SceneMesh& torus, SceneMesh& fresh) {
            for (uint32_t i = 0; i < f; ++i) {
                const Face& face = torus.faces[i];
                fresh.faces[i] = face;
                fresh.faces[f + i] = {face.a + int32_t(v), face.b + int32_t(v), face.c + int32_t(v)};
            }
        });
}

bool BuildTorusWithUnusedVertices(SceneMesh& mesh, uint32_t rings, uint32_t segments)
{
    const uint32_t v = rings * segments, f = 2 * rings * segments;
    return DeriveFromTorus(
        mesh, rings, segments, 2 * v, f,
        [v](const SceneMesh& torus, SceneMesh& fresh) {
            for (uint32_t i = 0; i < v; ++i) {
                // Torus vertex i moves to slot 2 * i and the odd slots are referenced by no face,
                // so the face indices below are doubled: corner 7 becomes 14.
                fresh.vertices[2 * i] = torus.vertices[i];
                fresh.vertices[2 * i + 1] = {0, 0, 0};
            }
        },
        [f](const SceneMesh& torus, SceneMesh& fresh) {
            for (uint32_t i = 0; i < f; ++i) {
                const Face& face = torus.faces[i];
                fresh.faces[i] = {2 * face.a, 2 * face.b, 2 * face.c};
            }
        });
}
