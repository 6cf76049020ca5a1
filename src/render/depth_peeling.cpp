// The depth-peeling mode: coverage counts, one fragment array for the frame, and the two passes of each quadrant on four threads of its own.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/platform.h"
#include "render/depth_peeling.h"
#include "render/face_rows.h"
#include "render/lit_faces.h"
#include "scene/scene.h"

FragmentArray fragmentArray;

namespace {

// A pixel without a run.
constexpr uint32_t NO_RUN = 0xFFFFFFFF;

struct QuadrantJob {
    const FrameContext* frame;
    FragmentRuns runs;
    int quadrant;
};

void PeelQuadrantThread(void* argument)
{
    const QuadrantJob* job = static_cast<const QuadrantJob*>(argument);
    PeelQuadrant(*job->frame, job->runs, job->quadrant);
}

// The counting and the runs' layout go in runs of rows taken in turn by the pass threads, passing
// over the faces that miss a run's rows where the faces' rows could be formed. Runs of fragments
// lie in pixel order, so each run of rows' slots follow those of the runs above it.
struct PeelBands {
    const FrameContext* frame;
    uint32_t* faceRows;  // or null
    uint64_t slots[ROW_RUNS];  // the sum of each run of rows' counts
    uint64_t first[ROW_RUNS];  // the first slot of each run of rows
    float* depths;
};

void CountRun(void* context, int, uint32_t run, uint32_t)
{
    PeelBands& bands = *static_cast<PeelBands*>(context);
    const FrameContext& frame = *bands.frame;
    const ViewTargets& view = frame.targets;
    const int32_t rowMin = RowRunStart(run, view.height), rowMax = RowRunStart(run + 1, view.height);
    uint8_t* counts = frame.buffers.coverageCounts;
    const size_t begin = size_t(rowMin) * view.width, end = size_t(rowMax) * view.width;
    std::memset(counts + begin, 0, end - begin);
    const SceneMesh& mesh = frame.mesh;
    const CornerHandOver* corners = frame.handOver.corners;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        if (bands.faceRows != nullptr && FaceRowsMiss(bands.faceRows[f], rowMin, rowMax)) continue;
        const Face& face = mesh.faces[f];
        CountCoverage(corners[face.a].point, corners[face.b].point, corners[face.c].point, counts, view.width,
                      view.height, rowMin, rowMax);
    }
    uint64_t sum = 0;
    for (size_t p = begin; p < end; ++p) sum += counts[p];
    bands.slots[run] = sum;
}

// Every slot starts empty; each pixel with a count gets the first slot of its run.
void LayOutRun(void* context, int, uint32_t run, uint32_t)
{
    const PeelBands& bands = *static_cast<const PeelBands*>(context);
    const FrameContext& frame = *bands.frame;
    const size_t width = frame.targets.width;
    const int32_t rowMin = RowRunStart(run, frame.targets.height), rowMax = RowRunStart(run + 1, frame.targets.height);
    // The limit keeps every slot index within 32 bits.
    uint32_t next = uint32_t(bands.first[run]);
    std::fill_n(bands.depths + next, bands.slots[run], std::bit_cast<float>(EMPTY_FRAGMENT_BITS));
    const uint8_t* counts = frame.buffers.coverageCounts;
    uint32_t* offsets = frame.buffers.secondDepthBuffer;
    for (size_t p = size_t(rowMin) * width; p < size_t(rowMax) * width; ++p) {
        offsets[p] = counts[p] != 0 ? next : NO_RUN;
        next += counts[p];
    }
}

// The array is refused past the limit as a failed allocation would be; the box is shown once and
// not again until an allocation has succeeded, so a picture too deep for memory does not bring
// up one box a frame.
float* AllocateFragments(uint64_t slots)
{
    const uint64_t bytes = slots * sizeof(float);
    void* block = bytes <= FRAGMENT_ARRAY_LIMIT_BYTES ? PlatformAllocate(size_t(bytes)) : nullptr;
    if (block == nullptr) {
        if (!fragmentArray.failureShown) PlatformMessageBox(MEMORY_FAIL_MESSAGE, true);
        fragmentArray.failureShown = true;
        return nullptr;
    }
    fragmentArray.failureShown = false;
    return static_cast<float*>(block);
}

}  // namespace

void PeelQuadrant(const FrameContext& frame, const FragmentRuns& runs, int quadrant)
{
    const ViewTargets& view = frame.targets;
    const RasterBand band = WorkerBand(FOUR_QUADRANTS, quadrant, view.width, view.height);
    const SceneMesh& mesh = frame.mesh;
    // Every run of the quadrant is complete before any of its fragments is shaded.
    const CornerHandOver* corners = frame.handOver.corners;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        const CornerHandOver &a = corners[face.a], &b = corners[face.b], &c = corners[face.c];
        if (LitFaceMissesBand(a, b, c, band)) continue;
        InsertFragments(a.point, b.point, c.point, a.floatDepth, b.floatDepth, c.floatDepth, band, runs, view.width,
                        view.height);
    }
    ForEachLitFace(frame, band, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        ShadeFragments(a, b, c, band, runs, frame.maps.texture, frame.lights.pixelLights, view.frameBuffer, view.width,
                       view.height);
    });
}

void DrawDepthPeeled(FrameContext& frame)
{
    fragmentArray.lastBytes = 0;
    PeelBands bands = {&frame, ReserveFaceRows(frame.mesh.faceCount), {}, {}, nullptr};
    if (bands.faceRows != nullptr) FormHandOverFaceRows(frame, bands.faceRows);
    RunInTurns(ROW_RUNS, CountRun, &bands);
    uint64_t total = 0;
    for (uint32_t i = 0; i < ROW_RUNS; ++i) {
        bands.first[i] = total;
        total += bands.slots[i];
    }
    if (total == 0) return;
    float* depths = AllocateFragments(total);
    if (depths == nullptr) return;
    fragmentArray.depths = bands.depths = depths;
    fragmentArray.slots = total;
    fragmentArray.lastBytes = total * sizeof(float);
    RunInTurns(ROW_RUNS, LayOutRun, &bands);

    const FragmentRuns runs = {frame.buffers.coverageCounts, frame.buffers.secondDepthBuffer, depths};
    QuadrantJob jobs[4];
    ThreadJob threads[4];
    for (int q = 0; q < 4; ++q) {
        jobs[q] = {&frame, runs, q};
        threads[q] = {PeelQuadrantThread, &jobs[q], -1};
    }
    PlatformRunThreads(threads, 4);
}

void ReleaseFragmentDepths(FrameContext&)
{
    if (fragmentArray.depths != nullptr) PlatformRelease(fragmentArray.depths);
    fragmentArray.depths = nullptr;
    fragmentArray.slots = 0;
}
