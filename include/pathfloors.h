// The least values the path kinds lay their lines and holes at: one rule for each spacing field,
// whichever road sets it (a page, a dialog or its further pages, a template, a path copied or opened).
// A spacing that lays nothing (0, -0, below 0, below PATH_FLOOR_EPS, or no number) is laid at the field's
// least value; any other spacing is laid as it is. The roads that take a typed value raise it and say so
// (or refuse it, naming the field); a path opened keeps its stored value and is laid at the least value.
#pragma once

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

// True for a spacing that lays nothing; a value that is no number lays nothing too.
inline bool LaysNothing(float spacing) {
    return !(spacing >= PATH_FLOOR_EPS);
}

// The spacing the field is laid at.
inline float LaidSpacing(float spacing, const tagPATHFLOOR& floor) {
    return LaysNothing(spacing) ? floor.least : spacing;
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
