// The table of drawing modes: what RenderFrame clears, which passes it runs and who draws each mode.
#pragma once

#include <cstdint>

#include "render/frame.h"
#include "render/render.h"

// The per-vertex hand-over of a frame, formed once for every vertex before the workers start so
// that a face only gathers its corners: the screen corner and the mode's per-vertex value.
enum VertexValue : uint8_t {
    NO_VERTEX_VALUE,
    POSITIONS_ONLY,  // no corners either: the draw reads the screen positions alone
    VERTEX_SHADE,  // the ShadingMap texel of the normal (the Gouraud modes)
    VERTEX_ENVIRONMENT,  // the normal's environment coordinate, a TexCoord
    VERTEX_SPOT,  // the vertex's colour in the spot light (the shadow mode), packed as a ShadingMap texel
};
struct VertexHandOver {
    CornerHandOver* corners = nullptr;
    uint32_t* values = nullptr;
    uint32_t capacity = 0;
};

// The faces of the two half-height bands, binned once per frame for a large mesh so that a band's
// worker walks only its own faces. The face list is cut into FACE_BIN_CHUNKS runs binned side by
// side: run k holds faces [chunkBegin[k], chunkBegin[k + 1]), and its faces of band b are
// faces[b][chunkBegin[k] .. chunkBegin[k] + count[b][k]), in array order. A face is binned to a
// band when it draws a row of it: rows min y .. max y - 1 of its corners meet the band's rows.
constexpr int FACE_BIN_CHUNKS = 8;
enum FaceBinning : uint8_t {
    NO_FACE_BINS,  // every worker walks the whole face list
    BIN_FACES,  // the two-band modes' face loops
    BIN_FACES_FLAT_COLOURS,  // and the flat colour of every binned face, formed while binning
};
struct FaceBins {
    uint32_t* faces[2] = {};
    uint32_t* colours = nullptr;  // by face index; set for the binned faces when flatColours
    uint32_t capacity = 0;
    RasterBand bands[2] = {};
    uint32_t chunkBegin[FACE_BIN_CHUNKS + 1] = {};
    uint32_t count[2][FACE_BIN_CHUNKS] = {};
    bool flatColours = false;
};

// The last frame's hand-over and, where its faces were binned, its bins (null otherwise): what its
// band draws read, for drawing them again over the same frame.
const VertexHandOver& LastFrameHandOver();
const FaceBins* LastFrameBins();

// What one frame's passes read and write.
struct FrameContext {
    SceneMesh& mesh;
    ViewTransform& view;
    ScreenBuffers& buffers;
    ViewTargets targets;  // the FrameBuffer and the DepthBuffer as W x H
    FrameMaps maps;
    const SceneLights& lights;
    const FrameSettings& settings;
    const VertexHandOver& handOver;  // filled for every vertex once the centre is added
    const FaceBins* bins = nullptr;  // the faces of each band, or null: the workers walk every face
};

// Who draws the faces: the frame thread, two RenderWorkers on the top and bottom halves, four on
// the quadrants, or the mode's own threads started from its pass before the workers.
enum WorkerLayout : uint8_t { ON_FRAME_THREAD, TWO_BANDS, FOUR_QUADRANTS, OWN_THREADS };
enum DepthFormat : uint8_t { FIXED_DEPTH, FLOAT_DEPTH };

using FramePass = void (*)(FrameContext& frame);
using BandDraw = void (*)(const FrameContext& frame, RasterBand band);

struct RenderModeInfo {
    char title[MODE_TITLE_LENGTH + 1];
    WorkerLayout workers = ON_FRAME_THREAD;
    DepthFormat depthFormat = FIXED_DEPTH;
    uint8_t depthWords = 1;  // DepthBuffer words cleared per pixel
    bool clearSecondDepth = false;  // the SecondDepthBuffer is cleared with the same far value
    uint32_t clearColour = 0x00000000;  // the picture's clear colour
    FramePass beforeCentre = nullptr;  // on view positions, before the centre is added (or null)
    FramePass beforeWorkers = nullptr;  // on screen positions, before the workers (or null)
    BandDraw drawBand = nullptr;  // every face, edge or vertex, inside the band
    FramePass afterWorkers = nullptr;  // after the workers have ended (or null)
    VertexValue vertexValue = NO_VERTEX_VALUE;  // what the hand-over forms per vertex besides the corner
    FaceBinning binning = NO_FACE_BINS;  // the faces binned to the bands for a large mesh
    bool passClears = false;  // a pass of the mode clears the picture and depth itself
};
extern const RenderModeInfo RENDER_MODES[RENDER_MODE_COUNT];

// The depth every pixel starts a frame with, as the bits of the DepthBuffer word.
uint32_t DepthClearValue(int mode);
// How many RenderWorkers a layout starts: 2, 4, or 0 (frame thread or own threads).
int WorkerCount(WorkerLayout layout);
// The band of worker `worker` in a view of width x height: half-height rows for two bands,
// quadrants (0 top left, 1 top right, 2 bottom left, 3 bottom right) for four, the whole view
// otherwise.
RasterBand WorkerBand(WorkerLayout layout, int worker, uint16_t width, uint16_t height);

// The preparation passes of the shadow and transparency modes run in ranges of rows (or of
// vertices) on threads of their own: each range writes only its own rows (or entries), and every
// pixel sees the faces in array order, so the ranges give what one pass over the view gives.
constexpr int PASS_THREADS = 4;
// A pass whose ranges share nothing but what they read may take up to this many, as many as the
// processors the process may run on.
constexpr int WIDE_PASS_THREADS = 8;
using RangeBody = void (*)(void* context, int part, uint32_t begin, uint32_t end);
// Splits [0, total) into `parts` ranges in order (PASS_THREADS; for WIDE_PASS_THREADS, as many as
// the processors allow, from PASS_THREADS up to it), runs body(context, part, begin, end) for
// range `part` on a thread of its own, and returns when all have ended.
void RunInRanges(uint32_t total, RangeBody body, void* context, int parts = PASS_THREADS);
// Runs body(context, part, run, run + 1) for every run of [0, runs), the runs taken in turn by
// the threads of a wide pass as each becomes free, and returns when all have ended.
void RunInTurns(uint32_t runs, RangeBody body, void* context);

// A depth pass's triangle (GlassDepthPrepass, WeightedDepthPrepass): corners, depths, the view's
// depth words, its size and the rows [rowMin, rowMax) it may write.
using DepthPrepassTriangle = void (*)(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc,
                                      float* depths, int width, int height, int32_t rowMin, int32_t rowMax);
// The depth pass of a mode whose passes clear the picture: in runs of rows taken in turn by the
// pass threads, each clearing its picture (unless it is faded instead) and its depth words, then
// handing every face that may draw in its rows, from the hand-over corners, to `triangle` in array
// order. Without room for the faces' rows every run walks every face: the same picture.
void RunDepthPrepass(FrameContext& frame, DepthPrepassTriangle triangle);

// Chunk `chunk` of the face list binned to bins' two bands (and its flat colours formed when
// bins.flatColours), from the frame's hand-over; bins' bands, chunks and room are set.
void BinFaces(const FrameContext& frame, FaceBins& bins, int chunk);
