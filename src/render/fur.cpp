// The fur mode: lit surface pixels with up to seven strand points pushed out along the normal, and the nine strand layers they read.
#include "render/fur.h"
#include "raster/pixel_lanes.h"
#include "raster/pixel_light.h"
#include "raster/triangle_setup.h"
#include "scene/random.h"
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
using FurAttributes =
    AttributeList<ColumnRule<10, TruncatedEdge<1024>>, FastReciprocalFloatAttribute, FastReciprocalFloatAttribute,
                  FastReciprocalFloatAttribute, FastReciprocalFloatAttribute, FastReciprocalFloatAttribute,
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

// The lit colour and unit normal of each of a block of surface pixels, on a lane pack: the normal
// scaled by the reciprocal square root of its squared length (a zero one stays zero), then per
// light c = n.dir, min(255, c * diffuse + c^8 * specular) per channel, the maximum with 0 over
// the lights, rounded; blue, green and red in bytes 0 to 2.
template <class L>
inline void FurBlockColours(const float* nx, const float* ny, const float* nz, int count,
                            const PixelLightLanes<L>& lightLanes, float* unitX, float* unitY, float* unitZ,
                            uint32_t* colours)
{
    using F = typename L::F;
    for (int j = 0; j < count; j += L::WIDTH) {
        const F x = L::Load(nx + j), y = L::Load(ny + j), z = L::Load(nz + j);
        const F q = L::Add(L::Add(L::Mul(x, x), L::Mul(y, y)), L::Mul(z, z));
        const F r = L::Div(L::Splat(1.0f), L::Sqrt(q));
        const typename L::M scaled = L::Less(L::Splat(0.0f), q);
        const PixelNormal<L> n = {L::Select(scaled, L::Mul(x, r), x), L::Select(scaled, L::Mul(y, r), y),
                                  L::Select(scaled, L::Mul(z, r), z)};
        F acc[3] = {L::Splat(0.0f), L::Splat(0.0f), L::Splat(0.0f)};
        for (int i = 0; i < LIGHT_COUNT; ++i) {
            const LightLanes<L>& light = lightLanes.light[i];
            const F c = LightDot<L>(n, light);
            const F c8 = Power8<L>(c);
            for (int k = 0; k < 3; ++k) {
                const F value = L::Add(L::Mul(c, light.diffuse[k]), L::Mul(c8, light.specular[k]));
                // Written so that a NaN value is dropped, as a comparison would drop it.
                acc[k] = L::Max(L::Min(L::Splat(255.0f), value), acc[k]);
            }
        }
        const typename L::I colour = L::OrI(L::OrI(L::Round(acc[0]), L::template ShiftLeft<8>(L::Round(acc[1]))),
                                            L::template ShiftLeft<16>(L::Round(acc[2])));
        L::Store(unitX + j, n.x);
        L::Store(unitY + j, n.y);
        L::Store(unitZ + j, n.z);
        L::StoreI(colours + j, colour);
    }
}

// The lane pack of the surface colours; the portable pack gives the same bits.
using FurLanes = BaselineLanes;

// Surface pixels go in blocks of eight: their lanes are formed pixel after pixel by repeated
// addition, their colours all at once, and then each is drawn in turn, since a strand point may
// land on a pixel later in the same row.
constexpr int FUR_BLOCK = 8;

struct FurPixel {
    const FurTargets& targets;

    // The surface pixel at (x, y), of depth z, unit normal n and texture position (u, v), and its
    // strand points.
    void operator()(int32_t x, int32_t y, float z, float nx, float ny, float nz, uint32_t colour, float u,
                    float v) const
    {
        const int32_t width = targets.width, height = targets.height;
        const size_t index = size_t(y) * size_t(width) + size_t(x);
        if (!(z < targets.depthBuffer[index])) return;
        targets.depthBuffer[index] = z;
        targets.frameBuffer[index] = colour;

        const uint8_t* strands = targets.furLayers + size_t(StrandCoordinate(u)) * 512 + size_t(StrandCoordinate(v));
        for (int k = 1; k <= STRAND_STEPS; ++k) {
            const uint32_t b = strands[size_t(k - 1) * FUR_LAYER_BYTES];
            if (b == 0) continue;
            const float reach = float(STRAND_STEP * k);
            const int32_t dx = RoundToInt32(reach * nx), dy = RoundToInt32(reach * ny);
            // A NaN normal rounds to INT32_MIN: far outside the view, and no overflow in the sum.
            if (dx < -width || dx > width || dy < -height || dy > height) continue;
            const int32_t sx = x + dx, sy = y + dy;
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
    float x, y, z;
    uint32_t colour;
    FurBlockColours<pixel_portable::Lanes>(&nx, &ny, &nz, 1, SplatLights<pixel_portable::Lanes>(lights), &x, &y, &z,
                                           &colour);
    return colour;
}

uint32_t FurSurfaceColourPacked(float nx, float ny, float nz, const PixelLight* lights)
{
    alignas(16) float in[3][FurLanes::WIDTH] = {{nx}, {ny}, {nz}}, out[3][FurLanes::WIDTH];
    alignas(16) uint32_t colours[FurLanes::WIDTH];
    FurBlockColours<FurLanes>(in[0], in[1], in[2], 1, SplatLights<FurLanes>(lights), out[0], out[1], out[2], colours);
    return colours[0];
}

void DrawFurTriangle(const FurCorner& a, const FurCorner& b, const FurCorner& c, RasterBand band,
                     const FurTargets& targets, const PixelLight* lights)
{
    auto vertex = [](const FurCorner& k) {
        return FurAttributes::Vertex{
            ScreenX(k.point), ScreenY(k.point), {{k.z, k.normal.x, k.normal.y, k.normal.z, k.u, k.v}}};
    };
    FurAttributes::Vertex p0 = vertex(a), p1 = vertex(b), p2 = vertex(c);
    SortByRow(p0, p1, p2);
    if (OutsideRows(p0.y, p1.y, p2.y, band.yMin, band.yMax) || OutsideColumns(p0.x, p1.x, p2.x, band.xMin, band.xMax))
        return;
    const RasterLimits limits{band.yMin, band.yMax < targets.height ? band.yMax : targets.height,
                              band.xMin > 0 ? band.xMin : 0, band.xMax < targets.width ? band.xMax : targets.width};
    if (limits.rowMin >= limits.rowMax || limits.columnMin >= limits.columnMax) return;
    const FurPixel pixel{targets};
    const PixelLightLanes<FurLanes> lightLanes = SplatLights<FurLanes>(lights);
    EdgeWalk<FurAttributes>(p0, p1, p2, limits,
                            [&](int32_t y, const SpanRange& range, const FurValues& left, const FurValues& right) {
                                const FurValues step = FurAttributes::SpanSteps(left, right, range.length);
                                FurValues at = FurAttributes::SpanStarts(left, step, range.skipped);
                                for (int32_t x0 = range.x1; x0 < range.x2; x0 += FUR_BLOCK) {
                                    const int n = range.x2 - x0 < FUR_BLOCK ? int(range.x2 - x0) : FUR_BLOCK;
                                    alignas(16) float lane[6][FUR_BLOCK] = {}, unit[3][FUR_BLOCK];
                                    alignas(16) uint32_t colour[FUR_BLOCK];
                                    for (int j = 0; j < n; ++j) {
                                        for (int k = 0; k < 6; ++k) lane[k][j] = at.lane[k];
                                        Advance(at, step);
                                    }
                                    FurBlockColours<FurLanes>(lane[FUR_NX], lane[FUR_NY], lane[FUR_NZ], FUR_BLOCK,
                                                              lightLanes, unit[0], unit[1], unit[2], colour);
                                    for (int j = 0; j < n; ++j)
                                        pixel(x0 + j, y, lane[FUR_Z][j], unit[0][j], unit[1][j], unit[2][j], colour[j],
                                              lane[FUR_U][j], lane[FUR_V][j]);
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
                        frame.lights.pixelLights);
    }
}
