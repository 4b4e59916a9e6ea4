// Every way a real number is made whole without saying what happens past the range; each line marked
// "WHOLE:" must be named by the check.
#include <cmath>
#include <cstdint>
#include <vector>

#define HALF_UP(x) int((x) + 0.5)

struct tagFIELDS {
    double dSpeed;
    float fPower;
};

void Store(int32_t word);

template <typename T> int Counted(T v) {
    return static_cast<int>(v); // WHOLE: in a template, for its floating instances
}

int Bare(const tagFIELDS& f) {
    int speed = (int)f.dSpeed; // WHOLE: a C cast
    uint16_t power = static_cast<uint16_t>(f.fPower); // WHOLE: a static_cast
    int64_t taken = f.dSpeed; // WHOLE: implicit, initialised
    speed = f.fPower * 2; // WHOLE: implicit, assigned
    Store(f.dSpeed); // WHOLE: implicit, passed
    std::vector<char> cells(f.dSpeed); // WHOLE: implicit, a count
    const int half = HALF_UP(f.dSpeed); // WHOLE: through a macro
    const long rounded = std::lround(f.dSpeed); // WHOLE: lround
    const long long nearest = llrintf(f.fPower); // WHOLE: llrintf
    return speed + power + int(taken) + half + int(rounded) + int(nearest) + Counted(f.dSpeed) + Counted(3) +
           int(cells.size());
}

// A compound assignment converts its real result back to the integer with no cast in the tree.
int Compound(const tagFIELDS& f, unsigned count) {
    int n = 1;
    n += f.dSpeed; // WHOLE: compound, added
    n *= f.dSpeed; // WHOLE: compound, multiplied
    count -= f.fPower; // WHOLE: compound, unsigned and float
    n /= f.dSpeed; // WHOLE: compound, divided
    n += 2; // whole arithmetic: not named
    return n + int(count);
}
