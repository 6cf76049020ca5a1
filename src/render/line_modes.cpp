// The edge loops of the line modes 9, 11, 12 and 13, and the vertex loop of mode 14: the whole
// view, on the frame thread.
#include "render/line_modes.h"
#include "raster/raster.h"

namespace {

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

// An edge with an end outside the view is left out whole; these lines are not clipped.
template <class Draw>
void ForEachEdgeInView(const SceneMesh& mesh, const ViewTargets& view, Draw draw)
{
    const Vec3f* positions = mesh.viewVertices;
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        const int32_t i = mesh.edges[e].low, j = mesh.edges[e].high;
        const ScreenPoint p = ToScreenPoint(positions[i]), q = ToScreenPoint(positions[j]);
        if (InsideView(p, view) && InsideView(q, view)) draw(i, j, p, q);
    }
}

// Every edge with its ends' map coordinates, depth-tested against the integer depths.
template <class MapOf>
void DrawMapLines(const SceneMesh& mesh, const ViewTargets& view, const uint32_t* map, MapOf mapOf)
{
    const Vec3f* positions = mesh.viewVertices;
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        const int32_t i = mesh.edges[e].low, j = mesh.edges[e].high;
        TexturedLine(LineEnd(positions[i], mapOf(i)), LineEnd(positions[j], mapOf(j)), map, view.frameBuffer, depth,
                     view.width, view.height);
    }
}

}  // namespace

void DrawPlainLines(const FrameContext& frame, RasterBand)
{
    const ViewTargets& view = frame.targets;
    ForEachEdgeInView(frame.mesh, view, [&](int32_t, int32_t, ScreenPoint p, ScreenPoint q) {
        DrawLine(view.frameBuffer, view.width, ScreenX(p), ScreenY(p), ScreenX(q), ScreenY(q), PLAIN_LINE_COLOUR);
    });
}

void DrawShadedLines(const FrameContext& frame, RasterBand)
{
    const ViewTargets& view = frame.targets;
    const Vec3f* normals = frame.mesh.viewVertexNormals;
    ForEachEdgeInView(frame.mesh, view, [&](int32_t i, int32_t j, ScreenPoint p, ScreenPoint q) {
        ShadedLine({ScreenX(p), ScreenY(p)}, {ScreenX(q), ScreenY(q)},
                   LineColourOf(VertexShade(normals[i], frame.maps.shadingMap)),
                   LineColourOf(VertexShade(normals[j], frame.maps.shadingMap)), view.frameBuffer, view.width);
    });
}

void DrawEnvironmentLines(const FrameContext& frame, RasterBand)
{
    const Vec3f* normals = frame.mesh.viewVertexNormals;
    DrawMapLines(frame.mesh, frame.targets, frame.maps.environmentMap,
                 [&](int32_t i) { return EnvironmentCoord(normals[i]); });
}

void DrawTexturedLines(const FrameContext& frame, RasterBand)
{
    const TexCoord* tex = frame.mesh.texCoords;
    DrawMapLines(frame.mesh, frame.targets, frame.maps.texture, [&](int32_t i) { return tex[i]; });
}
