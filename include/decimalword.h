// A decimal to its word: the integer a record, a controller word or a field stores for a number the
// user typed or a file holds (tenths of a mm/s, hundredths of a millimetre, tenths of a percent, pulses),
// worked out on the number's decimal digits, not on its binary approximation.
//
// Lengths, speeds and powers are held in floats and doubles, which hold most decimals only nearly: 38.1 in
// a float is 38.0999985, 0.29 in a double 0.28999999999999998. Multiplied and truncated in binary they
// give 380 and 28 where the number stands for 381 and 29, and a word read back, shown and stored again
// loses one more step at every save. So the number is first read back as the decimal it stands for, by
// the kind it is held in, which the code holding it says (tagHELD): a float passed as itself is a float,
// a double a double; nothing is guessed from the bits.
// - a whole number below 2^53 is itself;
// - a float (a float field, a float member of a record): the shortest decimal that reads back as that
//   float (38.1f is 38.1, 0.1f 0.1, 5000.3f 5000.3, 32.651f 32.651), whatever its digits;
// - a double: its value to DECIMAL_DOUBLE_DIGITS significant digits, which is the value itself where it
//   is a decimal of that many digits (300059.625, 7.20703125, 12.001953125), and where it is not drops the
//   last-bit errors of a unit conversion such as 0.3 x 50 / 3 or of 0.1 + 0.2. A double that was widened
//   from a float (38.09999847412109375) is no longer a float's decimal; a value carried from a float field
//   is passed as the float, or read where it still is one.
// Each typed number and each factor goes in as its own operand, never a sum, product or quotient already
// worked in binary: a ratio as its numerator and denominator (DecimalRatio), sums as their terms
// (DecimalSumRatio, DecimalSumTimes), since 1000 / 12 pulses per mm or 300 + 0.1f is no longer any
// number's decimal, and a flipped coordinate (height - y) as its two terms.
// That decimal is then scaled, x times / per (the factors read as decimals the same way), and the field's
// rule applies to the exact quotient: DECIMAL_TRUNCATE drops the fraction (toward zero), DECIMAL_ROUND
// rounds half away from zero, DECIMAL_ROUND_UP and DECIMAL_FLOOR below (a ceiling is the negated floor of
// the negated value). Only a quotient within DECIMAL_BOUNDARY of the rule's boundary is worked out in
// integers (128 bits); anywhere else the binary quotient lies on the same side, and plain arithmetic gives
// the same word at the cost of a multiply. The result is a double holding a whole number, so that each caller
// keeps its own limits and casts. A value that is not finite is returned as it is; a magnitude from
// DECIMAL_PLAIN_FROM on, where a double holds no fraction worth keeping, is scaled in plain double
// arithmetic.
#pragma once

#include "wholenumber.h"
#include "realequal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <system_error>
#include <type_traits>

// DECIMAL_ROUND_UP rounds a half toward plus infinity (floor(x + 0.5)); it differs from DECIMAL_ROUND only
// on negative halves. DECIMAL_FLOOR takes the whole number at or below.
enum DecimalRule { DECIMAL_TRUNCATE, DECIMAL_ROUND, DECIMAL_ROUND_UP, DECIMAL_FLOOR };

inline constexpr int DECIMAL_DOUBLE_DIGITS = 15;
inline constexpr double DECIMAL_PLAIN_FROM = 1e15;
// Relative distance from a boundary within which the quotient is worked out in integers.
inline constexpr double DECIMAL_BOUNDARY = 1e-6;

// A number with the kind it is held in: a float passed as itself is read as its float's shortest decimal,
// a double (or a whole number) as its own digits. Every function here takes its operands so; a float field
// handed on as a float keeps its kind, a float widened into a double first does not.
struct tagHELD {
    double dValue;
    bool bFloat;
    constexpr tagHELD() : dValue(0), bFloat(false) {}
    constexpr tagHELD(double value) : dValue(value), bFloat(false) {}
    constexpr tagHELD(float value) : dValue(static_cast<double>(value)), bFloat(true) {}
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    constexpr tagHELD(T value) : dValue((double)value), bFloat(false) {}
    // The same number negated, of the same kind (negating is exact on both).
    constexpr tagHELD operator-() const {
        tagHELD out(*this);
        out.dValue = -dValue;
        return out;
    }
};

// A float taken into double arithmetic as its binary value, on purpose: for a float that is binary by
// nature (a pixel weight, a colour share, a screen scale, a gamma, a share of a turn), never for a value a
// user typed or a file stored, which enters as its decimal (DecimalValue) or is handed on as the float.
inline constexpr double BinaryWidened(float value) { return static_cast<double>(value); }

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

// 10^0 to 10^38, the powers a 128-bit integer holds: a sum of terms takes them for every point it places.
struct Powers10 {
    Wide p[39];
    constexpr Powers10() : p() {
        p[0] = 1;
        for (int i = 1; i < 39; ++i)
            p[i] = p[i - 1] * 10;
    }
};
inline constexpr Powers10 kPowers10{};

inline Wide Pow10(int n) {
    if (n >= 0 && n < 39)
        return kPowers10.p[n];
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// 10^0 to 10^22, each exact in a double (5^22 is below 2^53).
inline constexpr double kExactPowers10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// N / D (D not 0) under the rule, exactly.
inline double RuleQuotient(Wide N, Wide D, DecimalRule rule) {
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
    return RuleQuotient(N, D, rule);
}

} // namespace decimalword_detail

// The float or double nearest digits x 10^exponent (read as from_chars reads "<digits>e<exponent>"); false,
// with out unchanged, where there is no such number.
// A double from digits of at most 2^53 and an exponent within 22 is one multiplication or division of two
// exact doubles, which rounds once to the nearest, as the reading of the text does.
template <typename T>
inline bool NearestOfDecimal(int64_t digits, int exponent, T& out) {
    if constexpr (std::is_same_v<T, double>) {
        constexpr int64_t exact = int64_t(1) << 53;
        if (digits >= -exact && digits <= exact && exponent >= -22 && exponent <= 22) {
            out = exponent < 0 ? (double)digits / decimalword_detail::kExactPowers10[-exponent]
                               : (double)digits * decimalword_detail::kExactPowers10[exponent];
            return true;
        }
    }
    // Digits, 'e' and the exponent: at most 20 + 1 + 11 characters.
    char text[48];
    const std::to_chars_result head = std::to_chars(text, text + 24, digits);
    if (head.ec != std::errc())
        return false;
    char* const mark = head.ptr;
    mark[0] = 'e';
    const std::to_chars_result end = std::to_chars(mark + 1, text + sizeof text, exponent);
    T value{};
    if (end.ec != std::errc() || std::from_chars(text, end.ptr, value).ec != std::errc())
        return false;
    out = value;
    return true;
}

// The decimal a held number stands for (see the top of this file); false for a value that is not finite.
inline bool DecimalOf(tagHELD held, tagDECIMAL& out) {
    const double value = held.dValue;
    if (!std::isfinite(value))
        return false;
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        out.nDigits = WholeWithin<int64_t>(value, WHOLE_TRUNCATE, 0); // whole, within 2^53
        out.nExponent = 0;
        return true;
    }
    char text[64];
    const std::to_chars_result end =
        held.bFloat ? std::to_chars(text, text + sizeof text, (float)value, std::chars_format::scientific)
                    : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                    DECIMAL_DOUBLE_DIGITS - 1);
    return end.ec == std::errc() && decimalword_detail::ParseScientific(text, end.ptr, out);
}

// The double nearest the decimal a held number stands for: 2.413 for the float 2.413f (2.41300010681 in
// binary), 0.55 for the float 0.55f, a double to its 15 digits; a value that is not finite as it is.
inline double DecimalValue(tagHELD value) {
    tagDECIMAL d;
    double out = value.dValue;
    if (DecimalOf(value, d))
        NearestOfDecimal(d.nDigits, d.nExponent, out);
    return out;
}

// value x times / per on the decimals the three stand for, under the rule (per not 0): a length by a
// device's pulses per lead, a speed by a unit's factor. Integer factors below 2^53 are themselves.
inline double DecimalRatio(tagHELD value, tagHELD times, tagHELD per, DecimalRule rule) {
    const double estimate = value.dValue * times.dValue / per.dValue;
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

// (sum of num) / (sum of den) on the decimals each term stands for, under the rule (the den terms not summing
// to 0): how many pieces of a size with their gaps fit a space, (space + gap) / (size + gap); a difference
// as a negative term. Each term is read as its own decimal by its kind, so a float gap added to a double
// length is not read as the sum's binary digits (300 + 0.1f is 300.1000000015 in a double). Near the rule's
// boundary the terms' decimals are aligned and summed in integers; terms more than DECIMAL_SUM_SPREAD decimal
// places apart, or sums too wide for the integers, fall back to the binary quotient. A count of whole steps
// between edges that may have come out of arithmetic (moved, stretched, imported) is WholeSteps
// (wholesteps.h), which reads each pair of edges before it comes here.
inline constexpr int DECIMAL_SUM_SPREAD = 18;

namespace decimalword_detail {

// The terms' decimals summed at the finest exponent among them: sum x 10^exponent. False when a term is
// not finite or the terms lie too far apart for the integers.
inline bool SumOf(const tagHELD* terms, int count, Wide& sum, int& exponent) {
    tagDECIMAL d[16];
    int n = 0, lowest = 0, highest = 0;
    bool any = false;
    if (count > 16 || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!DecimalOf(terms[i], d[n]))
            return false;
        if (d[n].nDigits != 0) {
            lowest = any ? std::min(lowest, d[n].nExponent) : d[n].nExponent;
            highest = any ? std::max(highest, d[n].nExponent) : d[n].nExponent;
            any = true;
        }
        ++n;
    }
    if (highest - lowest > DECIMAL_SUM_SPREAD)
        return false;
    sum = 0;
    for (int i = 0; i < n; ++i)
        sum += (Wide)d[i].nDigits * Pow10(d[i].nDigits == 0 ? 0 : d[i].nExponent - lowest);
    exponent = lowest;
    return true;
}

// |x| times 10 while it stays within the integers' safe range; false past it.
inline bool TimesTen(Wide& x, int times) {
    const Wide limit = Pow10(36);
    for (; times > 0; --times) {
        if (x >= limit || -x >= limit)
            return false;
        x *= 10;
    }
    return true;
}

} // namespace decimalword_detail

// The same on arrays of terms (at most 16 each).
inline double DecimalSumRatio(const tagHELD* num, int numCount, const tagHELD* den, int denCount,
                              DecimalRule rule) {
    double top = 0, bottom = 0, spreadTop = 0, spreadBottom = 0;
    for (int i = 0; i < numCount; ++i) {
        top += num[i].dValue;
        spreadTop += std::fabs(num[i].dValue);
    }
    for (int i = 0; i < denCount; ++i) {
        bottom += den[i].dValue;
        spreadBottom += std::fabs(den[i].dValue);
    }
    const double estimate = top / bottom;
    if (!std::isfinite(estimate) || std::fabs(estimate) >= DECIMAL_PLAIN_FROM)
        return std::isfinite(estimate) ? decimalword_detail::Plain(estimate, rule) : estimate;
    // A sum that cancels carries its terms' errors at a larger share of itself: the margin grows with it.
    const double spread =
        (IsExactZero(top) ? 1 : spreadTop / std::fabs(top)) + spreadBottom / std::fabs(bottom);
    const double offset = rule == DECIMAL_TRUNCATE || rule == DECIMAL_FLOOR ? 0.0 : 0.5;
    const double from = std::fabs(estimate) - offset;
    if (std::fabs(from - std::round(from)) >
            DECIMAL_BOUNDARY * spread * std::fmax(std::fabs(estimate), 1.0) &&
        DECIMAL_BOUNDARY * spread < 0.01)
        return decimalword_detail::Plain(estimate, rule);
    decimalword_detail::Wide N, D;
    int eN, eD;
    if (!decimalword_detail::SumOf(num, numCount, N, eN) || !decimalword_detail::SumOf(den, denCount, D, eD) ||
        D == 0)
        return decimalword_detail::Plain(estimate, rule);
    if (N == 0)
        return 0.0;
    if (!decimalword_detail::TimesTen(N, eN - eD) || !decimalword_detail::TimesTen(D, eD - eN))
        return decimalword_detail::Plain(estimate, rule);
    return decimalword_detail::RuleQuotient(N, D, rule);
}

inline double DecimalSumRatio(std::initializer_list<tagHELD> num, std::initializer_list<tagHELD> den,
                              DecimalRule rule) {
    return DecimalSumRatio(num.begin(), (int)num.size(), den.begin(), (int)den.size(), rule);
}

// (sum of terms) x times / per on the decimals each number stands for, under the rule (per not 0): a span
// between two coordinates by a device's pulses per lead, (right - left) x pulses / lead, with each edge read
// as its own decimal (a right edge of 946.45 and a left edge of 940.45 are 6 mm apart, their binary
// difference a hair less). Near the rule's boundary the terms are summed as DecimalSumRatio sums them and
// the product is worked out in integers; terms too far apart or too wide fall back to the binary quotient.
inline double DecimalSumTimes(const tagHELD* terms, int count, tagHELD times, tagHELD per, DecimalRule rule) {
    double sum = 0, spread = 0;
    for (int i = 0; i < count; ++i) {
        sum += terms[i].dValue;
        spread += std::fabs(terms[i].dValue);
    }
    const double estimate = sum * times.dValue / per.dValue;
    if (!std::isfinite(estimate) || std::fabs(estimate) >= DECIMAL_PLAIN_FROM)
        return std::isfinite(estimate) ? decimalword_detail::Plain(estimate, rule) : estimate;
    // A sum that cancels carries its terms' errors at a larger share of itself; the two factors their own.
    const double share = (IsExactZero(sum) ? 1 : spread / std::fabs(sum)) + 1;
    const double offset = rule == DECIMAL_TRUNCATE || rule == DECIMAL_FLOOR ? 0.0 : 0.5;
    const double from = std::fabs(estimate) - offset;
    if (std::fabs(from - std::round(from)) > DECIMAL_BOUNDARY * share * std::fmax(std::fabs(estimate), 1.0) &&
        DECIMAL_BOUNDARY * share < 0.01)
        return decimalword_detail::Plain(estimate, rule);
    decimalword_detail::Wide N;
    int eN;
    tagDECIMAL b, c;
    if (!decimalword_detail::SumOf(terms, count, N, eN) || !DecimalOf(times, b) || !DecimalOf(per, c) ||
        c.nDigits == 0)
        return decimalword_detail::Plain(estimate, rule);
    if (N == 0 || b.nDigits == 0)
        return 0.0;
    // Below 10^19 x 10^17 the product stays within the integers.
    const decimalword_detail::Wide limitN = decimalword_detail::Pow10(19), limitB = decimalword_detail::Pow10(17);
    if (N >= limitN || -N >= limitN || b.nDigits >= limitB || -b.nDigits >= limitB)
        return decimalword_detail::Plain(estimate, rule);
    decimalword_detail::Wide top = N * b.nDigits, bottom = c.nDigits;
    const int e = eN + b.nExponent - c.nExponent;
    if (!decimalword_detail::TimesTen(top, e) || !decimalword_detail::TimesTen(bottom, -e))
        return decimalword_detail::Plain(estimate, rule);
    return decimalword_detail::RuleQuotient(top, bottom, rule);
}

inline double DecimalSumTimes(std::initializer_list<tagHELD> terms, tagHELD times, tagHELD per,
                              DecimalRule rule) {
    return DecimalSumTimes(terms.begin(), (int)terms.size(), times, per, rule);
}

// The sum of the terms on the decimals each stands for, by its kind, as the double nearest that decimal
// sum: a y flipped over a job's height, {height, -y}, is 0.0127 where height - y in binary is a hair off
// it. The binary sum where the terms lie too far apart, the sum has more digits than 64 bits hold, or a
// term is not finite.
//
// CDecimalSum builds such a sum term by term, giving what DecimalSum gives for the same terms in the same
// order: where many sums share their first terms (a hole's centre, a job's height) and differ in the last
// (the places of a hole's pattern), the shared terms are added once and the sum copied for each last term,
// and a term used over and over is read into its decimal once (tagHELDDECIMAL).
struct tagHELDDECIMAL {
    double dValue = 0; // the term as held
    tagDECIMAL decimal{};
    bool bDecimal = false; // false: no finite number, so no decimal
    tagHELDDECIMAL() = default;
    explicit tagHELDDECIMAL(tagHELD held) : dValue(held.dValue) { bDecimal = DecimalOf(held, decimal); }
};

class CDecimalSum {
public:
    void Add(tagHELD term) { Add(tagHELDDECIMAL(term)); }
    void Add(const tagHELDDECIMAL& term) {
        m_dBinary += term.dValue;
        if (!m_bDecimal)
            return;
        if (!term.bDecimal) {
            m_bDecimal = false;
            return;
        }
        const tagDECIMAL& d = term.decimal;
        if (d.nDigits == 0)
            return;
        if (!m_bAny) {
            m_digits = d.nDigits;
            m_nLowest = m_nHighest = d.nExponent;
            m_bAny = true;
            return;
        }
        const int lowest = std::min(m_nLowest, d.nExponent), highest = std::max(m_nHighest, d.nExponent);
        if (highest - lowest > DECIMAL_SUM_SPREAD) {
            m_bDecimal = false;
            return;
        }
        m_digits = m_digits * decimalword_detail::Pow10(m_nLowest - lowest) +
                   (decimalword_detail::Wide)d.nDigits * decimalword_detail::Pow10(d.nExponent - lowest);
        m_nLowest = lowest, m_nHighest = highest;
    }
    // The double nearest the decimal sum; the binary sum where DecimalSum gives it.
    double Value() const {
        if (!std::isfinite(m_dBinary) || !m_bDecimal)
            return m_dBinary;
        const decimalword_detail::Wide limit = (decimalword_detail::Wide)INT64_MAX;
        if (m_digits > limit || -m_digits > limit)
            return m_dBinary;
        if (m_digits == 0)
            return 0.0;
        double out = m_dBinary;
        NearestOfDecimal((int64_t)m_digits, m_nLowest, out);
        return out;
    }

private:
    double m_dBinary = 0;                 // the binary sum, in the terms' order
    decimalword_detail::Wide m_digits = 0; // the decimal sum: m_digits x 10^m_nLowest
    int m_nLowest = 0, m_nHighest = 0;    // the least and greatest exponent of the terms not 0
    bool m_bAny = false;                  // a term not 0 was added
    bool m_bDecimal = true;               // every term had a decimal and they lie within the spread
};

inline double DecimalSum(std::initializer_list<tagHELD> terms) {
    if (terms.size() > 16) { // more terms than a sum is worked out with: the binary sum
        double sum = 0;
        for (const tagHELD& t : terms)
            sum += t.dValue;
        return sum;
    }
    CDecimalSum sum;
    for (const tagHELD& t : terms)
        sum.Add(t);
    return sum.Value();
}

// n x value on the decimal the value stands for, as the double nearest to that decimal (which reads back
// as it): the 3rd line at a spacing of 0.1f lies at 0.3, where 3 x 0.1f in binary is 0.300000004470348.
// The binary product where that decimal has more digits than a double reads back, or for a value that is
// not finite.
inline double DecimalMultiple(tagHELD value, int64_t n) {
    tagDECIMAL d;
    if (!DecimalOf(value, d))
        return value.dValue * (double)n;
    const decimalword_detail::Wide product = (decimalword_detail::Wide)d.nDigits * n;
    const decimalword_detail::Wide limit = decimalword_detail::Pow10(DECIMAL_DOUBLE_DIGITS);
    if (product >= limit || -product >= limit)
        return value.dValue * (double)n;
    double result = value.dValue * (double)n;
    NearestOfDecimal((int64_t)product, d.nExponent, result);
    return result;
}

// value x num / den for whole num and den (not 0).
inline double DecimalScaled(tagHELD value, int64_t num, int64_t den, DecimalRule rule) {
    return DecimalRatio(value, (double)num, (double)den, rule);
}

// value x 10^decimals (decimals 0 to 15): tenths, hundredths, thousandths of what value counts.
inline double DecimalWord(tagHELD value, int decimals, DecimalRule rule) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return DecimalRatio(value, scale, 1.0, rule);
}

// value x factor on the decimals both stand for (a length by pulses per millimetre), under the rule.
inline double DecimalTimes(tagHELD value, tagHELD factor, DecimalRule rule) {
    return DecimalRatio(value, factor, 1.0, rule);
}
