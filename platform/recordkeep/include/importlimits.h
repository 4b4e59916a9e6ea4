// Limits of drawings read from other programs (DXF, EPS), checked at the border before anything is
// added, and of the page an import grows.
//
// Every coordinate an import yields, in millimetres on the page, must lie within the import's one bound
// (importbound.h, IMPORT_COORD_LIMIT); every angle within +-IMPORT_TURN_LIMIT whole turns. A file that
// breaks either is refused whole, with a message, rather than read in part: such values come from damaged
// or hostile files, and an infinite or huge coordinate would carry the page size with it. The page an
// import grows never passes IMPORT_PAGE_LIMIT in width or height.
#pragma once

#include "decimalword.h"
#include "drect.h"
#include "importbound.h"
#include "realequal.h"

#include <cfloat>
#include <cmath>

// The most bytes a drawing file may have (DXF, EPS, plot and stitch files, older designs); a larger file is
// refused whole, with a message, never read in part.
inline constexpr unsigned long long IMPORT_MAX_FILE_BYTES = 256ull << 20;

// The most bytes a text import reads. The whole file becomes one text block, laid out and shown at once:
// the limit is what the text set lays out within seconds, its kept layout a few kilobytes a letter (see the
// text benchmark). A larger file is refused with a message rather than read in part.
inline constexpr unsigned long long TEXT_IMPORT_MAX_BYTES = 256ull << 10;

// whole turns, either sign
inline constexpr double IMPORT_TURN_LIMIT = 1e4;
// mm: the largest page width or height an import grows the document to
inline constexpr double IMPORT_PAGE_LIMIT = IMPORT_COORD_LIMIT;

// An angle in degrees within +-IMPORT_TURN_LIMIT turns (false for NaN).
inline bool IsImportDegreesValid(double degrees) { return std::fabs(degrees) <= 360.0 * IMPORT_TURN_LIMIT; }
// An angle in radians within +-IMPORT_TURN_LIMIT turns (false for NaN).
inline bool IsImportRadiansValid(double radians) {
    return std::fabs(radians) <= 2 * 3.14159265358979323846 * IMPORT_TURN_LIMIT;
}

// The page size (mm) after an import whose drawing reaches `extent`: at least `current`, grown to the
// extent, never beyond IMPORT_PAGE_LIMIT (a current size beyond it is kept). A non-finite extent grows
// nothing.
inline double GrowImportPage(double current, double extent) {
    if (!(extent > current))
        return current;
    return extent < IMPORT_PAGE_LIMIT ? extent : (current > IMPORT_PAGE_LIMIT ? current : IMPORT_PAGE_LIMIT);
}

// The float a page side worked out in doubles is stored in, so that the page as it is held holds it: the
// least float whose decimal (DecimalValue) is at least the size. A float holds 1234.5678 only as
// 1234.56775, whose decimal is 1234.5677, a hair short of what a drawing of that height needs; the float
// above reads 1234.5679. A size a float holds is that float. The plain conversion for a size that is not
// finite, the largest float for one beyond every float.
inline float FloatHoldingAtLeast(double size) {
    if (!std::isfinite(size))
        return (float)size;
    float held = (float)size;
    if (std::isinf(held))
        return held > 0 ? FLT_MAX : -FLT_MAX;
    // The nearest float lies within a step of the size and the decimals of floats are ordered as the
    // floats: a step or two up reaches it.
    while (DecimalValue(held) < size && held < FLT_MAX)
        held = std::nextafter(held, FLT_MAX);
    return held;
}

// The page side (mm) an output lays a drawing on, given the side as stored and the drawing's far edge
// along it (its bottom or right side): the drawing's own edge where it reaches past the stored side's
// decimal by no more than the float's rounding, so that the float nearest that edge is the stored side;
// the stored side's decimal otherwise. Earlier imports stored a grown page in the float nearest the
// drawing's size, which may read a hair short of it (1234.5678 is held as 1234.56775, decimal 1234.5677):
// turned over on that, every point of such a drawing would come out a hair low and its lowest point below
// the page. A drawing reaching further past the page is off it, and the page stands as stored.
inline double PageSideReached(float stored, double reach) {
    const double side = DecimalValue(stored);
    return reach > side && std::isfinite(reach) && Unchanged((float)reach, stored) ? reach : side;
}

// How far an imported drawing is moved onto the page (mm, 0 or more), given its low and high edge on the
// page along one axis (top and bottom, y down; or left and right). A drawing is read y up, turned about the
// page height, so one taller than the page would reach above the page's top edge: it goes down until its
// top lies on that edge, and the page then grows below to hold it (as it grows to the right for a wide
// one). Across, a drawing reaching left of the page's left edge (x = 0) goes right until its left side
// lies on it. It goes no further than keeps its far edge within IMPORT_COORD_LIMIT.
inline double ImportMoveOntoPage(double low, double high) {
    if (!(low < 0) || !(high < IMPORT_COORD_LIMIT))
        return 0;
    const double move = -low < IMPORT_COORD_LIMIT - high ? -low : IMPORT_COORD_LIMIT - high;
    return move > 0 ? move : 0;
}
