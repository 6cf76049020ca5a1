// RenderFrame: clearing, rotation, the two transformation threads, the RenderWorkers and the
// face loop that hands every face to the rasteriser of the current RenderMode.
#include <algorithm>
#include <bit>

#include "platform/platform.h"
#include "render/modes.h"
#include "scene/trig.h"

ViewTransform viewTransform;
ScreenLayout screenLayout;
ScreenBuffers screenBuffers;

namespace {

struct NormalsJob {
    SceneMesh* mesh;
    const float* rotation;
    bool withFaceNormals;
};

struct VerticesJob {
    SceneMesh* mesh;
    ViewTransform* view;
};

void TransformVerticesThread(void* argument)
{
    VerticesJob* job = static_cast<VerticesJob*>(argument);
    TransformVertices(*job->mesh, *job->view);
}

void RotateNormalsThread(void* argument)
{
    NormalsJob* job = static_cast<NormalsJob*>(argument);
    RotateNormals(*job->mesh, job->rotation, job->withFaceNormals);
}

// A RenderWorker: the mode's band draw over the band of its index.
struct WorkerJob {
    const FrameContext* frame;
    const RenderModeInfo* mode;
    int index;
};

void RenderWorkerThread(void* argument)
{
    const WorkerJob* job = static_cast<WorkerJob*>(argument);
    const ViewTargets& view = job->frame->targets;
    job->mode->drawBand(*job->frame, WorkerBand(job->mode->workers, job->index, view.width, view.height));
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

void OffsetRange(Vec3f* points, uint32_t begin, uint32_t end, lanes::Vec4 offset)
{
    for (uint32_t i = begin; i < end; ++i) lanes::Store3(points[i], lanes::Add(lanes::Load(points[i]), offset));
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

void TransformVertices(SceneMesh& mesh, ViewTransform& view)
{
    for (int i = 0; i < 9; ++i) view.viewMatrix[i] = view.zoomScale * view.rotationMatrix[i];
    // The Bezier control points are projected here with the unscaled matrix once the surface
    // editor exists.
    const uint32_t own = OwnVertexCount(mesh);
    TransformRange(mesh.vertices, mesh.viewVertices, 0, own, view.viewMatrix);
    if (own == mesh.vertexCount) return;
    const float k = float(view.addedObjectScale) / 200.0f;
    for (int i = 0; i < 9; ++i) view.viewMatrix[i] = k * view.viewMatrix[i];
    TransformRange(mesh.vertices, mesh.viewVertices, own, mesh.vertexCount, view.viewMatrix);
}

void RotateNormals(SceneMesh& mesh, const float rotation[9], bool withFaceNormals)
{
    TransformRange(mesh.vertexNormals, mesh.viewVertexNormals, 0, mesh.vertexCount, rotation);
    if (withFaceNormals) TransformRange(mesh.faceNormals, mesh.viewFaceNormals, 0, mesh.faceCount, rotation);
}

void AddScreenCentre(SceneMesh& mesh, const ViewTransform& view)
{
    const int32_t cx = view.screenCentre[0], cy = view.screenCentre[1];
    const uint32_t own = OwnVertexCount(mesh);
    OffsetRange(mesh.viewVertices, 0, own, lanes::Set(float(cx), float(cy), 0.0f, 0.0f));
    const int16_t* o = view.addedObjectOffset;
    const lanes::Vec4 shifted = lanes::Set(float(cx + 2 * (o[0] - 200)), float(cy + 2 * (o[1] - 200)),
                                           float(2 * (o[2] - 200)), 0.0f);
    OffsetRange(mesh.viewVertices, own, mesh.vertexCount, shifted);
}

void RenderFrame(const FrameSettings& settings)
{
    SceneMesh& mesh = sceneMesh;
    ViewTransform& view = viewTransform;
    const RenderModeInfo& mode = RENDER_MODES[settings.mode];
    const uint32_t pixels = uint32_t(screenLayout.viewWidth) * screenLayout.viewHeight;
    if (screenBuffers.frameBuffer == nullptr || screenBuffers.depthBuffer == nullptr) return;
    FrameContext frame{mesh, view, screenBuffers,
                       {screenBuffers.frameBuffer, screenBuffers.depthBuffer, screenLayout.viewWidth,
                        screenLayout.viewHeight},
                       settings};

    // 1. The picture. The motion-blur fade of the last picture takes the place of this clear
    //    once it exists; until then the picture is cleared as with the blur off.
    FillWords(screenBuffers.frameBuffer, pixels, mode.clearColour);

    // 2. The depth, in the format of the mode's rasterisers.
    const uint32_t far = DepthClearValue(settings.mode);
    FillWords(screenBuffers.depthBuffer, mode.depthWords * pixels, far);
    if (mode.clearSecondDepth) FillWords(screenBuffers.secondDepthBuffer, pixels, far);

    // 3. The rotation of this frame.
    BuildRotationMatrix(view.angleX, view.angleY, view.angleZ, view.rotationMatrix);

    // 4. Vertices and normals on two threads bound to the first two processors.
    VerticesJob vertices{&mesh, &view};
    NormalsJob normals{&mesh, view.rotationMatrix, settings.rotateFaceNormals};
    const ThreadJob transform[2] = {{TransformVerticesThread, &vertices, 0}, {RotateNormalsThread, &normals, 1}};
    PlatformRunThreads(transform, 2);

    // 5. Passes on the view positions before the centre is added (the shadow mode's backdrop).
    if (mode.beforeCentre) mode.beforeCentre(frame);
    // 6. The mesh editor's drag moves its selection here.

    // 7. From here on viewVertices are screen positions.
    AddScreenCentre(mesh, view);

    // 8. The mode's preparation pass, or the whole picture of a mode on threads of its own.
    if (mode.beforeWorkers) mode.beforeWorkers(frame);

    // 9. The faces, on the workers of the mode or on this thread.
    if (const int count = WorkerCount(mode.workers); count > 0) {
        WorkerJob jobs[4];
        ThreadJob workers[4];
        for (int i = 0; i < count; ++i) {
            jobs[i] = {&frame, &mode, i};
            workers[i] = {RenderWorkerThread, &jobs[i], -1};
        }
        PlatformRunThreads(workers, count);
    } else if (mode.workers == ON_FRAME_THREAD) {
        mode.drawBand(frame, WorkerBand(mode.workers, 1, frame.targets.width, frame.targets.height));
    }

    // 10. What the mode releases after its workers.
    if (mode.afterWorkers) mode.afterWorkers(frame);

    // 11. The overlays are drawn over the picture.
}
