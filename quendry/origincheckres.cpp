// Template 183 of the origin check page with its caption string, in English or Chinese. Control places
// are in dialog units.
#include "origincheckdlg.h"

#include <string>

void RegisterOriginCheckResources(BOOL english) {
    auto pick = [english](const char* en, const char* zh) { return english ? en : zh; };
    winport::RegisterStringTable(nullptr, {{IDS_ORIGIN_CHECK_CAPTION, pick("Origin Check", "原点检查")}});
    winport::RegisterIcon(IDI_ORIGIN_CHECK);

    // The std::string holds its own copy of the converted text, so one button's text does not
    // depend on later Utf8ToAcp calls.
    auto text = [&pick](const char* en, const char* zh) {
        return std::string(winport::Utf8ToAcp(pick(en, zh)));
    };
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    winport::DialogTemplate page;
    page.id = IDD_ORIGIN_CHECK;
    page.style = WS_CHILD | DS_CONTROL;
    page.cx = 296;
    page.cy = 198;
    // The list spans 6 to 290 of the 296 units, a margin of 6 on both sides. The retrieve button
    // spans 98 to 198, centred on 148, which fits its bottom-centre anchor.
    page.items = {
        {IDC_ORIGIN_LIST, "SysListView32", "",
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 6, 6, 284, 162},
        {IDC_ORIGIN_RETRIEVE, "Button", text("Retrieve All Origins", "获取原点"), button, 98, 176, 100, 16},
        {IDC_ORIGIN_SET, "Button", text("????", "设置原点"), button | WS_DISABLED, 204, 176, 60, 16, 0,
         false},
        {IDC_ORIGIN_REFRESH, "Button", text("??", "刷新"), button | WS_DISABLED, 32, 176, 60, 16, 0, false},
    };
    winport::RegisterDialogTemplate(page);
}
