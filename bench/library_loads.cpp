// The loads of the common mesh formats: a sphere written as binary PLY, binary STL, OBJ and .3ds,
// read into a fresh object and rebuilt as a load does, less the same for one triangle.
#include <algorithm>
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

// The OBJ as exporters write objects of several parts: before every 4,096th face a group of its
// own and one of three materials.
std::vector<uint8_t> WithGroupsBetweenFaces(const std::vector<uint8_t>& obj)
{
    std::vector<uint8_t> out;
    out.reserve(obj.size() + obj.size() / 1024);
    uint32_t face = 0;
    for (size_t pos = 0; pos < obj.size();) {
        size_t end = pos;
        while (end < obj.size() && obj[end] != '\n') ++end;
        if (obj[pos] == 'f' && face++ % 4096 == 0) {
            const std::string names =
                "g part" + std::to_string(face / 4096) + "\nusemtl paint" + std::to_string(face / 4096 % 3) + "\n";
            out.insert(out.end(), names.begin(), names.end());
        }
        out.insert(out.end(), obj.begin() + long(pos), obj.begin() + long(std::min(end + 1, obj.size())));
        pos = end + 1;
    }
    return out;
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
    for (const std::string kind : {"ply", "stl", "obj", "obj with groups", "3ds"}) {
        const std::string extension = kind.substr(0, 3), name = "sphere." + extension;
        std::vector<uint8_t> file = FileOf(extension, sphere), small = FileOf(extension, triangle);
        if (kind != extension) file = WithGroupsBetweenFaces(file), small = WithGroupsBetweenFaces(small);
        bool read = false, smallRead = false;
        const double ms = LoadMs(file, name, 3, &read), smallMs = LoadMs(small, name, 3, &smallRead);
        std::printf("load    .%s %7u faces (%9zu bytes): %8.2f ms, less %u faces: %8.2f ms%s\n", kind.c_str(),
                    sphere.faceCount, file.size(), ms, triangle.faceCount, ms - smallMs,
                    read && smallRead ? "" : " (refused)");
    }
    ReleaseMeshArrays(sphere, false);
    ReleaseMeshArrays(triangle, false);
}
