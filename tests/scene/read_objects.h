// What the object-file reader tests take from an image: the counts, the parse, and the checks every file must pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene/scene.h"
#include "scene/vector.h"

struct Parsed {
    bool counted = false, parsed = false;
    uint32_t vertexCount = 0, faceCount = 0;
    std::vector<Vec3f> vertices;
    std::vector<Face> faces;
};

using CountReader = bool (*)(const uint8_t*, size_t, uint32_t*, uint32_t*);
using ParseReader = bool (*)(const uint8_t*, size_t, Vec3f*, Face*);

// Counts, and when that passes parses into arrays of exactly the counted sizes.
inline Parsed ReadWith(CountReader count, ParseReader parse, const uint8_t* image, size_t size)
{
    Parsed p;
    p.counted = count(image, size, &p.vertexCount, &p.faceCount);
    if (!p.counted) return p;
    p.vertices.resize(p.vertexCount);
    p.faces.resize(p.faceCount);
    p.parsed = parse(image, size, p.vertices.data(), p.faces.data());
    return p;
}

inline std::vector<uint8_t> FixtureBytes(const std::string& name)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(PlatformReadFile((std::string(QUORVANE_FIXTURES) + "/" + name).c_str(), &bytes)) << name;
    return bytes;
}

// The logo's 220 vertices, many of the same position, moved as a frame leaves them, with digits
// no short decimal holds; its 344 faces as the file has them.
inline Parsed LogoAsAFrameLeavesIt()
{
    const std::vector<uint8_t> image = FixtureBytes("playerom_PlayeRom_logo_v01.3ds");
    Parsed p = ReadWith(Count3ds, Parse3ds, image.data(), image.size());
    EXPECT_TRUE(p.parsed);
    for (Vec3f& v : p.vertices) v = {v.x * 3.7f + 0.013f, v.y * -11.3f, v.z / 7.0f + 1e-7f};
    return p;
}

// Every face index names one of the file's vertices.
inline void ExpectIndicesInRange(const Parsed& p, const std::string& what)
{
    for (const Face& f : p.faces) {
        EXPECT_LT(uint32_t(f.a), p.vertexCount) << what;
        EXPECT_LT(uint32_t(f.b), p.vertexCount) << what;
        EXPECT_LT(uint32_t(f.c), p.vertexCount) << what;
    }
}
