// Keyboard layouts (input languages). A layout handle's low word is its language id. The list of
// installed layouts is the layer's own and starts empty; tests install one with SetKeyboardLayouts. The
// active layout is the process's (the thread argument is ignored).
#pragma once

#include "winport/wintypes.h"

#include <vector>

WINPORT_DECLARE_HANDLE(HKL);

#define HKL_PREV 0
#define HKL_NEXT 1
#define KLF_ACTIVATE 0x00000001
#define KLF_REORDER 0x00000008
#define KLF_SETFORPROCESS 0x00000100

// nBuff 0: the number of layouts; otherwise copies at most nBuff of them and returns how many.
WINPORT_API int GetKeyboardLayoutList(int nBuff, HKL* lpList);
// The active layout; null when none is installed.
WINPORT_API HKL GetKeyboardLayout(DWORD idThread);
// Activates an installed layout (or the one after or before the active one with HKL_NEXT, HKL_PREV);
// KLF_REORDER moves it to the head of the list. Returns the layout active before, or null (with
// ERROR_INVALID_PARAMETER) when the layout is not installed.
WINPORT_API HKL ActivateKeyboardLayout(HKL hkl, UINT flags);

namespace winport {

// Installs the layouts in this order; the first becomes active.
WINPORT_API void SetKeyboardLayouts(const std::vector<HKL>& layouts);

} // namespace winport
