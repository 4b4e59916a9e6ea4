// Turned rectangles and rounded rectangles. Every point is built in the rectangle's own axis-parallel frame
// about its centre and then turned by the angle with the exact quarter-turn rule.
#include "shapeoutline.h"
#include "realequal.h"

#include <algorithm>
#include <cmath>

namespace {

// A rectangle that is not turned keeps its corners as given: taken to its centre and back, a corner moves
// by a last bit (-29.62 .. -0.02 would end at -0.020000000000000018), and an edge typed as a decimal would
// no longer be that decimal when the drill or the Fill counts on it.
CDPoint Turn(CDPoint p, CDPoint centre, double angle) {
    if (IsExactZero(angle))
        return p;
    return centre + (p - centre).GetRotate(angle);
}

} // namespace

void GetSlantRectVertex(CDPoint* four, CDPoint p1, CDPoint p2, double angle) {
    CDPoint c = (p1 + p2) * 0.5;
    CDPoint corners[4] = {p1, CDPoint(p2.x, p1.y), p2, CDPoint(p1.x, p2.y)};
    for (int i = 0; i < 4; i++)
        four[i] = Turn(corners[i], c, angle);
}

void GetRdRect(CDPoint* eight, CDPoint* four, CDPoint p1, CDPoint p2, double radius, double angle,
               int style) {
    double x0 = std::min(p1.x, p2.x), x1 = std::max(p1.x, p2.x);
    double y0 = std::min(p1.y, p2.y), y1 = std::max(p1.y, p2.y);
    double r = std::min({std::fabs(radius), (x1 - x0) / 2, (y1 - y0) / 2});
    CDPoint q[8] = {{x0 + r, y0}, {x1 - r, y0}, {x1, y0 + r}, {x1, y1 - r},
                    {x1 - r, y1}, {x0 + r, y1}, {x0, y1 - r}, {x0, y0 + r}};
    CDPoint corner[4] = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    CDPoint inside[4] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
    CDPoint c = (p1 + p2) * 0.5;
    for (int i = 0; i < 8; i++)
        eight[i] = Turn(q[i], c, angle);
    for (int k = 0; k < 4; k++)
        four[k] = Turn(style == RDRECT_ROUND ? inside[k] : corner[k], c, angle);
}
