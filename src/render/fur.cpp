// The fur mode: lit surface pixels with up to seven strand points pushed out along the normal, and the nine strand layers they read.
#include "raster/triangle_setup.h"
#include "render/modes.h"
#include "scene/vector.h"

namespace {

// The fur walk's float attributes: they start at the vertex value and advance by repeated
// addition like every float attribute, but their steps multiply the difference by the fast
// reciprocal of the row count or span length instead of dividing by it.
struct FastReciprocalFloatAttribute {
    using Value = float;
    static float Start(float vertexValue) { return vertexValue; }
    static float EdgeStep(float from, float to, int32_t dy) { return (to - from) * FastReciprocal(float(dy)); }
    static float SpanStep(float left, float right, int32_t n) { return (right - left) * FastReciprocal(float(n)); }
    static float SpanStart(float left, float step, int32_t k) { return k > 0 ? left + step * float(k) : left; }
};
// 22.10 columns, x * 1024, from exact integer divisions; lanes z, the normal, u and v.
using FurAttributes = AttributeList<ColumnRule<10, TruncatedEdge<1024>>, FastReciprocalFloatAttribute,
                                    FastReciprocalFloatAttribute, FastReciprocalFloatAttribute,
                                    FastReciprocalFloatAttribute, FastReciprocalFloatAttribute,
                                    FastReciprocalFloatAttribute>;
using FurValues = FurAttributes::Values;
enum FurLane { FUR_Z, FUR_NX, FUR_NY, FUR_NZ, FUR_U, FUR_V };

// The strand layers are read from row u and column v without an upper clamp, so a coordinate of
// 512 reads on into the next row or layer; anything beyond (a coordinate outside the unit box's
// texture range) is held at 512, which keeps every read inside the nine layers.
int32_t StrandCoordinate(float c)
{
    constexpr float LAST = float(FUR_STRAND_EDGE);
    if (!(c > 0.0f)) return 0;
    return c < LAST ? int32_t(c) : FUR_STRAND_EDGE;
}

struct FurPixel {
    const FurTargets& targets;
    const PixelLight* lights;

    // The surface pixel at (x, y) and its strand points.
    void operator()(int32_t x, int32_t y, const FurValues& at) const
    {
        const int32_t width = targets.width, height = targets.height;
        const size_t index = size_t(y) * size_t(width) + size_t(x);
        const float z = at.lane[FUR_Z];
        if (!(z < targets.depthBuffer[index])) return;
        targets.depthBuffer[index] = z;
        const lanes::Vec4 n =
            lanes::Normalize3Fast(lanes::Set(at.lane[FUR_NX], at.lane[FUR_NY], at.lane[FUR_NZ], 0.0f));
        const float nx = lanes::Lane(n, 0), ny = lanes::Lane(n, 1), nz = lanes::Lane(n, 2);
        targets.frameBuffer[index] = FurSurfaceColour(nx, ny, nz, lights);

        const uint8_t* strands =
            targets.furLayers + size_t(StrandCoordinate(at.lane[FUR_U])) * 512 + size_t(StrandCoordinate(at.lane[FUR_V]));
        for (int k = 1; k <= STRAND_STEPS; ++k) {
            const uint32_t b = strands[size_t(k - 1) * FUR_LAYER_BYTES];
            if (b == 0) continue;
            const float reach = float(STRAND_STEP * k);
            const int32_t sx = x + RoundToInt32(reach * nx), sy = y + RoundToInt32(reach * ny);
            if (sx < 0 || sx >= width || sy < 0 || sy >= height) continue;
            const float strandZ = z + reach * nz;
            const size_t strand = size_t(sy) * size_t(width) + size_t(sx);
            if (strandZ < targets.depthBuffer[strand]) {
                targets.depthBuffer[strand] = strandZ;
                targets.frameBuffer[strand] = b << 5;
            }
        }
    }
};

}  // namespace

void FillFurLayers(uint8_t* layers)
{
    // Every layer restarts the generator, so all nine walk the same states; hi = 5 - k lies below
    // lo for k > 5, and the generator's modular span then gives nearly uniform bytes (k = 9 to 6),
    // zeros (k = 5, 4) and the values 0 to 4 - k (k = 3 to 1).
    for (int k = FUR_LAYER_COUNT; k >= 1; --k) {
        uint8_t* layer = layers + size_t(FUR_LAYER_COUNT - k) * FUR_LAYER_BYTES;
        randomState = 0x83A4;
        for (int i = 0; i < FUR_LAYER_BYTES; ++i) layer[i] = uint8_t(NextRandom(0, int16_t(5 - k)));
    }
}

uint32_t FurSurfaceColour(float nx, float ny, float nz, const PixelLight* lights)
{
    // Per light c * diffuse + c^8 * specular with c unclamped, each lane at most 255; the light is
    // the per-lane maximum of 0 and the three values, rounded.
    float light[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        const PixelLight& l = lights[i];
        const float c = (nx * l.direction[0] + ny * l.direction[1]) + nz * l.direction[2];
        const float c2 = c * c, c4 = c2 * c2, c8 = c4 * c4;
        for (int lane = 0; lane < 3; ++lane) {
            float value = c * l.diffuse[lane] + c8 * l.specular[lane];
            if (value > 255.0f) value = 255.0f;
            if (value > light[lane]) light[lane] = value;
        }
    }
    // Blue, green and red in lane order; the top byte stays 0.
    return (uint32_t(RoundToInt32(light[2])) << 16) | (uint32_t(RoundToInt32(light[1])) << 8) |
           uint32_t(RoundToInt32(light[0]));
}

void DrawFurTriangle(const FurCorner& a, const FurCorner& b, const FurCorner& c, RasterBand band,
                     const FurTargets& targets, const PixelLight* lights)
{
    auto vertex = [](const FurCorner& k) {
        return FurAttributes::Vertex{ScreenX(k.point), ScreenY(k.point),
                                     {{k.z, k.normal.x, k.normal.y, k.normal.z, k.u, k.v}}};
    };
    FurAttributes::Vertex p0 = vertex(a), p1 = vertex(b), p2 = vertex(c);
    SortByRow(p0, p1, p2);
    if (OutsideRows(p0.y, p1.y, p2.y, band.yMin, band.yMax) || OutsideColumns(p0.x, p1.x, p2.x, band.xMin, band.xMax))
        return;
    const RasterLimits limits{band.yMin, band.yMax < targets.height ? band.yMax : targets.height,
                              band.xMin > 0 ? band.xMin : 0, band.xMax < targets.width ? band.xMax : targets.width};
    if (limits.rowMin >= limits.rowMax || limits.columnMin >= limits.columnMax) return;
    const FurPixel pixel{targets, lights};
    EdgeWalk<FurAttributes>(p0, p1, p2, limits,
                            [&](int32_t y, const SpanRange& range, const FurValues& left, const FurValues& right) {
                                const FurValues step = FurAttributes::SpanSteps(left, right, range.length);
                                FurValues at = FurAttributes::SpanStarts(left, step, range.skipped);
                                for (int32_t x = range.x1; x < range.x2; ++x) {
                                    pixel(x, y, at);
                                    Advance(at, step);
                                }
                            });
}

void DrawFurFaces(const FrameContext& frame, RasterBand band)
{
    const SceneMesh& mesh = frame.mesh;
    const ViewTargets& view = frame.targets;
    const FurTargets targets{view.frameBuffer, reinterpret_cast<float*>(view.depthBuffer), frame.buffers.furLayers,
                             view.width, view.height};
    auto corner = [&](int32_t v, const CornerHandOver& h) {
        const TexCoord t = mesh.texCoords[v];
        return FurCorner{h.point, h.floatDepth, mesh.viewVertexNormals[v], float(t.u), float(t.v)};
    };
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        const FaceHandOver h = FormFace(mesh.viewVertices, face);
        DrawFurTriangle(corner(face.a, h.a), corner(face.b, h.b), corner(face.c, h.c), band, targets,
                        sceneLights.pixelLights);
    }
}
