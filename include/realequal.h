// Two real numbers compared for equality, in one of two senses, each a function of its own:
// - Unchanged(shown, kept): whether a value a page or a tool holds is still the one it loaded, asked of its
//   bits. A page that keeps a stored record writes a field back only where the user changed it; asked with
//   ==, a NaN left as loaded counts as changed (NaN equals nothing, itself included) and good fields built
//   from it are overwritten, while -0 and +0 count as the same although the record keeps them apart. Bits
//   tell both apart: a value left as loaded is unchanged whatever it is, NaN, an infinity or -0 included.
// - ExactlyEqual(a, b) / IsExactZero(x): the value itself, on purpose: a mark stored as an exact value (0
//   for "not set", a sentinel), a result compared with the very input it was computed from, a step that
//   is exactly zero. NaN equals nothing here and -0 equals +0, as ==.
// Every other == and != between reals in the system's own sources is refused by its check
// (scripts/lib/check-float-equal, clang's -Wfloat-equal); the comparisons below are the exempted ones.
#pragma once

#include <cstring>
#include <type_traits>

namespace realequal {
template <typename F> constexpr void Checks() {
    static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>, "a float or a double");
}
} // namespace realequal

// Whether shown holds the same bits as kept: a value left as it was loaded, NaN and -0 included.
template <typename F> bool Unchanged(F shown, F kept) {
    realequal::Checks<F>();
    return std::memcmp(&shown, &kept, sizeof(F)) == 0;
}

// a == b meant as the exact value (NaN equals nothing, -0 equals +0), with the usual arithmetic conversions
// of ==, so a whole number compared with a real is compared as ever.
template <typename A, typename B> constexpr bool ExactlyEqual(A a, B b) {
    static_assert(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>, "numbers");
    return a == b;
}

// x is exactly zero, either sign.
template <typename F> constexpr bool IsExactZero(F x) {
    realequal::Checks<F>();
    return x == F(0);
}
