// RenderFrame: clearing, rotation, the two transformation threads, the RenderWorkers and the
// face loop that hands every face to the rasteriser of the current RenderMode.
#include <algorithm>
#include <bit>

#include "app/app.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "render/frame.h"
#include "scene/lights.h"
#include "scene/textures.h"
#include "scene/trig.h"

ViewTransform viewTransform;

namespace {

// Option numbers of the buttons the frame reads.
constexpr int MOTION_BLUR_ON = 0;
constexpr int DRAW_NORMALS_FACES = 1;
constexpr int SET_AREA_ON = 0;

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

// The RenderWorkers of a mode: two (top and bottom halves) for modes 0 to 8, four (quadrants) for
// modes 15 to 19; the other modes draw on the main thread, or on mode 20's own threads.
int RenderWorkerCount(int mode)
{
    if (mode >= MODE_SHADOW && mode <= MODE_BUMP_TEXTURE) return 2;
    if (mode >= MODE_PHONG && mode <= MODE_WEIGHTED_TRANSPARENCY) return 4;
    return 0;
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

// Texel indices of the face loop's own lookups wrap like the rasterisers' do, so a normal that
// strays past unit length (or a NaN from a broken file) never reads outside a map.
uint32_t MapTexel(const uint32_t* map, int32_t row, int32_t column) { return map[WrappedTexelIndex(row, column)]; }

// The environment coordinate of a normal: its x picks the column, its y the row.
TexCoord EnvironmentCoord(const Vec3f& n) { return {int16_t(MapCoord(n.x)), int16_t(MapCoord(n.y))}; }

// The planar mappings put the far faces of the unit box on coordinate 512, one past the map, and
// the mapped rasteriser leaves out a whole face with a corner outside it. Those faces would be
// holes in every textured object, so 512 is taken as the last texel; coordinates that lie
// further out still leave their face out.
TexCoord OnTextureEdge(TexCoord t)
{
    constexpr int16_t past = int16_t(TEXTURE_SIDE), last = int16_t(TEXTURE_SIDE - 1);
    return {t.u == past ? last : t.u, t.v == past ? last : t.v};
}

struct FaceCorners {
    FaceHandOver h;
    const Vec3f& na;
    const Vec3f& nb;
    const Vec3f& nc;
};

// Every face in array order with its hand-over corners and its three view normals. Nothing is
// rejected here: back faces, faces outside the view and degenerate faces are the rasterisers'.
template <class Draw>
void ForEachFace(const SceneMesh& mesh, Draw draw)
{
    const Vec3f* normals = mesh.viewVertexNormals;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        draw(face, FaceCorners{FormFace(mesh.viewVertices, face), normals[face.a], normals[face.b], normals[face.c]});
    }
}

// The Gouraud colour of a corner: the ShadingMap texel of its normal, channel by channel.
ShadedCorner ShadedCornerOf(const CornerHandOver& corner, const Vec3f& normal)
{
    const uint32_t texel = VertexShade(normal, ShadingMap);
    return {uint16_t(texel & 0xFF), uint16_t((texel >> 8) & 0xFF), uint16_t((texel >> 16) & 0xFF), corner.depth};
}

// The corners of the bump and double-texture modes: the vertex's texture coordinate and its
// normal's environment coordinate.
struct MapFace {
    MapCorner a, b, c;
};
MapFace MapFaceOf(const Face& face, const FaceCorners& f, const TexCoord* tex)
{
    auto corner = [](const CornerHandOver& h, TexCoord texture, const Vec3f& normal) {
        return MapCorner{h.point, texture, EnvironmentCoord(normal), h.depth};
    };
    return {corner(f.h.a, tex[face.a], f.na), corner(f.h.b, tex[face.b], f.nb), corner(f.h.c, tex[face.c], f.nc)};
}

// The ends of an edge: rounded and saturated positions, depth saturated as well.
TexturedLineEnd LineEnd(const Vec3f& v, TexCoord map)
{
    return {RoundSaturateToInt16(v.x), RoundSaturateToInt16(v.y), RoundSaturateToInt16(v.z), map.u, map.v};
}

bool InsideView(ScreenPoint p, const ViewTargets& view)
{
    const int16_t x = ScreenX(p), y = ScreenY(p);
    return x >= 0 && x < view.width && y >= 0 && y < view.height;
}

LineColour LineColourOf(uint32_t texel)
{
    return {float(texel & 0xFF), float((texel >> 8) & 0xFF), float((texel >> 16) & 0xFF)};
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

uint32_t DepthClearValue(int mode)
{
    const bool floatDepth = mode == MODE_SHADED_LINES || mode == MODE_FLAT_FLOAT_DEPTH || mode >= MODE_PLAIN_LINES;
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
    switch (RenderWorkerCount(mode)) {
    case 2: {
        const int16_t top = int16_t((worker & 1) * halfH);
        return {top, int16_t(top + halfH), 0, w};
    }
    case 4: {
        const bool bottom = (worker & 2) != 0, right = (worker & 1) != 0;
        return {bottom ? halfH : int16_t(0), bottom ? h : halfH, right ? halfW : int16_t(0), right ? w : halfW};
    }
    default:
        return {0, h, 0, w};
    }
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

uint32_t FlatFaceColour(const Vec3f& na, const Vec3f& nb, const Vec3f& nc, const uint32_t* shadingMap)
{
    const float mx = ((na.x + nb.x) + nc.x) / 3.0f;
    const float my = ((na.y + nb.y) + nc.y) / 3.0f;
    return MapTexel(shadingMap, MapCoord(mx), MapCoord(my)) | 0xFF000000u;
}

uint32_t VertexShade(const Vec3f& n, const uint32_t* shadingMap)
{
    return MapTexel(shadingMap, MapCoord(n.y), MapCoord(n.x));
}

void DrawFaces(const SceneMesh& mesh, int mode, RasterBand band, const ViewTargets& view)
{
    uint32_t* frame = view.frameBuffer;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    const int width = view.width;
    const TexCoord* tex = mesh.texCoords;
    switch (mode) {
    case MODE_FLAT:
        ForEachFace(mesh, [&](const Face&, const FaceCorners& f) {
            FlatTriangle(f.h.a.point, f.h.b.point, f.h.c.point, f.h.a.depth, f.h.b.depth, f.h.c.depth,
                         FlatFaceColour(f.na, f.nb, f.nc, ShadingMap), band, frame, depth, width);
        });
        break;
    case MODE_FLAT_FLOAT_DEPTH:
        ForEachFace(mesh, [&](const Face&, const FaceCorners& f) {
            FlatTriangleFloatDepth(f.h.a.point, f.h.b.point, f.h.c.point, f.h.a.floatDepth, f.h.b.floatDepth,
                                   f.h.c.floatDepth, FlatFaceColour(f.na, f.nb, f.nc, ShadingMap), view.width,
                                   view.height, frame, reinterpret_cast<float*>(view.depthBuffer));
        });
        break;
    case MODE_GOURAUD:
        ForEachFace(mesh, [&](const Face&, const FaceCorners& f) {
            GouraudTriangle(f.h.a.point, f.h.b.point, f.h.c.point, ShadedCornerOf(f.h.a, f.na),
                            ShadedCornerOf(f.h.b, f.nb), ShadedCornerOf(f.h.c, f.nc), band, frame, depth, width);
        });
        break;
    case MODE_ENVIRONMENT:
        ForEachFace(mesh, [&](const Face&, const FaceCorners& f) {
            MappedTriangle(f.h.a.point, f.h.b.point, f.h.c.point, EnvironmentCoord(f.na), EnvironmentCoord(f.nb),
                           EnvironmentCoord(f.nc), f.h.a.depth, f.h.b.depth, f.h.c.depth, band, EnvironmentMap, frame,
                           depth, width);
        });
        break;
    case MODE_TEXTURE:
        ForEachFace(mesh, [&](const Face& face, const FaceCorners& f) {
            MappedTriangle(f.h.a.point, f.h.b.point, f.h.c.point, OnTextureEdge(tex[face.a]),
                           OnTextureEdge(tex[face.b]), OnTextureEdge(tex[face.c]), f.h.a.depth, f.h.b.depth,
                           f.h.c.depth, band, Texture, frame, depth, width);
        });
        break;
    case MODE_BUMP:
        ForEachFace(mesh, [&](const Face& face, const FaceCorners& f) {
            const MapFace m = MapFaceOf(face, f, tex);
            BumpTriangle(m.a, m.b, m.c, band, BumpMap, EnvironmentMap, frame, depth, width);
        });
        break;
    case MODE_GOURAUD_TEXTURE:
        ForEachFace(mesh, [&](const Face& face, const FaceCorners& f) {
            auto corner = [&](const CornerHandOver& h, const Vec3f& n, TexCoord t) {
                const ShadedCorner c = ShadedCornerOf(h, n);
                return ShadedTextureCorner{h.point, c.blue, c.green, c.red, h.depth, t};
            };
            GouraudTextureTriangle(corner(f.h.a, f.na, tex[face.a]), corner(f.h.b, f.nb, tex[face.b]),
                                   corner(f.h.c, f.nc, tex[face.c]), band, Texture, frame, depth, width);
        });
        break;
    case MODE_DOUBLE_TEXTURE:
        ForEachFace(mesh, [&](const Face& face, const FaceCorners& f) {
            const MapFace m = MapFaceOf(face, f, tex);
            DoubleTextureTriangle(m.a, m.b, m.c, band, EnvironmentMap, Texture, frame, depth, width);
        });
        break;
    case MODE_BUMP_TEXTURE:
        ForEachFace(mesh, [&](const Face& face, const FaceCorners& f) {
            // The Texture is read with its own copy of the same texture coordinates.
            const MapFace m = MapFaceOf(face, f, tex);
            BumpTextureTriangle(m.a, m.b, m.c, tex[face.a], tex[face.b], tex[face.c], band, BumpMap, EnvironmentMap,
                                Texture, frame, depth, width);
        });
        break;
    default:
        break;  // the shadow mode and the per-pixel modes have no rasteriser yet: the cleared picture stays
    }
}

void DrawEdges(const SceneMesh& mesh, int mode, const ViewTargets& view)
{
    const Vec3f* positions = mesh.viewVertices;
    const Vec3f* normals = mesh.viewVertexNormals;
    const TexCoord* tex = mesh.texCoords;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        const int32_t i = mesh.edges[e].low, j = mesh.edges[e].high;
        switch (mode) {
        case MODE_PLAIN_LINES:
        case MODE_SHADED_LINES: {
            // An edge with an end outside the view is left out whole; these lines are not clipped.
            const ScreenPoint p = ToScreenPoint(positions[i]), q = ToScreenPoint(positions[j]);
            if (!InsideView(p, view) || !InsideView(q, view)) break;
            if (mode == MODE_PLAIN_LINES) {
                DrawLine(view.frameBuffer, view.width, ScreenX(p), ScreenY(p), ScreenX(q), ScreenY(q),
                         PLAIN_LINE_COLOUR);
            } else {
                ShadedLine({ScreenX(p), ScreenY(p)}, {ScreenX(q), ScreenY(q)},
                           LineColourOf(VertexShade(normals[i], ShadingMap)),
                           LineColourOf(VertexShade(normals[j], ShadingMap)), view.frameBuffer, view.width);
            }
            break;
        }
        case MODE_ENVIRONMENT_LINES:
            TexturedLine(LineEnd(positions[i], EnvironmentCoord(normals[i])),
                         LineEnd(positions[j], EnvironmentCoord(normals[j])), EnvironmentMap, view.frameBuffer, depth,
                         view.width, view.height);
            break;
        case MODE_TEXTURED_LINES:
            TexturedLine(LineEnd(positions[i], tex[i]), LineEnd(positions[j], tex[j]), Texture, view.frameBuffer,
                         depth, view.width, view.height);
            break;
        default:
            return;
        }
    }
}

void DrawBand(int workerIndex)
{
    const int mode = CurrentRenderMode();
    const SceneMesh& mesh = sceneMesh;
    const ViewTargets view{screenBuffers.frameBuffer, screenBuffers.depthBuffer, screenLayout.viewWidth,
                           screenLayout.viewHeight};
    switch (mode) {
    case MODE_NODES:
        DrawNodes(mesh.viewVertices, mesh.vertexCount, view.frameBuffer, view.width, view.height);
        return;
    case MODE_SHADED_LINES:
    case MODE_ENVIRONMENT_LINES:
    case MODE_TEXTURED_LINES:
    case MODE_PLAIN_LINES:
        DrawEdges(mesh, mode, view);
        return;
    default:
        DrawFaces(mesh, mode, WorkerBand(mode, workerIndex, view.width, view.height), view);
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
    if (const int count = RenderWorkerCount(mode); count > 0) {
        PlatformRunThreads(workers, count);
    } else if (mode != MODE_DEPTH_PEELING) {
        DrawBand(1);
    }

    // 10. and 11. Mode 20 releases its fragments; the overlays are drawn over the picture.
    if (ButtonOption(BUTTON_SET_AREA) == SET_AREA_ON)
        DrawAreaOverlay(screenBuffers.frameBuffer, screenLayout.viewWidth, screenLayout.viewHeight,
                        screenBuffers.areaHandleMap, triangulationArea.x1, triangulationArea.y1, triangulationArea.x2,
                        triangulationArea.y2);
}
