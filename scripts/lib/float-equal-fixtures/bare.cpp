// Every way two reals are compared with == or != without saying which equality is meant; each line marked
// "EQUAL:" must be named by the check.
#include <cstdint>

struct tagFIELDS {
    double dSpeed;
    float fPower;
    int32_t nWord;
};

template <typename T> bool Same(T a, T b) {
    return a == b; // EQUAL: in a template, for its floating instances
}

bool Bare(const tagFIELDS& shown, const tagFIELDS& kept) {
    bool changed = shown.dSpeed != kept.dSpeed; // EQUAL: a double changed
    changed |= shown.fPower == kept.fPower; // EQUAL: a float unchanged
    changed |= shown.fPower != kept.nWord * 0.01f; // EQUAL: a float against a stored word in hundredths
    changed |= shown.dSpeed == 0; // EQUAL: an integer literal made real
    changed |= shown.fPower != 0.1f; // EQUAL: a literal the float holds only nearly
    changed |= shown.dSpeed == shown.dSpeed; // EQUAL: itself, asked of a member
    changed |= shown.nWord == kept.dSpeed; // EQUAL: an integer against a real
    return changed || Same(shown.dSpeed, kept.dSpeed) || Same(1, 2);
}
