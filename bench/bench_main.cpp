// Benchmarks: frame rates and mesh-operation times on a headless 1920x1080 screen (make bench).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/editors.h"
#include "bench.h"
#include "geometry/geometry.h"
#include "platform/platform.h"
#include "render/depth_peeling.h"
#include "render/render.h"
#include "scene/fill.h"
#include "scene/lights.h"
#include "scene/textures.h"

namespace {

// Each frame rate is measured over at least this long (QUORVANE_BENCH_SECONDS sets another time,
// for many short runs taken in turn with another program's).
const double FRAME_SECONDS =
    std::getenv("QUORVANE_BENCH_SECONDS") ? std::atof(std::getenv("QUORVANE_BENCH_SECONDS")) : 2.0;
constexpr int MIN_FRAMES = 30;

// The meshes the cases draw. Each is built into the scene mesh and rebuilt as after loading.
enum BenchMesh {
    MESH_HEART,
    MESH_TORUS_4K,
    MESH_TORUS_10K,
    MESH_TORUS_100K,
    MESH_TORUS_1M,
    MESH_TEAPOT,
    MESH_SPHERE_1M
};

enum ShapeKind { SHAPE_HEART, SHAPE_TORUS, SHAPE_SPHERE, SHAPE_TEAPOT };
struct MeshShape {
    const char* name;
    ShapeKind kind;
    uint32_t rings, segments;  // the torus's rings, the sphere's bands from pole to pole
};
const MeshShape MESHES[] = {
    {"heart", SHAPE_HEART, 0, 0},
    {"torus 4000 faces", SHAPE_TORUS, 40, 50},
    {"torus 10^4 faces", SHAPE_TORUS, 50, 100},
    {"torus 10^5 faces", SHAPE_TORUS, 200, 250},
    {"torus 10^6 faces", SHAPE_TORUS, 500, 1000},
    {"teapot", SHAPE_TEAPOT, 0, 0},
    {"sphere 10^6 faces", SHAPE_SPHERE, 501, 1000},
};

// The mesh built into the scene mesh and rebuilt as after loading.
bool BuildBenchMesh(BenchMesh which)
{
    const MeshShape& shape = MESHES[which];
    switch (shape.kind) {
    case SHAPE_HEART: return BuildHeart(sceneMesh);
    case SHAPE_TORUS: return BuildTorusGrid(sceneMesh, shape.rings, shape.segments);
    case SHAPE_SPHERE: return BuildSphereGrid(sceneMesh, shape.rings, shape.segments);
    case SHAPE_TEAPOT: return BuildBenchTeapot();
    }
    return false;
}

// Frame rates: on each mesh a row per mode, mode 1 first so that every other mode's frame time
// shows as a multiple of the flat mode's.
struct FrameTable {
    BenchMesh mesh;
    std::vector<int> modes;
    bool split = false;  // each frame's time split into its steps, and the present timed too
};
const FrameTable FRAME_TABLES[] = {
    {MESH_HEART, {1, 10, 13, 14, 15, 16, 17, 18, 0, 19, 20, 21}},
    {MESH_TORUS_4K, {1, 10, 13, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 18, 0, 19, 20, 21}},
    {MESH_TORUS_1M, {1, 10, 13, 14, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 18, 0, 19, 20, 21}},
    {MESH_TEAPOT, {1, 2, 5, 10, 13, 15}, true},
    {MESH_SPHERE_1M, {1, 2, 5, 10, 13, 15}, true},
};

// The floor under every frame: the view's colour and depth cleared and the view copied once into
// the window picture, on the calling thread.
void RunClearAndCopyFloor()
{
    const uint32_t w = screenLayout.viewWidth, h = screenLayout.viewHeight;
    int frames = 0;
    const double start = PlatformSeconds();
    double elapsed = 0;
    while (frames < MIN_FRAMES || elapsed < FRAME_SECONDS) {
        FillWords(screenBuffers.frameBuffer, w * h, 0);
        FillWords(screenBuffers.depthBuffer, w * h, uint32_t(frames));
        PlatformCopyPixels(screenBuffers.frameBuffer, int(w), int(h), 0, STATUS_STRIP_HEIGHT);
        ++frames;
        elapsed = PlatformSeconds() - start;
    }
    std::printf("floor   clear colour and depth, copy the view once: %8.3f ms\n", 1000.0 * elapsed / frames);
}

// Mesh operations: timed on the meshes below.
const BenchMesh OPERATION_MESHES[] = {MESH_TORUS_10K, MESH_TORUS_100K, MESH_TORUS_1M};

void PrintMesh(BenchMesh which)
{
    std::printf("%-18s (%7u vertices, %7u faces)", MESHES[which].name, sceneMesh.vertexCount, sceneMesh.faceCount);
}

// Milliseconds per frame of the current mesh in one mode, over a running rotation about y as
// the main loop turns it.
double FrameMs(int mode)
{
    controlPanel.buttons[BUTTON_DRAW_MODEL].currentOption = uint8_t(mode);
    viewTransform.angleY = 0;
    for (int i = 0; i < 3; ++i) RenderSceneFrame();
    int frames = 0;
    const double start = PlatformSeconds();
    double elapsed = 0;
    while (frames < MIN_FRAMES || elapsed < FRAME_SECONDS) {
        viewTransform.angleY = uint8_t(viewTransform.angleY + 1);
        RenderSceneFrame();
        ++frames;
        elapsed = PlatformSeconds() - start;
    }
    return 1000.0 * elapsed / frames;
}

// The depth-peeling mode's one allocation of a frame, over a whole turn about y.
void PrintFragmentBytes(BenchMesh which)
{
    constexpr int STEPS = 32;
    uint64_t sum = 0, most = 0;
    for (int i = 0; i < STEPS; ++i) {
        viewTransform.angleY = uint8_t(i * 256 / STEPS);
        RenderSceneFrame();
        sum += fragmentArray.lastBytes;
        if (fragmentArray.lastBytes > most) most = fragmentArray.lastBytes;
    }
    std::printf("memory  mode 20 fragment array           ");
    PrintMesh(which);
    std::printf(": %9.2f MB per frame on average, %9.2f MB at most\n", double(sum) / STEPS / 1e6, double(most) / 1e6);
}

// Milliseconds per frame of the current mesh in one mode as FrameMs measures it, with the mean
// time of each step of RenderFrame and of presenting the view to the window as the main loop does:
// by the frame itself (its workers' puts are part of their faces, the frame thread's its present),
// or by a copy after it.
struct SplitMs {
    double frame, clears, transform, faces, overlays, present;
};
SplitMs FrameSplitMs(int mode)
{
    controlPanel.buttons[BUTTON_DRAW_MODEL].currentOption = uint8_t(mode);
    viewTransform.angleY = 0;
    for (int i = 0; i < 3; ++i) RenderSceneFrame();
    FrameStepTimes steps;
    frameStepTimes = &steps;

    SplitMs sum = {};
    int frames = 0;
    double elapsed = 0;
    while (frames < MIN_FRAMES || elapsed < FRAME_SECONDS) {
        viewTransform.angleY = uint8_t(viewTransform.angleY + 1);
        const double start = PlatformSeconds();
        const bool inFrame = RenderSceneFrame(true);
        const double drawn = PlatformSeconds();
        if (!inFrame)
            PlatformCopyPixels(screenBuffers.frameBuffer, screenLayout.viewWidth, screenLayout.viewHeight, 0,
                               STATUS_STRIP_HEIGHT);
        const double presented = PlatformSeconds();
        sum.frame += drawn - start - steps.present;
        sum.present += presented - drawn + steps.present;
        sum.clears += steps.clears;
        sum.transform += steps.transform;
        sum.faces += steps.faces;
        sum.overlays += steps.overlays;
        ++frames;
        elapsed += presented - start;
    }
    frameStepTimes = nullptr;
    const double k = 1000.0 / frames;
    return {sum.frame * k, sum.clears * k, sum.transform * k, sum.faces * k, sum.overlays * k, sum.present * k};
}

// The modes a second argument names ("0,2,15"), or every mode of the table.
bool ModeChosen(const std::string& modes, int mode)
{
    if (modes.empty()) return true;
    size_t at = 0;
    while (at <= modes.size()) {
        const size_t comma = std::min(modes.find(',', at), modes.size());
        if (modes.substr(at, comma - at) == std::to_string(mode)) return true;
        at = comma + 1;
    }
    return false;
}

void RunFrameTable(const FrameTable& table, const std::string& modes)
{
    if (!BuildBenchMesh(table.mesh)) {
        std::printf("frame   %s could not be built\n", MESHES[table.mesh].name);
        return;
    }
    RebuildMesh(true);
    double flatMs = 0;
    for (int mode : table.modes) {
        if (!ModeChosen(modes, mode)) continue;
        if (table.split || std::getenv("QUORVANE_BENCH_SPLIT")) {
            const SplitMs t = FrameSplitMs(mode);
            std::printf("frame   mode %2d %-30.30s ", mode, ModeTitle(mode));
            PrintMesh(table.mesh);
            std::printf(
                ": %9.1f frames/s (%8.3f ms per frame: clears %6.3f, transform %6.3f, faces %6.3f, "
                "overlays %6.3f; present %6.3f ms; %8.3f ms a turn with the present)\n",
                1000.0 / t.frame, t.frame, t.clears, t.transform, t.faces, t.overlays, t.present, t.frame + t.present);
            continue;
        }
        const double ms = FrameMs(mode);
        if (mode == MODE_FLAT) flatMs = ms;
        std::printf("frame   mode %2d %-30.30s ", mode, ModeTitle(mode));
        PrintMesh(table.mesh);
        std::printf(": %9.1f frames/s (%8.3f ms per frame, %5.2f x mode 1)\n", 1000.0 / ms, ms,
                    flatMs > 0 ? ms / flatMs : 0.0);
        if (mode == MODE_DEPTH_PEELING) PrintFragmentBytes(table.mesh);
    }
}

// Mean milliseconds of `runs` calls of operation on the current mesh.
template <typename Operation>
double TimeMs(int runs, Operation operation)
{
    const double start = PlatformSeconds();
    for (int i = 0; i < runs; ++i) operation();
    return 1000.0 * (PlatformSeconds() - start) / runs;
}

void RunOperations(BenchMesh which)
{
    if (!BuildBenchMesh(which)) {
        std::printf("mesh    %s could not be built\n", MESHES[which].name);
        return;
    }
    const int runs = sceneMesh.faceCount >= 1000000 ? 3 : 10;
    const double rebuild = TimeMs(runs, [] { RebuildMesh(true); });
    const double withoutEdges = TimeMs(runs, [] { RebuildMesh(false); });
    const double normals = TimeMs(runs, [] { UpdateNormals(sceneMesh, 200); });
    const double edges = TimeMs(runs, [] { BuildEdges(sceneMesh); });
    const double box = TimeMs(runs, [] { NormalizeToUnitBox(sceneMesh.vertices, sceneMesh.vertexCount); });
    const double texCoords = TimeMs(runs, [] {
        GenerateTexCoords(sceneMesh.vertices, sceneMesh.vertexCount, ButtonOption(BUTTON_TEX_MAPPING),
                          sceneMesh.texCoords);
    });
    std::printf("rebuild ");
    PrintMesh(which);
    std::printf(
        ": RebuildMesh(true) %9.2f ms, RebuildMesh(false) %9.2f ms, UpdateNormals %9.2f ms, "
        "BuildEdges %9.2f ms (%u edges), NormalizeToUnitBox %7.2f ms, GenerateTexCoords %7.2f ms\n",
        rebuild, withoutEdges, normals, edges, sceneMesh.edgeCount, box, texCoords);
}

// The teapot as a control-point drag rebuilds it on every mouse move, its parts, and mode 1 on it
// with the motion-blur fade in place of the clear.
void RunTeapot()
{
    StartModellingTools();
    controlPanel.buttons[BUTTON_BEZIER].currentOption = 1;  // "pot "
    BezierSurfaceCommand();
    if (sceneMesh.faceCount == 0) {
        std::printf("bezier  the teapot could not be built\n");
        return;
    }
    const BezierModel teapot = SelectBezierModel(1);
    ControlPointDrag& drag = inputState.controlPointDrag;
    drag.active = 1;
    drag.index = 3;
    int step = 0;
    const double rebuild = TimeMs(50, [&] {
        drag.current[0] = int16_t(++step % 40);
        RebuildBezierSurfaceForDrag();
    });
    const double tessellation = TimeMs(50, [&] { TessellateBezierModel(sceneMesh, teapot, drag, 490.0f); });
    const double weld = TimeMs(50,
                               [&] {
                                   TessellateBezierModel(sceneMesh, teapot, drag, 490.0f);
                                   RemoveRedundantVertices(sceneMesh, BEZIER_WELD_TOLERANCE, false);
                               }) -
        tessellation;
    drag = ControlPointDrag{};
    RebuildBezierSurfaceForDrag();
    std::printf(
        "bezier  teapot (%u vertices, %u faces after the weld): drag rebuild %8.3f ms "
        "(tessellation %6.3f ms, weld %6.3f ms)\n",
        sceneMesh.vertexCount, sceneMesh.faceCount, rebuild, tessellation, weld);

    for (int blur : {1, 0}) {  // "off ", then "on  "
        controlPanel.buttons[BUTTON_MOTION_BLUR].currentOption = uint8_t(blur);
        const double ms = FrameMs(MODE_FLAT);
        std::printf("frame   mode  1 %-30.30s teapot, motion blur %s: %9.1f frames/s (%8.3f ms per frame)\n",
                    ModeTitle(MODE_FLAT), blur == 0 ? "on " : "off", 1000.0 / ms, ms);
    }
    controlPanel.buttons[BUTTON_MOTION_BLUR].currentOption = 1;
    controlPanel.buttons[BUTTON_BEZIER].currentOption = 0;
}

// The mesh editor's handles as the main loop draws them every frame, on 10^5 vertices.
void RunEditHandles()
{
    if (!BuildTorusGrid(sceneMesh, 200, 500)) {
        std::printf("editor  the torus could not be built\n");
        return;
    }
    RebuildMesh(true);
    RenderSceneFrame();
    std::printf("editor  torus (%u vertices, %u faces, %u edges), handles per frame:", sceneMesh.vertexCount,
                sceneMesh.faceCount, sceneMesh.edgeCount);
    const char* names[] = {"", "vert", "face", "edge"};
    for (int mode = EDIT_VERTICES; mode <= EDIT_EDGES; ++mode) {
        controlPanel.buttons[BUTTON_EDIT_MESH].currentOption = uint8_t(mode);
        std::printf(" %s %7.3f ms", names[mode], TimeMs(20, [] { DrawMeshEditorHandles(); }));
    }
    std::printf("\n");
    controlPanel.buttons[BUTTON_EDIT_MESH].currentOption = 0;
}

}  // namespace

// With an argument, only the tables whose mesh name contains it run ("heart", "10^6", "teapot",
// "sphere", "floor" for the clear-and-copy floor alone, ".asc" for the .asc loads, "loads" for those of the other formats, "rebuild" for the
// mesh operations, "tools" for the mesh tools).
// A second argument keeps the frame tables to the modes it lists ("4000 0,2,15") and leaves out
// the teapot's editing rows; after "tools" it names the tools to time ("tools weld,unused,history").
// QUORVANE_BENCH_SPLIT=1 splits the frame time of every table into its steps.
int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    const std::string modes = argc > 2 ? argv[2] : "";
    auto chosen = [&only](const std::string& name) { return only.empty() || name.find(only) != std::string::npos; };
    if (!StartBenchScreen()) {
        std::fprintf(stderr, "the headless platform, the screen buffers or the window could not be set up\n");
        return 1;
    }
    std::printf("screen %dx%d, view %ux%u\n", BENCH_SCREEN_WIDTH, BENCH_SCREEN_HEIGHT, screenLayout.viewWidth,
                screenLayout.viewHeight);
    if (chosen(".asc")) {
        RunAscLoads(200, 200);
        RunAscLoads(250, 260);
    }
    if (chosen("loads")) RunLibraryLoads(501, 1000);
    BuildBenchMaps();
    for (const FrameTable& table : FRAME_TABLES)
        if (chosen(MESHES[table.mesh].name)) RunFrameTable(table, modes);
    if (chosen("teapot") && modes.empty()) RunTeapot();
    if (chosen("teapot") || chosen("floor")) RunClearAndCopyFloor();
    if (chosen("editor")) RunEditHandles();
    for (BenchMesh which : OPERATION_MESHES)
        if (chosen("rebuild")) RunOperations(which);
    if (chosen("tools")) RunToolBenches(modes);
    if (chosen("lights")) {
        const double shading = TimeMs(5, [] { BuildShadingMap(sceneLights.shadeLights, ShadingMap); });
        const double environment = TimeMs(5, [] { BuildEnvironmentMap(sceneLights.shadeLights, EnvironmentMap); });
        std::printf("lights  BuildShadingMap %9.2f ms, BuildEnvironmentMap %9.2f ms\n", shading, environment);
    }

    StopBenchScreen();
    return 0;
}
