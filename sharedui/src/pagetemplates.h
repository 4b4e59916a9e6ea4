// Pieces of the dialog templates of the option pages, the output panels and the platform dialogs:
// control styles, radio rows, the OK and Cancel pair, and registering a set once.
#pragma once

#include "dlglmtset.h"
#include "winport.h"

#include <vector>

namespace sharedui::tmpl {

inline constexpr DWORD kTab = WS_TABSTOP;
inline constexpr DWORD kEdit = kTab | ES_AUTOHSCROLL;
inline constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
inline constexpr DWORD kPush = kTab | BS_PUSHBUTTON;
inline constexpr DWORD kDropList = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
inline constexpr DWORD kSpin = UDS_ALIGNRIGHT | UDS_ARROWKEYS;

// A radio row whose first button starts the group; ids(i) names button i.
template <class Ids> void AddRadioRow(winport::DialogTemplate& t, int buttons, int y, Ids ids) {
    for (int i = 0; i < buttons; ++i)
        t.items.push_back({ids(i), "Button", "", (DWORD)(kTab | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0)),
                           7 + 40 * i, y, 36, 10});
}
// Buttons with the group's own id and the library's ids beyond (RadioButtonId).
inline void AddRadioGroup(winport::DialogTemplate& t, int group, int buttons, int y) {
    AddRadioRow(t, buttons, y, [group](int i) { return RadioButtonId(group, i); });
}
// Buttons with consecutive ids from first.
inline void AddConsecutiveRadios(winport::DialogTemplate& t, int first, int buttons, int y) {
    AddRadioRow(t, buttons, y, [first](int i) { return first + i; });
}

inline void AddOkCancel(winport::DialogTemplate& t) {
    t.items.push_back({IDOK, "Button", "", kTab | BS_DEFPUSHBUTTON, t.cx - 110, t.cy - 21, 50, 14});
    t.items.push_back({IDCANCEL, "Button", "", kPush, t.cx - 57, t.cy - 21, 50, 14});
}

// Registers each template whose id has none yet (a host's own template wins).
inline void RegisterMissing(const std::vector<winport::DialogTemplate>& all) {
    for (const winport::DialogTemplate& t : all)
        if (!winport::FindDialogTemplate(t.id))
            winport::RegisterDialogTemplate(t);
}

} // namespace sharedui::tmpl
