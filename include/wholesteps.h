// Whole steps between two edges: how many steps of a length lie in the span from one edge to another, for
// every edge a drawing can have: typed, read from a file, moved by a dialog's float, dragged, stretched to
// a typed size, converted on import.
//
// Spans and steps are given as pairs of edges, `from` and `to`, a typed length (a gap, a spacing) as the
// pair from 0; each edge says the kind it is held in (tagHELD, decimalword.h), so a spacing typed into a
// float field and passed as the float is that float's decimal (32.651f is 32.651). Near a whole count each
// pair is read by one rule, as the difference of its edges' decimals: 946.45 - 940.45 is 6, where the
// binary difference is a hair less, and a gap of 0.1f is 0.1. No edge is taken for a float by its bits:
// an edge made by an edit is a double whose decimals are what was typed (a shape moved to a typed -29.11
// has its edges at -29.11 and -9.11), and an edge worked out in binary from others (a shape scaled about
// its middle) is read to its 15 digits, whose last-place errors the reach below takes up.
// The count is taken on those readings, and the next count is taken where the span reaches it within
// rounding: short of it by no more than a few units in the last place of the edges (and, for a number
// read to 15 digits, the distance of that reading), plus any rounding the caller knows its span to carry
// (a length summed from curves), plus WHOLESTEPS_REACH. The last places of the edges where they are now
// say nothing of where they have been: a 1.2 mm rectangle drawn between corners at x = 940.45 and moved
// to 0.01 keeps the rounding of 940.45, its width 7e-14 short, where its edges' last places near the
// origin allow 5e-15; so does a shape imported with a scale or moved out and back. That rounding is a few
// units in the last place of the farthest place the edges have been, 1e-10 mm at 1e6 mm, times the copies
// that step by such a size; WHOLESTEPS_REACH lies far above it and far below the last digit a length is
// typed with, so a span a typed digit short of the next count (1e-6 mm for six decimals) stays short.
// Pulses of a span (WholeStepsTimes) are counted on the same readings, within PULSES_REACH. Every reach,
// with the rounding of the edges it adds to, is held to REACH_SHARE of the unit it counts (a step, a pulse,
// a line spacing), so no reach lets a count through at units as fine as itself.
#pragma once

#include "decimalword.h"
#include "realequal.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

// A span from one edge to another; a length as {0, length}.
struct tagEDGESPAN {
    tagHELD from, to;
};

// How far a span may fall short of the next whole count and still reach it beyond the last places of its
// edges where they are now, in mm: two units of the eighth decimal, fifty times below a unit of the sixth,
// the finest a length is typed with. A double holds a place of 1e6 mm to the eighth decimal; a few
// operations there leave a few units of 1.2e-10 mm. One reach for the whole span: the rounding a
// selection's edges carry is multiplied by the count of copies that step by it (a few units of 2e-13 mm a
// copy at places to 2 m, of 1.2e-10 mm at 1e6 mm), which stays within it for the copies of a page.
inline constexpr double WHOLESTEPS_REACH = 2e-8;

// The same reach for pulses: a span's whole pulses, and a coordinate on a half pulse. Pulses of an axis
// lie at the decimals of its ratio, not of a typed length: a travel given to 0.00001 mm over 3000 pulses
// puts a half pulse 5e-9 mm past a typed 0.02, which counts the pulse below. The reach stays below such
// steps of the ratios the controllers take, and above the rounding a single coordinate carries from
// places to 1e6 mm (a pulse is never counted by copies): half a unit of the ninth decimal.
inline constexpr double PULSES_REACH = 5e-10;

// The largest share of the unit a count takes (a step, a pulse, a line spacing) that a reach may span: a
// span short of the next count by more than a hundredth of that unit never reaches it, whatever the
// reaches above and the rounding of its edges allow. Where the unit is a few millimetres or a pulse of a
// controller's ratio, the reaches lie far below it; a unit as fine as the reaches themselves (a profile
// of 1e9 pulses a millimetre, a step of a few nanometres) is counted on the digits alone, and 0 or -0
// counts 0.
inline constexpr double REACH_SHARE = 0.01;

// The reach a count of units of `unit` mm takes: `reach`, at most REACH_SHARE of the unit.
inline double ReachOfUnit(double reach, double unit) {
    return std::fmin(reach, REACH_SHARE * std::fabs(unit));
}

namespace wholesteps_detail {

// Units in an edge's last place that an edge worked out in a few operations, and the sums here, carry.
inline constexpr double kLastPlaces = 8;
// A quotient farther than this share of the terms' magnitudes from a whole count lies on the same side
// of it under every reading: a float's error is below 2^-24 of its value.
inline constexpr double kFar = 1e-6;
// Pairs of a span or a step at most.
inline constexpr int kMaxPairs = 8;

// Significant digits of digits x 10^e (trailing zeros dropped); 0 for 0.
inline int DigitsOf(decimalword_detail::Wide digits) {
    if (digits < 0)
        digits = -digits;
    while (digits != 0 && digits % 10 == 0)
        digits /= 10;
    int n = 0;
    for (; digits != 0; digits /= 10)
        ++n;
    return n;
}

// One pair's reading: the decimal terms it adds (one or two), its value in binary and how far that value
// may lie from the number the pair stands for.
struct Reading {
    tagHELD terms[2];
    int count = 0;
    double value = 0, slack = 0;
};

// The difference of the edges' decimals, each read by its kind; a double's reading is its value to 15
// digits, whose distance from the value adds to the slack.
inline Reading Read(const tagEDGESPAN& s) {
    Reading r;
    r.slack = kLastPlaces * DBL_EPSILON * (std::fabs(s.from.dValue) + std::fabs(s.to.dValue));
    r.terms[r.count++] = s.to;
    if (!IsExactZero(s.from.dValue))
        r.terms[r.count++] = -s.from;
    const double to = DecimalValue(s.to), from = DecimalValue(s.from);
    r.value = to - from;
    if (!s.to.bFloat)
        r.slack += std::fabs(s.to.dValue - to);
    if (!s.from.bFloat)
        r.slack += std::fabs(s.from.dValue - from);
    return r;
}

} // namespace wholesteps_detail

// The whole number of steps (the step pairs' sum) in the span (the span pairs' sum), towards minus
// infinity: copies of a selection with their gaps in a page, (space + gap) / (size + gap), as
// {{from, to}, {0, gap}} over {{selFrom, selTo}, {0, gap}}; hole columns as {{left, right}} over
// {{0, spacing}}. `rounding` is what the span may carry beyond its edges' last places (a contour's summed
// length). A step summing to 0, or edges that are not finite, give a quotient that is not finite; callers
// check it. More than 8 pairs on a side are counted on their binary sums.
inline double WholeSteps(std::initializer_list<tagEDGESPAN> span, std::initializer_list<tagEDGESPAN> step,
                         double rounding = 0) {
    using namespace wholesteps_detail;
    double top = 0, bottom = 0, size = 0, stepSize = 0;
    for (const tagEDGESPAN& s : span) {
        top += s.to.dValue - s.from.dValue;
        size += std::fabs(s.from.dValue) + std::fabs(s.to.dValue);
    }
    for (const tagEDGESPAN& s : step) {
        bottom += s.to.dValue - s.from.dValue;
        stepSize += std::fabs(s.from.dValue) + std::fabs(s.to.dValue);
    }
    rounding = std::fabs(rounding);
    const double estimate = top / bottom;
    if (!std::isfinite(estimate) || !std::isfinite(rounding) || std::fabs(estimate) >= DECIMAL_PLAIN_FROM)
        return std::isfinite(estimate) ? std::floor(estimate) : estimate;
    // Far from a whole count every reading gives the binary one.
    const double nearest = std::round(estimate);
    if (std::fabs(nearest * bottom - top) >
            kFar * (size + std::fabs(nearest) * stepSize) + 2 * (rounding + WHOLESTEPS_REACH) ||
        span.size() > (size_t)kMaxPairs || step.size() > (size_t)kMaxPairs)
        return std::floor(estimate);

    Reading spanReads[kMaxPairs], stepReads[kMaxPairs];
    tagHELD num[2 * kMaxPairs], den[2 * kMaxPairs];
    int numCount = 0, denCount = 0, spanCount = 0, stepCount = 0;
    for (const tagEDGESPAN& s : span) {
        const Reading& r = spanReads[spanCount++] = Read(s);
        for (int k = 0; k < r.count; ++k)
            num[numCount++] = r.terms[k];
    }
    for (const tagEDGESPAN& s : step) {
        const Reading& r = stepReads[stepCount++] = Read(s);
        for (int k = 0; k < r.count; ++k)
            den[denCount++] = r.terms[k];
    }
    const double n = DecimalSumRatio(num, numCount, den, denCount, DECIMAL_FLOOR);
    if (!std::isfinite(n) || std::fabs(n) >= DECIMAL_PLAIN_FROM)
        return n;
    // The next count where the span falls short of it, along the step's sign, by no more than rounding.
    const double next = n + 1;
    double value = 0, per = 0, slack = rounding + WHOLESTEPS_REACH;
    for (int i = 0; i < spanCount; ++i) {
        value += spanReads[i].value;
        slack += spanReads[i].slack;
    }
    for (int i = 0; i < stepCount; ++i) {
        per += stepReads[i].value;
        slack += std::fabs(next) * stepReads[i].slack;
    }
    return (next * per - value) * (per > 0 ? 1 : -1) <= ReachOfUnit(slack, per) ? next : n;
}

// The whole number of steps of per / times (a pulse of an axis that makes `times` pulses in `per` mm) in
// the span, towards minus infinity: the pulses of a line between a picture's edges. The span is read as
// WholeSteps reads a pair, the count taken on its decimals by the two numbers' decimals, and the next
// count taken where the span reaches it within the same slack and PULSES_REACH. A quotient that is not
// finite (per 0) is returned as it is; no pulses (times 0) count 0.
inline double WholeStepsTimes(const tagEDGESPAN& span, tagHELD heldTimes, tagHELD heldPer) {
    using namespace wholesteps_detail;
    const double times = heldTimes.dValue, per = heldPer.dValue;
    const double estimate = (span.to.dValue - span.from.dValue) * times / per;
    if (!std::isfinite(estimate) || std::fabs(estimate) >= DECIMAL_PLAIN_FROM)
        return std::isfinite(estimate) ? std::floor(estimate) : estimate;
    const double scale = std::fabs(times / per);
    if (!(scale > 0) || !std::isfinite(scale)) // no pulses, or none worth a length
        return std::floor(estimate);
    const double nearest = std::round(estimate);
    if (std::fabs(nearest - estimate) >
        kFar * ((std::fabs(span.from.dValue) + std::fabs(span.to.dValue)) * scale + std::fabs(nearest)) +
            2 * PULSES_REACH * scale)
        return std::floor(estimate);
    const Reading r = Read(span);
    const double n = DecimalSumTimes(r.terms, r.count, heldTimes, heldPer, DECIMAL_FLOOR);
    if (!std::isfinite(n) || std::fabs(n) >= DECIMAL_PLAIN_FROM)
        return n;
    // The span the next count takes, in mm, worked out in binary within a few units of its last place.
    const double next = n + 1, needed = next * (per / times);
    const double slack = r.slack + PULSES_REACH + kLastPlaces * DBL_EPSILON * std::fabs(needed);
    return (needed - r.value) * (per / times > 0 ? 1 : -1) <= ReachOfUnit(slack, per / times) ? next : n;
}

// Line spacings in an extent rounded half up: the rows and pixels of a picture of that extent, which its
// conversion makes and its output counts alike. The binary quotient of the extent and the stored spacing
// decides, as it always has (a single-precision spacing of 0.1 leaves 0.35 mm at 3 rows); an extent that
// lies within PULSES_REACH below a half counts as the half: one moved in from far keeps the rounding of
// the far place, a hair below the half it was typed on (0.375 mm at 0.25 is 2 rows wherever it has been).
// A quotient that is not finite, or a spacing not above 0, gives the binary one.
inline double RoundedSpacings(double extent, double spacing) {
    const double n = std::floor(extent / spacing + 0.5);
    if (!std::isfinite(n) || !(spacing > 0) || n >= DECIMAL_PLAIN_FROM)
        return n;
    const double half = (n + 0.5) * spacing;
    const double reach =
        ReachOfUnit(PULSES_REACH + wholesteps_detail::kLastPlaces * DBL_EPSILON * half, spacing);
    return half > extent && half - extent <= reach ? n + 1 : n;
}
