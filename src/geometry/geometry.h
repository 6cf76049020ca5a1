// Mesh tools: normals, edges and the statistics panel.
#pragma once

#include <cstdint>

#include "scene/scene.h"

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
void UpdateNormals(SceneMesh& mesh, uint32_t threshold);

// The screen rectangle of the triangulation, in view pixels; the corners may lie in any order.
struct TriangulationArea {
    float x1 = 0, y1 = 0;  // corner A
    float x2 = 0, y2 = 0;  // corner B
};
extern TriangulationArea triangulationArea;
