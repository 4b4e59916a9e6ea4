/*
 * Builds the library's dialog layouts and strings in code and registers them with winport.
 * Templates returns the layouts, kStrings holds the texts, and RegisterHostlinkResources joins
 * both with the device templates and strings before registering them. An id that is already found
 * is left alone, so the first registration wins. The work is done once per process and has to come
 * before a dialog or string from these lists is asked for.
 */
#include "resourcesetup.h"
#include "hostlinkstrings.h"

#include "devresources.h"

#include "hostlinkres.h"

#include "winport.h"

#include <iterator>
#include <mutex>
#include <vector>

namespace {

using winport::DialogItemTemplate;
using winport::DialogTemplate;

constexpr DWORD kTab = WS_TABSTOP;
// A page lives inside another window, hence WS_CHILD; DS_CONTROL lets the Tab key move between the
// surrounding dialog's controls and the page's own.
constexpr DWORD kPage = WS_CHILD | DS_CONTROL;
// Modal dialogs are top-level windows, so they take WS_POPUP, which cannot be combined with the
// WS_CHILD of a page.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kEdit = kTab | ES_AUTOHSCROLL;
// Button types are values in the low bits, not separate flags, so a style may hold only one.
// Joining BS_AUTOCHECKBOX (3) and BS_AUTORADIOBUTTON (9) would give 11, which is BS_OWNERDRAW.
constexpr DWORD kBitmapButton = kTab | BS_OWNERDRAW;
constexpr DWORD kButton = kTab | BS_PUSHBUTTON;
constexpr DWORD kDropList = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
// Unlike the drop list above, this one keeps an edit part, so a distance that is not in the list
// can be typed.
constexpr DWORD kDropDown = kTab | CBS_DROPDOWN | WS_VSCROLL;
// WS_GROUP opens a radio group that runs to the next control with WS_GROUP. The buttons after the
// first leave it out, or each would become a group of its own and no longer clear the others.
constexpr DWORD kRadioFirst = kTab | BS_AUTORADIOBUTTON | WS_GROUP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;

// Appends to the items, so it must follow their assignment, which would otherwise drop both
// buttons. Places count back from the lower right corner: in a dialog of 200 by 150, OK starts at
// 90, 129 and Cancel at 143, 129, leaving 7 units to the right and below.
void AddOkCancel(DialogTemplate& t) {
    // WS_GROUP here also closes a radio group that ends just before the buttons, as in the origin
    // list.
    t.items.push_back(
        {IDOK, "Button", "OK", kTab | BS_DEFPUSHBUTTON | WS_GROUP, t.cx - 110, t.cy - 21, 50, 14});
    t.items.push_back({IDCANCEL, "Button", "Cancel", kButton, t.cx - 57, t.cy - 21, 50, 14});
}

// The four numbers that end each item are x, y, width and height in dialog units, which scale with
// the dialog's font. The order of the items is the tab order.
std::vector<DialogTemplate> Templates() {
    std::vector<DialogTemplate> all;

    // Axis moves: the move cross on the left, origins in the middle, mode, speed, distance and position on
    // the right. A bitmap button's caption names its images.
    DialogTemplate axis{IDD_PAGE_MOVEAXIS, "", kPage, 0, 0, 330, 150, {}};
    // WS_GROUP on the speed edit ends the radio pair before it. A combo box's height includes its
    // dropped list: the distance box at y 38 with height 80 reaches 118, across the position
    // edits, but covers them only while it is open.
    axis.items = {
        {IDC_MOVE_YUP, "Button", "YUP", kBitmapButton | WS_GROUP, 40, 8, 28, 24},
        {IDC_MOVE_XLEFT, "Button", "XLEFT", kBitmapButton, 8, 38, 28, 24},
        {IDC_MOVE_HOME, "Button", "HOME", kBitmapButton, 40, 38, 28, 24},
        {IDC_MOVE_XRIGHT, "Button", "XRIGHT", kBitmapButton, 72, 38, 28, 24},
        {IDC_MOVE_YDOWN, "Button", "YDOWN", kBitmapButton, 40, 68, 28, 24},
        {IDC_MOVE_ZUP, "Button", "ZUP", kBitmapButton, 110, 8, 28, 24},
        {IDC_MOVE_ZDOWN, "Button", "ZDOWN", kBitmapButton, 110, 68, 28, 24},
        {IDC_SET_XYORG, "Button", "XYORG", kBitmapButton, 150, 8, 28, 24},
        {IDC_SET_ZORG, "Button", "ZORG", kBitmapButton, 150, 38, 28, 24},
        {IDC_SAVE_ORG, "Button", "SAVEORG", kBitmapButton, 150, 68, 28, 24},
        {IDC_LOAD_ORG, "Button", "LOADORG", kBitmapButton, 182, 68, 28, 24},
        {IDC_COR_MODE, "Button", "", kButton, 182, 8, 40, 14},
        {IDC_MOVE_BY_DIST, "Button", "", kRadioFirst, 230, 8, 45, 10},
        {IDC_MOVE_CONTINUOUS, "Button", "", kRadio, 278, 8, 45, 10},
        {IDC_MOVE_SPEED, "Edit", "", kEdit | WS_GROUP, 230, 22, 90, 12},
        {IDC_MOVE_DIST, "ComboBox", "", kDropDown, 230, 38, 90, 80},
        {IDC_POS_X, "Edit", "", kEdit, 230, 54, 90, 12},
        {IDC_POS_Y, "Edit", "", kEdit, 230, 68, 90, 12},
        {IDC_POS_Z_LABEL, "Static", "Z", 0, 220, 82, 8, 10},
        {IDC_POS_Z, "Edit", "", kEdit, 230, 82, 90, 12},
        {IDC_ACTIVE_Z, "ComboBox", "", kDropList, 230, 98, 40, 60},
        {IDC_ZAXIS_SET, "Button", "", kButton, 274, 98, 46, 14},
        {IDC_ORG_SHIFT, "Button", "", kButton, 182, 38, 40, 14},
        {IDC_MOVE_HINT, "Static", "", 0, 8, 130, 310, 12},
    };
    all.push_back(axis);

    // Device parameters: the picture of the selected parameter at the top left, above the value edit and
    // left of the step buttons; the list on the right.
    DialogTemplate para{IDD_PAGE_PARASET, "", kPage, 0, 0, 330, 150, {}};
    // LBS_USETABSTOPS makes the list expand tab characters, so one entry can show columns.
    para.items = {
        {IDC_PARA_VALUE, "Edit", "", kEdit, 8, 120, 80, 12},
        {IDC_PARA_SPIN, "msctls_updown32", "", UDS_ARROWKEYS, 90, 120, 10, 12},
        {IDC_PARA_PLUS, "Button", "PLUS", kBitmapButton, 150, 8, 24, 24},
        {IDC_PARA_MINUS, "Button", "MINUS", kBitmapButton, 150, 40, 24, 24},
        {IDC_PARA_LIST, "ListBox", "", kTab | LBS_NOTIFY | LBS_HASSTRINGS | LBS_USETABSTOPS | WS_VSCROLL, 182,
         8, 140, 130},
    };
    all.push_back(para);

    DialogTemplate orgList{IDD_ORG_LIST, "", kModal, 0, 0, 200, 150, {}};
    // The second choice uses the id after IDC_ORG_CHOICE, so that number must not be given to
    // another control of this dialog.
    orgList.items = {
        {IDC_ORG_LISTBOX, "ListBox", "", kTab | LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL, 7, 7, 186, 90},
        {IDC_ORG_CHOICE, "Button", "", kRadioFirst, 7, 102, 80, 10},
        {IDC_ORG_CHOICE + 1, "Button", "", kRadio, 100, 102, 80, 10},
    };
    AddOkCancel(orgList);
    all.push_back(orgList);

    DialogTemplate start{IDD_START_WORK, "", kModal, 0, 0, 200, 80, {}};
    // As in the origin list, the second radio button takes the next id. The file field is
    // read-only: its text can be selected and copied but not typed over.
    start.items = {
        {IDC_START_MODE, "Button", "", kRadioFirst, 7, 7, 80, 10},
        {IDC_START_MODE + 1, "Button", "", kRadio, 100, 7, 80, 10},
        {IDC_START_FILE, "Edit", "", kEdit | WS_GROUP | ES_READONLY, 7, 24, 186, 12},
    };
    AddOkCancel(start);
    all.push_back(start);

    DialogTemplate test{IDD_PAGE_TEST, "", kPage, 0, 0, 330, 150, {}};
    // The spin has no buddy style, so it does not change the edit by itself;
    // CPageTest::OnDeltaposSpin works out the new count. ES_NUMBER limits typing to digits, while
    // the range is checked in CPageTest::DoDataExchange, which also fills the axis list.
    test.items = {
        {IDC_TEST_AXIS, "ComboBox", "", kDropList, 60, 10, 60, 60},
        {IDC_TEST_TURNS, "Edit", "", kEdit | ES_NUMBER, 60, 28, 50, 12},
        {IDC_TEST_SPIN, "msctls_updown32", "", UDS_ARROWKEYS, 112, 28, 10, 12},
        {IDC_TEST_START, "Button", "", kButton, 60, 48, 50, 14},
    };
    all.push_back(test);

    DialogTemplate coordinate{IDD_COORDINATE, "", kModal, 0, 0, 180, 90, {}};
    coordinate.items = {
        {IDC_COR_FIRST, "Edit", "", kEdit, 40, 7, 100, 12},
        {IDC_COR_SECOND, "Edit", "", kEdit, 40, 23, 100, 12},
        {IDC_COR_THIRD, "Edit", "", kEdit, 40, 39, 100, 12},
    };
    AddOkCancel(coordinate);
    all.push_back(coordinate);

    DialogTemplate zflag{IDD_ZAXIS_FLAG, "", kModal, 0, 0, 180, 90, {}};
    // The boxes take four consecutive ids from IDC_ZFLAG_0 and sit at y 7, 21, 35 and 49. The last
    // ends at 59, above the OK row at 69; a fifth would span 63 to 73 and run into it, so the
    // dialog would have to grow.
    for (int i = 0; i < 4; ++i)
        zflag.items.push_back(
            {IDC_ZFLAG_0 + i, "Button", "", kTab | BS_AUTOCHECKBOX, 7, 7 + 14 * i, 160, 10});
    AddOkCancel(zflag);
    all.push_back(zflag);

    DialogTemplate slot{IDD_PAGE_SLOTCTRL, "", kPage, 0, 0, 330, 150, {}};
    // IDC_SLOT_CONTINUOUS must directly follow IDC_SLOT_BY_DIST, because CPageSlotCtrl reads the
    // pair as move modes 0 and 1. WS_GROUP on the speed edit ends the pair.
    slot.items = {
        {IDC_SLOT_ON, "Button", "", kButton | WS_GROUP, 8, 8, 50, 14},
        {IDC_SLOT_OFF, "Button", "", kButton, 62, 8, 50, 14},
        {IDC_PRESS_ON, "Button", "", kButton, 8, 26, 50, 14},
        {IDC_PRESS_OFF, "Button", "", kButton, 62, 26, 50, 14},
        {IDC_CUT_ON, "Button", "", kButton, 8, 44, 50, 14},
        {IDC_CUT_OFF, "Button", "", kButton, 62, 44, 50, 14},
        {IDC_SLOT_BACK, "Button", "", kButton, 8, 70, 50, 14},
        {IDC_SLOT_FORWARD, "Button", "", kButton, 62, 70, 50, 14},
        {IDC_SLOT_HOME, "Button", "", kButton, 116, 70, 50, 14},
        {IDC_SLOT_BY_DIST, "Button", "", kRadioFirst, 180, 8, 60, 10},
        {IDC_SLOT_CONTINUOUS, "Button", "", kRadio, 250, 8, 60, 10},
        {IDC_SLOT_SPEED, "Edit", "", kEdit | WS_GROUP, 180, 24, 110, 12},
        {IDC_SLOT_DIST, "ComboBox", "", kDropDown, 180, 40, 110, 80},
        {IDC_SLOT_POS, "Edit", "", kEdit, 180, 56, 110, 12},
    };
    all.push_back(slot);
    return all;
}

// Entries with a control id describe buttons of the move page. The order is free, since each entry
// is registered by its id. Placeholders must match what the callers pass: CPageTest formats
// IDS_TEST_TURNS_RANGE with one int, so it holds one %d.
const winport::StringTableEntry kStrings[] = {
    {IDC_MOVE_HOME, "Home (Home)"},
    {IDC_MOVE_YUP, "Y+ (Up)"},
    {IDC_LOAD_ORG, "Recall a stored origin"},
    {IDC_MOVE_ZUP, "Z up (Page Up)"},
    {IDC_MOVE_XLEFT, "X- (Left)"},
    {IDC_SET_XYORG, "Set the XY origin here"},
    {IDC_MOVE_XRIGHT, "X+ (Right)"},
    {IDC_SET_ZORG, "Set the Z origin here (End)"},
    {IDC_COR_MODE, "Machine or origin coordinates"},
    {IDC_MOVE_YDOWN, "Y- (Down)"},
    {IDC_SAVE_ORG, "Set the origin here and store it (Enter)"},
    {IDC_MOVE_ZDOWN, "Z down (Page Down)"},
    {IDS_PARA_SPEED, "Speed"},
    {IDS_PARA_ACCEL, "Acceleration"},
    {IDS_PARA_JUMP_SPEED, "Jump speed"},
    {IDS_PARA_START_SPEED, "Start speed"},
    {IDS_PARA_CORNER, "Corner speed"},
    {IDS_PARA_MODE, "Mode"},
    {IDS_PARA_CHOICE_OFF, "Off"},
    {IDS_PARA_CHOICE_OFF + 1, "On"},
    {IDS_PARA_ENGRAVER_ACCEL, "Acceleration"},
    {IDS_PARA_ENGRAVER_CORNER, "Corner speed"},
    {IDS_PARA_ENGRAVER_MODE, "Mode"},
    {IDS_LOAD_ORG_TITLE, "Recall origin"},
    {IDS_SAVE_ORG_TITLE, "Store origin"},
    {IDS_COR_ABSOLUTE, "Machine"},
    {IDS_COR_RELATIVE, "Origin"},
    {IDS_PARA_ENGRAVER_SPINDLE, "Spindle"},
    {IDS_PARA_ENGRAVER_COOL, "Cooling"},
    {IDS_PARA_FREQUENCY, "Pulse frequency"},
    {IDS_PARA_OUT_OF_RANGE, "The value is outside the parameter's range"},
    {IDS_MOVE_OUT_OF_REACH, "The distance or position cannot be sent: its pulse count is beyond what a move "
                            "command carries, or the controller's axis scale is not known."},
    {IDS_MOVE_SPEED_RANGE, "Please enter a speed between %s %s and %s %s."},
    {IDS_MOVE_SPEED_NOT_KEPT, "The jog speed could not be saved to %s. It is used for now, but the next time "
                              "the earlier speed is shown."},
    {IDS_TEST_TURNS_RANGE, "Please enter a number of revolutions between 1 and %d."},
};

} // namespace

namespace hostlink {

void RegisterHostlinkResources() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until it is finished. Should the work throw,
    // the flag stays unset and the next call starts over, with the lookups below skipping what was
    // already registered.
    std::call_once(once, [] {
        std::vector<DialogTemplate> templates = Templates();
        for (const DialogTemplate& t : DeviceTemplates())
            templates.push_back(t);
        // Looked up one by one just before registering, so a device template that shares an id
        // with one from Templates is dropped, as that one comes earlier in the list.
        for (const DialogTemplate& t : templates)
            if (!winport::FindDialogTemplate(t.id))
                winport::RegisterDialogTemplate(t);
        std::vector<winport::StringTableEntry> strings(std::begin(kStrings), std::end(kStrings));
        for (const winport::StringTableEntry& entry : DeviceStrings())
            strings.push_back(entry);
        CString text;
        // Registered singly, so that one id already present does not keep the other strings out.
        // The text found is not used, only whether there is one.
        for (const winport::StringTableEntry& entry : strings)
            if (!winport::FindString(entry.id, text))
                winport::RegisterStringTable(nullptr, {entry});
    });
}

} // namespace hostlink

// Registers the dialog templates as well as the strings. It shares the once flag, so calling both
// functions, in either order, does the work a single time.
void hostlink::RegisterLibraryStrings() {
    RegisterHostlinkResources();
}
