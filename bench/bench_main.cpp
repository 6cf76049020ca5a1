// Benchmarks: frame rates and mesh-operation times on a headless 1920x1080 screen (make bench).
#include <cstdio>

#include "app/app.h"
#include "bench.h"
#include "geometry/geometry.h"
#include "platform/platform.h"
#include "render/render.h"

namespace {

constexpr int SCREEN_WIDTH = 1920, SCREEN_HEIGHT = 1080;
constexpr double FRAME_SECONDS = 2.0;  // each frame rate is measured over at least this long
constexpr int MIN_FRAMES = 30;

// The meshes the cases draw. Each is built into the scene mesh and rebuilt as after loading.
enum BenchMesh { MESH_HEART, MESH_TORUS_10K, MESH_TORUS_100K, MESH_TORUS_1M };

struct MeshSpec {
    const char* name;
    uint32_t rings, segments;  // 0 for the built-in heart
};
const MeshSpec MESHES[] = {
    {"heart", 0, 0},
    {"torus 10^4 faces", 50, 100},
    {"torus 10^5 faces", 200, 250},
    {"torus 10^6 faces", 500, 1000},
};

bool BuildBenchMesh(BenchMesh which)
{
    const MeshSpec& spec = MESHES[which];
    return spec.rings == 0 ? BuildHeart(sceneMesh) : BuildTorusGrid(sceneMesh, spec.rings, spec.segments);
}

// Frame rates: one row per (mode, mesh). Later drawing modes add their rows here.
struct FrameCase {
    int mode;
    BenchMesh mesh;
};
const FrameCase FRAME_CASES[] = {
    {14, MESH_HEART},
    {14, MESH_TORUS_1M},
};

// Mesh operations: timed on the meshes below.
const BenchMesh OPERATION_MESHES[] = {MESH_TORUS_10K, MESH_TORUS_100K, MESH_TORUS_1M};

void PrintMesh(BenchMesh which)
{
    std::printf("%-18s (%7u vertices, %7u faces)", MESHES[which].name, sceneMesh.vertexCount, sceneMesh.faceCount);
}

void RunFrameCase(const FrameCase& c)
{
    if (!BuildBenchMesh(c.mesh)) {
        std::printf("frame   mode %2d: %s could not be built\n", c.mode, MESHES[c.mesh].name);
        return;
    }
    RebuildMesh(true);
    controlPanel.buttons[BUTTON_DRAW_MODEL].currentOption = uint8_t(c.mode);
    // A running rotation about y, as the main loop turns it.
    for (int i = 0; i < 3; ++i) RenderFrame();
    int frames = 0;
    const double start = PlatformSeconds();
    double elapsed = 0;
    while (frames < MIN_FRAMES || elapsed < FRAME_SECONDS) {
        viewTransform.angleY = uint8_t(viewTransform.angleY + 1);
        RenderFrame();
        ++frames;
        elapsed = PlatformSeconds() - start;
    }
    std::printf("frame   mode %2d %.20s ", c.mode, ModeTitleTable[c.mode]);
    PrintMesh(c.mesh);
    std::printf(": %9.1f frames/s (%.3f ms per frame)\n", frames / elapsed, 1000.0 * elapsed / frames);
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
    const double normals = TimeMs(runs, [] { UpdateNormals(sceneMesh, 200); });
    std::printf("rebuild ");
    PrintMesh(which);
    std::printf(": RebuildMesh(true) %9.2f ms, UpdateNormals %9.2f ms\n", rebuild, normals);
}

}  // namespace

int main()
{
    if (!PlatformInit(true)) {
        std::fprintf(stderr, "the headless platform did not start\n");
        return 1;
    }
    ResetControlPanel(controlPanel);
    ComputeLayout(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!AllocateScreenBuffers() ||
        !PlatformCreateWindow(screenLayout.screenWidth, screenLayout.screenHeight + STATUS_STRIP_HEIGHT, "bench")) {
        std::fprintf(stderr, "the screen buffers or the window could not be set up\n");
        return 1;
    }
    controlPanel.buttons[BUTTON_SPEED].currentOption = 1;  // "full"
    std::printf("screen %dx%d, view %ux%u\n", SCREEN_WIDTH, SCREEN_HEIGHT, screenLayout.viewWidth,
                screenLayout.viewHeight);
    for (const FrameCase& c : FRAME_CASES) RunFrameCase(c);
    for (BenchMesh which : OPERATION_MESHES) RunOperations(which);

    ReleaseMeshArrays(sceneMesh, false);
    sceneMesh = SceneMesh{};
    ReleaseScreenBuffers();
    PlatformShutdown();
    return 0;
}
