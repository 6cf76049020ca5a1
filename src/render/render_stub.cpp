// Placeholder definitions until the frame pipeline lands.
#include "render/render.h"
const char ModeTitleTable[RENDER_MODE_COUNT][MODE_TITLE_LENGTH + 1] = {};
ViewTransform viewTransform;
ScreenPoint ToScreenPoint(const Vec3f&) { return 0; }
int32_t MapCoord(float) { return 0; }
void BuildRotationMatrix(uint8_t, uint8_t, uint8_t, float*) {}
void RenderFrame() {}
void DrawBand(int) {}
