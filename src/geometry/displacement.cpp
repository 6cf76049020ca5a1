// Displacement: vertices pushed out along their normals by the brightness of their texel.
#include <cmath>

#include "geometry/geometry.h"
#include "scene/textures.h"

void Displace(SceneMesh& mesh, const uint32_t* texture, uint32_t key, int32_t divisor, bool positiveOnly,
              const Progress& progress)
{
    ShowProgress(progress, "Making displacement ..");
    const float d = float(divisor);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        // The planar mappings put the far faces of the unit box on coordinate 512, one past the
        // map: it reads the last texel, as the texture mode does; other strays wrap.
        const TexCoord t = mesh.texCoords[i];
        const uint32_t u = uint16_t(t.u) == TEXTURE_SIDE ? TEXTURE_SIDE - 1 : uint16_t(t.u);
        const uint32_t v = uint16_t(t.v) == TEXTURE_SIDE ? TEXTURE_SIDE - 1 : uint16_t(t.v);
        const uint32_t texel = texture[(u + TEXTURE_SIDE * v) & TEXEL_INDEX_MASK];
        if ((texel & 0x00FFFFFF) == key) continue;
        if (positiveOnly && !std::signbit(mesh.viewVertexNormals[i].z)) continue;
        const float amount = float((texel & 0xFF) + ((texel >> 8) & 0xFF) + ((texel >> 16) & 0xFF)) / d;
        const Vec3f& n = mesh.vertexNormals[i];
        Vec3f& p = mesh.vertices[i];
        p = {p.x + amount * n.x, p.y + amount * n.y, p.z + amount * n.z};
    }
    ClearProgress(progress);
}
