// The face loops of the triangle modes 1 to 8 and 10: every face, in array order, handed to
// the mode's rasteriser with the corner attributes the mode reads.
#include "raster/raster.h"
#include "render/modes.h"
#include "scene/lights.h"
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

void DrawFlatFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    ForEachFace(frame.mesh, [&](const Face&, const FaceCorners& f) {
        FlatTriangle(f.h.a.point, f.h.b.point, f.h.c.point, f.h.a.depth, f.h.b.depth, f.h.c.depth,
                     FlatFaceColour(f.na, f.nb, f.nc, ShadingMap), band, view.frameBuffer, depth, view.width);
    });
}

void DrawFlatFloatDepthFaces(const FrameContext& frame, RasterBand)
{
    const ViewTargets& view = frame.targets;
    ForEachFace(frame.mesh, [&](const Face&, const FaceCorners& f) {
        FlatTriangleFloatDepth(f.h.a.point, f.h.b.point, f.h.c.point, f.h.a.floatDepth, f.h.b.floatDepth,
                               f.h.c.floatDepth, FlatFaceColour(f.na, f.nb, f.nc, ShadingMap), view.width,
                               view.height, view.frameBuffer, reinterpret_cast<float*>(view.depthBuffer));
    });
}

void DrawGouraudFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    ForEachFace(frame.mesh, [&](const Face&, const FaceCorners& f) {
        GouraudTriangle(f.h.a.point, f.h.b.point, f.h.c.point, ShadedCornerOf(f.h.a, f.na),
                        ShadedCornerOf(f.h.b, f.nb), ShadedCornerOf(f.h.c, f.nc), band, view.frameBuffer, depth,
                        view.width);
    });
}

// Modes 3 and 5 share the mapped rasteriser: the normals' environment coordinates, or the
// texture coordinates on the texture's edge.
void DrawEnvironmentFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    ForEachFace(frame.mesh, [&](const Face&, const FaceCorners& f) {
        MappedTriangle(f.h.a.point, f.h.b.point, f.h.c.point, EnvironmentCoord(f.na), EnvironmentCoord(f.nb),
                       EnvironmentCoord(f.nc), f.h.a.depth, f.h.b.depth, f.h.c.depth, band, EnvironmentMap,
                       view.frameBuffer, depth, view.width);
    });
}

void DrawTextureFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    const TexCoord* tex = frame.mesh.texCoords;
    ForEachFace(frame.mesh, [&](const Face& face, const FaceCorners& f) {
        MappedTriangle(f.h.a.point, f.h.b.point, f.h.c.point, OnTextureEdge(tex[face.a]), OnTextureEdge(tex[face.b]),
                       OnTextureEdge(tex[face.c]), f.h.a.depth, f.h.b.depth, f.h.c.depth, band, Texture,
                       view.frameBuffer, depth, view.width);
    });
}

void DrawBumpFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    const TexCoord* tex = frame.mesh.texCoords;
    ForEachFace(frame.mesh, [&](const Face& face, const FaceCorners& f) {
        const MapFace m = MapFaceOf(face, f, tex);
        BumpTriangle(m.a, m.b, m.c, band, BumpMap, EnvironmentMap, view.frameBuffer, depth, view.width);
    });
}

void DrawGouraudTextureFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    const TexCoord* tex = frame.mesh.texCoords;
    ForEachFace(frame.mesh, [&](const Face& face, const FaceCorners& f) {
        auto corner = [&](const CornerHandOver& h, const Vec3f& n, TexCoord t) {
            const ShadedCorner c = ShadedCornerOf(h, n);
            return ShadedTextureCorner{h.point, c.blue, c.green, c.red, h.depth, t};
        };
        GouraudTextureTriangle(corner(f.h.a, f.na, tex[face.a]), corner(f.h.b, f.nb, tex[face.b]),
                               corner(f.h.c, f.nc, tex[face.c]), band, Texture, view.frameBuffer, depth, view.width);
    });
}

void DrawDoubleTextureFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    const TexCoord* tex = frame.mesh.texCoords;
    ForEachFace(frame.mesh, [&](const Face& face, const FaceCorners& f) {
        const MapFace m = MapFaceOf(face, f, tex);
        DoubleTextureTriangle(m.a, m.b, m.c, band, EnvironmentMap, Texture, view.frameBuffer, depth, view.width);
    });
}

void DrawBumpTextureFaces(const FrameContext& frame, RasterBand band)
{
    const ViewTargets& view = frame.targets;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    const TexCoord* tex = frame.mesh.texCoords;
    ForEachFace(frame.mesh, [&](const Face& face, const FaceCorners& f) {
        // The Texture is read with its own copy of the same texture coordinates.
        const MapFace m = MapFaceOf(face, f, tex);
        BumpTextureTriangle(m.a, m.b, m.c, tex[face.a], tex[face.b], tex[face.c], band, BumpMap, EnvironmentMap,
                            Texture, view.frameBuffer, depth, view.width);
    });
}
