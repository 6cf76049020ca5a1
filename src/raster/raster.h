// The scanline rasterisers: the triangle fillers of the shaded and mapped modes, the line fillers and the plain line primitives.
#pragma once

#include <cstdint>

#include "raster/screen_point.h"

// The far depths every depth entry starts from: the integer depth modes' and the float ones'.
constexpr int32_t FIXED_DEPTH_FAR = 0x13880000;
constexpr uint32_t FLOAT_DEPTH_FAR_BITS = 0x45BB80CD;  // 6000.1f
inline const float FLOAT_DEPTH_FAR = 6000.1f;

// Every triangle rasteriser draws pixel (x, y) at entry y * width + x of its colour and depth
// targets; a pixel is written only when its depth is strictly nearer (smaller) than the entry.
// The band rasterisers skip a triangle wholly above or below their band and clip its spans to the
// band's columns (the half-height bands span the whole width).

// Flat colour with 22.10 integer depths (vertex depth * 1024), inside the band's rows and its
// columns within 0 .. width - 1. The colour is written unchanged.
void FlatTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, int16_t za, int16_t zb, int16_t zc, uint32_t colour,
                  RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width);
// A flat face as a face loop keeps it: corners a, b, c, their 16-bit depths and its colour.
struct PackedFlatFace {
    ScreenPoint points[3];
    int16_t depths[3];
    uint16_t spare;
    uint32_t colour;
};
// FlatTriangle for each of `count` faces in turn.
void FlatTriangles(const PackedFlatFace* faces, uint32_t count, RasterBand band, uint32_t* frameBuffer,
                   int32_t* depthBuffer, int width);

// Flat colour with float depths over a whole width x height target. The colour is written
// unchanged, so it may be a face index rather than a picture colour.
void FlatTriangleFloatDepth(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc, uint32_t colour,
                            uint32_t width, uint32_t height, uint32_t* colourTarget, float* depthTarget);

// ---- Bump, bump-and-texture, double-texture and Gouraud-with-texture triangles ----
// Inside the band within columns 0 .. width - 1, 24.8 quantities; the maps are 512x512 and every
// lookup index is reduced with TEXEL_INDEX_MASK, so no lookup leaves a map.

// One corner of the bump and double-texture triangles: texture coordinate (s, t) and
// environment coordinate (u, v) in whole texels, and the 16-bit depth.
struct MapCorner {
    ScreenPoint point;
    TexCoord texture;  // (s, t)
    TexCoord environment;  // (u, v)
    int16_t z;
};

// The height map's slope at texture coordinate (s, t) shifts the environment lookup: row from u,
// column from v. The four shifts are unsigned and every neighbour index wraps through the mask;
// a shifted coordinate outside 0 .. 511 gives black (0).
uint32_t BumpLookup(int32_t s, int32_t t, int32_t u, int32_t v, const uint8_t* bumpMap, const uint32_t* environmentMap);

// Bump mapping: the shifted environment texel is the pixel.
void BumpTriangle(MapCorner a, MapCorner b, MapCorner c, RasterBand band, const uint8_t* bumpMap,
                  const uint32_t* environmentMap, uint32_t* frameBuffer, int32_t* depthBuffer, int width);
// Bump mapping times the texture at (s2, t2), byte by byte over all four bytes. The corners'
// second texture coordinates are a2, b2, c2.
void BumpTextureTriangle(MapCorner a, MapCorner b, MapCorner c, TexCoord a2, TexCoord b2, TexCoord c2, RasterBand band,
                         const uint8_t* bumpMap, const uint32_t* environmentMap, const uint32_t* texture,
                         uint32_t* frameBuffer, int32_t* depthBuffer, int width);

// The texture times the environment texel (row from v, column from u) in blue, green and red,
// top byte 0xFF.
void DoubleTextureTriangle(MapCorner a, MapCorner b, MapCorner c, RasterBand band, const uint32_t* environmentMap,
                           const uint32_t* texture, uint32_t* frameBuffer, int32_t* depthBuffer, int width);

// One corner of the Gouraud-with-texture triangle: channels 0 .. 255, 16-bit depth, texture
// coordinate (s, t) taken as unsigned.
struct ShadedTextureCorner {
    ScreenPoint point;
    uint16_t blue, green, red;
    int16_t z;
    TexCoord texture;
};
// The texture scaled by the interpolated colour, channel by channel, top byte 0.
void GouraudTextureTriangle(ShadedTextureCorner a, ShadedTextureCorner b, ShadedTextureCorner c, RasterBand band,
                            const uint32_t* texture, uint32_t* frameBuffer, int32_t* depthBuffer, int width);

// ---- Gouraud-shaded and mapped triangles ----
// Rows and columns of the band within 0 .. width - 1; depth entries are z * 256.

// The per-corner (B, G, R, z) of a Gouraud face: channels normally 0 .. 255, 16-bit depth.
struct ShadedCorner {
    uint16_t blue, green, red;
    int16_t z;
};
// The colour interpolated between the corners; each channel clamped to 0 .. 255, top byte 0.
void GouraudTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, ShadedCorner ca, ShadedCorner cb, ShadedCorner cc,
                     RasterBand band, uint32_t* frameBuffer, int32_t* depthBuffer, int width);
// A Gouraud face as a face loop keeps it: corners a, b, c, their 16-bit depths and their colours
// as texels, blue in the low byte, then green, then red (the top byte is not read).
struct PackedShadedFace {
    ScreenPoint points[3];
    int16_t depths[3];
    uint16_t spare;
    uint32_t texels[3];
};
enum class CornerOrder { ABC, CBA };
// GouraudTriangle for each of `count` faces in turn, its corners handed over in `order`.
void GouraudTriangles(const PackedShadedFace* faces, uint32_t count, CornerOrder order, RasterBand band,
                      uint32_t* frameBuffer, int32_t* depthBuffer, int width);

// Texels of a 512x512 map at the interpolated (u, v), column u and row v, copied whole. A face
// with any corner coordinate outside 0 .. 511 is not drawn at all.
void MappedTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, TexCoord ta, TexCoord tb, TexCoord tc, int16_t za,
                    int16_t zb, int16_t zc, RasterBand band, const uint32_t* map, uint32_t* frameBuffer,
                    int32_t* depthBuffer, int width);

// ---- Per-pixel lit triangles: Phong and glass ----
// Float depths; inside the band's rows and columns within 0 .. width - 1 (a triangle wholly
// outside the band's rows or columns is skipped at once). The normals, depths and texture
// coordinates are interpolated as floats by repeated addition, and every pixel is lit by the
// three PixelLights (scene/lights.h), which are only read.

struct PixelLight;

// One corner: its view normal, its float depth and, for the textured triangles, its texture
// coordinate in texels.
struct LitCorner {
    ScreenPoint point;
    Vec3f normal;
    float z;
    TexCoord texture;
};

// The surface colour of the Phong mode: red 170, green 51, blue 51.
constexpr uint32_t PHONG_BASE_COLOUR = 0x00AA3333;

// Strictly nearer pixels take their depth, then the base colour (0x00RRGGBB) lit per pixel. A
// pixel whose SecondDepthBuffer entry lies within 1.1 of its depth gets the plain light
// intensity as its highlight.
void PhongTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, uint32_t baseColour,
                   const float* secondDepthBuffer, const PixelLight* lights, uint32_t* frameBuffer, float* depthBuffer,
                   int width);
// The same with the passing pixels' depths written at once and the pixels added to `fragments`
// (lit_pixels.h), which light them with their lights and base colour when the list fills and when
// LightPhongFragments is called: a band's face loop keeps one list for all its faces, so even a
// face of one pixel is lit in a whole pack.
struct PhongFragments;
void PhongTriangle(const LitCorner& a, const LitCorner& b, const LitCorner& c, RasterBand band,
                   const float* secondDepthBuffer, uint32_t* frameBuffer, float* depthBuffer, int width,
                   PhongFragments& fragments);
// Strictly nearer pixels take their depth, then the bilinear texel of the 512x512 texture lit
// per pixel.
void PhongBilinearTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const uint32_t* texture,
                           const PixelLight* lights, uint32_t* frameBuffer, float* depthBuffer, int width);

// The glass modes' pre-pass over rows [rowMin, rowMax) of a width x height view: every pixel keeps
// the strictly smaller depth. Rows 1 .. height - 1 only, and a span starting at or left of column
// 0 stops before column width - 1.
void GlassDepthPrepass(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc, float* depthBuffer,
                       int width, int height, int32_t rowMin, int32_t rowMax);
// Adds the face's light to every pixel it covers in the band, all four bytes saturating at 255;
// only the front-most surface (the pre-pass depth within 1.1 of the pixel's) gets the highlight.
// The depth is neither tested nor written.
void DrawGlassTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const PixelLight* lights,
                       uint32_t* frameBuffer, const float* depthBuffer, int width);
// The same with the lit bilinear texel, added to blue, green and red; the top byte is kept.
void DrawGlassTexturedTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const uint32_t* texture,
                               const PixelLight* lights, uint32_t* frameBuffer, const float* depthBuffer, int width);

// ---- The transparency modes: weighted layers and depth peeling ----
// Float walks as the glass triangles', rows 1 .. height - 1 only (row 0 stays unlit). A
// fragment lies on a stored depth s when z - 1.1 < s <= z + 1.1. Each shaded fragment adds its
// lit bilinear texel of the 512x512 texture times the weight of its layer to the pixel's blue,
// green and red, saturating at 255; only the nearest layer gets the highlight.

// Weighted layers: four depths a pixel (NearestDepths, 4 * width * height floats, ascending).
constexpr int NEAREST_DEPTH_COUNT = 4;
constexpr int WEIGHTED_LAYER_COUNT = 5;
constexpr int WEIGHTED_OTHER_LAYER = 4;  // no stored depth matches, or several do
extern const float LAYER_WEIGHTS[WEIGHTED_LAYER_COUNT];  // 0.8, 0.5, 0.3, 0.2, 0.1
// The place k of the one stored depth the fragment lies on, or WEIGHTED_OTHER_LAYER.
int WeightedLayer(const float nearest[NEAREST_DEPTH_COUNT], float z);
// The pre-pass over the whole width x height view, in rows [rowMin, rowMax): each pixel's four
// smallest depths, a depth equal to a stored one placed after it. A span starting at or left of
// column 0 stops before column width - 1; a triangle whose three x or three y are all negative
// is skipped.
void WeightedDepthPrepass(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc,
                          float* nearestDepths, int width, int height, int32_t rowMin, int32_t rowMax);
// Adds the face's weighted fragments inside the band.
void DrawWeightedTriangle(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const float* nearestDepths,
                          const uint32_t* texture, const PixelLight* lights, uint32_t* frameBuffer, int width,
                          int height);

// Depth peeling: every pixel's run of counts[p] depths, ascending, from depths + offsets[p].
constexpr int PEEL_LAYER_LIMIT = 10;  // fragments on layer 10 or deeper are not drawn
constexpr int PEEL_SKIPPED = -1;
constexpr uint32_t EMPTY_FRAGMENT_BITS = 0x476A601A;  // 60000.1f, every slot's start
struct FragmentRuns {
    uint8_t* counts;
    const uint32_t* offsets;
    float* depths;
};
// The layer of a fragment of depth z in a run of count >= 1 depths: the first slot it lies on;
// with none among the first ten it is skipped (PEEL_SKIPPED), with none in a shorter run it takes
// layer count.
int PeelLayer(const float* run, int count, float z);
// (10 - layer) * 0.1 in single precision: 1.0, 0.90000004, 0.8, ...
float PeelWeight(int layer);
// Adds 1, saturating at 255, to the count of every pixel of the triangle in rows [rowMin, rowMax)
// within 1 .. height - 1 and columns 0 .. width - 1; a triangle whose three x or three y are all
// negative is skipped.
void CountCoverage(ScreenPoint a, ScreenPoint b, ScreenPoint c, uint8_t* counts, int width, int height, int32_t rowMin,
                   int32_t rowMax);
// Inserts the depth of each of the face's pixels inside the band into the pixel's run.
void InsertFragments(ScreenPoint a, ScreenPoint b, ScreenPoint c, float za, float zb, float zc, RasterBand band,
                     const FragmentRuns& runs, int width, int height);
// Adds the face's fragments inside the band with the weights of their layers in the runs.
void ShadeFragments(LitCorner a, LitCorner b, LitCorner c, RasterBand band, const FragmentRuns& runs,
                    const uint32_t* texture, const PixelLight* lights, uint32_t* frameBuffer, int width, int height);

// ---- The shadow mode's shadow triangles ----

// Marks with 1 the stencil bytes (one per pixel, width x height) of the pixels the triangle
// covers; a pixel under several shadows is marked once, and darkened once by
// DarkenMarkedPixels. Edges in 16.16 from slopes formed in 64 bits; rows [rowMin, rowMax) within
// 1 .. height - 1 and columns 0 .. width - 1 only; no depth test. A triangle whose three x or
// three y are all negative is skipped.
void MarkShadowTriangle(ScreenPoint a, ScreenPoint b, ScreenPoint c, uint8_t* stencil, int width, int height,
                        int32_t rowMin, int32_t rowMax);
// to[i] is from[i] less darkening byte by byte, each at least 0, where stencil[i] is not 0, and
// from[i] elsewhere; from may be to.
void DarkenMarkedPixels(const uint32_t* from, uint32_t* to, const uint8_t* stencil, size_t count, uint32_t darkening);

// ---- Lines of the wire-frame modes: colour-graded lines and depth-tested map lines ----

struct LinePoint {
    int32_t x, y;
};

// A colour on the 0..255 scale per channel, kept in float while it runs along a line.
struct LineColour {
    float blue, green, red;
};

// One end of a textured line: pixel position, rounded depth and map coordinates in texels.
struct TexturedLineEnd {
    int16_t x, y, z, u, v;
};

// A line graded from colour cp at p to cq at q, drawn over whatever is there (no depth).
// The caller passes only lines whose two ends lie inside the view; every pixel drawn lies
// between them.
void ShadedLine(LinePoint p, LinePoint q, LineColour cp, LineColour cq, uint32_t* frameBuffer, int width);
// One row of a shaded line: columns min(p, q) .. max(p, q) - 1, or column p alone when p = q,
// left to right; colour advances by step after every pixel.
void ShadedRun(uint32_t* frameBuffer, int width, int row, int p, int q, LineColour& colour, LineColour step);

// A line of texels of a 512x512 map, depth-tested against the 24.8 depths of depthBuffer
// (smaller is nearer, strictly). Nothing is drawn unless both ends lie inside width x height;
// the far end is never drawn.
void TexturedLine(TexturedLineEnd p, TexturedLineEnd q, const uint32_t* map, uint32_t* frameBuffer,
                  int32_t* depthBuffer, int width, int height);

// ---- Plain primitives of the line mode, the panel and the overlays (no clipping: callers stay
// inside the target) ----

// Row y from min(xa, xb) up to but not including max(xa, xb); a single pixel when xa = xb.
void DrawSpan(uint32_t* target, int pitch, int y, int xa, int xb, uint32_t colour);
void DrawLine(uint32_t* target, int pitch, int x1, int y1, int x2, int y2, uint32_t colour);
void DrawRectangleOutline(uint32_t* target, int pitch, int x1, int y1, int x2, int y2, uint32_t colour);
