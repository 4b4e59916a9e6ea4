/*
 * Keeps one process-wide list of keyboard layouts with an active entry, behind the Win32 layout
 * calls. SetKeyboardLayouts fills the list and makes its first entry active; before that the list
 * is empty and activation fails. Every call holds the one lock in State while it reads or changes
 * the list.
 */
#include "winport/keyboard.h"
#include "winport/lasterror.h"

#include <algorithm>
#include <mutex>

namespace {

struct Layouts {
    std::mutex lock;
    std::vector<HKL> list;
    HKL active = nullptr;
};

Layouts& State() {
    static Layouts state;
    return state;
}

} // namespace

int GetKeyboardLayoutList(int nBuff, HKL* lpList) {
    Layouts& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    const int count = (int)s.list.size();
    // Without a buffer the call answers how many layouts there are, so a caller can size one.
    if (nBuff <= 0 || !lpList)
        return count;
    const int n = std::min(nBuff, count);
    std::copy(s.list.begin(), s.list.begin() + n, lpList);
    return n;
}

HKL GetKeyboardLayout(DWORD) {
    Layouts& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.active;
}

HKL ActivateKeyboardLayout(HKL hkl, UINT flags) {
    Layouts& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.list.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto current = std::find(s.list.begin(), s.list.end(), s.active);
    // An active layout missing from the list counts as position 0.
    const size_t at = current == s.list.end() ? 0 : size_t(current - s.list.begin());
    const size_t n = s.list.size();
    HKL target = hkl;
    // Both steps wrap. With 3 layouts and at = 0, HKL_PREV gives (0 + 3 - 1) % 3 = 2; adding n
    // first keeps the unsigned value from going below zero.
    if (hkl == reinterpret_cast<HKL>((UINT_PTR)HKL_NEXT))
        target = s.list[(at + 1) % n];
    else if (hkl == reinterpret_cast<HKL>((UINT_PTR)HKL_PREV))
        target = s.list[(at + n - 1) % n];
    auto found = std::find(s.list.begin(), s.list.end(), target);
    if (found == s.list.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Moves the chosen layout to the front and keeps the order of the rest: A B C with C chosen
    // becomes C A B.
    if (flags & KLF_REORDER)
        std::rotate(s.list.begin(), found, found + 1);
    HKL previous = s.active;
    s.active = target;
    return previous;
}

void winport::SetKeyboardLayouts(const std::vector<HKL>& layouts) {
    Layouts& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.list = layouts;
    s.active = layouts.empty() ? nullptr : layouts.front();
}
