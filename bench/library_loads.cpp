// The loads of the common mesh formats: a sphere written as binary PLY, binary STL, OBJ and .3ds,
// read into a fresh object and rebuilt as a load does, less the same for one triangle.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench.h"
#include "platform/platform.h"

namespace {

std::vector<uint8_t> FileOf(const std::string& extension, const SceneMesh& mesh)
{
    if (extension == "3ds") return Build3ds(mesh.vertices, mesh.vertexCount, mesh.faces, mesh.faceCount);
    if (extension == "obj") return BuildObj(mesh.vertices, mesh.vertexCount, mesh.faces, mesh.faceCount);
    if (extension == "ply") return BuildPly(mesh.vertices, mesh.vertexCount, mesh.faces, mesh.faceCount);
    return BuildStl(mesh.vertices, mesh.vertexCount, mesh.faces, mesh.faceCount);
}

// Mean milliseconds of the read into a fresh object and its rebuild with edges, and whether every
// run took the file.
double LoadMs(const std::vector<uint8_t>& file, const std::string& name, int runs, bool* read)
{
    double total = 0;
    *read = true;
    for (int run = 0; run < runs; ++run) {
        const double start = PlatformSeconds();
        SceneMesh fresh;
        *read = *read && LoadObjectImage(file.data(), file.size(), fresh, name);
        ReplaceSceneMesh(fresh);
        RebuildMesh(true);
        total += PlatformSeconds() - start;
    }
    return 1000.0 * total / runs;
}

}  // namespace

void RunLibraryLoads(uint32_t stacks, uint32_t segments)
{
    SceneMesh sphere, triangle;
    if (!BuildSphereGrid(sphere, stacks, segments) || !BuildSphereGrid(triangle, 2, 3)) {
        std::printf("load    sphere %ux%u could not be built\n", stacks, segments);
        return;
    }
    for (const char* extension : {"ply", "stl", "obj", "3ds"}) {
        const std::string name = std::string("sphere.") + extension;
        const std::vector<uint8_t> file = FileOf(extension, sphere), small = FileOf(extension, triangle);
        bool read = false, smallRead = false;
        const double ms = LoadMs(file, name, 3, &read), smallMs = LoadMs(small, name, 3, &smallRead);
        std::printf("load    .%s %7u faces (%9zu bytes): %8.2f ms, less %u faces: %8.2f ms%s\n", extension,
                    sphere.faceCount, file.size(), ms, triangle.faceCount, ms - smallMs,
                    read && smallRead ? "" : " (refused)");
    }
    ReleaseMeshArrays(sphere, false);
    ReleaseMeshArrays(triangle, false);
}
