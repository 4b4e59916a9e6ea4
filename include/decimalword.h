// A decimal to its word: the integer a record, a controller word or a field stores for a number the
// user typed or a file holds (tenths of a mm/s, hundredths of a millimetre, tenths of a percent, pulses),
// worked out on the number's decimal digits, not on its binary approximation.
//
// Lengths, speeds and powers are held in floats and doubles, which hold most decimals only nearly: 38.1 in
// a float is 38.0999985, 0.29 in a double 0.28999999999999998. Multiplied and truncated in binary they
// give 380 and 28 where the number stands for 381 and 29, and a word read back, shown and stored again
// loses one more step at every save. So the number is first read back as the decimal it stands for:
// - a whole number below 2^53 is itself;
// - a float, or a double holding exactly a float's value (a float field widened on its way here): the
//   shortest decimal that reads back as that float (38.1 for 38.0999985);
// - any other double: its value to DECIMAL_DOUBLE_DIGITS significant digits (every decimal of up to 15
//   digits reads back so, and the last-bit errors of a unit conversion such as 0.3 x 50 / 3 fall away).
// That decimal is then scaled, x times / per (the factors read as decimals the same way), and the field's
// rule applies to the exact quotient: DECIMAL_TRUNCATE drops the fraction (toward zero), DECIMAL_ROUND
// rounds half away from zero, DECIMAL_ROUND_UP and DECIMAL_FLOOR below. Only a quotient within
// DECIMAL_BOUNDARY of the rule's boundary is worked out in integers (128 bits); anywhere else the binary
// quotient lies on the same side, and plain arithmetic gives the same word at the cost of a multiply.
// The result is a double holding a whole number, so that each caller keeps its own limits and casts. A
// value that is not finite is returned as it is; a magnitude from DECIMAL_PLAIN_FROM on, where a double
// holds no fraction worth keeping, is scaled in plain double arithmetic.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

// DECIMAL_ROUND_UP rounds a half toward plus infinity (floor(x + 0.5)); it differs from DECIMAL_ROUND only
// on negative halves. DECIMAL_FLOOR takes the whole number at or below.
enum DecimalRule { DECIMAL_TRUNCATE, DECIMAL_ROUND, DECIMAL_ROUND_UP, DECIMAL_FLOOR };

inline constexpr int DECIMAL_DOUBLE_DIGITS = 15;
inline constexpr double DECIMAL_PLAIN_FROM = 1e15;
// Relative distance from a boundary within which the quotient is worked out in integers.
inline constexpr double DECIMAL_BOUNDARY = 1e-6;

// value = nDigits x 10^nExponent
struct tagDECIMAL {
    int64_t nDigits;
    int nExponent;
};

namespace decimalword_detail {

__extension__ typedef __int128 Wide;

// Reads "d.ddde[+-]x" (what to_chars writes in scientific form) into digits and exponent.
inline bool ParseScientific(const char* first, const char* last, tagDECIMAL& out) {
    bool negative = false;
    if (first < last && *first == '-') {
        negative = true;
        ++first;
    }
    int64_t digits = 0;
    int fraction = 0;
    bool point = false;
    for (; first < last && *first != 'e'; ++first) {
        if (*first == '.') {
            point = true;
            continue;
        }
        digits = digits * 10 + (*first - '0');
        if (point)
            ++fraction;
    }
    int exponent = 0;
    if (first < last) {
        ++first;
        if (first < last && *first == '+')
            ++first;
        if (std::from_chars(first, last, exponent).ec != std::errc())
            return false;
    }
    while (digits != 0 && digits % 10 == 0) {
        digits /= 10;
        --fraction;
    }
    out.nDigits = negative ? -digits : digits;
    out.nExponent = digits == 0 ? 0 : exponent - fraction;
    return true;
}

inline double Plain(double x, DecimalRule rule) {
    switch (rule) {
    case DECIMAL_TRUNCATE:
        return std::trunc(x);
    case DECIMAL_ROUND:
        return std::round(x);
    case DECIMAL_ROUND_UP:
        return std::floor(x + 0.5);
    case DECIMAL_FLOOR:
        break;
    }
    return std::floor(x);
}

inline Wide Pow10(int n) {
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// M x 10^E / den under the rule (|M| below 10^34, den not 0 and below 10^17); `estimate` is the same in
// double arithmetic, within 1e-14 of it.
inline double Quotient(Wide M, int E, int64_t den, double estimate, DecimalRule rule) {
    const double magnitude = std::fabs(estimate);
    if (magnitude < 0.25) // truncated and rounded alike; also keeps 10^-E below the wide range
        return rule == DECIMAL_FLOOR && (M < 0) != (den < 0) && M != 0 ? -1.0 : 0.0;
    if (magnitude >= DECIMAL_PLAIN_FROM)
        return Plain(estimate, rule);
    Wide N = M, D = den;
    if (E >= 0)
        N *= Pow10(E); // |N| stays below 1e15 x den x 4
    else
        D *= Pow10(-E); // D <= 4 |M| since the quotient is at least 0.25
    Wide q = N / D;
    const Wide r = N % D;
    const Wide twice = 2 * (r < 0 ? -r : r), whole = D < 0 ? -D : D;
    const bool negative = (N < 0) != (D < 0);
    if (rule == DECIMAL_ROUND && twice >= whole)
        q += negative ? -1 : 1;
    else if (rule == DECIMAL_ROUND_UP && (negative ? twice > whole : twice >= whole))
        q += negative ? -1 : 1;
    else if (rule == DECIMAL_FLOOR && negative && r != 0)
        q -= 1;
    return (double)q;
}

} // namespace decimalword_detail

// The decimal a held number stands for (see the top of this file); false for a value that is not finite.
inline bool DecimalOf(double value, tagDECIMAL& out) {
    if (!std::isfinite(value))
        return false;
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        out.nDigits = (int64_t)value;
        out.nExponent = 0;
        return true;
    }
    char text[64];
    std::to_chars_result end;
    const float single = (float)value;
    if (std::isfinite(single) && (double)single == value)
        end = std::to_chars(text, text + sizeof text, single, std::chars_format::scientific);
    else
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                            DECIMAL_DOUBLE_DIGITS - 1);
    return end.ec == std::errc() && decimalword_detail::ParseScientific(text, end.ptr, out);
}

// value x times / per on the decimals the three stand for, under the rule (per not 0): a length by a
// device's pulses per lead, a speed by a unit's factor. Integer factors below 2^53 are themselves.
inline double DecimalRatio(double value, double times, double per, DecimalRule rule) {
    const double estimate = value * times / per;
    // Away from the rule's boundaries (whole numbers for truncation, halves for rounding) the binary
    // quotient lies on the same side as the exact one: a float's error is below 2^-24 of it, a double's
    // (to 15 digits) below 10^-14. Only a quotient within DECIMAL_BOUNDARY of a boundary is worked out.
    const double offset = rule == DECIMAL_TRUNCATE || rule == DECIMAL_FLOOR ? 0.0 : 0.5;
    const double from = std::fabs(estimate) - offset;
    if (std::fabs(from - std::round(from)) > DECIMAL_BOUNDARY * std::fabs(estimate) &&
        std::fabs(estimate) < DECIMAL_PLAIN_FROM)
        return decimalword_detail::Plain(estimate, rule);
    tagDECIMAL a, b, c;
    if (!DecimalOf(value, a) || !DecimalOf(times, b) || !DecimalOf(per, c) || c.nDigits == 0)
        return estimate;
    return decimalword_detail::Quotient((decimalword_detail::Wide)a.nDigits * b.nDigits,
                                        a.nExponent + b.nExponent - c.nExponent, c.nDigits, estimate, rule);
}

// value x num / den for whole num and den (not 0).
inline double DecimalScaled(double value, int64_t num, int64_t den, DecimalRule rule) {
    return DecimalRatio(value, (double)num, (double)den, rule);
}

// value x 10^decimals (decimals 0 to 15): tenths, hundredths, thousandths of what value counts.
inline double DecimalWord(double value, int decimals, DecimalRule rule) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return DecimalRatio(value, scale, 1.0, rule);
}

// value x factor on the decimals both stand for (a length by pulses per millimetre), under the rule.
inline double DecimalTimes(double value, double factor, DecimalRule rule) {
    return DecimalRatio(value, factor, 1.0, rule);
}
