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

// The unique undirected edges of mesh.faces, each (low, high) with low <= high, sorted by low
// and then high, in a new block of EdgeBlockBytes(faceCount). Sets and returns edgeCount; when
// the block cannot be allocated, shows "Memory fail." and leaves the old list and count.
uint32_t BuildEdges(SceneMesh& mesh);

constexpr int STATS_PANEL_WIDTH = 400;
constexpr int STATS_PANEL_HEIGHT = 110;
// The statistics panel's own bitmap, 400x110 top-down.
alignas(16) extern uint32_t StatsBitmap[STATS_PANEL_WIDTH * STATS_PANEL_HEIGHT];
// Draws the unique-edge, face and vertex counts into StatsBitmap and copies it to the window
// under the control panel, at (view width, 250).
void DrawStatsPanel(const SceneMesh& mesh);
