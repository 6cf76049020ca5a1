// The commands of the mesh tools: vertex clean-up, inside faces, triangulation and displacement.
#include <bit>

#include "app/app.h"
#include "geometry/geometry.h"
#include "render/render.h"
#include "scene/scene.h"
#include "scene/textures.h"

DisplacementSettings displacementSettings;

namespace {

constexpr int NORMAL_CARE_ON = 1;
constexpr int POSITIVE_ONLY = 1;  // "posi" of "t&d wh|pos"
constexpr int KEY_WHITE = 0;  // "whit" of "set t. col"
// The weld after the inside faces are gone: the tolerance of "set ap tol" option "3   ".
constexpr int INSIDE_FACES_WELD_OPTION = 2;

bool HasMesh() { return sceneMesh.vertices != nullptr && sceneMesh.vertexCount != 0 && sceneMesh.faceCount != 0; }
bool NormalCare() { return ButtonOption(BUTTON_NORMAL_CARE) == NORMAL_CARE_ON; }
bool PositiveOnly() { return ButtonOption(BUTTON_WHOLE_OR_POSITIVE) == POSITIVE_ONLY; }

// False when no vertex went: all were used, or there was no memory for the work.
bool RemoveUnusedFrom(SceneMesh& mesh)
{
    const uint32_t before = mesh.vertexCount;
    ToolDone(RemoveUnusedVertices(mesh.faces, mesh.faceCount, mesh.vertices, &mesh.vertexCount, StatusProgress()));
    return mesh.vertexCount != before;
}

}  // namespace

uint32_t toolMemoryFailures = 0;

bool ToolDone(ToolStatus status)
{
    if (status == TOOL_NO_MEMORY) {
        PlatformMessageBox(MEMORY_FAIL_MESSAGE, true);
        ++toolMemoryFailures;
    }
    return status == TOOL_DONE;
}

float WeldTolerance(int option)
{
    static const uint32_t bits[7] = {0x38BCBE62, 0x3A6BEDFA, 0x3C1374BC, 0x3CA3D70A,
                                     0x3CF5C28F, 0x3D23D70A, 0x3DCCCCCD};
    return std::bit_cast<float>(bits[option >= 0 && option < 7 ? option : 1]);
}

void RemoveInsideFacesCommand()
{
    if (!HasMesh()) return;
    float rotations[INSIDE_FACE_VIEW_COUNT][9];
    for (int view = 0; view < INSIDE_FACE_VIEW_COUNT; ++view) {
        uint8_t angles[3];
        InsideFaceViewAngles(view, angles);
        BuildRotationMatrix(angles[0], angles[1], angles[2], rotations[view]);
    }
    if (!ToolDone(RemoveInsideFaces(sceneMesh, rotations, PlatformProcessorCount(), StatusProgress()))) return;
    // A failed weld leaves the mesh as it was; the unused vertices still go.
    ToolDone(
        RemoveRedundantVertices(sceneMesh, WeldTolerance(INSIDE_FACES_WELD_OPTION), NormalCare(), StatusProgress()));
    RemoveUnusedFrom(sceneMesh);
    RebuildMesh(true);
}

void RemoveRedundantVerticesCommand()
{
    if (!HasMesh()) return;
    if (!ToolDone(RemoveRedundantVertices(sceneMesh, WeldTolerance(ButtonOption(BUTTON_APPROX_TOLERANCE)), NormalCare(),
                                          StatusProgress())))
        return;
    RebuildMesh(true);
}

void RemoveUnusedVerticesCommand()
{
    // With nothing removed the mesh, its normals and its edges are as they were.
    if (!HasMesh() || !RemoveUnusedFrom(sceneMesh)) return;
    RebuildMesh(true);
}

void DisplacementCommand()
{
    if (!HasMesh()) return;
    Displace(sceneMesh, Texture, displacementSettings.key, displacementSettings.divisor, PositiveOnly(),
             StatusProgress());
    // The faces are the same, so the edge list stays.
    RebuildMesh(false);
}

void TriangulationCommand()
{
    if (!HasMesh()) return;
    const TriangulationView view{viewTransform.viewMatrix, viewTransform.screenCentre[0],
                                 viewTransform.screenCentre[1]};
    SceneMesh fresh;
    if (!ToolDone(Triangulate(sceneMesh, view, triangulationArea, PositiveOnly(), fresh, StatusProgress())) ||
        fresh.vertices == nullptr)
        return;
    // The midpoints of edges whose faces were not split go again, before the derived arrays are
    // sized for the vertices that stay.
    RemoveUnusedFrom(fresh);
    // A failed block has shown "Memory fail."; the object stays as it was.
    if (!AllocateMeshArrays(fresh, true)) {
        ReleaseMeshArrays(fresh, false);
        return;
    }
    InstallMesh(sceneMesh, fresh);
    RebuildMesh(true);
}

void SetDisplacementKeyCommand()
{
    displacementSettings.key = ButtonOption(BUTTON_SET_AREA_COLOUR) == KEY_WHITE ? 0x00FFFFFF : 0;
}

void SetDisplacementDivisorCommand()
{
    static const int32_t divisors[4] = {6800, 13000, 30000, 60000};
    displacementSettings.divisor = divisors[ButtonOption(BUTTON_DISPLACEMENT_FACTOR) & 3];
}
