// Pulses of typed lengths worked out in integers, the way a test states what a conversion must give: an
// axis' pulses and millimetres as two whole numbers, a coordinate as its typed thousandths.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace exactpulses {

// An axis on which a length of L mm is L x num / den pulses, num and den the axis' words as integers.
struct ExactAxis {
    int64_t num = 1, den = 1;
    // Pulses of a coordinate typed in thousandths of a mm, rounded half away from zero.
    int64_t Pulses(int64_t thousandths) const {
        const int64_t n = std::llabs(thousandths) * num, d = 1000 * den;
        const int64_t r = (2 * n + d) / (2 * d);
        return thousandths < 0 ? -r : r;
    }
    // True when the coordinate lies exactly half-way between two pulses.
    bool AtHalf(int64_t thousandths) const {
        return (2 * std::llabs(thousandths) * num) % (2000 * den) == 1000 * den;
    }
};

// The number the user typed, read as the program reads it.
inline double Typed(int64_t thousandths) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%03lld", thousandths < 0 ? "-" : "",
                  (long long)(std::llabs(thousandths) / 1000), (long long)(std::llabs(thousandths) % 1000));
    return std::strtod(text, nullptr);
}

} // namespace exactpulses
