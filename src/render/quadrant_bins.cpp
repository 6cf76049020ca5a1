// The faces of a large mesh binned to the four quadrants once per frame, so that each quadrant's worker walks only its own.
#include <algorithm>

#include "platform/platform.h"
#include "render/lit_faces.h"
#include "render/modes.h"

namespace {

struct BinJob {
    const FrameContext* frame;
    QuadrantBins* bins;
};

void BinRange(void* context, int part, uint32_t begin, uint32_t end)
{
    const BinJob& job = *static_cast<const BinJob*>(context);
    const FrameContext& frame = *job.frame;
    QuadrantBins& bins = *job.bins;
    const SceneMesh& mesh = frame.mesh;
    const CornerHandOver* corners = frame.handOver.corners;
    const int32_t width = frame.targets.width, height = frame.targets.height;
    const int32_t halfW = width / 2, halfH = height / 2;
    uint32_t* out[4];
    for (int q = 0; q < 4; ++q) {
        bins.start[part][q] = uint32_t(4 * uint64_t(begin) + uint64_t(q) * (end - begin));
        out[q] = bins.faces + bins.start[part][q];
    }
    uint32_t count[4] = {};
    for (uint32_t f = begin; f < end; ++f) {
        const Face& face = mesh.faces[f];
        const ScreenPoint a = corners[face.a].point, b = corners[face.b].point, c = corners[face.c].point;
        const int32_t ya = ScreenY(a), yb = ScreenY(b), yc = ScreenY(c);
        const int32_t xa = ScreenX(a), xb = ScreenX(b), xc = ScreenX(c);
        const int32_t top = std::min(std::min(ya, yb), yc), bottom = std::max(std::max(ya, yb), yc);
        const int32_t left = std::min(std::min(xa, xb), xc), right = std::max(std::max(xa, xb), xc);
        // The quadrants' rows and columns as LitFaceMissesBand tests them: a face misses rows
        // [y0, y1) when all its corners lie above y0 or all at y1 or below.
        const bool draws = !DrawsNoRow(ya, yb, yc);
        const bool rows[2] = {draws && bottom >= 0 && top < halfH, draws && bottom >= halfH && top < height};
        const bool columns[2] = {right >= 0 && left < halfW, right >= halfW && left < width};
        // Every face goes into each place and is kept only where it may draw, so binning takes no
        // branch on where a face lies.
        for (int q = 0; q < 4; ++q) {
            out[q][count[q]] = f;
            count[q] += rows[q >> 1] && columns[q & 1] ? 1 : 0;
        }
    }
    for (int q = 0; q < 4; ++q) bins.count[part][q] = count[q];
}

}  // namespace

bool BinFacesToQuadrants(const FrameContext& frame, const RenderModeInfo& mode, QuadrantBins& bins)
{
    const uint32_t faces = frame.mesh.faceCount;
    if (!mode.binsQuadrants || faces < BINNED_QUADRANT_FACE_COUNT) return false;
    // Room for every face in each quadrant, its places counted in 32 bits.
    const size_t room = 4 * size_t(faces);
    if (room > UINT32_MAX) return false;
    if (room > bins.capacity || bins.faces == nullptr) {
        auto* fresh = static_cast<uint32_t*>(PlatformAllocate(room * sizeof(uint32_t)));
        if (fresh == nullptr) return false;
        ReleaseQuadrantBins(bins);
        bins.faces = fresh;
        bins.capacity = room;
    }
    bins.parts = WidePassThreads();
    BinJob job = {&frame, &bins};
    RunInRanges(faces, BinRange, &job, WIDE_PASS_THREADS);
    return true;
}

void ReleaseQuadrantBins(QuadrantBins& bins)
{
    if (bins.faces) PlatformRelease(bins.faces);
    bins = {};
}
