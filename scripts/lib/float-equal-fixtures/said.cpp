// Every comparison here says which equality it means through realequal.h, compares a literal the type
// holds exactly, or compares no real at all: the check names none of them.
#include <cstdint>

#include "realequal.h"

struct tagFIELDS {
    double dSpeed;
    float fPower;
    int32_t nWord;
};

bool Said(const tagFIELDS& shown, const tagFIELDS& kept) {
    bool changed = !Unchanged(shown.dSpeed, kept.dSpeed);
    changed |= !Unchanged(shown.fPower, kept.nWord * 0.01f);
    changed |= ExactlyEqual(shown.dSpeed, kept.dSpeed);
    changed |= IsExactZero(shown.fPower);
    changed |= shown.dSpeed == 0.0; // a literal the double holds exactly
    changed |= shown.fPower != 1.5f;
    changed |= shown.nWord == kept.nWord;
    changed |= shown.dSpeed < kept.dSpeed;
    return changed;
}
