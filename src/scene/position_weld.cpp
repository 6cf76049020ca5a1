// The weld of corners by exact position, and the test for positions the library might weld
// although they differ.
#include "scene/position_weld.h"

#include "platform/platform.h"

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
// they share a cell. A coordinate is kept as its quarter cell q, and its cell in the grid of
// shift s is (q + s) / 4 rounded down. Beyond 256 the float steps are wider than the weld
// distance, so there two close positions have equal coordinates, and the coordinate itself
// stands for the cell, far beyond the quarter cells of the nearer coordinates.
constexpr double QUARTERS_PER_UNIT = 65536.0;
constexpr float EXACT_BEYOND = 256.0f;
constexpr int GRID_SHIFTS = 4;
constexpr int64_t EXACT_BASE = int64_t(1) << 40;

int64_t QuarterCell(float c)
{
    if (std::fabs(c) < EXACT_BEYOND) return int64_t(std::floor(double(c) * QUARTERS_PER_UNIT));
    return EXACT_BASE + int64_t(Bits(c)) * GRID_SHIFTS;
}

struct Quarters {
    int64_t x, y, z;
};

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

namespace {

// One grid's search, on a worker of its own.
struct GridSearch {
    const std::vector<Vec3f>* positions;
    const std::vector<Quarters>* quarters;
    int shift;
    std::vector<uint32_t> slots;
    bool near = false;
};

bool SameCell(const Quarters& a, const Quarters& b, int shift)
{
    return (a.x + shift) >> 2 == (b.x + shift) >> 2 && (a.y + shift) >> 2 == (b.y + shift) >> 2 &&
        (a.z + shift) >> 2 == (b.z + shift) >> 2;
}

void SearchGrid(void* argument)
{
    GridSearch& search = *static_cast<GridSearch*>(argument);
    const std::vector<Vec3f>& positions = *search.positions;
    const std::vector<Quarters>& quarters = *search.quarters;
    const int shift = search.shift;
    // Linear probing keeps every position of a cell between the cell's first slot and the next
    // free one, so each new position meets all earlier ones of its cell.
    const size_t mask = search.slots.size() - 1;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Quarters& q = quarters[i];
        size_t slot = Mix(uint64_t((q.x + shift) >> 2), uint64_t((q.y + shift) >> 2), uint64_t((q.z + shift) >> 2)) & mask;
        for (; search.slots[slot] != 0; slot = (slot + 1) & mask) {
            const uint32_t other = search.slots[slot] - 1;
            if (SameCell(quarters[other], q, shift) && Near(positions[other], positions[i])) {
                search.near = true;
                return;
            }
        }
        search.slots[slot] = uint32_t(i + 1);
    }
}

}  // namespace

bool HasNearPositions(const std::vector<Vec3f>& positions)
{
    std::vector<Quarters> quarters(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        quarters[i] = {QuarterCell(positions[i].x), QuarterCell(positions[i].y), QuarterCell(positions[i].z)};
    GridSearch searches[GRID_SHIFTS];
    ThreadJob jobs[GRID_SHIFTS];
    for (int shift = 0; shift < GRID_SHIFTS; ++shift) {
        searches[shift].positions = &positions;
        searches[shift].quarters = &quarters;
        searches[shift].shift = shift;
        searches[shift].slots.assign(TableSize(positions.size()), 0);
        jobs[shift] = {SearchGrid, &searches[shift], -1};
    }
    // Few positions are not worth the threads.
    if (positions.size() < 4096) {
        for (GridSearch& search : searches) SearchGrid(&search);
    } else {
        PlatformRunThreads(jobs, GRID_SHIFTS);
    }
    for (const GridSearch& search : searches)
        if (search.near) return true;
    return false;
}
