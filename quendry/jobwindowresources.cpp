/*
 * Builds the dialog templates and the two-language string table of the job windows in code and
 * registers them with winport. One entry point writes the strings in a chosen language over what
 * is there. The other fills in what is missing, so window constructors can call it again and
 * again. They call it before their CDialog or page base is constructed, so that the template
 * exists by then.
 */
#include "jobwindowresources.h"

#include <mutex>
#include <vector>

namespace {

using winport::DialogItemTemplate;
using winport::DialogTemplate;

constexpr DWORD kChild = WS_VISIBLE | WS_TABSTOP;
// Pages are child windows placed inside a sheet. DS_CONTROL lets the dialog keyboard handling of
// the parent reach the controls in the page.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;

// Builds the whole set anew and returns it by value, so a caller may change its copy. A dialog
// added here is registered by EnsureJobWindowResources without further code.
std::vector<DialogTemplate> Templates() {
    std::vector<DialogTemplate> all;
    DialogTemplate fileManager{IDD_FILE_MANAGER, "", kPageStyle, 0, 0, 422, 222, {}};
    fileManager.items = {
        {0, "Static", "CMFCShellTreeCtrl:", 0, 7, 7, 120, 8},
        {(int)IDC_SHELL_TREE, "SysTreeView32", "", kChild | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
         7, 18, 150, 150},
        {0, "Button", "Folder selector: ", BS_GROUPBOX, 7, 172, 150, 43},
        {(int)IDC_SELECT_FOLDER, "Button", "Select &Folder...", kChild | BS_PUSHBUTTON, 14, 184, 80, 14},
        {0, "Static", "CMFCShellListCtrl:", 0, 165, 7, 120, 8},
        {(int)IDC_SHELL_LIST, "SysListView32", "", kChild | LVS_REPORT, 165, 18, 250, 197},
        {(int)IDC_FOLDER_TEXT, "Edit", "", kChild | ES_AUTOHSCROLL, 14, 200, 136, 12},
    };
    all.push_back(fileManager);

    DialogTemplate jobManager{IDD_JOB_MANAGER, "", kPageStyle, 0, 0, 410, 219, {}};
    // WS_GROUP on the first radio button opens the group in which choosing one drive clears the
    // others, so the three must stay together in this order.
    jobManager.items = {
        {(int)IDC_JOB_LIST, "SysListView32", "", kChild | LVS_REPORT, 7, 7, 300, 205},
        {0, "Button", "Send to Machine", BS_GROUPBOX, 314, 7, 89, 110},
        {(int)IDC_DRIVE_SD_CARD, "Button", "SD Card", kChild | BS_AUTORADIOBUTTON | WS_GROUP, 320, 20, 70,
         10},
        {(int)IDC_DRIVE_U_FLASH, "Button", "U Flash", kChild | BS_AUTORADIOBUTTON, 320, 34, 70, 10},
        {(int)IDC_DRIVE_NAND_FLASH, "Button", "Nand Flash", kChild | BS_AUTORADIOBUTTON, 320, 48, 70, 10},
        {(int)IDC_JOB_ADD, "Button", "Add", kChild | BS_PUSHBUTTON, 320, 64, 70, 14},
        {(int)IDC_JOB_DELETE, "Button", "Delete", kChild | BS_PUSHBUTTON, 320, 80, 70, 14},
        {(int)IDC_JOB_SEND, "Button", "Send", kChild | BS_PUSHBUTTON, 320, 96, 70, 14},
    };
    all.push_back(jobManager);

    DialogTemplate rename{IDD_JOB_RENAME,
                          winport::Utf8ToAcp("下发作业重命名"),
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                          0,
                          0,
                          312,
                          81,
                          {}};
    // IDOK and IDCANCEL are the ids that CDialog routes to OnOK and OnCancel. The default button
    // style makes Return act as the first of them.
    rename.items = {
        {0, "Static", winport::Utf8ToAcp("本地作业文件路径"), 0, 7, 9, 70, 8},
        {(int)IDC_LOCAL_JOB_PATH, "Edit", "", kChild | ES_AUTOHSCROLL, 80, 7, 225, 14},
        {0, "Static", winport::Utf8ToAcp("设备端作业重命名"), 0, 7, 31, 70, 8},
        {(int)IDC_DEVICE_JOB_NAME, "Edit", "", kChild | ES_AUTOHSCROLL, 80, 29, 225, 14},
        {IDOK, "Button", winport::Utf8ToAcp("继续下发"), kChild | BS_DEFPUSHBUTTON, 199, 60, 50, 14},
        {IDCANCEL, "Button", winport::Utf8ToAcp("取 消"), kChild | BS_PUSHBUTTON, 255, 60, 50, 14},
    };
    all.push_back(rename);

    all.push_back({IDD_WIZARD_CONTAINER,
                   winport::Utf8ToAcp("作业向导"),
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                   0,
                   0,
                   400,
                   241,
                   {}});
    // The step pages differ in id and size alone. Their template captions stay empty because
    // CWizardPage loads the caption from the string table.
    const struct {
        UINT id;
        int cx, cy;
    } pages[] = {{IDD_WIZARD_PARAM, 504, 318},
                 {IDD_WIZARD_PROCESSING, 316, 180},
                 {IDD_WIZARD_SEND, 316, 180},
                 {IDD_WIZARD_START_JOB, 316, 180}};
    for (const auto& p : pages)
        all.push_back({p.id, "", kPageStyle, 0, 0, p.cx, p.cy, {}});
    return all;
}

struct Strings {
    UINT id;
    const char* english;
    const char* chinese;
};
constexpr Strings kStrings[] = {
    {IDS_JOB_MANAGER, "Job Manager", " 作业管理 "},
    {IDS_WIZARD_SPEED, "Speed", "作业速度规划"},
    {IDS_WIZARD_OPTIMIZATION, "Optimization", "作业优化"},
    {IDS_WIZARD_SEND_JOB, "Send Job", "作业下发"},
    {IDS_WIZARD_START_JOB, "Start Job", "启动作业"},
    {IDS_NAME_NOT_8_3, "File name MUST be in 8.3 format",
     "设备不支持的文件名，即：文件名不超过8位字符（或4个汉字）、扩展名不超过3位字符"},
};

} // namespace

// May run before or after EnsureJobWindowResources: strings registered first are found there and
// kept, and strings registered later replace the English ones.
void RegisterJobWindowStrings(int language) {
    for (const Strings& s : kStrings)
        winport::RegisterStringTable(nullptr, {{s.id, language == 1 ? s.english : s.chinese}});
}

// The lock makes each look-up and the registration after it one step, so two windows constructed
// at the same time on different threads cannot both find an entry missing and register it twice.
void EnsureJobWindowResources() {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    for (const DialogTemplate& t : Templates())
        if (!winport::FindDialogTemplate(t.id))
            winport::RegisterDialogTemplate(t);
    if (!LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_WIZARD_ICON)))
        winport::RegisterIcon(IDR_WIZARD_ICON);
    // Receives the text of a string that is found. The look-up's result is what counts here, so
    // the text is dropped.
    CString text;
    for (const Strings& s : kStrings)
        if (!winport::FindString(s.id, text))
            winport::RegisterStringTable(nullptr, {{s.id, s.english}});
}
