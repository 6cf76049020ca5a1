// The vector helpers: differences, cross products, fast normalisation and the 3x3 inverse.
#pragma once

#include "scene/records.h"

Vec3f VecSub(Vec3f a, Vec3f b);
Vec3f VecCross(Vec3f a, Vec3f b);
// Normalises with the fast reciprocal square root of (x*x + y*y) + z*z; lengths come out unit
// only to the precision of that estimate, and every renderer sees exactly these values.
// A zero vector stays zero (no NaN may reach a rasteriser).
void VecNormalizeFast(Vec3f& v);
// m is row-major; sums in extended precision, each element rounded once to float.
// A zero determinant gives the zero matrix instead of a division by zero.
void Mat3Inverse(const float m[9], float out[9]);
