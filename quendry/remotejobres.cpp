// Templates and strings of the remote-jobs page and of the start-option dialog, in English or Chinese.
// Control places are in dialog units.
#include "remotejobdlg.h"

#include <string>

// The language is fixed for each call: texts are picked while the tables are built, so a later
// change of the flag does not reach what was registered here.
void RegisterRemoteJobResources(BOOL english) {
    // Returns one of two literals, so the pointer stays valid after this function ends. The
    // Chinese literals are UTF-8 and enter the string table as they stand; only the dialog texts
    // are converted first, by text().
    auto pick = [english](const char* en, const char* zh) { return english ? en : zh; };
    // Both languages of an entry must keep the same placeholders in the same order, because a
    // formatting call sees only the ID and not which text was picked. IDS_CONFIRM_STORED_NAME, for
    // one, needs %s, %c, %s, %s in both.
    winport::RegisterStringTable(
        nullptr,
        {{IDS_REMOTE_JOB_CAPTION, pick("Job Manager", " 作业管理 ")},
         {IDS_JOB_FILE, pick("Job File", "作业路径")},
         {IDS_JOB_SIZE, pick("Job Size", "作业大小")},
         {IDS_JOB_DATETIME, pick("Job Datetime", "作业日期")},
         {IDS_JOB_SENT, pick("Job was sent successfully", "作业发送成功")},
         {IDS_JOB_SEND_FAILED, pick("Failed to send job", "作业发送失败")},
         {IDS_CONFIRM_DELETE_JOB, pick("Job %c:%s will be deleted\r\n\r\nContinue?",
                                       "即将删除控制器中的作业【%c:%s】\r\n\r\n继续吗？")},
         {IDS_STOP_JOB, pick("Stop Job", "停止作业")},
         {IDS_START_JOB, pick("Start Job", "启动作业")},
         {IDS_TOO_MANY_JOBS,
          pick("More than 50 files in device storage, so some of them may not be listed, please delete some "
               "unused files",
               "设备中文件数量达到或超过了50个，下载的文件可能无法列出来，请删除无用的文件，以免影响性能")},
         {IDS_JOB_NAME_TOO_LONG,
          pick("The job name %c:%s is longer than %d characters: the controller cannot be asked to delete it "
               "from here.\r\n\r\nNothing was deleted.",
               "作业名【%c:%s】超过 %d 个字符，无法从此处删除。\r\n\r\n没有删除任何作业。")},
         {IDS_FILTER_TOO_LONG,
          pick("The filter %s is longer than %d characters.\r\n\r\nEnter a shorter filter.",
               "过滤条件【%s】超过 %d 个字符。\r\n\r\n请输入较短的过滤条件。")},
         {IDS_CONFIRM_STORED_NAME, pick("The controller stores the job %s as %c:%s%s\r\n\r\nSend it?",
                                        "作业【%s】在控制器中保存为【%c:%s】%s\r\n\r\n继续发送吗？")},
         {IDS_JOB_NAME_PATTERN,
          pick("The job name %c:%s holds \"*\" or \"?\" or only blanks: the controller would read it as a "
               "pattern of other jobs.\r\n\r\nNothing was deleted.",
               "作业名【%c:%s】含有 \"*\"、\"?\" "
               "或只有空格：控制器会把它当作其他作业的匹配条件。\r\n\r\n没有删除任何作业。")}});

    // Converts to the ANSI code page for the templates; plain ASCII comes through unchanged. The
    // std::string owns its characters, so a template item does not depend on a temporary.
    auto text = [&pick](const char* en, const char* zh) {
        return std::string(winport::Utf8ToAcp(pick(en, zh)));
    };
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    // Auto radio buttons clear the others of their group by themselves. A group starts at the item
    // with WS_GROUP, so each template sets it on its first radio button only.
    const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;

    winport::DialogTemplate page;
    page.id = IDD_REMOTE_JOB;
    // WS_CHILD with DS_CONTROL makes this a page inside a parent dialog, so that the Tab key moves
    // between the controls of both.
    page.style = WS_CHILD | DS_CONTROL;
    page.cx = 296;
    page.cy = 198;
    // Two columns share the width of 296: x 6 to 110 and x 116 to 290, with margins of 6. The left
    // buttons are 16 high and start 20 apart, so one more button pushes what lies below it down by
    // 20. LVS_SHOWSELALWAYS keeps the selected job marked while a button has the focus.
    page.items = {
        {IDC_REMOTE_DRIVE_SD, "Button", text("SD Card", "SD卡"), radio | WS_GROUP, 6, 6, 50, 10},
        {IDC_REMOTE_DRIVE_UFLASH, "Button", text("U-Flash", "U盘"), radio, 60, 6, 50, 10},
        {IDC_REMOTE_JOB_COUNT, "Edit", "", ES_CENTER | ES_READONLY | ES_AUTOHSCROLL, 6, 20, 104, 12},
        {IDC_REMOTE_RETRIEVE_LIST, "Button", text("Retrieve List", "更新列表"), button, 6, 38, 104, 16},
        {IDC_REMOTE_SEND_JOB, "Button", text("Send Job", "下发作业"), button, 6, 58, 104, 16},
        {IDC_REMOTE_DELETE_JOB, "Button", text("Delete Job", "删除作业"), button, 6, 78, 104, 16},
        {IDC_REMOTE_START_JOB, "Button", text("Start Job", "开始加工"), button, 6, 98, 104, 16},
        {IDC_REMOTE_PAUSE_JOB, "Button", text("Pause", "暂停作业"), button | WS_DISABLED, 6, 118, 104, 16, 0,
         false},
        {IDC_REMOTE_FILTER_LABEL, "Static", text("", "扩展名过滤"), WS_DISABLED, 6, 138, 50, 8, 0, false},
        {IDC_REMOTE_FILTER, "Edit", "", ES_AUTOHSCROLL | WS_DISABLED, 60, 136, 50, 12, 0, false},
        {IDC_REMOTE_JOB_NAME_LABEL, "Static", text("Job Name", "当前作业"), 0, 116, 8, 40, 8},
        {IDC_REMOTE_JOB_NAME, "Edit", "", ES_READONLY | ES_AUTOHSCROLL, 158, 6, 132, 12},
        {IDC_REMOTE_JOB_LIST, "SysListView32", "",
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 116, 22, 174, 148},
        {IDC_REMOTE_SEND_RATE, "Static", "", SS_CENTER, 6, 176, 104, 8},
        {IDC_REMOTE_PROGRESS, "msctls_progress32", "", WS_BORDER, 116, 174, 174, 12},
    };
    winport::RegisterDialogTemplate(page);

    winport::DialogTemplate option;
    option.id = IDD_JOB_START_OPTION;
    option.caption = text("Start Option", "作业加工选项");
    option.cx = 150;
    option.cy = 96;
    // The four radio buttons form one group, so setting one clears the rest. IDOK and IDCANCEL are
    // the IDs the Windows dialog manager uses for Enter and Esc.
    option.items = {
        {IDC_START_OPTION_NEW_ORIGIN, "Button", text("New origin", "新原点"), radio | WS_GROUP, 12, 10, 120,
         10},
        {IDC_START_OPTION_LAST_ORIGIN, "Button", text("Last Origin", "旧原点"), radio, 12, 24, 120, 10},
        {IDC_START_OPTION_CONTINUE, "Button", text("Continue", "断点"), radio, 12, 38, 120, 10},
        {IDC_START_OPTION_NEAREST, "Button", text("Nearest", "最近点"), radio, 12, 52, 120, 10},
        {IDOK, "Button", text("Start Job", "启动作业"), BS_DEFPUSHBUTTON | WS_TABSTOP, 12, 72, 56, 16},
        {IDCANCEL, "Button", text("Cancel", "退 出"), button, 82, 72, 56, 16},
    };
    winport::RegisterDialogTemplate(option);
}
