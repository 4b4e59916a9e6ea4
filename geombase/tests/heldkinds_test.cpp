// A number is read as the kind it is held in, said by the code that holds it: a float as its float's
// shortest decimal, a double as its own digits, nothing guessed from the bits. Each word and count is held
// against exact integer arithmetic on the digits typed.
#include "decimalword.h"
#include "wholesteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

long long Pow10(int n) {
    long long p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// n x 10^-decimals as typed: "-1199.81".
std::string Typed(long long n, int decimals) {
    const long long a = std::llabs(n), scale = Pow10(decimals);
    char text[64];
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%s%lld", n < 0 ? "-" : "", a);
    else
        std::snprintf(text, sizeof text, "%s%lld.%0*lld", n < 0 ? "-" : "", a / scale, decimals, a % scale);
    return text;
}

// n / d (d > 0) under the rule, in integers; a ceiling as the negated floor of the negation.
enum class Rule { Truncate, HalfAway, HalfUp, Floor, Ceiling };

long long Exact(long long n, long long d, Rule rule) {
    long long q = n / d, r = n % d; // truncated toward zero
    const long long twice = 2 * std::llabs(r);
    switch (rule) {
    case Rule::Truncate:
        break;
    case Rule::HalfAway:
        if (twice >= d)
            q += n < 0 ? -1 : 1;
        break;
    case Rule::HalfUp:
        if (n < 0 ? twice > d : twice >= d)
            q += n < 0 ? -1 : 1;
        break;
    case Rule::Floor:
        if (r < 0)
            q -= 1;
        break;
    case Rule::Ceiling:
        if (r > 0)
            q += 1;
        break;
    }
    return q;
}

// The value in units of 10^-decimals (decimals may be negative: tens, hundreds) under the rule.
double Word(tagHELD value, int decimals, Rule rule) {
    const double times = (double)Pow10(std::max(decimals, 0)), per = (double)Pow10(std::max(-decimals, 0));
    switch (rule) {
    case Rule::Truncate:
        return DecimalRatio(value, times, per, DECIMAL_TRUNCATE);
    case Rule::HalfAway:
        return DecimalRatio(value, times, per, DECIMAL_ROUND);
    case Rule::HalfUp:
        return DecimalRatio(value, times, per, DECIMAL_ROUND_UP);
    case Rule::Floor:
        return DecimalRatio(value, times, per, DECIMAL_FLOOR);
    case Rule::Ceiling:
        break;
    }
    return -DecimalRatio(-value, times, per, DECIMAL_FLOOR);
}

} // namespace

// The cases of the report, each against its digits.
TEST(HeldKinds, TheReportedCasesCountTheirDigits) {
    // Copies: 2 x 133.237 + 33.526 = 300, 3 x 77.066 + 2 x 34.401 = 300; a drill grid of 32.651 in 65.302.
    EXPECT_EQ(WholeSteps({{0, 300}, {0, 33.526f}}, {{0, 133.237}, {0, 33.526f}}), 2);
    EXPECT_EQ(WholeSteps({{0, 300}, {0, 34.401f}}, {{0, 77.066}, {0, 34.401f}}), 3);
    EXPECT_EQ(WholeSteps({{10, 75.302}}, {{0, 32.651f}}), 2);
    // Every rule of a float field typed with 6 digits.
    EXPECT_EQ(DecimalWord(-1199.81f, 2, DECIMAL_FLOOR), -119981);
    EXPECT_EQ(-DecimalWord(1199.81f, 2, DECIMAL_FLOOR), -119981); // the ceiling of -1199.81
    EXPECT_EQ(DecimalWord(-805.135f, 2, DECIMAL_ROUND_UP), -80513);
    EXPECT_EQ(DecimalWord(-805.135f, 2, DECIMAL_ROUND), -80514);
    EXPECT_EQ(DecimalWord(805.135f, 2, DECIMAL_ROUND_UP), 80514);
    // A float in mm of 7 digits (40.475 in/s): its hundredths a half away from zero.
    EXPECT_EQ(DecimalWord(1028.065f, 2, DECIMAL_ROUND), 102807);
    // A span of plain decimals a sixth-decimal unit short of 637 spacings, 197 m from the origin.
    EXPECT_EQ(WholeSteps({{-197538.2, -197415.405513}}, {{0, 0.19277}}), 636);
    EXPECT_EQ(WholeSteps({{-197538.2, -197415.40551}}, {{0, 0.19277}}), 637);
    // Edges of a 20 mm box and a 15 mm line moved to -29.11 by the move dialog's float: as doubles they
    // count their width; as the decimals the dialog now puts in, too.
    EXPECT_EQ(WholeStepsTimes({-29.110000610351562, -14.110000610351562}, 1000, 12), 1250);
    EXPECT_EQ(WholeStepsTimes({-29.11, -14.11}, 1000, 12), 1250);
    EXPECT_EQ(WholeSteps({{-29.11, -9.11}}, {{0, 0.5f}}), 40);
    EXPECT_EQ(WholeSteps({{29.11, 49.11}}, {{0, 0.5f}}), 40);
    // A flipped y and a height worked out on their terms.
    EXPECT_EQ(DecimalSum({100, -99.9873}), 0.0127);
    EXPECT_EQ(DecimalSum({100, -100.0127}), -0.0127);
    EXPECT_EQ(DecimalWord(DecimalSum({100.125, -98.85, -1.275, -1.005}), 2, DECIMAL_ROUND), -101);
    // A float widened into a double is a double: no float is guessed from its bits.
    EXPECT_EQ(DecimalWord((double)38.1f, 1, DECIMAL_TRUNCATE), 380);
    EXPECT_EQ(DecimalWord(38.1f, 1, DECIMAL_TRUNCATE), 381);
}

// Values typed with 1 to 7 significant digits into float fields, at places from 0.001 to 1 000 000 and on
// both sides of zero, under every rule, at one to three decimals fewer than typed: the word of the digits.
// Every value of up to 6 digits has a float of its own; a 7-digit value whose float another 7-digit
// decimal shares (at the top of a binary octave) reads as the float's decimal, which is counted apart.
TEST(HeldKinds, EveryRuleOnValuesTypedIntoFloatFields) {
    std::mt19937_64 random(214);
    const Rule rules[] = {Rule::Truncate, Rule::HalfAway, Rule::HalfUp, Rule::Floor, Rule::Ceiling};
    int checked = 0, shared = 0;
    for (int digits = 1; digits <= 7; ++digits)
        for (int place = -3; place <= 6; ++place) // the leading digit's place: 10^place
            for (int k = 0; k < 400; ++k) {
                // digits significant digits, the first at 10^place: decimals = digits - 1 - place.
                const long long low = Pow10(digits - 1), n0 = low + (long long)(random() % (9 * low));
                const int decimals = digits - 1 - place;
                if (decimals < 0 || decimals > 12)
                    continue;
                // Halves are the cases that matter: every other value ends in 5.
                const long long n = (k % 2 == 0 && digits > 1) ? n0 / 10 * 10 + 5 : n0;
                for (const long long sign : {1LL, -1LL}) {
                    const long long typed = sign * n;
                    const std::string text = Typed(typed, decimals);
                    const float f = std::strtof(text.c_str(), nullptr);
                    char shortest[32];
                    const auto end = std::to_chars(shortest, shortest + sizeof shortest, f);
                    const bool own = std::strtod(std::string(shortest, end.ptr).c_str(), nullptr) ==
                                     std::strtod(text.c_str(), nullptr);
                    if (!own) {
                        ASSERT_EQ(digits, 7)
                            << text << " shares its float " << std::string(shortest, end.ptr);
                        ++shared;
                        continue;
                    }
                    for (int fewer = 1; fewer <= 3; ++fewer)
                        for (const Rule rule : rules)
                            ASSERT_EQ(Word(f, decimals - fewer, rule),
                                      (double)Exact(typed, Pow10(fewer), rule))
                                << text << " to " << decimals - fewer << " decimals, rule " << (int)rule;
                    ++checked;
                }
            }
    EXPECT_GT(checked, 35000);
    EXPECT_LT(shared, checked / 20);
}

// The guard of spans typed with six decimals far from the origin (100 m to 10 km): a span a unit of the
// sixth decimal short of a whole count of spacings counts one fewer, one that reaches it counts it, also
// where the spacing is a float field's.
TEST(HeldKinds, FarSpansATypedDigitShortStayShort) {
    std::mt19937_64 random(202);
    int guarded = 0;
    for (int k = 0; k < 6000; ++k) {
        const long long at = 100000000 + (long long)(random() % 9900000000LL); // micrometres: 100 m to 10 km
        const long long spacing = 1000 + (long long)(random() % 999000);       // micrometres: 1 mm to 1 m
        const long long count = 1 + (long long)(random() % 200);
        const long long left = (k % 2 ? -1 : 1) * at, width = count * spacing;
        const double l = std::strtod(Typed(left, 6).c_str(), nullptr),
                     s = std::strtod(Typed(spacing, 6).c_str(), nullptr);
        const float sf = std::strtof(Typed(spacing, 6).c_str(), nullptr);
        for (const long long off : {-1LL, 0LL, 1LL}) {
            const double r = std::strtod(Typed(left + width + off, 6).c_str(), nullptr);
            const double want = (double)(off < 0 ? count - 1 : count);
            ASSERT_EQ(WholeSteps({{l, r}}, {{0, s}}), want)
                << Typed(left, 6) << " + " << Typed(width + off, 6);
            if (s == DecimalValue(sf)) { // a spacing a float field holds
                ASSERT_EQ(WholeSteps({{l, r}}, {{0, sf}}), want)
                    << Typed(left, 6) << " by float " << Typed(spacing, 6);
            }
            guarded += off < 0;
        }
    }
    EXPECT_EQ(guarded, 6000);
}
