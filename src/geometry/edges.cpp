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

// ---- The same on four workers ------------------------------------------------------------
//
// The faces are cut into four runs, each counting the low ends of its records in a count array
// of its own; the vertices are cut into four ranges, each laying out the runs' places in its
// vertices' runs and later sorting and thinning them. The list is that of the counting sort
// above, whatever the cuts: a vertex's run holds the same records, sorted.

constexpr int EDGE_WORKERS = 4;
// Below this many faces one thread builds the list: starting the workers would cost more.
constexpr uint32_t WORKER_EDGE_FACES = 65536;

enum EdgeStep { COUNT_RUN, SUM_RANGE, LAY_OUT_RANGE, PLACE_RUN, THIN_RANGE };

struct EdgeWork {
    const Face* faces;
    uint32_t faceCount, vertexCount;
    uint32_t* counts[EDGE_WORKERS];  // per face run: its records' count, then place, per low end
    Edge* raw;
    EdgeStep step;
};

struct EdgeWorker {
    EdgeWork* work;
    int worker;
    bool valid;  // COUNT_RUN: every face names vertices of the mesh
    uint32_t records;  // SUM_RANGE: the records of the range; LAY_OUT_RANGE: where they start
    uint32_t unique;  // THIN_RANGE: the distinct records, moved to the start of the range's runs
};

void EdgeWorkerThread(void* argument)
{
    EdgeWorker& w = *static_cast<EdgeWorker*>(argument);
    const EdgeWork& work = *w.work;
    uint32_t begin, end;
    const bool overFaces = work.step == COUNT_RUN || work.step == PLACE_RUN;
    WorkerRange(overFaces ? work.faceCount : work.vertexCount, w.worker, &begin, &end);
    uint32_t* own = work.counts[w.worker];
    const uint32_t* last = work.counts[EDGE_WORKERS - 1];
    switch (work.step) {
    case COUNT_RUN:
        w.valid = true;
        for (uint32_t f = begin; f < end; ++f) {
            const Face& face = work.faces[f];
            if (uint32_t(face.a) >= work.vertexCount || uint32_t(face.b) >= work.vertexCount ||
                uint32_t(face.c) >= work.vertexCount) {
                w.valid = false;
                return;
            }
            ++own[std::min(face.a, face.b)];
            ++own[std::min(face.b, face.c)];
            ++own[std::min(face.c, face.a)];
        }
        break;
    case SUM_RANGE:
        w.records = 0;
        for (uint32_t v = begin; v < end; ++v)
            for (uint32_t* counts : work.counts) w.records += counts[v];
        break;
    case LAY_OUT_RANGE:
        // A vertex's run takes the records of the face runs in their order.
        for (uint32_t v = begin, place = w.records; v < end; ++v)
            for (uint32_t* counts : work.counts) {
                const uint32_t count = counts[v];
                counts[v] = place;
                place += count;
            }
        break;
    case PLACE_RUN:
        for (uint32_t f = begin; f < end; ++f)
            for (int k = 0; k < 3; ++k) {
                const Edge e = RawEdge(work.faces[f], k);
                work.raw[own[e.low]++] = e;
            }
        break;
    case THIN_RANGE: {
        // The last face run's places now end the vertices' runs.
        const uint32_t first = begin == 0 ? 0 : last[begin - 1];
        for (uint32_t v = begin, runStart = first; v < end; runStart = last[v++])
            SortRunByHigh(work.raw + runStart, last[v] - runStart);
        const uint32_t stop = end == 0 ? 0 : last[end - 1];
        w.unique = uint32_t(std::unique(work.raw + first, work.raw + stop, EdgeEqual) - (work.raw + first));
        break;
    }
    }
}

// The sorted distinct records in raw on four workers, and their count; false, with raw
// untouched, when a face names a vertex outside the mesh.
bool ListOnWorkers(EdgeWork& work, uint32_t* unique)
{
    EdgeWorker workers[EDGE_WORKERS];
    ThreadJob jobs[EDGE_WORKERS];
    for (int k = 0; k < EDGE_WORKERS; ++k) {
        workers[k] = {&work, k, true, 0, 0};
        jobs[k] = {EdgeWorkerThread, &workers[k], -1};
    }
    auto run = [&](EdgeStep step) {
        work.step = step;
        PlatformRunThreads(jobs, EDGE_WORKERS);
    };
    run(COUNT_RUN);
    for (const EdgeWorker& w : workers)
        if (!w.valid) return false;
    run(SUM_RANGE);
    for (uint32_t k = 0, start = 0; k < EDGE_WORKERS; ++k) {
        const uint32_t records = workers[k].records;
        workers[k].records = start;
        start += records;
    }
    run(LAY_OUT_RANGE);
    run(PLACE_RUN);
    run(THIN_RANGE);
    // Each range's distinct records close up behind the ranges before it; ranges hold different
    // low ends, so none repeats the last of the range before.
    uint32_t kept = 0;
    for (const EdgeWorker& w : workers) {
        std::memmove(static_cast<void*>(work.raw + kept), work.raw + w.records, size_t(w.unique) * sizeof(Edge));
        kept += w.unique;
    }
    *unique = kept;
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
    const size_t countBytes = size_t(mesh.vertexCount) * 4 + 4;
    // Without room for the counts, or with faces naming vertices the mesh lacks, the workers
    // give way to one thread, and that to a sort of the whole raw list: the same list, slower.
    uint32_t unique = 0;
    bool listed = false;
    if (faceCount >= WORKER_EDGE_FACES) {
        EdgeWork work{mesh.faces, faceCount, mesh.vertexCount, {}, fresh, COUNT_RUN};
        bool room = true;
        for (uint32_t*& counts : work.counts) {
            counts = static_cast<uint32_t*>(PlatformAllocate(countBytes));
            room = room && counts != nullptr;
        }
        listed = room && ListOnWorkers(work, &unique);
        for (uint32_t* counts : work.counts)
            if (counts != nullptr) PlatformRelease(counts);
    }
    if (!listed && faceCount != 0) {
        uint32_t* ends = static_cast<uint32_t*>(PlatformAllocate(countBytes));
        const bool placed = ends != nullptr && PlaceByLowIndex(mesh.faces, faceCount, mesh.vertexCount, ends, fresh);
        if (ends != nullptr) PlatformRelease(ends);
        if (!placed) {
            for (uint32_t f = 0; f < faceCount; ++f)
                for (int k = 0; k < 3; ++k) fresh[size_t(f) * 3 + k] = RawEdge(mesh.faces[f], k);
            std::sort(fresh, fresh + rawCount, EdgeLess);
        }
        unique = uint32_t(std::unique(fresh, fresh + rawCount, EdgeEqual) - fresh);
    }
    // The records past the list go back to zero, as in any freshly allocated block.
    std::memset(static_cast<void*>(fresh + unique), 0, (rawCount - unique) * sizeof(Edge));

    PlatformRelease(mesh.edges);
    mesh.edges = fresh;
    mesh.edgeCount = unique;
    ClearProgress(progress);
    return TOOL_DONE;
}
