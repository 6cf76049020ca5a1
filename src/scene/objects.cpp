// The two built-in objects: the heart with a cross and the tetrahedron.
#include <cstring>

#include "scene/scene.h"

// Supplies two objects from constant tables, so a mesh can be filled without reading a file. Both
// builders hand BuildObject their counts and a function that copies the tables; it allocates a
// separate mesh, fills it and only then swaps it in. Faces refer to vertices by position in the
// table, so moving a vertex means renumbering the faces that use it.
constexpr uint32_t HEART_VERTEX_COUNT = 76;
constexpr uint32_t HEART_FACE_COUNT = 112;

// HeartModel in its own integer units (x 50 to 380, y 100 to 350, z -125 to 150); the rebuild
// step rescales it. Slab outline 0-11 and 26-37, raised centres 12, 13, 38, 39, the cross 14-25
// and 40-51, the band in the plane y = 250 with 52-69 and the spike tips 70-75.
static const int16_t HEART_COORDINATES[HEART_VERTEX_COUNT * 3] = {
    125, 175, 0,   175, 175, 0,   212, 212, 0,   250, 175, 0,   300, 175, 0,   325, 200, 0,    325, 250, 0,
    300, 300, 0,   212, 350, 0,   125, 300, 0,   100, 250, 0,   100, 200, 0,   175, 250, -20,  250, 250, -20,
    175, 125, 0,   200, 125, 0,   200, 100, 0,   225, 100, 0,   225, 125, 0,   250, 125, 0,    250, 150, 0,
    225, 150, 0,   225, 200, 0,   200, 200, 0,   200, 150, 0,   175, 150, 0,   125, 175, 20,   175, 175, 20,
    212, 212, 20,  250, 175, 20,  300, 175, 20,  325, 200, 20,  325, 250, 20,  300, 300, 20,   212, 350, 20,
    125, 300, 20,  100, 250, 20,  100, 200, 20,  175, 250, 40,  250, 250, 40,  175, 125, 20,   200, 125, 20,
    200, 100, 20,  225, 100, 20,  225, 125, 20,  250, 125, 20,  250, 150, 20,  225, 150, 20,   225, 200, 20,
    200, 200, 20,  200, 150, 20,  175, 150, 20,  50,  250, -25, 50,  250, 25,  100, 250, 75,   175, 250, 100,
    275, 250, 100, 350, 250, 75,  380, 250, 25,  380, 250, -25, 350, 250, -75, 275, 250, -100, 175, 250, -100,
    100, 250, -75, 50,  265, -25, 100, 265, 75,  275, 265, 100, 380, 265, 25,  350, 265, -75,  175, 265, -100,
    50,  250, -50, 75,  260, 103, 275, 240, 150, 365, 250, 25,  350, 260, -41, 150, 240, -125,
};

// Three vertex numbers per face, each below 76. A point of either outline and its partner on the
// other side differ by 26, so a side wall is a quad cut in two: 0, 1, 27, 26 becomes (0, 1, 26)
// and (1, 27, 26).
static const uint16_t HEART_INDICES[HEART_FACE_COUNT * 3] = {
    1,  0,  12, 2,  1,  12, 9,  8,  12, 10, 9,  12, 11, 10, 12, 0,  11, 12, 12, 13, 2,  13, 12, 8,  3,  2,  13, 4,
    3,  13, 5,  4,  13, 6,  5,  13, 7,  6,  13, 8,  7,  13, 22, 21, 23, 24, 23, 21, 25, 24, 14, 14, 24, 15, 24, 18,
    15, 18, 24, 21, 21, 20, 18, 19, 18, 20, 16, 15, 18, 17, 16, 18, 26, 27, 38, 27, 28, 38, 34, 35, 38, 35, 36, 38,
    36, 37, 38, 37, 26, 38, 38, 39, 34, 28, 29, 39, 29, 30, 39, 30, 31, 39, 31, 32, 39, 32, 33, 39, 33, 34, 39, 39,
    38, 28, 47, 48, 49, 49, 50, 47, 50, 51, 40, 50, 40, 41, 50, 41, 44, 41, 42, 44, 42, 43, 44, 44, 47, 50, 46, 47,
    44, 44, 45, 46, 0,  1,  26, 1,  27, 26, 1,  2,  27, 28, 27, 2,  2,  3,  28, 29, 28, 3,  3,  4,  29, 30, 29, 4,
    4,  5,  30, 31, 30, 5,  5,  6,  31, 32, 31, 6,  6,  7,  32, 33, 32, 7,  7,  8,  33, 34, 33, 8,  8,  9,  34, 35,
    34, 9,  9,  10, 35, 36, 35, 10, 10, 11, 36, 37, 36, 11, 11, 0,  37, 26, 37, 0,  14, 15, 40, 41, 40, 15, 15, 16,
    41, 42, 41, 16, 16, 17, 42, 43, 42, 17, 17, 18, 43, 44, 43, 18, 18, 19, 44, 45, 44, 19, 19, 20, 45, 46, 45, 20,
    20, 21, 46, 47, 46, 21, 21, 22, 47, 48, 47, 22, 23, 24, 49, 50, 49, 24, 24, 25, 50, 51, 50, 25, 25, 14, 51, 14,
    40, 51, 52, 53, 64, 53, 54, 65, 54, 55, 65, 55, 56, 66, 56, 57, 66, 57, 58, 67, 58, 59, 67, 59, 60, 68, 60, 61,
    68, 61, 62, 69, 62, 63, 69, 63, 64, 52, 52, 64, 70, 54, 65, 71, 56, 66, 72, 58, 67, 73, 68, 60, 74, 69, 62, 75,
};

// Already spans -1 to 1 on each axis, so scaling to the unit box has nothing to change.
static const Vec3f TETRAHEDRON_VERTICES[4] = {{-1, -1, 1}, {1, -1, 1}, {0, 1, 0}, {0, -1, -1}};
// Corners run so that (b - a) x (c - a) points outwards: the first face gives (0, 0, 4), towards
// positive z. Swapping two corners would turn that normal inwards.
static const Face TETRAHEDRON_FACES[4] = {{0, 1, 2}, {2, 3, 0}, {2, 1, 3}, {1, 0, 3}};

// Arrays for the object's own counts, filled by fill, then installed in place of mesh's.
template <typename Fill>
static bool BuildObject(SceneMesh& mesh, uint32_t vertexCount, uint32_t faceCount, Fill fill)
{
    SceneMesh fresh;
    // The counts go in before the allocation, which takes its block sizes from them.
    fresh.vertexCount = vertexCount;
    fresh.faceCount = faceCount;
    // A failed allocation has already released its own blocks, and mesh still holds its old
    // object.
    if (!AllocateMeshArrays(fresh, false)) return false;
    fill(fresh);
    // Releases the old arrays of mesh and empties fresh, so ownership passes over whole. The old
    // addedVertexCount survives, cut to the new vertex count at most: 100 becomes 76 for the
    // heart.
    InstallMesh(mesh, fresh);
    return true;
}

bool BuildHeart(SceneMesh& mesh)
{
    return BuildObject(mesh, HEART_VERTEX_COUNT, HEART_FACE_COUNT, [](SceneMesh& fresh) {
        // Face 1 takes entries 3 to 5, which are 2, 1, 12.
        for (uint32_t i = 0; i < HEART_FACE_COUNT; ++i)
            fresh.faces[i] = {HEART_INDICES[3 * i], HEART_INDICES[3 * i + 1], HEART_INDICES[3 * i + 2]};
        // Vertex 12 takes entries 36 to 38, giving (175, 250, -20). The casts are needed because
        // braces refuse an implicit int16_t to float conversion.
        for (uint32_t i = 0; i < HEART_VERTEX_COUNT; ++i)
            fresh.vertices[i] = {float(HEART_COORDINATES[3 * i]), float(HEART_COORDINATES[3 * i + 1]),
                                 float(HEART_COORDINATES[3 * i + 2])};
    });
}

bool BuildTetrahedron(SceneMesh& mesh)
{
    // Both counts must equal the table lengths, because the copies below take their sizes from the
    // tables and not from the allocated arrays.
    return BuildObject(mesh, 4, 4, [](SceneMesh& fresh) {
        std::memcpy(fresh.vertices, TETRAHEDRON_VERTICES, sizeof TETRAHEDRON_VERTICES);
        std::memcpy(fresh.faces, TETRAHEDRON_FACES, sizeof TETRAHEDRON_FACES);
    });
}
