// The one coordinate bound of every drawing an import takes from another program: plot and stitch files,
// print data, DXF and PostScript drawings, and a picture laid on the page by its own resolution.
//
// Every place a reader yields, in millimetres, must be a finite number within +-IMPORT_COORD_LIMIT. A file
// with a place past it is refused whole, with IMPORT_COORD_REFUSAL as its reason, and the drawing stays as
// it was: such places come from damaged or hostile files, and a far place would carry the page (which an
// import grows up to the same size), the views and every job of the drawing with it. The bound is the
// largest page an import grows, and lies within what the PostScript reader's interpreter holds (its
// fixed-point range, about 1.48e6 mm either side of its origin).
#pragma once

#include "dpoint.h"

#include <cmath>

// mm, either sign
inline constexpr double IMPORT_COORD_LIMIT = 1e6;

// Why a file holding a place past the bound is not imported, after "was not imported: ".
inline constexpr const char* IMPORT_COORD_REFUSAL =
    "it holds a coordinate that is not finite or lies beyond 1000000 mm";
// Why a drawing laid on the page from its own left or lower edge (plot and stitch files) is not imported:
// its width or height alone passes the bound.
inline constexpr const char* IMPORT_EXTENT_REFUSAL = "its drawing is wider or taller than 1000000 mm";

// True for a finite value within +-IMPORT_COORD_LIMIT (false for NaN).
inline bool IsImportCoordValid(double v) { return std::fabs(v) <= IMPORT_COORD_LIMIT; }
inline bool IsImportPointValid(const CDPoint& p) { return IsImportCoordValid(p.x) && IsImportCoordValid(p.y); }
