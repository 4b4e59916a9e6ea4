// A path's result as a drawing stored it, against the result today's calculation of the same path over
// the same outline gives (CPathManager::TakeTodaysResults). Earlier versions worked some places out on
// the binary values of the float fields (a spacing of 0.35 as 0.3499999940395): a sweep line, an offset
// ring or a lead end that today's calculation lays on a half of a plotter unit or a pulse was stored a
// hair beside it and cut a unit off. A stored result that lies within the float fields' rounding of
// today's, part for part, is that calculation; one that does not (the user's own edit, an outline that
// changed) is another result and stays as stored. An offset result lies on the offset library's grid, so a
// float distance a hair beside its decimal moved a place on a half step by a whole step: such a result, and
// what is laid from it, is today's within that step (OFFSET_GRID_STEP). Those are a compensated cut's rings
// and the leads laid on them (laser and router), a router sweep's shrunk areas and the runs laid in them,
// and a region drill's holes laid in its inset area (laser and router). A 2.5D carve's runs are laid by
// routemath's own geometry, not on that grid, and a plain sweep's, a line drill's and a point drill's
// places come from no offset: they are today's within the float slack alone.
#pragma once

#include "3ddpoint.h"
#include "dpoint.h"
#include "figurearray.h"
#include "ringarray.h"
#include "shapemerge.h"
#include "toolroute_api.h"
#include "winport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace storedresult {

// Nearer than this (mm) every place is the same place, whatever its size.
inline constexpr double LEAST_SLACK = 1e-6;
// A float field holds its decimal to within 2^-24 of it: a place worked out from it, as far from the
// origin as the path reaches, to within that share of the reach. Four times that is still far below
// any edit a user types (0.0007 mm at 3 m).
inline constexpr double SLACK_SHARE = 4.0 / 16777216.0;

// The slack of places of a path reaching reach mm from the origin.
inline double Slack(double reach) {
    return std::max(LEAST_SLACK, reach * SLACK_SHARE);
}

// The step of the grid the offset library lays every place of an offset on (platform/shapemerge). Earlier
// versions offset by the compensation's float, a hair beside its decimal (0.0635f is 0.06350000202655792):
// half of it on a half step of the grid (0.03175) went to the step above or below it, where today's
// decimal goes to the other, so each place of their offset result lies one step (0.0001 mm) beside
// today's, with the same figures in the same order. A place of an offset result is today's within this step
// and the float slack beside it (OffsetSlack).
// No edit of a stored result comes within it. The commands that change a stored cut change what it is made
// of, not where a place lies by a hair: a start chosen on a ring splits the figure under it (one figure
// more) and turns the ring's order, a ring reversed turns its figures' directions, a ring moved before or
// after another changes the rings' order, a cut flag changes a ring's attribute; each is another result
// (SameRings, SameFigures), whatever its places. A start chosen within a step of the ring's own start is
// that start. An outline edited is not a stored result: today's result is worked out over the outline as
// it now stands.
inline constexpr double OFFSET_GRID_STEP = SHAPEMERGE_UNIT;

// The slack of places of an offset result reaching reach mm from the origin.
inline double OffsetSlack(double reach) {
    return Slack(reach) + OFFSET_GRID_STEP;
}

// The reach: the largest size of a coordinate (a place of no finite number reaches everything, so that
// it compares with nothing).
inline void Widen(double& reach, double v) {
    reach = std::isfinite(v) ? std::max(reach, std::fabs(v)) : std::numeric_limits<double>::infinity();
}
inline void Widen(double& reach, const CDPoint& p) {
    Widen(reach, p.x), Widen(reach, p.y);
}
inline void Widen(double& reach, const C3DDPoint& p) {
    Widen(reach, p.x), Widen(reach, p.y), Widen(reach, p.z);
}
template <class P, class A> void Widen(double& reach, const CArray<P, A>& points) {
    for (INT_PTR i = 0; i < points.GetSize(); i++)
        Widen(reach, points[i]);
}
TOOLROUTE_API void Widen(double& reach, const CFigureArray& figures);
TOOLROUTE_API void Widen(double& reach, const CRingArray& rings);

// A place of no finite number is near nothing.
inline bool Near(double a, double b, double slack) {
    return std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) <= slack;
}
inline bool Near(const CDPoint& a, const CDPoint& b, double slack) {
    return Near(a.x, b.x, slack) && Near(a.y, b.y, slack);
}
inline bool Near(const C3DDPoint& a, const C3DDPoint& b, double slack) {
    return Near(a.x, b.x, slack) && Near(a.y, b.y, slack) && Near(a.z, b.z, slack);
}

// Equal counts, each place within slack of its own.
template <class P, class A> bool SamePoints(const CArray<P, A>& a, const CArray<P, A>& b, double slack) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (INT_PTR i = 0; i < a.GetSize(); i++)
        if (!Near(a[i], b[i], slack))
            return false;
    return true;
}
// Counts, key ids: equal, value for value.
template <class T, class A> bool SameWords(const CArray<T, A>& a, const CArray<T, A>& b) {
    return a.GetSize() == b.GetSize() && std::equal(a.GetData(), a.GetData() + a.GetSize(), b.GetData());
}
// Takes today's points where the stored ones are today's: the same key ids (and counts, where the kind
// keeps them) and each place within the slack of the reach of both: Slack, or OffsetSlack where today's
// places are laid from the offset library's result (offset true: a region drill's grid in its inset area).
// True when taken.
template <class P, class A>
bool TakeNearPoints(const CWordArray& keys, const CWordArray& todayKeys, CArray<P, A>& points,
                    const CArray<P, A>& todayPoints, const CWordArray* counts = nullptr,
                    const CWordArray* todayCounts = nullptr, bool offset = false) {
    double reach = 0;
    Widen(reach, points), Widen(reach, todayPoints);
    if (!SameWords(keys, todayKeys) || (counts != nullptr && !SameWords(*counts, *todayCounts)) ||
        !SamePoints(points, todayPoints, offset ? OffsetSlack(reach) : Slack(reach)))
        return false;
    points.Copy(todayPoints);
    return true;
}
// The same figures (kind, direction) in the same order, each point within slack.
TOOLROUTE_API bool SameFigures(const CFigureArray& a, const CFigureArray& b, double slack);
// The same rings (figure counts, attributes) of the same figures.
TOOLROUTE_API bool SameRings(const CRingArray& a, const CRingArray& b, double slack);

// to becomes a copy of from.
TOOLROUTE_API void TakeFigures(CFigureArray& to, const CFigureArray& from);
TOOLROUTE_API void TakeRings(CRingArray& to, CRingArray& from);

// A cut's result (its rings and its lead-in and lead-out figures) as TakeNearPoints takes points: today's
// rings and figures where the stored ones have the same key ids and figures, each place within the slack of
// the reach of all of them: Slack, or OffsetSlack where today's rings are the offset library's result
// (offset true: a compensated cut). True when taken.
struct CutResult {
    const CWordArray& keys;
    CRingArray& rings;
    CFigureArray& entry;
    CFigureArray& exit;
};
TOOLROUTE_API bool TakeNearCut(const CutResult& stored, const CutResult& today, bool offset);

} // namespace storedresult
