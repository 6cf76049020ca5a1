// Per-vertex texture coordinates from the vertex positions, by the "tex. mapp." option.
#include <cmath>
#include <numbers>

#include "scene/numbers.h"
#include "scene/scene.h"
#include "scene/trig.h"

// Nearest, ties to even; a coordinate far outside the unit box saturates instead of wrapping.
static int16_t RoundToTexel(double value)
{
    if (!(value > -32768.0)) return -32768;
    if (value >= 32767.0) return 32767;
    return int16_t(RoundDoubleToInt32(value));
}

void GenerateTexCoords(const Vec3f* vertices, uint32_t count, int mappingOption, TexCoord* out)
{
    const double k = 256.0;
    for (uint32_t i = 0; i < count; ++i) {
        const double x = vertices[i].x, y = vertices[i].y, z = vertices[i].z;
        double u, v;
        switch (mappingOption) {
        case 1:  // "p.xz"
            u = k * y + k;
            v = k * z + k;
            break;
        case 2:  // "p.yz": the plane of "p.xz" with u and v swapped
            u = k * z + k;
            v = k * y + k;
            break;
        case 3:  // "sph.": the second angle is taken against the full length, so v stays in
            // the middle half of the map
            u = k + k * double(PortableAtan2(x, z)) / (2.0 * std::numbers::pi);
            v = k + k * double(PortableAtan2(y, std::sqrt(x * x + y * y + z * z))) / std::numbers::pi;
            break;
        default:  // 0 "p.xy"
            u = k * x + k;
            v = k * y + k;
            break;
        }
        out[i] = {RoundToTexel(u), RoundToTexel(v)};
    }
}
