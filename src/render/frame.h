// The steps of RenderFrame that the drawing modes, the benchmarks and the tests share.
#pragma once

#include <cstdint>

#include "render/render.h"
#include "scene/lanes.h"
#include "scene/scene.h"

// The RenderModes the frame pipeline itself tells apart.
enum RenderModeNumber {
    MODE_SHADOW = 0,
    MODE_FLAT_FLOAT_DEPTH = 10,
    MODE_PLAIN_LINES = 13,
    MODE_NODES = 14,
    MODE_PHONG = 15,
    MODE_WEIGHTED_TRANSPARENCY = 19,
    MODE_DEPTH_PEELING = 20,
    MODE_FUR = 21,
};

constexpr uint32_t NODE_COLOUR = 0x00FFFFFF;

// The depth every pixel starts a frame with, as the bits of the DepthBuffer word: the float far
// value for the float-depth modes 9, 10 and 13 to 21, the fixed-point one for the others.
uint32_t DepthClearValue(int mode);
// How many DepthBuffer words the mode clears: four per pixel for weighted transparency.
uint32_t DepthClearWords(int mode, uint32_t pixelCount);
// The band of RenderWorker `worker` in a view of width x height: half-height rows in modes 0 to
// 8, quadrants in modes 15 to 19, the whole view otherwise.
RasterBand WorkerBand(int mode, int worker, uint16_t width, uint16_t height);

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

// viewVertex must be an element of a mesh array: it is read as four lanes.
inline CornerHandOver FormCorner(const Vec3f& viewVertex)
{
    lanes::Vec4 v = lanes::Load(viewVertex);
    return {lanes::PackRoundedXY(v), int16_t(uint32_t(lanes::RoundLaneZ(v)) & 0xFFFF), viewVertex.z};
}
inline FaceHandOver FormFace(const Vec3f* viewVertices, const Face& face)
{
    return {FormCorner(viewVertices[face.a]), FormCorner(viewVertices[face.b]), FormCorner(viewVertices[face.c])};
}

// viewVertices = viewMatrix * vertices, with viewMatrix = zoomScale * rotationMatrix; an appended
// object's vertices use addedObjectScale / 200 times that, which stays in view.viewMatrix.
void TransformVertices(SceneMesh& mesh, ViewTransform& view);
// viewVertexNormals = R * vertexNormals, and the face normals too when they are drawn.
void RotateNormals(SceneMesh& mesh, const float rotation[9], bool withFaceNormals);
// Moves viewVertices from view space to screen positions: the view centre, shifted by the
// added-object offset for the appended vertices.
void AddScreenCentre(SceneMesh& mesh, const ViewTransform& view);

// Mode 14: every vertex rounded to its pixel, set white where it lies inside the view.
void DrawNodes(const Vec3f* viewVertices, uint32_t count, uint32_t* frameBuffer, uint32_t width, uint32_t height);
