// The shadow mode: the textured backdrop, every face's shadow cast from the spot onto it, and the spot-lit corners of the Gouraud faces.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "raster/raster.h"
#include "raster/triangle_setup.h"
#include "render/face_modes.h"
#include "render/face_rows.h"
#include "render/shadow.h"
#include "scene/fill.h"
#include "scene/lights.h"
#include "scene/textures.h"

namespace {

// x + centre saturated to 16 bits. The rounding is that of a screen position, to nearest even,
// and a coordinate far beyond the 16-bit range stays on its own side rather than turning into
// the conversion's "indefinite" value on the other.
int16_t ShadowCoordinate(float s, int32_t centre)
{
    constexpr float FAR = 1.0e9f;
    if (s > FAR) s = FAR;
    if (s < -FAR) s = -FAR;
    return SaturateToInt16(RoundToInt32(s) + centre);
}

// The backdrop as drawn over the cleared view, kept from frame to frame while the view's size and
// the texture stay the same: each frame lays it on the view, darkened under the shadows, instead
// of clearing and drawing the backdrop anew. Without it (no room, or a faded picture under the
// backdrop) the rows are cleared and drawn.
//
// Its depth is the far value but for one run of each row at the backdrop's depth: the run is kept
// per row, and the workers lay the depth of their own rows just before their faces, so that the
// depth their faces test is in their own cache.
struct BackdropRun {
    uint16_t low, high;  // the run [low, high) of the row
    uint32_t depth;  // its depth
    bool broken;  // the row is not one run between far values
};
struct BackdropPicture {
    uint32_t* colour = nullptr;  // the clear colour where the backdrop does not reach
    uint32_t* depth = nullptr;  // as drawn, to find the runs in
    BackdropRun* runs = nullptr;  // per row
    uint32_t* texture = nullptr;  // the texture it was drawn from
    uint16_t width = 0, height = 0;
    bool laidByWorkers = false;  // this frame's depth is the kept one, laid by the workers
};

BackdropPicture backdropPicture;

// A corner's shadow point depends on its vertex alone. When the mesh's vertices fit, each
// vertex's point is formed once, into the part of the shadow layer after the stencil, and the
// bands of rows read it from there; otherwise every band forms each corner's point itself. A
// pixel's shadow depends only on the faces that cover it, not on which marks it first.
//
// With the points kept, each face's shadow rows are formed once as well, and the view is drawn in
// runs of rows taken in turn by the pass threads: a run passes over the faces whose shadow misses
// it at a glance.
struct ShadowPass {
    const FrameContext* frame;
    uint32_t* cache;  // one ScreenPoint a vertex, or null
    bool compareTexture;  // the vertex ranges compare their share of the texture with the backdrop's
    bool textureChanged[PASS_THREADS];
    bool keptBackdrop;  // the rows lay the kept backdrop
    uint32_t* faceRows;  // each face's shadow rows (FormFaceRows), or null
};

uint32_t* ShadowPointCache(const FrameContext& frame)
{
    const size_t pixels = size_t(frame.targets.width) * frame.targets.height;
    const size_t room = 3 * pixels / sizeof(ScreenPoint);
    return frame.mesh.vertexCount <= room ? reinterpret_cast<uint32_t*>(frame.buffers.shadowLayer + pixels) : nullptr;
}

// Range `part` of the vertices (their shadow points, where they are kept) and the same share of
// the texture, compared with the kept backdrop's.
void FormShadowPoints(void* context, int part, uint32_t begin, uint32_t end)
{
    ShadowPass& pass = *static_cast<ShadowPass*>(context);
    const FrameContext& frame = *pass.frame;
    const int32_t cx = frame.view.screenCentre[0], cy = frame.view.screenCentre[1];
    if (pass.cache != nullptr)
        for (uint32_t v = begin; v < end; ++v)
            pass.cache[v] =
                ShadowPoint(frame.mesh.viewVertices[v], frame.lights.spotPosition, frame.lights.lightDirection, cx, cy);
    if (pass.compareTexture) {
        const size_t first = size_t(part) * TEXTURE_TEXEL_COUNT / PASS_THREADS,
                     last = size_t(part + 1) * TEXTURE_TEXEL_COUNT / PASS_THREADS;
        pass.textureChanged[part] = std::memcmp(frame.maps.texture + first, backdropPicture.texture + first,
                                                (last - first) * sizeof(uint32_t)) != 0;
    }
}

void FormShadowRows(void* context, int, uint32_t begin, uint32_t end)
{
    const ShadowPass& pass = *static_cast<const ShadowPass*>(context);
    const FrameContext& frame = *pass.frame;
    FormFaceRows(
        frame.mesh.faces, begin, end, frame.targets.height, [&pass](int32_t v) { return pass.cache[v]; },
        pass.faceRows);
}

// Rows [rowMin, rowMax) of a picture and its depth cleared as the shadow mode clears them (the
// picture only when it is not faded instead) and the backdrop drawn over them, in runs of rows
// that stay in the cache from one step to the next; the marked pixels darkened when a stencil
// is given.
constexpr int32_t BACKDROP_RUN_ROWS = 16;
void DrawBackdropRows(const ViewTargets& view, const uint32_t* texture, bool clearPicture, const uint8_t* stencil,
                      int32_t rowMin, int32_t rowMax)
{
    for (int32_t row = rowMin; row < rowMax; row += BACKDROP_RUN_ROWS) {
        const int32_t runEnd = std::min(row + BACKDROP_RUN_ROWS, rowMax);
        const size_t first = size_t(row) * view.width;
        const uint32_t count = uint32_t(runEnd - row) * view.width;
        if (clearPicture) FillWords(view.frameBuffer + first, count, RENDER_MODES[MODE_SHADOW].clearColour);
        FillWords(view.depthBuffer + first, count, DepthClearValue(MODE_SHADOW));
        DrawBackdrop(view, texture, {int16_t(row), int16_t(runEnd), 0, int16_t(view.width)});
        if (stencil)
            DarkenMarkedPixels(view.frameBuffer + first, view.frameBuffer + first, stencil + first, count,
                               SHADOW_DARKEN);
    }
}

// Rows [begin, end) of the kept backdrop drawn, and each row's run of backdrop depth found.
void DrawKeptBackdropRows(void* context, int, uint32_t begin, uint32_t end)
{
    const BackdropPicture& kept = *static_cast<const BackdropPicture*>(context);
    DrawBackdropRows({kept.colour, kept.depth, kept.width, kept.height}, kept.texture, true, nullptr, int32_t(begin),
                     int32_t(end));
    const uint32_t far = DepthClearValue(MODE_SHADOW);
    for (uint32_t y = begin; y < end; ++y) {
        const uint32_t* row = kept.depth + size_t(y) * kept.width;
        const uint32_t* last = row + kept.width;
        const uint32_t* low = std::find_if(row, last, [far](uint32_t d) { return d != far; });
        const uint32_t near = low < last ? *low : far;
        const uint32_t* high = std::find_if(low, last, [near](uint32_t d) { return d != near; });
        const bool broken = !std::all_of(high, last, [far](uint32_t d) { return d == far; });
        kept.runs[y] = {uint16_t(low - row), uint16_t(high - row), near, broken};
    }
}

// The kept backdrop drawn anew at the view's size from the texture; false without room for it.
bool RedrawBackdropPicture(const ViewTargets& view, const uint32_t* texture)
{
    BackdropPicture& kept = backdropPicture;
    if (kept.colour == nullptr || kept.width != view.width || kept.height != view.height) {
        ReleaseShadowBackdrop();
        const size_t bytes = size_t(view.width) * view.height * sizeof(uint32_t);
        kept.colour = static_cast<uint32_t*>(PlatformAllocate(bytes));
        kept.depth = static_cast<uint32_t*>(PlatformAllocate(bytes));
        kept.runs = static_cast<BackdropRun*>(PlatformAllocate(size_t(view.height) * sizeof(BackdropRun)));
        kept.texture = static_cast<uint32_t*>(PlatformAllocate(TEXTURE_TEXEL_COUNT * sizeof(uint32_t)));
        if (kept.colour == nullptr || kept.depth == nullptr || kept.runs == nullptr || kept.texture == nullptr) {
            ReleaseShadowBackdrop();
            return false;
        }
        kept.width = view.width;
        kept.height = view.height;
    }
    std::memcpy(kept.texture, texture, TEXTURE_TEXEL_COUNT * sizeof(uint32_t));
    RunInRanges(view.height, DrawKeptBackdropRows, &kept, WIDE_PASS_THREADS);
    if (std::any_of(kept.runs, kept.runs + kept.height, [](const BackdropRun& run) { return run.broken; })) {
        ReleaseShadowBackdrop();
        return false;
    }
    return true;
}

// Rows [rowMin, rowMax): the stencil cleared and every face's shadow marked, then the backdrop
// laid on the picture and depth, darkened under the shadows.
void DrawShadowRows(const ShadowPass& pass, int32_t rowMin, int32_t rowMax)
{
    const FrameContext& frame = *pass.frame;
    const uint32_t* cache = pass.cache;
    const ViewTargets& view = frame.targets;
    uint8_t* stencil = frame.buffers.shadowLayer;
    const size_t first = size_t(rowMin) * view.width, count = size_t(rowMax - rowMin) * view.width;
    std::memset(stencil + first, 0, count);
    const SceneMesh& mesh = frame.mesh;
    const int32_t cx = frame.view.screenCentre[0], cy = frame.view.screenCentre[1];
    auto point = [&](int32_t v) {
        return cache
            ? cache[v]
            : ShadowPoint(mesh.viewVertices[v], frame.lights.spotPosition, frame.lights.lightDirection, cx, cy);
    };
    const uint32_t* faceRows = pass.faceRows;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        if (faceRows != nullptr && FaceRowsMiss(faceRows[f], rowMin, rowMax)) continue;
        const Face& face = mesh.faces[f];
        MarkShadowTriangle(point(face.a), point(face.b), point(face.c), stencil, view.width, view.height, rowMin,
                           rowMax);
    }
    if (pass.keptBackdrop) {
        const BackdropPicture& kept = backdropPicture;
        DarkenMarkedPixels(kept.colour + first, view.frameBuffer + first, stencil + first, count, SHADOW_DARKEN);
    } else {
        DrawBackdropRows(view, frame.maps.texture, !frame.settings.motionBlur, stencil, rowMin, rowMax);
    }
}

void DrawShadowBand(void* context, int, uint32_t begin, uint32_t end)
{
    DrawShadowRows(*static_cast<const ShadowPass*>(context), int32_t(begin), int32_t(end));
}

void DrawShadowRun(void* context, int, uint32_t run, uint32_t)
{
    const ShadowPass& pass = *static_cast<const ShadowPass*>(context);
    const uint32_t height = pass.frame->targets.height;
    DrawShadowRows(pass, RowRunStart(run, height), RowRunStart(run + 1, height));
}

// s^(2^count), by repeated squaring.
float Squared(float s, int count)
{
    for (int i = 0; i < count; ++i) s = s * s;
    return s;
}

}  // namespace

void DrawBackdrop(const ViewTargets& view, const uint32_t* texture, RasterBand band)
{
    // u runs from 1 to 511 down the view and v from 1 to 511 across it.
    const int16_t w = int16_t(view.width), h = int16_t(view.height);
    int32_t* depth = reinterpret_cast<int32_t*>(view.depthBuffer);
    const ScreenPoint topLeft = MakeScreenPoint(1, 1), topRight = MakeScreenPoint(w, 1),
                      bottomLeft = MakeScreenPoint(1, h), bottomRight = MakeScreenPoint(w, h);
    const TexCoord atTopLeft{1, 1}, atTopRight{1, 511}, atBottomLeft{511, 1}, atBottomRight{511, 511};
    MappedTriangle(topLeft, topRight, bottomLeft, atTopLeft, atTopRight, atBottomLeft, BACKDROP_DEPTH, BACKDROP_DEPTH,
                   BACKDROP_DEPTH, band, texture, view.frameBuffer, depth, view.width);
    MappedTriangle(topRight, bottomRight, bottomLeft, atTopRight, atBottomRight, atBottomLeft, BACKDROP_DEPTH,
                   BACKDROP_DEPTH, BACKDROP_DEPTH, band, texture, view.frameBuffer, depth, view.width);
}

ScreenPoint ShadowPoint(const Vec3f& v, const float spot[4], const float light[4], int32_t centreX, int32_t centreY)
{
    // d: the unit direction from the spot to the corner, over x, y and z alone.
    const lanes::Vec4 d =
        lanes::Normalize3Fast(lanes::Sub(lanes::FromVec3(v), lanes::Set(spot[0], spot[1], spot[2], 0)));
    const float dx = lanes::Lane(d, 0), dy = lanes::Lane(d, 1), dz = lanes::Lane(d, 2);
    // Row k of the shadow matrix is light[k] * (dx, dy, dz, 1) with t on its diagonal; the point
    // is vx*row0 + vy*row1 + vz*row2 + row3, summed left to right. Only x and y are needed.
    const float t = ((light[0] * dx + light[1] * dy) + light[2] * dz) + light[3] * 1.0f;
    const float sx = ((v.x * (light[0] * dx + t) + v.y * (light[1] * dx)) + v.z * (light[2] * dx)) + light[3] * dx;
    const float sy = ((v.x * (light[0] * dy) + v.y * (light[1] * dy + t)) + v.z * (light[2] * dy)) + light[3] * dy;
    return MakeScreenPoint(ShadowCoordinate(sx, centreX), ShadowCoordinate(sy, centreY));
}

void DrawBackdropAndShadows(FrameContext& frame)
{
    const ViewTargets& view = frame.targets;
    const BackdropPicture& kept = backdropPicture;
    // Under a faded picture the rows draw the backdrop over what the fade left.
    const bool fits = kept.colour != nullptr && kept.width == view.width && kept.height == view.height;
    const bool fade = frame.settings.motionBlur;
    ShadowPass pass = {&frame, ShadowPointCache(frame), fits && !fade, {}, false, nullptr};
    if (pass.cache != nullptr || pass.compareTexture) RunInRanges(frame.mesh.vertexCount, FormShadowPoints, &pass);
    if (!fade) {
        const bool changed = std::find(std::begin(pass.textureChanged), std::end(pass.textureChanged), true) !=
            std::end(pass.textureChanged);
        pass.keptBackdrop = (fits && !changed) || RedrawBackdropPicture(view, frame.maps.texture);
    }
    backdropPicture.laidByWorkers = pass.keptBackdrop;
    if (pass.cache != nullptr) pass.faceRows = ReserveFaceRows(frame.mesh.faceCount);
    if (pass.faceRows == nullptr) {
        RunInRanges(view.height, DrawShadowBand, &pass, WIDE_PASS_THREADS);
        return;
    }
    RunInRanges(frame.mesh.faceCount, FormShadowRows, &pass, WIDE_PASS_THREADS);
    RunInTurns(ROW_RUNS, DrawShadowRun, &pass);
}

void DrawShadowModeBand(const FrameContext& frame, RasterBand band)
{
    const BackdropPicture& kept = backdropPicture;
    if (kept.laidByWorkers) {
        const uint32_t far = DepthClearValue(MODE_SHADOW);
        for (int32_t y = band.yMin; y < band.yMax; ++y) {
            uint32_t* row = frame.targets.depthBuffer + size_t(y) * kept.width;
            const BackdropRun& run = kept.runs[y];
            FillWords(row, run.low, far);
            FillWords(row + run.low, uint32_t(run.high - run.low), run.depth);
            FillWords(row + run.high, uint32_t(kept.width - run.high), far);
        }
    }
    DrawSpotFaces(frame, band);
}

void ReleaseShadowBackdrop()
{
    for (void* block : {static_cast<void*>(backdropPicture.colour), static_cast<void*>(backdropPicture.depth),
                        static_cast<void*>(backdropPicture.runs), static_cast<void*>(backdropPicture.texture)})
        if (block) PlatformRelease(block);
    backdropPicture = {};
}

uint32_t SpotColour(const Vec3f& screenPosition, const Vec3f& normal, const ShadeLight& light, const float spot[4])
{
    Vec3f d = {spot[0] - screenPosition.x, spot[1] - screenPosition.y, spot[2] - screenPosition.z};
    VecNormalizeFast(d);
    const float cosine = (normal.x * d.x + normal.y * d.y) + normal.z * d.z;
    const float f = cosine > 0.0f ? cosine : 0.0f;
    const float g = Squared(f, 5);  // f^32
    // K, D and S are the light's first, second and third colours; value i of each makes c_i.
    uint32_t c[3];
    for (int i = 0; i < 3; ++i) {
        float value = (g * float(light.colourC[i]) + float(light.colourA[i])) + f * float(light.colourB[i]);
        if (value > 255.0f) value = 255.0f;
        // 0 .. 255; the conversion's value for a NaN (a broken normal) wraps to 0 in 16 bits.
        c[i] = uint16_t(RoundToInt32(value));
    }
    // Red from c_2, green from c_1, blue from c_3.
    return c[2] | c[0] << 8 | c[1] << 16;
}
