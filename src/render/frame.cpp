// RenderFrame: clearing, rotation, the two transformation threads, the RenderWorkers and the
// face loop that hands every face to the rasteriser of the current RenderMode.
#include <algorithm>
#include <bit>
#include <cmath>

#include "app/app.h"
#include "platform/platform.h"
#include "render/frame.h"

ViewTransform viewTransform;

namespace {

// Option numbers of the buttons the frame reads.
constexpr int MOTION_BLUR_ON = 0;
constexpr int DRAW_NORMALS_FACES = 1;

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

void RenderWorkerThread(void* argument) { DrawBand(*static_cast<int*>(argument)); }

void TransformRange(const Vec3f* in, Vec3f* out, uint32_t begin, uint32_t end, const float matrix[9])
{
    const lanes::Mat3 m = lanes::LoadMatrix(matrix);
    for (uint32_t i = begin; i < end; ++i) lanes::Store3(out[i], lanes::Transform(m, lanes::Load(in[i])));
}

void OffsetRange(Vec3f* points, uint32_t begin, uint32_t end, lanes::Vec4 offset)
{
    for (uint32_t i = begin; i < end; ++i) lanes::Store3(points[i], lanes::Add(lanes::Load(points[i]), offset));
}

// The face loop of every triangle mode. Each mode's rasteriser is one case of the switch: it
// takes the corners formed here plus the attributes of its row of the hand-over table (normals,
// map coordinates, colours, texture coordinates) and draws only inside the band. Back faces,
// faces outside the view and degenerate faces all go on: the rasterisers reject them.
void DrawFaces(const SceneMesh& mesh, int mode, [[maybe_unused]] const RasterBand& band)
{
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        switch (mode) {
        default:
            return;  // no rasteriser for this mode yet: the cleared picture stays
        }
    }
}

// The edge loop of the line modes 9, 11, 12 and 13, one case per mode like the face loop.
void DrawEdges(const SceneMesh& mesh, int mode)
{
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        switch (mode) {
        default:
            return;  // no line routine for this mode yet
        }
    }
}

}  // namespace

void BuildRotationMatrix(uint8_t angleX, uint8_t angleY, uint8_t angleZ, float out[9])
{
    // The step is the float nearest 2*pi/256; the angle is formed from it in double so that a
    // counter of 64 lands within one float rounding of a quarter turn.
    const double step = double(std::bit_cast<float>(ANGLE_STEP_BITS));
    const float cx = float(std::cos(step * angleX)), sx = float(std::sin(step * angleX));
    const float cy = float(std::cos(step * angleY)), sy = float(std::sin(step * angleY));
    const float cz = float(std::cos(step * angleZ)), sz = float(std::sin(step * angleZ));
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

uint32_t DepthClearValue(int mode)
{
    const bool floatDepth = mode == 9 || mode == MODE_FLAT_FLOAT_DEPTH || mode >= MODE_PLAIN_LINES;
    return floatDepth ? FLOAT_DEPTH_FAR_BITS : uint32_t(FIXED_DEPTH_FAR);
}

uint32_t DepthClearWords(int mode, uint32_t pixelCount)
{
    return mode == MODE_WEIGHTED_TRANSPARENCY ? 4 * pixelCount : pixelCount;
}

RasterBand WorkerBand(int mode, int worker, uint16_t width, uint16_t height)
{
    const int16_t w = int16_t(width), h = int16_t(height);
    const int16_t halfW = int16_t(width / 2), halfH = int16_t(height / 2);
    if (mode >= 0 && mode <= 8) {
        const int16_t top = int16_t((worker & 1) * halfH);
        return {top, int16_t(top + halfH), 0, w};
    }
    if (mode >= MODE_PHONG && mode <= MODE_WEIGHTED_TRANSPARENCY) {
        const bool bottom = (worker & 2) != 0, right = (worker & 1) != 0;
        return {bottom ? halfH : int16_t(0), bottom ? h : halfH, right ? halfW : int16_t(0), right ? w : halfW};
    }
    return {0, h, 0, w};
}

void TransformVertices(SceneMesh& mesh, ViewTransform& view)
{
    for (int i = 0; i < 9; ++i) view.viewMatrix[i] = view.zoomScale * view.rotationMatrix[i];
    // The Bezier control points are projected here with the unscaled matrix once the surface
    // editor exists.
    const uint32_t added = std::min(mesh.addedVertexCount, mesh.vertexCount);
    const uint32_t own = mesh.vertexCount - added;
    TransformRange(mesh.vertices, mesh.viewVertices, 0, own, view.viewMatrix);
    if (added == 0) return;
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
    const uint32_t added = std::min(mesh.addedVertexCount, mesh.vertexCount);
    const uint32_t own = mesh.vertexCount - added;
    OffsetRange(mesh.viewVertices, 0, own, lanes::Set(float(cx), float(cy), 0.0f, 0.0f));
    const int16_t* o = view.addedObjectOffset;
    const lanes::Vec4 shifted = lanes::Set(float(cx + 2 * (o[0] - 200)), float(cy + 2 * (o[1] - 200)),
                                           float(2 * (o[2] - 200)), 0.0f);
    OffsetRange(mesh.viewVertices, own, mesh.vertexCount, shifted);
}

void DrawBand(int workerIndex)
{
    const int mode = CurrentRenderMode();
    const SceneMesh& mesh = sceneMesh;
    const uint16_t width = screenLayout.viewWidth, height = screenLayout.viewHeight;
    switch (mode) {
    case MODE_NODES:
        DrawNodes(mesh.viewVertices, mesh.vertexCount, screenBuffers.frameBuffer, width, height);
        return;
    case 9:
    case 11:
    case 12:
    case MODE_PLAIN_LINES:
        DrawEdges(mesh, mode);
        return;
    default:
        DrawFaces(mesh, mode, WorkerBand(mode, workerIndex, width, height));
        return;
    }
}

void RenderFrame()
{
    SceneMesh& mesh = sceneMesh;
    ViewTransform& view = viewTransform;
    const int mode = CurrentRenderMode();
    const uint32_t pixels = uint32_t(screenLayout.viewWidth) * screenLayout.viewHeight;
    if (screenBuffers.frameBuffer == nullptr || screenBuffers.depthBuffer == nullptr) return;

    // 1. The picture: white under the fur, black otherwise.
    switch (ButtonOption(BUTTON_MOTION_BLUR)) {
    case MOTION_BLUR_ON:
        // The motion-blur fade of the last picture takes the place of this clear once it
        // exists; until then the picture is cleared as with the blur off.
    default:
        FillWords(screenBuffers.frameBuffer, pixels, mode == MODE_FUR ? 0xFFFFFFFF : 0);
        break;
    }

    // 2. The depth, in the format of the mode's rasterisers.
    const uint32_t far = DepthClearValue(mode);
    FillWords(screenBuffers.depthBuffer, DepthClearWords(mode, pixels), far);
    if (mode == MODE_PHONG) FillWords(screenBuffers.secondDepthBuffer, pixels, far);

    // 3. The rotation of this frame.
    BuildRotationMatrix(view.angleX, view.angleY, view.angleZ, view.rotationMatrix);

    // 4. Vertices and normals on two threads bound to the first two processors.
    VerticesJob vertices{&mesh, &view};
    NormalsJob normals{&mesh, view.rotationMatrix, ButtonOption(BUTTON_DRAW_NORMALS) == DRAW_NORMALS_FACES};
    const ThreadJob transform[2] = {{TransformVerticesThread, &vertices, 0}, {RotateNormalsThread, &normals, 1}};
    PlatformRunThreads(transform, 2);

    // 5. Mode 0 draws its backdrop and shadows here, on the positions before the centre is added.
    // 6. The mesh editor's drag moves its selection here.

    // 7. From here on viewVertices are screen positions.
    AddScreenCentre(mesh, view);

    // 8. The preparation passes of modes 17 to 20 come here; mode 20 draws the whole picture on
    //    its own threads and skips step 9.

    // 9. The faces, on the workers of the mode.
    int workerIndex[4] = {0, 1, 2, 3};
    ThreadJob workers[4];
    for (int i = 0; i < 4; ++i) workers[i] = {RenderWorkerThread, &workerIndex[i], -1};
    if (mode <= 8) {
        PlatformRunThreads(workers, 2);
    } else if (mode >= MODE_PHONG && mode <= MODE_WEIGHTED_TRANSPARENCY) {
        PlatformRunThreads(workers, 4);
    } else if (mode != MODE_DEPTH_PEELING) {
        DrawBand(1);
    }

    // 10. and 11. Mode 20 releases its fragments; the overlays are drawn over the picture.
}
