// Light-guide-plate dot patterns: dot centres in rows along lit edges or on circles around lit points,
// the dot size and spacing changing from row to row (circle to circle), and one closed ring per dot.
// The functions keep no state; the settings come from the light-guide-plate wizard.
#pragma once

#include "drect.h"
#include "ringarray.h"
#include "toolroute_api.h"
#include "winport.h"

// Source types.
inline constexpr int LGP_SOURCE_POINTS = 0;
inline constexpr int LGP_SOURCE_EDGES = 1;
// Edge bits (top is the smaller y, as CDRect names it).
inline constexpr int LGP_EDGE_LEFT = 1;
inline constexpr int LGP_EDGE_RIGHT = 2;
inline constexpr int LGP_EDGE_TOP = 4;
inline constexpr int LGP_EDGE_BOTTOM = 8;
// Dot shapes.
inline constexpr int LGP_SHAPE_ELLIPSE = 0;
inline constexpr int LGP_SHAPE_DIAMOND = 1;
inline constexpr int LGP_SHAPE_RECTANGLE = 2;
inline constexpr int LGP_SHAPE_HEXAGON = 3;
// A spacing of this or less would never end a row or a circle: such settings make no dots.
inline constexpr double LGP_MIN_SPACING = 0.00001;
// The arrangement stops once this many dots are placed (a 600 x 400 mm plate at 1 mm holds 240 000),
// and an edge or a point source once it has examined this many places (circles far larger than their
// spacing, rows that the other lit edges take over).
inline constexpr int LGP_MAX_DOTS = 4000000;
inline constexpr long long LGP_MAX_PLACES = 20000000;

// The settings record, passed by value (lengths in mm, percents of the previous value).
struct tahLGPSET {
    int nSourceType = 0;    // LGP_SOURCE_*; any other value gives no dots
    int nEdgeSet = 0;       // bit set of LGP_EDGE_*
    int nPointSet = 0;      // bit set of the 3 x 3 point sources: 1, 2, 4 left column, 16, 32, 64 middle, 256,
                            // 512, 1024 right column, each top, middle, bottom
    int nShape = 0;         // LGP_SHAPE_*; other values give no ring
    int bSizeGrow = 0;      // nonzero: the dot size changes after every row or circle
    int nSizePercent = 100; // factor of that change
    double dWidth = 0;      // initial dot width
    double dHeight = 0;     // initial dot height
    double dMaxWidth = 0;   // the width never grows beyond this
    double dMaxHeight = 0;  // the height never grows beyond this
    int bSpaceChange = 0;   // nonzero: both spacings change after every row or circle
    int nArrangeOption = 0; // kept for the wizard; not read by the arrangement
    int nSpacePercent = 100;
    double dMinSpaceA = 0; // spacing A never falls below this
    double dSpaceA = 0;    // along an edge row, and the radial step between circles
    double dMinSpaceB = 0; // spacing B never falls below this
    double dSpaceB = 0;    // between rows, and the arc spacing along a circle
};

// What an arrangement laid, and why it laid nothing or stopped short.
inline constexpr int LGP_LAID_WHOLE = 0;       // the plate is covered (nDots may still be 0: see nEmpty)
inline constexpr int LGP_LAID_DOT_LIMIT = 1;   // more dots than the dot limit: nNeeded counts them all
inline constexpr int LGP_LAID_PLACE_LIMIT = 2; // a source examined its most places: nNeeded is a least count
// Why settings place no dot.
inline constexpr int LGP_EMPTY_NONE = 0;    // dots were placed
inline constexpr int LGP_EMPTY_SOURCE = 1;  // no light source chosen
inline constexpr int LGP_EMPTY_SPACING = 2; // a spacing (or its minimum when shrinking) not above LGP_MIN_SPACING
inline constexpr int LGP_EMPTY_SIZE = 3;    // a dot size (or its maximum, or a growth percent) of no size
inline constexpr int LGP_EMPTY_SHAPE = 4;   // a dot shape that gives no ring
inline constexpr int LGP_EMPTY_PLATE = 5;   // no dot fits the plate
struct tagLGPLAID {
    long long nDots = 0;   // dots placed
    long long nNeeded = 0; // dots the settings place: nDots, or more when a limit stopped the arrangement
    int nStop = LGP_LAID_WHOLE;
    int nEmpty = LGP_EMPTY_NONE;
    long long nLimit = 0; // the limit that stopped it
    bool Whole() const { return nStop == LGP_LAID_WHOLE && nEmpty == LGP_EMPTY_NONE; }
};
// The limits an arrangement keeps; tests pass smaller ones.
struct tagLGPLIMITS {
    long long nMaxDots = LGP_MAX_DOTS;
    long long nMaxPlaces = LGP_MAX_PLACES;
};

// Appends one ring per dot of the pattern in rect, only when the pattern is whole: settings that place no
// dot, or a pattern a limit stops before the plate is covered, append nothing and say so in the answer.
// Settings whose spacing could reach LGP_MIN_SPACING or less, or is not a finite number, place no dot; so
// do dot sizes that are not finite positive numbers (with growth, also the maximum sizes and a percent of
// 0 or less).
TOOLROUTE_API tagLGPLAID GetLastLGPRing(CRingArray& rings, tahLGPSET set, CDRect& rect,
                                        const tagLGPLIMITS& limits = {});
// Dots of one lit edge (LGP_EDGE_*) or one point source (its bit), appended to centres and sizes
// (x = width, y = height, at the centre's index). Once centres holds the limit's dots no more are added and
// the rest are only counted into laid; a source stopped at its place limit says so in laid.
TOOLROUTE_API void GetEdgeArrange(CDPointArray& centres, CDPointArray& sizes, CDRect& rect, int edge, tahLGPSET set,
                                  tagLGPLAID* laid = nullptr, const tagLGPLIMITS& limits = {});
TOOLROUTE_API void GetPtArrange(CDPointArray& centres, CDPointArray& sizes, CDRect& rect, int source, tahLGPSET set,
                                tagLGPLAID* laid = nullptr, const tagLGPLIMITS& limits = {});
// One ring of the set's shape per dot.
TOOLROUTE_API void GetLastLGPRingFromPt(CRingArray& rings, CDPointArray& centres, CDPointArray& sizes, tahLGPSET set);
// The user's message for an arrangement that is not whole ("" for a whole one).
TOOLROUTE_API CString LGPLaidMessage(const tagLGPLAID& laid);
