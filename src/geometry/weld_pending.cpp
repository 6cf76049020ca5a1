// Redundant-vertex removal as the plain quadratic walk: every vertex against every earlier survivor.
#include <vector>

#include "geometry/geometry.h"

void RemoveRedundantVerticesPending(SceneMesh& mesh, float tolerance)
{
    const uint32_t vertexCount = mesh.vertexCount, faceCount = mesh.faceCount;
    if (vertexCount == 0 || faceCount == 0) return;
    struct Record {
        Vec3f p;
        int32_t index;
        bool live;
    };
    std::vector<Record> output;
    output.reserve(vertexCount);
    std::vector<int32_t> entries(size_t(faceCount) * 3);
    for (uint32_t f = 0; f < faceCount; ++f) {
        entries[3 * size_t(f)] = mesh.faces[f].a;
        entries[3 * size_t(f) + 1] = mesh.faces[f].b;
        entries[3 * size_t(f) + 2] = mesh.faces[f].c;
    }
    // Of a cluster of coincident vertices the last one survives; the earlier ones are redirected
    // to it step by step.
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vec3f p = mesh.vertices[i];
        const Vec3f low = {p.x - tolerance, p.y - tolerance, p.z - tolerance};
        const Vec3f high = {p.x + tolerance, p.y + tolerance, p.z + tolerance};
        for (Record& r : output) {
            if (!r.live) continue;
            if (!(r.p.x > low.x && r.p.x <= high.x && r.p.y > low.y && r.p.y <= high.y && r.p.z > low.z &&
                  r.p.z <= high.z))
                continue;
            r.live = false;
            for (int32_t& e : entries)
                if (e == r.index) e = int32_t(i);
        }
        output.push_back({p, int32_t(i), true});
    }
    // New indices in output order; every face entry is renumbered at most once.
    std::vector<bool> renumbered(entries.size(), false);
    uint32_t live = 0;
    for (const Record& r : output) {
        if (!r.live) continue;
        for (size_t e = 0; e < entries.size(); ++e) {
            if (!renumbered[e] && entries[e] == r.index) {
                entries[e] = int32_t(live);
                renumbered[e] = true;
            }
        }
        mesh.vertices[live++] = r.p;
    }
    uint32_t kept = 0;
    for (uint32_t f = 0; f < faceCount; ++f) {
        const int32_t a = entries[3 * size_t(f)], b = entries[3 * size_t(f) + 1], c = entries[3 * size_t(f) + 2];
        if (a != c && b != a && c != b) mesh.faces[kept++] = {a, b, c};
    }
    mesh.faceCount = kept;
    mesh.vertexCount = live;
}
