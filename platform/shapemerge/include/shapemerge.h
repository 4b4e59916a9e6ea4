// Region work on ring arrays: borders (offsets and bands), boolean combining of regions and cutting of
// regions and open contours by other regions.
//
// Rings are flattened into chains of lines within SHAPEMERGE_FLAT_STEP before the work, and every
// result is made of lines. A ring counts as closed when its last point meets its first within GEOM_EPS;
// closed rings of one set together form a region by the even-odd rule (a ring inside another is a hole).
// Coordinates are worked on in steps of SHAPEMERGE_UNIT millimetres.
//
// Result sets number their pieces: every ring of a closed result carries as its attribute word the
// number of the piece it belongs to (0, 1, ...), an outer contour and the holes directly inside it sharing
// one number; a piece lists its outer contour first. Open results carry one number per ring.
#pragma once

#include "errorstatus.h"
#include "ringarray.h"
#include "shapemerge_api.h"

// Chord tolerance of flattened curves, mm.
inline constexpr double SHAPEMERGE_FLAT_STEP = 0.01;
// Grid of the work, mm.
inline constexpr double SHAPEMERGE_UNIT = 0.0001;

// Boolean operations of CombineRegions.
enum {
    SM_UNION = 0,      // covered by either set
    SM_INTERSECT = 1,  // covered by both
    SM_DIFFERENCE = 2, // covered by the subject and not by the clip
    SM_XOR = 3,        // covered by exactly one of them
};

// Borders of the rings of in, appended to out; returns the number of rings appended.
// - Closed rings form a region, offset by distance / 2: a positive distance shrinks the area, a negative
//   one grows it. flagA non-zero leaves the outer frame out: the result's rings that no other result
//   ring encloses are dropped, only the inner contours stay.
// - Open rings become the outline of a band of width |distance| around them, half on each side (flagA is
//   not used for them).
// - flagB non-zero rounds the corners (and the band's ends); 0 gives mitred corners and square ends.
// The first argument is a progress window, not used (callers pass none). A distance within GEOM_EPS of
// 0 copies the closed rings and appends no band.
SHAPEMERGE_API int GetBorderData(void* progress, CRingArray& out, CRingArray& in, double distance, int flagA,
                                 int flagB);

// The open rings of in widened into closed bars of width width (half on each side), their ends squared
// off half the width beyond the ring's ends; overlapping bars are joined into one region. The bars are
// appended to out in numbered pieces; returns the number of rings appended. Closed rings of in, and a
// width that is not a number above GEOM_EPS, give nothing. The last two arguments are not used.
SHAPEMERGE_API int ChangeGraphSpace(CRingArray& out, CRingArray& in, double width, int, int);

// The region of in (its closed rings, even-odd) less the bars of its hatch, appended to out in numbered
// pieces; returns their number. The hatch is the one of the engraving scan: the region turned by -angle
// degrees is crossed by the lines y = y0 + k * spacing, y0 the last whole multiple of the spacing more than
// one spacing below the region (or the region's lowest point when that lies within GEOM_EPS of 0), and the
// runs inside the region, paired left to right, are the hatch lines; crossed adds the hatch at angle + 90.
// Each line of GEOM_EPS or more becomes a bar of the width, half on each side, squared off half the width
// beyond its ends. Lines and bars are taken from the flattened region that the bars are subtracted from,
// so a bar always reaches across the region's edge; crossing bars need not be joined first. A spacing or
// width that is not a number above 0, or a hatch of more than GRAVE_MAX_SCAN_LINES lines, subtracts nothing.
SHAPEMERGE_API int SubtractHatchBars(CRingArray& out, CRingArray& in, double angle, double spacing, double width,
                                     int crossed);

// The region of subject combined with the region of clip by operation (SM_...), appended to out in
// numbered pieces; returns the number of pieces. Open rings of either set are not used.
SHAPEMERGE_API int CombineRegions(CRingArray& out, CRingArray& subject, CRingArray& clip, int operation);

// The open rings of subject cut by the region of clip: the pieces inside it are appended to inside, the
// others to outside, one numbered ring each. Returns the number of pieces appended to both.
SHAPEMERGE_API int CutOpenRings(CRingArray& inside, CRingArray& outside, CRingArray& subject, CRingArray& clip);

// The region of in split into its connected pieces (numbered as above); returns their number.
SHAPEMERGE_API int GetRegionPieces(CRingArray& out, CRingArray& in);

// Area of the region of in (even-odd), mm^2.
SHAPEMERGE_API double GetRegionArea(CRingArray& in);

// Self-crossings of one chain of figures: for every two figures of figures that cross or touch, one
// record per common point lying on both, appended to records (INTERSECT_ON_FIRST | INTERSECT_ON_SECOND
// in its flag). The point where a figure joins the next one (and where the last joins the first, when the
// chain is closed) is no crossing; a point met by several pairs is recorded once. Mark points take no
// part. Returns the number of records appended.
SHAPEMERGE_API int GetFigIntersectRingArray(CIntersectPointArray& records, CFigureArray& figures);

// A smooth chain that follows the figures of in (one ring): the ring flattened, thinned to the points that
// keep it within tolerance (mm) of itself, and the points joined by cubic Beziers whose handles point
// along the chord of their two neighbours, tension times the usual sixth of it (0 gives straight lines).
// The chain passes through every kept point, runs from the ring's first point to its last and is closed
// when the ring is; two kept points of an open ring give one line. An input without length, or a
// tolerance or tension that is not a number of 0 or more, copies in. The figures are appended to out;
// returns their number.
SHAPEMERGE_API int AutoSmoothFigArray(CFigureArray& out, CFigureArray& in, double tolerance, double tension);

// ---- outline checks
//
// Kinds of the errors that CheckRingErrors finds (tagERRORSTATUS::nKind).
inline constexpr int RINGERROR_SELF_CROSS = 1; // a closed ring crosses itself; at the crossing
inline constexpr int RINGERROR_RINGS_CROSS = 2; // two closed rings cross; at the crossing
inline constexpr int RINGERROR_OPEN = 3;        // a ring does not end where it starts; at its end
inline constexpr int RINGERROR_NO_LENGTH = 4;   // a ring without length; at its first point
// Checks the rings of in and appends one record per error found to errors (its area: the rectangle of
// the ring, or of both rings for kind 2). out is emptied and receives the outline mended: a ring that
// crosses itself is split at its crossings into simple closed rings of lines, a ring without length is
// dropped, every other ring is copied as it is; each keeps the attribute word of the ring it came from.
// changed is set to 1 when out differs from in, else 0. Returns the number of records appended.
SHAPEMERGE_API int CheckRingErrors(CArray<tagERRORSTATUS, tagERRORSTATUS&>& errors, CRingArray& out, CRingArray& in,
                                   int& changed);
