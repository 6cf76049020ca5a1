// libFuzzer entry point for the common mesh formats read through the mesh library. The first
// byte picks the format the file is offered as. The library reads in a child process, so its
// own faults (crashes, endless loops, gigabyte requests) end as refused files; what is checked
// here is that nothing of them reaches the program and that every mesh it takes keeps the
// reader's promises.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const EXTENSIONS[] = {"obj", "ply", "stl", "off", "gltf", "glb"};
    if (size < 1) return 0;
    const std::string extension = EXTENSIONS[data[0] % 6];
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
    std::string reason;
    if (!ReadLibraryMesh(file, fileSize, extension, &vertices, &faces, &reason)) {
        if (reason.empty() || !vertices.empty() || !faces.empty()) std::abort();
        return 0;
    }
    // Counts the file's size cannot hold were refused; every index lies in range and every
    // coordinate is a finite number.
    if (vertices.empty() || vertices.size() > fileSize || faces.size() > fileSize) std::abort();
    for (const Vec3f& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) std::abort();
    for (const Face& f : faces)
        for (int32_t corner : {f.a, f.b, f.c})
            if (corner < 0 || size_t(corner) >= vertices.size()) std::abort();
    return 0;
}
