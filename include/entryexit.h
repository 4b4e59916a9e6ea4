// Lead-in and lead-out figures of cut paths, the start point of their contours, the running sense of
// their rings, and the library's one tool direction.
//
// A cut path does not start a closed contour on the contour itself: a lead-in figure runs up to the
// contour's start and a lead-out figure leaves from its end. The contour's start may first be moved to a
// suitable corner, or to the middle of its longest figure. Every lead is trimmed where it crosses a ring.
#pragma once

#include "3ddpoint.h"
#include "ringarray.h"
#include "toolroute_api.h"

#include <cstddef>
#include <cstdint>

// Lead types: 0 none, 2 or 3 a straight lead, any other value a quarter-circle arc lead.
inline constexpr int LEAD_NONE = 0;
inline constexpr int LEAD_LINE = 2;
inline constexpr int LEAD_LINE_ALT = 3;

// One lead setting of a cut path, 12 bytes, stored in the cut kinds' parameter blocks.
struct tagENTRYEXITPARA {
    int32_t nType; // offset 0: LEAD_*
    float fAngle;  // offset 4: degrees between the lead and the contour's direction at the joint
    float fLength; // offset 8: mm; a straight lead is twice this long, an arc lead exactly this long
};
static_assert(sizeof(tagENTRYEXITPARA) == 12);
static_assert(offsetof(tagENTRYEXITPARA, fAngle) == 4 && offsetof(tagENTRYEXITPARA, fLength) == 8);

// Rebuilds rings so that ring i runs in a chosen sense: with bit 0 of flags[i] set, a ring whose advance
// direction equals direction is reversed; with it clear, a ring whose advance direction differs is reversed.
// Only the first flags.GetSize() rings are kept.
TOOLROUTE_API void SetAdvDrct(CRingArray& rings, CWordArray& flags, int direction);

// Moves the start of every closed ring to its most pronounced corner; open rings and the order stay.
TOOLROUTE_API void MoveStartPointToCorner(CRingArray& rings);

// Appends one lead-in figure per ring to entries (lead-in type not 0) and one lead-out figure per ring to
// exits (lead-out type not 0). With adjustStart non-zero each ring's start is chosen first: the flattest
// convex corner with toCorner set, else (or with toMiddle set when no corner qualifies) the middle of the
// longest figure; a ring for which no start was found gets zero-length lines at its start instead of its
// leads. forward is 1 for an outside cut and 0 for an inside cut: both leads of a closed ring lie on its
// waste side (outside an outermost ring and inside its holes for an outside cut, the other way round for
// an inside cut), in whichever sense it runs; the angle of a straight lead counts from the contour at the
// joint, taken the short way round (so 90 and 270 both mean square to it). With forward 0 the rings run
// reversed for the start choice: the exit setting then builds the lead at the reversed ring's start,
// which goes reversed to exits, and the entry setting the one at its end, to entries. rings receives the
// rings with their chosen starts, in their own running sense.
TOOLROUTE_API void SetEntryExitDatas(CFigureArray& entries, CFigureArray& exits, CRingArray& rings,
                                     int forward, tagENTRYEXITPARA& entry, tagENTRYEXITPARA& exit,
                                     int toCorner, int toMiddle, int adjustStart);

// Resets the tool direction to (1, 0, 0) and the start-line flag to 0, before every laser job.
TOOLROUTE_API void SetInitToolDrct();

// The library's tool direction, read and left by the cut output, and its start-line flag (set once the
// job's start line was written).
TOOLROUTE_API C3DDPoint& ToolDirection();
TOOLROUTE_API int& StartLineFlag();
