// A whole value stepped by a control: a spin's delta, a "+" or "-" button, an arrow key, the wheel, a
// count that grows by one. The step is taken in 64 bits and the result laid within the value's word, or
// within the field's own bounds where the caller gives them: at an end the value stays there, it never
// wraps to the other end (a count of 0 stepped down is not 4294967295, 2147483647 stepped up is not
// -2147483648). A field whose value past its end must be refused with a message rather than kept at the
// end asks StepFits instead.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace stepword_detail {

template <class T> constexpr void CheckWord() {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4,
                  "a step is taken in 64 bits: words of up to 32 bits");
}

} // namespace stepword_detail

// value + step, laid within [low, high] (by default the ends of T's word). low <= high.
template <class T>
constexpr T StepWithin(T value, int64_t step, T low = std::numeric_limits<T>::lowest(),
                       T high = std::numeric_limits<T>::max()) {
    stepword_detail::CheckWord<T>();
    const int64_t next = static_cast<int64_t>(value) + step;
    return static_cast<T>(std::clamp<int64_t>(next, static_cast<int64_t>(low), static_cast<int64_t>(high)));
}

// A spin's step: value - delta (the spin's delta counts the other way round from the value), laid within
// [low, high].
template <class T>
constexpr T SpinWithin(T value, int delta, T low = std::numeric_limits<T>::lowest(),
                       T high = std::numeric_limits<T>::max()) {
    return StepWithin<T>(value, -static_cast<int64_t>(delta), low, high);
}

// Whether value + step lies within [low, high]; the result in `out` when it does, `out` untouched when
// not.
template <class T>
constexpr bool StepFits(T value, int64_t step, T& out, T low = std::numeric_limits<T>::lowest(),
                        T high = std::numeric_limits<T>::max()) {
    stepword_detail::CheckWord<T>();
    const int64_t next = static_cast<int64_t>(value) + step;
    if (next < static_cast<int64_t>(low) || next > static_cast<int64_t>(high))
        return false;
    out = static_cast<T>(next);
    return true;
}
