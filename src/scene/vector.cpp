// The vector helpers and the program's one pseudo-random generator.
#include "scene/vector.h"

uint16_t randomState = 0;

int16_t NextRandom(int16_t lo, int16_t hi)
{
    // All of it is 16-bit modular arithmetic: the fur layers pass hi < lo on purpose and rely
    // on the wrapped span.
    const uint16_t advanced = uint16_t(randomState + 0x9248u);
    randomState = uint16_t((advanced >> 3) | (advanced << 13));
    const uint32_t span = uint16_t(uint16_t(hi) - uint16_t(lo));
    const uint16_t value = uint16_t(uint16_t(lo) + ((span * randomState) >> 16));
    return int16_t(value);
}

Vec3f VecSub(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3f VecCross(Vec3f a, Vec3f b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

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
    const X m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6],
            m7 = m[7], m8 = m[8];
    const float det = float(m0 * m4 * m8 + m3 * m7 * m2 + m6 * m1 * m5 - m0 * m7 * m5 -
                            m6 * m4 * m2 - m3 * m1 * m8);
    if (det == 0.0f) {
        for (int i = 0; i < 9; ++i) out[i] = 0.0f;
        return;
    }
    const X numerators[9] = {m4 * m8 - m5 * m7, m2 * m7 - m1 * m8, m1 * m5 - m2 * m4,
                             m5 * m6 - m3 * m8, m0 * m8 - m2 * m6, m2 * m3 - m0 * m5,
                             m3 * m7 - m4 * m6, m1 * m6 - m0 * m7, m0 * m4 - m1 * m3};
    for (int i = 0; i < 9; ++i) out[i] = float(numerators[i] / X(det));
}

void FillWordsPortable(uint32_t* dest, uint32_t n, uint32_t value)
{
    for (uint32_t i = 0; i < n; ++i) dest[i] = value;
}

void FillWords(uint32_t* dest, uint32_t n, uint32_t value)
{
#if defined(__x86_64__)
    // A long fill is one string store: the processor then writes whole cache lines without first
    // reading them from memory, which a loop of vector stores cannot avoid. Short fills are not
    // worth the string store's start.
    if (n >= FILL_STRING_WORDS) {
        size_t count = n;
        asm volatile("rep stosl" : "+D"(dest), "+c"(count) : "a"(value) : "memory");
        return;
    }
#endif
    FillWordsPortable(dest, n, value);
}
