/*
 * Builds dialog templates, tool bars and a string table in code and registers them under numeric
 * ids. Two helpers append radio groups and checks to a template; the registering function fills
 * one template after another, registers it, and ends with the bars and strings. That work sits
 * behind a once flag, so repeated calls from several constructors do it a single time. The control
 * ids given here must agree with the ids the pages use when they exchange, enable or fill their
 * controls.
 */
#include "machinepageresources.h"
#include "configpageresources.h"
#include "shareduibase.h"

#include <mutex>

namespace {

// A radio group of consecutive ids, the first starting the group.
void AddRadios(winport::DialogTemplate& t, int first, int count, int x, int y) {
    // Buttons stand 12 units apart: first 1256 with count 5 at y 8 gives ids 1256 to 1260 at y 8,
    // 20, 32, 44 and 56.
    for (int i = 0; i < count; ++i)
        t.items.push_back({first + i, "Button", "",
                           (DWORD)(BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)), x, y + 12 * i,
                           120, 10});
}

// WS_GROUP ends the radio group added before it; without it the check would count as a member of
// that group.
void AddCheck(winport::DialogTemplate& t, int id, int x, int y) {
    t.items.push_back({id, "Button", "", (DWORD)(BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP), x, y, 120, 10});
}

} // namespace

void sharedui::RegisterMachinePageResources() {
    // Stands outside the once flag, so it runs on each call and before this function's own
    // templates.
    RegisterConfigPageResources();
    // Callers arriving together wait here until the first one has finished registering.
    static std::once_flag once;
    std::call_once(once, [] {
        // Machine types: ENGRAVER, LASER, CUTTER, PLAT, SLOT, POWER LASER.
        winport::DialogTemplate type = sharedui::PageTemplate(1214, "Machine type");
        AddRadios(type, 1256, 6, 8, 8);
        winport::RegisterDialogTemplate(type);

        winport::DialogTemplate orientation = sharedui::PageTemplate(1218, "Coordinates");
        AddRadios(orientation, 1256, 5, 8, 8);
        AddCheck(orientation, 1264, 8, 80);
        winport::RegisterDialogTemplate(orientation);

        const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
        winport::DialogTemplate comm = sharedui::PageTemplate(1216, "Serial port");
        // This assignment replaces the item list, so the checks have to be appended after it.
        comm.items = {{1258, "ComboBox", "", dropList, 8, 8, 80, 120},
                      {1259, "ComboBox", "", dropList, 8, 28, 80, 80},
                      {1261, "ComboBox", "", dropList, 8, 48, 80, 80},
                      {1262, "ComboBox", "", dropList, 8, 68, 80, 80}};
        AddCheck(comm, 1260, 120, 8);
        AddCheck(comm, 1264, 120, 24);
        AddCheck(comm, 1263, 120, 40);
        winport::RegisterDialogTemplate(comm);

        winport::DialogTemplate slot = sharedui::PageTemplate(1244, "Slotting");
        AddRadios(slot, 1398, 2, 8, 8);
        AddCheck(slot, 1402, 8, 120);
        winport::RegisterDialogTemplate(slot);

        winport::DialogTemplate choice;
        choice.id = 1213;
        choice.caption = "Devices";
        choice.cx = 320;
        choice.cy = 200;
        // CBS_DROPDOWN lets the user type a text that is not in the list, unlike the drop lists of
        // the serial page.
        const DWORD editCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
        const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
        choice.items = {
            {1252, "ComboBox", "", editCombo, 8, 8, 140, 120},
            {1253, "ComboBox", "", editCombo, 8, 28, 140, 120},
            {1254, "ListBox", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 170, 8, 140, 150},
            {1255, "Button", "Take", button, 8, 50, 60, 14},
            {1256, "Button", "New", button, 8, 70, 60, 14},
            {1257, "Button", "Drop", button, 8, 90, 60, 14},
            {1258, "Button", "Edit", button, 8, 110, 60, 14},
            {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 180, 50, 14},
            {IDCANCEL, "Button", "Cancel", button, 260, 180, 50, 14}};
        winport::RegisterDialogTemplate(choice);

        // The device bar: button, device box, separator, port label place, port box.
        winport::RegisterToolBar(1211, {40055, 40056, ID_SEPARATOR, 40057, 40058});
        // The space-cut bar: its three sub-operations, the length edit's place.
        winport::RegisterToolBar(154, {40060, 40061, 40062, 40063});
        winport::RegisterStringTable(nullptr, {{40079, "COM"},
                                               {40080, "LPT"},
                                               {40081, "Network"},
                                               {40082, "USB"},
                                               {40083, "Machine settings"}});
    });
}
