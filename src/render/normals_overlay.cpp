// The drawn normals: a cyan line of 30 pixels per unit along every face or vertex normal of the view.
#include "raster/raster.h"
#include "render/view_effects.h"

namespace {

// Both rounded ends must keep 4 pixels clear of the view's left and top edges and stay within
// 4 of its right and bottom edges; a normal that comes closer is left out whole.
bool Inside(int32_t x, int32_t y, int width, int height) { return x > 4 && x <= width - 4 && y > 4 && y <= height - 4; }

void NormalLine(const Vec3f& from, const Vec3f& to, uint32_t* frameBuffer, int width, int height)
{
    const int32_t x1 = RoundToInt32(from.x), y1 = RoundToInt32(from.y);
    const int32_t x2 = RoundToInt32(to.x), y2 = RoundToInt32(to.y);
    if (Inside(x1, y1, width, height) && Inside(x2, y2, width, height))
        DrawLine(frameBuffer, width, x1, y1, x2, y2, NORMAL_COLOUR);
}

Vec3f Tip(const Vec3f& p, const Vec3f& n)
{
    return {p.x + NORMAL_LENGTH * n.x, p.y + NORMAL_LENGTH * n.y, p.z + NORMAL_LENGTH * n.z};
}

}  // namespace

void DrawFaceNormals(const SceneMesh& mesh, uint32_t* frameBuffer, int width, int height)
{
    const Vec3f* p = mesh.viewVertices;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        const Vec3f& a = p[face.a];
        const Vec3f& b = p[face.b];
        const Vec3f& c = p[face.c];
        const Vec3f centroid = {((a.x + b.x) + c.x) / 3.0f, ((a.y + b.y) + c.y) / 3.0f, ((a.z + b.z) + c.z) / 3.0f};
        NormalLine(centroid, Tip(centroid, mesh.viewFaceNormals[f]), frameBuffer, width, height);
    }
}

void DrawVertexNormals(const SceneMesh& mesh, uint32_t* frameBuffer, int width, int height)
{
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vec3f& p = mesh.viewVertices[i];
        NormalLine(Tip(p, mesh.viewVertexNormals[i]), p, frameBuffer, width, height);
    }
}

void DrawNormalsOverlay(const SceneMesh& mesh, int option, uint32_t* frameBuffer, int width, int height)
{
    if (mesh.viewVertices == nullptr) return;
    if (option == DRAW_NORMALS_FACES) DrawFaceNormals(mesh, frameBuffer, width, height);
    if (option == DRAW_NORMALS_VERTICES) DrawVertexNormals(mesh, frameBuffer, width, height);
}
