// Face and vertex normals of the scene mesh, on the calling thread or on four workers.

#include <algorithm>

#include "geometry/geometry.h"
#include "platform/platform.h"
#include "scene/lanes.h"

namespace {

// A pass runs on four workers once its item count reaches the threshold; below it the calling
// thread does it alone (thread start-up would cost more than the work).
bool NormalsOnFourWorkers(uint32_t count, uint32_t threshold) { return count >= threshold; }

// Without memory for a count per vertex of its range, a worker counts this many vertices at a
// time on its stack and scans the faces once per group: slower, same result.
constexpr uint32_t STACK_COUNT_GROUP = 1024;

struct NormalsJob {
    const SceneMesh* mesh;
    int worker;
};

void FaceNormalsThread(void* argument)
{
    const NormalsJob* job = static_cast<const NormalsJob*>(argument);
    ComputeFaceNormals(*job->mesh, job->worker);
}

void VertexNormalsThread(void* argument)
{
    const NormalsJob* job = static_cast<const NormalsJob*>(argument);
    ComputeVertexNormals(*job->mesh, job->worker);
}

void RunOnFourWorkers(const SceneMesh& mesh, void (*body)(void*))
{
    NormalsJob jobs[4];
    ThreadJob threads[4];
    for (int k = 0; k < 4; ++k) {
        jobs[k] = {&mesh, k};
        threads[k] = {body, &jobs[k], -1};
    }
    PlatformRunThreads(threads, 4);
}

// Vertex normals of [first, last): every corner naming one of them adds its face's normal, face
// by face and corner by corner (a, b, c), the order in which a scan per vertex would meet them.
// The sums build up in the output records themselves; counts holds last - first entries.
void VertexNormalGroup(const SceneMesh& mesh, uint32_t first, uint32_t last, uint32_t* counts)
{
    const uint32_t size = last - first;
    std::fill(counts, counts + size, 0u);
    Vec3f* sums = mesh.vertexNormals;
    std::fill(sums + first, sums + last, Vec3f{0.0f, 0.0f, 0.0f});
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        const Vec3f& n = mesh.faceNormals[f];
        for (const int32_t corner : {face.a, face.b, face.c}) {
            const uint32_t slot = uint32_t(corner) - first;  // negative or out of group: huge
            if (slot >= size) continue;
            Vec3f& sum = sums[first + slot];
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
            ++counts[slot];
        }
    }
    for (uint32_t i = 0; i < size; ++i) {
        Vec3f& out = sums[first + i];
        if (counts[i] == 0) continue;  // no face names it: the sum stays zero
        const float r = FastReciprocal(float(counts[i]));
        const lanes::Vec4 mean = lanes::Mul(lanes::FromVec3(out), lanes::Splat(r));
        lanes::Store3(out, lanes::Normalize3Fast(mean));
    }
}

}  // namespace

void WorkerRange(uint32_t count, int worker, uint32_t* begin, uint32_t* end)
{
    const uint32_t q = count / 4;
    if (worker == ALL_ITEMS) {
        *begin = 0;
        *end = count;
    } else if (worker >= 0 && worker <= 2) {
        *begin = uint32_t(worker) * q;
        *end = *begin + q;
    } else if (worker == 3) {
        *begin = 3 * q;
        *end = count;
    } else {
        *begin = *end = 0;
    }
}

void ComputeFaceNormals(const SceneMesh& mesh, int worker)
{
    uint32_t begin, end;
    WorkerRange(mesh.faceCount, worker, &begin, &end);
    const Vec3f* p = mesh.vertices;
    for (uint32_t f = begin; f < end; ++f) {
        const Face& face = mesh.faces[f];
        const lanes::Vec4 a = lanes::Load(p[face.a]), b = lanes::Load(p[face.b]), c = lanes::Load(p[face.c]);
        // (b - a) x (c - b) equals (b - a) x (c - a): a, b, c run counter-clockwise seen
        // from the side the normal points to.
        const lanes::Vec4 n = lanes::Cross3(lanes::Sub(b, a), lanes::Sub(c, b));
        lanes::Store3(mesh.faceNormals[f], lanes::Normalize3Fast(n));
    }
}

void ComputeVertexNormals(const SceneMesh& mesh, int worker)
{
    uint32_t begin, end;
    WorkerRange(mesh.vertexCount, worker, &begin, &end);
    if (begin >= end) return;
    uint32_t* block = static_cast<uint32_t*>(PlatformAllocate(size_t(end - begin) * sizeof(uint32_t)));
    if (block != nullptr) {
        VertexNormalGroup(mesh, begin, end, block);
        PlatformRelease(block);
        return;
    }
    uint32_t counts[STACK_COUNT_GROUP];
    for (uint32_t first = begin; first < end; first += std::min(STACK_COUNT_GROUP, end - first))
        VertexNormalGroup(mesh, first, first + std::min(STACK_COUNT_GROUP, end - first), counts);
}

void UpdateNormals(SceneMesh& mesh, uint32_t threshold, const Progress& progress)
{
    // Shown and cleared here, once, on the calling thread: the workers never touch the status
    // bitmap or the window.
    ShowProgress(progress, "Calculating normals ..");
    if (NormalsOnFourWorkers(mesh.faceCount, threshold))
        RunOnFourWorkers(mesh, FaceNormalsThread);
    else
        ComputeFaceNormals(mesh, ALL_ITEMS);
    // Vertex normals read the face normals, so they start only after every face worker ended.
    if (NormalsOnFourWorkers(mesh.vertexCount, threshold))
        RunOnFourWorkers(mesh, VertexNormalsThread);
    else
        ComputeVertexNormals(mesh, ALL_ITEMS);
    ClearProgress(progress);
}
