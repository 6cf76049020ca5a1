// The steps of RenderFrame that the drawing modes, the benchmarks and the tests share.
#pragma once

#include <cstdint>

#include "raster/raster.h"
#include "render/render.h"
#include "scene/lanes.h"
#include "scene/lights.h"
#include "scene/scene.h"

constexpr uint32_t NODE_COLOUR = 0x00FFFFFF;

// One triangle corner as a rasteriser receives it: the ScreenPoint, the integer depth (the low
// 16 bits of the rounded z, not saturated) and the float depth.
struct CornerHandOver {
    ScreenPoint point;
    int16_t depth;
    float floatDepth;
};
struct FaceHandOver {
    CornerHandOver a, b, c;
};

// The corner of a screen position held in four lanes.
inline CornerHandOver FormCorner(lanes::Vec4 v)
{
    return {lanes::PackRoundedXY(v), int16_t(uint32_t(lanes::RoundLaneZ(v)) & 0xFFFF), lanes::Lane(v, 2)};
}
// viewVertex must be an element of a mesh array: it is read as four lanes.
inline CornerHandOver FormCorner(const Vec3f& viewVertex) { return FormCorner(lanes::Load(viewVertex)); }
inline FaceHandOver FormFace(const Vec3f* viewVertices, const Face& face)
{
    return {FormCorner(viewVertices[face.a]), FormCorner(viewVertices[face.b]), FormCorner(viewVertices[face.c])};
}

// viewVertices = viewMatrix * vertices, with viewMatrix = zoomScale * rotationMatrix; an appended
// object's vertices use addedObjectScale / 200 times that, which stays in view.viewMatrix.
void TransformVertices(SceneMesh& mesh, ViewTransform& view, const ControlNet* controlNet = nullptr);
// viewVertexNormals = R * vertexNormals, and the face normals too when they are drawn.
void RotateNormals(SceneMesh& mesh, const float rotation[9], bool withFaceNormals);

// The view's picture and depth as the face and edge loops draw into them; the depth words are
// 32-bit integers or floats by the mode.
struct ViewTargets {
    uint32_t* frameBuffer;
    uint32_t* depthBuffer;
    uint16_t width, height;
};

constexpr uint32_t PLAIN_LINE_COLOUR = 0x0000FF00;

// The colour of a face in the flat modes 1 and 10: the shading-map texel at row MapCoord(m.x),
// column MapCoord(m.y) of the corners' mean normal m, top byte 0xFF.
uint32_t FlatFaceColour(const Vec3f& na, const Vec3f& nb, const Vec3f& nc, const uint32_t* shadingMap);
// The colour of a vertex in the Gouraud modes 2, 6 and 9: the shading-map texel at row
// MapCoord(n.y), column MapCoord(n.x) of its normal. The two lookups are transposed on purpose.
uint32_t VertexShade(const Vec3f& n, const uint32_t* shadingMap);

// The environment coordinate of a normal: its x picks the column, its y the row.
TexCoord EnvironmentCoord(const Vec3f& n);

// Mode 14: every vertex rounded to its pixel, set white where it lies inside the view.
void DrawNodes(const Vec3f* viewVertices, uint32_t count, uint32_t* frameBuffer, uint32_t width, uint32_t height);

// ---- The shadow mode ----

constexpr uint32_t SHADOW_DARKEN = 0xFFAFAFAF;  // subtracted byte by byte from a shadowed pixel
constexpr int16_t BACKDROP_DEPTH = 5500;

// The two textured triangles behind everything, rows 1 .. H - 1 and columns 1 .. W - 1, at
// BACKDROP_DEPTH, inside the band's rows; u runs down the view and v across it.
void DrawBackdrop(const ViewTargets& view, const uint32_t* texture, RasterBand band);
// A corner's shadow on the backdrop, from its view position v before the centre is added:
// t*v + (P.v)*d with d the unit direction from the spot and P the main light direction, formed
// through the rows of the 4x4 shadow matrix, rounded and moved by the centre.
ScreenPoint ShadowPoint(const Vec3f& v, const float spot[4], const float light[4], int32_t centreX, int32_t centreY);
// A vertex's colour in the spot light, from its screen position: the constant, diffuse and
// highlight colours of the light, red from its second values, green from its first, blue from
// its third; packed as a ShadingMap texel, blue in the low byte, then green, then red.
uint32_t SpotColour(const Vec3f& screenPosition, const Vec3f& normal, const ShadeLight& light, const float spot[4]);

// ---- The fur mode ----

constexpr int STRAND_STEP = 4;  // pixels of displacement per strand step along the unit normal
constexpr int STRAND_STEPS = 7;  // strand step k reads the k-th layer in memory order
constexpr int FUR_STRAND_EDGE = 512;  // the largest row or column a strand read takes

// One corner of a fur triangle: ScreenPoint, float depth, view normal and texture position.
struct FurCorner {
    ScreenPoint point;
    float z;
    Vec3f normal;
    float u, v;
};
// The picture, its float depths and the strand layers, the view width x height.
struct FurTargets {
    uint32_t* frameBuffer;
    float* depthBuffer;
    const uint8_t* furLayers;
    int32_t width, height;
};
// The lit colour of a surface pixel of unit normal n: per light c * diffuse + c^8 * specular,
// each lane at most 255, the lanes' maximum with 0, rounded; top byte 0.
uint32_t FurSurfaceColour(float nx, float ny, float nz, const PixelLight* lights);
// The same on the lane pack the fur rasteriser draws with; the same bits.
uint32_t FurSurfaceColourPacked(float nx, float ny, float nz, const PixelLight* lights);
// The float walk with normal, depth and texture position, steps by the fast reciprocal: each
// nearer surface pixel gets its depth and lit colour, then strand step k = 1 .. 7 with a non-zero
// byte b in layer k - 1 at row u, column v puts b << 5 at the pixel 4k * n away where that is
// inside the view and nearer.
void DrawFurTriangle(const FurCorner& a, const FurCorner& b, const FurCorner& c, RasterBand band,
                     const FurTargets& targets, const PixelLight* lights);
