// The binary .ply files the program writes: little-endian, a float x, y and z for every vertex
// and a list of three int corners for every face, in the object's order, so the file has the
// program's counts and every float comes back bit for bit.
#include <string>

#include "scene/object_out.h"
#include "scene/scene.h"

namespace {

constexpr uint64_t VERTEX_BYTES = 3 * 4;
constexpr uint64_t FACE_BYTES = 1 + 3 * 4;

std::string PlyHeader(uint32_t vertexCount, uint32_t faceCount)
{
    return "ply\n"
           "format binary_little_endian 1.0\n"
           "comment Created by Quorvane\n"
           "element vertex " +
        std::to_string(vertexCount) +
        "\n"
        "property float x\n"
        "property float y\n"
        "property float z\n"
        "element face " +
        std::to_string(faceCount) +
        "\n"
        "property list uchar int vertex_index\n"
        "end_header\n";
}

}  // namespace

WriteFault PutPlyFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path)
{
    const WriteFault fault = CheckWritable(positions, vertexCount, faces, faceCount);
    if (fault != WRITE_DONE) return fault;
    const std::string header = PlyHeader(vertexCount, faceCount);
    const uint64_t total = header.size() + VERTEX_BYTES * vertexCount + FACE_BYTES * faceCount;
    const WriteFault opened = OpenObjectOutput(out, size_t(total), path);
    if (opened != WRITE_DONE || out.error != 0) return opened;
    PutText(out, header);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        PutF32(out, positions[i].x);
        PutF32(out, positions[i].y);
        PutF32(out, positions[i].z);
    }
    for (uint32_t j = 0; j < faceCount; ++j) {
        out.push_back(3);
        PutU32(out, uint32_t(faces[j].a));
        PutU32(out, uint32_t(faces[j].b));
        PutU32(out, uint32_t(faces[j].c));
    }
    return WRITE_DONE;
}

std::vector<uint8_t> BuildPly(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault)
{
    return BuildObjectFile(PutPlyFile, positions, vertexCount, faces, faceCount, fault);
}
