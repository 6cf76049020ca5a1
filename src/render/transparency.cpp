// The weighted-transparency mode: the four nearest depths of every pixel in bands of rows, then every face's weighted layers on the workers.
#include "render/face_rows.h"
#include "render/lit_faces.h"
#include "render/modes.h"
#include "scene/fill.h"
#include "scene/lights.h"
#include "scene/textures.h"

namespace {

// The four nearest depths of every pixel over all faces, in runs of rows taken in turn by the
// pass threads, each run's picture (unless it is faded instead) and depths cleared first; a run
// passes over the faces that draw none of its rows at a glance.
struct WeightedPass {
    const FrameContext* frame;
    uint32_t* faceRows;
};

void FormWeightedRows(void* context, int, uint32_t begin, uint32_t end)
{
    const WeightedPass& pass = *static_cast<const WeightedPass*>(context);
    const FrameContext& frame = *pass.frame;
    const CornerHandOver* corners = frame.handOver.corners;
    FormFaceRows(
        frame.mesh.faces, begin, end, frame.targets.height, [corners](int32_t v) { return corners[v].point; },
        pass.faceRows);
}

// Every face's depths inserted into the four nearest of the pixels of rows [rowMin, rowMax),
// passing over the faces that miss them where their rows are given.
void InsertNearestDepths(const FrameContext& frame, const uint32_t* faceRows, int32_t rowMin, int32_t rowMax)
{
    const ViewTargets& view = frame.targets;
    float* nearest = reinterpret_cast<float*>(view.depthBuffer);
    const SceneMesh& mesh = frame.mesh;
    const CornerHandOver* corners = frame.handOver.corners;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        if (faceRows != nullptr && FaceRowsMiss(faceRows[f], rowMin, rowMax)) continue;
        const Face& face = mesh.faces[f];
        const CornerHandOver &a = corners[face.a], &b = corners[face.b], &c = corners[face.c];
        WeightedDepthPrepass(a.point, b.point, c.point, a.floatDepth, b.floatDepth, c.floatDepth, nearest, view.width,
                             view.height, rowMin, rowMax);
    }
}

void WeightedPrepassRun(void* context, int, uint32_t run, uint32_t)
{
    const WeightedPass& pass = *static_cast<const WeightedPass*>(context);
    const FrameContext& frame = *pass.frame;
    const ViewTargets& view = frame.targets;
    const int32_t rowMin = RowRunStart(run, view.height), rowMax = RowRunStart(run + 1, view.height);
    const size_t first = size_t(rowMin) * view.width;
    const uint32_t count = uint32_t(rowMax - rowMin) * view.width;
    const RenderModeInfo& mode = RENDER_MODES[frame.settings.mode];
    if (!frame.settings.motionBlur) FillWords(view.frameBuffer + first, count, mode.clearColour);
    FillWords(view.depthBuffer + first * mode.depthWords, count * mode.depthWords,
              DepthClearValue(frame.settings.mode));
    InsertNearestDepths(frame, pass.faceRows, rowMin, rowMax);
}

// Without room for the faces' rows: the same in four ranges of rows over every face, after the
// clears of the whole frame.
void WeightedPrepassRows(void* context, int, uint32_t rowMin, uint32_t rowMax)
{
    InsertNearestDepths(*static_cast<const FrameContext*>(context), nullptr, int32_t(rowMin), int32_t(rowMax));
}

}  // namespace

void WeightedPrepass(FrameContext& frame)
{
    WeightedPass pass = {&frame, ReserveFaceRows(frame.mesh.faceCount)};
    if (pass.faceRows == nullptr) {
        ClearPicture(frame);
        RunInRanges(frame.targets.height, WeightedPrepassRows, &frame);
        return;
    }
    RunInRanges(frame.mesh.faceCount, FormWeightedRows, &pass, WIDE_PASS_THREADS);
    RunInTurns(ROW_RUNS, WeightedPrepassRun, &pass);
}

// The workers only read the nearest depths.
void DrawWeightedFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    const float* nearest = reinterpret_cast<const float*>(view.depthBuffer);
    ForEachLitFace(frame.mesh, [&](const LitCorner& a, const LitCorner& b, const LitCorner& c) {
        DrawWeightedTriangle(a, b, c, band, nearest, Texture, sceneLights.pixelLights, view.frameBuffer, view.width,
                             view.height);
    });
}
