// A scene mesh in the program's own blocks for the mesh-tool tests, with random test meshes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "scene/scene.h"

// Owns a SceneMesh allocated as the program allocates one, so that tools may replace its arrays.
struct ToolMesh {
    SceneMesh mesh;

    ToolMesh(const std::vector<Vec3f>& vertices, const std::vector<Face>& faces)
    {
        mesh.vertexCount = uint32_t(vertices.size());
        mesh.faceCount = uint32_t(faces.size());
        EXPECT_TRUE(AllocateMeshArrays(mesh, false));
        if (!vertices.empty()) std::memcpy(mesh.vertices, vertices.data(), vertices.size() * sizeof(Vec3f));
        if (!faces.empty()) std::memcpy(mesh.faces, faces.data(), faces.size() * sizeof(Face));
    }
    ~ToolMesh() { ReleaseMeshArrays(mesh, false); }
    ToolMesh(const ToolMesh&) = delete;
    ToolMesh& operator=(const ToolMesh&) = delete;

    std::vector<Vec3f> Vertices() const { return {mesh.vertices, mesh.vertices + mesh.vertexCount}; }
    std::vector<Face> Faces() const { return {mesh.faces, mesh.faces + mesh.faceCount}; }
};

inline bool operator==(const Face& p, const Face& q) { return p.a == q.a && p.b == q.b && p.c == q.c; }
// Bit for bit, so that -0 and 0 differ and equal NaNs match.
inline bool operator==(const Vec3f& p, const Vec3f& q) { return std::memcmp(&p, &q, sizeof p) == 0; }
inline std::ostream& operator<<(std::ostream& out, const Face& f)
{
    return out << "(" << f.a << ", " << f.b << ", " << f.c << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Vec3f& v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Random faces over `vertexCount` vertices; about one in `degenerateEvery` names a vertex twice.
inline std::vector<Face> RandomFaces(std::mt19937& random, uint32_t vertexCount, uint32_t faceCount,
                                     uint32_t degenerateEvery = 20)
{
    std::uniform_int_distribution<int32_t> pick(0, int32_t(vertexCount) - 1);
    std::vector<Face> faces(faceCount);
    for (Face& f : faces) {
        f = {pick(random), pick(random), pick(random)};
        if (random() % degenerateEvery == 0) f.c = f.a;
    }
    return faces;
}

// A triangle soup: every face with three vertices of its own, placed on the points of a shared
// set, so that every point has copies in several faces.
inline void RandomSoup(std::mt19937& random, const std::vector<Vec3f>& points, uint32_t faceCount,
                       std::vector<Vec3f>* vertices, std::vector<Face>* faces)
{
    std::uniform_int_distribution<size_t> pick(0, points.size() - 1);
    vertices->clear();
    faces->clear();
    for (uint32_t f = 0; f < faceCount; ++f) {
        const int32_t first = int32_t(vertices->size());
        for (int k = 0; k < 3; ++k) vertices->push_back(points[pick(random)]);
        faces->push_back({first, first + 1, first + 2});
    }
}
