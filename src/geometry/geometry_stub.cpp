// Placeholder definitions until the normals land.
#include "geometry/geometry.h"
void WorkerRange(uint32_t count, int, uint32_t* b, uint32_t* e) { *b = 0; *e = count; }
void ComputeFaceNormals(const SceneMesh&, int) {}
void ComputeVertexNormals(const SceneMesh&, int) {}
void UpdateNormals(SceneMesh&, uint32_t) {}
