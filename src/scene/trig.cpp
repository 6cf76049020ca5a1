// Sine, cosine and arc tangent from long double arithmetic alone, the same on every machine.
#include "scene/trig.h"

#include <cmath>

namespace {

constexpr long double HALF_PI = PORTABLE_PI / 2;
// pi/2 split so that k * HALF_PI_HIGH is exact for every k below 2^31: the reduction then
// loses nothing for the angles the program turns through.
constexpr long double HALF_PI_HIGH = 0x1.921fb544p+0L;
constexpr long double HALF_PI_LOW = 6.077100506506192601475144209858469968755e-11L;

// Taylor series on |r| <= pi/4: the terms fall below 2^-64 of the first one by the 14th.
long double SinSeries(long double r)
{
    const long double r2 = r * r;
    long double term = r, sum = r;
    for (int n = 2; n <= 28; n += 2) {
        term = -term * r2 / ((n) * (n + 1));
        sum += term;
    }
    return sum;
}

long double CosSeries(long double r)
{
    const long double r2 = r * r;
    long double term = 1, sum = 1;
    for (int n = 1; n <= 27; n += 2) {
        term = -term * r2 / ((n) * (n + 1));
        sum += term;
    }
    return sum;
}

// x = k * pi/2 + r with |r| <= pi/4 (a little more for large x); quadrant = k mod 4.
long double Reduce(long double x, int* quadrant)
{
    const long double k = std::nearbyint(x / HALF_PI);
    long double q = std::fmod(k, 4.0L);
    if (q < 0) q += 4;
    *quadrant = int(q);
    return (x - k * HALF_PI_HIGH) - k * HALF_PI_LOW;
}

// atan(t) for 0 <= t <= 1: two halvings of the angle, tan(a/2) = t / (1 + sqrt(1 + t^2)),
// bring t below tan(pi/16), where the series needs 16 terms.
long double AtanUnit(long double t)
{
    for (int i = 0; i < 2; ++i) t = t / (1 + std::sqrt(1 + t * t));
    const long double t2 = t * t;
    long double power = t, sum = t;
    for (int n = 3; n <= 35; n += 2) {
        power = -power * t2;
        sum += power / n;
    }
    return 4 * sum;
}

}  // namespace

long double PortableSin(long double x)
{
    if (!std::isfinite(x)) return x - x;  // NaN
    int quadrant = 0;
    const long double r = Reduce(x, &quadrant);
    switch (quadrant) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return -SinSeries(r);
    default: return -CosSeries(r);
    }
}

long double PortableCos(long double x)
{
    if (!std::isfinite(x)) return x - x;
    int quadrant = 0;
    const long double r = Reduce(x, &quadrant);
    switch (quadrant) {
    case 0: return CosSeries(r);
    case 1: return -SinSeries(r);
    case 2: return -CosSeries(r);
    default: return SinSeries(r);
    }
}

long double PortableAtan2(long double y, long double x)
{
    const bool negativeY = std::signbit(y);
    if (y == 0) {
        // (+-0, x): +-0 to the right (and for +0), +-pi to the left (and for -0).
        const long double angle = std::signbit(x) ? PORTABLE_PI : 0.0L;
        return negativeY ? -angle : angle;
    }
    const long double ay = std::fabs(y), ax = std::fabs(x);
    long double angle;
    if (x == 0) {
        angle = HALF_PI;
    } else if (ay <= ax) {
        angle = AtanUnit(ay / ax);
    } else {
        angle = HALF_PI - AtanUnit(ax / ay);
    }
    if (std::signbit(x)) angle = PORTABLE_PI - angle;
    return negativeY ? -angle : angle;
}
