// Small hand-made .3ds images for the reader tests, built chunk by chunk.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "scene/vector.h"

namespace images {

using Bytes = std::vector<uint8_t>;
using Triangle = std::array<uint16_t, 3>;

// Low byte first, whatever the host's byte order: 0x4110 is stored as 10 41. Bits above the lowest
// 16 are dropped.
inline void PutU16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void PutU32(Bytes& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

inline void PutF32(Bytes& out, float f)
{
    uint32_t bits;
    // Copies the bit pattern instead of converting the value: 1.0f is written as 00 00 80 3F.
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Chunk(uint16_t id, const Bytes& payload)
{
    Bytes out;
    PutU16(out, id);
    // The stored size counts the chunk's own six header bytes, so an empty payload gives 6. Nested
    // chunks are built innermost first, since a parent needs their finished length.
    PutU32(out, uint32_t(6 + payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes VertexList(const std::vector<Vec3f>& vertices)
{
    Bytes payload;
    // The count has 16 bits, so the list must stay within 65535 vertices to match it.
    PutU16(payload, uint32_t(vertices.size()));
    for (const Vec3f& v : vertices) {
        PutF32(payload, v.x);
        PutF32(payload, v.y);
        PutF32(payload, v.z);
    }
    return Chunk(0x4110, payload);
}

// Face records carry flags; sub-chunks (material and smoothing groups) may follow them.
inline Bytes FaceList(const std::vector<Triangle>& faces, const Bytes& subChunks = {})
{
    Bytes payload;
    // Counts the face records alone; sub-chunks add to the chunk's size but not to this number.
    PutU16(payload, uint32_t(faces.size()));
    for (const Triangle& f : faces) {
        PutU16(payload, f[0]);
        PutU16(payload, f[1]);
        PutU16(payload, f[2]);
        PutU16(payload, 0x0107);
    }
    payload.insert(payload.end(), subChunks.begin(), subChunks.end());
    return Chunk(0x4120, payload);
}

inline Bytes Object(const std::string& name, const Bytes& children)
{
    Bytes payload(name.begin(), name.end());
    // The zero byte ends the name and marks where the child chunks start.
    payload.push_back(0);
    payload.insert(payload.end(), children.begin(), children.end());
    return Chunk(0x4000, payload);
}

inline Bytes Mesh(const Bytes& children) { return Chunk(0x4100, children); }

inline Bytes MainFile(const Bytes& editorChildren, const Bytes& afterEditor = {})
{
    // The extra bytes follow the editor chunk as its sibling, inside the main chunk and counted in
    // its size.
    return Chunk(0x4D4D, Join({Chunk(0x3D3D, editorChildren), afterEditor}));
}

// A cube of 8 vertices and 12 faces, shifted by offset along x.
inline std::vector<Vec3f> CubeVertices(float offset)
{
    std::vector<Vec3f> v;
    // The bits of i pick the corner: 5 is binary 101, giving (offset + 1, 0, 1).
    for (int i = 0; i < 8; ++i) v.push_back({offset + float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    return v;
}

inline const std::vector<Triangle>& CubeFaces()
{
    // The indices rely on the corner order of CubeVertices: 0, 1, 3 and 0, 3, 2 together cover the
    // side at z = 0.
    static const std::vector<Triangle> faces = {
        {0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
        {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3},
    };
    return faces;
}

// Face indices start at 0 in every object, whatever the offset, so a reader joining two cubes has
// to shift the second one's.
inline Bytes CubeObject(const std::string& name, float offset)
{
    return Object(name, Mesh(Join({VertexList(CubeVertices(offset)), FaceList(CubeFaces())})));
}

}  // namespace images
