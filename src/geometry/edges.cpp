// The unique edge list of the mesh, built from its faces.
#include <algorithm>
#include <cstring>

#include "geometry/geometry.h"
#include "platform/platform.h"

namespace {

bool EdgeLess(const Edge& p, const Edge& q) { return p.low != q.low ? p.low < q.low : p.high < q.high; }
bool EdgeEqual(const Edge& p, const Edge& q) { return p.low == q.low && p.high == q.high; }

// Record k of face f's raw edges (a, b), (b, c), (c, a), its smaller index first.
Edge RawEdge(const Face& face, int k)
{
    const int32_t p = k == 0 ? face.a : (k == 1 ? face.b : face.c);
    const int32_t q = k == 0 ? face.b : (k == 1 ? face.c : face.a);
    return p < q ? Edge{p, q} : Edge{q, p};
}

// A vertex's run rarely holds more than a dozen records; a longer one (a fan's centre) is sorted
// by comparisons so that it never costs the square of its length.
constexpr uint32_t INSERTION_RUN = 32;

void SortRunByHigh(Edge* run, uint32_t count)
{
    if (count > INSERTION_RUN) {
        std::sort(run, run + count, [](const Edge& p, const Edge& q) { return p.high < q.high; });
        return;
    }
    for (uint32_t i = 1; i < count; ++i) {
        const Edge e = run[i];
        uint32_t j = i;
        for (; j > 0 && run[j - 1].high > e.high; --j) run[j] = run[j - 1];
        run[j] = e;
    }
}

// Places the raw edges into raw by a counting sort on the low index, each vertex's run sorted by
// the high index: the order of a sort of the whole list. ends holds vertexCount words. False,
// with raw untouched, when a face names a vertex outside the mesh.
bool PlaceByLowIndex(const Face* faces, uint32_t faceCount, uint32_t vertexCount, uint32_t* ends, Edge* raw)
{
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = faces[f];
        if (uint32_t(face.a) >= vertexCount || uint32_t(face.b) >= vertexCount || uint32_t(face.c) >= vertexCount)
            return false;
        ++ends[std::min(face.a, face.b)];
        ++ends[std::min(face.b, face.c)];
        ++ends[std::min(face.c, face.a)];
    }
    // ends[v] becomes the start of v's run, and after the placing the end of it.
    uint32_t start = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint32_t count = ends[v];
        ends[v] = start;
        start += count;
    }
    for (uint32_t f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            const Edge e = RawEdge(faces[f], k);
            raw[ends[e.low]++] = e;
        }
    for (uint32_t v = 0, begin = 0; v < vertexCount; begin = ends[v++]) SortRunByHigh(raw + begin, ends[v] - begin);
    return true;
}

}  // namespace

ToolStatus BuildEdges(SceneMesh& mesh, const Progress& progress)
{
    ShowProgress(progress, "Calculating edges ..");
    // The raw edges are gathered, sorted and thinned in the new block itself, so a failed
    // allocation leaves the old list exactly as it was.
    const uint32_t faceCount = mesh.faceCount;
    Edge* fresh = static_cast<Edge*>(PlatformAllocate(EdgeBlockBytes(faceCount)));
    if (fresh == nullptr) {
        ClearProgress(progress);
        return TOOL_NO_MEMORY;
    }

    const size_t rawCount = size_t(faceCount) * 3;
    // Without room for a count per vertex, or with faces naming vertices the mesh lacks, the raw
    // list is sorted whole: the same order, only slower.
    uint32_t* ends =
        faceCount != 0 ? static_cast<uint32_t*>(PlatformAllocate(size_t(mesh.vertexCount) * 4 + 4)) : nullptr;
    const bool placed = ends != nullptr && PlaceByLowIndex(mesh.faces, faceCount, mesh.vertexCount, ends, fresh);
    if (ends != nullptr) PlatformRelease(ends);
    if (!placed) {
        for (uint32_t f = 0; f < faceCount; ++f)
            for (int k = 0; k < 3; ++k) fresh[size_t(f) * 3 + k] = RawEdge(mesh.faces[f], k);
        std::sort(fresh, fresh + rawCount, EdgeLess);
    }
    Edge* end = std::unique(fresh, fresh + rawCount, EdgeEqual);
    const uint32_t unique = uint32_t(end - fresh);
    // The records past the list go back to zero, as in any freshly allocated block.
    std::memset(static_cast<void*>(end), 0, (rawCount - unique) * sizeof(Edge));

    PlatformRelease(mesh.edges);
    mesh.edges = fresh;
    mesh.edgeCount = unique;
    ClearProgress(progress);
    return TOOL_DONE;
}
