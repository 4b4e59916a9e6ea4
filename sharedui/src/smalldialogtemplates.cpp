/*
 * Builds the dialog templates in memory and registers them together with the choice strings, so
 * that both can be looked up by id. Templates lays out each dialog through the helpers above it,
 * which append controls to the template they are given; the order of appending is the tab order
 * and also bounds the radio groups. RegisterSmallDialogTemplates then adds just the ids that are
 * not yet known, under a lock, so it can be called repeatedly and from several threads.
 */
#include "smalldialogtemplates.h"

#include "dlgarclntset.h"
#include "dlginputpassword.h"
#include "dlglmtset.h"

#include <mutex>
#include <vector>

namespace {

using winport::DialogItemTemplate;
using winport::DialogTemplate;

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kEdit = kTab | ES_AUTOHSCROLL;
constexpr DWORD kDropList = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;

// Places both buttons from the dialog's size, so cx and cy must be set first. In a 180 x 60 dialog
// OK stands at (70, 39) and Cancel at (123, 39), which leaves 7 units to the right and below.
// Called last, so that the buttons end the tab order.
void AddOkCancel(DialogTemplate& t) {
    t.items.push_back({IDOK, "Button", "", kTab | BS_DEFPUSHBUTTON, t.cx - 110, t.cy - 21, 50, 14});
    t.items.push_back({IDCANCEL, "Button", "", kTab | BS_PUSHBUTTON, t.cx - 57, t.cy - 21, 50, 14});
}

// A radio group in a row: its first button starts the group and has the group's id.
void AddRadioGroup(DialogTemplate& t, int group, int buttons, int x, int y) {
    // A group runs until the next control with WS_GROUP, so just the first button carries it.
    // Buttons stand 40 units apart: with x = 100 they are at 100, 140 and 180.
    for (int i = 0; i < buttons; ++i)
        t.items.push_back({RadioButtonId(group, i), "Button", "",
                           (DWORD)(kTab | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0)), x + 40 * i, y, 36,
                           10});
}

// A dialog of radio groups one under the other; returns the next free row.
template <size_t N> int AddRadioRows(DialogTemplate& t, const int (&groups)[N], int buttons) {
    // Row k lies at y = 7 + 13 * k, so the returned row count is also the index at which the
    // caller goes on placing controls.
    int row = 0;
    for (int group : groups)
        AddRadioGroup(t, group, buttons, 100, 7 + 13 * row++);
    return row;
}

std::vector<DialogTemplate> Templates() {
    std::vector<DialogTemplate> all;

    DialogTemplate password{IDD_INPUT_PASSWORD, "", kModal, 0, 0, 180, 60, {}};
    password.items = {{IDC_PASSWORD_EDIT, "Edit", "", kEdit | ES_PASSWORD, 7, 12, 166, 14}};
    AddOkCancel(password);
    all.push_back(password);

    // The list box fills the whole window, and there is no caption and no OK or Cancel.
    DialogTemplate popup{IDD_POPUP_LIST, "", WS_POPUP, 0, 0, 80, 80, {}};
    popup.items = {{IDC_POPUP_LIST, "ListBox", "", kTab | LBS_NOTIFY | LBS_HASSTRINGS, 0, 0, 80, 80}};
    all.push_back(popup);

    DialogTemplate lmt{IDD_LMT_SET, "", kModal, 0, 0, 280, 250, {}};
    int row = AddRadioRows(lmt, LMT_STATUS_GROUPS, 3);
    // WS_GROUP here closes the last radio group; without it the edits would count as part of that
    // group.
    lmt.items.push_back({IDC_LMT_VALUE1, "Edit", "", kEdit | WS_GROUP, 60, 7 + 13 * row, 50, 12});
    lmt.items.push_back({IDC_LMT_VALUE2, "Edit", "", kEdit, 160, 7 + 13 * row, 50, 12});
    // The row moves on after this edit, so the combo box lands on the line below the three edits.
    lmt.items.push_back({IDC_LMT_VALUE3, "Edit", "", kEdit, 220, 7 + 13 * row++, 50, 12});
    // The height of a drop-down list in a template includes its opened list, hence 60 in a 13-unit
    // row.
    lmt.items.push_back({IDC_LMT_CHOICE, "ComboBox", "", kDropList, 60, 7 + 13 * row, 100, 60});
    AddOkCancel(lmt);
    all.push_back(lmt);

    DialogTemplate netLmt{IDD_NET_LMT_SET, "", kModal, 0, 0, 240, 170, {}};
    AddRadioRows(netLmt, NET_LMT_STATUS_GROUPS, 3);
    AddOkCancel(netLmt);
    all.push_back(netLmt);

    DialogTemplate mask{IDD_NET_MOTOR_MASK, "", kModal, 0, 0, 200, 110, {}};
    AddRadioRows(mask, NET_MOTOR_MASK_GROUPS, 2);
    AddOkCancel(mask);
    all.push_back(mask);

    DialogTemplate home{IDD_NET_GO_HOME_PARA, "", kModal, 0, 0, 200, 120, {}};
    home.items = {
        {IDC_HOME_ORIGIN, "ComboBox", "", kDropList, 90, 7, 100, 60},
        {IDC_HOME_POWER_ON, "ComboBox", "", kDropList, 90, 22, 100, 60},
        {IDC_HOME_SPEED, "Edit", "", kEdit, 90, 37, 100, 12},
        {IDC_HOME_BACK_X, "Edit", "", kEdit, 90, 52, 100, 12},
        {IDC_HOME_BACK_Y, "Edit", "", kEdit, 90, 67, 100, 12},
        {IDC_HOME_BACK_Z, "Edit", "", kEdit, 90, 82, 100, 12},
    };
    AddOkCancel(home);
    all.push_back(home);

    // Two ids share one layout, so a change to it reaches both dialogs.
    for (UINT id : {(UINT)IDD_ARC_LNT_SET, (UINT)IDD_ARC_LNT_SET_ALT}) {
        DialogTemplate arc{id, "", kModal, 0, 0, 220, 110, {}};
        for (int level = 0; level < SPEED_ACC_LEVELS; ++level) {
            const ArcLevelIds& ids = ARC_LEVEL_IDS[level];
            const int y = 7 + 15 * level;
            arc.items.push_back({ids.check, "Button", "", kTab | BS_AUTOCHECKBOX, 7, y, 40, 10});
            // ES_NUMBER lets digits be typed but no sign or decimal point.
            arc.items.push_back({ids.radiusEdit, "Edit", "", kEdit | ES_NUMBER, 50, y, 50, 12});
            // The styles hold neither UDS_AUTOBUDDY nor UDS_SETBUDDYINT, so the template itself
            // ties no spin to its edit.
            arc.items.push_back({ids.radiusSpin, "msctls_updown32", "", UDS_ARROWKEYS, 100, y, 10, 12});
            arc.items.push_back({ids.speedEdit, "Edit", "", kEdit | ES_NUMBER, 120, y, 50, 12});
            arc.items.push_back({ids.speedSpin, "msctls_updown32", "", UDS_ARROWKEYS, 170, y, 10, 12});
        }
        AddOkCancel(arc);
        all.push_back(arc);
    }

    DialogTemplate tool{IDD_AUTO_TOOL_CHANGE, "", kModal, 0, 0, 200, 100, {}};
    tool.items = {
        {IDC_TOOL_CHANGE_USE, "Button", "", kTab | BS_AUTOCHECKBOX, 7, 7, 120, 10},
        {IDC_TOOL_CHANGE_LENGTH1, "Edit", "", kEdit, 90, 22, 100, 12},
        {IDC_TOOL_CHANGE_LENGTH2, "Edit", "", kEdit, 90, 37, 100, 12},
        {IDC_TOOL_CHANGE_LENGTH3, "Edit", "", kEdit, 90, 52, 100, 12},
    };
    AddOkCancel(tool);
    all.push_back(tool);
    return all;
}

} // namespace

namespace sharedui {

void RegisterSmallDialogTemplates() {
    static std::mutex lock;
    // Held over lookup and registration together; otherwise two threads could both miss an id and
    // both register it.
    std::lock_guard<std::mutex> hold(lock);
    for (const DialogTemplate& t : Templates())
        if (!winport::FindDialogTemplate(t.id))
            winport::RegisterDialogTemplate(t);
    // The choice lists of the limit and homing dialogs: the corner of the origin, and what the controller
    // does about the origin when it is switched on.
    const winport::StringTableEntry strings[] = {
        {IDS_ORIGIN_CHOICE_FIRST + 0, "Bottom left"}, {IDS_ORIGIN_CHOICE_FIRST + 1, "Bottom right"},
        {IDS_ORIGIN_CHOICE_FIRST + 2, "Top left"},    {IDS_ORIGIN_CHOICE_FIRST + 3, "Top right"},
        {IDS_POWER_ON_CHOICE_FIRST + 0, "Go home"},   {IDS_POWER_ON_CHOICE_FIRST + 1, "Stay"},
        {IDS_POWER_ON_CHOICE_FIRST + 2, "Ask"},
    };
    CString text;
    // Each string is checked by itself, so one that exists keeps its text while the others are
    // still added.
    for (const winport::StringTableEntry& entry : strings)
        if (!winport::FindString(entry.id, text))
            winport::RegisterStringTable(nullptr, {entry});
}

} // namespace sharedui
