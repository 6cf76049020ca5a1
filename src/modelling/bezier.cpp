// Bezier surfaces: the tea set's working control points, the patch tessellation, the control-point pick and drop.
#include <cstddef>
#include <cstring>

#include "modelling/curves.h"
#include "modelling/modelling.h"
#include "raster/handle.h"
#include "scene/numbers.h"

BezierSurfaces bezierSurfaces;

void ResetBezierModels()
{
    for (int m = 0; m < BEZIER_MODEL_COUNT; ++m)
        std::memcpy(bezierSurfaces.controlPoints[m], TEA_SET[m].points, TEA_SET[m].pointCount * sizeof(Vec3f));
    std::memset(bezierSurfaces.projectedControlPoints, 0, sizeof bezierSurfaces.projectedControlPoints);
}

BezierModel SelectBezierModel(int option)
{
    if (option < 1 || option > BEZIER_MODEL_COUNT) return {nullptr, nullptr, 0, 0};
    const BezierData& data = TEA_SET[option - 1];
    return {bezierSurfaces.controlPoints[option - 1], data.patches, data.patchCount, data.pointCount};
}

uint32_t TessellatePatch(const Vec3f control[16], int stepsU, int stepsV, Vec3f* vertices, Face* faces,
                         uint32_t* faceCount)
{
    // The parameters grow by repeated addition of the step, so the grid lines of every patch
    // fall on the same values; the step of 8 is exact, so the last line lies on 1.
    const float hu = FastReciprocal(float(stepsU)), hv = FastReciprocal(float(stepsV));
    uint32_t n = 0;
    float u = 0.0f;
    for (int i = 0; i <= stepsU; ++i, u += hu) {
        // The four rows of the grid, each summed along u; then the rows are summed along v.
        const CubicWeights wu = BernsteinWeights(u);
        Vec3f row[4];
        for (int r = 0; r < 4; ++r)
            row[r] = Combine(wu, control[4 * r], control[4 * r + 1], control[4 * r + 2], control[4 * r + 3]);
        float v = 0.0f;
        for (int k = 0; k <= stepsV; ++k, v += hv)
            vertices[n++] = Combine(BernsteinWeights(v), row[0], row[1], row[2], row[3]);
    }
    const int32_t line = stepsV + 1;
    uint32_t f = 0;
    for (int32_t i = 0; i < stepsU; ++i) {
        for (int32_t k = 0; k < stepsV; ++k) {
            const int32_t w = line * i + k;
            faces[f++] = {w, w + line, w + 1};
            faces[f++] = {w + line, w + line + 1, w + 1};
        }
    }
    *faceCount = f;
    return n;
}

bool TessellateBezierModel(SceneMesh& mesh, const BezierModel& model, const ControlPointDrag& drag, float zoomScale)
{
    if (mesh.vertices == nullptr || mesh.faces == nullptr) return false;
    if (size_t(model.patchCount) * PATCH_VERTICES > mesh.vertexCapacity ||
        size_t(model.patchCount) * PATCH_FACES > mesh.faceCapacity)
        return false;
    // The preview moves the dragged point in the object's own x and y, by the mouse offset at
    // the scale of the view, without undoing the rotation.
    const float r = FastReciprocal(zoomScale);
    const float dx = float(int16_t(drag.current[0] - drag.start[0])) * r;
    const float dy = float(int16_t(drag.current[1] - drag.start[1])) * r;
    uint32_t v = 0, f = 0;
    for (uint32_t p = 0; p < model.patchCount; ++p) {
        Vec3f control[16];
        for (int e = 0; e < 16; ++e) {
            const uint16_t index = model.patchTable[p][e];
            control[e] = model.controlPoints[index];
            if (drag.active && index == drag.index) control[e] = {control[e].x + dx, control[e].y + dy, control[e].z};
        }
        uint32_t patchFaces = 0;
        const uint32_t patchVertices =
            TessellatePatch(control, PATCH_STEPS, PATCH_STEPS, mesh.vertices + v, mesh.faces + f, &patchFaces);
        // Patch-local indices become indices of the whole surface.
        for (uint32_t i = f; i < f + patchFaces; ++i) {
            mesh.faces[i].a += int32_t(v);
            mesh.faces[i].b += int32_t(v);
            mesh.faces[i].c += int32_t(v);
        }
        v += patchVertices;
        f += patchFaces;
    }
    mesh.vertexCount = v;
    mesh.faceCount = f;
    return true;
}

bool PickControlPoint(const uint32_t* frameBuffer, const uint32_t* pickMap, uint32_t pixel, const BezierModel& model,
                      uint16_t* index)
{
    // The colour tells a handle from the picture; the PickMap value names the point.
    if (frameBuffer[pixel] != HANDLE_COLOUR) return false;
    const uint32_t value = pickMap[pixel];
    if (value == 0 || value > model.pointCount) return false;
    *index = uint16_t(value - 1);
    return true;
}

void DropControlPoint(const BezierModel& model, Vec3f* projected, uint16_t index, const ViewPlane& view)
{
    if (index >= model.pointCount) return;
    // The projected entry already carries the drag, as the handle was last drawn; it keeps its
    // view depth, so the point lands under the handle.
    Vec3f& q = projected[index];
    Vec3f object;
    if (!ViewToObject(view, q, &object)) return;
    const int32_t* c = view.screenCentre;
    q = {q.x - float(c[0]), q.y - float(c[1]), q.z - float(c[2])};
    model.controlPoints[index] = object;
}
