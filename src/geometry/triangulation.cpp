// Triangulation: every face whose three edge midpoints lie inside the screen rectangle becomes four.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "geometry/geometry.h"
#include "platform/platform.h"
#include "scene/lanes.h"

namespace {

constexpr uint32_t NO_EDGE = ~uint32_t(0);

struct TriangulationJob {
    Vec3f* vertices;  // the new array: the old vertices, then one midpoint per edge
    const Face* faces;
    const Edge* edges;
    const uint32_t* firstEdge;  // firstEdge[v]: the first edge whose low end is v or more
    uint8_t* inside;  // per edge: its midpoint counts
    Face* slots;  // four per face
    uint32_t vertexCount, faceCount, edgeCount;
    TriangulationView view;
    TriangulationArea area;
    bool positiveOnly;
    int worker;
};

// The edge list is sorted by low and then high end, so the edges of one low end are one run and
// the pair is found by a binary search of that run alone.
uint32_t EdgePosition(const TriangulationJob& job, int32_t p, int32_t q)
{
    const int32_t low = std::min(p, q), high = std::max(p, q);
    if (uint32_t(low) >= job.vertexCount) return NO_EDGE;
    const Edge* begin = job.edges + job.firstEdge[low];
    const Edge* end = job.edges + job.firstEdge[low + 1];
    const Edge* e = std::lower_bound(begin, end, high, [](const Edge& edge, int32_t h) { return edge.high < h; });
    return e != end && e->high == high ? uint32_t(e - job.edges) : NO_EDGE;
}

// The midpoint of every edge of the worker's range, and whether it counts: transformed as the
// frame transforms a vertex, inside the rectangle whichever way its corners lie, and in front
// when only the side toward the viewer is worked on.
void MidpointsThread(void* argument)
{
    TriangulationJob& job = *static_cast<TriangulationJob*>(argument);
    uint32_t begin, end;
    WorkerRange(job.edgeCount, job.worker, &begin, &end);
    Vec3f* midpoints = job.vertices + job.vertexCount;
    const lanes::Mat3 m = lanes::LoadMatrix(job.view.viewMatrix);
    const float cx = float(job.view.centreX), cy = float(job.view.centreY);
    const TriangulationArea& a = job.area;
    for (uint32_t e = begin; e < end; ++e) {
        const Vec3f& lo = job.vertices[job.edges[e].low];
        const Vec3f& hi = job.vertices[job.edges[e].high];
        Vec3f& mid = midpoints[e];
        mid = {hi.x + (lo.x - hi.x) * 0.5f, hi.y + (lo.y - hi.y) * 0.5f, hi.z + (lo.z - hi.z) * 0.5f};
        // Built from the three fields: the word after this record is another worker's.
        const lanes::Vec4 v = lanes::Transform(m, lanes::FromVec3(mid));
        const float sx = lanes::Lane(v, 0) + cx, sy = lanes::Lane(v, 1) + cy;
        const bool counts =
            (a.x1 < sx) != (a.x2 < sx) && (a.y1 < sy) != (a.y2 < sy) && (!job.positiveOnly || lanes::Lane(v, 2) < 0.0f);
        job.inside[e] = counts ? 1 : 0;
    }
}

void FacesThread(void* argument)
{
    TriangulationJob& job = *static_cast<TriangulationJob*>(argument);
    uint32_t begin, end;
    WorkerRange(job.faceCount, job.worker, &begin, &end);
    const int32_t v = int32_t(job.vertexCount);
    for (uint32_t f = begin; f < end; ++f) {
        const Face& face = job.faces[f];
        Face* slot = job.slots + size_t(f) * 4;
        const uint32_t ab = EdgePosition(job, face.a, face.b);
        const uint32_t bc = EdgePosition(job, face.b, face.c);
        const uint32_t ca = EdgePosition(job, face.a, face.c);
        // A current edge list holds every face edge; a face whose edge is missing stays whole.
        assert(ab != NO_EDGE && bc != NO_EDGE && ca != NO_EDGE);
        if (ab == NO_EDGE || bc == NO_EDGE || ca == NO_EDGE || !job.inside[ab] || !job.inside[bc] || !job.inside[ca]) {
            slot[0] = face;
            continue;
        }
        const int32_t mab = v + int32_t(ab), mbc = v + int32_t(bc), mca = v + int32_t(ca);
        // The four keep the winding of the face they replace.
        slot[0] = {face.a, mab, mca};
        slot[1] = {mab, mbc, mca};
        slot[2] = {mab, face.b, mbc};
        slot[3] = {mca, mbc, face.c};
    }
}

void RunFourWorkers(const TriangulationJob& shared, void (*body)(void*))
{
    TriangulationJob jobs[4];
    ThreadJob threads[4];
    for (int k = 0; k < 4; ++k) {
        jobs[k] = shared;
        jobs[k].worker = k;
        threads[k] = {body, &jobs[k], -1};
    }
    PlatformRunThreads(threads, 4);
}

}  // namespace

ToolStatus Triangulate(const SceneMesh& mesh, const TriangulationView& view, const TriangulationArea& area,
                       bool positiveOnly, SceneMesh& fresh, const Progress& progress)
{
    const uint32_t vertexCount = mesh.vertexCount, faceCount = mesh.faceCount, edgeCount = mesh.edgeCount;
    if (vertexCount == 0 || faceCount == 0) return TOOL_DONE;
    ShowProgress(progress, "Do triangulation ..");

    // The old mesh is only read: whatever fails, it stays as it was.
    const uint32_t newVertexCount = vertexCount + edgeCount;
    Vec3f* vertices = static_cast<Vec3f*>(PlatformAllocate(VertexBlockBytes(newVertexCount)));
    Face* slots = static_cast<Face*>(PlatformAllocate(FaceBlockBytes(4 * faceCount)));
    uint32_t* firstEdge = static_cast<uint32_t*>(PlatformAllocate((size_t(vertexCount) + 1) * sizeof(uint32_t)));
    uint8_t* inside = static_cast<uint8_t*>(PlatformAllocate(size_t(edgeCount) + 16));
    auto releaseWork = [&] {
        for (void* block : {static_cast<void*>(firstEdge), static_cast<void*>(inside)})
            if (block) PlatformRelease(block);
    };
    if (!vertices || !slots || !firstEdge || !inside) {
        for (void* block : {static_cast<void*>(vertices), static_cast<void*>(slots)})
            if (block) PlatformRelease(block);
        releaseWork();
        ClearProgress(progress);
        return TOOL_NO_MEMORY;
    }

    std::memcpy(vertices, mesh.vertices, size_t(vertexCount) * sizeof(Vec3f));
    for (uint32_t v = 0, e = 0; v <= vertexCount; ++v) {
        while (e < edgeCount && mesh.edges[e].low < int32_t(v)) ++e;
        firstEdge[v] = e;
    }
    TriangulationJob job{vertices,  mesh.faces, mesh.edges, firstEdge, inside,       slots, vertexCount,
                         faceCount, edgeCount,  view,       area,      positiveOnly, 0};
    RunFourWorkers(job, MidpointsThread);
    RunFourWorkers(job, FacesThread);
    releaseWork();

    // The slots left (0, 0, 0) are dropped; the kept ones close up in slot order.
    uint32_t kept = 0;
    for (size_t s = 0; s < size_t(faceCount) * 4; ++s)
        if (slots[s].a != 0 || slots[s].b != 0 || slots[s].c != 0) slots[kept++] = slots[s];
    std::fill(slots + kept, slots + size_t(faceCount) * 4, Face{0, 0, 0});

    fresh = SceneMesh{};
    fresh.vertexCount = newVertexCount;
    fresh.faceCount = kept;
    fresh.vertices = vertices;
    fresh.faces = slots;
    fresh.vertexCapacity = newVertexCount;
    fresh.faceCapacity = 4 * faceCount;
    ClearProgress(progress);
    return TOOL_DONE;
}
