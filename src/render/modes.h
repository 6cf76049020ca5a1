// The table of drawing modes: what RenderFrame clears, which passes it runs and who draws each mode.
#pragma once

#include <cstdint>

#include "raster/raster.h"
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

// The preparation passes of the shadow and transparency modes run in ranges of rows (or of
// vertices) on threads of their own: each range writes only its own rows (or entries), and every
// pixel sees the faces in array order, so the ranges give what one pass over the view gives.
constexpr int PASS_THREADS = 4;
// A pass whose ranges share nothing but what they read may take up to this many, as many as the
// processors the process may run on.
constexpr int WIDE_PASS_THREADS = 8;

// The row bands of the modes drawn in bands of whole rows: as many workers as the processors the
// process may run on, two at the least and MAX_ROW_BAND_WORKERS at the most, taking equal runs of
// rows in turn as each becomes free, so that the rows under much of the picture spread over them
// all. Two workers draw the two halves; more take ROW_BANDS_PER_WORKER bands a worker, and where
// the faces are binned, every worker count takes BINNED_BANDS_PER_WORKER (a band's worker then
// walks only its own faces, so narrow bands cost little).
constexpr int MAX_ROW_BAND_WORKERS = 8;
constexpr int ROW_BANDS_PER_WORKER = 2;
constexpr int BINNED_BANDS_PER_WORKER = 4;
constexpr int MAX_ROW_BANDS = MAX_ROW_BAND_WORKERS * BINNED_BANDS_PER_WORKER;
int RowBandWorkers();
// The bands of `workers` row-band workers over faces binned to them, or not.
inline int RowBandCount(int workers, bool binned)
{
    return binned ? workers * BINNED_BANDS_PER_WORKER : workers == 2 ? 2 : workers * ROW_BANDS_PER_WORKER;
}
// Band `band` of `bands` equal runs of rows over a view of width x height: rows
// height * band / bands up to height * (band + 1) / bands, every column.
RasterBand RowBand(int band, int bands, uint16_t width, uint16_t height);
// The band of `bands` that holds row y of a view `height` rows high.
inline int RowBandOf(int32_t y, int bands, uint16_t height) { return int((int64_t(bands) * (y + 1) - 1) / height); }
constexpr int MAX_VIEW_ROWS = 32768;

// The faces of the row bands, binned once per frame for a large mesh with their hand-over corners
// (and, in the flat mode, their colour), so that a band's worker reads only its own faces, one
// after another, and gathers nothing. A face is binned to a band when it draws a row of it: rows
// min y .. max y - 1 of its corners meet the band's rows. The face list is binned in ranges on the
// threads of a wide pass, each range into room of its own in every band, as much as it needed
// when the room was last laid out and an eighth more: band b's faces of range p are
// faces[start[p][b] .. start[p][b] + count[p][b]), and the ranges follow one another in array
// order. A range that finds too little room counts what it needs, and the binning is laid out
// anew and done again. The row-band modes read no float depth, so the bins leave it out.
enum FaceBinning : uint8_t {
    NO_FACE_BINS,  // every worker walks the whole face list
    BIN_FACES,  // the row-band modes' face loops, with each face's place in the face list
    BIN_FACES_FLAT_COLOURS,  // with the flat colour of every binned face, formed while binning
    BIN_FACES_VERTEX_VALUES,  // with the hand-over's values of the three corners
};
// A binned face carries all that the flat and Gouraud modes' draws read, so that those go through
// their bins alone, run by run, and gather nothing: its corners and flat colour (BinnedFlatFace),
// or its corners and their vertex values (BinnedShadedFace); the other modes' faces carry their
// place in the face list instead (BinnedFace). Every record stays as small as it can, for the bins
// are written and read once a frame for every face.
struct BinnedFace {
    ScreenPoint points[3];  // the corners a, b, c
    int16_t depths[3];  // their integer depths
    uint16_t spare;
    uint32_t face;  // its place in the face list
};
using BinnedFlatFace = PackedFlatFace;
using BinnedShadedFace = PackedShadedFace;  // the vertex values of corners a, b, c as its texels
struct FaceBins {
    void* faces = nullptr;  // BinnedShadedFace, BinnedFlatFace or BinnedFace records, by `carries`
    size_t bytes = 0;
    uint8_t bandOfRow[MAX_VIEW_ROWS] = {};  // RowBandOf of every row of the view
    int bandCount = 0, parts = 0;
    uint16_t width = 0, height = 0;  // the view's
    uint32_t faceCount = 0;  // the face list's, when the room was laid out
    FaceBinning carries = NO_FACE_BINS;  // what each binned face carries besides its corners
    uint32_t start[WIDE_PASS_THREADS][MAX_ROW_BANDS] = {};
    uint32_t room[WIDE_PASS_THREADS][MAX_ROW_BANDS] = {};
    uint32_t count[WIDE_PASS_THREADS][MAX_ROW_BANDS] = {};  // what the range holds, or needs where it overflows
    bool overflow[WIDE_PASS_THREADS] = {};
};

// The records of band `band` from range `part` of the binning.
template <class Record>
Record* BinnedRun(const FaceBins& bins, int part, int band)
{
    return static_cast<Record*>(bins.faces) + bins.start[part][band];
}
inline size_t BinnedRecordBytes(FaceBinning carries)
{
    return carries == BIN_FACES_VERTEX_VALUES ? sizeof(BinnedShadedFace)
        : carries == BIN_FACES_FLAT_COLOURS   ? sizeof(BinnedFlatFace)
                                              : sizeof(BinnedFace);
}

// The faces of the four quadrants, binned once per frame for a large mesh in the modes that ask
// for it, so that a quadrant's worker walks only the faces that may draw in it instead of the
// whole list. A face is binned to every quadrant its band rasteriser does not skip (as
// LitFaceMissesBand decides). The face list is binned in ranges on the threads of a wide pass;
// range p holds its faces for quadrant q in faces[start[p][q] .. start[p][q] + count[p][q]),
// with room for every face of the range in each quadrant, and the ranges follow one another in
// array order.
// From this many faces on, binning once costs less than four workers each walking every face;
// below it, the workers of the modes that cut the quadrants into strips walk every face.
constexpr uint32_t BINNED_QUADRANT_FACE_COUNT = 65536;
struct QuadrantBins {
    uint32_t* faces = nullptr;  // places in the face list
    size_t capacity = 0;
    int parts = 0;
    uint32_t start[WIDE_PASS_THREADS][4] = {};
    uint32_t count[WIDE_PASS_THREADS][4] = {};
};
// The quadrant (0 top left, 1 top right, 2 bottom left, 3 bottom right) that holds a band of the
// quadrant modes in a view of width x height.
inline int QuadrantOfBand(RasterBand band, uint16_t width, uint16_t height)
{
    return (band.yMin >= height / 2 ? 2 : 0) + (band.xMin >= width / 2 ? 1 : 0);
}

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
    const QuadrantBins* quadrantBins = nullptr;  // the faces of each quadrant, or null
};

// Who draws the faces: the frame thread, RenderWorkers on bands of whole rows (two on two
// processors), four on the quadrants, or the mode's own threads started from its pass before the
// workers.
enum WorkerLayout : uint8_t { ON_FRAME_THREAD, ROW_BANDS, FOUR_QUADRANTS, OWN_THREADS };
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
    bool stripsQuadrants = false;  // the quadrants may be cut into strips of rows for the workers
    bool binsQuadrants = false;  // a large mesh's faces are binned to the quadrants
};
extern const RenderModeInfo RENDER_MODES[RENDER_MODE_COUNT];

// The depth every pixel starts a frame with, as the bits of the DepthBuffer word.
uint32_t DepthClearValue(int mode);
// How many RenderWorkers a layout starts: RowBandWorkers(), 4, or 0 (frame thread or own threads).
int WorkerCount(WorkerLayout layout);
// The band of worker `worker` in a view of width x height: the quadrants (0 top left, 1 top right,
// 2 bottom left, 3 bottom right) for four workers, the whole view otherwise (row bands are
// RowBand's).
RasterBand WorkerBand(WorkerLayout layout, int worker, uint16_t width, uint16_t height);
// Band `band` of the quadrants cut into `strips` equal runs of rows each: the strip band / 4 places
// from the middle row of the view in quadrant band % 4, so the first four bands are the four
// strips that meet at the middle. Any cut of a quadrant's rows gives the quadrant's bits, since
// the rows above a band still advance the walk.
RasterBand QuadrantStrip(int band, int strips, uint16_t width, uint16_t height);

using RangeBody = void (*)(void* context, int part, uint32_t begin, uint32_t end);
// Splits [0, total) into `parts` ranges in order (PASS_THREADS; for WIDE_PASS_THREADS, as many as
// the processors allow, from PASS_THREADS up to it), runs body(context, part, begin, end) for
// range `part` on a thread of its own (the last on the calling thread, which would otherwise only
// wait), and returns when all have ended.
void RunInRanges(uint32_t total, RangeBody body, void* context, int parts = PASS_THREADS);
// Runs body(context, part, run, run + 1) for every run of [0, runs), the runs taken in turn by
// `parts` threads (those of a wide pass for WIDE_PASS_THREADS; the calling thread is one of them)
// as each becomes free, and returns when all have ended.
void RunInTurns(uint32_t runs, RangeBody body, void* context, int parts = WIDE_PASS_THREADS);
// How many threads a wide pass takes.
int WidePassThreads();

// A depth pass's triangle (GlassDepthPrepass, WeightedDepthPrepass): corners, depths, the view's
// depth words, its size and the rows [rowMin, rowMax) it may write.
using DepthPrepassTriangle = void (*)(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc,
                                      float* depths, int width, int height, int32_t rowMin, int32_t rowMax);
// The depth pass of a mode whose passes clear the picture: in runs of rows taken in turn by the
// pass threads, each clearing its picture (unless it is faded instead) and its depth words, then
// handing every face that may draw in its rows, from the hand-over corners, to `triangle` in array
// order. Without room for the faces' rows every run walks every face: the same picture.
void RunDepthPrepass(FrameContext& frame, DepthPrepassTriangle triangle);

// Faces [begin, end) of the face list, range `part` of the binning, put into the range's room in
// the bands they draw in, with their corners and what bins.carries names, from the frame's
// hand-over; the range's counts set, and its overflow where a band's room was short.
void BinFaces(const FrameContext& frame, FaceBins& bins, int part, uint32_t begin, uint32_t end);

// The faces of a large mesh binned to the quadrants, or false (a small mesh, a mode that does not
// ask for it, or no room) and the workers walk every face.
bool BinFacesToQuadrants(const FrameContext& frame, const RenderModeInfo& mode, QuadrantBins& bins);
void ReleaseQuadrantBins(QuadrantBins& bins);
