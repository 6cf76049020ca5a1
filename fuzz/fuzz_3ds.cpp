// libFuzzer entry point for the .3ds reader: count, then parse into exactly what the count allowed.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scene/scene.h"

// Larger counts are left alone so the fuzzer never allocates gigabytes.
constexpr uint32_t MAX_FUZZ_COUNT = 1u << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t vertexCount = 0, faceCount = 0;
    if (!Count3ds(data, size, &vertexCount, &faceCount)) return 0;
    // Every vertex and face needs bytes of its own: a count past the input was never checked.
    if (vertexCount == 0 || vertexCount > size || faceCount > size) std::abort();
    if (vertexCount > MAX_FUZZ_COUNT || faceCount > MAX_FUZZ_COUNT) return 0;
    std::vector<Vec3f> vertices(vertexCount);
    std::vector<Face> faces(faceCount);
    // Whatever the count accepted, the parse must accept too, and every index must be in range.
    if (!Parse3ds(data, size, vertices.data(), faces.data())) std::abort();
    for (const Face& f : faces)
        if (uint32_t(f.a) >= vertexCount || uint32_t(f.b) >= vertexCount ||
            uint32_t(f.c) >= vertexCount)
            std::abort();
    return 0;
}
