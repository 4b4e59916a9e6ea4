// Templates (control ids, kinds and places in dialog units) of the guide-line editor, the grid fill
// dialog and the trace wizard's pages. The wizard's preview covers the left half of its pages, so the
// pages keep their controls in the right half.
#include "tracedlgtemplates.h"

#include "tracedlgids.h"
#include "winport.h"

#include <vector>

namespace {

using winport::DialogItemTemplate;
using winport::DialogTemplate;

// Builds the dialog templates as item lists in memory, registers them one by one with winport and
// takes them back by id. Small helpers make single controls, Dialog and Page wrap a list of them
// in a size and style, and Templates puts the whole set together. Registering and unregistering
// both run Templates, so a dialog added there is covered at both ends and no state is kept between
// the calls.
constexpr DWORD kTab = WS_TABSTOP | WS_GROUP;

DialogItemTemplate Edit(int id, int x, int y, int cx = 50, DWORD extra = 0) {
    return {id, "Edit", "", (DWORD)(kTab | WS_BORDER | ES_AUTOHSCROLL | extra), x, y, cx, 12};
}
DialogItemTemplate Spin(int id, int x, int y) {
    // No buddy style ties the arrows to an edit; callers only place them 2 units right of one, as
    // at x 242 beside an edit covering 190 to 240.
    return {id, "msctls_updown32", "", UDS_ARROWKEYS, x, y, 10, 12};
}
DialogItemTemplate Push(int id, int x, int y) {
    return {id, "Button", "", kTab | BS_PUSHBUTTON, x, y, 50, 14};
}
// The ids run on from first, so a group's ids must be consecutive. Only the first button opens a
// group; the others belong to it until the next control with WS_GROUP, and so exclude each other.
// With count 3, y 80 and dy 14 they stand at 80, 94 and 108.
void Radios(std::vector<DialogItemTemplate>& items, int first, int count, int x, int y, int dy) {
    for (int i = 0; i < count; ++i)
        items.push_back({first + i, "Button", "", (DWORD)(BS_AUTORADIOBUTTON | (i == 0 ? kTab : 0)), x,
                         y + dy * i, 60, 10});
}

DialogTemplate Dialog(UINT id, int cx, int cy, std::vector<DialogItemTemplate> items) {
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.items = std::move(items);
    // Placed from the lower right corner: in a 250 x 170 dialog OK is at 140, 149 and Cancel at
    // 193, 149, ending 7 units from the right and lower edges. OK's group flag also closes a radio
    // group that ends the items.
    t.items.push_back({IDOK, "Button", "", kTab | BS_DEFPUSHBUTTON, cx - 110, cy - 21, 50, 14});
    t.items.push_back({IDCANCEL, "Button", "", WS_TABSTOP | BS_PUSHBUTTON, cx - 57, cy - 21, 50, 14});
    return t;
}

DialogTemplate Page(UINT id, std::vector<DialogItemTemplate> items) {
    DialogTemplate t;
    t.id = id;
    t.style = WS_CHILD | DS_CONTROL | WS_CAPTION;
    t.cx = 260;
    t.cy = 140;
    t.items = std::move(items);
    return t;
}

std::vector<DialogTemplate> Templates() {
    std::vector<DialogTemplate> all;
    {
        std::vector<DialogItemTemplate> items = {
            {IDC_HINT_LIST, "SysListView32", "",
             kTab | WS_BORDER | LVS_LIST | LVS_EDITLABELS | LVS_SHOWSELALWAYS, 7, 7, 120, 130},
            Push(IDC_HINT_ADD, 135, 7),
            Push(IDC_HINT_DELETE, 135, 25),
            Push(IDC_HINT_LOCK, 135, 43),
            Push(IDC_HINT_SORT, 135, 61),
            {IDC_HINT_UNIT, "Static", "", 0, 135, 82, 40, 8},
        };
        Radios(items, IDC_HINT_DIRECTION, 2, 135, 96, 14);
        all.push_back(Dialog(IDD_DLGHINTEDIT, 250, 170, std::move(items)));
    }
    {
        std::vector<DialogItemTemplate> items = {
            Edit(IDC_GRIDFILL_ANGLE, 70, 8, 40),
            Spin(IDC_SPINGRIDFILLANGLE, 112, 8),
            Edit(IDC_GRIDFILL_SPACING, 70, 24, 60),
            {IDC_GRIDFILL_COLOR, "ComboBox", "", kTab | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL,
             70, 40, 80, 80},
            Edit(IDC_GRIDFILL_LINEWIDTH, 70, 58, 60),
        };
        Radios(items, IDC_GRIDFILL_KIND, 2, 7, 80, 12);
        Radios(items, IDC_GRIDFILL_REGION, 2, 110, 80, 12);
        all.push_back(Dialog(IDD_DLGGRIDFILL, 220, 140, std::move(items)));
    }
    {
        std::vector<DialogItemTemplate> items = {
            Edit(IDC_IMAGE_COLORS, 190, 8, 60, ES_READONLY),
            Edit(IDC_IMAGE_RESOLUTION, 190, 24, 60, ES_READONLY),
            Edit(IDC_IMAGE_SIZEX, 190, 40, 60, ES_READONLY),
            Edit(IDC_IMAGE_SIZEY, 190, 56, 60, ES_READONLY),
        };
        Radios(items, IDC_IMAGE_UNIT, 3, 140, 80, 14);
        all.push_back(Page(IDD_PAGEIMAGEINFO, std::move(items)));
    }
    // Passed to the first page as a copy, so that the second can start from the same controls and
    // ids and add its count row at y 62.
    const std::vector<DialogItemTemplate> curve = {
        {IDC_CURVE_CHECK, "Button", "", kTab | BS_AUTOCHECKBOX, 140, 8, 100, 10},
        Edit(IDC_CURVE_VALUE1, 190, 26),
        Spin(IDC_SPINCURVEVALUE1, 242, 26),
        Edit(IDC_CURVE_VALUE2, 190, 44),
        Spin(IDC_SPINCURVEVALUE2, 242, 44),
    };
    all.push_back(Page(IDD_PAGECURVEPARA, curve));
    std::vector<DialogItemTemplate> thinning = curve;
    thinning.push_back(Edit(IDC_THINNING_COUNT, 190, 62));
    thinning.push_back(Spin(IDC_SPINTHINNINGCOUNT, 242, 62));
    all.push_back(Page(IDD_PAGETRACETHINNING, std::move(thinning)));
    return all;
}

} // namespace

namespace flatcanvasres {

void RegisterTraceDialogs() {
    for (const DialogTemplate& t : Templates())
        winport::RegisterDialogTemplate(t);
}

void UnregisterTraceDialogs() {
    for (const DialogTemplate& t : Templates())
        winport::UnregisterDialogTemplate(t.id);
}

} // namespace flatcanvasres
