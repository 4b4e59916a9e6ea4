// The hole grid of the drill paths.
#include "drillmatrix.h"

#include "realequal.h"
#include "wholesteps.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

namespace {

// The area's extent when it is one to lay a grid in; false for an empty area or one of no finite size.
bool GridBox(CRingArray& area, double xSpacing, double ySpacing, CDRect& box) {
    if (!(xSpacing > 0) || !(ySpacing > 0) || !std::isfinite(xSpacing) || !std::isfinite(ySpacing) ||
        area.GetRingNumbers() == 0)
        return false;
    box = area.GetExtentRect(); // the area as drawn: its upright and level sides are its edges
    const double width = box.right - box.left, height = box.bottom - box.top;
    return std::isfinite(width) && std::isfinite(height) && width >= 0 && height >= 0;
}

} // namespace

tagDRILLGRIDSIZE GetDrillMatrixSize(CRingArray& area, tagHELD heldX, tagHELD heldY) {
    CDRect box;
    if (!GridBox(area, heldX.dValue, heldY.dValue, box))
        return {};
    // One position per whole spacing, at least one.
    // Whole spacings between the box's edges (wholesteps.h): a 0.3 mm box at a 0.1 mm spacing holds 3,
    // where 0.3 / 0.1 in binary is 2.99..., and a 3 mm box moved by a float to 0.01 holds 30 as it did at
    // the origin, where its edges' decimals differ by the float's error.
    return {std::max(1.0, WholeSteps({{box.left, box.right}}, {{0, heldX}})),
            std::max(1.0, WholeSteps({{box.top, box.bottom}}, {{0, heldY}}))};
}

int GetDrillMatrix(CDPointArray& out, CRingArray& area, tagHELD heldX, tagHELD heldY, int, int mode) {
    const double xSpacing = heldX.dValue, ySpacing = heldY.dValue;
    out.RemoveAll();
    const tagDRILLGRIDSIZE size = GetDrillMatrixSize(area, heldX, heldY);
    if (IsExactZero(size.Positions()) || size.PastLimit())
        return 0;
    const CDRect box = area.GetExtentRect();
    const double width = box.right - box.left, height = box.bottom - box.top;
    const double cols = size.cols, rows = size.rows;
    // The grid centred, so that no row or column lies on the bounding rectangle.
    const double x0 = box.left + (width - (cols - 1) * xSpacing) / 2;
    const double y0 = box.top + (height - (rows - 1) * ySpacing) / 2;
    // Whole counts within the grid's limit (PastLimit refused above).
    const int rowCount = WholeWithin<int>(rows, WHOLE_TRUNCATE, 0),
              n = WholeWithin<int>(cols, WHOLE_TRUNCATE, 0);
    for (int r = 0; r < rowCount; ++r) {
        const double shift = mode == DRILL_GRID_STAGGERED && (r % 2) ? xSpacing / 2 : 0;
        for (int k = 0; k < n; ++k) {
            const int c = r % 2 ? n - 1 - k : k;
            const CDPoint p(x0 + c * xSpacing + shift, y0 + r * ySpacing);
            int unsure = 0;
            if (area.IsPointInIt(p, unsure) == 1 && !unsure)
                out.Add(p);
        }
    }
    return (int)out.GetSize();
}
