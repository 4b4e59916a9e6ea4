// The arc attributes of the path calculation library in the planners' form, shared by the USB and the
// network planner.
#pragma once

#include "moveplan.h"

namespace beamrate_detail {

// One attribute per point of the unscaled polyline (points in millimetres, segment flags).
void RouteMathAttributes(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags,
                         std::vector<motioncore::PointAttr>& out);

} // namespace beamrate_detail
