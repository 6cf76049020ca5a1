// The cubic weights the Bezier patches and the Long pipe's curves share, summed in one fixed order.
#pragma once

#include "scene/vector.h"

// The four weights of one parameter value.
struct CubicWeights {
    float w0, w1, w2, w3;
};

// Bernstein: (1 - t)^3, 3t(1 - t)^2, 3t^2(1 - t), t^3, with u = 1 - t.
inline CubicWeights BernsteinWeights(float t)
{
    const float u = 1.0f - t;
    return {(u * u) * u, (3.0f * t) * (u * u), (3.0f * (t * t)) * u, (t * t) * t};
}

// Uniform cubic B-spline: (1 - t)^3, 3t^3 - 6t^2 + 4, -3t^3 + 3t^2 + 3t + 1 and t^3, each
// divided by 6 last.
inline CubicWeights BSplineWeights(float t)
{
    const float u = 1.0f - t;
    const float t2 = t * t, t3 = (t * t) * t;
    return {((u * u) * u) / 6.0f, ((3.0f * t3 - 6.0f * t2) + 4.0f) / 6.0f,
            (((-3.0f * t3 + 3.0f * t2) + 3.0f * t) + 1.0f) / 6.0f, t3 / 6.0f};
}

inline float Combine(const CubicWeights& w, float c0, float c1, float c2, float c3)
{
    return ((w.w0 * c0 + w.w1 * c1) + w.w2 * c2) + w.w3 * c3;
}
// Per axis.
inline Vec3f Combine(const CubicWeights& w, const Vec3f& c0, const Vec3f& c1, const Vec3f& c2, const Vec3f& c3)
{
    return {Combine(w, c0.x, c1.x, c2.x, c3.x), Combine(w, c0.y, c1.y, c2.y, c3.y), Combine(w, c0.z, c1.z, c2.z, c3.z)};
}
