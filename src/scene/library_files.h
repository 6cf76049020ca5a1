// What the files of the mesh library's formats share between their readers: the size check of
// counts, the check of the headers that announce them, the import through the library itself,
// and the refusal with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "scene/scene.h"

// Every vertex and every face of a file needs at least a byte of it, however the format packs
// them, so a larger count is the library's mistake or a lie of the file, and it is refused
// before the program allocates anything for it.
inline bool CountFits(uint64_t count, size_t size) { return count <= uint64_t(size); }

inline bool Refuse(std::string* reason, const std::string& text)
{
    if (reason != nullptr) *reason = text;
    return false;
}

// The PLY and OFF headers announce their counts, and binary glTF its lengths, and the library
// allocates for them before it reads a single element; false for an announced count or length
// the file's size cannot hold, and for a PLY header the library would never finish.
bool LibraryHeaderFits(const uint8_t* image, size_t size);

// The import itself, in whichever process runs it: the library's read, triangulation and weld,
// and the copy of every mesh's triangles.
bool ImportWithLibrary(const uint8_t* image, size_t size, const std::string& extension, std::vector<Vec3f>* vertices,
                       std::vector<Face>* faces, std::string* reason);

// Binary PLY and binary STL, the fixed record layouts that scans and CAD exports come in, and
// OBJ of triangles and quads are read by the program itself, in its own process. Each gives
// exactly the mesh the library gives (the same vertices in the same order, the same faces), or
// leaves the file to the library where it cannot be sure of that (a layout or a line it does not
// take, faces it cuts by ear, positions that are not finite numbers or so close that the library
// might weld them).
enum class OwnRead { MESH, REFUSED, TO_LIBRARY };
OwnRead ReadBinaryPly(const uint8_t* image, size_t size, std::vector<Vec3f>* vertices, std::vector<Face>* faces,
                      std::string* reason);
OwnRead ReadBinaryStl(const uint8_t* image, size_t size, std::vector<Vec3f>* vertices, std::vector<Face>* faces,
                      std::string* reason);
// OBJ of triangles and quads, split into meshes by the names of groups, objects and materials
// as the library splits it, with numbers read as the library reads them.
OwnRead ReadObj(const uint8_t* image, size_t size, std::vector<Vec3f>* vertices, std::vector<Face>* faces,
                std::string* reason);
// The end of an own read whose faces name the weld's vertices: the mesh, where the weld surely
// gives the library's; otherwise nothing is kept and the file is the library's.
struct PositionWeld;
OwnRead TakeWeldedMesh(PositionWeld& weld, std::vector<Vec3f>* vertices, std::vector<Face>* faces);
// An own read, whose steps throw std::bad_alloc where memory fails: then the file is refused and
// nothing is kept.
template <typename Read>
OwnRead ReadWithinMemory(std::vector<Vec3f>* vertices, std::vector<Face>* faces, std::string* reason, Read read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        vertices->clear();
        faces->clear();
        Refuse(reason, "out of memory");
        return OwnRead::REFUSED;
    }
}
