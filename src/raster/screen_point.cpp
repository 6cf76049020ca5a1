// The hand-over value of one vertex: its ScreenPoint.
#include "raster/screen_point.h"
#include "scene/lanes.h"

ScreenPoint ToScreenPoint(const Vec3f& screenPosition)
{
    // Built from the three fields, not loaded as four lanes: a lone Vec3f has no spare tail.
    return lanes::PackRoundedXY(lanes::FromVec3(screenPosition));
}
