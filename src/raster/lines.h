// The line rasterisers of the wire-frame modes: colour-graded lines and depth-tested map lines.
#pragma once

#include <cstdint>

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
