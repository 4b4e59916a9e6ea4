/*
 * Divides an output rectangle into sheet-sized pages, and turns page texts, points and colour
 * picks into page numbers and indices. The sheet steps and overlap are read from the output block
 * first and then passed to the page functions, which keep no state between calls. Automatic
 * tiling, the split lines and the page lookup rest on one tile count with one fit tolerance, so
 * they agree on how many sheets a length needs. Manual tiling takes its edges from the hint lines
 * instead.
 */
#include "cutpages.h"
#include "decimalword.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

bool CutSheetSteps::Usable() const { return std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0; }

// A quarter turn lays the sheet's height along x: a sheet 600 wide and 1000 high then steps 1000
// in x and 600 in y.
CutSheetSteps GetCutSheetSteps(const tagNEW2DCUTOUTPARA& para) {
    CutSheetSteps s;
    // The sheet's sides typed, each as its decimal: the pages are counted on them.
    s.x = DecimalValue(para.bRotate ? para.fMaterialHeight : para.fMaterialWidth);
    s.y = DecimalValue(para.bRotate ? para.fMaterialWidth : para.fMaterialHeight);
    return s;
}

double GetCutOverlap(const tagNEW2DCUTOUTPARA& para) {
    const double o = DecimalValue(para.fMoreLength);
    return std::isfinite(o) && o > CUTPAGE_EPS ? o : 0.0;
}

BOOL CutNeedMorePage(const CDRect& out, const CutSheetSteps& steps) {
    return out.Width() > steps.x + CutSheetFitTolerance(steps.x) ||
           out.Height() > steps.y + CutSheetFitTolerance(steps.y);
}

// Returns 0 both for unusable numbers and for too many tiles. The tolerance comes off the length
// first, so an output a hair over two sheets still takes two; a length of 2500 at step 1000 takes
// three.
int CutTileCount(double length, double step) {
    if (!std::isfinite(step) || step <= 0 || !std::isfinite(length))
        return 0;
    const double need = (length - CutSheetFitTolerance(step)) / step;
    // Negated so that a NaN is refused too; passing it bounds the value before the conversion to
    // int.
    if (!(need <= CUTPAGE_MAX_PAGES))
        return 0;
    return need <= 1 ? 1 : WholeWithin<int>(need, WHOLE_CEIL, 0); // within CUTPAGE_MAX_PAGES
}

// Returns 0 for unusable steps and -1 when the pages pass the limit, so callers must test the sign
// before using the count.
int CutAutoPageCount(const CDRect& out, const CutSheetSteps& steps) {
    if (!steps.Usable())
        return 0;
    if (!CutNeedMorePage(out, steps))
        return 1;
    const int columns = CutTileCount(out.Width(), steps.x);
    const int rows = CutTileCount(out.Height(), steps.y);
    if (columns == 0 || rows == 0 || (int64_t)columns * rows > CUTPAGE_MAX_PAGES)
        return -1;
    return columns * rows;
}

CDRect CutPageClip(const CDRect& page, const CDRect& out, double margin) {
    const double tx = CutSheetFitTolerance(page.Width()), ty = CutSheetFitTolerance(page.Height());
    CDRect clip = page;
    clip.left -= margin;
    clip.top -= margin;
    // A shared edge moves in by the margin while the neighbour's near edge moves out by it. With a
    // boundary at 1000 and a margin of 0.0005 both clips meet at 999.9995, so an outline on the
    // boundary falls to the next page alone.
    clip.right += page.right < out.right - tx ? -margin : margin;
    clip.bottom += page.bottom < out.bottom - ty ? -margin : margin;
    return clip;
}

// Returns the page count, 0 when nothing can be tiled, or minus the number of oversize pages,
// which only manual tiling yields; the page list is filled even then. An output that fits one
// sheet is one page, and the hints are not consulted.
int CutAllPageSize(const CDRect& out, const CutSheetSteps& steps, double overlap, BOOL manual,
                   const CHintLineSet& hints, CArray<CDRect, CDRect>& pages, CWordArray& oversize) {
    pages.RemoveAll();
    oversize.RemoveAll();
    if (!steps.Usable())
        return 0;
    if (!CutNeedMorePage(out, steps)) {
        pages.Add(out);
        return 1;
    }
    if (!manual) {
        if (CutAutoPageCount(out, steps) <= 0)
            return 0;
        const int columns = CutTileCount(out.Width(), steps.x);
        const int rows = CutTileCount(out.Height(), steps.y);
        // Each edge is computed from its index alone, so a tile's far edge is its neighbour's near one.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                CDRect page(out.left + c * steps.x, out.top + r * steps.y, out.left + (c + 1) * steps.x,
                            out.top + (r + 1) * steps.y);
                if (overlap > CUTPAGE_EPS) {
                    page.right += overlap;
                    page.bottom += overlap;
                }
                // Cuts the last column and any overlap back to the output's edge.
                page.right = std::min(page.right, out.right);
                page.bottom = std::min(page.bottom, out.bottom);
                pages.Add(page);
            }
        }
        return (int)pages.GetSize();
    }
    CArray<double, double> xs, ys;
    hints.GetSplitPos(out, xs, ys);
    const double tx = CutSheetFitTolerance(steps.x), ty = CutSheetFitTolerance(steps.y);
    for (INT_PTR r = 0; r + 1 < ys.GetSize(); ++r) {
        for (INT_PTR c = 0; c + 1 < xs.GetSize(); ++c) {
            const CDRect page(xs[c], ys[r], xs[c + 1], ys[r + 1]);
            pages.Add(page);
            if (page.Width() > steps.x + tx || page.Height() > steps.y + ty)
                oversize.Add((WORD)pages.GetSize());
        }
    }
    if (oversize.GetSize() > 0)
        return -(int)oversize.GetSize();
    return (int)pages.GetSize();
}

// Pages count from 1, row by row, in the order CutAllPageSize adds them: column index 2 of row
// index 1 with three columns is page 6. 0 means there is no division into pages.
int CutAutoPageAt(const CDRect& out, const CutSheetSteps& steps, CDPoint p) {
    if (CutAutoPageCount(out, steps) <= 1)
        return 0;
    const double column = std::trunc((p.x - out.left) / steps.x);
    const double row = std::trunc((p.y - out.top) / steps.y);
    const double page = row * CutTileCount(out.Width(), steps.x) + column + 1;
    return WholeIfFits<int>(page, WHOLE_TRUNCATE).value_or(0);
}

// The lines are not in ascending order, as each overlap line follows its boundary: 0 to 2500 at
// step 1000 with overlap 10 gives 0, 1000, 990, 2000, 1990, 2500.
std::vector<double> CutSplitLines(double lo, double hi, double step, double overlap) {
    std::vector<double> lines;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return lines;
    const int tiles = CutTileCount(hi - lo, step);
    if (tiles == 0)
        return lines;
    auto add = [&](double x) {
        lines.push_back(x);
        if (overlap > CUTPAGE_EPS && x - overlap > lo && x + overlap < hi)
            lines.push_back(x - overlap);
    };
    add(lo);
    if (lo >= hi - CutSheetFitTolerance(step))
        return lines;
    for (int i = 1; i < tiles; ++i)
        add(lo + i * step);
    const double last = lo + tiles * step;
    add(last > hi + CUTPAGE_EPS ? hi : last);
    return lines;
}

// Typed numbers count from 1, the result from 0, sorted and without duplicates. With 8 pages,
// "5-3,9" gives 2, 3, 4.
void ParsePageList(CWordArray& result, CString text, int pageCount) {
    result.RemoveAll();
    // The added blank closes a number that ends the text.
    text += ' ';
    // A number past this is above any page count; keeping it there avoids overflow.
    constexpr int64_t kBig = int64_t(1) << 40;
    int64_t number = 0;
    bool digits = false;
    bool range = false;
    int64_t rangeStart = 0;
    std::vector<WORD> taken;
    auto take = [&](int64_t lo, int64_t hi) {
        // Clamping before the loop bounds its length and drops pages that do not exist.
        lo = std::max<int64_t>(lo, 1);
        hi = std::min<int64_t>(hi, pageCount);
        for (int64_t n = lo; n <= hi; ++n)
            taken.push_back((WORD)(n - 1));
    };
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number = std::min(number * 10 + (c - '0'), kBig);
            digits = true;
        } else if (c == '-') {
            // A dash with no number before it starts at 0, which the clamp raises to the first
            // page, so "-3" means pages 1 to 3.
            rangeStart = digits ? number : 0;
            number = 0;
            digits = false;
            range = true;
        } else if (digits) {
            if (range)
                take(std::min(rangeStart, number), std::max(rangeStart, number));
            else
                take(number, number);
            number = 0;
            digits = false;
            range = false;
        }
    }
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    for (WORD w : taken)
        result.Add(w);
}

// With -2 held, choosing 5 returns -5 and asks for no redraw; with 2 held it returns 5 and asks
// for one.
int CutColorChoice(int current, int newIndex, bool& redraw) {
    redraw = false;
    if (current < 0)
        return -newIndex;
    if (current != newIndex) {
        redraw = true;
        return newIndex;
    }
    return current;
}
