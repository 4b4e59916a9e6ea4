// The page arithmetic of the cutter output views: whether the output rectangle needs more than one
// sheet, the pages it is divided into (sheet-sized tiles or the cells between hint lines), the page under
// a point, the positions of the split lines and the page-list text of the output settings.
//
// Sheet steps come from the output parameter block: step x is the sheet length at offset 32 and step y
// the one at 36, swapped when the sheet is turned (offset 28). Steps that are not both finite and above 0
// (a block that could not be read is all zeros) give no pages, no split lines and no page under a point.
//
// An output fits n sheets along a side when it reaches at most CutSheetFitTolerance past n steps
// (cutsheet.h): a drawing that exactly fills its sheets gets no extra row or column. Tiles and split lines
// are counted before they are made (tile i starts at i steps from the output's edge) and an output that
// needs more than CUTPAGE_MAX_PAGES tiles gets none, so no sheet length, however small, can make the
// tiling run on.
#pragma once

#include "cutsheet.h"

#include "cutdrawoutput.h"
#include "drect.h"
#include "flatcanvas_api.h"
#include "hintlineset.h"
#include "winport.h"

#include <vector>

// Differences below this count as equal (the overlap).
inline constexpr double CUTPAGE_EPS = 0.00001;

struct CutSheetSteps {
    double x = 0;
    double y = 0;
    // Both steps finite and above 0.
    bool Usable() const;
};

FLATCANVAS_API CutSheetSteps GetCutSheetSteps(const tagNEW2DCUTOUTPARA& para);
// The overlap added to the far edges of each tile; 0 unless it is above CUTPAGE_EPS.
FLATCANVAS_API double GetCutOverlap(const tagNEW2DCUTOUTPARA& para);

// True when the output is wider or higher than one step plus its fit tolerance.
FLATCANVAS_API BOOL CutNeedMorePage(const CDRect& out, const CutSheetSteps& steps);

// The tiles of step along a side of the given length: at least 1, and the least n with n steps reaching
// the length less the fit tolerance. 0 for an unusable step or more than CUTPAGE_MAX_PAGES tiles.
FLATCANVAS_API int CutTileCount(double length, double step);

// The number of automatic pages of the output: 1 when no more pages are needed, columns x rows otherwise;
// 0 for unusable steps, -1 when it would be more than CUTPAGE_MAX_PAGES.
FLATCANVAS_API int CutAutoPageCount(const CDRect& out, const CutSheetSteps& steps);

// The rectangle a page's outlines are clipped to: widened by margin on the sides that lie on the output
// rectangle's edge (so that outlines on it are kept), and moved in by margin on the sides inside it, the
// boundaries it shares with its neighbours. A line on a shared boundary is then cut on one page only (the
// one to its right or below), and a line that crosses it is cut once, without a gap.
FLATCANVAS_API CDRect CutPageClip(const CDRect& page, const CDRect& out, double margin);

// The pages in page order (page number = index + 1). One page (the output rectangle) when no more pages
// are needed; the tiles, or with manual split the cells between the hint lines, otherwise. A manual page
// larger than a sheet (beyond the fit tolerance) is oversize: its number goes to oversize (emptied first)
// and the result is minus the number of oversize pages. Unusable steps, and automatic tiles beyond
// CUTPAGE_MAX_PAGES, give 0 and no pages.
FLATCANVAS_API int CutAllPageSize(const CDRect& out, const CutSheetSteps& steps, double overlap, BOOL manual,
                                  const CHintLineSet& hints, CArray<CDRect, CDRect>& pages,
                                  CWordArray& oversize);

// The number (from 1) of the automatic tile under p, not limited to the tiles that exist; 0 when the
// steps are unusable, the output needs no more pages or more than CUTPAGE_MAX_PAGES, or the number would
// not fit an int.
FLATCANVAS_API int CutAutoPageAt(const CDRect& out, const CutSheetSteps& steps, CDPoint p);

// The positions of the automatic split lines along one axis from lo to hi: lo, lo + step, ... up to the
// first at or beyond hi less the fit tolerance (held at hi), each followed by its overlap line at
// x - overlap when that lies above lo and x + overlap below hi: the boundaries of the tiles. Nothing for an
// unusable step or more than CUTPAGE_MAX_PAGES tiles.
FLATCANVAS_API std::vector<double> CutSplitLines(double lo, double hi, double step, double overlap);

// Reads a page list such as "1-3 5" into zero-based page indexes, sorted, without repeats; numbers
// outside 1 to pageCount are dropped, a range is clipped to them before it is walked.
FLATCANVAS_API void ParsePageList(CWordArray& result, CString text, int pageCount);

// The colour choice after the colour list picked newIndex: a negative choice only remembers it (as its
// negative); a different non-negative choice takes it and asks for a redraw.
FLATCANVAS_API int CutColorChoice(int current, int newIndex, bool& redraw);
