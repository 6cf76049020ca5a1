// The mesh conversion between the program and the mesh library (OBJ, PLY, STL, OFF, glTF):
// positions and triangles only, read from the library's scene.
#include <assimp/ai_assert.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>

#include "scene/library_files.h"

// The library ends the whole process when one of its inner checks fails, which some damaged
// files make happen (a face corner past the vertices of a PLY). This definition takes the
// library's place, so the check throws instead and the import that met it fails like any file
// the library refuses.
namespace Assimp {
void aiAssertViolation(const char* failedExpression, const char* file, int line)
{
    throw std::runtime_error(std::string("mesh library check failed: ") + (failedExpression ? failedExpression : "") +
                             " (" + (file ? file : "") + ":" + std::to_string(line) + ")");
}
}  // namespace Assimp

namespace {

// Copies the triangles of every mesh; points and lines of a mesh are left out.
bool TakeMeshes(const aiScene& scene, size_t size, std::vector<Vec3f>* vertices, std::vector<Face>* faces,
                std::string* reason)
{
    uint64_t vertexTotal = 0, faceTotal = 0;
    for (unsigned k = 0; k < scene.mNumMeshes; ++k) {
        const aiMesh* mesh = scene.mMeshes != nullptr ? scene.mMeshes[k] : nullptr;
        if (mesh == nullptr) continue;
        vertexTotal += mesh->mNumVertices;
        faceTotal += mesh->mNumFaces;
        if (!CountFits(vertexTotal, size) || !CountFits(faceTotal, size))
            return Refuse(reason, "damaged: more vertices or faces than its size can hold");
    }
    vertices->reserve(size_t(vertexTotal));
    faces->reserve(size_t(faceTotal));
    for (unsigned k = 0; k < scene.mNumMeshes; ++k) {
        const aiMesh* mesh = scene.mMeshes != nullptr ? scene.mMeshes[k] : nullptr;
        if (mesh == nullptr || mesh->mNumVertices == 0) continue;
        if (mesh->mVertices == nullptr) return Refuse(reason, "damaged: a mesh without positions");
        const int32_t base = int32_t(vertices->size());
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            const aiVector3D& p = mesh->mVertices[i];
            const Vec3f v{float(p.x), float(p.y), float(p.z)};
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return Refuse(reason, "damaged: a coordinate that is not a finite number");
            vertices->push_back(v);
        }
        if (mesh->mNumFaces > 0 && mesh->mFaces == nullptr) return Refuse(reason, "damaged: a mesh without faces");
        for (unsigned j = 0; j < mesh->mNumFaces; ++j) {
            const aiFace& face = mesh->mFaces[j];
            if (face.mNumIndices != 3) continue;
            if (face.mIndices == nullptr) return Refuse(reason, "damaged: a face without corners");
            for (unsigned c = 0; c < 3; ++c)
                if (face.mIndices[c] >= mesh->mNumVertices)
                    return Refuse(reason, "damaged: a face corner past the vertices");
            faces->push_back(
                {base + int32_t(face.mIndices[0]), base + int32_t(face.mIndices[1]), base + int32_t(face.mIndices[2])});
        }
    }
    if (vertices->empty()) return Refuse(reason, "not a mesh file");
    return true;
}

}  // namespace

bool ImportWithLibrary(const uint8_t* image, size_t size, const std::string& extension, std::vector<Vec3f>* vertices,
                       std::vector<Face>* faces, std::string* reason)
{
    // The library throws on files it cannot read and on memory it cannot get; none of that may
    // leave here, and the file is refused instead.
    try {
        Assimp::Importer importer;
        // Only positions and faces are taken: everything else is dropped before the vertices
        // are welded, so the corners of neighbouring faces become shared vertices by position
        // alone, as in the program's own formats.
        importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS,
                                    aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS | aiComponent_COLORS |
                                        aiComponent_TEXCOORDS | aiComponent_BONEWEIGHTS | aiComponent_ANIMATIONS |
                                        aiComponent_TEXTURES | aiComponent_LIGHTS | aiComponent_CAMERAS |
                                        aiComponent_MATERIALS);
        const unsigned steps = aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_RemoveComponent |
            aiProcess_JoinIdenticalVertices;
        const aiScene* scene = importer.ReadFileFromMemory(image, size, steps, extension.c_str());
        if (scene == nullptr) {
            const char* error = importer.GetErrorString();
            return Refuse(reason,
                          std::string("not read by the mesh library") +
                              (error != nullptr && *error != '\0' ? std::string(": ") + error : ""));
        }
        if (TakeMeshes(*scene, size, vertices, faces, reason)) return true;
    } catch (const std::bad_alloc&) {
        Refuse(reason, "out of memory");
    } catch (...) {
        Refuse(reason, "the mesh library failed on it");
    }
    vertices->clear();
    faces->clear();
    return false;
}
