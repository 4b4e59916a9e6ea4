// Rounding of the corners of figure chains, so that a tool does not stop and turn on the spot.
#pragma once

#include "figurearray.h"
#include "geomshape_api.h"

// How GetRoundAngle reads its value.
inline constexpr int ROUND_RADIUS = 0;   // the arc's radius
inline constexpr int ROUND_DISTANCE = 1; // the distance from the corner to the arc along the bisector
inline constexpr int ROUND_PERCENT = 2;  // the radius in percent of the shorter line

// Corner classes of RoundAngle, by the angle the two arms enclose.
inline constexpr int ROUND_SHARP = 1;  // below 75 degrees
inline constexpr int ROUND_RIGHT = 2;  // 75 to 105 degrees
inline constexpr int ROUND_OBTUSE = 4; // above 105 degrees

// Rounds the corner where the line first ends and the line second starts by a circular arc (a FIG_EARC
// running from first's new end to second's new start). 1 when the arc was made; 0 and nothing changed for
// a mode other than the three above, a value that is not a positive number, arms shorter than GEOM_EPS,
// arms that run on straight or fold back onto each other, and (radius mode) arms shorter than the radius.
GEOMSHAPE_API int GetRoundAngle(tagFIGURE& first, tagFIGURE& second, tagFIGURE& arc, int mode, double value);
// Appends the chain in to out with its corners rounded: corners of two lines in the given classes by an arc
// at the given distance from the corner, other corners by a Bezier that cuts value off each figure (at most
// half of it). In a closed chain only right turns are rounded when turn is non-zero, only left turns when
// it is 0. A value that is not a positive number rounds nothing. Returns 1.
GEOMSHAPE_API int RoundAngle(CFigureArray& out, CFigureArray& in, int classes, double value, int turn);
