// The mesh editor's drag in the frame: the selected element drawn where the mouse has taken it.
#include "render/view_effects.h"

namespace {

void Shift(SceneMesh& mesh, int32_t vertex, float dx, float dy)
{
    if (vertex < 0 || uint32_t(vertex) >= mesh.vertexCount) return;
    Vec3f& p = mesh.viewVertices[vertex];
    p.x = p.x + dx;
    p.y = p.y + dy;
}

}  // namespace

void ApplyEditDrag(SceneMesh& mesh, const EditDrag& drag)
{
    const float dx = float(drag.dx), dy = float(drag.dy);
    if (drag.vertex != 0) Shift(mesh, int32_t(drag.vertex - 1), dx, dy);
    if (drag.face != 0 && drag.face <= mesh.faceCount) {
        const Face& face = mesh.faces[drag.face - 1];
        Shift(mesh, face.a, dx, dy);
        Shift(mesh, face.b, dx, dy);
        Shift(mesh, face.c, dx, dy);
    }
    if (drag.edge != 0 && drag.edge <= mesh.edgeCount) {
        const Edge& edge = mesh.edges[drag.edge - 1];
        Shift(mesh, edge.low, dx, dy);
        Shift(mesh, edge.high, dx, dy);
    }
}
