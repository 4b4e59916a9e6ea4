// The tray dialog: construction, start-up, the command line, the log list, window messages and quitting.
#include "traymenudlg.h"

#include "common/pagewindowregistry.h"
#include "common/stationhelpers.h"
#include "config/workparameters.h"
#include "jobname.h"
#include "netcncdriver/netcnconnector.h"
#include "qndataif.h"
#include "traymenupages.h"
#include "traymenustate.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTrayTip = "Quendry by Corvanel";
constexpr const char* kJobFileFailed = "Failed to open job file";
constexpr const char* kNetMarker = "NET:%";
// The length of kNetMarker, cut off by LastUsedFromConnectText; the two have to change together.
constexpr int kNetMarkerLength = 5;
constexpr int kConnectTextSize = sizeof(JOB_INFO::szConnect);
constexpr int kSheetTopGap = 0;   // pixels between the top row of buttons and the sheet
constexpr int kSheetLogGap = 8;   // pixels between the sheet and the log list
constexpr int kSheetRightGap = 1; // pixels between the sheet and the right edge
constexpr int kSheetLeftGap = 1;  // pixels between the Status group and the sheet

// A decimal number as the C library's atol reads it (blanks, a sign, digits, nothing else), held to the
// 32-bit range as the Windows library does.
long ReadLong(const char* text) {
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    // strtoll stops at its own 64-bit limits, so a longer run of digits ends up here too:
    // 4294967295 gives 2147483647. Text without a leading number gives 0.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return long(v);
}

// The connect text of a job record, read up to its terminator or the end of the field.
CString FieldText(const char* text, size_t size) {
    return CString(text, int(strnlen(text, size)));
}

} // namespace

// ---- command line, last-used text, connect text, daily log

StationCommandLine ParseStationCommandLine(CString text) {
    // The panel form is language|job|number|last field. "1|A1|3|*[XY]" gives language 1, job "A1",
    // number 3, last field "XY" and keepJobCommString set. Text without a bar is the stand-alone
    // form, where the whole text is the job name. When later fields are missing, the function
    // returns early and they keep their defaults.
    StationCommandLine out;
    text.Trim();
    const int bar1 = text.Find('|');
    if (bar1 < 0) {
        out.standAlone = true;
        out.language = 1;
        out.jobName = text;
        return out;
    }
    // The language field is 16 bits wide; a wider number keeps its low 16 bits.
    out.language = int16_t(uint16_t(uint32_t(ReadLong(text.Left(bar1)))));
    const int bar2 = text.Find('|', bar1 + 1);
    if (bar2 < 0)
        return out;
    out.jobName = text.Mid(bar1 + 1, bar2 - bar1 - 1);
    out.jobName.Trim();
    // The text passed on still holds the fields behind the number; reading stops at the next bar,
    // so "3|*[XY]" gives 3.
    out.jobNumber = int(ReadLong(text.Mid(bar2 + 1)));
    const int bar3 = text.Find('|', bar2 + 1);
    if (bar3 < 0)
        return out;
    out.lastField = text.Mid(bar3 + 1);
    out.lastField.Trim();
    // The star is a flag and not part of the field. The brackets are removed in this case alone;
    // without the star they stay in the text.
    if (!out.lastField.IsEmpty() && out.lastField[0] == '*') {
        out.lastField = out.lastField.Mid(1);
        out.keepJobCommString = true;
        out.lastField.Remove('[');
        out.lastField.Remove(']');
    }
    return out;
}

void ParseLastUsed(const CString& text, CNC_PROFILE& profile) {
    int at = text.Find('@');
    if (at < 0)
        return;
    DWORD address = DWORD(ReadLong(text.Mid(at + 1)));
    profile.ip = address;
    int pos = at + 1;
    // Three more parts follow the first. ReadLong stops at the next dot or colon, so the rest of
    // the text can be passed whole.
    for (int i = 0; i < 3; ++i) {
        const int dot = text.Find('.', pos);
        if (dot < 0)
            return;
        address = address * 256u + DWORD(ReadLong(text.Mid(dot + 1)));
        profile.ip = address;
        pos = dot + 1;
    }
    // The search starts behind the last dot, so a colon within the name is not taken for the one
    // before the port.
    const int colon = text.Find(':', pos);
    if (colon >= 0)
        profile.port = DWORD(ReadLong(text.Mid(colon + 1)));
}

CString LastUsedFromConnectText(const char* connectText, size_t size, const CString& current) {
    CString text = FieldText(connectText, size);
    text.MakeUpper();
    if (text.Find(kNetMarker) < 0)
        return CString();
    text = text.Mid(kNetMarkerLength);
    const int colon = text.Find(':');
    if (colon < 0)
        return current;
    return text.Left(colon) + "@" + text.Mid(colon + 1);
}

// The file is named after the day, such as 20300131.log, so a new one begins with the first line
// after midnight. The folder has to end with a separator, since none is added. Failure is returned
// and not shown, and the file is opened anew for each line.
BOOL AppendDailyLogLine(const CString& folder, const CString& line) {
    const CString path = folder + CTime::GetCurrentTime().Format("%Y%m%d") + ".log";
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareDenyNone |
                             CFile::typeBinary))
        return FALSE;
    try {
        // modeNoTruncate keeps the earlier lines but opens at the start of the file, so without
        // this step the new line would overwrite them.
        file.SeekToEnd();
        file.Write(line.GetString(), UINT(line.GetLength()));
        file.Write("\r\n", 2);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// ---- resources

void RegisterTrayMenuResources() {
    using winport::DialogItemTemplate;
    // Has to run before a CTrayMenuDlg is constructed: the constructor loads IDR_MAINFRAME, and
    // DoModal needs the template registered here.
    winport::DialogTemplate t;
    t.id = IDD_TRAYMENU_DIALOG;
    t.caption = "TrayMenu";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
    t.cx = 360;
    t.cy = 210;
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
    const DWORD readOnly = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;
    t.items = {
        {IDC_DISCOVERY, "Button", "Discovery", push, 7, 7, 50, 14},
        {IDC_LAST_USED, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 61, 7, 196, 14},
        {IDC_IP_SETTINGS, "Button", "Net Settings", push | WS_DISABLED, 261, 7, 40, 14, 0, false},
        {IDC_CONNECT, "Button", "Connect", push, 305, 7, 48, 14},
        {IDC_STATUS_GROUP, "Button", "Status", BS_GROUPBOX, 7, 25, 90, 152},
        {IDC_LABEL_X, "Static", "X", SS_LEFT, 13, 40, 10, 10},
        {IDC_POS_X, "Edit", "", readOnly, 25, 38, 66, 12},
        {IDC_LABEL_Y, "Static", "Y", SS_LEFT, 13, 56, 10, 10},
        {IDC_POS_Y, "Edit", "", readOnly, 25, 54, 66, 12},
        {IDC_LABEL_Z, "Static", "Z", SS_LEFT, 13, 72, 10, 10},
        {IDC_POS_Z, "Edit", "", readOnly, 25, 70, 66, 12},
        {IDC_START_CONVERT, "Button", "Convert", push | WS_DISABLED, 13, 88, 40, 12, 0, false},
        {IDC_MOVING, "Button", "", BS_PUSHBUTTON | BS_BITMAP, 13, 104, 38, 30},
        {IDC_ONLINE, "Button", "", BS_PUSHBUTTON | BS_BITMAP, 53, 104, 38, 30},
        {IDC_ELAPSED, "Edit", "", readOnly, 13, 140, 78, 12},
        {IDC_PROGRESS, "msctls_progress32", "", 0, 13, 158, 78, 10},
        {IDC_LOG_LIST, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 188, 346, 14},
    };
    winport::RegisterDialogTemplate(t);
    winport::RegisterIcon(IDR_MAINFRAME);
    for (int slot = 1; slot <= kStationPageCount; ++slot)
        winport::RegisterIcon(GetStationPageSlot(slot)->iconId);
    winport::RegisterToolBar(IDR_TRAY_TOOLBAR, {});
    winport::RegisterStringTable(
        nullptr,
        {{IDS_APP_TITLE, "Quendry"},
         {IDS_DISCONNECT, "Disconnect"},
         {IDS_CONNECT, "Connect"},
         {IDS_CONNECTING, "Connecting"},
         {IDS_MACHINE_CHANGE, "Machine %s:%d.%d.%d.%d will be changed as %s:%d.%d.%d.%d,Continue?"},
         {IDS_POST_PROCESS_DONE, "Post-processing is done for the job %s, and estimated working time: %s?"},
         {IDS_MACHINE_WORKING, "Machine Is Working"},
         {IDS_CONNECT_FAILED, "Failed to connect, or Maybe occupied"}});
}

// ---- the dialog

BEGIN_MESSAGE_MAP(CTrayMenuDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(UM_TRAY_NOTIFY, &CTrayMenuDlg::OnTrayNotify)
ON_MESSAGE(UM_CNC_LOG_TEXT, &CTrayMenuDlg::OnCncLogText)
ON_MESSAGE(UM_CNC_NOTIFY, &CTrayMenuDlg::OnCncNotify)
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &CTrayMenuDlg::OnCncUpdateParam)
ON_MESSAGE(UM_CNC_JOB_STATE, &CTrayMenuDlg::OnCncJobState)
ON_BN_CLICKED(IDC_DISCOVERY, &CTrayMenuDlg::OnDiscovery)
ON_BN_CLICKED(IDC_CONNECT, &CTrayMenuDlg::OnConnect)
ON_BN_CLICKED(IDC_IP_SETTINGS, &CTrayMenuDlg::OnIpSettings)
ON_BN_CLICKED(IDC_START_CONVERT, &CTrayMenuDlg::OnStartConvert)
END_MESSAGE_MAP()

CTrayMenuDlg::CTrayMenuDlg(CWnd* pParent) : CDialogEx(IDD_TRAYMENU_DIALOG, pParent) {
    ClearLinkStateWords();
    m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    memset(&m_config, 0, sizeof m_config);
    memset(&m_jobInfo, 0, sizeof m_jobInfo);
    memset(m_recvBuf, 0, sizeof m_recvBuf);
    // A null hWnd means that no tray icon was added, which the destructor tests. The zeroed tip
    // text also supplies the terminator that the strncpy in OnInitDialog leaves out for a text
    // that fills the field.
    memset(&m_nid, 0, sizeof m_nid);
    memset(&m_profile, 0, sizeof m_profile);
}

CTrayMenuDlg::~CTrayMenuDlg() {
    m_nid.hIcon = nullptr;
    // The shell finds the icon by window handle and id. The handle's value still serves for this
    // although the window itself is gone by now.
    if (m_nid.hWnd)
        Shell_NotifyIcon(NIM_DELETE, &m_nid);
}

// UpdateData(TRUE) runs on every timer tick and overwrites m_strLastUsed and m_strElapsed with
// what the edits show. Code that sets one of these members must also write it to its control, or
// the next tick loses the value.
void CTrayMenuDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LAST_USED, m_strLastUsed);
    DDX_Text(pDX, IDC_ELAPSED, m_strElapsed);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_MOVING, m_btnMoving);
    DDX_Control(pDX, IDC_ONLINE, m_btnOnline);
    DDX_Control(pDX, IDC_LOG_LIST, m_cbLog);
}

void CTrayMenuDlg::ShowIdleImages() {
    const bool english = g_Language == 1;
    m_btnMoving.SetImage(english ? IDB_STOPPED_EN : IDB_STOPPED_CN);
    m_btnOnline.SetImage(english ? IDB_OFFLINE_EN : IDB_OFFLINE_CN);
}

BOOL CTrayMenuDlg::OnInitDialog() {
    // The base call runs the first data exchange, which attaches m_progress, m_cbLog and the two
    // image buttons to their controls. ShowIdleImages and AddLogLine below depend on that.
    CDialogEx::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The sheet fills what the top row of buttons, the Status group and the log list leave free.
    CRect client, discovery, group, log;
    GetClientRect(&client);
    GetDlgItem(IDC_DISCOVERY)->GetWindowRect(&discovery);
    GetDlgItem(IDC_STATUS_GROUP)->GetWindowRect(&group);
    GetDlgItem(IDC_LOG_LIST)->GetWindowRect(&log);
    // GetWindowRect gives screen coordinates, while the sheet is placed in the dialog's client
    // area, so the three rectangles are converted before they are combined.
    ScreenToClient(&discovery);
    ScreenToClient(&group);
    ScreenToClient(&log);
    const CRect sheetRect(group.right + kSheetLeftGap, discovery.bottom + kSheetTopGap,
                          client.right - kSheetRightGap, log.top - kSheetLogGap);

    m_strLastUsed = GetIniString("Machine", "LastUsed", "");
    // The edit holds the target from now on: opening the queues takes the control values back into the
    // members, which would otherwise empty the target read here.
    SetDlgItemText(IDC_LAST_USED, m_strLastUsed);
    CString lang = GetIniString("Language", "lang", "ENGLISH", g_ProgramFolder + "Parameters.ini");
    lang.Trim();
    lang.MakeUpper();
    // Any value other than CHINESE, a misspelt one included, means English.
    g_Language = lang == "CHINESE" ? 0 : 1;

    memset(&m_profile, 0, sizeof m_profile);
    ParseLastUsed(m_strLastUsed, m_profile);
    SetCurrentDeviceInfo(m_profile);

    CMFCButton::EnableWindowsTheming();
    ShowIdleImages();

    // Created before the anchoring below, which needs the sheet's window handle.
    m_sheet.Create(WS_CHILD | WS_VISIBLE, sheetRect, this, IDC_PAGE_SHEET);

    for (int id : {IDC_ELAPSED, IDC_ONLINE, IDC_MOVING, IDC_PROGRESS})
        AnchorItem(id, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_LEFT);
    AnchorWindow(m_sheet.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AnchorItem(IDC_STATUS_GROUP, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    for (int id : {IDC_LABEL_X, IDC_LABEL_Y, IDC_LABEL_Z, IDC_POS_X, IDC_POS_Y, IDC_POS_Z, IDC_DISCOVERY})
        AnchorItem(id, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    AnchorItem(IDC_LOG_LIST, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AnchorItem(IDC_LAST_USED, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    for (int id : {IDC_IP_SETTINGS, IDC_CONNECT})
        AnchorItem(id, ANCHOR_TOP_RIGHT, ANCHOR_TOP_RIGHT);

    PageWindowCount = 0;
    for (int slot = 1; slot <= kStationPageCount; ++slot) {
        CXPropertyPage* page = CreateStationPage(slot);
        const HICON icon =
            ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(GetStationPageSlot(slot)->iconId));
        if (m_sheet.AddPage(page, icon))
            PageWindowCount = PageWindowCount + 1;
        else
            delete page; // never attached, so it has no window that would delete it
    }
    m_sheet.SelectTab(0);
    RegisterStationWindow(0, this);
    // Number 0 is the dialog, and the pages take 1 to PageWindowCount by their place in the sheet.
    // A refused page leaves no gap: were slot 3 refused, the page of slot 4 would be registered as
    // 3.
    for (int i = 1; i <= PageWindowCount; ++i)
        RegisterStationWindow(i, m_sheet.GetPage(i - 1));

    m_nid.cbSize = 508; // the record's size on the platform the shell expects
    m_nid.hWnd = m_hWnd;
    m_nid.uID = IDR_MAINFRAME;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = UM_TRAY_NOTIFY;
    m_nid.hIcon = m_hIcon;
    strncpy(m_nid.szTip, kTrayTip, sizeof m_nid.szTip - 1);
    // Without an icon the handle is cleared again, so the destructor does not try to delete one.
    if (!Shell_NotifyIcon(NIM_ADD, &m_nid))
        m_nid.hWnd = nullptr;

    CMFCToolBar::AddToolBarForImageCollection(IDR_TRAY_TOOLBAR);
    CString title;
    title.LoadString(IDS_APP_TITLE);
    SetWindowText(title);

    const StationCommandLine cmd = ParseStationCommandLine(m_strCmdLine);
    g_StandAlone = cmd.standAlone ? 1 : 0;
    // The value from Parameters.ini served the images chosen above; from here on the command
    // line's language counts, which is 1 in the stand-alone form.
    g_Language = cmd.language;
    g_KeepJobCommString = cmd.keepJobCommString ? 1 : 0;
    m_strJobName = cmd.jobName;
    m_nJobNumber = cmd.jobNumber;
    m_strLastField = cmd.lastField;

    // The name leads to a folder, files and two queues: one that leaves the jobs folder ends the start.
    CString checked = m_strJobName;
    // Windows takes both slashes as separators, so the check is given a copy that has just one
    // kind.
    checked.Replace('/', '\\');
    if (!m_strJobName.IsEmpty() && !IsSafeJobName(checked)) {
        AddLogLine(CTime::GetCurrentTime().Format("%d %H:%M:%S ") +
                   "[SYS] Invalid job name: " + m_strJobName);
        EndDialog(0);
        return FALSE;
    }

    // Job "A1" leads to Jobs\A1\A1.jobinfo below the program folder, whose name has to end with a
    // separator.
    m_strJobInfoPath.Format("%sJobs\\%s\\%s.jobinfo", g_ProgramFolder.GetString(), m_strJobName.GetString(),
                            m_strJobName.GetString());
    SetWindowText(title + "-" + m_strJobName);

    // A stand-alone start without a job name, or a panel start with no name or with number -1,
    // goes on without queues. Code that uses the queue pointers therefore has to allow for null.
    const bool openQueues =
        g_StandAlone ? !m_strJobName.IsEmpty() : m_nJobNumber != -1 && !m_strJobName.IsEmpty();
    if (openQueues && !OpenPanelQueues()) {
        EndDialog(0);
        return FALSE;
    }

    // An unreadable job file does not end the start. The error text is set while the reply queue
    // still exists, then both queues are closed and the dialog carries on without them.
    if (!OpenJob(m_strJobInfoPath)) {
        if (m_pReplyQueue)
            m_pReplyQueue->SetErrorText(kJobFileFailed);
        ClosePanelQueues();
    }

    ShowWindow(SW_HIDE);
    if (m_pReplyQueue)
        ResetReplyHeader();

    if (!g_StandAlone) {
        SetTimer(kTimerPanel, kPanelPeriod, nullptr);
        // Timer 9 (a second Connect) is left out: its period was never set, and a second Connect while
        // connected would disconnect; the Connect posted below is the only one.
        m_strLastUsed = LastUsedFromConnectText(m_jobInfo.szConnect, kConnectTextSize, m_strLastUsed);
    }

    // Puts the target just taken from the job into the edit. This has to happen before the first
    // timer tick, which reads the edit back into the member.
    UpdateData(FALSE);
    m_sheet.EnableWindow(FALSE);
    m_nLastProgress = 0;
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    SetTimer(kTimerPoll, kPollPeriod, nullptr);
    SetTimer(kTimerSlow, kSlowPeriod, nullptr);

    // Posted and not sent, so the click is handled after this function has finished. In the panel
    // form the station connects without anyone pressing the button.
    if (!g_StandAlone)
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);

    UpdateLinkControls();
    return TRUE;
}

void CTrayMenuDlg::ResetReplyHeader() {
    // The caller makes sure that the reply queue exists.
    m_pReplyQueue->SetState("ATTACHING");
    m_pReplyQueue->SetWorkPosition(0, 0, 0);
    m_pReplyQueue->SetOriginPosition(0, 0, 0);
    // The setters share one signature, so a single loop can empty all these texts. A text field
    // added to the queue's header has to be listed here as well to be cleared at the start.
    for (auto setter :
         {&CSharedMemoryQueue::SetTextT, &CSharedMemoryQueue::SetTextS, &CSharedMemoryQueue::SetTextV,
          &CSharedMemoryQueue::SetTextC, &CSharedMemoryQueue::SetTextD, &CSharedMemoryQueue::SetTextH,
          &CSharedMemoryQueue::SetTextL, &CSharedMemoryQueue::SetTextN, &CSharedMemoryQueue::SetTextA,
          &CSharedMemoryQueue::SetTextG, &CSharedMemoryQueue::SetTextX, &CSharedMemoryQueue::SetTextR,
          &CSharedMemoryQueue::SetErrorText})
        (m_pReplyQueue->*setter)("");
    m_pReplyQueue->SetElapsedSeconds(0);
    m_pReplyQueue->SetAuxValue(0.0);
    m_pReplyQueue->SetAuxPair(0, 0);
}

BOOL CTrayMenuDlg::OpenPanelQueues() {
    // Brings the members up to date with the controls; a target that had not been written to its
    // edit before this call would be lost.
    UpdateData(TRUE);
    if (m_strJobName.IsEmpty())
        return FALSE;
    CString name;
    m_pCmdQueue = new CSharedMemoryQueue;
    name.Format("PanelTx_%s", m_strJobName.GetString());
    // Job "A1" gets PanelTx_A1 for commands and PanelRx_A1 for replies. The second is tried only
    // when the first could be created, and the start needs both.
    if (m_pCmdQueue->Create(name, kPanelQueueSlots)) {
        m_pReplyQueue = new CSharedMemoryQueue;
        name.Format("PanelRx_%s", m_strJobName.GetString());
        if (m_pReplyQueue->Create(name, kPanelQueueSlots))
            return TRUE;
    }
    // The program ends without its queues: the panel cannot hear why, so the log says it.
    const DWORD error = GetLastError();
    CString line;
    // The name is rewritten only after the first queue has succeeded, so here it is that of the
    // queue that failed.
    line.Format("[SYS] Panel queue %s cannot be opened (error %lu)", name.GetString(), error);
    AddLogLine(CTime::GetCurrentTime().Format("%d %H:%M:%S ") + line);
    WriteLogFile("shm", line + "\r\n");
    // Also cleans up a half-finished start, where the command queue is open and the reply queue is
    // not.
    ClosePanelQueues();
    return FALSE;
}

void CTrayMenuDlg::ClosePanelQueues() {
    // Setting each pointer to null makes a repeated call harmless, as when Quit runs after a
    // failed job file has already closed the queues.
    for (CSharedMemoryQueue** queue : {&m_pCmdQueue, &m_pReplyQueue}) {
        if (*queue) {
            (*queue)->Close();
            delete *queue;
            *queue = nullptr;
        }
    }
}

BOOL CTrayMenuDlg::OpenJob(LPCTSTR path) {
    return LoadJobInfoFile(path);
}

BOOL CTrayMenuDlg::LoadJobInfoFile(LPCTSTR path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return FALSE;
    // Read into a local record first, so m_jobInfo keeps its old content when the file is too
    // short or a read fails. The bytes are taken as they stand, so the layout of JOB_INFO has to
    // match the file. A file longer than kJobInfoSize is accepted and its remainder ignored.
    JOB_INFO info;
    try {
        if (file.GetLength() < ULONGLONG(kJobInfoSize) ||
            file.Read(&info, kJobInfoSize) != UINT(kJobInfoSize)) {
            file.Close();
            return FALSE;
        }
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    m_jobInfo = info;
    CString line;
    line.Format("Flip(%d, %d, %d), type=%d\r\n", m_jobInfo.nFlip[0], m_jobInfo.nFlip[1], m_jobInfo.nFlip[2],
                int(m_jobInfo.byJobType));
    WriteLogFile("output", line);
    // A last field given without the star replaces the job's own connect text: "part.nc" becomes
    // "FILE:part.nc". With the star, the text from the file stays. snprintf cuts a long name to
    // the field's size and still terminates it.
    if (g_KeepJobCommString == 0 && !m_strLastField.IsEmpty()) {
        char text[kConnectTextSize];
        snprintf(text, sizeof text, "FILE:%s", m_strLastField.GetString());
        memcpy(m_jobInfo.szConnect, text, sizeof text);
    }
    return TRUE;
}

void CTrayMenuDlg::UpdateLinkControls() {
    static const UINT captions[] = {IDS_CONNECT, IDS_CONNECTING, IDS_DISCONNECT};
    CString caption;
    // The state is the index into captions, so the link states have to keep the values 0, 1 and 2
    // in that order. A state outside them gives an empty caption and no read beyond the array.
    if (m_nLinkState >= kLinkIdle && m_nLinkState <= kLinkConnected)
        caption.LoadString(captions[m_nLinkState]);
    GetDlgItem(IDC_CONNECT)->SetWindowText(caption);
    const bool connected = m_nLinkState == kLinkConnected;
    // The sheet is switched only when its state differs, so repeated calls leave it alone.
    if (m_sheet.GetSafeHwnd() && (m_sheet.IsWindowEnabled() != FALSE) != connected)
        m_sheet.EnableWindow(connected);
    // Depends on the target and not on the link state, because the same button also disconnects.
    GetDlgItem(IDC_CONNECT)->EnableWindow(!m_strLastUsed.IsEmpty());
    // The target can be edited only in the stand-alone form and while no link is open or being
    // opened; in the panel form it comes from the job.
    const BOOL addressControls = g_StandAlone == 1 && m_nLinkState == kLinkIdle;
    for (int id : {IDC_IP_SETTINGS, IDC_DISCOVERY, IDC_LAST_USED})
        GetDlgItem(id)->EnableWindow(addressControls);
}

// ---- log list

void CTrayMenuDlg::AddLogLine(const CString& line) {
    // The newest line stands at the top, so the one dropped beyond kLogListMax is the oldest. The
    // daily file gets the line even when the list has no window.
    if (m_cbLog.GetSafeHwnd()) {
        m_cbLog.InsertString(0, line);
        m_cbLog.SetCurSel(0);
        if (m_cbLog.GetCount() > kLogListMax)
            m_cbLog.DeleteString(UINT(m_cbLog.GetCount() - 1));
    }
    AppendDailyLogLine(g_ProgramFolder, line);
}

LRESULT CTrayMenuDlg::OnCncLogText(WPARAM, LPARAM lParam) {
    // The posted text block belongs to this window and is taken once: here, or in OnDestroy if the
    // message is still queued at the end.
    AddLogLine(TakePostedText(lParam));
    return 0;
}

int CTrayMenuDlg::StationMessageBox(LPCTSTR text, UINT type) {
    // Posted before the box opens, since MessageBox does not return until someone answers, and in
    // the panel form there may be nobody at the screen.
    if (!g_StandAlone)
        PostLogTextTo(0, text);
    return MessageBox(text, nullptr, type);
}

// ---- window messages

LRESULT CTrayMenuDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
    // For a tray notification lParam carries the mouse message; anything but a left press is
    // ignored.
    if (lParam != WM_LBUTTONDOWN)
        return 0;
    ShowWindow(SW_SHOWNORMAL);
    SetForegroundWindow();
    return 1;
}

void CTrayMenuDlg::OnPaint() {
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // The added 1 rounds an odd margin up: a width of 35 with an icon of 32 gives 2.
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    ::DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

void CTrayMenuDlg::OnSize(UINT nType, int cx, int cy) {
    CDialogEx::OnSize(nType, cx, cy);
    // A minimized window has no client area worth laying out, so the controls keep their places
    // until it is restored.
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

void CTrayMenuDlg::OnClose() {
    // In the panel form the panel decides when the station ends (its Exit command).
    if (g_StandAlone)
        CDialogEx::OnClose();
}

void CTrayMenuDlg::OnTimer(UINT_PTR nIDEvent) {
    // The link code works on the members, so what the user has typed is fetched before each tick
    // is handled.
    UpdateData(TRUE);
    OnLinkTimer(nIDEvent);
}

// ---- quitting

void CTrayMenuDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    Quit(IDOK);
}

void CTrayMenuDlg::OnCancel() {
    Quit(IDCANCEL);
}

void CTrayMenuDlg::Quit(int result) {
    // No new poll or connect ticks are raised while the conversion and the connector are being
    // stopped. Both are stopped before the queues are deleted. EndDialog comes last: it marks the
    // modal loop as finished, and the window is destroyed afterwards, through OnDestroy.
    KillTimer(kTimerPoll);
    KillTimer(kTimerConnect);
    g_QNDataIF.StopConvert();
    StopMainConnector();
    ClosePanelQueues();
    EndDialog(result);
}

// PeekMessage in OnDestroy takes a first and a last message number. A message numbered outside
// that range would stay queued, and its text block would not be freed.
static_assert(UM_CNC_LOG_TEXT < UM_CNC_NOTIFY && UM_CNC_NOTIFY < UM_CNC_JOB_STATE,
              "the link's messages are drained as one range");

void CTrayMenuDlg::OnDestroy() {
    // Nothing may reach this dialog or its pages through the registry once their windows are gone (a
    // conversion left running after a bounded stop still posts its lines).
    ClearStationWindows();
    PageWindowCount = 0;
    // Log lines still queued for the dialog are written to the daily file; texts of other messages are
    // freed, since their blocks belong to this window.
    MSG msg;
    // Runs while the window handle is still valid and after the registry has been cleared, so
    // nothing new arrives through it during the loop. The loop ends when no message of the range
    // is left for this window.
    while (::PeekMessage(&msg, m_hWnd, UM_CNC_LOG_TEXT, UM_CNC_JOB_STATE, PM_REMOVE)) {
        if (msg.message == UM_CNC_LOG_TEXT)
            AppendDailyLogLine(g_ProgramFolder, TakePostedText(msg.lParam));
        else
            FreeQueuedText(msg);
    }
    CDialogEx::OnDestroy();
}
