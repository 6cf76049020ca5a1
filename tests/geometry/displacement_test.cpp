// Displacement: the stated amounts and skips, the texel of the far edge, and equality with the
// per-vertex steps on random meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/geometry.h"
#include "platform/platform.h"
#include "scene/textures.h"
#include "tool_mesh.h"

namespace {

// Per vertex in order: the texel at (u, v) taken unsigned, a coordinate of 512 read as 511; a
// texel equal to the key, or a view normal with its sign bit clear in "posi", leaves the vertex;
// otherwise it moves by (R + G + B) / divisor along its normal.
std::vector<Vec3f> PlainDisplace(const SceneMesh& m, const std::vector<uint32_t>& texture, uint32_t key,
                                 int32_t divisor, bool positiveOnly)
{
    std::vector<Vec3f> out(m.vertices, m.vertices + m.vertexCount);
    for (uint32_t i = 0; i < m.vertexCount; ++i) {
        // The casts turn a negative coordinate into a large one, so -1 becomes 65535; the modulo
        // in the texel index then keeps such values inside the texture.
        uint32_t u = uint16_t(m.texCoords[i].u), v = uint16_t(m.texCoords[i].v);
        // Without this, u = 512 in row 7 would give 512 + 512 * 7, which is column 0 of row 8.
        // Just the value 512 is pulled back; larger ones go on to the modulo.
        if (u == 512) u = 511;
        if (v == 512) v = 511;
        const uint32_t t = texture[(u + 512 * v) % texture.size()];
        if ((t & 0xFFFFFF) == key) continue;
        // signbit rather than z < 0, because -0 counts as facing the viewer and must move, while
        // +0 must stay.
        if (positiveOnly && !std::signbit(m.viewVertexNormals[i].z)) continue;
        // The three channels are added as integers, at most 765, and divided once: 0x00102030
        // gives 16 + 32 + 48 = 96. Dividing each channel by itself could round differently, and
        // the results are compared bit for bit.
        const float d = float((t >> 16 & 0xFF) + (t >> 8 & 0xFF) + (t & 0xFF)) / float(divisor);
        const Vec3f& n = m.vertexNormals[i];
        out[i] = {out[i].x + d * n.x, out[i].y + d * n.y, out[i].z + d * n.z};
    }
    return out;
}

class DisplacementTest : public testing::Test {
protected:
    // A failed assertion here skips the test body. The meshes are locals of the bodies, so they
    // release their blocks before TearDown shuts the platform down.
    void SetUp() override { ASSERT_TRUE(PlatformInit(true)); }
    void TearDown() override { PlatformShutdown(); }
};

TEST_F(DisplacementTest, StatedAmountsAndSkips)
{
    std::vector<uint32_t> texture(TEXTURE_TEXEL_COUNT, 0x00FFFFFF);
    texture[3 + 512 * 4] = 0x00102030;
    texture[511 + 512 * 7] = 0x00010203;  // column 511 of row 7
    texture[9 + 512 * 511] = 0x00000001;  // column 9 of the last row
    struct Case {
        const char* name;
        TexCoord texel;
        float viewNormalZ;
        uint32_t key;
        int32_t divisor;
        bool positiveOnly;
        // Zero means that the vertex must keep its position exactly.
        float moved;  // along the normal (0, 0, 1)
    };
    const Case cases[] = {
        {"white texel, key white", {0, 0}, -1, 0x00FFFFFF, 5800, false, 0},
        {"white texel, key black: 765 / 5800", {0, 0}, -1, 0, 5800, false, 765.0f / 5800},
        {"white texel, key black, divisor of option 4", {0, 0}, -1, 0, 60000, false, 765.0f / 60000},
        {"a coloured texel", {3, 4}, 1, 0x00FFFFFF, 6800, false, float(0x10 + 0x20 + 0x30) / 6800},
        {"u = 512 reads column 511", {512, 7}, 1, 0x00FFFFFF, 6800, false, 6.0f / 6800},
        {"v = 512 reads the last row", {9, 512}, 1, 0x00FFFFFF, 6800, false, 1.0f / 6800},
        {"posi: a normal toward the viewer moves", {3, 4}, -0.5f, 0x00FFFFFF, 6800, true, 96.0f / 6800},
        {"posi: -0 has its sign bit set", {3, 4}, -0.0f, 0x00FFFFFF, 6800, true, 96.0f / 6800},
        {"posi: a normal away from the viewer stays", {3, 4}, 0.0f, 0x00FFFFFF, 6800, true, 0},
    };
    EXPECT_NEAR(765.0f / 5800, 0.1319f, 1e-4f);
    EXPECT_NEAR(765.0f / 60000, 0.01275f, 1e-6f);
    for (const Case& c : cases) {
        // Displace moves the vertices in place, so each case starts from a new mesh. The
        // constructor fills just vertices and faces; the normals and the texture coordinate have
        // to be set here.
        ToolMesh m({{0.25f, 0.5f, 0.75f}}, {{0, 0, 0}});
        m.mesh.vertexNormals[0] = {0, 0, 1};
        m.mesh.viewVertexNormals[0] = {0, 0, c.viewNormalZ};
        m.mesh.texCoords[0] = c.texel;
        Displace(m.mesh, texture.data(), c.key, c.divisor, c.positiveOnly);
        EXPECT_TRUE(m.mesh.vertices[0] == (Vec3f{0.25f, 0.5f, 0.75f + c.moved})) << c.name << " " << m.mesh.vertices[0];
    }
}

TEST_F(DisplacementTest, EqualsThePerVertexStepsOnRandomMeshes)
{
    std::mt19937 random(42);
    std::vector<uint32_t> texture(TEXTURE_TEXEL_COUNT);
    // About a third of the texels are white and a sixth black, so either key used below leaves
    // many vertices unmoved.
    for (uint32_t& t : texture) t = random() % 3 == 0 ? 0x00FFFFFF : (random() % 4 == 0 ? 0 : random() & 0x00FFFFFF);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int round = 0; round < 8; ++round) {
        const uint32_t count = 500;
        std::vector<Vec3f> vertices(count);
        for (Vec3f& p : vertices) p = {unit(random), unit(random), unit(random)};
        ToolMesh m(vertices, {{0, 1, 2}});
        for (uint32_t i = 0; i < count; ++i) {
            m.mesh.vertexNormals[i] = {unit(random), unit(random), unit(random)};
            m.mesh.viewVertexNormals[i] = {0, 0, unit(random)};
            // The remainder of 513 lets 512 occur, so the far edge is reached on both axes.
            m.mesh.texCoords[i] = {int16_t(random() % 513), int16_t(random() % 513)};
        }
        // The bits of the round choose the key, the divisor and the sign test, so eight rounds
        // cover all eight combinations. Round 5, for example, takes the white key, 30000 and
        // positiveOnly.
        const uint32_t key = round % 2 ? 0x00FFFFFF : 0;
        const int32_t divisor = (round & 2) ? 5800 : 30000;
        const bool positiveOnly = round & 4;
        // The reference has to run first, since it reads the same vertices that Displace then
        // overwrites.
        const std::vector<Vec3f> plain = PlainDisplace(m.mesh, texture, key, divisor, positiveOnly);
        Displace(m.mesh, texture.data(), key, divisor, positiveOnly);
        EXPECT_TRUE(m.Vertices() == plain) << round;
    }
}

}  // namespace
