// RenderFrame: clearing, rotation, the two transformation threads, the RenderWorkers and the
// face loop that hands every face to the rasteriser of the current RenderMode.
#include <algorithm>
#include <bit>

#include "platform/platform.h"
#include "render/face_rows.h"
#include "render/modes.h"
#include "render/shadow.h"
#include "render/view_effects.h"
#include "scene/fill.h"
#include "scene/lights.h"
#include "scene/trig.h"

ViewTransform viewTransform;
ScreenLayout screenLayout;
ScreenBuffers screenBuffers;
FrameStepTimes* frameStepTimes = nullptr;

namespace {

// The last frame's hand-over and bins, kept between frames and grown with the mesh.
VertexHandOver vertexHandOver;
FaceBins faceBins;
bool facesBinned = false;
QuadrantBins quadrantBins;

// A band of the view's pixels put into the window picture where the view lies in it.
void PutBand(const ViewTargets& view, const FrameTargets& window, RasterBand band)
{
    PlatformPutPixels(view.frameBuffer + size_t(band.yMin) * view.width + band.xMin, view.width, band.xMax - band.xMin,
                      band.yMax - band.yMin, window.windowX + band.xMin, window.windowY + band.yMin);
}

// Whether the frame puts its view into the window picture itself: the caller asks for it and no
// overlay draws over the finished rows.
bool FramePresents(const FrameTargets& targets, const FrameSettings& settings)
{
    return targets.present && settings.drawNormals == DRAW_NORMALS_OFF && !settings.controlNetShown &&
        !settings.areaShown;
}

// Stores value into the n words from dest, which need only be word aligned: the words before the
// first 16-byte boundary one by one, then the bulk fill.
void FillSpan(uint32_t* dest, uint32_t n, uint32_t value)
{
    const uint32_t head = std::min(n, uint32_t((16 - (reinterpret_cast<uintptr_t>(dest) & 15)) & 15) / 4);
    for (uint32_t i = 0; i < head; ++i) dest[i] = value;
    FillWords(dest + head, n - head, value);
}

// The words of one buffer of the view inside the band: whole rows in one fill, a part of each row
// (a quadrant) row by row.
void FillBand(uint32_t* buffer, uint16_t width, RasterBand band, uint32_t value)
{
    const int32_t span = band.xMax - band.xMin;
    if (span <= 0 || band.yMax <= band.yMin) return;
    if (span == width) {
        FillWords(buffer + size_t(band.yMin) * width, uint32_t(band.yMax - band.yMin) * width, value);
        return;
    }
    for (int32_t y = band.yMin; y < band.yMax; ++y)
        FillSpan(buffer + size_t(y) * width + band.xMin, uint32_t(span), value);
}

// The band's picture and depths (the second depth too where the mode clears it) as the frame's
// clear leaves them.
void ClearBand(const FrameContext& frame, const RenderModeInfo& mode, RasterBand band)
{
    const uint16_t width = frame.targets.width;
    const uint32_t far = DepthClearValue(int(&mode - RENDER_MODES));
    FillBand(frame.targets.frameBuffer, width, band, mode.clearColour);
    FillBand(frame.targets.depthBuffer, width, band, far);
    if (mode.clearSecondDepth) FillBand(frame.buffers.secondDepthBuffer, width, band, far);
}

// The RenderWorkers of a frame: each takes the next of the frame's bands as it becomes free
// (the row bands, or the quadrants), clears the band's rows itself when nothing before the
// workers reads or writes the picture, draws it, and, when the frame presents, puts the band
// into the window picture while its rows are still in this core's cache.
struct WorkerBands {
    const FrameContext* frame;
    const RenderModeInfo* mode;
    int bandCount;  // of the row bands; the quadrants are one a worker
    bool clearsBand;
    const FrameTargets* window;  // where the view goes in the window picture, or null
    double clearSeconds[WIDE_PASS_THREADS];  // how long each worker's own clears took, when the frame is timed
};

void DrawWorkerBand(void* context, int worker, uint32_t index, uint32_t)
{
    WorkerBands& job = *static_cast<WorkerBands*>(context);
    const ViewTargets& view = job.frame->targets;
    const RasterBand band = job.mode->workers == ROW_BANDS
        ? RowBand(int(index), job.bandCount, view.width, view.height)
        : QuadrantStrip(int(index), job.bandCount / 4, view.width, view.height);
    if (job.clearsBand) {
        const double start = frameStepTimes ? PlatformSeconds() : 0;
        ClearBand(*job.frame, *job.mode, band);
        if (frameStepTimes) job.clearSeconds[worker] += PlatformSeconds() - start;
    }
    job.mode->drawBand(*job.frame, band);
    if (job.window) PutBand(view, *job.window, band);
}

// How many strips each quadrant is cut into, taken in turn by the workers (those nearest the
// middle of the view first) so that a quadrant that holds most of the picture spreads over them:
// four, for a small mesh. Each strip walks every face, so a large mesh keeps whole quadrants.
constexpr int QUADRANT_STRIPS = 4;
int QuadrantStripCount(const RenderModeInfo& mode, uint32_t faces)
{
    return mode.stripsQuadrants && faces < BINNED_QUADRANT_FACE_COUNT ? QUADRANT_STRIPS : 1;
}

// The row bands and the quadrants tile the view, and each worker draws inside its own band alone,
// so each may clear its own band just before drawing it (while it is still in this core's cache)
// when the mode has no pass before the workers and the picture is not faded.
bool WorkersClear(const RenderModeInfo& mode, const FrameSettings& settings)
{
    return (mode.workers == ROW_BANDS || mode.workers == FOUR_QUADRANTS) && mode.depthWords == 1 && !mode.passClears &&
        !mode.beforeCentre && !mode.beforeWorkers && !settings.motionBlur;
}

void TransformRange(const Vec3f* in, Vec3f* out, uint32_t begin, uint32_t end, const float matrix[9])
{
    const lanes::Mat3 m = lanes::LoadMatrix(matrix);
    for (uint32_t i = begin; i < end; ++i) lanes::Store3(out[i], lanes::Transform(m, lanes::Load(in[i])));
}

// The vertices of the object itself; an appended object's vertices follow them, and a count
// larger than the mesh appends nothing past its end.
uint32_t OwnVertexCount(const SceneMesh& mesh)
{
    return mesh.vertexCount - std::min(mesh.addedVertexCount, mesh.vertexCount);
}

// viewMatrix = zoomScale * R, the matrix of the object's own vertices, copied into `own`; an
// appended object's working matrix, k * viewMatrix, then stays in view.viewMatrix.
void BuildViewMatrices(const SceneMesh& mesh, ViewTransform& view, const ControlNet* controlNet, float own[9])
{
    for (int i = 0; i < 9; ++i) view.viewMatrix[i] = view.zoomScale * view.rotationMatrix[i];
    // The Bezier control points are projected with the matrix before an appended object's scale.
    if (controlNet != nullptr) ProjectControlPoints(*controlNet, view.viewMatrix, view.screenCentre);
    std::copy(view.viewMatrix, view.viewMatrix + 9, own);
    if (OwnVertexCount(mesh) == mesh.vertexCount) return;
    const float k = float(view.addedObjectScale) / 200.0f;
    for (int i = 0; i < 9; ++i) view.viewMatrix[i] = k * view.viewMatrix[i];
}

// Vertices [begin, end): the object's own by `own`, an appended object's by `added`.
void TransformVertexRange(SceneMesh& mesh, const float own[9], const float added[9], uint32_t begin, uint32_t end)
{
    const uint32_t split = std::clamp(OwnVertexCount(mesh), begin, end);
    TransformRange(mesh.vertices, mesh.viewVertices, begin, split, own);
    TransformRange(mesh.vertices, mesh.viewVertices, split, end, added);
}

bool handOverFailureShown = false;

// Room for count vertices; a failure is shown once until the room can be had again.
bool ReserveHandOver(uint32_t count)
{
    if (count <= vertexHandOver.capacity && vertexHandOver.corners != nullptr) return true;
    // Every array keeps a spare tail, as the mesh arrays do, for four-lane loads at its end.
    const size_t room = size_t(count) + 4;
    auto* corners = static_cast<CornerHandOver*>(PlatformAllocate(room * sizeof(CornerHandOver)));
    auto* values = static_cast<uint32_t*>(PlatformAllocate(room * sizeof(uint32_t)));
    if (corners == nullptr || values == nullptr) {
        if (corners) PlatformRelease(corners);
        if (values) PlatformRelease(values);
        if (!handOverFailureShown) PlatformMessageBox(MEMORY_FAIL_MESSAGE, true);
        handOverFailureShown = true;
        return false;
    }
    handOverFailureShown = false;
    if (vertexHandOver.corners) PlatformRelease(vertexHandOver.corners);
    if (vertexHandOver.values) PlatformRelease(vertexHandOver.values);
    vertexHandOver = {corners, values, count};
    return true;
}

}  // namespace

void ReleaseFrameRoom()
{
    ReleaseShadowBackdrop();
    ReleaseFaceRows();
    if (vertexHandOver.corners) PlatformRelease(vertexHandOver.corners);
    if (vertexHandOver.values) PlatformRelease(vertexHandOver.values);
    vertexHandOver = {};
    if (faceBins.faces) PlatformRelease(faceBins.faces);
    faceBins.faces = nullptr;
    faceBins.bytes = 0;
    faceBins.bandCount = 0;
    ReleaseQuadrantBins(quadrantBins);
}

namespace {

// A clear of a whole buffer on four workers, each filling its own quarter (starting on a 64-byte
// boundary, so every part stays aligned as the fill wants it); small fills stay on this thread.
struct FillJob {
    uint32_t* dest;
    uint32_t count, value;
};

void FillThread(void* argument)
{
    const FillJob* job = static_cast<const FillJob*>(argument);
    FillWords(job->dest, job->count, job->value);
}

void FillWordsOnWorkers(uint32_t* dest, uint32_t n, uint32_t value)
{
    constexpr uint32_t PARALLEL_FILL_WORDS = 1u << 18;
    constexpr int FILL_WORKERS = 4;
    if (n < PARALLEL_FILL_WORDS) {
        FillWords(dest, n, value);
        return;
    }
    FillJob jobs[FILL_WORKERS];
    ThreadJob threads[FILL_WORKERS];
    uint32_t begin = 0;
    for (int k = 0; k < FILL_WORKERS; ++k) {
        const uint32_t end = k + 1 == FILL_WORKERS ? n : uint32_t(uint64_t(n) * (k + 1) / FILL_WORKERS) & ~15u;
        jobs[k] = {dest + begin, end - begin, value};
        threads[k] = {FillThread, &jobs[k], -1};
        begin = end;
    }
    PlatformRunThreads(threads, FILL_WORKERS);
}

// Below this many vertices the per-vertex passes run on the frame thread: starting workers
// would cost more than the work.
constexpr uint32_t PARALLEL_VERTEX_COUNT = 16384;
constexpr uint32_t PARALLEL_SPOT_VERTEX_COUNT = 1024;
// Below PARALLEL_VERTEX_COUNT the transformation (with the hand-over) still splits over the
// processors, a range of at least this many vertices each: a thread that is still watching for
// its next job takes one sooner than the frame thread transforms a thousand vertices.
constexpr uint32_t SPLIT_VERTEX_RANGE = 1024;

// How many threads transform the vertices: those of a wide pass for a large mesh, else one a
// range of SPLIT_VERTEX_RANGE up to the processors; below 2, the frame thread alone.
int TransformThreads(uint32_t vertices)
{
    if (vertices >= PARALLEL_VERTEX_COUNT) return WidePassThreads();
    return int(std::min<uint32_t>(uint32_t(std::min(PlatformProcessorCount(), WIDE_PASS_THREADS)),
                                  vertices / SPLIT_VERTEX_RANGE));
}

struct HandOverJob {
    const FrameContext* frame;
    VertexValue value;
    uint32_t begin, end;
};

// Adds the centre to the screen positions of [begin, end) and forms their hand-over.
void FormHandOver(const HandOverJob& job)
{
    SceneMesh& mesh = job.frame->mesh;
    const ViewTransform& view = job.frame->view;
    const int32_t cx = view.screenCentre[0], cy = view.screenCentre[1];
    const int16_t* o = view.addedObjectOffset;
    const uint32_t own = OwnVertexCount(mesh);
    const lanes::Vec4 centre = lanes::Set(float(cx), float(cy), 0.0f, 0.0f);
    const lanes::Vec4 shifted =
        lanes::Set(float(cx + 2 * (o[0] - 200)), float(cy + 2 * (o[1] - 200)), float(2 * (o[2] - 200)), 0.0f);
    // The word after the range's last record is the next worker's, so that record is read from
    // its three fields instead of as four lanes.
    Vec3f* p = mesh.viewVertices;
    auto load = [&](uint32_t i) { return i + 1 < job.end ? lanes::Load(p[i]) : lanes::FromVec3(p[i]); };
    const uint32_t split = std::clamp(own, job.begin, job.end);
    for (uint32_t i = job.begin; i < split; ++i) lanes::Store3(p[i], lanes::Add(load(i), centre));
    for (uint32_t i = split; i < job.end; ++i) lanes::Store3(p[i], lanes::Add(load(i), shifted));
    if (job.value == POSITIONS_ONLY) return;
    for (uint32_t i = job.begin; i < job.end; ++i) vertexHandOver.corners[i] = FormCorner(load(i));
    const Vec3f* normals = mesh.viewVertexNormals;
    switch (job.value) {
    case VERTEX_SHADE:
        for (uint32_t i = job.begin; i < job.end; ++i)
            vertexHandOver.values[i] = VertexShade(normals[i], job.frame->maps.shadingMap);
        break;
    case VERTEX_ENVIRONMENT:
        for (uint32_t i = job.begin; i < job.end; ++i) {
            const TexCoord t = EnvironmentCoord(normals[i]);
            vertexHandOver.values[i] = uint32_t(uint16_t(t.u)) | uint32_t(uint16_t(t.v)) << 16;
        }
        break;
    case VERTEX_SPOT:
        for (uint32_t i = job.begin; i < job.end; ++i)
            vertexHandOver.values[i] =
                SpotColour(p[i], normals[i], job.frame->lights.shadeLights[0], job.frame->lights.spotPosition);
        break;
    default: break;
    }
}

void FormHandOverRange(void* context, int, uint32_t begin, uint32_t end)
{
    HandOverJob job = *static_cast<const HandOverJob*>(context);
    job.begin = begin;
    job.end = end;
    FormHandOver(job);
}

// From this many faces on, the faces are binned to the row bands on the threads of a wide pass
// before the band workers start: each band's worker then reads only its own faces.
constexpr uint32_t PARALLEL_FACE_COUNT = 65536;

// Room for `count` binned faces of the bins' records, kept from frame to frame and grown with an
// eighth to spare.
bool ReserveBinnedFaces(uint64_t count)
{
    FaceBins& bins = faceBins;
    const size_t record = BinnedRecordBytes(bins.carries);
    if (count * record <= bins.bytes && bins.faces != nullptr) return true;
    const uint64_t room = count + count / 8 + 4;
    if (room > UINT32_MAX) return false;
    void* faces = PlatformAllocate(size_t(room) * record);
    if (faces == nullptr) return false;
    if (bins.faces) PlatformRelease(bins.faces);
    bins.faces = faces;
    bins.bytes = size_t(room) * record;
    return true;
}

// Every range's room in every band laid out, band by band and the ranges in order, and the room
// for them all reserved; false without it.
bool LayOutBins(FaceBins& bins)
{
    uint64_t place = 0;
    for (int b = 0; b < bins.bandCount; ++b)
        for (int p = 0; p < bins.parts; ++p) {
            bins.start[p][b] = uint32_t(std::min<uint64_t>(place, UINT32_MAX));
            place += bins.room[p][b];
        }
    return ReserveBinnedFaces(place);
}

void BinFacesRange(void* context, int part, uint32_t begin, uint32_t end)
{
    BinFaces(*static_cast<const FrameContext*>(context), faceBins, part, begin, end);
}

// The faces of a large mesh binned to `bands` row bands, in the room kept for each range of the
// face list from the frames before; where a range's room falls short, the room is laid out anew
// from what every range needs, with an eighth to spare, and the faces binned again. False when they are not
// binned (a small mesh, another layout, or no room), and the workers walk every face.
bool BinFacesToBands(FrameContext& frame, const RenderModeInfo& mode, int bands)
{
    const uint32_t faces = frame.mesh.faceCount;
    if (mode.binning == NO_FACE_BINS || mode.workers != ROW_BANDS || faces < PARALLEL_FACE_COUNT) return false;
    FaceBins& bins = faceBins;
    const uint16_t height = frame.targets.height;
    const int parts = WidePassThreads();
    if (bins.bandCount != bands || bins.height != height || bins.parts != parts || bins.faceCount != faces) {
        for (int32_t y = 0; y < height; ++y) bins.bandOfRow[y] = uint8_t(RowBandOf(y, bands, height));
        for (auto& room : bins.room) std::fill(std::begin(room), std::end(room), 0u);
        bins.bandCount = bands;
        bins.height = height;
        bins.parts = parts;
        bins.faceCount = faces;
    }
    bins.width = frame.targets.width;
    bins.carries = mode.binning;
    if (!LayOutBins(bins)) return false;
    RunInRanges(faces, BinFacesRange, &frame, WIDE_PASS_THREADS);
    if (std::none_of(bins.overflow, bins.overflow + parts, [](bool o) { return o; })) return true;
    for (int p = 0; p < parts; ++p)
        for (int b = 0; b < bands; ++b) bins.room[p][b] = bins.count[p][b] + bins.count[p][b] / 8 + 64;
    if (!LayOutBins(bins)) {
        bins.bandCount = 0;
        return false;
    }
    RunInRanges(faces, BinFacesRange, &frame, WIDE_PASS_THREADS);
    return true;
}

// Steps 4 and 7 of a large mesh on the threads of a wide pass, a range of vertices each: the
// positions and the normals (and the same share of the face normals, where they are drawn), and,
// where nothing works on the view positions between the two steps, the centre and the hand-over
// too, block by block while a block's positions are still in this core's cache. Each vertex goes
// through the same arithmetic as on the frame thread and in the hand-over pass, so to the same
// bits.
struct WideTransformJob {
    const FrameContext* frame;
    float own[9];  // the object's own vertices' matrix; an appended object's is view.viewMatrix
    bool faceNormals;
    bool handOver;
    VertexValue value;
    int parts;
};

void WideTransformRange(void* context, int part, uint32_t begin, uint32_t end)
{
    const WideTransformJob& job = *static_cast<const WideTransformJob*>(context);
    SceneMesh& mesh = job.frame->mesh;
    const float* rotation = job.frame->view.rotationMatrix;
    constexpr uint32_t BLOCK = 2048;
    for (uint32_t from = begin; from < end; from += BLOCK) {
        const uint32_t to = std::min(end, from + BLOCK);
        TransformVertexRange(mesh, job.own, job.frame->view.viewMatrix, from, to);
        TransformRange(mesh.vertexNormals, mesh.viewVertexNormals, from, to, rotation);
        if (job.handOver) FormHandOver({job.frame, job.value, from, to});
    }
    if (!job.faceNormals) return;
    const uint64_t faces = mesh.faceCount;
    TransformRange(mesh.faceNormals, mesh.viewFaceNormals, uint32_t(faces * uint32_t(part) / uint32_t(job.parts)),
                   uint32_t(faces * uint32_t(part + 1) / uint32_t(job.parts)), rotation);
}

// Whether the mesh editor's drag moves nothing this frame.
bool NoEditDrag(const EditDrag& drag) { return drag.vertex == 0 && drag.face == 0 && drag.edge == 0; }

// Step 7: the centre added and the hand-over formed, on the threads of a wide pass for a large
// mesh.
void AddCentreAndHandOver(const FrameContext& frame, VertexValue value)
{
    const uint32_t count = frame.mesh.vertexCount;
    // The spot colour of a vertex is a normalisation and a power: worth the workers far sooner.
    if (count < (value == VERTEX_SPOT ? PARALLEL_SPOT_VERTEX_COUNT : PARALLEL_VERTEX_COUNT)) {
        FormHandOver({&frame, value, 0, count});
        return;
    }
    HandOverJob whole = {&frame, value, 0, count};
    RunInRanges(count, FormHandOverRange, &whole, WIDE_PASS_THREADS);
}

// The picture (unless it is faded instead) and the depths cleared as the mode draws on them, on
// workers, for the modes whose workers or passes do not clear their own rows.
void ClearPicture(const FrameContext& frame)
{
    const RenderModeInfo& mode = RENDER_MODES[frame.settings.mode];
    const uint32_t pixels = uint32_t(frame.targets.width) * frame.targets.height;
    if (!frame.settings.motionBlur) FillWordsOnWorkers(frame.targets.frameBuffer, pixels, mode.clearColour);
    const uint32_t far = DepthClearValue(frame.settings.mode);
    FillWordsOnWorkers(frame.targets.depthBuffer, mode.depthWords * pixels, far);
    if (mode.clearSecondDepth) FillWordsOnWorkers(frame.buffers.secondDepthBuffer, pixels, far);
}

}  // namespace

void BuildRotationMatrix(uint8_t angleX, uint8_t angleY, uint8_t angleZ, float out[9])
{
    // The step is the float nearest 2*pi/256; the angle is formed from it in double so that a
    // counter of 64 lands within one float rounding of a quarter turn.
    const double step = double(std::bit_cast<float>(ANGLE_STEP_BITS));
    const float cx = float(PortableCos(step * angleX)), sx = float(PortableSin(step * angleX));
    const float cy = float(PortableCos(step * angleY)), sy = float(PortableSin(step * angleY));
    const float cz = float(PortableCos(step * angleZ)), sz = float(PortableSin(step * angleZ));
    // R = Rz * Ry * Rx, row-major.
    out[0] = cy * cz;
    out[1] = sx * sy * cz - cx * sz;
    out[2] = cx * sy * cz + sx * sz;
    out[3] = cy * sz;
    out[4] = sx * sy * sz + cx * cz;
    out[5] = cx * sy * sz - sx * cz;
    out[6] = -sy;
    out[7] = cy * sx;
    out[8] = cx * cy;
}

void TransformVertices(SceneMesh& mesh, ViewTransform& view, const ControlNet* controlNet)
{
    float own[9];
    BuildViewMatrices(mesh, view, controlNet, own);
    TransformVertexRange(mesh, own, view.viewMatrix, 0, mesh.vertexCount);
}

void RotateNormals(SceneMesh& mesh, const float rotation[9], bool withFaceNormals)
{
    TransformRange(mesh.vertexNormals, mesh.viewVertexNormals, 0, mesh.vertexCount, rotation);
    if (withFaceNormals) TransformRange(mesh.faceNormals, mesh.viewFaceNormals, 0, mesh.faceCount, rotation);
}

const VertexHandOver& LastFrameHandOver() { return vertexHandOver; }
const FaceBins* LastFrameBins() { return facesBinned ? &faceBins : nullptr; }

bool RenderFrame(SceneMesh& mesh, ViewTransform& view, const FrameTargets& targets, const FrameMaps& maps,
                 const SceneLights& lights, const FrameSettings& settings)
{
    const RenderModeInfo& mode = RENDER_MODES[settings.mode];
    // The step times, read only when a benchmark asked for them.
    FrameStepTimes times;
    double mark = frameStepTimes ? PlatformSeconds() : 0;
    auto lap = [&](double& step) {
        if (!frameStepTimes) return;
        const double now = PlatformSeconds();
        step += now - mark;
        mark = now;
    };
    ScreenBuffers buffers = targets.buffers;
    const uint16_t w = targets.width, h = targets.height;
    facesBinned = false;
    if (buffers.frameBuffer == nullptr || buffers.depthBuffer == nullptr) return false;
    if (!ReserveHandOver(mesh.vertexCount)) {
        FillWords(buffers.frameBuffer, uint32_t(w) * h, mode.clearColour);
        return false;
    }
    const bool presents = FramePresents(targets, settings);
    FrameContext frame{mesh, view,   buffers,  {buffers.frameBuffer, buffers.depthBuffer, w, h},
                       maps, lights, settings, vertexHandOver};

    // 1. and 2. The picture and the depth, in the format of the mode's rasterisers; the workers
    //    of the row-band modes clear their own rows, and the passes of the shadow and weighted
    //    modes theirs. With motion blur the last picture is faded instead of cleared.
    const bool workersClear = WorkersClear(mode, settings);
    const bool frameClears = !workersClear && !mode.passClears;
    if (settings.motionBlur) MotionBlurFade(buffers.frameBuffer, w, h);
    if (frameClears) ClearPicture(frame);
    lap(times.clears);

    // 3. The rotation of this frame.
    BuildRotationMatrix(view.angleX, view.angleY, view.angleZ, view.rotationMatrix);

    // 4. Vertices and normals: on this thread for a small mesh; from a few thousand vertices on
    //    a few threads, and for a large mesh on the threads of a wide pass, which form the
    //    hand-over of step 7 as well where no pass before the centre and no drag of the mesh
    //    editor come between.
    const ControlNet* controlNet = settings.controlNetProjected ? &settings.controlNet : nullptr;
    const bool faceNormals = settings.drawNormals == DRAW_NORMALS_FACES;
    const int transformThreads = TransformThreads(mesh.vertexCount);
    const bool wideTransform = transformThreads >= 2;
    const bool handedOver = wideTransform && !mode.beforeCentre && NoEditDrag(settings.editDrag);
    if (!wideTransform) {
        TransformVertices(mesh, view, controlNet);
        RotateNormals(mesh, view.rotationMatrix, faceNormals);
    } else {
        WideTransformJob job{&frame, {}, faceNormals, handedOver, mode.vertexValue, transformThreads};
        BuildViewMatrices(mesh, view, controlNet, job.own);
        RunInRanges(mesh.vertexCount, WideTransformRange, &job, transformThreads);
    }

    // 5. Passes on the view positions before the centre is added (the shadow mode's backdrop).
    if (mode.beforeCentre) mode.beforeCentre(frame);
    // 6. The mesh editor's drag moves its selection, still in view positions.
    ApplyEditDrag(mesh, settings.editDrag);

    // 7. From here on viewVertices are screen positions, and every vertex has its hand-over.
    if (!handedOver) AddCentreAndHandOver(frame, mode.vertexValue);

    // 8. The mode's preparation pass, or the whole picture of a mode on threads of its own.
    if (mode.beforeWorkers) mode.beforeWorkers(frame);
    lap(times.transform);

    // 9. The faces, on the workers of the mode or on this thread: the row bands (a large mesh's
    //    faces binned to them first) or the quadrants, taken in turn by the workers.
    const int workers = WorkerCount(mode.workers);
    if (workers > 0) {
        facesBinned = BinFacesToBands(frame, mode, RowBandCount(workers, true));
        if (facesBinned) frame.bins = &faceBins;
        if (BinFacesToQuadrants(frame, mode, quadrantBins)) frame.quadrantBins = &quadrantBins;
        const int bands = mode.workers == ROW_BANDS ? RowBandCount(workers, facesBinned)
                                                    : 4 * QuadrantStripCount(mode, mesh.faceCount);
        WorkerBands job{&frame, &mode, bands, workersClear, presents ? &targets : nullptr, {}};
        // The frame thread takes bands too rather than only wait for them: the workers then keep
        // their processors without one more thread watching beside them.
        RunInTurns(uint32_t(bands), DrawWorkerBand, &job, workers);
        const double longestClear = *std::max_element(job.clearSeconds, job.clearSeconds + workers);
        times.clears += longestClear;
        times.faces -= longestClear;
    } else if (mode.workers == ON_FRAME_THREAD) {
        mode.drawBand(frame, WorkerBand(mode.workers, 1, frame.targets.width, frame.targets.height));
    }
    lap(times.faces);

    // 10. What the mode releases after its workers.
    if (mode.afterWorkers) mode.afterWorkers(frame);

    // 11. The overlays over the picture: the normals first, then the Bezier control net, then the
    //     triangulation area.
    DrawNormalsOverlay(mesh, settings.drawNormals, buffers.frameBuffer, w, h);
    if (settings.controlNetShown)
        DrawBezierEditorOverlay(settings.controlNet, buffers.frameBuffer, buffers.pickMap, w, h);
    if (settings.areaShown)
        DrawAreaOverlay(buffers.frameBuffer, w, h, buffers.areaHandleMap, settings.area[0], settings.area[1],
                        settings.area[2], settings.area[3]);
    lap(times.overlays);

    // The view of a mode without workers goes into the window picture from this thread, which
    // drew it; then the window shows the view's rows.
    if (presents) {
        if (workers == 0) PutBand(frame.targets, targets, {0, int16_t(h), 0, int16_t(w)});
        PlatformShowPixels(targets.windowX, targets.windowY, w, h);
    }
    lap(times.present);
    if (frameStepTimes) *frameStepTimes = times;
    return presents;
}
