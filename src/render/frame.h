// The steps of RenderFrame that the drawing modes, the benchmarks and the tests share.
#pragma once

#include <cstdint>

#include "raster/raster.h"
#include "render/render.h"
#include "scene/lanes.h"
#include "scene/lights.h"
#include "scene/scene.h"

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

// The colour of a face in the flat modes 1 and 10: the shading-map texel at row MapCoord(m.x),
// column MapCoord(m.y) of the corners' mean normal m, top byte 0xFF.
uint32_t FlatFaceColour(const Vec3f& na, const Vec3f& nb, const Vec3f& nc, const uint32_t* shadingMap);
// The colour of a vertex in the Gouraud modes 2, 6 and 9: the shading-map texel at row
// MapCoord(n.y), column MapCoord(n.x) of its normal. The two lookups are transposed on purpose.
uint32_t VertexShade(const Vec3f& n, const uint32_t* shadingMap);

// The environment coordinate of a normal: its x picks the column, its y the row.
TexCoord EnvironmentCoord(const Vec3f& n);
