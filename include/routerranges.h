// The ranges of the router paths' fields and of the tool library's tools: what a page takes typed, and what
// a stored value must lie within for the path to be calculated and cut.
//
// A page takes a value from 0 up to the field's most and refuses any other with the range message, naming
// the field. A stored value (a drawing, a template, a settings record
// written by another program or an earlier version) is read by the rule of pathfloors.h where that names
// the field (a length or angle of no finite number laid as none, a step or spacing at its least value);
// otherwise a value of no finite number, or one whose size is past the field's most, is no value any
// calculation can take: the path is not calculated and is named as lacking it, so no job cuts it. A stored
// length below 0 that the calculation takes is kept as stored (earlier pages took it typed); a tool's size
// or angle below 0 is no tool's, and is refused too.
#pragma once

#include "winport.h"

#include <cmath>

// One field: its name as the user is told it, its unit and its most (in the unit); signed: a stored value
// below 0 is taken (down to minus the most), else it is none the calculation can take (a tool's size).
struct tagROUTERRANGE {
    const char* name;
    const char* unit;
    double most;
    bool bSigned = true;
};

// The longest length a router field takes, mm: far past any machine's table, far inside what the offset
// library works with (its grid of 0.0001 mm reaches 4.6e14 mm).
inline constexpr double ROUTER_LENGTH_MOST = 10000.0;
// The largest size of a tool of the tool library (its widths and its radius), mm.
inline constexpr double TOOL_SIZE_MOST = 1000.0;
// The largest angle of a cone tool's flank to its axis, degrees.
inline constexpr double TOOL_ANGLE_MOST = 90.0;
// The fastest feed a router path takes, mm/s (600 m/min): far past any machine's, far inside what the text
// output states (an F word of a few digits) and the working time it sums.
inline constexpr double ROUTER_FEED_MOST = 10000.0;
// The most passes a layered depth is cut in: past it the depth per pass is refused, named with the count.
inline constexpr double ROUTER_PASSES_MOST = 10000.0;
// The most points one hole's pattern of a router drill holds: the count a drawing keeps it in, a signed
// 32-bit word (a few hundred for ordinary holes). Below it the pattern is bounded by the machine's memory
// (CMachineDrillPointPath::PatternHeld); a larger hole against a narrow tool is refused, named with the
// count.
inline constexpr double MACHINE_DRILL_PATTERN_COUNT_MOST = 2147483647.0; // 2^31 - 1
// A router path's job (a drill's holes times the points of a hole, a sweep's or a carve's points, times the
// passes) is bounded by what holds it: the lines a file's length counts (a signed 64-bit count of bytes, at
// the fewest bytes a line takes) and the bytes free where the job is written, each refused before the job is
// worked out, named with its field, the count and the bytes.
inline constexpr double ROUTER_JOB_FILE_BYTES_MOST = 9223372036854775807.0; // 2^63 - 1
// The fewest bytes a text line of a point takes: "PD0,0;" and CR LF.
inline constexpr double ROUTER_JOB_LINE_BYTES_LEAST = 8.0;

inline constexpr tagROUTERRANGE ROUTER_DEPTH_RANGE{"depth", "mm", ROUTER_LENGTH_MOST};
inline constexpr tagROUTERRANGE ROUTER_FEED_RANGE{"feed speed", "mm/s", ROUTER_FEED_MOST};
inline constexpr tagROUTERRANGE ROUTER_DEPTH_PARA_RANGE{"depth parameter", "mm", ROUTER_LENGTH_MOST};
inline constexpr tagROUTERRANGE ROUTER_PASS_DEPTH_RANGE{"depth per pass", "mm", ROUTER_LENGTH_MOST};
inline constexpr tagROUTERRANGE ROUTER_LEAD_IN_RANGE{"lead-in length", "mm", ROUTER_LENGTH_MOST};
inline constexpr tagROUTERRANGE ROUTER_LEAD_OUT_RANGE{"lead-out length", "mm", ROUTER_LENGTH_MOST};
inline constexpr tagROUTERRANGE ROUTER_OVERLAP_RANGE{"overlap", "mm", ROUTER_LENGTH_MOST};
inline constexpr tagROUTERRANGE ROUTER_HOLE_DIAMETER_RANGE{"hole diameter", "mm", ROUTER_LENGTH_MOST};
inline constexpr tagROUTERRANGE TOOL_WIDTH_RANGE{"tool width", "mm", TOOL_SIZE_MOST, false};
inline constexpr tagROUTERRANGE TOOL_TIP_WIDTH_RANGE{"tool tip width", "mm", TOOL_SIZE_MOST, false};
inline constexpr tagROUTERRANGE TOOL_RADIUS_RANGE{"tool radius", "mm", TOOL_SIZE_MOST, false};
inline constexpr tagROUTERRANGE TOOL_ANGLE_RANGE{"tool angle", "degrees", TOOL_ANGLE_MOST, false};

// True for a stored value a calculation can take: a finite number whose size is not past the field's most.
inline bool InStoredRange(double value, const tagROUTERRANGE& range) {
    return std::fabs(value) <= range.most && (range.bSigned || value >= 0);
}

// Why a stored value is none a calculation can take, naming the field; empty when it is one.
inline CString StoredRangeMissing(double value, const tagROUTERRANGE& range) {
    CString why;
    if (InStoredRange(value, range))
        return why;
    if (!std::isfinite(value))
        why.Format("its %s is no number", range.name);
    else if (value < 0 && !range.bSigned)
        why.Format("its %s of %g %s is below 0, which the field does not take", range.name, value,
                   range.unit);
    else
        why.Format("its %s of %g %s is past the %g %s the field takes", range.name, value, range.unit,
                   range.most, range.unit);
    return why;
}
