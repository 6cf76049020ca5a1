// The face loop of the per-pixel lit modes: every face's corners with view normal, float depth and texture coordinate.
#pragma once

#include "raster/raster.h"
#include "raster/triangle_setup.h"
#include "render/frame.h"
#include "render/modes.h"

// Whether the band rasterisers of the per-pixel modes draw nothing of a face in the band: it lies
// wholly above, below, left or right of it, or the walk draws no row of it.
inline bool LitFaceMissesBand(const CornerHandOver& a, const CornerHandOver& b, const CornerHandOver& c,
                              RasterBand band)
{
    const int32_t ya = ScreenY(a.point), yb = ScreenY(b.point), yc = ScreenY(c.point);
    return OutsideRows(ya, yb, yc, band.yMin, band.yMax) ||
        OutsideColumns(ScreenX(a.point), ScreenX(b.point), ScreenX(c.point), band.xMin, band.xMax) ||
        DrawsNoRow(ya, yb, yc);
}

// Every face in array order that may draw in the band, as three LitCorners from the frame's
// hand-over. The faces the band misses are passed over before their corners are formed.
// Back faces, faces outside the view and degenerate faces are the rasterisers'.
// Where the faces are binned to the quadrants, only the band's quadrant's faces are walked, in
// the same order.
template <class Draw>
void ForEachLitFace(const FrameContext& frame, RasterBand band, Draw draw)
{
    const SceneMesh& mesh = frame.mesh;
    const CornerHandOver* corners = frame.handOver.corners;
    const Vec3f* normals = mesh.viewVertexNormals;
    const TexCoord* tex = mesh.texCoords;
    // A binned face has passed the test for its quadrant; the rasterisers skip it outside a strip.
    auto face = [&](uint32_t f, bool binned) RASTER_INLINE_LAMBDA {
        const Face& face = mesh.faces[f];
        const CornerHandOver &a = corners[face.a], &b = corners[face.b], &c = corners[face.c];
        if (!binned && LitFaceMissesBand(a, b, c, band)) return;
        draw(LitCorner{a.point, normals[face.a], a.floatDepth, tex[face.a]},
             LitCorner{b.point, normals[face.b], b.floatDepth, tex[face.b]},
             LitCorner{c.point, normals[face.c], c.floatDepth, tex[face.c]});
    };
    if (const QuadrantBins* bins = frame.quadrantBins) {
        const int q = QuadrantOfBand(band, frame.targets.width, frame.targets.height);
        for (int p = 0; p < bins->parts; ++p) {
            const uint32_t* faces = bins->faces + bins->start[p][q];
            for (uint32_t i = 0; i < bins->count[p][q]; ++i) face(faces[i], true);
        }
        return;
    }
    for (uint32_t f = 0; f < mesh.faceCount; ++f) face(f, false);
}
