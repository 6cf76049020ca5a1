// The vector helpers.
#include "scene/vector.h"

#include "scene/numbers.h"

// Vector values go in and come back by value, while normalisation and the matrix inverse write
// through their arguments; nothing is kept between calls.
Vec3f VecSub(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3f VecCross(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

void VecNormalizeFast(Vec3f& v)
{
    const float q = (v.x * v.x + v.y * v.y) + v.z * v.z;
    if (q == 0.0f) return;
    const float r = FastReciprocalSqrt(q);
    v = {v.x * r, v.y * r, v.z * r};
}

void Mat3Inverse(const float m[9], float out[9])
{
    using X = long double;
    const X m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
    // Narrowed to float before the test, so a determinant too small for float also counts as zero.
    const float det = float(m0 * m4 * m8 + m3 * m7 * m2 + m6 * m1 * m5 - m0 * m7 * m5 - m6 * m4 * m2 - m3 * m1 * m8);
    if (det == 0.0f) {
        for (int i = 0; i < 9; ++i) out[i] = 0.0f;
        return;
    }
    // These are the cofactors already transposed. All of m was copied beforehand, so out may be
    // the same array.
    const X numerators[9] = {m4 * m8 - m5 * m7, m2 * m7 - m1 * m8, m1 * m5 - m2 * m4,
                             m5 * m6 - m3 * m8, m0 * m8 - m2 * m6, m2 * m3 - m0 * m5,
                             m3 * m7 - m4 * m6, m1 * m6 - m0 * m7, m0 * m4 - m1 * m3};
    for (int i = 0; i < 9; ++i) out[i] = float(numerators[i] / X(det));
}
