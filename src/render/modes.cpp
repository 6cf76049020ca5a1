// The table of the 22 drawing modes, and what RenderFrame derives from it.
#include "render/modes.h"

namespace {

constexpr uint32_t BLACK = 0x00000000;
constexpr uint32_t WHITE = 0xFFFFFFFF;

}  // namespace

// Title (blank-padded to 36 characters), workers, depth format and words per pixel, second depth
// cleared, clear colour, pass before the centre, pass before the workers, band draw, pass after,
// the per-vertex value of the hand-over, the binning of the faces (none where left out) and
// whether a pass of the mode clears the picture itself.
const RenderModeInfo RENDER_MODES[RENDER_MODE_COUNT] = {
    {"Shadow + spot light                 ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, DrawBackdropAndShadows, nullptr,
     DrawShadowModeBand, nullptr, VERTEX_SPOT, BIN_FACES, true},
    {"Flat Shading                        ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr, DrawFlatFaces,
     nullptr, NO_VERTEX_VALUE, BIN_FACES_FLAT_COLOURS},
    {"Gouraud Shading                     ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawGouraudFaces, nullptr, VERTEX_SHADE, BIN_FACES},
    {"Spherical Environment Mapping       ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawEnvironmentFaces, nullptr, VERTEX_ENVIRONMENT, BIN_FACES},
    {"Bump Mapping                        ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr, DrawBumpFaces,
     nullptr, VERTEX_ENVIRONMENT, BIN_FACES},
    {"Texture Maping                      ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawTextureFaces, nullptr, NO_VERTEX_VALUE, BIN_FACES},
    {"Gouraud Shading and Texture Mapping ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawGouraudTextureFaces, nullptr, VERTEX_SHADE, BIN_FACES},
    {"Double Texture Mapping              ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawDoubleTextureFaces, nullptr, VERTEX_ENVIRONMENT, BIN_FACES},
    {"Bump and Texture Mapping Pararell   ", TWO_BANDS, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawBumpTextureFaces, nullptr, VERTEX_ENVIRONMENT, BIN_FACES},
    {"Gouraud Shaded Line                 ", ON_FRAME_THREAD, FLOAT_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawShadedLines, nullptr, POSITIONS_ONLY},
    {"Flat Shading with Float zBuffer     ", ON_FRAME_THREAD, FLOAT_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawFlatFloatDepthFaces, nullptr},
    {"Textured Line - Env. Mapping        ", ON_FRAME_THREAD, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawEnvironmentLines, nullptr, POSITIONS_ONLY},
    {"Textured Line                       ", ON_FRAME_THREAD, FIXED_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawTexturedLines, nullptr, POSITIONS_ONLY},
    {"Simple line without z coord. interp.", ON_FRAME_THREAD, FLOAT_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawPlainLines, nullptr, POSITIONS_ONLY},
    {"Nodes of object                     ", ON_FRAME_THREAD, FLOAT_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawNodeVertices, nullptr, POSITIONS_ONLY},
    {"Real Phongs Shading                 ", FOUR_QUADRANTS, FLOAT_DEPTH, 1, true, BLACK, nullptr, nullptr,
     DrawPhongFaces, nullptr},
    {"Tex. with bilinear filtering + Phong", FOUR_QUADRANTS, FLOAT_DEPTH, 1, false, BLACK, nullptr, nullptr,
     DrawPhongTextureFaces, nullptr},
    {"Glass like rendering                ", FOUR_QUADRANTS, FLOAT_DEPTH, 1, false, BLACK, nullptr, GlassPrepass,
     DrawGlassFaces, nullptr},
    {"Glass + texture mapping rendering   ", FOUR_QUADRANTS, FLOAT_DEPTH, 1, false, BLACK, nullptr, GlassPrepass,
     DrawGlassTextureFaces, nullptr},
    {"Weighted transparency               ", FOUR_QUADRANTS, FLOAT_DEPTH, 4, false, BLACK, nullptr, WeightedPrepass,
     DrawWeightedFaces, nullptr, NO_VERTEX_VALUE, NO_FACE_BINS, true},
    {"Depth peeling transparency          ", OWN_THREADS, FLOAT_DEPTH, 1, false, BLACK, nullptr, DrawDepthPeeled,
     nullptr, ReleaseFragmentDepths},
    {"Fur rendering                       ", ON_FRAME_THREAD, FLOAT_DEPTH, 1, false, WHITE, nullptr, nullptr,
     DrawFurFaces, nullptr},
};

const char* ModeTitle(int mode) { return RENDER_MODES[mode].title; }

uint32_t DepthClearValue(int mode)
{
    return RENDER_MODES[mode].depthFormat == FLOAT_DEPTH ? FLOAT_DEPTH_FAR_BITS : uint32_t(FIXED_DEPTH_FAR);
}

int WorkerCount(WorkerLayout layout)
{
    switch (layout) {
    case TWO_BANDS: return 2;
    case FOUR_QUADRANTS: return 4;
    default: return 0;
    }
}

RasterBand WorkerBand(WorkerLayout layout, int worker, uint16_t width, uint16_t height)
{
    const int16_t w = int16_t(width), h = int16_t(height);
    const int16_t halfW = int16_t(width / 2), halfH = int16_t(height / 2);
    switch (layout) {
    case TWO_BANDS: {
        const int16_t top = int16_t((worker & 1) * halfH);
        return {top, int16_t(top + halfH), 0, w};
    }
    case FOUR_QUADRANTS: {
        const bool bottom = (worker & 2) != 0, right = (worker & 1) != 0;
        return {bottom ? halfH : int16_t(0), bottom ? h : halfH, right ? halfW : int16_t(0), right ? w : halfW};
    }
    default: return {0, h, 0, w};
    }
}

void DrawNothing(const FrameContext&, RasterBand) {}
