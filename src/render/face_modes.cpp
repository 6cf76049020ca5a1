// The face loops of the triangle modes 1 to 8 and 10: every face, in array order, handed to
// the mode's rasteriser with the corner attributes the mode reads.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "raster/raster.h"
#include "raster/triangle_setup.h"
#include "render/face_modes.h"
#include "scene/fill.h"
#include "scene/textures.h"

namespace {

// Texel indices of the face loop's own lookups wrap like the rasterisers' do, so a normal that
// strays past unit length (or a NaN from a broken file) never reads outside a map.
uint32_t MapTexel(const uint32_t* map, int32_t row, int32_t column) { return map[WrappedTexelIndex(row, column)]; }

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
    uint32_t index;  // the face's place in the face list
};

// The early skip of every band rasteriser, taken before anything of the face is formed: every
// corner above the band, or every corner at or below its end; and the faces of which the walk
// draws no row. The rasteriser would draw nothing of them, so the picture is the same; the work
// of forming them is saved.
bool OutsideBandRows(const FaceHandOver& h, RasterBand band)
{
    const int32_t ya = ScreenY(h.a.point), yb = ScreenY(h.b.point), yc = ScreenY(h.c.point);
    return OutsideRows(ya, yb, yc, band.yMin, band.yMax) || DrawsNoRow(ya, yb, yc);
}

// The bin of a band, or -1 when the band is not one the faces were binned to.
int BinOf(const FaceBins& bins, RasterBand band)
{
    if (band.yMin < 0 || band.yMin >= bins.height) return -1;
    const int b = RowBandOf(band.yMin, bins.bandCount, bins.height);
    const RasterBand binned = RowBand(b, bins.bandCount, bins.width, bins.height);
    return binned.yMin == band.yMin && binned.yMax == band.yMax ? b : -1;
}

// The faces binned to the band, in array order, run by run to visitRun(records, count) or one by
// one to visit(record); false (and nothing visited) where the frame's faces were not binned to
// this band, or not with what `carries` names.
template <class Record, class VisitRun>
bool ForEachBinnedRun(const FrameContext& frame, RasterBand band, FaceBinning carries, VisitRun visitRun)
{
    if (frame.bins == nullptr || frame.bins->carries != carries) return false;
    const FaceBins& bins = *frame.bins;
    const int b = BinOf(bins, band);
    if (b < 0) return false;
    for (int p = 0; p < bins.parts; ++p) visitRun(BinnedRun<Record>(bins, p, b), bins.count[p][b]);
    return true;
}
template <class Record, class Visit>
bool ForEachBinnedFace(const FrameContext& frame, RasterBand band, FaceBinning carries, Visit visit)
{
    return ForEachBinnedRun<Record>(frame, band, carries, [&](const Record* run, uint32_t count) RASTER_INLINE_LAMBDA {
        for (uint32_t j = 0; j < count; ++j) visit(run[j]);
    });
}

FaceHandOver HandOverOf(const BinnedFace& binned)
{
    return {{binned.points[0], binned.depths[0], 0.0f},
            {binned.points[1], binned.depths[1], 0.0f},
            {binned.points[2], binned.depths[2], 0.0f}};
}

// Every face in array order with its hand-over corners and its three view normals, gathered
// from the frame's per-vertex hand-over. Only faces that draw no row of the band are passed
// over (whole-view draws take every face), by the faces' bins where the frame binned them;
// back faces, faces outside the view and degenerate faces are the rasterisers'.
enum FaceBandTest { EVERY_FACE, FACES_IN_BAND_ROWS };
template <FaceBandTest Test, class Draw>
void ForEachFace(const FrameContext& frame, RasterBand band, Draw draw)
{
    const SceneMesh& mesh = frame.mesh;
    const CornerHandOver* corners = frame.handOver.corners;
    const Vec3f* normals = mesh.viewVertexNormals;
    auto gather = [&](uint32_t f) {
        const Face& face = mesh.faces[f];
        return FaceHandOver{corners[face.a], corners[face.b], corners[face.c]};
    };
    auto visit = [&](uint32_t f, const FaceHandOver& h) {
        const Face& face = mesh.faces[f];
        draw(face, FaceCorners{h, normals[face.a], normals[face.b], normals[face.c], f});
    };
    if (Test == FACES_IN_BAND_ROWS &&
        ForEachBinnedFace<BinnedFace>(frame, band, BIN_FACES, [&](const BinnedFace& binned) RASTER_INLINE_LAMBDA {
            visit(binned.face, HandOverOf(binned));
        }))
        return;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const FaceHandOver h = gather(f);
        if (Test == FACES_IN_BAND_ROWS && OutsideBandRows(h, band)) continue;
        visit(f, h);
    }
}

// The Gouraud colour of a corner: the ShadingMap texel of its normal (the hand-over's value),
// channel by channel.
ShadedCorner ShadedCornerOf(const CornerHandOver& corner, uint32_t texel)
{
    return {uint16_t(texel & 0xFF), uint16_t((texel >> 8) & 0xFF), uint16_t((texel >> 16) & 0xFF), corner.depth};
}

// The environment coordinate of a normal, as the hand-over formed it.
TexCoord EnvironmentOf(uint32_t value) { return {int16_t(value & 0xFFFF), int16_t(value >> 16)}; }

// The corners of the bump and double-texture modes: the vertex's texture coordinate and its
// normal's environment coordinate.
struct MapFace {
    MapCorner a, b, c;
};
MapFace MapFaceOf(const Face& face, const FaceCorners& f, const TexCoord* tex, const uint32_t* values)
{
    auto corner = [&](const CornerHandOver& h, int32_t vertex) {
        return MapCorner{h.point, tex[vertex], EnvironmentOf(values[vertex]), h.depth};
    };
    return {corner(f.h.a, face.a), corner(f.h.b, face.b), corner(f.h.c, face.c)};
}

}  // namespace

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

TexCoord EnvironmentCoord(const Vec3f& n) { return {int16_t(MapCoord(n.x)), int16_t(MapCoord(n.y))}; }

namespace {

// Two 16-bit fields that share a word of a record, the first in the low half.
constexpr uint32_t TwoHalves(int16_t low, int16_t high)
{
    static_assert(std::endian::native == std::endian::little, "a record's words hold their halves low first");
    return uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16;
}

// What a binned face carries, formed once per face by carry(face, f) and put into the words of
// its record from its carried word on by Put.
struct CarryPlace {
    uint32_t operator()(const Face&, uint32_t f) const { return f; }
    static void Put(uint32_t* carried, uint32_t f) { carried[0] = f; }
};
struct CarryFlatColour {
    const FrameContext& frame;
    uint32_t operator()(const Face& face, uint32_t) const
    {
        const Vec3f* normals = frame.mesh.viewVertexNormals;
        return FlatFaceColour(normals[face.a], normals[face.b], normals[face.c], frame.maps.shadingMap);
    }
    static void Put(uint32_t* carried, uint32_t colour) { carried[0] = colour; }
};
struct CarryVertexValues {
    const uint32_t* values;
    struct Values {
        uint32_t a, b, c;
    };
    Values operator()(const Face& face, uint32_t) const { return {values[face.a], values[face.b], values[face.c]}; }
    static void Put(uint32_t* carried, const Values& v)
    {
        carried[0] = v.a;
        carried[1] = v.b;
        carried[2] = v.c;
    }
};

// BinFaces with the records of the bins' kind.
template <class Record, class Carry>
void BinFacesAs(const FrameContext& frame, FaceBins& bins, int part, uint32_t begin, uint32_t end, Carry carry)
{
    const SceneMesh& mesh = frame.mesh;
    const CornerHandOver* corners = frame.handOver.corners;
    const int bands = bins.bandCount;
    Record* runs[MAX_ROW_BANDS];
    uint32_t count[MAX_ROW_BANDS], room[MAX_ROW_BANDS];
    for (int b = 0; b < bands; ++b) {
        runs[b] = BinnedRun<Record>(bins, part, b);
        room[b] = bins.room[part][b];
        count[b] = 0;
    }
    const int32_t height = bins.height;
    constexpr uint32_t RECORD_WORDS = sizeof(Record) / 4, CARRIED_WORD = offsetof(Record, spare) / 4 + 1;
    static_assert(sizeof(Record) % 4 == 0 && offsetof(Record, depths) == 12 && offsetof(Record, spare) == 18);
    for (uint32_t f = begin; f < end; ++f) {
        const Face& face = mesh.faces[f];
        const CornerHandOver &a = corners[face.a], &b = corners[face.b], &c = corners[face.c];
        const int32_t ya = ScreenY(a.point), yb = ScreenY(b.point), yc = ScreenY(c.point);
        // Rows lo .. hi - 1 at most are drawn, and none of a face that draws no row at all.
        const int32_t lo = std::min(std::min(ya, yb), yc), hi = std::max(std::max(ya, yb), yc);
        if (hi <= 0 || lo >= height || DrawsNoRow(ya, yb, yc)) continue;
        const int first = bins.bandOfRow[std::max(lo, 0)], last = bins.bandOfRow[std::min(hi - 1, height - 1)];
        // The record's words as its fields lie in memory, formed in registers: a record put
        // together field by field and read back as words would stall on every narrower field.
        uint32_t words[RECORD_WORDS];
        words[0] = a.point;
        words[1] = b.point;
        words[2] = c.point;
        words[3] = TwoHalves(a.depth, b.depth);
        words[4] = TwoHalves(c.depth, 0);
        Carry::Put(words + CARRIED_WORD, carry(face, f));
        for (int k = first; k <= last; ++k) {
            // The bins of a large mesh are far larger than the caches and are read only once
            // every range is binned, so their records go out to memory word by word without
            // their lines being read first.
            if (count[k] < room[k]) StreamWords(&runs[k][count[k]], words, RECORD_WORDS);
            ++count[k];
        }
    }
    StreamedWordsDone();
    bool overflow = false;
    for (int b = 0; b < bands; ++b) {
        bins.count[part][b] = count[b];
        overflow = overflow || count[b] > room[b];
    }
    bins.overflow[part] = overflow;
}

}  // namespace

void BinFaces(const FrameContext& frame, FaceBins& bins, int part, uint32_t begin, uint32_t end)
{
    switch (bins.carries) {
    case BIN_FACES_FLAT_COLOURS:
        BinFacesAs<BinnedFlatFace>(frame, bins, part, begin, end, CarryFlatColour{frame});
        break;
    case BIN_FACES_VERTEX_VALUES:
        BinFacesAs<BinnedShadedFace>(frame, bins, part, begin, end, CarryVertexValues{frame.handOver.values});
        break;
    default: BinFacesAs<BinnedFace>(frame, bins, part, begin, end, CarryPlace{}); break;
    }
}

void DrawFlatFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    // The binned faces carry the colour the binning formed.
    if (ForEachBinnedRun<BinnedFlatFace>(frame, band, BIN_FACES_FLAT_COLOURS,
                                         [&](const BinnedFlatFace* run, uint32_t count) {
                                             FlatTriangles(run, count, band, view.frameBuffer, depth, view.width);
                                         }))
        return;
    ForEachFace<FACES_IN_BAND_ROWS>(frame, band, [&](const Face&, const FaceCorners& f) {
        FlatTriangle(f.h.a.point, f.h.b.point, f.h.c.point, f.h.a.depth, f.h.b.depth, f.h.c.depth,
                     FlatFaceColour(f.na, f.nb, f.nc, frame.maps.shadingMap), band, view.frameBuffer, depth,
                     view.width);
    });
}

void DrawFlatFloatDepthFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    ForEachFace<EVERY_FACE>(frame, band, [&](const Face&, const FaceCorners& f) {
        FlatTriangleFloatDepth(f.h.a.point, f.h.b.point, f.h.c.point, f.h.a.floatDepth, f.h.b.floatDepth,
                               f.h.c.floatDepth, FlatFaceColour(f.na, f.nb, f.nc, frame.maps.shadingMap), view.width,
                               view.height, view.frameBuffer, reinterpret_cast<float*>(view.depthBuffer));
    });
}

namespace {

// The Gouraud faces with the hand-over's per-vertex colours, their corners handed over a, b, c or,
// in the shadow mode, c, b, a.
template <CornerOrder Order>
void DrawShadedFaces(const FrameContext& frame, RasterBand band)
{
    const uint32_t* values = frame.handOver.values;
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    // The binned faces carry their corners' values, and go to the rasteriser run by run.
    if (ForEachBinnedRun<BinnedShadedFace>(
            frame, band, BIN_FACES_VERTEX_VALUES, [&](const BinnedShadedFace* run, uint32_t count) {
                GouraudTriangles(run, count, Order, band, view.frameBuffer, depth, view.width);
            }))
        return;
    ForEachFace<FACES_IN_BAND_ROWS>(frame, band, [&](const Face& face, const FaceCorners& f) {
        const ShadedCorner a = ShadedCornerOf(f.h.a, values[face.a]), b = ShadedCornerOf(f.h.b, values[face.b]),
                           c = ShadedCornerOf(f.h.c, values[face.c]);
        if (Order == CornerOrder::ABC)
            GouraudTriangle(f.h.a.point, f.h.b.point, f.h.c.point, a, b, c, band, view.frameBuffer, depth, view.width);
        else
            GouraudTriangle(f.h.c.point, f.h.b.point, f.h.a.point, c, b, a, band, view.frameBuffer, depth, view.width);
    });
}

}  // namespace

void DrawGouraudFaces(const FrameContext& frame, RasterBand band) { DrawShadedFaces<CornerOrder::ABC>(frame, band); }

void DrawSpotFaces(const FrameContext& frame, RasterBand band) { DrawShadedFaces<CornerOrder::CBA>(frame, band); }

// What the map modes' face loops read besides the faces: the frame's picture and integer depths,
// the texture coordinates and the per-vertex values of the hand-over.
struct FaceLoopInputs {
    explicit FaceLoopInputs(const FrameContext& f)
        : frame(f.targets.frameBuffer),
          depth(reinterpret_cast<int32_t*>(f.targets.depthBuffer)),
          width(f.targets.width),
          tex(f.mesh.texCoords),
          values(f.handOver.values)
    {
    }
    uint32_t* frame;
    int32_t* depth;
    int width;
    const TexCoord* tex;
    const uint32_t* values;
};

// Modes 3 and 5 share the mapped rasteriser: the normals' environment coordinates, or the
// texture coordinates on the texture's edge.
void DrawEnvironmentFaces(const FrameContext& frame, RasterBand band)
{
    const FaceLoopInputs in(frame);
    ForEachFace<FACES_IN_BAND_ROWS>(frame, band, [&](const Face& face, const FaceCorners& f) {
        MappedTriangle(f.h.a.point, f.h.b.point, f.h.c.point, EnvironmentOf(in.values[face.a]),
                       EnvironmentOf(in.values[face.b]), EnvironmentOf(in.values[face.c]), f.h.a.depth, f.h.b.depth,
                       f.h.c.depth, band, frame.maps.environmentMap, in.frame, in.depth, in.width);
    });
}

void DrawTextureFaces(const FrameContext& frame, RasterBand band)
{
    const FaceLoopInputs in(frame);
    ForEachFace<FACES_IN_BAND_ROWS>(frame, band, [&](const Face& face, const FaceCorners& f) {
        MappedTriangle(f.h.a.point, f.h.b.point, f.h.c.point, OnTextureEdge(in.tex[face.a]),
                       OnTextureEdge(in.tex[face.b]), OnTextureEdge(in.tex[face.c]), f.h.a.depth, f.h.b.depth,
                       f.h.c.depth, band, frame.maps.texture, in.frame, in.depth, in.width);
    });
}

void DrawBumpFaces(const FrameContext& frame, RasterBand band)
{
    const FaceLoopInputs in(frame);
    ForEachFace<FACES_IN_BAND_ROWS>(frame, band, [&](const Face& face, const FaceCorners& f) {
        const MapFace m = MapFaceOf(face, f, in.tex, in.values);
        BumpTriangle(m.a, m.b, m.c, band, frame.maps.bumpMap, frame.maps.environmentMap, in.frame, in.depth, in.width);
    });
}

void DrawGouraudTextureFaces(const FrameContext& frame, RasterBand band)
{
    const FaceLoopInputs in(frame);
    ForEachFace<FACES_IN_BAND_ROWS>(frame, band, [&](const Face& face, const FaceCorners& f) {
        auto corner = [&](const CornerHandOver& h, int32_t vertex) {
            const ShadedCorner c = ShadedCornerOf(h, in.values[vertex]);
            return ShadedTextureCorner{h.point, c.blue, c.green, c.red, h.depth, in.tex[vertex]};
        };
        GouraudTextureTriangle(corner(f.h.a, face.a), corner(f.h.b, face.b), corner(f.h.c, face.c), band,
                               frame.maps.texture, in.frame, in.depth, in.width);
    });
}

void DrawDoubleTextureFaces(const FrameContext& frame, RasterBand band)
{
    const FaceLoopInputs in(frame);
    ForEachFace<FACES_IN_BAND_ROWS>(frame, band, [&](const Face& face, const FaceCorners& f) {
        const MapFace m = MapFaceOf(face, f, in.tex, in.values);
        DoubleTextureTriangle(m.a, m.b, m.c, band, frame.maps.environmentMap, frame.maps.texture, in.frame, in.depth,
                              in.width);
    });
}

void DrawBumpTextureFaces(const FrameContext& frame, RasterBand band)
{
    const FaceLoopInputs in(frame);
    ForEachFace<FACES_IN_BAND_ROWS>(frame, band, [&](const Face& face, const FaceCorners& f) {
        // The Texture is read with its own copy of the same texture coordinates.
        const MapFace m = MapFaceOf(face, f, in.tex, in.values);
        BumpTextureTriangle(m.a, m.b, m.c, in.tex[face.a], in.tex[face.b], in.tex[face.c], band, frame.maps.bumpMap,
                            frame.maps.environmentMap, frame.maps.texture, in.frame, in.depth, in.width);
    });
}
