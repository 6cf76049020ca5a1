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

// Cells of 2^-14 on every axis: two positions within the weld distance differ by less than a
// quarter cell on each axis, so among four grids shifted by quarter cells there is one in which
// they share a cell. Beyond 256 the float steps are wider than the weld distance, so there two
// close positions have equal coordinates, and the coordinate itself is the cell.
constexpr double CELLS_PER_UNIT = 16384.0;
constexpr float EXACT_BEYOND = 256.0f;
constexpr int GRID_SHIFTS = 4;

int64_t AxisCell(float c, int shift)
{
    if (std::fabs(c) < EXACT_BEYOND) return int64_t(std::floor(double(c) * CELLS_PER_UNIT + 0.25 * shift)) * 2;
    return int64_t(Bits(c)) * 2 + 1;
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
    // Linear probing keeps every position of a cell between the cell's first slot and the next
    // free one, so each new position meets all earlier ones of its cell.
    std::vector<uint32_t> slots(TableSize(positions.size()));
    const size_t mask = slots.size() - 1;
    for (int shift = 0; shift < GRID_SHIFTS; ++shift) {
        std::fill(slots.begin(), slots.end(), 0u);
        for (size_t i = 0; i < positions.size(); ++i) {
            const Cell cell = CellOf(positions[i], shift);
            size_t slot = Mix(uint64_t(cell.x), uint64_t(cell.y), uint64_t(cell.z)) & mask;
            for (; slots[slot] != 0; slot = (slot + 1) & mask) {
                const Vec3f& other = positions[slots[slot] - 1];
                if (SameCell(CellOf(other, shift), cell) && Near(other, positions[i])) return true;
            }
            slots[slot] = uint32_t(i + 1);
        }
    }
    return false;
}
