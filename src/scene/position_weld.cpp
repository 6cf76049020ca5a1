// The weld of corners by exact position, and the test for positions the library might weld
// although they differ.
#include "scene/position_weld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/library_files.h"

namespace {

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t Mix(uint64_t a, uint64_t b, uint64_t c)
{
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full ^ c * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// Adding +0 turns -0 into +0, so the two zeros hash alike, as they compare.
uint64_t PositionHash(const Vec3f& p) { return Mix(Bits(p.x + 0.0f), Bits(p.y + 0.0f), Bits(p.z + 0.0f)); }

bool SamePosition(const Vec3f& p, const Vec3f& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

// A slot holds the high half of its entry's hash above the entry's index + 1, so that a probe
// reads the entry's own data only when the hashes agree; 0 is a free slot.
uint64_t SlotOf(uint64_t hash, uint32_t index) { return (hash & 0xFFFFFFFF00000000ull) | (uint64_t(index) + 1); }
uint32_t IndexIn(uint64_t slot) { return uint32_t(slot) - 1; }
bool SameTag(uint64_t slot, uint64_t hash) { return (slot ^ hash) >> 32 == 0; }

size_t TableSize(size_t count)
{
    size_t size = 64;
    while (size < 2 * count) size *= 2;
    return size;
}

void Rehash(PositionWeld* weld, size_t size)
{
    weld->slots.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < weld->positions.size(); ++i) {
        const uint64_t hash = PositionHash(weld->positions[i]);
        size_t slot = hash & mask;
        while (weld->slots[slot] != 0) slot = (slot + 1) & mask;
        weld->slots[slot] = SlotOf(hash, uint32_t(i));
    }
}

// Cells of 2^-12 on every axis, in four grids shifted by quarter cells. Two positions within
// the weld distance differ by far less than a quarter cell on each axis, so each axis parts
// them in at most one of the grids, and in one grid at least they share a cell. A pair is parted
// in a grid only where both lie within the weld distance of one of its cell walls; so a grid
// needs only the positions that lie that close to a wall of every grid before it, which after
// the first grid are few. Beyond 256 the float steps are wider than the weld distance, so there
// two close positions have equal coordinates, and the coordinate itself is the cell.
constexpr double CELLS_PER_UNIT = 4096.0;
constexpr float EXACT_BEYOND = 256.0f;
constexpr int GRID_SHIFTS = 4;
// The weld distance in cells, with room to spare.
constexpr double NEAR_WALL = 1.1e-5 * CELLS_PER_UNIT;

// Rounded down, for values well inside the int64 range: a truncation and a step back below zero,
// cheaper than the library call that floor is without the newer rounding instructions.
int64_t Floor(double value)
{
    const int64_t truncated = int64_t(value);
    return truncated - (double(truncated) > value);
}

int64_t AxisCell(float c, int shift)
{
    if (std::fabs(c) < EXACT_BEYOND) return Floor(double(c) * CELLS_PER_UNIT + 0.25 * shift) * 2;
    return int64_t(Bits(c)) * 2 + 1;
}

// Bit s is set when the coordinate lies within the weld distance of a wall of grid s: the walls
// of grid s stand where the coordinate's part of a cell is (4 - s) / 4. Every step is exact in
// float: the scale is a power of two, and below 256 cells of 2^-12 leave the part of a cell
// bits enough.
unsigned AxisWalls(float c)
{
    if (!(std::fabs(c) < EXACT_BEYOND)) return 0;
    const float at = c * float(CELLS_PER_UNIT);
    const int32_t cell = int32_t(at) - (float(int32_t(at)) > at);
    const float quarters = (at - float(cell)) * GRID_SHIFTS;
    const int32_t wall = int32_t(quarters + 0.5f);
    if (std::fabs(quarters - float(wall)) > float(NEAR_WALL * GRID_SHIFTS)) return 0;
    return 1u << ((GRID_SHIFTS - wall) % GRID_SHIFTS);
}

struct Cell {
    int64_t x, y, z;
};

Cell CellOf(const Vec3f& p, int shift) { return {AxisCell(p.x, shift), AxisCell(p.y, shift), AxisCell(p.z, shift)}; }

bool SameCell(const Cell& a, const Cell& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The library's test in double, with room for its float rounding: a pair it could take for one
// is never missed.
bool Near(const Vec3f& p, const Vec3f& q)
{
    const double dx = double(p.x) - double(q.x), dy = double(p.y) - double(q.y), dz = double(p.z) - double(q.z);
    return dx * dx + dy * dy + dz * dz <= LIBRARY_WELD_SQUARED_DISTANCE * 1.0001;
}

// A position of a grid's search, with the grids after it whose walls it lies near.
struct Chosen {
    uint32_t index;
    uint8_t walls;
};

// A real mesh has a few positions in a cell; a file with more is packed so densely (the cell
// is 2^-12 wide) that it is left to the library rather than compared pair by pair.
constexpr int MAX_CELL_POSITIONS = 64;

// Whether two of the count positions that at(k) gives share a cell of the grid and lie within
// the weld distance, or too many share one; the positions that the next grid needs are left in
// next.
template <typename At>
bool NearInGrid(const std::vector<Vec3f>& positions, size_t count, At at, int shift, std::vector<uint64_t>& slots,
                std::vector<Chosen>* next)
{
    next->clear();
    slots.assign(TableSize(count), 0);
    const size_t mask = slots.size() - 1;
    // Linear probing keeps every position of a cell between the cell's first slot and the next
    // free one, so each new position meets all earlier ones of its cell.
    for (size_t k = 0; k < count; ++k) {
        const Chosen c = at(k);
        const Vec3f& p = positions[c.index];
        const Cell cell = CellOf(p, shift);
        const uint64_t hash = Mix(uint64_t(cell.x), uint64_t(cell.y), uint64_t(cell.z));
        size_t slot = hash & mask;
        int sharing = 0;
        for (; slots[slot] != 0; slot = (slot + 1) & mask) {
            if (!SameTag(slots[slot], hash)) continue;
            const Vec3f& other = positions[IndexIn(slots[slot])];
            if (!SameCell(CellOf(other, shift), cell)) continue;
            if (Near(other, p) || ++sharing > MAX_CELL_POSITIONS) return true;
        }
        slots[slot] = SlotOf(hash, c.index);
        if (c.walls & (1u << shift)) next->push_back(c);
    }
    return false;
}

}  // namespace

void StartWeld(PositionWeld* weld, size_t expected)
{
    weld->positions.clear();
    weld->positions.reserve(expected);
    weld->allFinite = true;
    weld->slots.assign(TableSize(expected), 0);
}

uint32_t WeldPosition(PositionWeld* weld, const Vec3f& p)
{
    const size_t mask = weld->slots.size() - 1;
    const uint64_t hash = PositionHash(p);
    size_t slot = hash & mask;
    for (; weld->slots[slot] != 0; slot = (slot + 1) & mask) {
        if (!SameTag(weld->slots[slot], hash)) continue;
        const uint32_t index = IndexIn(weld->slots[slot]);
        if (SamePosition(weld->positions[index], p)) return index;
    }
    const uint32_t index = uint32_t(weld->positions.size());
    weld->positions.push_back(p);
    weld->allFinite &= std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    weld->slots[slot] = SlotOf(hash, index);
    if (2 * weld->positions.size() > weld->slots.size()) Rehash(weld, weld->slots.size() * 2);
    return index;
}

bool HasNearPositions(const std::vector<Vec3f>& positions, std::vector<uint64_t>* scratch)
{
    std::vector<uint64_t> ownSlots;
    std::vector<uint64_t>& slots = scratch != nullptr ? *scratch : ownSlots;
    std::vector<Chosen> chosen, next;
    // The first grid takes every position and finds which walls each lies near.
    const auto every = [&positions](size_t k) {
        const Vec3f& p = positions[k];
        return Chosen{uint32_t(k), uint8_t(AxisWalls(p.x) | AxisWalls(p.y) | AxisWalls(p.z))};
    };
    if (NearInGrid(positions, positions.size(), every, 0, slots, &chosen)) return true;
    for (int shift = 1; shift < GRID_SHIFTS && chosen.size() > 1; ++shift) {
        if (NearInGrid(positions, chosen.size(), [&chosen](size_t k) { return chosen[k]; }, shift, slots, &next))
            return true;
        chosen.swap(next);
    }
    return false;
}

OwnRead TakeWeldedMesh(PositionWeld& weld, std::vector<Vec3f>* vertices, std::vector<Face>* faces)
{
    if (!WeldMatchesLibrary(weld)) {
        faces->clear();
        return OwnRead::TO_LIBRARY;
    }
    vertices->swap(weld.positions);
    return OwnRead::MESH;
}
