// The unique edge list of the mesh, built from its faces.
#include <algorithm>
#include <cstring>

#include "geometry/geometry.h"
#include "platform/platform.h"

uint32_t BuildEdges(SceneMesh& mesh, const Progress& progress)
{
    ShowProgress(progress, "Calculating edges ..");
    // The raw edges are gathered, sorted and thinned in the new block itself, so a failed
    // allocation leaves the old list exactly as it was.
    const uint32_t faceCount = mesh.faceCount;
    Edge* fresh = static_cast<Edge*>(PlatformAllocate(EdgeBlockBytes(faceCount)));
    if (fresh == nullptr) {
        PlatformMessageBox(MEMORY_FAIL_MESSAGE, true);
        ClearProgress(progress);
        return mesh.edgeCount;
    }

    const size_t rawCount = size_t(faceCount) * 3;
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = mesh.faces[f];
        const int32_t corner[4] = {face.a, face.b, face.c, face.a};
        for (int k = 0; k < 3; ++k) {
            int32_t p = corner[k], q = corner[k + 1];
            fresh[size_t(f) * 3 + k] = p < q ? Edge{p, q} : Edge{q, p};
        }
    }
    std::sort(fresh, fresh + rawCount,
              [](const Edge& p, const Edge& q) { return p.low != q.low ? p.low < q.low : p.high < q.high; });
    Edge* end = std::unique(fresh, fresh + rawCount,
                            [](const Edge& p, const Edge& q) { return p.low == q.low && p.high == q.high; });
    const uint32_t unique = uint32_t(end - fresh);
    // The records past the list go back to zero, as in any freshly allocated block.
    std::memset(static_cast<void*>(end), 0, (rawCount - unique) * sizeof(Edge));

    PlatformRelease(mesh.edges);
    mesh.edges = fresh;
    mesh.edgeCount = unique;
    ClearProgress(progress);
    return unique;
}
