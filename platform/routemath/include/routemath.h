// The path calculation library: arc recognition on move polylines, the speed allowed on an arc, and the
// replacement of Bezier curves (and of runs of short lines) by circular arcs.
//
// All lengths are millimetres, speeds millimetres per second. Nothing here fails or reports an error:
// inputs that cannot be used give the neutral answer told at each function.
#pragma once

#include "routemath_api.h"

#include "3ddpoint.h"
#include "devicepara.h"
#include "figurearray.h"
#include "ringarray.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

// Tolerances of the library, stated once.
// A point belongs to a recognised arc of a move polyline when it lies within this distance of the circle.
inline constexpr double ARC_FIT_TOLERANCE = 0.01; // mm
// A polyline vertex that turns by more than this (or not at all) is never inside an arc: regular
// polygons such as squares and octagons stay corners.
inline constexpr double ARC_MAX_TURN = 0.7; // radians, about 40 degrees
// The smallest tolerance ChangeBezierToArc works to, which bounds its subdivision.
inline constexpr double ARC_MIN_TOLERANCE = 0.0001; // mm

// Bits of tagPTLINECURVEATTR::nAttr.
//
// LINECURVE_CORNER: the junction speed of the point comes from the planner's corner rule. Every point
// that is not inside a recognised arc carries it: real corners, points of straight runs (where the corner
// rule gives the straight-through speed) and the two end points of an arc, where the arc meets a line or
// a corner. LINECURVE_ONARC: the point lies on a recognised arc of radius dRadius, and the segments on
// both sides of it are chords of arcs; the planner limits it with GetArcMaxSpeed. Inside an arc a point
// carries LINECURVE_ONARC alone; where two arcs meet it carries both bits and the smaller radius.
inline constexpr uint8_t LINECURVE_CORNER = 0x01;
inline constexpr uint8_t LINECURVE_ONARC = 0x02;

// One record per polyline point, index-aligned with the points. Planners that remove or insert points
// remove or copy the record at the same index.
struct tagPTLINECURVEATTR {
    double dCenterX;       // centre of the arc, mm (0 when not on an arc), offset 0
    double dCenterY;       // offset 8
    double dCenterZ;       // offset 16
    uint8_t nAttr;         // LINECURVE_CORNER | LINECURVE_ONARC, offset 24
    uint8_t reserved25[3]; // zero, offset 25
    int32_t reserved28;    // zero, offset 28
    double dRadius;        // radius of the arc, mm (0 when not on an arc), offset 32
};
static_assert(sizeof(tagPTLINECURVEATTR) == 40);
static_assert(offsetof(tagPTLINECURVEATTR, nAttr) == 24);
static_assert(offsetof(tagPTLINECURVEATTR, dRadius) == 32);

typedef CArray<tagPTLINECURVEATTR, tagPTLINECURVEATTR&> CPtLineCurveAttrArray;

// Non-zero when the speed record asks for arc handling: its first arc radius limit (int32 at offset 268)
// is above 0, so the arc speed table is in use. With 0 the planners use neither the arc attributes nor
// GetArcMaxSpeed.
ROUTEMATH_API int IsSupportArc(const tagSPEEDPARA& speed);

// Fills attrs with one record per point of the polyline, in point order (attrs is emptied first). The
// points are millimetres; recognition works in the x-y plane (z is not read). flags holds one segment
// flag per point (flag i for the segment from point i to point i + 1). With splitAtFlags non-zero an arc
// never spans two segments of different flags; 0 ignores the flags. Arcs are recognised within
// ARC_FIT_TOLERANCE; at least four consecutive points (three chords) make an arc.
ROUTEMATH_API void SetLineCurveAttr(CPtLineCurveAttrArray& attrs, CArray<C3DDPoint, C3DDPoint&>& points,
                                    CWordArray& flags, int splitAtFlags);

// The same for a 3D move polyline: arcs may lie in any plane. The point's fourth value and u1..u3 are
// not read. attrs is emptied first.
ROUTEMATH_API void Set3DLineCurveAttr(CPtLineCurveAttrArray& attrs, CArray<CV3DDPoint, CV3DDPoint&>& points);

// The highest speed (mm/s) for a point on an arc of the given radius (mm):
//   min( sqrt(a x radius), the arc table's speed for that radius, upper )
// a is the smallest acceleration among the levels in use (the centripetal acceleration may not exceed
// what the machine is set to take on any axis); without a level in use, the work acceleration (float at
// offset 260); without either, no acceleration limit. The arc table (radius limits at 268, speeds at 288,
// used in order until the first limit of 0 or less) limits an arc of radius up to a limit to that limit's
// speed; larger arcs are not limited by it. A radius of 0 or less, or an upper limit of 0 or less,
// gives 0.
ROUTEMATH_API double GetArcMaxSpeed(const tagSPEEDPARA& speed, double radius, double upper);

// The output array comes first, the input second. out is emptied and receives the figures of in, in order,
// with every Bezier curve replaced by circular arcs and lines that stay within tolerance (mm) of it, and
// every run of at least three connected lines (flag 0) whose corners lie on one circle within tolerance,
// turning by at most ARC_MAX_TURN, replaced by arcs of at most a half turn. Other figures are copied
// unchanged. Arcs are FIG_EARC figures (start, centre, centre, end; flag 1 counter-clockwise, 0 clockwise).
// in and out may be the same array. A tolerance below ARC_MIN_TOLERANCE (or not a number) is raised to it.
ROUTEMATH_API void ChangeBezierToArc(CFigureArray& out, CFigureArray& in, double tolerance);

// The same ring by ring: out is emptied and receives one ring per ring of in (a ring without figures
// stays empty), each keeping its attribute. in and out may be the same set.
ROUTEMATH_API void ChangeBezierToArc(CRingArray& out, CRingArray& in, double tolerance);
