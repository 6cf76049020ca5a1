// Inside-face removal: the faces no face-index picture of 162 fixed views shows are dropped.
#include <algorithm>
#include <vector>

#include "geometry/geometry.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "scene/fill.h"
#include "scene/lanes.h"

namespace {

constexpr uint32_t NO_FACE = 0xFFFFFFFF;
constexpr uint32_t PICTURE_PIXELS = uint32_t(FACE_ID_SIDE) * FACE_ID_SIDE;
// The picture and its depth, each with spare room past the million words.
constexpr size_t PICTURE_BYTES = 4475536;
constexpr float PICTURE_SCALE = 490.0f, PICTURE_CENTRE = 500.0f;

// One worker's own pictures, rotated vertices and flags; the views it draws are every
// workerCount-th from its number on.
struct ViewWorker {
    const SceneMesh* mesh;
    const float (*rotations)[9];
    uint32_t* faceIds;
    float* depths;
    Vec3f* rotated;
    uint8_t* seen;
    int first, step;
};

void DrawView(const ViewWorker& w, const float rotation[9])
{
    const SceneMesh& mesh = *w.mesh;
    const lanes::Mat3 m = lanes::LoadMatrix(rotation);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        lanes::Store3(w.rotated[i], lanes::Transform(m, lanes::Load(mesh.vertices[i])));
    FillWords(w.faceIds, PICTURE_PIXELS, NO_FACE);
    FillWords(reinterpret_cast<uint32_t*>(w.depths), PICTURE_PIXELS, FLOAT_DEPTH_FAR_BITS);
    auto corner = [&](int32_t index, float* z) {
        const Vec3f& r = w.rotated[index];
        const float x = PICTURE_SCALE * r.x + PICTURE_CENTRE, y = PICTURE_SCALE * r.y + PICTURE_CENTRE;
        *z = PICTURE_SCALE * r.z + PICTURE_CENTRE;
        return MakeScreenPoint(RoundSaturateToInt16(x), RoundSaturateToInt16(y));
    };
    // Both windings are drawn: there is no back-face test.
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        float za, zb, zc;
        const ScreenPoint a = corner(face.a, &za), b = corner(face.b, &zb), c = corner(face.c, &zc);
        FlatTriangleFloatDepth(a, b, c, za, zb, zc, f, FACE_ID_SIDE, FACE_ID_SIDE, w.faceIds, w.depths);
    }
    for (uint32_t p = 0; p < PICTURE_PIXELS; ++p)
        if (w.faceIds[p] < mesh.faceCount) w.seen[w.faceIds[p]] = 1;
}

void ViewWorkerThread(void* argument)
{
    const ViewWorker& w = *static_cast<const ViewWorker*>(argument);
    for (int view = w.first; view < INSIDE_FACE_VIEW_COUNT; view += w.step) DrawView(w, w.rotations[view]);
}

}  // namespace

void InsideFaceViewAngles(int view, uint8_t angles[3])
{
    // 2 x 9 x 9 views; a counter of 256 is a whole turn and wraps to 0.
    angles[0] = uint8_t(32 * (view % 9));
    angles[1] = uint8_t(32 * (view / 9 % 9));
    angles[2] = uint8_t(32 * (view / 81));
}

ToolStatus RemoveInsideFaces(SceneMesh& mesh, const float rotations[INSIDE_FACE_VIEW_COUNT][9], int workers,
                             const Progress& progress)
{
    const uint32_t faceCount = mesh.faceCount;
    if (faceCount == 0 || mesh.vertexCount == 0) return TOOL_DONE;
    ShowProgress(progress, "Remove inside faces ..");
    // The views only ever set flags, so any split of them over workers gives the flags of the
    // views drawn one after the other.
    const int count = std::clamp(workers, 1, INSIDE_FACE_VIEW_COUNT);
    std::vector<ViewWorker> work(static_cast<size_t>(count));
    std::vector<ThreadJob> threads(static_cast<size_t>(count));
    bool failed = false;
    for (int k = 0; k < count; ++k) {
        ViewWorker& w = work[size_t(k)];
        w = {&mesh,
             rotations,
             static_cast<uint32_t*>(PlatformAllocate(PICTURE_BYTES)),
             static_cast<float*>(PlatformAllocate(PICTURE_BYTES)),
             static_cast<Vec3f*>(PlatformAllocate(VertexBlockBytes(mesh.vertexCount))),
             static_cast<uint8_t*>(PlatformAllocate(size_t(faceCount) + 16)),
             k,
             count};
        failed = failed || !w.faceIds || !w.depths || !w.rotated || !w.seen;
        threads[size_t(k)] = {ViewWorkerThread, &w, -1};
    }
    auto release = [&] {
        for (ViewWorker& w : work)
            for (void* block : {static_cast<void*>(w.faceIds), static_cast<void*>(w.depths),
                                static_cast<void*>(w.rotated), static_cast<void*>(w.seen)})
                if (block) PlatformRelease(block);
    };
    if (failed) {
        release();
        ClearProgress(progress);
        return TOOL_NO_MEMORY;
    }

    PlatformRunThreads(threads.data(), count);
    uint8_t* seen = work[0].seen;
    for (int k = 1; k < count; ++k)
        for (uint32_t f = 0; f < faceCount; ++f) seen[f] |= work[size_t(k)].seen[f];
    // The seen faces close up in their order, in place.
    uint32_t kept = 0;
    for (uint32_t f = 0; f < faceCount; ++f)
        if (seen[f]) mesh.faces[kept++] = mesh.faces[f];
    std::fill(mesh.faces + kept, mesh.faces + faceCount, Face{0, 0, 0});
    mesh.faceCount = kept;
    release();
    ClearProgress(progress);
    return TOOL_DONE;
}
