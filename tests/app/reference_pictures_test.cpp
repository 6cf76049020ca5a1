// Reference pictures: a fixed table of scenes drawn headless through the whole program, each
// view's bytes reduced to a digest and compared with the digests stored beside this test. A change
// that moves one pixel of a drawn mode fails here at once.
//
// To record the digests anew (only when a change is meant to alter pictures, or a new mode has
// been checked by eye): QUORVANE_RECORD_DIGESTS=1 ./quorvane_tests --gtest_filter='ReferencePictures*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "render/render.h"
#include "scene/random.h"
#include "scene/scene.h"

namespace {

const std::string DIGEST_FILE = QUORVANE_TESTS "/app/reference_digests.txt";
const std::string CITY = QUORVANE_SAMPLES "/city.3ds";

// 64-bit FNV-1a over the view's bytes, little-endian pixel by pixel.
uint64_t Digest(const uint32_t* pixels, size_t count)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < count; ++i) {
        for (int b = 0; b < 4; ++b) {
            h ^= (pixels[i] >> (8 * b)) & 0xFF;
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

std::map<std::string, std::string> ReadDigests()
{
    std::map<std::string, std::string> digests;
    std::ifstream in(DIGEST_FILE);
    std::string line;
    while (std::getline(in, line)) {
        const size_t bar = line.rfind(' ');
        if (line.empty() || line[0] == '#' || bar == std::string::npos) continue;
        digests[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return digests;
}

// The drawing modes whose pictures are exact and checked.
const int DRAWN_MODES[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
// Modes that read the texture coordinates, the Texture or the BumpMap.
const int MAPPED_MODES[] = {0, 4, 5, 6, 7, 8, 12, 16, 18, 19, 20, 21};

struct Angles {
    uint8_t x, y, z;
};
const Angles ANGLES[] = {{0, 0, 0}, {37, 101, 9}, {200, 64, 131}};

struct Screen {
    int width, height;
};

struct SceneSet {
    const char* object;
    int objectPresses;  // presses of "cur object" after loading the sample: 0 file, 1 heart, 2 tetrahedron
    Screen screen;
};

std::string Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

class ReferencePictures : public testing::TestWithParam<SceneSet> {
protected:
    void SetUp() override
    {
        const SceneSet& set = GetParam();
        StartOptions options;
        options.headless = true;
        options.screenWidth = set.screen.width;
        options.screenHeight = set.screen.height;
        options.file = CITY;
        randomState = 0x2F31;
        ASSERT_TRUE(StartUp(options));
        for (int i = 0; i < set.objectPresses; ++i) Key(VK_F1_KEY + 1);  // F2
        prefix_ =
            std::string(set.object) + " " + std::to_string(set.screen.width) + "x" + std::to_string(set.screen.height);
    }
    void TearDown() override { ShutDown(); }

    static void Key(uint16_t key)
    {
        PlatformMessage message{};
        message.kind = MESSAGE_KEY_DOWN;
        message.key = key;
        WindowProcedure(message);
    }
    static void SetMode(int mode)
    {
        controlPanel.buttons[BUTTON_DRAW_MODEL].currentOption = uint8_t(mode);
        controlPanel.pendingRow = BUTTON_DRAW_MODEL;
        RunPendingCommand();
    }

    // Draws one picture and files its digest under the scene's name.
    void Shoot(const std::string& name, Angles angles)
    {
        viewTransform.angleX = angles.x;
        viewTransform.angleY = angles.y;
        viewTransform.angleZ = angles.z;
        RenderSceneFrame();
        const size_t pixels = size_t(screenLayout.viewWidth) * screenLayout.viewHeight;
        shots_.emplace_back(prefix_ + " " + name, Hex(Digest(screenBuffers.frameBuffer, pixels)));
    }

    std::string prefix_;
    std::vector<std::pair<std::string, std::string>> shots_;
};

TEST_P(ReferencePictures, EveryDrawnModeKeepsItsDigests)
{
    // Each mode at three orientations, at the start-up zoom, two steps nearer and one farther.
    const struct {
        const char* name;
        std::vector<uint16_t> keys;
    } zooms[] = {{"zoom 0", {}}, {"zoom +2", {VK_F1_KEY + 2, VK_F1_KEY + 2}}, {"zoom -1", {VK_F1_KEY + 3}}};
    const float startZoom = viewTransform.zoomScale;
    for (const auto& zoom : zooms) {
        viewTransform.zoomScale = startZoom;
        for (uint16_t key : zoom.keys) Key(key);
        for (int mode : DRAWN_MODES) {
            SetMode(mode);
            for (size_t a = 0; a < std::size(ANGLES); ++a)
                Shoot("mode " + std::to_string(mode) + " " + zoom.name + " angles " + std::to_string(a), ANGLES[a]);
        }
    }
    viewTransform.zoomScale = startZoom;

    // The modes that read maps, under every texture and mapping, with random and texture bumps.
    const char* const textures[] = {"stripes", "xor", "none"};
    const char* const mappings[] = {"p.xy", "p.xz", "p.yz", "sph."};
    const char* const bumps[] = {"rand", "tex"};
    for (int b = 0; b < 2; ++b) {
        for (int t = 0; t < 3; ++t) {
            for (int m = 0; m < 4; ++m) {
                for (int mode : MAPPED_MODES) {
                    SetMode(mode);
                    Shoot("mode " + std::to_string(mode) + " bumps " + bumps[b] + " texture " + textures[t] +
                              " mapping " + mappings[m],
                          ANGLES[1]);
                }
                Key(VK_F1_KEY + 4);  // F5: the next mapping
            }
            Key(VK_F1_KEY + 6);  // F7: the next texture (and, with texture bumps, the next bump map)
        }
        Key(VK_F1_KEY + 5);  // F6: the next bump source
    }

    if (std::getenv("QUORVANE_RECORD_DIGESTS") != nullptr) {
        std::map<std::string, std::string> all = ReadDigests();
        for (const auto& [name, digest] : shots_) all[name] = digest;
        std::ofstream out(DIGEST_FILE, std::ios::trunc);
        out << "# Digests of the reference pictures (64-bit FNV-1a of each view); see reference_pictures_test.cpp.\n";
        for (const auto& [name, digest] : all) out << name << " " << digest << "\n";
        GTEST_SKIP() << "recorded " << shots_.size() << " digests";
    }

    const std::map<std::string, std::string> expected = ReadDigests();
    int failures = 0;
    for (const auto& [name, digest] : shots_) {
        const auto found = expected.find(name);
        if (found == expected.end()) {
            ADD_FAILURE() << "no stored digest for " << name;
        } else if (found->second != digest) {
            ADD_FAILURE() << name << ": " << digest << ", stored " << found->second;
        } else {
            continue;
        }
        if (++failures == 20) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferencePictures,
                         testing::Values(SceneSet{"city", 0, {800, 600}}, SceneSet{"city", 0, {1366, 768}},
                                         SceneSet{"heart", 1, {800, 600}}, SceneSet{"heart", 1, {1366, 768}},
                                         SceneSet{"tetrahedron", 2, {800, 600}},
                                         SceneSet{"tetrahedron", 2, {1366, 768}}),
                         [](const testing::TestParamInfo<SceneSet>& info) {
                             return std::string(info.param.object) + "_" + std::to_string(info.param.screen.width);
                         });

}  // namespace
