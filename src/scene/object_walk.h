// The walk both object-file readers share: one pass that counts, and the same pass that parses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "scene/vector.h"

// The running totals of one walk over a file's objects, and where parsing stores (null while
// counting). Every object's faces are shifted by the vertices of the objects before it.
struct ObjectWalk {
    uint64_t vertexTotal = 0;
    uint64_t faceTotal = 0;
    Vec3f* vertices = nullptr;
    Face* faces = nullptr;
    // Where a refused image went wrong: the byte of the first piece that could not be read, for
    // the user to look at.
    size_t faultAt = 0;
};

// Refuses the image, noting where.
inline bool FaultAt(ObjectWalk& walk, size_t at)
{
    walk.faultAt = at;
    return false;
}

// Whether one more object of these counts keeps every total, and so every index, a signed
// 32-bit value.
inline bool ObjectFits(const ObjectWalk& walk, uint32_t vertexCount, uint32_t faceCount)
{
    constexpr uint64_t MAX_TOTAL = uint64_t(std::numeric_limits<int32_t>::max());
    return walk.vertexTotal + vertexCount <= MAX_TOTAL && walk.faceTotal + faceCount <= MAX_TOTAL;
}

// Counting and parsing run the one walk, so a parse can never meet what the count did not check.
// Walk is bool(const uint8_t* image, size_t size, ObjectWalk&).
template <class Walk>
inline bool CountObjects(Walk walk, const uint8_t* image, size_t size, uint32_t* vertexCount, uint32_t* faceCount,
                         size_t* faultAt)
{
    ObjectWalk totals;
    if (!walk(image, size, totals)) {
        if (faultAt != nullptr) *faultAt = totals.faultAt;
        return false;
    }
    *vertexCount = uint32_t(totals.vertexTotal);
    *faceCount = uint32_t(totals.faceTotal);
    return true;
}
template <class Walk>
inline bool ParseObjects(Walk walk, const uint8_t* image, size_t size, Vec3f* vertices, Face* faces)
{
    ObjectWalk totals;
    totals.vertices = vertices;
    totals.faces = faces;
    return walk(image, size, totals);
}
