// Making a real number whole (wholenumber.h): the fraction by each rule, the ends of every integer type the
// sources write, NaN and both infinities, for floats and doubles; each answer also checked against the same
// conversion worked out in long double, which holds every double and every 64-bit integer exactly.
#include "wholenumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// The casts to float further down carry NaN and the infinities over unchanged, so these two double
// constants serve the float cases as well.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const char* RuleName(WholeFraction rule) {
    switch (rule) {
    case WHOLE_TRUNCATE:
        return "truncate";
    case WHOLE_ROUND:
        return "round";
    case WHOLE_FLOOR:
        return "floor";
    case WHOLE_CEIL:
        return "ceil";
    }
    // Reached only by a value outside the four rules; the message built in Expect then still gets
    // a valid string.
    return "?";
}

// v by rule into I: want is the whole number, or nothing where it is refused. WholeFits leaves its out
// alone when it refuses; WholeWithin gives want, or the end on v's side, or ifNaN for NaN.
template <typename I, typename F> void Expect(F v, WholeFraction rule, std::optional<long long> want) {
    // std::to_string prints six decimals, so a neighbour of 2.5 one step away also shows as
    // 2.500000 in a failure message.
    const std::string where = std::string(sizeof(F) == sizeof(float) ? "float " : "double ") +
                              std::to_string(v) + " " + RuleName(rule) + " into " +
                              std::to_string(sizeof(I) * 8) +
                              (std::is_signed_v<I> ? " bits" : " bits unsigned");
    const std::optional<I> got = WholeIfFits<I>(v, rule);
    // On a mismatch the assertion leaves this function, so got is never read empty below; a
    // calling loop still goes on to its next rule.
    ASSERT_EQ(got.has_value(), want.has_value()) << where;
    I out = 42;
    EXPECT_EQ(WholeFits<I>(v, rule, out), want.has_value()) << where;
    // 7 is no end of any type tested and differs from the 42 in out, so an answer laid at an end
    // cannot pass for the NaN answer.
    const I ifNaN = 7;
    const I laid = WholeWithin<I>(v, rule, ifNaN);
    if (want) {
        // Comparing as long long avoids mixing signed and unsigned operands. It holds every value
        // of the types used here, but not the upper half of a 64-bit unsigned type.
        EXPECT_EQ((long long)*got, *want) << where;
        EXPECT_EQ((long long)out, *want) << where;
        EXPECT_EQ((long long)laid, *want) << where;
    } else {
        EXPECT_EQ(out, I(42)) << where;
        // NaN has to be split off first: v > 0 is false for it, so it would otherwise be expected
        // at the lowest end. Zero fits every type, so a refused number is either above or below
        // it; -3e9 into uint32_t is expected as 0.
        if (std::isnan(v))
            EXPECT_EQ(laid, ifNaN) << where;
        else
            EXPECT_EQ(laid, v > 0 ? std::numeric_limits<I>::max() : std::numeric_limits<I>::lowest())
                << where;
    }
}

// Suits only values on which the four rules agree: whole numbers, values far outside the type, NaN
// and the infinities. A fraction near an end needs one Expect for each rule.
template <typename I, typename F> void ExpectAllRules(F v, std::optional<long long> want) {
    for (WholeFraction rule : {WHOLE_TRUNCATE, WHOLE_ROUND, WHOLE_FLOOR, WHOLE_CEIL})
        Expect<I, F>(v, rule, want);
}

const std::optional<long long> kRefused;

} // namespace

TEST(WholeNumber, FractionByEachRule) {
    struct Row {
        double v;
        long long truncate, round, floor, ceil;
    };
    // The round column takes halves away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding
    // halves to even would give 2 and -2.
    const Row rows[] = {
        {0.5, 0, 1, 0, 1},  {-0.5, 0, -1, -1, 0}, {2.5, 2, 3, 2, 3},       {-2.5, -2, -3, -3, -2},
        {-0.0, 0, 0, 0, 0}, {2.4999, 2, 2, 2, 3}, {-7.75, -7, -8, -8, -7}, {1000.5, 1000, 1001, 1000, 1001},
    };
    for (const Row& r : rows) {
        // want and rules are paired by the index k, so both must keep the same order.
        const long long want[] = {r.truncate, r.round, r.floor, r.ceil};
        const WholeFraction rules[] = {WHOLE_TRUNCATE, WHOLE_ROUND, WHOLE_FLOOR, WHOLE_CEIL};
        for (int k = 0; k < 4; ++k) {
            Expect<int32_t>(r.v, rules[k], want[k]);
            // 2.4999 is not exact as a float, but its nearest float stays below 2.5, so the same
            // answers hold; the other rows are exact.
            Expect<int32_t>(float(r.v), rules[k], want[k]);
            Expect<int64_t>(r.v, rules[k], want[k]);
            Expect<int16_t>(r.v, rules[k], want[k]);
            // Below zero an unsigned type refuses; -0.5 truncated or raised is zero, which it holds.
            Expect<uint32_t>(r.v, rules[k], want[k] < 0 ? kRefused : std::optional<long long>(want[k]));
            Expect<uint16_t>(float(r.v), rules[k],
                             want[k] < 0 ? kRefused : std::optional<long long>(want[k]));
        }
    }
}

TEST(WholeNumber, EndsOfEachType) {
    // 32 bits.
    ExpectAllRules<int32_t>(3e9, kRefused);
    ExpectAllRules<int32_t>(-3e9, kRefused);
    ExpectAllRules<int32_t>(2147483648.0, kRefused);
    ExpectAllRules<int32_t>(-2147483648.0, -2147483648LL);
    ExpectAllRules<int32_t>(-2147483648.0f, -2147483648LL);
    ExpectAllRules<int32_t>(2147483647.0, 2147483647LL);
    // The range applies to the whole number, not to v: 2147483647.5 lies above the largest
    // int32_t, yet truncates to 2147483647 and fits, while rounding gives 2147483648 and is
    // refused.
    Expect<int32_t>(2147483647.5, WHOLE_TRUNCATE, 2147483647LL);
    Expect<int32_t>(2147483647.5, WHOLE_FLOOR, 2147483647LL);
    Expect<int32_t>(2147483647.5, WHOLE_ROUND, kRefused);
    Expect<int32_t>(2147483647.5, WHOLE_CEIL, kRefused);
    // The lower end mirrors this: -2147483648.5 truncates or rises to -2147483648, which fits, but
    // rounds or falls to -2147483649.
    Expect<int32_t>(-2147483648.5, WHOLE_TRUNCATE, -2147483648LL);
    Expect<int32_t>(-2147483648.5, WHOLE_CEIL, -2147483648LL);
    Expect<int32_t>(-2147483648.5, WHOLE_ROUND, kRefused);
    Expect<int32_t>(-2147483648.5, WHOLE_FLOOR, kRefused);
    // The float nearest 2147483647.5 is 2^31 itself.
    ExpectAllRules<int32_t>(2147483647.5f, kRefused);
    ExpectAllRules<uint32_t>(3e9, 3000000000LL);
    // 3e9 is 5859375 times 2^9, which a float's 24 bits hold exactly, so float and double expect
    // the same number.
    ExpectAllRules<uint32_t>(3e9f, 3000000000LL);
    ExpectAllRules<uint32_t>(-3e9, kRefused);
    ExpectAllRules<uint32_t>(2147483648.0, 2147483648LL);
    ExpectAllRules<uint32_t>(4294967295.0, 4294967295LL);
    ExpectAllRules<uint32_t>(4294967296.0, kRefused);
    ExpectAllRules<uint32_t>(-2147483648.0, kRefused);
    // 16 bits.
    ExpectAllRules<int16_t>(32767.0, 32767);
    ExpectAllRules<int16_t>(-32768.0f, -32768);
    ExpectAllRules<int16_t>(32768.0, kRefused);
    ExpectAllRules<int16_t>(3e9, kRefused);
    ExpectAllRules<int16_t>(-3e9f, kRefused);
    ExpectAllRules<uint16_t>(65535.0, 65535);
    ExpectAllRules<uint16_t>(65536.0f, kRefused);
    Expect<uint16_t>(65535.5, WHOLE_TRUNCATE, 65535);
    Expect<uint16_t>(65535.5, WHOLE_ROUND, kRefused);
    ExpectAllRules<uint16_t>(-1.0, kRefused);
    // 64 bits: 2^63 is the first double past the range; the largest double below it fits.
    ExpectAllRules<int64_t>(3e9, 3000000000LL);
    ExpectAllRules<int64_t>(-3e9f, -3000000000LL);
    // The largest int64_t, 2^63 - 1, becomes 2^63 when converted to double, so a plain "not above
    // the maximum" test in double would let this value through.
    ExpectAllRules<int64_t>(9223372036854775808.0, kRefused);
    // The limit is used because 9223372036854775808 does not fit long long before the minus sign
    // is applied.
    ExpectAllRules<int64_t>(-9223372036854775808.0, std::numeric_limits<long long>::lowest());
    // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024.
    ExpectAllRules<int64_t>(9223372036854774784.0, 9223372036854774784LL);
    ExpectAllRules<int64_t>(1e19f, kRefused);
    // Far out, NaN and the infinities, in every type.
    for (double v : {1e30, -1e30, kNaN, kInf, -kInf}) {
        ExpectAllRules<int16_t>(v, kRefused);
        ExpectAllRules<uint16_t>(float(v), kRefused);
        ExpectAllRules<int32_t>(v, kRefused);
        ExpectAllRules<int32_t>(float(v), kRefused);
        ExpectAllRules<uint32_t>(v, kRefused);
        ExpectAllRules<int64_t>(v, kRefused);
        ExpectAllRules<int64_t>(float(v), kRefused);
    }
}

// Within a range of the caller's own: laid at its ends, NaN giving the named value; refused outside it.
TEST(WholeNumber, CallersOwnRange) {
    // The arguments after the rule are the low end, the high end and the value for NaN: 5.7
    // truncates to 5 and is laid at 3.
    EXPECT_EQ(WholeWithin<int>(5.7, WHOLE_TRUNCATE, 0, 3, -1), 3);
    EXPECT_EQ(WholeWithin<int>(-5.7, WHOLE_TRUNCATE, 0, 3, -1), 0);
    EXPECT_EQ(WholeWithin<int>(2.9, WHOLE_TRUNCATE, 0, 3, -1), 2);
    EXPECT_EQ(WholeWithin<int>(2.5, WHOLE_ROUND, 0, 3, -1), 3);
    // -1 lies outside 0 to 3, so it can only be the NaN value, not an end.
    EXPECT_EQ(WholeWithin<int>(kNaN, WHOLE_ROUND, 0, 3, -1), -1);
    EXPECT_EQ(WholeWithin<int>(kInf, WHOLE_ROUND, 0, 3, -1), 3);
    EXPECT_EQ(WholeWithin<int>(-kInf, WHOLE_ROUND, 0, 3, -1), 0);
    EXPECT_EQ(WholeWithin<uint16_t>(1e30f, WHOLE_FLOOR, 10, 1000, 0), 1000);
    int out = 42;
    EXPECT_TRUE(WholeFits<int>(3.2, WHOLE_CEIL, 0, 4, out));
    EXPECT_EQ(out, 4);
    // 4.2 rises to 5 and -0.5 falls to -1, both outside 0 to 4; after these refusals out must
    // still hold the 4 written above.
    EXPECT_FALSE(WholeFits<int>(4.2, WHOLE_CEIL, 0, 4, out));
    EXPECT_FALSE(WholeFits<int>(-0.5, WHOLE_FLOOR, 0, 4, out));
    EXPECT_FALSE(WholeFits<int>(kNaN, WHOLE_FLOOR, 0, 4, out));
    EXPECT_EQ(out, 4);
    EXPECT_TRUE(WholeFits<int>(-0.5, WHOLE_CEIL, 0, 4, out));
    EXPECT_EQ(out, 0);
}

namespace {

// The conversion worked out in long double: the rule, then a comparison with the type's own limits.
template <typename I> std::optional<long long> Reference(long double v, WholeFraction rule) {
    // NaN would pass both limit comparisons below as false and reach the cast, which is undefined
    // for it.
    if (!std::isfinite(v))
        return std::nullopt;
    const long double r = rule == WHOLE_ROUND   ? std::round(v)
                          : rule == WHOLE_FLOOR ? std::floor(v)
                          : rule == WHOLE_CEIL  ? std::ceil(v)
                                                : std::trunc(v);
    // The limits are tested after the rule is applied and before the cast, so the cast only sees
    // values that fit.
    if (r < (long double)std::numeric_limits<I>::lowest() || r > (long double)std::numeric_limits<I>::max())
        return std::nullopt;
    return (long long)r;
}

template <typename I, typename F> void AgreesWithReference(double v) {
    // The reference starts from the narrowed f, not from v: 2147483647.5 becomes 2^31 as a float
    // and must be refused, though the double truncates into int32_t.
    const F f = F(v);
    for (WholeFraction rule : {WHOLE_TRUNCATE, WHOLE_ROUND, WHOLE_FLOOR, WHOLE_CEIL})
        Expect<I, F>(f, rule, Reference<I>((long double)f, rule));
}

template <typename F> void AgreesInEveryType(double v) {
    AgreesWithReference<int16_t, F>(v);
    AgreesWithReference<uint16_t, F>(v);
    AgreesWithReference<int32_t, F>(v);
    AgreesWithReference<uint32_t, F>(v);
    AgreesWithReference<int64_t, F>(v);
}

} // namespace

TEST(WholeNumber, AgreesWithLongDouble) {
    const double values[] = {3e9,
                             -3e9,
                             2147483648.0,
                             -2147483648.0,
                             2147483647.5,
                             -2147483648.5,
                             1e30,
                             -1e30,
                             kNaN,
                             kInf,
                             -kInf,
                             -0.0,
                             -0.5,
                             0.5,
                             2.5,
                             -2.5,
                             32767.5,
                             -32768.5,
                             65535.5,
                             65536.0,
                             -1.0,
                             4294967295.5,
                             4294967296.0,
                             9223372036854775808.0,
                             -9223372036854775808.0,
                             9223372036854774784.0,
                             1e-300,
                             123456.789};
    for (double v : values) {
        // Neighbours one step away catch rounding by adding a half: the double just below 0.5 must
        // round to 0, but adding 0.5 to it gives 1.
        for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, kInf)}) {
            AgreesInEveryType<double>(w);
            // Narrowing can change the answer: 1e-300 rises to 1 as a double, but is zero as a
            // float and stays 0.
            AgreesInEveryType<float>(w);
        }
    }
}
