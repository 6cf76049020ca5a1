// The benchmark program's pieces: generated meshes and the timed cases.
#pragma once

#include <cstdint>

#include "scene/scene.h"

// Times the .asc load (count, parse, unit-box check) of the writer's listing of a torus of
// rings x segments, with its line ends and with every entry on one line.
void RunAscLoads(uint32_t rings, uint32_t segments);

// A closed torus of rings x segments quads, two triangles each: 2 * rings * segments faces on
// rings * segments vertices, every vertex shared by six faces. False when memory fails.
bool BuildTorusGrid(SceneMesh& mesh, uint32_t rings, uint32_t segments);
