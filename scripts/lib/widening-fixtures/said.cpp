// The same values taken into double arithmetic in words that say how: none may be named by the check.
#include "decimalword.h"

struct tagFIELDS {
    float fWidth;
    float fGamma;
};

double Scaled(double value);

double Said(const tagFIELDS& f) {
    const double width = DecimalValue(f.fWidth);
    const double gamma = BinaryWidened(f.fGamma);
    const float half = f.fWidth / 2;
    Scaled(DecimalValue(half));
    return width + gamma + DecimalSum({f.fWidth, 1.5});
}
