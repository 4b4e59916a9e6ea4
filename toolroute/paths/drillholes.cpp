// Hole centres of the drill kinds along contours and on a grid.
#include "drillholes.h"

#include "drillmatrix.h"
#include "figuregeom.h"
#include "pathposition.h"
#include "shapemerge.h"
#include "wholesteps.h"

#include <cstring>

namespace {
constexpr double EPS = 0.00001;
} // namespace

namespace {

// The holes after the first that the spacing lays along a ring of length `length` (a spacing up to EPS
// short of the length counted; on a closed ring the hole that would fall on the start again is not
// counted); a count that is not a number is none.
double StepsAlong(double length, tagHELD spacing, bool closed) {
    // Counted on the spacing's decimal (wholesteps.h), so that a float spacing's error does not add up
    // over the holes of a long contour and lose the last.
    double steps = WholeSteps({{0, length}}, {{0, spacing}}, EPS);
    if (!(steps >= 0))
        steps = 0;
    if (closed && steps >= 1 && length - steps * DecimalValue(spacing) <= EPS)
        steps -= 1;
    return steps;
}

bool IsClosed(const CFigureArray& figs) {
    return CDPoint(figs[0].pt[0]) == CDPoint(figs[figs.GetSizes() - 1].pt[3]);
}

} // namespace

double AppendLineDrillPoints(CArray<CDPoint, CDPoint>& out, CRingArray& rings, int mode, tagHELD spacing) {
    CFigureArray figs;
    if (mode == 0 && spacing.dValue > 0) {
        // The holes the spacing lays, counted first: past the limit none is laid.
        double holes = 0;
        for (int r = 0; r < rings.GetRingNumbers(); ++r) {
            rings.GetRing(figs, r);
            if (figs.GetSizes() > 0)
                holes += 1 + StepsAlong(GetLineLength(figs), spacing, IsClosed(figs));
        }
        if (!(holes <= DRILL_MAX_HOLES))
            return holes;
    }
    const INT_PTR before = out.GetSize();
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        rings.GetRing(figs, r);
        const int n = figs.GetSizes();
        if (n == 0)
            continue;
        if (mode != 0) {
            for (int k = 0; k < n; ++k)
                out.Add(CDPoint(figs[k].pt[0]));
            const CDPoint first = figs[0].pt[0], last = figs[n - 1].pt[3];
            if (last != first)
                out.Add(last);
            continue;
        }
        if (!(spacing.dValue > 0)) // a walk that would never move on
            continue;
        // On a closed ring both ends are one place: a hole that falls on the start again is not drilled
        // twice. An open ring keeps a hole at each end. A hole at the start and one per whole spacing in
        // the length, stepped on the spacing's decimal.
        const double steps = StepsAlong(GetLineLength(figs), spacing, IsClosed(figs)),
                     step = DecimalValue(spacing);
        int figure = 0;
        double used = 0, left = GetLineLength(figs[0]);
        CDPoint point, direction;
        GetWordCenterPos(figs, point, direction, 0, figure, used, left);
        out.Add(point);
        for (double k = 0; k < steps; ++k) {
            GetWordCenterPos(figs, point, direction, step, figure, used, left);
            out.Add(point);
        }
    }
    return (double)(out.GetSize() - before);
}

tagDRILLGRIDSIZE AppendRegionDrillPoints(CArray<CDPoint, CDPoint>& out, CRingArray& rings, int inset,
                                         double holeDiameter, tagHELD xSpacing, tagHELD ySpacing,
                                         int gridMode) {
    CRingArray area;
    if (inset)
        GetBorderData(nullptr, area, rings, holeDiameter - 0.00002, 0, 0);
    else
        area.Add(rings);
    CDPointArray grid;
    GetDrillMatrix(grid, area, xSpacing, ySpacing, 0, gridMode);
    out.Append(grid);
    return GetDrillMatrixSize(area, xSpacing, ySpacing);
}

CString DrillHolesMissing(INT_PTR holes) {
    return holes > 0 ? CString() : CString("it has no holes");
}

CString LineDrillMissing(INT_PTR holes, double wanted) {
    if (holes > 0)
        return CString();
    CString why;
    if (wanted > DRILL_MAX_HOLES)
        why.Format("its spacing would lay %.0f holes along its contours, past the %.0f a drill lays: widen "
                   "the spacing",
                   wanted, DRILL_MAX_HOLES);
    else
        why = "it has no holes";
    return why;
}

CString RegionDrillMissing(INT_PTR holes, const tagDRILLGRIDSIZE& grid) {
    if (holes > 0)
        return CString();
    CString why;
    if (grid.PastLimit())
        why.Format("its grid of %.0f columns by %.0f rows would lay up to %.0f holes, past the %.0f a region "
                   "drill lays: widen the column or row spacing, or drill a smaller area",
                   grid.cols, grid.rows, grid.Positions(), DRILL_GRID_MAX_POSITIONS);
    else if (grid.Positions() > 0)
        why = "no hole of its grid lies inside its area";
    else
        why = "it has no holes";
    return why;
}

void PutLineDrillOwn(uint8_t* own, int mode, float spacing) {
    const int32_t m = mode;
    std::memcpy(own, &m, 4);
    std::memcpy(own + 4, &spacing, 4);
}

void GetLineDrillOwn(const uint8_t* own, int& mode, float& spacing) {
    int32_t m = 0;
    std::memcpy(&m, own, 4);
    std::memcpy(&spacing, own + 4, 4);
    mode = m;
}

void PutRegionDrillOwn(uint8_t* own, float xSpacing, float ySpacing, int inset, int gridMode) {
    const int32_t i = inset, g = gridMode;
    std::memcpy(own, &xSpacing, 4);
    std::memcpy(own + 4, &ySpacing, 4);
    std::memcpy(own + 8, &i, 4);
    std::memcpy(own + 12, &g, 4);
}

void GetRegionDrillOwn(const uint8_t* own, float& xSpacing, float& ySpacing, int& inset, int& gridMode) {
    int32_t i = 0, g = 0;
    std::memcpy(&xSpacing, own, 4);
    std::memcpy(&ySpacing, own + 4, 4);
    std::memcpy(&i, own + 8, 4);
    std::memcpy(&g, own + 12, 4);
    inset = i, gridMode = g;
}
