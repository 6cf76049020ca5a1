// The SceneMesh arrays: allocation as a set, release, installing a new object, the unit box.
#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "scene/numbers.h"
#include "scene/scene.h"

SceneMesh sceneMesh;

const char* const MEMORY_FAIL_MESSAGE = "Memory fail.";

// One zero-filled block; a failure is reported at the moment it happens, as every block's is.
static void* AllocateBlock(size_t bytes, bool* failed)
{
    void* block = PlatformAllocate(bytes);
    if (block == nullptr) {
        PlatformMessageBox(MEMORY_FAIL_MESSAGE, true);
        *failed = true;
    }
    return block;
}

static void ReleaseBlock(void* block)
{
    if (block != nullptr) PlatformRelease(block);
}

template <typename T>
static void ReleaseArray(T*& array)
{
    ReleaseBlock(array);
    array = nullptr;
}

void ReleaseMeshArrays(SceneMesh& mesh, bool derivedOnly)
{
    if (!derivedOnly) {
        ReleaseArray(mesh.vertices);
        ReleaseArray(mesh.faces);
    }
    ReleaseArray(mesh.edges);
    ReleaseArray(mesh.faceNormals);
    ReleaseArray(mesh.viewFaceNormals);
    ReleaseArray(mesh.vertexNormals);
    ReleaseArray(mesh.viewVertexNormals);
    ReleaseArray(mesh.viewVertices);
    ReleaseArray(mesh.texCoords);
}

bool AllocateMeshArrays(SceneMesh& mesh, bool derivedOnly)
{
    // Never allocate over a live array: whatever this call replaces is released first.
    ReleaseMeshArrays(mesh, derivedOnly);
    const uint32_t v = mesh.vertexCount;
    const uint32_t f = mesh.faceCount;
    bool failed = false;
    // The remaining blocks are still requested after a failure, so every failing one is
    // reported; the whole set is given back afterwards.
    if (!derivedOnly) {
        mesh.vertices = static_cast<Vec3f*>(AllocateBlock(VertexBlockBytes(v), &failed));
        mesh.faces = static_cast<Face*>(AllocateBlock(FaceBlockBytes(f), &failed));
    }
    mesh.edges = static_cast<Edge*>(AllocateBlock(EdgeBlockBytes(f), &failed));
    mesh.faceNormals = static_cast<Vec3f*>(AllocateBlock(NormalBlockBytes(f), &failed));
    mesh.viewFaceNormals = static_cast<Vec3f*>(AllocateBlock(NormalBlockBytes(f), &failed));
    mesh.vertexNormals = static_cast<Vec3f*>(AllocateBlock(NormalBlockBytes(v), &failed));
    mesh.viewVertexNormals = static_cast<Vec3f*>(AllocateBlock(NormalBlockBytes(v), &failed));
    mesh.viewVertices = static_cast<Vec3f*>(AllocateBlock(NormalBlockBytes(v), &failed));
    mesh.texCoords = static_cast<TexCoord*>(AllocateBlock(TexCoordBlockBytes(v), &failed));
    if (failed) {
        ReleaseMeshArrays(mesh, derivedOnly);
        return false;
    }
    if (!derivedOnly) {
        mesh.vertexCapacity = v;
        mesh.faceCapacity = f;
    }
    return true;
}

void InstallMesh(SceneMesh& target, SceneMesh& fresh)
{
    if (&target == &fresh) return;
    // The added part keeps its count unless the new object is too small to hold it; callers
    // that start a new object set it afterwards.
    const uint32_t added = std::min(target.addedVertexCount, fresh.vertexCount);
    ReleaseMeshArrays(target, false);
    target = fresh;
    target.addedVertexCount = added;
    // The arrays now belong to target alone, so they can never be released twice.
    fresh = SceneMesh{};
}

void ReplaceSceneMesh(SceneMesh& fresh) { InstallMesh(sceneMesh, fresh); }

namespace {

// The centre and the scale of the unit box, with the float arithmetic both the scaling and its
// check use, so the check sees exactly the values the scaling would produce.
struct UnitBoxScale {
    Vec3f centre;
    float r;
};

UnitBoxScale UnitBoxOf(const Vec3f* points, uint32_t count)
{
    Vec3f low = points[0];
    Vec3f high = points[0];
    for (uint32_t i = 1; i < count; ++i) {
        low = {std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z)};
        high = {std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z)};
    }
    const Vec3f half = {(high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2};
    const Vec3f centre = VecSub(high, half);
    const float s = std::max(std::max(half.x, half.y), half.z);
    // With one point or all points equal there is no extent to scale by: centring alone keeps
    // the object finite.
    const float r = (count >= 2 && s > 0.0f) ? FastReciprocal(s) : 1.0f;
    return {centre, r};
}

Vec3f Scaled(const Vec3f& point, const UnitBoxScale& box)
{
    const Vec3f d = VecSub(point, box.centre);
    return {d.x * box.r, d.y * box.r, d.z * box.r};
}

}  // namespace

UnitBoxStep NormalizeToUnitBox(Vec3f* points, uint32_t count)
{
    if (count == 0) return {};
    const UnitBoxScale box = UnitBoxOf(points, count);
    for (uint32_t i = 0; i < count; ++i) points[i] = Scaled(points[i], box);
    return {box.centre, box.r};
}

ObjectUnits objectUnits;

void ComposeUnitBoxStep(ObjectUnits& units, const UnitBoxStep& step)
{
    if (!units.fromFile) return;
    // p was (q - c) * r, so q = p / r + c, and in the file q * scale + centre. The step is undone
    // by its own float values, whatever the rounding of its reciprocal, so only the rounding of
    // the positions themselves is left.
    const double c[3] = {step.centre.x, step.centre.y, step.centre.z};
    for (int k = 0; k < 3; ++k) units.centre[k] += c[k] * units.scale;
    units.scale /= double(step.reciprocal);
}

bool PositionsInFileUnits(const Vec3f* positions, uint32_t count, const ObjectUnits& units, std::vector<Vec3f>* out)
{
    out->clear();
    if (!PlatformReserve(*out, count)) return false;
    if (!units.fromFile) {
        out->assign(positions, positions + count);
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const Vec3f& p = positions[i];
        out->push_back({float(double(p.x) * units.scale + units.centre[0]),
                        float(double(p.y) * units.scale + units.centre[1]),
                        float(double(p.z) * units.scale + units.centre[2])});
    }
    return true;
}

bool UnitBoxIsFinite(const Vec3f* points, uint32_t count)
{
    if (count == 0) return true;
    const UnitBoxScale box = UnitBoxOf(points, count);
    for (uint32_t i = 0; i < count; ++i) {
        const Vec3f v = Scaled(points[i], box);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    }
    return true;
}
