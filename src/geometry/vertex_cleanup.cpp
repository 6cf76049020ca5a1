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
        return p.x > lowX && p.x <= highX && p.y > lowY && p.y <= highY && p.z > lowZ && p.z <= highZ;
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
    for (uint32_t v = 0; v < vertexCount; ++v) {
        if (target[v] != int32_t(v)) continue;
        target[v] = int32_t(kept);
        vertices[kept++] = vertices[v];
    }
    for (uint32_t v = vertexCount; v-- > 0;)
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

// The weld's targets: target[j] = the vertex that took j over, or j while j survives. Nothing of
// the mesh changes.
ToolStatus WeldTargets(const SceneMesh& mesh, float tolerance, bool normalCare, int32_t* target, int32_t* next)
{
    const uint32_t vertexCount = mesh.vertexCount;
    WeldGrid grid;
    grid.inverseSide = 1.0 / (CELL_SIDE_IN_TOLERANCES * double(tolerance));
    if (!grid.Resize(FIRST_SLOT_COUNT)) return TOOL_NO_MEMORY;

    const Vec3f* p = mesh.vertices;
    const Vec3f* n = mesh.vertexNormals;
    for (uint32_t v = 0; v < vertexCount; ++v) target[v] = int32_t(v);
    // No window holds anything unless t > 0 (a NaN tolerance holds nothing either).
    const bool welding = tolerance > 0.0f;
    // Survivors with an infinite coordinate: only a huge tolerance can weld them, and then they
    // are tested one by one.
    const bool infiniteMatches = !(tolerance < HUGE_TOLERANCE);
    std::vector<int32_t> infinite;

    auto matches = [&](int32_t j, int32_t i, const Window& window) {
        if (!window.Holds(p[j])) return false;
        if (!normalCare) return true;
        return Window(n[i], NORMAL_CARE_TOLERANCE).Holds(n[j]) && HasEdge(mesh.edges, mesh.edgeCount, j, i);
    };

    for (uint32_t u = 0; welding && u < vertexCount; ++u) {
        const int32_t i = int32_t(u);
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
                        const int32_t j = *link;
                        if (matches(j, i, window)) {
                            target[j] = i;
                            *link = next[j];
                        } else {
                            link = &next[j];
                        }
                    }
                }
        if (own == nullptr) own = grid.FindOrAdd(ownKey);
        if (own == nullptr) return TOOL_NO_MEMORY;
        next[i] = own->head;
        own->head = i;
    }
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

ToolStatus RemoveRedundantVertices(SceneMesh& mesh, float tolerance, bool normalCare, const Progress& progress)
{
    const uint32_t vertexCount = mesh.vertexCount;
    if (mesh.faceCount == 0 || vertexCount == 0) return TOOL_DONE;
    ShowProgress(progress, "Remove redundant vertices ..");
    // next[j]: the survivor after j in its cell of the weld's grid.
    Blocks blocks;
    int32_t* target = blocks.Take<int32_t>(vertexCount);
    int32_t* next = blocks.Take<int32_t>(vertexCount);
    const ToolStatus status = blocks.failed ? TOOL_NO_MEMORY : WeldTargets(mesh, tolerance, normalCare, target, next);
    if (status == TOOL_DONE)
        mesh.vertexCount = CompactVertices(mesh.vertices, vertexCount, mesh.faces, &mesh.faceCount, target, true);
    ClearProgress(progress);
    return status;
}
