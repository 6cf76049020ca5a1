// The binary .stl files the program writes: an 80-byte header that does not begin with "solid"
// (which readers take for the text form), the facet count, and for every face its unit normal,
// its three corners and an attribute word of zero. The format has no shared vertices: a reader
// joins the corners of equal position again.
#include <cmath>

#include "scene/object_out.h"
#include "scene/scene.h"

namespace {

constexpr uint64_t HEADER_BYTES = 80;
constexpr uint64_t FACET_BYTES = 4 * 3 * 4 + 2;
constexpr char HEADER_TEXT[] = "Binary STL written by Quorvane";

// The face's normal, from the cross product of its edges in double, so that no finite corners
// make it overflow; a face without area has the zero normal.
Vec3f FacetNormal(Vec3f a, Vec3f b, Vec3f c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt((nx * nx + ny * ny) + nz * nz);
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
    return {float(nx / length), float(ny / length), float(nz / length)};
}

template <class Out>
void PutVec(Out& out, Vec3f v)
{
    PutF32(out, v.x);
    PutF32(out, v.y);
    PutF32(out, v.z);
}

}  // namespace

WriteFault PutStlFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path)
{
    const WriteFault fault = CheckWritable(positions, vertexCount, faces, faceCount);
    if (fault != WRITE_DONE) return fault;
    const uint64_t total = HEADER_BYTES + 4 + FACET_BYTES * faceCount;
    const WriteFault opened = OpenObjectOutput(out, size_t(total), path);
    if (opened != WRITE_DONE || out.error != 0) return opened;
    for (uint64_t k = 0; k < HEADER_BYTES; ++k) out.push_back(k < sizeof HEADER_TEXT - 1 ? uint8_t(HEADER_TEXT[k]) : 0);
    PutU32(out, faceCount);
    for (uint32_t j = 0; j < faceCount; ++j) {
        const Vec3f a = positions[faces[j].a], b = positions[faces[j].b], c = positions[faces[j].c];
        PutVec(out, FacetNormal(a, b, c));
        PutVec(out, a);
        PutVec(out, b);
        PutVec(out, c);
        PutU16(out, 0);
    }
    return WRITE_DONE;
}

std::vector<uint8_t> BuildStl(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault)
{
    return BuildObjectFile(PutStlFile, positions, vertexCount, faces, faceCount, fault);
}
