// The least values the path kinds lay their lines and holes at, and flatten and step with: one rule for
// each spacing, tolerance and step field, whichever road sets it (a page, a dialog or its further pages, a
// template, a path copied or opened). A value that lays nothing (0, -0, below 0, below PATH_FLOOR_EPS, an
// infinity, or no number) is laid at the field's least value; any other value is laid as it is. The roads
// that take a typed value raise it and say so (or refuse it, naming the field); a path opened keeps its
// stored value and is laid at the least value wherever it is used (output, calculation, preview).
#pragma once

#include <cfloat>

// Below this a spacing lays nothing (mm); compared as the float the field holds.
inline constexpr float PATH_FLOOR_EPS = 0.00001f;

// One spacing field: its name as the user is told it, and the least value it is laid at (mm).
struct tagPATHFLOOR {
    const char* name;
    float least;
};

// Sweep and image line spacings (laser and router sweeps).
inline constexpr tagPATHFLOOR SWEEP_LINE_SPACING_FLOOR{"line spacing", 0.04f};
// The line drill's spacing, where its holes are laid at the spacing.
inline constexpr tagPATHFLOOR LINE_DRILL_SPACING_FLOOR{"drill spacing", 0.1f};
// The region drill's column and row spacings.
inline constexpr tagPATHFLOOR REGION_COLUMN_SPACING_FLOOR{"column spacing", 0.1f};
inline constexpr tagPATHFLOOR REGION_ROW_SPACING_FLOOR{"row spacing", 0.1f};
// Tolerances and steps are floors below which nothing is laid finer: every value below the least one
// (not only one that lays nothing) is laid at it (LaidAtLeast).
// The laser cut's curve tolerance: the chord error its curves are flattened to on output.
inline constexpr tagPATHFLOOR CURVE_TOLERANCE_FLOOR{"curve tolerance", 0.001f};
// The router cut's and the 2.5D cut's step: the chord error their curves are flattened to.
inline constexpr tagPATHFLOOR ROUTER_STEP_FLOOR{"step", 0.001f};
// The laser drill's hole diameter, where each hole is cut as a circle of it: one that lays nothing (no
// number, an infinity, or below PATH_FLOOR_EPS either way) is laid at the least value (LaidHoleDiameter).
inline constexpr tagPATHFLOOR HOLE_DIAMETER_FLOOR{"hole diameter", 0.01f};

// True for a value that lays nothing; a value that is no number, or no finite one, lays nothing too.
inline bool LaysNothing(float spacing) {
    return !(spacing >= PATH_FLOOR_EPS && spacing <= FLT_MAX);
}

// The spacing the field is laid at.
inline float LaidSpacing(float spacing, const tagPATHFLOOR& floor) {
    return LaysNothing(spacing) ? floor.least : spacing;
}

// A tolerance or step as it is laid: below the field's least value, no number or an infinity, at the least
// value.
inline float LaidAtLeast(float value, const tagPATHFLOOR& floor) {
    return value >= floor.least && value <= FLT_MAX ? value : floor.least;
}

// A length or angle that is no finite number (a lead, an overcut, a compensation, a dash, a trailing offset,
// a sweep angle) is laid as none: 0, where the path is laid as without it.
inline float LaidFinite(float value) {
    return value >= -FLT_MAX && value <= FLT_MAX ? value : 0.0f;
}

// The hole diameter as a hole is cut (see HOLE_DIAMETER_FLOOR); a negative one keeps its sign.
inline float LaidHoleDiameter(float diameter) {
    return LaysNothing(diameter) && LaysNothing(-diameter) ? HOLE_DIAMETER_FLOOR.least : diameter;
}

// Raises a spacing that lays nothing to the field's least value; true when it did.
inline bool RaiseToFloor(float& spacing, const tagPATHFLOOR& floor) {
    if (!LaysNothing(spacing))
        return false;
    spacing = floor.least;
    return true;
}

// A slope sweep's slope width (its depth) that lays nothing makes no slope: the sweep is laid plain, as the
// sweep page makes it. The slope flag the sweep is laid with.
inline int LaidSlope(int slopeOn, float width) {
    return slopeOn && !LaysNothing(width) ? slopeOn : 0;
}
