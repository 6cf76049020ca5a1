// Mesh tools: normals and edges, and the progress report of long operations.
#pragma once

#include <cstdint>

#include "scene/scene.h"

// How a mesh tool ended. On TOOL_NO_MEMORY a working block could not be had and the mesh is
// exactly as it was; the shell tells the user.
enum ToolStatus {
    TOOL_DONE,
    TOOL_NO_MEMORY,
};

// How a long mesh operation tells the user that it runs: show(text) when it starts and clear()
// when it ends, both on the calling thread. Null members report nothing.
struct Progress {
    void (*show)(const char* text) = nullptr;
    void (*clear)() = nullptr;
};
inline void ShowProgress(const Progress& progress, const char* text)
{
    if (progress.show) progress.show(text);
}
inline void ClearProgress(const Progress& progress)
{
    if (progress.clear) progress.clear();
}

// Work split of the four-worker forms: worker k of 0..2 takes [k*q, (k+1)*q), worker 3 the rest;
// the value 100 means every item.
constexpr int ALL_ITEMS = 100;
void WorkerRange(uint32_t count, int worker, uint32_t* begin, uint32_t* end);

// Face normals: the fast-normalised cross product of (b - a) and (c - b).
void ComputeFaceNormals(const SceneMesh& mesh, int worker);
// Vertex normals: the fast-normalised mean of the face normals of every corner naming the
// vertex, added in face order. Vertices no face names, and zero-area faces, get a zero normal.
void ComputeVertexNormals(const SceneMesh& mesh, int worker);
// Face normals, then vertex normals, each on four workers when its count reaches threshold.
void UpdateNormals(SceneMesh& mesh, uint32_t threshold, const Progress& progress = {});

// The screen rectangle of the triangulation, in view pixels; the corners may lie in any order.
struct TriangulationArea {
    float x1 = 0, y1 = 0;  // corner A
    float x2 = 0, y2 = 0;  // corner B
};

// The unique undirected edges of mesh.faces, each (low, high) with low <= high, sorted by low
// and then high, in a new block of EdgeBlockBytes(faceCount); sets edgeCount. When the block
// cannot be allocated the old list and count stay.
ToolStatus BuildEdges(SceneMesh& mesh, const Progress& progress = {});

// ---- Vertex clean-up -------------------------------------------------------------------------

// Drops every vertex that no face names, keeping the others in their order, renumbers the faces
// and stores the new count in *vertexCount. With no faces or no vertices nothing changes.
ToolStatus RemoveUnusedVertices(Face* faces, uint32_t faceCount, Vec3f* vertices, uint32_t* vertexCount,
                                const Progress& progress = {});

// The per-axis half-width of the normal match of "Norm. care".
constexpr float NORMAL_CARE_TOLERANCE = 0.00001f;
// Welds vertices in place. Vertex i, in order, takes over every surviving earlier vertex j whose
// coordinates all lie in the half-open window (P_i - t, P_i + t] (and, with normalCare, whose
// normal lies in the same window of N_i at NORMAL_CARE_TOLERANCE and which an edge of the edge
// list joins to i); of a cluster the last vertex survives. The faces are renumbered to the
// survivors, faces whose corners are no longer three different vertices are dropped, and the
// survivors are packed in order; vertexCount and faceCount are set. Unused vertices stay. With
// no faces or no vertices nothing changes. Large meshes are welded in parts of space on up to
// `workers` threads, which gives the same result.
constexpr int WELD_WORKERS = 4;
ToolStatus RemoveRedundantVertices(SceneMesh& mesh, float tolerance, bool normalCare, const Progress& progress = {},
                                   int workers = WELD_WORKERS);

// ---- Inside-face removal ---------------------------------------------------------------------

// The face-index pictures: 1000 x 1000 pixels, rotated coordinates mapped by 490 c + 500.
constexpr int FACE_ID_SIDE = 1000;
constexpr int INSIDE_FACE_VIEW_COUNT = 162;
// The angle counters (x, y, z) of view k: angleZ in (0, 32), angleY and angleX in 0, 32 .. 256
// (256 wraps to 0), angleX innermost.
void InsideFaceViewAngles(int view, uint8_t angles[3]);
// Keeps, in their order, the faces whose index shows in at least one of the face-index pictures
// drawn with the given rotations (both windings, float depth, nearer wins); the vertices are not
// touched. The views are spread over `workers` threads (at least one, at most one per view),
// each with pictures of its own. With no faces nothing changes.
ToolStatus RemoveInsideFaces(SceneMesh& mesh, const float rotations[INSIDE_FACE_VIEW_COUNT][9], int workers,
                             const Progress& progress = {});

// ---- Triangulation and displacement ----------------------------------------------------------

// Where the triangulation sees the mesh: the matrix that takes a vertex to view space and the
// screen centre added to x and y.
struct TriangulationView {
    const float* viewMatrix;  // row-major 3x3
    int32_t centreX, centreY;
};
// The triangulated mesh, built into fresh beside mesh, which is only read: mesh's vertices with
// the midpoint of every listed edge appended (vertex V + e for edge e), and mesh's faces with
// every face whose three edge midpoints lie inside the area on the screen (in front of the viewer
// too when positiveOnly) split into four. The edge list must be current. fresh gets its counts
// and its vertex and face blocks only: the caller removes the unused midpoints, allocates the
// derived arrays and installs it. With no faces or no vertices fresh is left as it is.
ToolStatus Triangulate(const SceneMesh& mesh, const TriangulationView& view, const TriangulationArea& area,
                       bool positiveOnly, SceneMesh& fresh, const Progress& progress = {});

// Moves every vertex along its normal by (R + G + B) / divisor of the texel its texture coordinate
// picks in the 512x512 texture, except vertices whose texel's low 24 bits equal key and, when
// positiveOnly, those whose view normal does not point toward the viewer (sign of z clear).
void Displace(SceneMesh& mesh, const uint32_t* texture, uint32_t key, int32_t divisor, bool positiveOnly,
              const Progress& progress = {});
