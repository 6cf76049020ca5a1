// Vertex clean-up: removal of unused vertices and the weld of redundant ones.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <vector>

#include "geometry/geometry.h"
#include "platform/platform.h"

namespace {

// Working blocks of one operation, given back together however it ends.
class Blocks {
public:
    ~Blocks()
    {
        for (int i = 0; i < count; ++i) PlatformRelease(blocks[i]);
    }
    template <typename T>
    T* Take(size_t elements)
    {
        void* block = PlatformAllocate(elements * sizeof(T) + 16);
        if (block == nullptr) {
            failed = true;
            return nullptr;
        }
        blocks[count++] = block;
        return static_cast<T*>(block);
    }
    bool failed = false;

private:
    void* blocks[8] = {};
    int count = 0;
};

bool InRange(int32_t index, uint32_t count) { return uint32_t(index) < count; }

// ---- The weld's grid -------------------------------------------------------------------------
//
// Vertex i must meet every surviving earlier vertex inside its window, and only those need an
// exact test. The survivors sit in a hash of cubic cells; a vertex is looked for in the cells from
// the one holding the window's low corner to the one holding its high corner. The cell of a
// coordinate is floor(x / side) clamped, a non-decreasing function of x, so every coordinate
// inside [low, high] falls in a cell of that range whatever the float rounding at cell borders.

// Cells per axis run over 21 bits; coordinates beyond share the outermost cells (slower, still
// exact).
constexpr int64_t CELL_LIMIT = int64_t(1) << 20;
constexpr uint64_t EMPTY_SLOT = ~uint64_t(0);
// The side of a cell in tolerances: larger cells mean fewer cells per window and more survivors
// per cell.
constexpr double CELL_SIDE_IN_TOLERANCES = 8.0;
// Below this tolerance a position with an infinite coordinate can never be in a match: the window
// of a finite position stays finite and the window of an infinite one is empty.
constexpr float HUGE_TOLERANCE = 0x1p100f;

struct CellSlot {
    uint64_t key;
    int32_t head;  // first survivor of the cell, -1 when it has none
};

// The table starts small and doubles while more than half full, so that it stays about the size
// of the cells in use: most lookups then hit the cache.
constexpr uint64_t FIRST_SLOT_COUNT = 1024;

struct WeldGrid {
    CellSlot* slots = nullptr;
    uint64_t mask = 0;
    int shift = 64;
    uint64_t cells = 0;
    double inverseSide = 0;

    ~WeldGrid()
    {
        if (slots) PlatformRelease(slots);
    }
    // False when the table cannot be allocated.
    bool Resize(uint64_t slotCount)
    {
        CellSlot* fresh = static_cast<CellSlot*>(PlatformAllocate(slotCount * sizeof(CellSlot)));
        if (fresh == nullptr) return false;
        std::fill(fresh, fresh + slotCount, CellSlot{EMPTY_SLOT, -1});
        CellSlot* old = slots;
        const uint64_t oldCount = slots ? mask + 1 : 0;
        slots = fresh;
        mask = slotCount - 1;
        shift = 64 - std::countr_zero(slotCount);
        for (uint64_t s = 0; s < oldCount; ++s)
            if (old[s].key != EMPTY_SLOT) *Probe(old[s].key) = old[s];
        if (old) PlatformRelease(old);
        return true;
    }

    int64_t CellOf(float x) const
    {
        // The window's corners are clamped into the finite range first: a candidate is finite.
        const float finite = std::min(std::max(x, -FLT_MAX), FLT_MAX);
        const double c = std::floor(double(finite) * inverseSide);
        return int64_t(std::min(std::max(c, double(-CELL_LIMIT)), double(CELL_LIMIT - 1)));
    }
    static uint64_t Key(int64_t x, int64_t y, int64_t z)
    {
        return uint64_t(x + CELL_LIMIT) | uint64_t(y + CELL_LIMIT) << 21 | uint64_t(z + CELL_LIMIT) << 42;
    }
    // The slot of the key, or the empty slot where it would go.
    CellSlot* Probe(uint64_t key) const
    {
        uint64_t s = (key * 0x9E3779B97F4A7C15ull) >> shift;
        while (slots[s].key != key && slots[s].key != EMPTY_SLOT) s = (s + 1) & mask;
        return &slots[s];
    }
    CellSlot* Find(uint64_t key) const
    {
        CellSlot* slot = Probe(key);
        return slot->key == key ? slot : nullptr;
    }
    // Null when the table had to grow and could not.
    CellSlot* FindOrAdd(uint64_t key)
    {
        CellSlot* slot = Probe(key);
        if (slot->key == key) return slot;
        if (2 * (cells + 1) > mask + 1) {
            if (!Resize(2 * (mask + 1))) return nullptr;
            slot = Probe(key);
        }
        ++cells;
        *slot = {key, -1};
        return slot;
    }
};

bool IsFinite(const Vec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The half-open window (c - t, c + t] of every axis, its bounds formed in floats.
struct Window {
    float lowX, lowY, lowZ, highX, highY, highZ;
    Window(const Vec3f& c, float t)
        : lowX(c.x - t), lowY(c.y - t), lowZ(c.z - t), highX(c.x + t), highY(c.y + t), highZ(c.z + t)
    {
    }
    bool Holds(const Vec3f& p) const
    {
        // All six tests at once: one branch in place of six that are hard to predict.
        return (int(p.x > lowX) & int(p.x <= highX) & int(p.y > lowY) & int(p.y <= highY) & int(p.z > lowZ) &
                int(p.z <= highZ)) != 0;
    }
};

bool HasEdge(const Edge* edges, uint32_t edgeCount, int32_t low, int32_t high)
{
    const Edge* end = edges + edgeCount;
    const Edge* e = std::lower_bound(edges, end, Edge{low, high}, [](const Edge& p, const Edge& q) {
        return p.low != q.low ? p.low < q.low : p.high < q.high;
    });
    return e != end && e->low == low && e->high == high;
}

// Packs, in their order, the vertices whose target is themselves and renumbers the faces. On
// entry target[v] is v for a vertex that stays, a later vertex for one merged into it (whose own
// target may lie later still), or -1 for one no face names; on return it holds the new indices.
// Corners outside the mesh are left as they are. With dropCollapsed, the faces whose corners are
// no longer three different vertices go. Returns the new vertex count.
uint32_t CompactVertices(Vec3f* vertices, uint32_t vertexCount, Face* faces, uint32_t* faceCount, int32_t* target,
                         bool dropCollapsed)
{
    // A vertex that stays gets an index not above its own, and moves forward onto it; a merged
    // one points past itself, so it is told apart and resolved from the end, where its target's
    // new index is already known.
    uint32_t kept = 0;
    bool merged = false;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        if (target[v] != int32_t(v)) {
            merged = merged || target[v] > int32_t(v);
            continue;
        }
        target[v] = int32_t(kept);
        vertices[kept++] = vertices[v];
    }
    for (uint32_t v = vertexCount; merged && v-- > 0;)
        if (target[v] > int32_t(v)) target[v] = target[target[v]];
    uint32_t facesKept = 0;
    for (uint32_t f = 0; f < *faceCount; ++f) {
        Face face = faces[f];
        for (int32_t* corner : {&face.a, &face.b, &face.c})
            if (InRange(*corner, vertexCount)) *corner = target[*corner];
        if (dropCollapsed && (face.a == face.b || face.b == face.c || face.c == face.a)) continue;
        faces[facesKept++] = face;
    }
    *faceCount = facesKept;
    return kept;
}

// One sweep of the weld over its vertices in their order. A vertex j is taken over by the first
// later vertex whose window holds it (whatever happened to other vertices meanwhile), so a sweep
// over only the vertices whose windows reach some cells finds the takeovers of the vertices in
// those cells exactly. The cells of a sweep are a run of cells along x; the whole sweep owns them
// all and goes over every vertex.
struct WeldSweep {
    const SceneMesh* mesh;
    float tolerance;
    bool normalCare;
    bool whole;
    int64_t firstCell, endCell;  // the x cells of a part: [firstCell, endCell)
    int32_t* target;  // set for the vertices in the sweep's cells alone
    ToolStatus status;
};

void SweepWeld(WeldSweep& sweep)
{
    const SceneMesh& mesh = *sweep.mesh;
    const uint32_t vertexCount = mesh.vertexCount;
    const float tolerance = sweep.tolerance;
    const bool normalCare = sweep.normalCare;
    const Vec3f* p = mesh.vertices;
    const Vec3f* n = mesh.vertexNormals;
    int32_t* target = sweep.target;
    sweep.status = TOOL_NO_MEMORY;
    if (!sweep.whole && sweep.firstCell >= sweep.endCell) {
        sweep.status = TOOL_DONE;  // a part of no cells
        return;
    }

    WeldGrid grid;
    grid.inverseSide = 1.0 / (CELL_SIDE_IN_TOLERANCES * double(tolerance));
    // members: the vertices of a part, in order (the whole sweep takes vertex k as member k).
    // next[k]: the survivor after member k in its cell.
    Blocks blocks;
    int32_t* members = sweep.whole ? nullptr : blocks.Take<int32_t>(vertexCount);
    if (blocks.failed) return;
    uint32_t memberCount = vertexCount;
    if (!sweep.whole) {
        // Only finite positions ever match below a huge tolerance.
        memberCount = 0;
        for (uint32_t v = 0; v < vertexCount; ++v) {
            if (!IsFinite(p[v])) continue;
            const Window window(p[v], tolerance);
            if (grid.CellOf(window.highX) >= sweep.firstCell && grid.CellOf(window.lowX) < sweep.endCell)
                members[memberCount++] = int32_t(v);
        }
    }
    int32_t* next = blocks.Take<int32_t>(memberCount);
    if (blocks.failed || !grid.Resize(FIRST_SLOT_COUNT)) return;
    auto vertexOf = [members](int32_t member) { return members ? members[member] : member; };
    auto owned = [&](int32_t j) {
        if (sweep.whole) return true;
        const int64_t x = grid.CellOf(p[j].x);
        return x >= sweep.firstCell && x < sweep.endCell;
    };

    // Survivors with an infinite coordinate: only a huge tolerance can weld them, and then they
    // are tested one by one (the whole sweep alone meets them).
    const bool infiniteMatches = !(tolerance < HUGE_TOLERANCE);
    std::vector<int32_t> infinite;

    auto matches = [&](int32_t j, int32_t i, const Window& window) {
        if (!window.Holds(p[j])) return false;
        if (!normalCare) return true;
        return Window(n[i], NORMAL_CARE_TOLERANCE).Holds(n[j]) && HasEdge(mesh.edges, mesh.edgeCount, j, i);
    };

    for (uint32_t u = 0; u < memberCount; ++u) {
        const int32_t member = int32_t(u);
        const int32_t i = vertexOf(member);
        const Vec3f& c = p[i];
        const Window window(c, tolerance);
        if (infiniteMatches) {
            for (size_t k = 0; k < infinite.size();) {
                if (matches(infinite[k], i, window)) {
                    target[infinite[k]] = i;
                    infinite[k] = infinite.back();
                    infinite.pop_back();
                } else {
                    ++k;
                }
            }
        }
        if (!IsFinite(c)) {
            // A NaN coordinate is never in a match; an infinite one only under a huge tolerance.
            if (infiniteMatches && !std::isnan(c.x) && !std::isnan(c.y) && !std::isnan(c.z)) infinite.push_back(i);
            continue;
        }
        const int64_t x0 = grid.CellOf(window.lowX), x1 = grid.CellOf(window.highX);
        const int64_t y0 = grid.CellOf(window.lowY), y1 = grid.CellOf(window.highY);
        const int64_t z0 = grid.CellOf(window.lowZ), z1 = grid.CellOf(window.highZ);
        // The vertex's own cell lies in the range (low <= c <= high): found there, it needs no
        // lookup of its own.
        const uint64_t ownKey = WeldGrid::Key(grid.CellOf(c.x), grid.CellOf(c.y), grid.CellOf(c.z));
        CellSlot* own = nullptr;
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t z = z0; z <= z1; ++z) {
                    const uint64_t key = WeldGrid::Key(x, y, z);
                    CellSlot* cell = grid.Find(key);
                    if (cell == nullptr) continue;
                    if (key == ownKey) own = cell;
                    // Survivors taken over leave the cell's list at once: a list holds survivors only.
                    int32_t* link = &cell->head;
                    while (*link >= 0) {
                        const int32_t j = vertexOf(*link);
                        if (matches(j, i, window)) {
                            if (owned(j)) target[j] = i;
                            *link = next[*link];
                        } else {
                            link = &next[*link];
                        }
                    }
                }
        if (own == nullptr) own = grid.FindOrAdd(ownKey);
        if (own == nullptr) return;
        next[member] = own->head;
        own->head = member;
    }
    sweep.status = TOOL_DONE;
}

void WeldSweepThread(void* argument) { SweepWeld(*static_cast<WeldSweep*>(argument)); }

// Every part of the weld sweeps at least this many vertices: a part looks at every vertex once
// to find its own, which costs more than it saves on fewer.
constexpr uint32_t PART_VERTICES = 16384;
constexpr int MOST_WELD_PARTS = 16;
// The parts' borders are taken from the x cells of about this many vertices.
constexpr uint32_t BORDER_SAMPLES = 65536;

// The weld's targets: target[j] = the vertex that took j over, or j while j survives. Nothing of
// the mesh changes. The cells along x are cut into runs of about equal vertex counts, one part
// each, on workers of their own; any cut gives the same targets.
ToolStatus WeldTargets(const SceneMesh& mesh, float tolerance, bool normalCare, int workers, int32_t* target)
{
    const uint32_t vertexCount = mesh.vertexCount;
    for (uint32_t v = 0; v < vertexCount; ++v) target[v] = int32_t(v);
    // No window holds anything unless t > 0 (a NaN tolerance holds nothing either).
    if (!(tolerance > 0.0f)) return TOOL_DONE;
    const int parts = std::clamp(std::min(workers, int(vertexCount / PART_VERTICES)), 1, MOST_WELD_PARTS);
    WeldSweep whole{&mesh, tolerance, normalCare, true, 0, 0, target, TOOL_DONE};
    if (parts == 1 || !(tolerance < HUGE_TOLERANCE)) {
        SweepWeld(whole);
        return whole.status;
    }

    WeldGrid cells;
    cells.inverseSide = 1.0 / (CELL_SIDE_IN_TOLERANCES * double(tolerance));
    std::vector<int64_t> sample;
    if (!PlatformReserve(sample, BORDER_SAMPLES + 1)) return TOOL_NO_MEMORY;
    const uint32_t step = (vertexCount + BORDER_SAMPLES - 1) / BORDER_SAMPLES;
    for (uint32_t v = 0; v < vertexCount; v += step)
        if (IsFinite(mesh.vertices[v])) sample.push_back(cells.CellOf(mesh.vertices[v].x));
    std::sort(sample.begin(), sample.end());

    WeldSweep sweeps[MOST_WELD_PARTS];
    ThreadJob jobs[MOST_WELD_PARTS];
    for (int k = 0; k < parts; ++k) {
        auto border = [&](int b) {
            if (b == 0) return -CELL_LIMIT;
            if (b == parts || sample.empty()) return CELL_LIMIT;
            return sample[sample.size() * size_t(b) / size_t(parts)];
        };
        sweeps[k] = whole;
        sweeps[k].whole = false;
        sweeps[k].firstCell = border(k);
        sweeps[k].endCell = border(k + 1);
        jobs[k] = {WeldSweepThread, &sweeps[k], -1};
    }
    PlatformRunThreads(jobs, parts);
    for (int k = 0; k < parts; ++k)
        if (sweeps[k].status != TOOL_DONE) return TOOL_NO_MEMORY;
    return TOOL_DONE;
}

}  // namespace

ToolStatus RemoveUnusedVertices(Face* faces, uint32_t faceCount, Vec3f* vertices, uint32_t* vertexCount,
                                const Progress& progress)
{
    const uint32_t count = *vertexCount;
    if (faceCount == 0 || count == 0) return TOOL_DONE;
    ShowProgress(progress, "Remove unused vertices ..");
    int32_t* target = static_cast<int32_t*>(PlatformAllocate(size_t(count) * sizeof(int32_t)));
    if (target == nullptr) {
        ClearProgress(progress);
        return TOOL_NO_MEMORY;
    }
    std::fill(target, target + count, -1);
    const int32_t* index = &faces[0].a;
    const size_t indexCount = size_t(faceCount) * 3;
    for (size_t k = 0; k < indexCount; ++k)
        if (InRange(index[k], count)) target[index[k]] = index[k];
    // Every used vertex keeps a number of its own, so no face collapses.
    *vertexCount = CompactVertices(vertices, count, faces, &faceCount, target, false);
    PlatformRelease(target);
    ClearProgress(progress);
    return TOOL_DONE;
}

ToolStatus RemoveRedundantVertices(SceneMesh& mesh, float tolerance, bool normalCare, const Progress& progress,
                                   int workers)
{
    const uint32_t vertexCount = mesh.vertexCount;
    if (mesh.faceCount == 0 || vertexCount == 0) return TOOL_DONE;
    ShowProgress(progress, "Remove redundant vertices ..");
    Blocks blocks;
    int32_t* target = blocks.Take<int32_t>(vertexCount);
    const ToolStatus status =
        blocks.failed ? TOOL_NO_MEMORY : WeldTargets(mesh, tolerance, normalCare, workers, target);
    if (status == TOOL_DONE)
        mesh.vertexCount = CompactVertices(mesh.vertices, vertexCount, mesh.faces, &mesh.faceCount, target, true);
    ClearProgress(progress);
    return status;
}
