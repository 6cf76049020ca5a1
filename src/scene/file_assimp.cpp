// The common mesh formats (OBJ, PLY, STL, OFF, glTF) read and written through the mesh-format
// library: positions and triangles only, every count checked against the file's size.
#include <assimp/ai_assert.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>

#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/platform.h"
#include "scene/scene.h"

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

// Every vertex and every face of a file needs at least a byte of it, however the format packs
// them, so a larger count is the library's mistake or a lie of the file, and it is refused
// before the program allocates anything for it.
bool CountFits(uint64_t count, size_t size) { return count <= uint64_t(size); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at text[*pos] after blanks, comments ('#' to the line's end) and line
// ends; false when none stands there.
bool NextCount(std::string_view text, size_t* pos, uint64_t* value)
{
    size_t i = *pos;
    while (i < text.size()) {
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') {
            ++i;
        } else {
            break;
        }
    }
    if (i >= text.size() || !IsDigit(text[i])) return false;
    // A count too long for 64 bits stays at the largest value, which no file's size holds.
    uint64_t v = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        v = v > (UINT64_MAX - 9) / 10 ? UINT64_MAX : v * 10 + uint64_t(text[i] - '0');
    *value = v;
    *pos = i;
    return true;
}

// A PLY header is a run of lines, each a keyword and its words, up to the line "end_header".
// The library's header parser never stops on a line it does not know or on a header that does
// not end, so anything else is refused here. *headerEnd is where the elements begin.
bool PlyHeaderIsWellFormed(std::string_view text, size_t* headerEnd)
{
    static const std::string_view KEYWORDS[] = {"ply", "format", "comment", "obj_info", "element", "property"};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string_view::npos) return false;
        std::string_view line = text.substr(pos, lineEnd - pos);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line == "end_header") {
            *headerEnd = lineEnd + 1;
            return true;
        }
        bool known = false;
        for (std::string_view keyword : KEYWORDS)
            known |= line.substr(0, keyword.size()) == keyword &&
                (line.size() == keyword.size() || line[keyword.size()] == ' ' || line[keyword.size()] == '\t');
        if (!known) return false;
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
        pos = lineEnd + 1;
    }
    return false;
}

// The PLY and OFF headers announce their counts, and binary glTF its lengths, and the library
// allocates for them before it reads a single element; an announced count or length the file's
// size cannot hold is refused here, and so is a PLY header the library would never finish.
bool HeaderFits(const uint8_t* image, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(image), size);
    // The library knows the magic word in any case.
    const bool ply = size >= 3 && (text[0] | 0x20) == 'p' && (text[1] | 0x20) == 'l' && (text[2] | 0x20) == 'y';
    if (ply) {
        size_t headerEnd = 0;
        if (!PlyHeaderIsWellFormed(text, &headerEnd)) return false;
        const std::string_view header = text.substr(0, headerEnd);
        uint64_t total = 0;
        for (size_t at = header.find("\nelement"); at != std::string_view::npos;
             at = header.find("\nelement", at + 8)) {
            size_t pos = at + 8;
            while (pos < header.size() && (header[pos] == ' ' || header[pos] == '\t')) ++pos;
            while (pos < header.size() && header[pos] != ' ' && header[pos] != '\t' && header[pos] != '\n') ++pos;
            uint64_t count = 0;
            if (NextCount(header, &pos, &count)) {
                if (!CountFits(count, size) || !CountFits(total + count, size)) return false;
                total += count;
            }
        }
        return true;
    }
    // A binary glTF states its whole length and each chunk's; the library takes them as given.
    if (text.substr(0, 4) == "glTF") {
        auto word = [image](size_t at) {
            return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
                uint32_t(image[at + 3]) << 24;
        };
        if (size < 12 || word(8) != size) return false;
        for (size_t at = 12; at < size;) {
            if (size - at < 8 || word(at) > size - at - 8) return false;
            at += 8 + size_t(word(at));
        }
        return true;
    }
    // OFF and its variants (COFF, NOFF, 4OFF, ...): a keyword, then the vertex, face and edge counts.
    const size_t keyword = text.substr(0, 16).find("OFF");
    if (keyword == std::string_view::npos) return true;
    size_t pos = keyword + 3;
    uint64_t vertices = 0, faces = 0;
    if (!NextCount(text, &pos, &vertices) || !NextCount(text, &pos, &faces)) return true;
    return CountFits(vertices, size) && CountFits(faces, size) && CountFits(vertices + faces, size);
}

bool Refuse(std::string* reason, const std::string& text)
{
    if (reason != nullptr) *reason = text;
    return false;
}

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

namespace {

// The import itself, in whichever process runs it.
bool Import(const uint8_t* image, size_t size, const std::string& extension, std::vector<Vec3f>* vertices,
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

struct ImportJob {
    const uint8_t* image;
    size_t size;
    std::string extension;
};

void PutWord(std::vector<uint8_t>& out, uint64_t value)
{
    for (int b = 0; b < 8; ++b) out.push_back(uint8_t(value >> (8 * b)));
}

uint64_t TakeWord(const uint8_t* p)
{
    uint64_t value = 0;
    for (int b = 0; b < 8; ++b) value |= uint64_t(p[b]) << (8 * b);
    return value;
}

// In the child: the mesh goes back as 1, V, F, the V positions and the F corner triples; a
// refusal as 0 and the reason.
void ImportInChild(void* argument, int outputFd)
{
    const ImportJob& job = *static_cast<const ImportJob*>(argument);
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    std::string reason;
    std::vector<uint8_t> out;
    try {
        if (Import(job.image, job.size, job.extension, &vertices, &faces, &reason)) {
            out.push_back(1);
            PutWord(out, vertices.size());
            PutWord(out, faces.size());
            const uint8_t* v = reinterpret_cast<const uint8_t*>(vertices.data());
            out.insert(out.end(), v, v + vertices.size() * sizeof(Vec3f));
            const uint8_t* f = reinterpret_cast<const uint8_t*>(faces.data());
            out.insert(out.end(), f, f + faces.size() * sizeof(Face));
        } else {
            out.push_back(0);
            out.insert(out.end(), reason.begin(), reason.end());
        }
    } catch (...) {
        out.assign(1, 0);
    }
    PlatformWriteAll(outputFd, out.data(), out.size());
}

constexpr size_t RESULT_HEAD_BYTES = 17;
constexpr size_t MAX_REASON_BYTES = 4096;

// In the program: the child's answer is taken only when it holds exactly what it says and keeps
// every promise of a mesh read from a file of this size.
bool TakeResult(const std::vector<uint8_t>& result, size_t size, std::vector<Vec3f>* vertices, std::vector<Face>* faces,
                std::string* reason)
{
    if (result.empty()) return Refuse(reason, "the mesh library failed on it");
    if (result[0] == 0) {
        const std::string said(result.begin() + 1, result.end());
        return Refuse(reason, said.empty() ? "the mesh library failed on it" : said);
    }
    if (result[0] != 1 || result.size() < RESULT_HEAD_BYTES) return Refuse(reason, "the mesh library failed on it");
    const uint64_t v = TakeWord(result.data() + 1), f = TakeWord(result.data() + 9);
    if (v == 0 || !CountFits(v, size) || !CountFits(f, size) ||
        result.size() != RESULT_HEAD_BYTES + v * sizeof(Vec3f) + f * sizeof(Face))
        return Refuse(reason, "the mesh library gave back a broken mesh");
    try {
        vertices->resize(size_t(v));
        faces->resize(size_t(f));
    } catch (const std::bad_alloc&) {
        vertices->clear();
        faces->clear();
        return Refuse(reason, "out of memory");
    }
    std::memcpy(vertices->data(), result.data() + RESULT_HEAD_BYTES, size_t(v) * sizeof(Vec3f));
    // A mesh of points alone has no faces to copy.
    if (f > 0)
        std::memcpy(faces->data(), result.data() + RESULT_HEAD_BYTES + size_t(v) * sizeof(Vec3f),
                    size_t(f) * sizeof(Face));
    bool sound = true;
    for (const Vec3f& p : *vertices) sound &= std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    for (const Face& face : *faces)
        for (int32_t corner : {face.a, face.b, face.c}) sound &= corner >= 0 && uint64_t(corner) < v;
    if (sound) return true;
    vertices->clear();
    faces->clear();
    return Refuse(reason, "the mesh library gave back a broken mesh");
}

}  // namespace

bool ReadLibraryMesh(const uint8_t* image, size_t size, const std::string& extension, std::vector<Vec3f>* vertices,
                     std::vector<Face>* faces, std::string* reason)
{
    vertices->clear();
    faces->clear();
    if (image == nullptr || size == 0) return Refuse(reason, "empty");
    if (!HeaderFits(image, size))
        return Refuse(reason, "damaged: its header is cut short or announces more than the file holds");
    // The library is not ours, and damaged files make it crash, loop for ever or ask for all
    // the memory there is; it reads in a child process, under limits, and only the mesh it
    // hands back reaches the program.
    ImportJob job{image, size, extension};
    const ChildJob child{ImportInChild, &job, (size_t(1) << 30) + size * 32, 5.0 + 2.0 * double(size) / double(1 << 20),
                         RESULT_HEAD_BYTES + 2 * size * sizeof(Vec3f) + MAX_REASON_BYTES};
    std::vector<uint8_t> result;
    std::string why;
    if (!PlatformRunChild(child, &result, &why))
        return Refuse(reason, why == CHILD_STOPPED_FOR_QUIT ? why : "the mesh library " + why + " on it");
    return TakeResult(result, size, vertices, faces, reason);
}

bool BuildLibraryFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      const std::string& extension, std::vector<uint8_t>* file, std::string* reason)
{
    file->clear();
    // PLY and STL go out binary: smaller, and every float comes back bit for bit.
    const char* format = extension == "obj" ? "objnomtl"
        : extension == "ply"                ? "plyb"
        : extension == "stl"                ? "stlb"
                                            : nullptr;
    if (format == nullptr) return Refuse(reason, "the mesh library writes .obj, .ply and .stl");
    for (uint32_t j = 0; j < faceCount; ++j) {
        const int32_t corners[3] = {faces[j].a, faces[j].b, faces[j].c};
        for (int32_t c : corners)
            if (c < 0 || uint32_t(c) >= vertexCount) return Refuse(reason, "a face refers to a missing vertex");
    }
    try {
        // The scene owns everything given to it and releases it with itself.
        aiScene scene;
        scene.mRootNode = new aiNode();
        scene.mRootNode->mNumMeshes = 1;
        scene.mRootNode->mMeshes = new unsigned[1]{0};
        scene.mNumMaterials = 1;
        scene.mMaterials = new aiMaterial* [1] { new aiMaterial() };
        scene.mNumMeshes = 1;
        scene.mMeshes = new aiMesh* [1] { new aiMesh() };
        aiMesh& mesh = *scene.mMeshes[0];
        mesh.mMaterialIndex = 0;
        mesh.mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh.mVertices = new aiVector3D[vertexCount];
        mesh.mNumVertices = vertexCount;
        for (uint32_t i = 0; i < vertexCount; ++i)
            mesh.mVertices[i] = aiVector3D(positions[i].x, positions[i].y, positions[i].z);
        mesh.mFaces = new aiFace[faceCount];
        mesh.mNumFaces = faceCount;
        for (uint32_t j = 0; j < faceCount; ++j) {
            aiFace& face = mesh.mFaces[j];
            face.mNumIndices = 3;
            face.mIndices = new unsigned[3]{unsigned(faces[j].a), unsigned(faces[j].b), unsigned(faces[j].c)};
        }
        Assimp::Exporter exporter;
        const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, format, 0);
        if (blob == nullptr || blob->data == nullptr) {
            const char* error = exporter.GetErrorString();
            return Refuse(reason,
                          std::string("the mesh library could not write it") +
                              (error != nullptr && *error != '\0' ? std::string(": ") + error : ""));
        }
        const uint8_t* bytes = static_cast<const uint8_t*>(blob->data);
        file->assign(bytes, bytes + blob->size);
        return true;
    } catch (const std::bad_alloc&) {
        return Refuse(reason, "out of memory");
    } catch (...) {
        return Refuse(reason, "the mesh library failed on it");
    }
}
