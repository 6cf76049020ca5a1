// The Long pipe: its control polygon, the editor view with the sampled curve, and the tube swept along the curve.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "modelling/curves.h"
#include "modelling/modelling.h"
#include "raster/handle.h"
#include "raster/raster.h"
#include "scene/fill.h"
#include "scene/trig.h"

LongPipe longPipe;

namespace {

constexpr uint32_t CURVE_COLOUR = 0x00FFFFFF;
constexpr uint32_t POLYGON_COLOUR = 0x0000FF00;

bool InView(int32_t x, int32_t y, int width, int height) { return x >= 0 && x < width && y >= 0 && y < height; }

// A direction that normalised to something: a zero vector (or one whose squares underflow, or
// NaN) stays unnormalised and has no direction.
bool HasDirection(const Vec3f& v) { return (v.x * v.x + v.y * v.y) + v.z * v.z > 0.0f; }

bool IsFinite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A radius direction for a ring whose path runs straight on: at right angles to d1 and to the
// axis of d1's smallest component (x, then y, then z on ties), so it is never parallel to d1.
Vec3f StraightRunBinormal(const Vec3f& d1)
{
    const float ax = std::fabs(d1.x), ay = std::fabs(d1.y), az = std::fabs(d1.z);
    Vec3f axis = {1.0f, 0.0f, 0.0f};
    if (ay < ax && ay <= az)
        axis = {0.0f, 1.0f, 0.0f};
    else if (az < ax && az < ay)
        axis = {0.0f, 0.0f, 1.0f};
    Vec3f w = VecCross(d1, axis);
    VecNormalizeFast(w);
    return w;
}

// The row vector r turned about the unit axis a by the angle of (c, s): r.x * row0 + r.y * row1 + r.z * row2.
Vec3f TurnAbout(const Vec3f& a, float c, float s, const Vec3f& r)
{
    const float x = a.x, y = a.y, z = a.z, k = 1.0f - c;
    const Vec3f row0 = {c + (x * x) * k, (x * y) * k + z * s, (x * z) * k - y * s};
    const Vec3f row1 = {(x * y) * k - z * s, c + (y * y) * k, (y * z) * k + x * s};
    const Vec3f row2 = {(x * z) * k + y * s, (y * z) * k - x * s, c + (z * z) * k};
    return {(r.x * row0.x + r.y * row1.x) + r.z * row2.x, (r.x * row0.y + r.y * row1.y) + r.z * row2.y,
            (r.x * row0.z + r.y * row1.z) + r.z * row2.z};
}

}  // namespace

uint32_t PipeCurveSegments(int segments, PipeCurve curve)
{
    return uint32_t(curve == PIPE_BSPLINE ? 3 * segments - 2 : segments);
}

uint32_t PipeRingCount(int segments, int quality, PipeCurve curve)
{
    return uint32_t(curve == PIPE_BSPLINE ? 3 * segments - 2 : segments - 1) * uint32_t(quality);
}

void ResetPipeControlPoints(LongPipe& pipe)
{
    const int32_t n = 3 * pipe.segments + 1, h = n / 2;
    for (int32_t i = 0; i <= 3 * pipe.segments; ++i) {
        const long double angle = (i * PORTABLE_PI) / h;
        pipe.controlPoints[i + 1] = {float(PortableCos(angle)), float(PortableSin(angle)), 0.0f};
    }
}

uint32_t SamplePipeCurve(const Vec3f* projected, int segments, int quality, PipeCurve curve, Vec3f* samples)
{
    const float dt = FastReciprocal(float(quality));
    const float step = dt * 4.0f;
    const uint32_t segmentCount = PipeCurveSegments(segments, curve);
    const uint32_t stride = curve == PIPE_BSPLINE ? 1 : 3;  // Bezier segments share their end points
    uint32_t n = 0;
    for (uint32_t j = 0; j < segmentCount; ++j) {
        const Vec3f* p = projected + stride * j;
        // Four parameters at a time, each four steps on from the last four; t = 0 is never sampled.
        float t[4] = {dt * 1.0f, dt * 2.0f, dt * 3.0f, dt * 4.0f};
        for (int m = 0; m < quality; m += 4) {
            for (int lane = 0; lane < 4 && m + lane < quality; ++lane) {
                const CubicWeights w = curve == PIPE_BSPLINE ? BSplineWeights(t[lane]) : BernsteinWeights(t[lane]);
                samples[n++] = Combine(w, p[0], p[1], p[2], p[3]);
            }
            for (float& value : t) value = value + step;
        }
    }
    return n;
}

void DrawPipeEditor(LongPipe& pipe, PipeCurve curve, const ViewPlane& view, const EditSelection& drag, Vec3f* samples,
                    const HandleTarget& picture)
{
    const uint32_t count = PipeControlPointCount(pipe);
    const int width = picture.width, height = picture.height;
    Vec3f* projected = pipe.projectedPoints;
    for (uint32_t i = 0; i < count; ++i) projected[i] = ObjectToView(view, pipe.controlPoints[i]);
    if (drag.vertex != 0 && drag.vertex <= count) {
        Vec3f& p = projected[drag.vertex - 1];
        p.x = p.x + float(int16_t(drag.current[0] - drag.start[0]));
        p.y = p.y + float(int16_t(drag.current[1] - drag.start[1]));
    }
    pipe.sampleCount = SamplePipeCurve(projected, pipe.segments, pipe.quality, curve, samples);

    const size_t pixels = size_t(width) * size_t(height);
    FillWords(picture.frameBuffer, uint32_t(pixels), 0);
    for (uint32_t i = 0; i < pipe.sampleCount; ++i) {
        const int32_t x = RoundToInt32(samples[i].x), y = RoundToInt32(samples[i].y);
        if (InView(x, y, width, height)) picture.frameBuffer[size_t(y) * width + x] = CURVE_COLOUR;
    }
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const int32_t x1 = RoundToInt32(projected[i].x), y1 = RoundToInt32(projected[i].y);
        const int32_t x2 = RoundToInt32(projected[i + 1].x), y2 = RoundToInt32(projected[i + 1].y);
        if (InView(x1, y1, width, height) && InView(x2, y2, width, height))
            DrawLine(picture.frameBuffer, width, x1, y1, x2, y2, POLYGON_COLOUR);
    }
    FillWords(picture.pickMap, uint32_t(pixels), 0);
    // One pixel wider on the left and top than the mesh editor's vertex handles.
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t x = RoundToInt32(projected[i].x), y = RoundToInt32(projected[i].y);
        if (x >= 4 && x < width - 4 && y >= 4 && y < height - 4)
            DrawPickHandle(picture.frameBuffer, picture.pickMap, width, x, y, PickValueOf(i));
    }
}

bool SweepPipe(const Vec3f* samples, uint32_t sampleCount, uint32_t ringCount, int sides, float radius, Vec3f* vertices,
               uint32_t vertexCapacity, Face* faces, uint32_t faceCapacity, uint32_t* vertexCount, uint32_t* faceCount)
{
    const uint64_t k = uint64_t(sides);
    const uint64_t vertexTotal = uint64_t(ringCount) * k;
    const uint64_t faceTotal = ringCount >= 2 ? 2 * k * (ringCount - 2) : 0;
    if (sides < 3 || vertexTotal > vertexCapacity || faceTotal > faceCapacity) return false;

    // The path: the samples as last drawn; the ring directions read two positions past the last
    // ring, and a position past the written samples is the last one written. A position that is
    // not finite repeats the one before it.
    std::vector<Vec3f> path(size_t(ringCount) + 2);
    Vec3f last = {0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < path.size(); ++i) {
        if (sampleCount != 0) {
            const Vec3f& s = samples[std::min<size_t>(i, sampleCount - 1)];
            if (IsFinite(s)) last = s;
        }
        path[i] = last;
    }

    std::vector<float> cosines(static_cast<size_t>(sides)), sines(static_cast<size_t>(sides));
    for (int j = 0; j < sides; ++j) {
        const long double angle = (j * 2 * PORTABLE_PI) / sides;
        cosines[size_t(j)] = float(PortableCos(angle));
        sines[size_t(j)] = float(PortableSin(angle));
    }

    Vec3f d1Before = {1.0f, 0.0f, 0.0f}, wBefore = {0.0f, 0.0f, 0.0f};
    for (uint32_t p = 0; p < ringCount; ++p) {
        // A zero step keeps the direction of the ring before; a straight run keeps its radius
        // direction. So every ring has a unit axis and a radius of the full length.
        Vec3f d1 = VecSub(path[p + 1], path[p]);
        VecNormalizeFast(d1);
        if (!HasDirection(d1)) d1 = d1Before;
        Vec3f d2 = VecSub(path[p + 2], path[p + 1]);
        VecNormalizeFast(d2);
        Vec3f w = VecCross(d1, d2);
        VecNormalizeFast(w);
        if (!HasDirection(w)) w = p == 0 ? StraightRunBinormal(d1) : wBefore;
        d1Before = d1;
        wBefore = w;
        const Vec3f r = {radius * w.x, radius * w.y, radius * w.z};
        for (int j = 0; j < sides; ++j) {
            const Vec3f turned = TurnAbout(d1, cosines[size_t(j)], sines[size_t(j)], r);
            vertices[size_t(p) * k + size_t(j)] = {turned.x + path[p].x, turned.y + path[p].y, turned.z + path[p].z};
        }
    }

    // Ring p joins ring p + 1 for p up to n - 3; the last ring is emitted but joined to nothing.
    Face* f = faces;
    for (uint32_t p = 0; p + 2 < ringCount; ++p) {
        const int32_t base = int32_t(p * k), n = int32_t(k);
        for (int32_t j = 0; j + 1 < n; ++j) {
            const int32_t v = base + j;
            *f++ = {v, v + 1, v + n};
            *f++ = {v + n + 1, v + n, v + 1};
        }
        const int32_t v = base + n - 1;
        *f++ = {v, base + n, v + n};
        *f++ = {base, base + n, v};
    }
    *vertexCount = uint32_t(vertexTotal);
    *faceCount = uint32_t(faceTotal);
    return true;
}

bool BuildPipe(SceneMesh& mesh, const LongPipe& pipe, PipeCurve curve, const Vec3f* samples)
{
    SceneMesh fresh;
    fresh.vertexCount = fresh.faceCount = PIPE_CAPACITY;
    if (!AllocateMeshArrays(fresh, false)) return false;
    const uint32_t rings = PipeRingCount(pipe.segments, pipe.quality, curve);
    if (!SweepPipe(samples, pipe.sampleCount, rings, PIPE_SIDES, PIPE_RADIUS, fresh.vertices, fresh.vertexCapacity,
                   fresh.faces, fresh.faceCapacity, &fresh.vertexCount, &fresh.faceCount)) {
        ReleaseMeshArrays(fresh, false);
        return false;
    }
    InstallMesh(mesh, fresh);
    return true;
}
