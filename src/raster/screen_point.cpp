// The hand-over values of one vertex: its ScreenPoint and the map coordinate of a normal.
#include "raster/screen_point.h"
#include "scene/lanes.h"

ScreenPoint ToScreenPoint(const Vec3f& screenPosition)
{
    // Built from the three fields, not loaded as four lanes: a lone Vec3f has no spare tail.
    return lanes::PackRoundedXY(lanes::FromVec3(screenPosition));
}

int32_t MapCoord(float c)
{
    // Scale and offset are the same 255: -1 maps to texel 0, +1 to texel 510.
    return RoundToInt32(c * 255.0f + 255.0f);
}
