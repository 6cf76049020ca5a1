// What every object-file reader must hold on any input: count, then parse into exactly what the count allowed.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scene/scene.h"

// Larger counts are left alone so the fuzzer never allocates gigabytes.
constexpr uint32_t MAX_FUZZ_COUNT = 1u << 20;

using CountReader = bool (*)(const uint8_t*, size_t, uint32_t*, uint32_t*);
using ParseReader = bool (*)(const uint8_t*, size_t, Vec3f*, Face*);

// Aborts, for the fuzzer to report, on the first broken promise.
inline int CheckReader(CountReader count, ParseReader parse, const uint8_t* data, size_t size)
{
    uint32_t vertexCount = 0, faceCount = 0;
    if (!count(data, size, &vertexCount, &faceCount)) return 0;
    // Every vertex and face needs bytes of its own: a count past the input was never checked.
    if (vertexCount == 0 || vertexCount > size || faceCount > size) std::abort();
    if (vertexCount > MAX_FUZZ_COUNT || faceCount > MAX_FUZZ_COUNT) return 0;
    std::vector<Vec3f> vertices(vertexCount);
    std::vector<Face> faces(faceCount);
    // Whatever the count accepted, the parse must accept too, and every index must be in range.
    if (!parse(data, size, vertices.data(), faces.data())) std::abort();
    for (const Face& f : faces)
        if (uint32_t(f.a) >= vertexCount || uint32_t(f.b) >= vertexCount || uint32_t(f.c) >= vertexCount)
            std::abort();
    return 0;
}
