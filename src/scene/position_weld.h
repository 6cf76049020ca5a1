// Corners welded by position, as the mesh library welds them: one vertex for every distinct
// position, in the order in which the positions first come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/records.h"

// The library takes two positions closer than this (squared, in float) for one, but only when
// its hash table happens to set them side by side; a weld of exact positions gives its mesh
// only while no two of them lie this close.
constexpr double LIBRARY_WELD_SQUARED_DISTANCE = 1e-10;

struct PositionWeld {
    std::vector<Vec3f> positions;  // distinct, in order of first occurrence
    std::vector<uint64_t> slots;  // open addressing, tagged by hash: index into positions + 1, 0 for free
    bool allFinite = true;  // false once a position with an infinity or NaN came
};

// Room for about `expected` distinct positions (more are taken as they come). Throws
// std::bad_alloc when memory fails, as the weld below does.
void StartWeld(PositionWeld* weld, size_t expected);
// The vertex of position p: an earlier one of equal coordinates (0 and -0 are equal), or a new
// one at the end.
uint32_t WeldPosition(PositionWeld* weld, const Vec3f& p);
// Whether two of the positions lie within the library's weld distance of each other, or so many
// lie so close together that the test would take too long (then too the library must decide);
// in time proportional to the count. Scratch, when given, is working room to reuse. Throws
// std::bad_alloc when memory fails.
bool HasNearPositions(const std::vector<Vec3f>& positions, std::vector<uint64_t>* scratch = nullptr);
// Whether the exact weld surely gave the library's mesh: every position finite and none near
// another.
// Its table is reused for the test.
inline bool WeldMatchesLibrary(PositionWeld& weld)
{
    return weld.allFinite && !HasNearPositions(weld.positions, &weld.slots);
}
