// The child process's protocol: the library reads in a copy of the program, under limits, and
// only the mesh it writes back, checked, reaches the program.
#include <cmath>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "scene/library_files.h"

namespace {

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
        if (ImportWithLibrary(job.image, job.size, job.extension, &vertices, &faces, &reason)) {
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
    if (!LibraryHeaderFits(image, size))
        return Refuse(reason, "damaged: its header is cut short or announces more than the file holds");
    std::string why;
    const OwnRead own = extension == "ply" ? ReadBinaryPly(image, size, vertices, faces, &why)
        : extension == "stl"              ? ReadBinaryStl(image, size, vertices, faces, &why)
        : extension == "obj"              ? ReadObj(image, size, vertices, faces, &why)
                                          : OwnRead::TO_LIBRARY;
    if (own == OwnRead::MESH) return true;
    if (own == OwnRead::REFUSED) return Refuse(reason, why);
    // The library is not ours, and damaged files make it crash, loop for ever or ask for all
    // the memory there is; it reads in a child process, under limits, and only the mesh it
    // hands back reaches the program.
    ImportJob job{image, size, extension};
    const ChildJob child{ImportInChild, &job, (size_t(1) << 30) + size * 32, 5.0 + 2.0 * double(size) / double(1 << 20),
                         RESULT_HEAD_BYTES + 2 * size * sizeof(Vec3f) + MAX_REASON_BYTES};
    std::vector<uint8_t> result;
    if (!PlatformRunChild(child, &result, &why))
        return Refuse(reason, why == CHILD_STOPPED_FOR_QUIT ? why : "the mesh library " + why + " on it");
    return TakeResult(result, size, vertices, faces, reason);
}
