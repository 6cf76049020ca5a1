// The benchmark program's pieces: generated meshes and the timed cases.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene.h"

// The benchmarks' headless screen: its view is 1520x980.
constexpr int BENCH_SCREEN_WIDTH = 1920, BENCH_SCREEN_HEIGHT = 1080;
// The headless platform, the control panel as at start-up with "speed     " at "full", the layout
// and buffers of the screen and its window; false when any of them fails.
bool StartBenchScreen();
void StopBenchScreen();
// The lights normalised, the two lighting maps, the bump map and the stripe texture as start-up
// builds them.
void BuildBenchMaps();
// The teapot of the tea set as the "bezier sr." command builds it, then with the button back at
// "off " so that only the mesh is drawn, not its control net. False when nothing was built.
bool BuildBenchTeapot();

// Times the .asc load (count, parse, unit-box check) of the writer's listing of a torus of
// rings x segments, with its line ends and with every entry on one line.
void RunAscLoads(uint32_t rings, uint32_t segments);
// Times the load (read and rebuild with edges) of a sphere of stacks x segments written as binary
// PLY, binary STL, OBJ and .3ds, and the same less the load of a sphere of four faces.
void RunLibraryLoads(uint32_t stacks, uint32_t segments);

// A closed torus of rings x segments quads, two triangles each: 2 * rings * segments faces on
// rings * segments vertices, every vertex shared by six faces. False when memory fails.
bool BuildTorusGrid(SceneMesh& mesh, uint32_t rings, uint32_t segments);
// A sphere of `stacks` bands from pole to pole and `segments` around: a vertex at each pole, the
// rest on stacks - 1 rings; 2 * segments * (stacks - 1) faces, inner vertices shared by six faces.
bool BuildSphereGrid(SceneMesh& mesh, uint32_t stacks, uint32_t segments);
// The same torus as a triangle soup: every face with three vertices of its own (3F vertices, each
// position held by six of them), in face order.
bool BuildTorusSoup(SceneMesh& mesh, uint32_t rings, uint32_t segments);
// The torus with a copy at half its size inside it (twice the faces and vertices).
bool BuildTorusWithInnerCopy(SceneMesh& mesh, uint32_t rings, uint32_t segments);
// The torus with an unused vertex after every used one (2V vertices, the faces renumbered).
bool BuildTorusWithUnusedVertices(SceneMesh& mesh, uint32_t rings, uint32_t segments);

// The mesh tools' timings (weld, unused vertices, triangulation, inside faces) on 10^4, 10^5 and
// 10^6 faces, those whose names tools holds (all when empty: "weld", "unused", "triangulation",
// "inside"); needs the headless screen of the benchmark program.
void RunToolBenches(const std::string& tools);
