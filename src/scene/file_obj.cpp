// The .obj files the program writes: every vertex and every face as the object holds them, none
// merged with another of the same position, so the file has the program's counts.
#include <charconv>

#include "scene/object_out.h"
#include "scene/scene.h"

namespace {

// The shortest decimal that reads back as the same float.
template <class Text>
void PutFloat(float value, Text& out)
{
    char digits[32];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    PutText(out, std::string_view(digits, size_t(written.ptr - digits)));
}

template <class Text>
void PutObj(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount, Text& out)
{
    for (uint32_t i = 0; i < vertexCount; ++i) {
        PutText(out, "v ");
        PutFloat(positions[i].x, out);
        out.push_back(' ');
        PutFloat(positions[i].y, out);
        out.push_back(' ');
        PutFloat(positions[i].z, out);
        out.push_back('\n');
    }
    // The format counts its vertices from 1.
    for (uint32_t j = 0; j < faceCount; ++j) {
        PutText(out, "f ");
        PutDigits(uint32_t(faces[j].a) + 1u, out);
        out.push_back(' ');
        PutDigits(uint32_t(faces[j].b) + 1u, out);
        out.push_back(' ');
        PutDigits(uint32_t(faces[j].c) + 1u, out);
        out.push_back('\n');
    }
}

}  // namespace

WriteFault PutObjFile(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                      ObjectOutput& out, const char* path)
{
    return PutMeasuredText(positions, vertexCount, faces, faceCount, out, path,
                           [&](auto& text) { PutObj(positions, vertexCount, faces, faceCount, text); });
}

std::vector<uint8_t> BuildObj(const Vec3f* positions, uint32_t vertexCount, const Face* faces, uint32_t faceCount,
                              WriteFault* fault)
{
    return BuildObjectFile(PutObjFile, positions, vertexCount, faces, faceCount, fault);
}
