// Every conversion here says its rule through wholenumber.h, or converts no real number at all: the check
// names none of them.
#include <cmath>
#include <cstdint>
#include <optional>

#include "wholenumber.h"

struct tagFIELDS {
    double dSpeed;
    float fPower;
    int nCount;
};

int Said(const tagFIELDS& f) {
    const int speed = WholeWithin<int>(f.dSpeed, WHOLE_TRUNCATE, 0);
    const uint16_t power = WholeWithin<uint16_t>(f.fPower, WHOLE_ROUND, 0, 1000, 0);
    int32_t word = 0;
    if (!WholeFits<int32_t>(f.dSpeed + 0.5, WHOLE_TRUNCATE, word))
        return -1;
    const std::optional<int64_t> length = WholeIfFits<int64_t>(f.fPower, WHOLE_FLOOR);
    const double rounded = std::round(f.dSpeed); // stays a double
    const double widened = f.nCount; // integer to real: not this check's
    const bool any = f.dSpeed; // a truth value, not a number
    return speed + power + word + int(length.value_or(0)) + (any ? 1 : 0) + int(sizeof(rounded + widened));
}

// A compound assignment with a real operand says its rule the same way; a real that takes an integer is not
// this check's.
int SaidCompound(const tagFIELDS& f) {
    int n = f.nCount;
    n = WholeWithin<int>(n + f.dSpeed, WHOLE_TRUNCATE, 0);
    double total = 0;
    total += f.nCount;
    total *= f.fPower;
    n += f.nCount;
    return n + int(sizeof(total));
}
