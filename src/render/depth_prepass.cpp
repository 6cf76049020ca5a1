// The depth passes before the workers (the glass and weighted modes): every face over runs of rows taken in turn, each run cleared first.
#include "render/face_rows.h"
#include "render/modes.h"
#include "scene/fill.h"

namespace {

struct DepthPrepass {
    const FrameContext* frame;
    DepthPrepassTriangle triangle;
    uint32_t* faceRows;  // or null: every run walks every face
};

// Every face handed to the pass in rows [rowMin, rowMax), in array order, passing over the faces
// that miss them where their rows are known.
void PrepassRows(const DepthPrepass& pass, int32_t rowMin, int32_t rowMax)
{
    const FrameContext& frame = *pass.frame;
    const SceneMesh& mesh = frame.mesh;
    const CornerHandOver* corners = frame.handOver.corners;
    const ViewTargets& view = frame.targets;
    float* depths = reinterpret_cast<float*>(view.depthBuffer);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        if (pass.faceRows != nullptr && FaceRowsMiss(pass.faceRows[f], rowMin, rowMax)) continue;
        const Face& face = mesh.faces[f];
        const CornerHandOver &a = corners[face.a], &b = corners[face.b], &c = corners[face.c];
        pass.triangle(a.point, b.point, c.point, a.floatDepth, b.floatDepth, c.floatDepth, depths, view.width,
                      view.height, rowMin, rowMax);
    }
}

// A run's picture (unless it is faded instead) and depth words cleared, then its faces.
void PrepassRun(void* context, int, uint32_t run, uint32_t)
{
    const DepthPrepass& pass = *static_cast<const DepthPrepass*>(context);
    const FrameContext& frame = *pass.frame;
    const ViewTargets& view = frame.targets;
    const int32_t rowMin = RowRunStart(run, view.height), rowMax = RowRunStart(run + 1, view.height);
    const size_t first = size_t(rowMin) * view.width;
    const uint32_t count = uint32_t(rowMax - rowMin) * view.width;
    const RenderModeInfo& mode = RENDER_MODES[frame.settings.mode];
    if (!frame.settings.motionBlur) FillWords(view.frameBuffer + first, count, mode.clearColour);
    FillWords(view.depthBuffer + first * mode.depthWords, count * mode.depthWords,
              DepthClearValue(frame.settings.mode));
    PrepassRows(pass, rowMin, rowMax);
}

}  // namespace

void RunDepthPrepass(FrameContext& frame, DepthPrepassTriangle triangle)
{
    DepthPrepass pass = {&frame, triangle, ReserveFaceRows(frame.mesh.faceCount)};
    if (pass.faceRows != nullptr) FormHandOverFaceRows(frame, pass.faceRows);
    RunInTurns(ROW_RUNS, PrepassRun, &pass);
}
