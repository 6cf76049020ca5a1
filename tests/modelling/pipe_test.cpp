// The Long pipe: the circle layout of the polygon, curve sampling, and the swept tube's counts, faces and rings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "modelling/modelling.h"
#include "platform/platform.h"

namespace {

const int SEGMENT_SETTINGS[] = {2, 4, 8, 11};
const int QUALITY_SETTINGS[] = {4, 8, 12, 16};

float Distance(const Vec3f& a, const Vec3f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool Finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(PipeControlPoints, OriginThenTheUnitCircle)
{
    LongPipe pipe;
    pipe.controlPoints[0] = {0.5f, 0.25f, 0.125f};  // entry 0 is never written
    ResetPipeControlPoints(pipe);
    EXPECT_EQ(pipe.controlPoints[0].x, 0.5f);
    // s = 8: 24 points 15 degrees apart from angle 0, then the spare one after the last.
    EXPECT_EQ(pipe.controlPoints[1].x, 1.0f);
    EXPECT_EQ(pipe.controlPoints[1].y, 0.0f);
    EXPECT_EQ(pipe.controlPoints[4].x, 0.70710677f);
    EXPECT_EQ(pipe.controlPoints[4].y, 0.70710677f);
    EXPECT_EQ(pipe.controlPoints[13].x, -1.0f);
    EXPECT_NEAR(pipe.controlPoints[13].y, 0.0f, 1e-7f);
    EXPECT_EQ(pipe.controlPoints[25].x, 1.0f);
    EXPECT_EQ(pipe.controlPoints[25].z, 0.0f);
    // s = 2: 6 points 60 degrees apart.
    pipe.segments = 2;
    ResetPipeControlPoints(pipe);
    EXPECT_EQ(pipe.controlPoints[2].x, 0.5f);
    EXPECT_EQ(pipe.controlPoints[2].y, 0.866025388f);
    EXPECT_EQ(PipeControlPointCount(pipe), 7u);
}

TEST(PipeCurve, SampleCountsOfEverySetting)
{
    std::vector<Vec3f> projected(PIPE_MAX_POINTS), samples(16 * 31);
    for (int s : SEGMENT_SETTINGS)
        for (int q : QUALITY_SETTINGS) {
            SCOPED_TRACE(testing::Message() << "s " << s << " q " << q);
            EXPECT_EQ(SamplePipeCurve(projected.data(), s, q, PIPE_BEZIER, samples.data()), uint32_t(q * s));
            EXPECT_EQ(SamplePipeCurve(projected.data(), s, q, PIPE_BSPLINE, samples.data()), uint32_t(q * (3 * s - 2)));
            EXPECT_EQ(PipeRingCount(s, q, PIPE_BEZIER), uint32_t((s - 1) * q));
            EXPECT_EQ(PipeRingCount(s, q, PIPE_BSPLINE), uint32_t((3 * s - 2) * q));
        }
}

TEST(PipeCurve, SamplesFollowTheSegmentsFromTheirFirstStep)
{
    // Points evenly spaced on a line: the Bezier spline runs 9 units per segment from t = 1/q on,
    // the B-spline from point j + 1 of segment j.
    std::vector<Vec3f> projected(PIPE_MAX_POINTS), samples(16 * 31);
    for (uint32_t k = 0; k < PIPE_MAX_POINTS; ++k) projected[k] = {3.0f * float(k), 5.0f, -2.0f};
    const int q = 12;
    ASSERT_EQ(SamplePipeCurve(projected.data(), 8, q, PIPE_BEZIER, samples.data()), 96u);
    for (int n = 0; n < 96; ++n) {
        const int segment = n / q, m = n % q;
        EXPECT_NEAR(samples[n].x, 9.0f * float(segment) + 9.0f * float(m + 1) / float(q), 2e-5f) << n;
        EXPECT_NEAR(samples[n].y, 5.0f, 1e-5f);
    }
    ASSERT_EQ(SamplePipeCurve(projected.data(), 8, q, PIPE_BSPLINE, samples.data()), 264u);
    for (int n = 0; n < 264; ++n) {
        const int segment = n / q, m = n % q;
        EXPECT_NEAR(samples[n].x, 3.0f * (float(segment) + 1.0f + float(m + 1) / float(q)), 2e-5f) << n;
        EXPECT_NEAR(samples[n].z, -2.0f, 1e-5f);
    }
}

struct Tube {
    std::vector<Vec3f> vertices = std::vector<Vec3f>(PIPE_CAPACITY);
    std::vector<Face> faces = std::vector<Face>(PIPE_CAPACITY);
    uint32_t vertexCount = 0, faceCount = 0;
    bool Sweep(const std::vector<Vec3f>& samples, uint32_t rings)
    {
        return SweepPipe(samples.data(), uint32_t(samples.size()), rings, PIPE_SIDES, PIPE_RADIUS, vertices.data(),
                         PIPE_CAPACITY, faces.data(), PIPE_CAPACITY, &vertexCount, &faceCount);
    }
};

std::vector<Vec3f> CircleSamples(uint32_t count)
{
    std::vector<Vec3f> samples(count);
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = {400.0f + 300.0f * std::cos(0.02f * float(i)), 300.0f + 300.0f * std::sin(0.02f * float(i)), 0.0f};
    return samples;
}

TEST(PipeSweep, CountsAndFaceOrderOfEverySetting)
{
    // The start settings with both curves: 84 rings (336 vertices, 656 faces) and 264 rings.
    Tube tube;
    const std::vector<Vec3f> samples = CircleSamples(16 * 31);
    ASSERT_TRUE(tube.Sweep(samples, PipeRingCount(8, 12, PIPE_BEZIER)));
    EXPECT_EQ(tube.vertexCount, 336u);
    EXPECT_EQ(tube.faceCount, 656u);
    ASSERT_TRUE(tube.Sweep(samples, PipeRingCount(8, 12, PIPE_BSPLINE)));
    EXPECT_EQ(tube.vertexCount, 1056u);
    EXPECT_EQ(tube.faceCount, 2096u);
    for (int s : SEGMENT_SETTINGS)
        for (int q : QUALITY_SETTINGS)
            for (PipeCurve curve : {PIPE_BEZIER, PIPE_BSPLINE}) {
                const uint32_t n = PipeRingCount(s, q, curve);
                ASSERT_TRUE(tube.Sweep(samples, n));
                EXPECT_EQ(tube.vertexCount, 4 * n);
                EXPECT_EQ(tube.faceCount, 8 * (n - 2));
            }

    // Ring 0 joined to ring 1: three quads and the closing one; the last face joins ring n - 3
    // to ring n - 2, and ring n - 1 is left unjoined.
    const Face first[8] = {{0, 1, 4}, {5, 4, 1}, {1, 2, 5}, {6, 5, 2}, {2, 3, 6}, {7, 6, 3}, {3, 4, 7}, {0, 4, 3}};
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(tube.faces[f].a, first[f].a) << f;
        EXPECT_EQ(tube.faces[f].b, first[f].b) << f;
        EXPECT_EQ(tube.faces[f].c, first[f].c) << f;
    }
    int32_t highest = 0;
    for (uint32_t f = 0; f < tube.faceCount; ++f)
        highest = std::max({highest, tube.faces[f].a, tube.faces[f].b, tube.faces[f].c});
    EXPECT_EQ(highest, int32_t(tube.vertexCount) - 5);

    // Too little room: nothing is written.
    std::vector<Vec3f> few(8);
    std::vector<Face> faces(8);
    uint32_t v = 99, f = 99;
    EXPECT_FALSE(SweepPipe(samples.data(), 100, 3, 4, PIPE_RADIUS, few.data(), 8, faces.data(), 8, &v, &f));
    EXPECT_EQ(v, 99u);
}

TEST(PipeSweep, SquareCrossSectionStartsAlongTheBinormal)
{
    Tube tube;
    const std::vector<Vec3f> samples = CircleSamples(100);
    ASSERT_TRUE(tube.Sweep(samples, 90));
    for (uint32_t p = 0; p < 90; ++p) {
        SCOPED_TRACE(p);
        // A curve in the xy plane bends about z: the first corner lies straight above or below
        // its path position.
        const Vec3f& corner = tube.vertices[4 * p];
        EXPECT_EQ(corner.x, samples[p].x);
        EXPECT_EQ(corner.y, samples[p].y);
        EXPECT_NEAR(std::fabs(corner.z), PIPE_RADIUS, 1e-5f);
        // The others a quarter turn on each, at the same distance from the path.
        for (int j = 1; j < 4; ++j) EXPECT_NEAR(Distance(tube.vertices[4 * p + j], samples[p]), PIPE_RADIUS, 1e-3f);
        EXPECT_NEAR(Distance(tube.vertices[4 * p], tube.vertices[4 * p + 2]), 2 * PIPE_RADIUS, 1e-3f);
    }
}

TEST(PipeSweep, StraightRunsZeroStepsAndMissingSamplesKeepAFullRadius)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3f> straight(40), still(40, Vec3f{50.0f, 60.0f, 70.0f}), bent(40);
    for (int i = 0; i < 40; ++i) straight[i] = {10.0f * float(i), 0.0f, 0.0f};
    // A straight start, a bend, then a straight run again, with a repeated sample and a NaN.
    for (int i = 0; i < 40; ++i) bent[i] = i < 20 ? Vec3f{float(i), 0, 0} : Vec3f{19.0f, float(i - 19), 0};
    bent[25] = bent[24];
    bent[30].y = nan;
    const struct {
        const char* name;
        const std::vector<Vec3f>& samples;
        uint32_t written, rings;
    } cases[] = {
        {"straight", straight, 40, 40},  // the last rings read past the samples
        {"one point", still, 40, 38},
        {"bent", bent, 40, 38},
        {"no samples", straight, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tube tube;
        ASSERT_TRUE(SweepPipe(c.samples.data(), c.written, c.rings, PIPE_SIDES, PIPE_RADIUS, tube.vertices.data(),
                              PIPE_CAPACITY, tube.faces.data(), PIPE_CAPACITY, &tube.vertexCount, &tube.faceCount));
        for (uint32_t p = 0; p < c.rings; ++p) {
            for (int j = 0; j < 4; ++j) {
                const Vec3f& v = tube.vertices[4 * p + j];
                ASSERT_TRUE(Finite(v)) << p << " " << j;
                // The ring's path position: the sample, the last one past the end, the one before
                // for a sample that is not finite, the origin without samples.
                Vec3f centre = {0, 0, 0};
                if (c.written != 0) {
                    const uint32_t s = std::min(p, c.written - 1);
                    centre = Finite(c.samples[s]) ? c.samples[s] : c.samples[s - 1];
                }
                EXPECT_NEAR(Distance(v, centre), PIPE_RADIUS, 1e-3f) << p << " " << j;
            }
        }
    }
    // On a straight run along x the first ring's radius points along z: at right angles to x and
    // to y, the axis of the smallest component (y before z on the tie).
    Tube tube;
    ASSERT_TRUE(tube.Sweep(straight, 10));
    EXPECT_EQ(tube.vertices[0].x, 0.0f);
    EXPECT_EQ(tube.vertices[0].y, 0.0f);
    EXPECT_EQ(tube.vertices[0].z, PIPE_RADIUS);
}

TEST(BuildPipe, TheTubeBecomesTheMesh)
{
    ASSERT_TRUE(PlatformInit(true));
    LongPipe pipe;
    std::vector<Vec3f> samples = CircleSamples(96);
    pipe.sampleCount = 96;
    SceneMesh mesh;
    ASSERT_TRUE(BuildPipe(mesh, pipe, PIPE_BEZIER, samples.data()));
    EXPECT_EQ(mesh.vertexCount, 336u);
    EXPECT_EQ(mesh.faceCount, 656u);
    EXPECT_EQ(mesh.vertexCapacity, PIPE_CAPACITY);
    EXPECT_EQ(mesh.faceCapacity, PIPE_CAPACITY);
    EXPECT_NEAR(mesh.vertices[0].z, PIPE_RADIUS, 1e-5f);
    ReleaseMeshArrays(mesh, false);
    PlatformShutdown();
}

}  // namespace
