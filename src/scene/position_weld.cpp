// The weld of corners by exact position, and the test for positions the library might weld
// although they differ.
#include "scene/position_weld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
        size_t slot = PositionHash(weld->positions[i]) & mask;
        while (weld->slots[slot] != 0) slot = (slot + 1) & mask;
        weld->slots[slot] = uint32_t(i + 1);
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
// of grid s stand where the coordinate's part of a cell is (4 - s) / 4.
unsigned AxisWalls(float c)
{
    if (!(std::fabs(c) < EXACT_BEYOND)) return 0;
    const double at = double(c) * CELLS_PER_UNIT;
    const double quarters = (at - double(Floor(at))) * GRID_SHIFTS;
    const int64_t wall = Floor(quarters + 0.5);
    if (std::fabs(quarters - double(wall)) > NEAR_WALL * GRID_SHIFTS) return 0;
    return 1u << ((GRID_SHIFTS - int(wall)) % GRID_SHIFTS);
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

// Whether two of the chosen positions share a cell of the grid and lie within the weld distance;
// the positions that the next grid needs are left in next.
bool NearInGrid(const std::vector<Vec3f>& positions, const std::vector<Chosen>& chosen, int shift,
                std::vector<uint32_t>& slots, std::vector<Chosen>* next)
{
    next->clear();
    slots.assign(TableSize(chosen.size()), 0);
    const size_t mask = slots.size() - 1;
    // Linear probing keeps every position of a cell between the cell's first slot and the next
    // free one, so each new position meets all earlier ones of its cell.
    for (const Chosen& c : chosen) {
        const Vec3f& p = positions[c.index];
        const Cell cell = CellOf(p, shift);
        size_t slot = Mix(uint64_t(cell.x), uint64_t(cell.y), uint64_t(cell.z)) & mask;
        for (; slots[slot] != 0; slot = (slot + 1) & mask) {
            const Vec3f& other = positions[slots[slot] - 1];
            if (SameCell(CellOf(other, shift), cell) && Near(other, p)) return true;
        }
        slots[slot] = c.index + 1;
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
    size_t slot = PositionHash(p) & mask;
    for (; weld->slots[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t index = weld->slots[slot] - 1;
        if (SamePosition(weld->positions[index], p)) return index;
    }
    const uint32_t index = uint32_t(weld->positions.size());
    weld->positions.push_back(p);
    weld->allFinite &= std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    weld->slots[slot] = index + 1;
    if (2 * weld->positions.size() > weld->slots.size()) Rehash(weld, weld->slots.size() * 2);
    return index;
}

bool HasNearPositions(const std::vector<Vec3f>& positions)
{
    std::vector<Chosen> chosen(positions.size()), next;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3f& p = positions[i];
        chosen[i] = {uint32_t(i), uint8_t(AxisWalls(p.x) | AxisWalls(p.y) | AxisWalls(p.z))};
    }
    std::vector<uint32_t> slots;
    for (int shift = 0; shift < GRID_SHIFTS && chosen.size() > 1; ++shift) {
        if (NearInGrid(positions, chosen, shift, slots, &next)) return true;
        chosen.swap(next);
    }
    return false;
}
