// The mesh editor: handles on vertices, faces or edges, the pick of a press and the drop that writes positions back.
#include <cmath>
#include <cstddef>

#include "modelling/modelling.h"
#include "raster/handle.h"
#include "scene/lanes.h"

namespace {

// Handle bounds on the rounded point: vertices and faces keep 4 pixels clear of every edge of
// the view, edges 5 on the left and top.
bool InsideHandleBounds(int32_t x, int32_t y, int low, int width, int height)
{
    return x > low && x < width - 4 && y > low && y < height - 4;
}

void HandleAt(const Vec3f& p, uint32_t index, int low, const HandleTarget& picture)
{
    const int32_t x = RoundToInt32(p.x), y = RoundToInt32(p.y);
    if (InsideHandleBounds(x, y, low, picture.width, picture.height))
        DrawPickHandle(picture.frameBuffer, picture.pickMap, picture.width, x, y, PickValueOf(index));
}

// The PickMap value under view position (x, y), 0 outside the view.
uint32_t PickValueAt(const uint32_t* pickMap, int width, int height, int16_t x, int16_t y)
{
    if (x < 0 || x >= width || y < 0 || y >= height) return 0;
    return pickMap[size_t(y) * size_t(width) + size_t(x)];
}

bool MoveToViewPosition(const EditTarget& target, int32_t vertex, const ViewPlane& view)
{
    if (vertex < 0 || uint32_t(vertex) >= target.count) return false;
    return ViewToObject(view, target.viewPositions[vertex], &target.positions[vertex]);
}

}  // namespace

Vec3f ObjectToView(const ViewPlane& view, const Vec3f& p)
{
    const lanes::Vec4 v = lanes::Transform(lanes::LoadMatrix(view.viewMatrix), lanes::FromVec3(p));
    const int32_t* c = view.screenCentre;
    return {lanes::Lane(v, 0) + float(c[0]), lanes::Lane(v, 1) + float(c[1]), lanes::Lane(v, 2) + float(c[2])};
}

bool ViewToObject(const ViewPlane& view, const Vec3f& p, Vec3f* out)
{
    float inverse[9];
    Mat3Inverse(view.viewMatrix, inverse);
    // The inverse of a singular matrix comes back as zeros; a nearly singular one may overflow.
    bool anyNonZero = false;
    for (float e : inverse) {
        if (!std::isfinite(e)) return false;
        anyNonZero = anyNonZero || e != 0.0f;
    }
    if (!anyNonZero) return false;
    const int32_t* c = view.screenCentre;
    const Vec3f q = {p.x - float(c[0]), p.y - float(c[1]), p.z - float(c[2])};
    const lanes::Vec4 v = lanes::Transform(lanes::LoadMatrix(inverse), lanes::FromVec3(q));
    *out = {lanes::Lane(v, 0), lanes::Lane(v, 1), lanes::Lane(v, 2)};
    return true;
}

void DrawEditHandles(EditMode mode, const EditTarget& target, const HandleTarget& picture)
{
    const Vec3f* p = target.viewPositions;
    switch (mode) {
    case EDIT_VERTICES:
        for (uint32_t i = 0; i < target.count; ++i) HandleAt(p[i], i, 4, picture);
        break;
    case EDIT_FACES:
        for (uint32_t f = 0; f < target.faceCount; ++f) {
            const Face& face = target.faces[f];
            const Vec3f& a = p[face.a];
            const Vec3f& b = p[face.b];
            const Vec3f& c = p[face.c];
            HandleAt({((a.x + b.x) + c.x) / 3.0f, ((a.y + b.y) + c.y) / 3.0f, 0.0f}, f, 4, picture);
        }
        break;
    case EDIT_EDGES:
        for (uint32_t e = 0; e < target.edgeCount; ++e) {
            const Vec3f& a = p[target.edges[e].low];
            const Vec3f& b = p[target.edges[e].high];
            HandleAt({(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, 0.0f}, e, 5, picture);
        }
        break;
    default: break;
    }
}

void PickEditElement(EditSelection& selection, EditMode mode, const EditTarget& target, const uint32_t* pickMap,
                     int width, int height, int16_t x, int16_t y)
{
    const uint32_t value = PickValueAt(pickMap, width, height, x, y);
    if (value == 0) return;
    // The PickMap may still hold the handles of another element list (the arrays changed since
    // they were drawn): a value past the current list picks nothing.
    switch (mode) {
    case EDIT_VERTICES:
        if (value > target.count) return;
        selection.vertex = value;
        break;
    case EDIT_FACES:
        if (value > target.faceCount) return;
        selection.face = value;
        break;
    case EDIT_EDGES:
        if (value > target.edgeCount) return;
        selection.edge = value;
        break;
    default: return;
    }
    selection.start[0] = selection.current[0] = x;
    selection.start[1] = selection.current[1] = y;
}

bool DropEditElement(const EditSelection& selection, const EditTarget& target, const uint32_t* pickMap, int width,
                     int height, int16_t x, int16_t y, const ViewPlane& view)
{
    // A release away from every handle ends the drag without moving anything.
    if (PickValueAt(pickMap, width, height, x, y) == 0) return false;
    bool moved = false;
    if (selection.vertex != 0) moved |= MoveToViewPosition(target, int32_t(selection.vertex - 1), view);
    if (selection.face != 0 && selection.face <= target.faceCount) {
        const Face& face = target.faces[selection.face - 1];
        moved |= MoveToViewPosition(target, face.a, view);
        moved |= MoveToViewPosition(target, face.b, view);
        moved |= MoveToViewPosition(target, face.c, view);
    }
    if (selection.edge != 0 && selection.edge <= target.edgeCount) {
        const Edge& edge = target.edges[selection.edge - 1];
        moved |= MoveToViewPosition(target, edge.low, view);
        moved |= MoveToViewPosition(target, edge.high, view);
    }
    return moved;
}
