// The title of every RenderMode, as the main loop writes it above the view.
#include "render/render.h"

// Each title is blank-padded to the full 36 characters the title line always writes.
const char ModeTitleTable[RENDER_MODE_COUNT][MODE_TITLE_LENGTH + 1] = {
    "Shadow + spot light                 ",  // 0
    "Flat Shading                        ",  // 1
    "Gouraud Shading                     ",  // 2
    "Spherical Environment Mapping       ",  // 3
    "Bump Mapping                        ",  // 4
    "Texture Maping                      ",  // 5
    "Gouraud Shading and Texture Mapping ",  // 6
    "Double Texture Mapping              ",  // 7
    "Bump and Texture Mapping Pararell   ",  // 8
    "Gouraud Shaded Line                 ",  // 9
    "Flat Shading with Float zBuffer     ",  // 10
    "Textured Line - Env. Mapping        ",  // 11
    "Textured Line                       ",  // 12
    "Simple line without z coord. interp.",  // 13
    "Nodes of object                     ",  // 14
    "Real Phongs Shading                 ",  // 15
    "Tex. with bilinear filtering + Phong",  // 16
    "Glass like rendering                ",  // 17
    "Glass + texture mapping rendering   ",  // 18
    "Weighted transparency               ",  // 19
    "Depth peeling transparency          ",  // 20
    "Fur rendering                       ",  // 21
};
