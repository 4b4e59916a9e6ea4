// The cutter's sheets: the lengths the output settings accept, the most pages one output may be divided
// into, and the tolerance at which a drawing fits a whole number of sheets. The output settings panel and
// the cutter output view share them, so that the page count the panel shows is the one the view cuts.
#pragma once

#include "decimalword.h"

#include <cfloat>
#include <cmath>

// Sheet lengths the output settings accept, mm.
inline constexpr double CUTSHEET_MIN_MM = 1.0;
inline constexpr double CUTSHEET_MAX_MM = 10000.0;

// The most automatic pages (sheet-sized tiles) one output is divided into; a job that needs more is
// refused. Page numbers are 16-bit in the page lists, so the bound also keeps every page nameable.
inline constexpr int CUTPAGE_MAX_PAGES = 10000;

// How far an output may reach past a whole number of sheets and still fit them, mm.
//
// An output is measured by its drawing's own extent, whose edges carry the rounding of the moves and
// stretches that placed them; and a sheet length is kept as a float, whose rounding grows with the length
// (about 0.00003 at 1 m). Both count as fitting. The result stays well below a plotter's step and below
// 0.001 mm for sheets up to 7 m, so a drawing that is meant to be larger than its sheets still gets its
// extra page.
inline double CutSheetFitTolerance(double step) {
    return 0.0001 + std::fabs(step) * BinaryWidened(FLT_EPSILON); // a float's relative step
}
