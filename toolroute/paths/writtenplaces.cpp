// The places of a path that its job writes, each read before a byte of the job goes.
//
// A drawing written by another program (or damaged) can hold a stored place that is no number or infinite
// while every field of its path is finite. Written as it stands, such a place becomes "nan" or "inf" in a
// G-code line, or whatever whole number a controller word would be given for it: neither is a place a
// machine can be sent to. So every job writer asks PathMissingOutput, which asks this walk, and refuses
// the job naming the path, its element, the part of its result and the axis.
//
// Only what the job writes is walked: the stored result of each kind (router contours with their lead
// figures, carve and sweep runs, drill holes and the hole pattern, laser cut contours with their lead
// figures, laser drill holes, sweep runs, an engraving's picture rectangle) and of a figure only the points
// its type is drawn from (figure.h). An outline, an area clip or a figure's unused points are not written,
// and a value of no number there refuses nothing.
#include "writtenplaces.h"

#include "figureuse.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"

#include <cmath>
#include <initializer_list>

namespace {

const char* NoNumberWord(double v) {
    return std::isnan(v) ? "no number" : "infinite";
}

// "its <part>'s <axis> is no number (<where>)" for the first coordinate of the list that is not finite;
// empty when all are.
CString FirstNoNumber(const char* part, std::initializer_list<std::pair<char, double>> axes,
                      const CString& where) {
    CString why;
    for (const auto& [axis, v] : axes) {
        if (std::isfinite(v))
            continue;
        why.Format("its %s's %c is %s (%s)", part, axis, NoNumberWord(v), (const char*)where);
        break;
    }
    return why;
}

// The first point of the figure that it is drawn from and that is not finite; false when none is.
bool FigureNoNumber(const tagFIGURE& f, CDPoint& bad) {
    for (int k = 0; k < 4; k++) {
        const CDPoint p = f.pt[k];
        if (FigureUsesPoint(f.type, k) && !(std::isfinite(p.x) && std::isfinite(p.y))) {
            bad = p;
            return true;
        }
    }
    return false;
}

// The contours with the lead-in and lead-out figure of each (index i of ring i).
CString ContoursNoNumber(const CRingArray& rings, const CFigureArray& entries, const CFigureArray& exits) {
    CString where;
    CDPoint bad;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        for (int i = 0; i < rings.GetRingFigureNumber(r); i++) {
            if (!FigureNoNumber(rings.GetFigure(r, i), bad))
                continue;
            where.Format("contour %d, figure %d", r + 1, i + 1);
            return FirstNoNumber("result", {{'x', bad.x}, {'y', bad.y}}, where);
        }
        for (const auto& [part, figs] :
             {std::pair<const char*, const CFigureArray*>{"lead-in", &entries}, {"lead-out", &exits}}) {
            if (r >= figs->GetSizes() || !FigureNoNumber((*figs)[r], bad))
                continue;
            where.Format("contour %d", r + 1);
            return FirstNoNumber(part, {{'x', bad.x}, {'y', bad.y}}, where);
        }
    }
    return CString();
}

CString RunsNoNumber(const CArray<C3DDPoint, C3DDPoint&>& points, const char* part = "result") {
    CString where;
    for (INT_PTR i = 0; i < points.GetSize(); i++) {
        const C3DDPoint& p = points[i];
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            continue;
        where.Format("point %d", (int)i + 1);
        return FirstNoNumber(part, {{'x', p.x}, {'y', p.y}, {'z', p.z}}, where);
    }
    return CString();
}

CString HolesNoNumber(const CArray<CDPoint, CDPoint>& holes) {
    CString where;
    for (INT_PTR i = 0; i < holes.GetSize(); i++) {
        const CDPoint& p = holes[i];
        if (std::isfinite(p.x) && std::isfinite(p.y))
            continue;
        where.Format("hole %d", (int)i + 1);
        return FirstNoNumber("hole", {{'x', p.x}, {'y', p.y}}, where);
    }
    return CString();
}

} // namespace

CString PathPlacesNoNumber(CBasePath& path) {
    if (auto* cut = dynamic_cast<CMachineCutPath*>(&path))
        return ContoursNoNumber(cut->GetResultRings(), cut->GetEntryFigs(), cut->GetExitFigs());
    if (auto* carve = dynamic_cast<CMachine25CutPath*>(&path))
        return RunsNoNumber(carve->GetPoints());
    if (auto* sweep = dynamic_cast<CMachineSweepPath*>(&path))
        return RunsNoNumber(sweep->GetPoints());
    if (auto* drill = dynamic_cast<CMachineDrillPointPath*>(&path)) {
        const CString why = HolesNoNumber(drill->GetDrillPoints());
        if (!why.IsEmpty())
            return why;
        // The pattern is written at every hole: its points' z too (the depth a hole is drilled at).
        return RunsNoNumber(drill->GetPattern(), "hole pattern");
    }
    if (auto* laserCut = dynamic_cast<CLaserCutPath*>(&path))
        return ContoursNoNumber(laserCut->GetCutRings(), laserCut->GetEntryFigs(), laserCut->GetExitFigs());
    if (auto* laserDrill = dynamic_cast<CLaserDrillPointPath*>(&path))
        return HolesNoNumber(laserDrill->GetDrillPoints());
    // An engraving is written from its picture over its rectangle, not from sweep runs.
    if (auto* image = dynamic_cast<CLaserImagePath*>(&path)) {
        const CDRect r = image->GetImageRect();
        const struct {
            char axis;
            double v;
            const char* edge;
        } edges[4] = {{'x', r.left, "left edge"},
                      {'y', r.top, "top edge"},
                      {'x', r.right, "right edge"},
                      {'y', r.bottom, "bottom edge"}};
        for (const auto& e : edges)
            if (!std::isfinite(e.v))
                return FirstNoNumber("picture", {{e.axis, e.v}}, e.edge);
        return CString();
    }
    if (auto* laserSweep = dynamic_cast<CLaserSweepPath*>(&path))
        return RunsNoNumber(laserSweep->GetScanPoints());
    return CString();
}
