// Flattening of one figure into document points for the drawing code.
#pragma once

#include "figure.h"
#include "intersect.h"

namespace drawoutput_detail {

// Empties out and fills it with the figure's points from its point 0 to its point 3, curves within the
// tolerance: a line gives point 0 and point 3 (point 3 only when it differs from point 0 unless
// bothLineEnds), an ellipse its outline, an elliptic arc its points walked in its own direction, a Bezier
// its polyline; other figures give nothing.
void FlattenFigure(const tagFIGURE& figure, double tolerance, bool bothLineEnds, CDPointArray& out);

} // namespace drawoutput_detail
