// A scene mesh of hand-made vertices and faces in blocks of the real sizes and alignment.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "scene/scene.h"

// Builds mesh arrays and word buffers for tests, with sizes taken from the element counts. The
// constructor gets each array from Block, which also records it in blocks_, so the arrays live
// exactly as long as the TestMesh. A plain copy of mesh only borrows the pointers and must not be
// used after that.
struct TestMesh {
    SceneMesh mesh;

    TestMesh(const std::vector<Vec3f>& vertices, const std::vector<Face>& faces)
    {
        const uint32_t v = uint32_t(vertices.size()), f = uint32_t(faces.size());
        mesh.vertexCount = mesh.vertexCapacity = v;
        mesh.faceCount = mesh.faceCapacity = f;
        mesh.vertices = Block<Vec3f>(VertexBlockBytes(v));
        mesh.faces = Block<Face>(FaceBlockBytes(f));
        mesh.edges = Block<Edge>(EdgeBlockBytes(f));
        mesh.faceNormals = Block<Vec3f>(NormalBlockBytes(f));
        mesh.viewFaceNormals = Block<Vec3f>(NormalBlockBytes(f));
        mesh.vertexNormals = Block<Vec3f>(NormalBlockBytes(v));
        mesh.viewVertexNormals = Block<Vec3f>(NormalBlockBytes(v));
        mesh.viewVertices = Block<Vec3f>(NormalBlockBytes(v));
        mesh.texCoords = Block<TexCoord>(TexCoordBlockBytes(v));
        // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
        if (v != 0) std::memcpy(mesh.vertices, vertices.data(), v * sizeof(Vec3f));
        if (f != 0) std::memcpy(mesh.faces, faces.data(), f * sizeof(Face));
    }
    // Also rules out moving; returning a freshly built TestMesh by value still works, since it is
    // constructed in place.
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;

private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<void, Free>> blocks_;

    template <typename T>
    T* Block(size_t bytes)
    {
        // aligned_alloc wants a multiple of the alignment: 20 bytes become 32.
        const size_t rounded = (bytes + 15) / 16 * 16;
        void* p = std::aligned_alloc(16, rounded);
        // Normals, edges and texture coordinates start as zero until a test fills them.
        std::memset(p, 0, rounded);
        blocks_.emplace_back(p);
        return static_cast<T*>(p);
    }
};

// A block of 32-bit words, 16-byte aligned, for test screen buffers.
struct WordBlock {
    // The words start uninitialised; size keeps the requested count, without the padding.
    explicit WordBlock(size_t words)
        : data(static_cast<uint32_t*>(std::aligned_alloc(16, (words * 4 + 15) / 16 * 16))), size(words)
    {
    }
    ~WordBlock() { std::free(data); }
    // A copy would free data twice.
    WordBlock(const WordBlock&) = delete;
    WordBlock& operator=(const WordBlock&) = delete;
    uint32_t* data;
    size_t size;
};
