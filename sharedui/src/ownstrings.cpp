// The library's own strings and dialog templates, in English and Chinese. Places are in dialog units.
#include "ownstrings.h"
#include "librarystrings.h"
#include "machinepageresources.h"
#include "smalldialogtemplates.h"
#include "textbarres.h"
#include "colorlistbox.h"
#include "progressdlg.h"
#include "shareduibase.h"

#include <iterator>

namespace {

struct Text {
    UINT id;
    const char* english;
    const char* chinese;
};

// The two texts of a row must take the same arguments in the same order, since one caller fills
// whichever is registered: 40191 needs two %s, 40199 one, 40095 a double.
const Text kTexts[] = {
    {40089, "None", "无"},
    {40090, "Mode 1", "方式1"},
    {40091, "Mode 2", "方式2"},
    {40092, "Count:", "次数:"},
    {40093, "Halving", "对分"},
    {40094, "No halving", "不对分"},
    {40095, "%.0f MB free", "可用 %.0f MB"},
    {40117, "Option 1", "选项1"},
    {40118, "Option 2", "选项2"},
    {40119, "Option 3", "选项3"},
    {IDS_TOOLCOLOR_NULLPEN, "No line", "无线条"},
    {40190,
     "The settings could not be saved; the file keeps what it held before:", "设置未能保存，文件保持原样："},
    {40191, "The settings file %s could not be read. It was kept as %s, and a new file was started.",
     "设置文件 %s 无法读取，已保留为 %s，并新建了文件。"},
    {40199,
     "The machine %s was not changed: another program removed or changed it, or gave its place to another "
     "machine, while its settings were open. Nothing was written; choose the machine again.",
     "机器%s未修改：在其设置打开期间，另一程序删除或修改了它，或将其位置给了另一台机器。"
     "未写入任何内容；请重新选择机器。"},
};

} // namespace

namespace {

// The comparison ignores case; a name other than this one selects Chinese.
bool English() {
    CString language;
    GetResPath(language);
    return language.CompareNoCase("\\English") == 0;
}

} // namespace

void sharedui::RegisterOwnStrings() {
    const bool english = English();
    // Sized from kTexts, so a new row there is registered without a change here. The entries point
    // to string literals, which outlive this call.
    winport::StringTableEntry entries[std::size(kTexts)];
    for (size_t i = 0; i < std::size(kTexts); ++i)
        entries[i] = {kTexts[i].id, english ? kTexts[i].english : kTexts[i].chinese};
    winport::RegisterStringTable(nullptr, entries, std::size(entries));
}

// Registers the strings as well, so a caller needs no second call. CDlgProgress calls this before
// Create, which needs the progress template.
void sharedui::RegisterOwnDialogs() {
    RegisterOwnStrings();
    const bool english = English();
    // Chinese captions are converted from UTF-8 to the ANSI code page; the English ones are plain
    // ASCII and need no conversion.
    auto text = [english](const char* en, const char* zh) {
        return std::string(english ? en : winport::Utf8ToAcp(zh));
    };
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;

    winport::DialogTemplate progress;
    progress.id = IDD_PROGRESS;
    progress.caption = text("Progress", "进度");
    progress.cx = 200;
    progress.cy = 56;
    // The bar is an owner-drawn static, so its picture comes from CDlgProgress::OnDrawItem. Cancel
    // is centred: (200 - 50) / 2 = 75.
    progress.items = {
        {(int)IDC_PROGRESS_BAR, "Static", "", SS_OWNERDRAW, 8, 8, 184, 14},
        {IDCANCEL, "Button", text("Cancel", "取消"), button, 75, 32, 50, 14},
    };
    winport::RegisterDialogTemplate(progress);

    // The right edges line up at 212, which leaves 8 of the 220 units: 8 + 204 for the list, 156 +
    // 56 for Set Label, 162 + 50 for Cancel.
    winport::DialogTemplate drives;
    drives.id = IDD_DRIVE_SELECT;
    drives.caption = text("Select Drive", "选择驱动器");
    drives.cx = 220;
    drives.cy = 140;
    drives.items = {
        {(int)IDC_DRIVE_LIST, "ListBox", "",
         LBS_NOTIFY | LBS_USETABSTOPS | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 8, 8, 204, 80},
        {(int)IDC_DRIVE_LABEL, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 96, 140, 14},
        {(int)IDC_DRIVE_SET_LABEL, "Button", text("Set Label", "设置名称"), button, 156, 96, 56, 14},
        {IDOK, "Button", text("OK", "确定"), BS_DEFPUSHBUTTON | WS_TABSTOP, 104, 118, 50, 14},
        {IDCANCEL, "Button", text("Cancel", "取消"), button, 162, 118, 50, 14},
    };
    winport::RegisterDialogTemplate(drives);
}

// The library's own strings come in through RegisterOwnDialogs.
void sharedui::RegisterLibraryStrings() {
    RegisterOwnDialogs();
    RegisterMachinePageResources();
    RegisterTextBarResources();
    RegisterSmallDialogTemplates();
    RegisterHintListResources();
}
