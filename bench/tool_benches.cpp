// Benchmarks of the mesh tools: weld, unused vertices, triangulation and inside faces at three sizes.
#include <cstdio>

#include "app/app.h"
#include "app/history.h"
#include "bench.h"
#include "geometry/geometry.h"
#include "platform/platform.h"
#include "render/render.h"

namespace {

// Times the mesh tools on generated tori and prints one line for each measurement. Every timed
// step works on the global sceneMesh and changes it, so TimedMs runs a preparation that builds the
// mesh anew before each step and leaves it out of the time. PrintRow then reads the counts from
// sceneMesh, so it has to follow its own measurement before anything else alters the mesh. For
// most tools the bare function is timed first and then the longer sequence with the rebuild, so
// the difference shows what the follow-up work costs.
struct Size {
    const char* name;
    uint32_t rings, segments;  // 2 * rings * segments faces
};
const Size SIZES[] = {
    {"10^4", 50, 100},
    {"10^5", 200, 250},
    {"10^6", 500, 1000},
};
// Inside-face removal draws every face 162 times: its rows have half the faces per torus.
const Size HALF_SIZES[] = {
    {"10^4", 50, 50},
    {"10^5", 100, 250},
    {"10^6", 500, 500},
};

// The limits are inclusive, so the three sizes get 10, 5 and 3 runs.
int RunsFor(uint32_t faces) { return faces >= 1000000 ? 3 : (faces >= 100000 ? 5 : 10); }

// Mean milliseconds of `runs` timed steps, each after an untimed preparation.
template <typename Prepare, typename Step>
double TimedMs(int runs, Prepare prepare, Step step)
{
    // Only the time between the two clock readings is added up, in seconds; three steps taking 0.6
    // s together give 200 ms. The count of runs must not be zero, as it is the divisor.
    double total = 0;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const double start = PlatformSeconds();
        step();
        total += PlatformSeconds() - start;
    }
    return 1000.0 * total / runs;
}

void PrintRow(const char* tool, const char* size, const char* what, double ms, const SceneMesh& after = sceneMesh)
{
    std::printf("tool    %-26s %s faces: %-46s %9.2f ms (%u vertices, %u faces after)\n", tool, size, what, ms,
                after.vertexCount, after.faceCount);
}

void WeldRows(const Size& s)
{
    const int runs = RunsFor(2 * s.rings * s.segments);
    // The rebuild brings the mesh from the generator's units into the unit box, so the weld
    // tolerance is applied at the scale the program itself uses.
    auto soup = [&] {
        BuildTorusSoup(sceneMesh, s.rings, s.segments);
        RebuildMesh(true);
    };
    const float t = WeldTolerance(1);
    const double weld = TimedMs(runs, soup, [&] { RemoveRedundantVertices(sceneMesh, t, false); });
    PrintRow("weld (soup torus)", s.name, "RemoveRedundantVertices", weld);
    const double command = TimedMs(runs, soup, [&] {
        RemoveRedundantVertices(sceneMesh, t, false);
        RebuildMesh(true);
    });
    PrintRow("weld (soup torus)", s.name, "RemoveRedundantVertices + RebuildMesh", command);
    const double normalCare = TimedMs(runs, soup, [&] { RemoveRedundantVertices(sceneMesh, t, true); });
    // No edge joins the copies of a soup, so with "Norm. care" nothing welds: the cost of the tests.
    PrintRow("weld (soup torus)", s.name, "RemoveRedundantVertices, normal care", normalCare);
}

void UnusedRows(const Size& s)
{
    const int runs = RunsFor(2 * s.rings * s.segments);
    const double ms = TimedMs(
        runs, [&] { BuildTorusWithUnusedVertices(sceneMesh, s.rings, s.segments); },
        [] { RemoveUnusedVertices(sceneMesh.faces, sceneMesh.faceCount, sceneMesh.vertices, &sceneMesh.vertexCount); });
    PrintRow("unused (every second)", s.name, "RemoveUnusedVertices", ms);
    const double command = TimedMs(
        runs,
        [&] {
            BuildTorusWithUnusedVertices(sceneMesh, s.rings, s.segments);
            RebuildMesh(true);
        },
        [] { RemoveUnusedVerticesCommand(); });
    PrintRow("unused (every second)", s.name, "the whole \"Rm unu ver\" command", command);
}

void TriangulationRows(const Size& s)
{
    const int runs = RunsFor(2 * s.rings * s.segments);
    // Seen from above at the zoom out of the start, the whole torus lies inside the start area.
    auto prepare = [&] {
        BuildTorusGrid(sceneMesh, s.rings, s.segments);
        RebuildMesh(true);
        viewTransform.angleX = 64;
        viewTransform.angleY = viewTransform.angleZ = 0;
        viewTransform.zoomScale = float(screenLayout.viewHeight / 2) * 0.8f;
        RenderSceneFrame();
    };
    SceneMesh fresh;
    auto triangulate = [&] {
        const TriangulationView view{viewTransform.viewMatrix, viewTransform.screenCentre[0],
                                     viewTransform.screenCentre[1]};
        Triangulate(sceneMesh, view, triangulationArea, false, fresh);
    };
    // Each run's new mesh goes before the next is prepared.
    auto prepareAfresh = [&] {
        ReleaseMeshArrays(fresh, false);
        prepare();
    };
    PrintRow("triangulation (whole area)", s.name, "Triangulate", TimedMs(runs, prepareAfresh, triangulate), fresh);
    ReleaseMeshArrays(fresh, false);
    // Triangulate, RemoveUnused, the derived arrays, RebuildMesh.
    const double command = TimedMs(runs, prepare, [] { TriangulationCommand(); });
    PrintRow("triangulation (whole area)", s.name, "the whole \"do triang.\" command", command);
}

void InsideRows(const Size& s)
{
    // The rotations depend only on the view number, not on the mesh, so they are built once,
    // outside the timed steps, and shared by the runs below.
    float rotations[INSIDE_FACE_VIEW_COUNT][9];
    for (int view = 0; view < INSIDE_FACE_VIEW_COUNT; ++view) {
        uint8_t a[3];
        InsideFaceViewAngles(view, a);
        BuildRotationMatrix(a[0], a[1], a[2], rotations[view]);
    }
    auto prepare = [&] {
        BuildTorusWithInnerCopy(sceneMesh, s.rings, s.segments);
        RebuildMesh(true);
    };
    const int cores = PlatformProcessorCount();
    // The product is the vertex count of one torus: 500 * 500 reaches the limit and runs once, the
    // smaller sizes twice.
    const int runs = s.rings * s.segments >= 250000 ? 1 : 2;
    const double all = TimedMs(runs, prepare, [&] { RemoveInsideFaces(sceneMesh, rotations, cores, {}); });
    char what[64];
    std::snprintf(what, sizeof what, "RemoveInsideFaces on %d workers", cores);
    PrintRow("inside faces (inner copy)", s.name, what, all);
    // One worker alone, for the gain of the spread (not at the largest size: it takes long).
    if (s.rings * s.segments < 250000) {
        const double one = TimedMs(1, prepare, [&] { RemoveInsideFaces(sceneMesh, rotations, 1, {}); });
        PrintRow("inside faces (inner copy)", s.name, "RemoveInsideFaces on 1 worker", one);
    }
    // The command is given neither the rotations nor the worker count from above, so this time
    // also includes its own setup and the rebuild after the removal.
    const double command = TimedMs(runs, prepare, [] { RemoveInsideFacesCommand(); });
    PrintRow("inside faces (inner copy)", s.name, "the whole \"Rm ins fac\" command", command);
}

// What the history adds to a command that changes the object: keeping the state before and
// comparing it with the state after; and what an undo of such a step takes.
void HistoryRows(const Size& s)
{
    const int runs = RunsFor(2 * s.rings * s.segments);
    auto prepare = [&] {
        BuildTorusGrid(sceneMesh, s.rings, s.segments);
        RebuildMesh(true);
        ClearHistory(history);
    };
    const double keep = TimedMs(runs, prepare, [] {
        BeginObjectChange(history, sceneMesh);
        EndObjectChange(history, sceneMesh, "bench");
    });
    PrintRow("history (torus grid)", s.name, "keep and compare, nothing changed", keep);
    auto oneStep = [&] {
        prepare();
        BeginObjectChange(history, sceneMesh);
        sceneMesh.vertices[0].x += 1.0f;
        EndObjectChange(history, sceneMesh, "bench");
    };
    const double undo = TimedMs(runs, oneStep, [] { UndoObjectChange(history, sceneMesh, controlPanel); });
    PrintRow("history (torus grid)", s.name, "UndoObjectChange", undo);
    ClearHistory(history);
}

}  // namespace

void RunToolBenches(const std::string& tools)
{
    auto chosen = [&tools](const char* tool) { return tools.empty() || tools.find(tool) != std::string::npos; };
    std::printf("tool    %d processors\n", PlatformProcessorCount());
    if (chosen("weld"))
        for (const Size& s : SIZES) WeldRows(s);
    if (chosen("unused"))
        for (const Size& s : SIZES) UnusedRows(s);
    if (chosen("triangulation"))
        for (const Size& s : SIZES) TriangulationRows(s);
    if (chosen("inside"))
        for (const Size& s : HALF_SIZES) InsideRows(s);
    if (chosen("history"))
        for (const Size& s : SIZES) HistoryRows(s);
}
