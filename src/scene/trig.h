// Sine, cosine and arc tangent that give the same bits on every machine.
#pragma once

// The C library's versions may pick different code paths by processor (fused multiply-add
// variants) and differ in the last bit between libraries; these use only long double +, -, *,
// / and sqrt, which IEEE rounding makes exact and the same everywhere. Accurate to a few units
// in the last place of long double, far below the float and integer roundings that follow.
long double PortableSin(long double x);
long double PortableCos(long double x);
// The angle of the point (x, y), in [-pi, pi], with the IEEE rules for signed zeros.
long double PortableAtan2(long double y, long double x);

inline constexpr long double PORTABLE_PI = 3.141592653589793238462643383279502884L;
