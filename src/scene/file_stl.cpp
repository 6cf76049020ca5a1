// Binary STL, read in the program's own process: an 80-byte header, the facet count, and 50
// bytes a facet (normal, three corners, attribute word).
#include <cstring>

#include "scene/library_files.h"
#include "scene/position_weld.h"

namespace {

constexpr size_t HEADER_BYTES = 84;
constexpr size_t FACET_BYTES = 50;
constexpr size_t FIRST_CORNER_AT = 12;  // after the facet's normal

Vec3f CornerAt(const uint8_t* p)
{
    Vec3f corner;
    std::memcpy(&corner.x, p, 4);
    std::memcpy(&corner.y, p + 4, 4);
    std::memcpy(&corner.z, p + 8, 4);
    return corner;
}

}  // namespace

OwnRead ReadBinaryStl(const uint8_t* image, size_t size, std::vector<Vec3f>* vertices, std::vector<Face>* faces,
                      std::string* reason)
{
    vertices->clear();
    faces->clear();
    // The library takes a file for binary exactly when its size is that of the facets its count
    // announces; any other file (text STL, an empty one) is the library's.
    if (size < HEADER_BYTES) return OwnRead::TO_LIBRARY;
    // A header that begins like text with a byte order mark the library converts to UTF-8 first,
    // and the size no longer fits.
    if ((image[0] == 0xFE && image[1] == 0xFF) || (image[0] == 0xFF && image[1] == 0xFE) ||
        (image[0] == 0xEF && image[1] == 0xBB && image[2] == 0xBF))
        return OwnRead::TO_LIBRARY;
    uint32_t facets = 0;
    std::memcpy(&facets, image + 80, 4);
    if (facets == 0 || uint64_t(facets) * FACET_BYTES + HEADER_BYTES != size) return OwnRead::TO_LIBRARY;
    return ReadWithinMemory(vertices, faces, reason, [&] {
        // Every facet brings three corners of its own, welded by position in the order they come.
        PositionWeld weld;
        StartWeld(&weld, facets);
        faces->resize(facets);
        const uint8_t* facet = image + HEADER_BYTES;
        for (Face& face : *faces) {
            const uint8_t* corner = facet + FIRST_CORNER_AT;
            face.a = int32_t(WeldPosition(&weld, CornerAt(corner)));
            face.b = int32_t(WeldPosition(&weld, CornerAt(corner + 12)));
            face.c = int32_t(WeldPosition(&weld, CornerAt(corner + 24)));
            facet += FACET_BYTES;
        }
        return TakeWeldedMesh(weld, vertices, faces);
    });
}
