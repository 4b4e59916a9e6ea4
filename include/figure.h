// The figure record: one piece of a contour (segment, ellipse, elliptic arc, cubic Bezier or mark
// point) in a packed 70-byte record that files and devices receive byte for byte.
//
// How the four points are used, by type:
//   FIG_LINE     start, -, -, end
//   FIG_ELLIPSE  the point where it starts and ends, centre, one focus, equal to point 0
//   FIG_EARC     start, centre of its ellipse, one focus of its ellipse, end
//   FIG_BEZIER   the four control points, start to end
//   FIG_POINT    position, -, -, equal to point 0
// The flag gives the direction of ellipses and arcs: non-zero runs from point 0 to point 3 in the
// direction of increasing angle (counter-clockwise with y upwards), 0 the other way.
//
// The record is packed as files hold it, so its points lie at odd offsets; work on a local copy of a
// point (CDPoint p = f.pt[k]) rather than on the field itself.
#pragma once

#include "dpoint.h"

#include <cstddef>

inline constexpr int FIG_LINE = 1;
inline constexpr int FIG_ELLIPSE = 6;
inline constexpr int FIG_EARC = 7;
inline constexpr int FIG_BEZIER = 13;
inline constexpr int FIG_POINT = 16;

#pragma pack(push, 1)
struct tagFIGURE {
    INT16 type = 0; // offset 0: FIG_LINE .. FIG_POINT; unknown codes are carried along
    CDPoint pt[4];  // offsets 2, 18, 34, 50: mm
    INT32 flag = 0; // offset 66: direction of ellipses and arcs
};
#pragma pack(pop)
static_assert(sizeof(tagFIGURE) == 70 && offsetof(tagFIGURE, pt) == 2 && offsetof(tagFIGURE, flag) == 66);

// The line from a to b, its unused middle points on its ends.
inline tagFIGURE LineFigure(const CDPoint& a, const CDPoint& b) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = f.pt[1] = a;
    f.pt[2] = f.pt[3] = b;
    return f;
}
