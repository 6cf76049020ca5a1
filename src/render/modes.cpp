// The table of the 22 drawing modes, and what RenderFrame derives from it.
#include "render/modes.h"

#include <algorithm>

#include "platform/platform.h"
#include "render/depth_peeling.h"
#include "render/face_modes.h"
#include "render/fur.h"
#include "render/glass.h"
#include "render/line_modes.h"
#include "render/nodes.h"
#include "render/phong_modes.h"
#include "render/shadow.h"
#include "render/transparency.h"

namespace {

// Maps a mode number to its settings, and a worker or band number to the part of the view it
// draws. The table is indexed directly by mode, and its rows carry no index, so their order is the
// numbering; a field left out of a row takes the default in RenderModeInfo. The functions below
// the table keep no state. Row-band modes cut the view with RowBand, quadrant modes with
// WorkerBand, and QuadrantStrip cuts a WorkerBand quadrant further. Bands are half-open, and
// neighbours share a limit computed by the same expression, so each pixel falls in exactly one
// band of a cut.
constexpr uint32_t WHITE = 0xFFFFFFFF;

}  // namespace

// Each mode names what differs from a mode drawn on the frame thread into fixed-point depth of
// one word, cleared black, with no passes of its own: its title (blank-padded to 36 characters),
// workers, depth, clears, passes before the centre and before the workers, band draw, pass after,
// the per-vertex value of the hand-over, the binning of the faces and whether a pass of the mode
// clears the picture itself.
const RenderModeInfo RENDER_MODES[RENDER_MODE_COUNT] = {
    {.title = "Shadow + spot light                 ",
     .workers = ROW_BANDS,
     .beforeCentre = DrawBackdropAndShadows,
     .drawBand = DrawShadowModeBand,
     .vertexValue = VERTEX_SPOT,
     .binning = BIN_FACES_VERTEX_VALUES,
     .passClears = true},
    {.title = "Flat Shading                        ",
     .workers = ROW_BANDS,
     .drawBand = DrawFlatFaces,
     .binning = BIN_FACES_FLAT_COLOURS},
    {.title = "Gouraud Shading                     ",
     .workers = ROW_BANDS,
     .drawBand = DrawGouraudFaces,
     .vertexValue = VERTEX_SHADE,
     .binning = BIN_FACES_VERTEX_VALUES},
    {.title = "Spherical Environment Mapping       ",
     .workers = ROW_BANDS,
     .drawBand = DrawEnvironmentFaces,
     .vertexValue = VERTEX_ENVIRONMENT,
     .binning = BIN_FACES},
    {.title = "Bump Mapping                        ",
     .workers = ROW_BANDS,
     .drawBand = DrawBumpFaces,
     .vertexValue = VERTEX_ENVIRONMENT,
     .binning = BIN_FACES},
    {.title = "Texture Maping                      ",
     .workers = ROW_BANDS,
     .drawBand = DrawTextureFaces,
     .binning = BIN_FACES},
    {.title = "Gouraud Shading and Texture Mapping ",
     .workers = ROW_BANDS,
     .drawBand = DrawGouraudTextureFaces,
     .vertexValue = VERTEX_SHADE,
     .binning = BIN_FACES},
    {.title = "Double Texture Mapping              ",
     .workers = ROW_BANDS,
     .drawBand = DrawDoubleTextureFaces,
     .vertexValue = VERTEX_ENVIRONMENT,
     .binning = BIN_FACES},
    {.title = "Bump and Texture Mapping Pararell   ",
     .workers = ROW_BANDS,
     .drawBand = DrawBumpTextureFaces,
     .vertexValue = VERTEX_ENVIRONMENT,
     .binning = BIN_FACES},
    {.title = "Gouraud Shaded Line                 ",
     .depthFormat = FLOAT_DEPTH,
     .drawBand = DrawShadedLines,
     .vertexValue = POSITIONS_ONLY},
    {.title = "Flat Shading with Float zBuffer     ", .depthFormat = FLOAT_DEPTH, .drawBand = DrawFlatFloatDepthFaces},
    {.title = "Textured Line - Env. Mapping        ", .drawBand = DrawEnvironmentLines, .vertexValue = POSITIONS_ONLY},
    {.title = "Textured Line                       ", .drawBand = DrawTexturedLines, .vertexValue = POSITIONS_ONLY},
    {.title = "Simple line without z coord. interp.",
     .depthFormat = FLOAT_DEPTH,
     .drawBand = DrawPlainLines,
     .vertexValue = POSITIONS_ONLY},
    {.title = "Nodes of object                     ",
     .depthFormat = FLOAT_DEPTH,
     .drawBand = DrawNodeVertices,
     .vertexValue = POSITIONS_ONLY},
    {.title = "Real Phongs Shading                 ",
     .workers = FOUR_QUADRANTS,
     .depthFormat = FLOAT_DEPTH,
     .clearSecondDepth = true,
     .drawBand = DrawPhongFaces,
     .stripsQuadrants = true,
     .binsQuadrants = true},
    {.title = "Tex. with bilinear filtering + Phong",
     .workers = FOUR_QUADRANTS,
     .depthFormat = FLOAT_DEPTH,
     .drawBand = DrawPhongTextureFaces},
    {.title = "Glass like rendering                ",
     .workers = FOUR_QUADRANTS,
     .depthFormat = FLOAT_DEPTH,
     .beforeWorkers = GlassPrepass,
     .drawBand = DrawGlassFaces,
     .passClears = true},
    {.title = "Glass + texture mapping rendering   ",
     .workers = FOUR_QUADRANTS,
     .depthFormat = FLOAT_DEPTH,
     .beforeWorkers = GlassPrepass,
     .drawBand = DrawGlassTextureFaces,
     .passClears = true},
    {.title = "Weighted transparency               ",
     .workers = FOUR_QUADRANTS,
     .depthFormat = FLOAT_DEPTH,
     .depthWords = 4,
     .beforeWorkers = WeightedPrepass,
     .drawBand = DrawWeightedFaces,
     .passClears = true},
    {.title = "Depth peeling transparency          ",
     .workers = OWN_THREADS,
     .depthFormat = FLOAT_DEPTH,
     .beforeWorkers = DrawDepthPeeled,
     .afterWorkers = ReleaseFragmentDepths},
    {.title = "Fur rendering                       ",
     .depthFormat = FLOAT_DEPTH,
     .clearColour = WHITE,
     .drawBand = DrawFurFaces},
};

// The index is not checked, so mode must lie in 0 to RENDER_MODE_COUNT - 1. The pointer refers to
// the static table and stays valid; the caller must not free it.
const char* ModeTitle(int mode) { return RENDER_MODES[mode].title; }

uint32_t DepthClearValue(int mode)
{
    // Both formats share one 32-bit depth word, so the float far value is handed over as a bit
    // pattern, not converted to an integer.
    return RENDER_MODES[mode].depthFormat == FLOAT_DEPTH ? FLOAT_DEPTH_FAR_BITS : uint32_t(FIXED_DEPTH_FAR);
}

// Both limits are 8, so raising the worker limit alone stops the build here.
static_assert(MAX_ROW_BAND_WORKERS <= WIDE_PASS_THREADS, "a range of the binning for every worker");

// One processor still gives 2 workers, and 12 give 8. The upper limit also sizes the band columns
// of FaceBins (8 * 4 = 32), so a larger count would index past them.
int RowBandWorkers() { return std::clamp(PlatformProcessorCount(), 2, MAX_ROW_BAND_WORKERS); }

RasterBand RowBand(int band, int bands, uint16_t width, uint16_t height)
{
    // Multiplying before dividing spreads the remainder: 1080 rows in 16 bands give 0 to 67, then
    // 67 to 135. RowBandOf inverts this rounding (row 66 is in band 0, row 67 in band 1), so the
    // two must change together.
    return {int16_t(int64_t(height) * band / bands), int16_t(int64_t(height) * (band + 1) / bands), 0, int16_t(width)};
}

int WorkerCount(WorkerLayout layout)
{
    switch (layout) {
    case ROW_BANDS: return RowBandWorkers();
    case FOUR_QUADRANTS: return 4;
    // Depth peeling comes here too: its table row has no drawBand, and its work starts from
    // beforeWorkers.
    default: return 0;
    }
}

RasterBand WorkerBand(WorkerLayout layout, int worker, uint16_t width, uint16_t height)
{
    const int16_t w = int16_t(width), h = int16_t(height);
    // With an odd size the right or bottom half takes the extra line: width 641 splits into 0 to
    // 320 and 320 to 641. QuadrantOfBand compares against the same rounded halves.
    const int16_t halfW = int16_t(width / 2), halfH = int16_t(height / 2);
    switch (layout) {
    case FOUR_QUADRANTS: {
        // Bit 1 of the worker number picks the bottom half and bit 0 the right one, matching the
        // sum QuadrantOfBand forms.
        const bool bottom = (worker & 2) != 0, right = (worker & 1) != 0;
        return {bottom ? halfH : int16_t(0), bottom ? h : halfH, right ? halfW : int16_t(0), right ? w : halfW};
    }
    // The worker number is ignored here, so ROW_BANDS also gets the whole view.
    default: return {0, h, 0, w};
    }
}

RasterBand QuadrantStrip(int band, int strips, uint16_t width, uint16_t height)
{
    // Valid bands run from 0 to 4 * strips - 1. With 1080 rows and 4 strips, band 0 is rows 405 to
    // 540, band 2 rows 540 to 675 and band 4 rows 270 to 405.
    RasterBand quadrant = WorkerBand(FOUR_QUADRANTS, band % 4, width, height);
    // The strips nearest the middle of the view first: they hold most of a centred object.
    const int strip = band % 4 < 2 ? strips - 1 - band / 4 : band / 4;
    const int64_t rows = quadrant.yMax - quadrant.yMin;
    // The top is kept apart because yMin is overwritten before yMax is worked out from it.
    const int16_t top = quadrant.yMin;
    quadrant.yMin = int16_t(top + rows * strip / strips);
    quadrant.yMax = int16_t(top + rows * (strip + 1) / strips);
    return quadrant;
}
