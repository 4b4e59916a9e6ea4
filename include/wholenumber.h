// A real number made whole: every conversion of a float or double to an integer type in the system's own
// sources goes through one of these, each saying its rule by its name, for the fraction and for what lies
// outside the integer's range, NaN and both infinities included. A bare cast of a value outside the range
// is undefined (on x86 it gives the type's lowest value, a word the reader never meant), and the values
// that reach these conversions come from files, devices and pages as well as from arithmetic.
//
// The fraction (WholeFraction):
// - WHOLE_TRUNCATE drops it, toward zero (what a cast does);
// - WHOLE_ROUND rounds a half away from zero (std::round);
// - WHOLE_FLOOR takes the whole number at or below, WHOLE_CEIL the one at or above.
// A "+ 0.5 then truncate" that a record or a job has always been written with stays so (its bytes are kept):
// the caller adds the half and passes WHOLE_TRUNCATE, which says what the word has always held.
//
// Past the range, three rules, each a function of its own:
// - WholeWithin: laid at the nearest end of [lo, hi] (the type's whole range by default), NaN giving the
//   value the caller names. Only where the end means the same to the reader as the value did: a count that
//   cannot be more, a pixel off the screen, a speed limited by the word anyway.
// - WholeFits / WholeIfFits: refused: false (nothing) where the value is NaN, infinite or outside [lo, hi]
//   after the rule; the caller then tells the user or refuses the job, naming the field.
// - DecimalWord's results (decimalword.h) are doubles holding whole numbers; they are made whole here too.
//
// The limits are compared in the floating type itself: 2^digits is exact in every float and double, so a
// value is inside an integer type's range exactly when it lies in [-2^digits, 2^digits) (signed) or
// [0, 2^digits) (unsigned) after its rule.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

enum WholeFraction { WHOLE_TRUNCATE, WHOLE_ROUND, WHOLE_FLOOR, WHOLE_CEIL };

namespace wholenumber {

template <typename F> F Rounded(F v, WholeFraction rule) {
    switch (rule) {
    case WHOLE_ROUND:
        return std::round(v);
    case WHOLE_FLOOR:
        return std::floor(v);
    case WHOLE_CEIL:
        return std::ceil(v);
    case WHOLE_TRUNCATE:
    default:
        return std::trunc(v);
    }
}

// The integer type's limits as values of the floating type: [lowest, above) holds exactly the whole
// numbers that the integer type holds.
template <typename I, typename F> F Above() {
    return std::ldexp(F(1), std::numeric_limits<I>::digits);
}
template <typename I, typename F> F Lowest() {
    return std::is_signed_v<I> ? -std::ldexp(F(1), std::numeric_limits<I>::digits) : F(0);
}

// A whole floating value r (finite) within I's range, for the one cast of this file.
template <typename I, typename F> I Cast(F r) {
    return static_cast<I>(r);
}

template <typename I, typename F> constexpr void Checks() {
    static_assert(std::is_integral_v<I> && !std::is_same_v<I, bool>, "an integer type");
    static_assert(std::is_floating_point_v<F>, "a float or a double");
}

} // namespace wholenumber

// v made whole by its rule and laid at the nearest end of [lo, hi]; NaN gives ifNaN.
template <typename I, typename F> I WholeWithin(F v, WholeFraction rule, I lo, I hi, I ifNaN) {
    wholenumber::Checks<I, F>();
    if (std::isnan(v))
        return ifNaN;
    const F r = wholenumber::Rounded(v, rule);
    if (!(r < wholenumber::Above<I, F>()))
        return hi;
    if (r < wholenumber::Lowest<I, F>())
        return lo;
    const I whole = wholenumber::Cast<I>(r);
    return whole < lo ? lo : (whole > hi ? hi : whole);
}

// v made whole by its rule and laid at the nearest end of I's own range; NaN gives ifNaN.
template <typename I, typename F> I WholeWithin(F v, WholeFraction rule, I ifNaN) {
    return WholeWithin<I>(v, rule, std::numeric_limits<I>::lowest(), std::numeric_limits<I>::max(), ifNaN);
}

// v made whole by its rule into out, where it lies within [lo, hi]; false, out unchanged, where it is NaN,
// infinite or outside.
template <typename I, typename F> bool WholeFits(F v, WholeFraction rule, I lo, I hi, I& out) {
    wholenumber::Checks<I, F>();
    if (!std::isfinite(v))
        return false;
    const F r = wholenumber::Rounded(v, rule);
    if (!(r < wholenumber::Above<I, F>()) || r < wholenumber::Lowest<I, F>())
        return false;
    const I whole = wholenumber::Cast<I>(r);
    if (whole < lo || whole > hi)
        return false;
    out = whole;
    return true;
}

template <typename I, typename F> bool WholeFits(F v, WholeFraction rule, I& out) {
    return WholeFits<I>(v, rule, std::numeric_limits<I>::lowest(), std::numeric_limits<I>::max(), out);
}

// The same refusal as a value: nothing where v is NaN, infinite or outside I's range after its rule.
template <typename I, typename F> std::optional<I> WholeIfFits(F v, WholeFraction rule) {
    I out{};
    if (!WholeFits<I>(v, rule, out))
        return std::nullopt;
    return out;
}
