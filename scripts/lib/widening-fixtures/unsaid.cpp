// Every way a float field reaches double arithmetic without saying so; each line marked WIDENS must be
// named by the check.
#include <cstdio>

struct tagFIELDS {
    float fWidth;
    float fSpacing;
};

double Scaled(double value);

template <typename... A> void Print(const char* fmt, const A&... args) { std::printf(fmt, args...); }

double Unsaid(const tagFIELDS& f) {
    const double width = f.fWidth; // WIDENS: initialised
    double spacing;
    spacing = f.fSpacing; // WIDENS: assigned
    Scaled(f.fWidth); // WIDENS: passed
    const double both = width + f.fSpacing; // WIDENS: an operand
    Print("%f\n", f.fWidth); // WIDENS: through a printf-style template
    return both + spacing;
}
