// The strings and templates of the USB and network configuration pages and the sweep preparation page.
// Places are in dialog units; controls the templates do not list come into being when first addressed.
#include "configpageresources.h"
#include "dlglmtset.h"
#include "usbconfigpages.h"
#include "shareduibase.h"

#include <iterator>

namespace {

// Builds the string table and dialog templates of the configuration pages in code and registers
// them under their numeric ids. RegisterConfigPageResources first picks one language for all
// strings, then makes each template from PageTemplate's common frame, adds its controls and
// registers it once complete. The ids are the contract with the page classes: those of the USB
// pages repeat constants from usbconfigpages.h, so a number changed on one side only would
// separate a page from its control or text.
struct Text {
    UINT id;
    const char* english;
    const char* chinese;
};

// Rows 40084, 40085 and 40087 are the IDS_SPEED_ messages for the speed page's failed checks.
const Text kTexts[] = {
    {40084, "Every acceleration in use must be above 0.", "使用的加速度必须大于0。"},
    {40085, "The last stop speed must not be below the up speed.", "最后的停止速度不能小于空走速度。"},
    {40087, "Each stop speed must not be below the one before it.", "停止速度不能小于前一级的停止速度。"},
    {40101, "Add", "添加"},
    {40102, "Change", "修改"},
    {40104, "Speed", "速度"},
    {40106, "Laser on", "提前开光"},
    {40107, "Laser off", "延时关光"},
    {40108, "Backlash", "反向间隙"},
    {40110, "Y speed", "Y速度"},
    {40111, "Acceleration length", "加速长度"},
    {40121, "Speed - acceleration", "速度-加速度"},
    {40123, "Time - speed", "时间-速度"},
    {40124, "Distance - speed", "距离-速度"},
    {40129, "Distance", "加速距离"},
};

// Only a resource path of exactly "\English", in upper or lower case, selects English; any other
// path gives the Chinese texts.
bool English() {
    CString language;
    GetResPath(language);
    return language.CompareNoCase("\\English") == 0;
}

} // namespace

// Supplies the child-page style and the 320 by 220 size shared by the pages here; the item list is
// left for the caller to fill before registering.
winport::DialogTemplate sharedui::PageTemplate(UINT id, const char* caption) {
    winport::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = WS_CHILD | DS_CONTROL | WS_CAPTION;
    t.cx = 320;
    t.cy = 220;
    return t;
}

void sharedui::RegisterConfigPageResources() {
    // The language is read on each call, so a later call registers the texts of the language then
    // set.
    const bool english = English();
    winport::StringTableEntry entries[std::size(kTexts)];
    for (size_t i = 0; i < std::size(kTexts); ++i)
        entries[i] = {kTexts[i].id, english ? kTexts[i].english : winport::Utf8ToAcp(kTexts[i].chinese)};
    winport::RegisterStringTable(nullptr, entries, std::size(entries));

    const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD report = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;

    winport::DialogTemplate speed = PageTemplate(21021, "Speed");
    speed.items = {
        {1327, "Static", "", SS_OWNERDRAW, 160, 8, 152, 120},
        {1017, "ComboBox", "", dropList, 160, 132, 100, 80},
        {1088, "Button", "Preview", button, 264, 132, 48, 14},
    };
    winport::RegisterDialogTemplate(speed);

    winport::DialogTemplate laser = PageTemplate(21027, "Laser");
    laser.items = {
        {1116, "SysListView32", "", report, 8, 8, 304, 100},
        {1024, "Button", "Delete", button, 8, 200, 50, 14},
        {1229, "Button", "Change", button, 64, 200, 50, 14},
    };
    winport::RegisterDialogTemplate(laser);

    // Control id 1345 is a list here and an edit in template 1237; ids need to be unique only
    // within one dialog.
    winport::DialogTemplate sweep = PageTemplate(1238, "Sweep");
    sweep.items = {
        {1345, "SysListView32", "", report, 8, 8, 304, 100},
        {1228, "Button", "Add", button, 8, 200, 50, 14},
        {1229, "Button", "Change", button, 64, 200, 50, 14},
        {1349, "Button", "Delete", button, 120, 200, 50, 14},
    };
    winport::RegisterDialogTemplate(sweep);

    // This is IDD_USB_DEV_SPEED_PARA. Its static 1011 is owner-drawn, so Windows asks the page to
    // paint the graph through WM_DRAWITEM.
    winport::DialogTemplate usbSpeed = PageTemplate(1226, "Speed");
    usbSpeed.items = {
        {1011, "Static", "", SS_OWNERDRAW, 160, 8, 152, 120},
        {1017, "ComboBox", "", dropList, 160, 132, 100, 80},
        {1012, "Button", "Check", button, 264, 132, 48, 14},
        {1358, "Button", "Arcs", button, 264, 150, 48, 14},
    };
    winport::RegisterDialogTemplate(usbSpeed);

    // The further settings: both frequency lists, the output mode group, pulse width, machine delay,
    // the two lengths and the base count, the whole numbers with their spins.
    const DWORD edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    // Without UDS_AUTOBUDDY and UDS_SETBUDDYINT these styles neither pair a spin with an edit nor
    // make it write numbers there.
    const DWORD spin = UDS_ALIGNRIGHT | UDS_ARROWKEYS;
    winport::DialogTemplate usbMore = PageTemplate(1237, "More");
    usbMore.items = {
        {1340, "ComboBox", "", dropList | WS_GROUP, 8, 8, 100, 120},
        {1347, "ComboBox", "", dropList, 8, 28, 100, 120},
    };
    // Only the first button carries WS_GROUP, so the buttons exclude one another; the WS_GROUP on
    // the first edit below ends their group.
    for (int i = 0; i < USB_OUTPUT_MODES; ++i)
        usbMore.items.push_back({RadioButtonId(1341, i), "Button", "",
                                 (DWORD)(BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)),
                                 160 + 60 * i, 8, 56, 10});
    // A spin id of 0 means the field gets no spin, as for edits 1365 and 1366.
    const struct {
        int edit, spin, y;
    } fields[] = {{1343, 1344, 48}, {1345, 1346, 64}, {1365, 0, 80}, {1366, 0, 96}, {1369, 1370, 112}};
    for (const auto& f : fields) {
        usbMore.items.push_back({f.edit, "Edit", "", edit | WS_GROUP, 100, f.y, 60, 12});
        if (f.spin)
            usbMore.items.push_back({f.spin, "msctls_updown32", "", spin, 160, f.y, 10, 12});
    }
    winport::RegisterDialogTemplate(usbMore);

    // The port page: 32 groups of two radio buttons, each group starting a new group.
    winport::DialogTemplate ports = PageTemplate(1241, "Ports");
    for (int column = 0; column < 2; ++column)
        for (int bit = 0; bit < 16; ++bit) {
            // The bases and the step of 2 must agree with PortLevelGroup1 and PortLevelGroup2: bit
            // 3 of the first column gives 1402. The second column's last group starts at 1394,
            // just below the first column's 1396.
            const int group = (column == 0 ? 1396 : 1364) + 2 * bit;
            for (int i = 0; i < 2; ++i)
                ports.items.push_back({RadioButtonId(group, i), "Button", "",
                                       (DWORD)(BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)),
                                       8 + 160 * column + 40 * i, 8 + 12 * bit, 36, 10});
        }
    winport::RegisterDialogTemplate(ports);
}
