// Mesh tools: normals and edges, and the progress report of long operations.
#pragma once

#include <cstdint>

#include "scene/scene.h"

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
// and then high, in a new block of EdgeBlockBytes(faceCount). Sets and returns edgeCount; when
// the block cannot be allocated, shows "Memory fail." and leaves the old list and count.
uint32_t BuildEdges(SceneMesh& mesh, const Progress& progress = {});

// Welds the vertices that lie within tolerance of a later one on every axis (the window
// (p - t, p + t] around the later vertex), the later one surviving, drops the faces that
// collapse and renumbers the rest. Vertices no face names stay.
void RemoveRedundantVerticesPending(SceneMesh& mesh, float tolerance);
