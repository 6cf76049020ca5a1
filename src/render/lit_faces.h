// The face loop of the per-pixel lit modes: every face's corners with view normal, float depth and texture coordinate.
#pragma once

#include "raster/raster.h"
#include "render/frame.h"

// Every face in array order, as three LitCorners. Nothing is rejected here: back faces, faces
// outside the view and degenerate faces are the rasterisers'.
template <class Draw>
void ForEachLitFace(const SceneMesh& mesh, Draw draw)
{
    const Vec3f* normals = mesh.viewVertexNormals;
    const TexCoord* tex = mesh.texCoords;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        const FaceHandOver h = FormFace(mesh.viewVertices, face);
        draw(LitCorner{h.a.point, normals[face.a], h.a.floatDepth, tex[face.a]},
             LitCorner{h.b.point, normals[face.b], h.b.floatDepth, tex[face.b]},
             LitCorner{h.c.point, normals[face.c], h.c.floatDepth, tex[face.c]});
    }
}
