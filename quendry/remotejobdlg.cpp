#include "remotejobdlg.h"

#include "common/pagewindowregistry.h"
#include "common/ticksince.h"
#include "netcncdriver/cnccommandrecord.h"
#include "netcncdriver/netcnconnector.h"
#include "traymenustate.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kDeviceConnected = 3; // GetDeviceState of an open session
constexpr int kColumnCount = 4;
constexpr int kTitlePadding = 10;  // beside a column title
constexpr int kNarrowPadding = 10; // more for the name and the size columns
constexpr int kColumnPadding = 20; // beside every column but the last
constexpr int kLastColumnGap = 5;  // between the last column and the list's edge
constexpr int kShortNameBytes = 8; // names on the controller's drive
constexpr const char* kSendRefusedText = "Failed to sending";
constexpr int kMaxNameNumber = 99; // "~1" to "~99" for a converted job whose stored name is taken

// A byte count as a progress bar position (the bar counts in int).
int ProgressValue(long long bytes) {
    return bytes <= 0 ? 0 : bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

void Trace(const CString& line) {
    OutputDebugString(line);
}

// The file name of a local path, after its last "\", "/" or ":".
CString LocalFileName(const CString& path) {
    const int cut = std::max({path.ReverseFind('\\'), path.ReverseFind('/'), path.ReverseFind(':')});
    return path.Mid(cut + 1);
}

} // namespace

// ---- helpers

CString ControllerShortName(CString path) {
    path.Replace('/', '\\');
    path.Replace(':', '\\');
    const int dot = path.ReverseFind('.');
    if (dot >= 0)
        path = path.Left(dot);
    const int slash = path.ReverseFind('\\');
    if (slash >= 0)
        path = path.Mid(slash + 1);
    if (path.GetLength() > kShortNameBytes) {
        path = path.Left(kShortNameBytes);
        // A byte with its high bit set opens a double-byte character or closes the one opened before it.
        bool open = false;
        for (int i = 0; i < kShortNameBytes; ++i)
            open = (static_cast<unsigned char>(path[i]) & 0x80) != 0 ? !open : false;
        if (open)
            path.SetAt(kShortNameBytes - 1, '~');
    }
    return path;
}

CString ControllerStoredName(const CString& path) {
    CString name = ControllerShortName(path);
    name.Replace('[', '(');
    name.Replace(']', ')');
    return name + ".dat";
}

CString NumberedStoredName(const CString& stored, int n) {
    CString base = stored;
    if (base.Right(4).CompareNoCase(".dat") == 0)
        base = base.Left(base.GetLength() - 4);
    CString suffix;
    suffix.Format("~%d", n);
    int keep = std::min(base.GetLength(), kShortNameBytes - suffix.GetLength());
    // Never the first byte of a double-byte character without its second.
    bool open = false;
    for (int i = 0; i < keep; ++i)
        open = (static_cast<unsigned char>(base[i]) & 0x80) != 0 ? !open : false;
    if (open)
        --keep;
    return base.Left(keep) + suffix + ".dat";
}

CString FileListLine(const char* name, DWORD size, DWORD dateTime) {
    const DWORD time = dateTime & 0xFFFF;
    CString line;
    line.Format("%s,%lu,%04d-%02d-%02d  %02d:%02d:%02d", name, size, int((dateTime >> 25) + 1980),
                int((dateTime >> 21) & 15), int((dateTime >> 16) & 31), int(time >> 11),
                int((time & 0x7E0) >> 5), int((time & 31) * 2));
    return line;
}

bool SplitFileListLine(const CString& line, CString& name, CString& size, CString& date) {
    const int second = line.ReverseFind(',');
    if (second < 0)
        return false;
    const int first = line.Left(second).ReverseFind(',');
    if (first < 0)
        return false;
    name = line.Left(first);
    size = line.Mid(first + 1, second - first - 1);
    date = line.Mid(second + 1);
    return true;
}

bool BuildStartCommand(int option, char drive, const char* job, char (&text)[kStartCommandBufferBytes]) {
    // No name, or a pattern, is no job the user chose: the controller would start what it makes of it.
    if (job == nullptr || !CncNamesOneJob(job, std::strlen(job))) {
        text[0] = '\0';
        return false;
    }
    const int n = std::snprintf(text, sizeof text, "%d %c:/%s", option, drive, job);
    if (n < 0 || n >= kStartCommandBufferBytes) {
        text[0] = '\0';
        return false;
    }
    return true;
}

// ---- the start-option dialog

BEGIN_MESSAGE_MAP(CJobStartOptionDlg, CDialog)
ON_COMMAND_RANGE(IDC_START_OPTION_NEW_ORIGIN, IDC_START_OPTION_NEAREST, &CJobStartOptionDlg::OnOption)
END_MESSAGE_MAP()

CJobStartOptionDlg::CJobStartOptionDlg(CWnd* pParent) : CDialog(IDD_JOB_START_OPTION, pParent) {
    RegisterRemoteJobResources(g_Language == 1);
}

void CJobStartOptionDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}

BOOL CJobStartOptionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CheckOption();
    return TRUE;
}

void CJobStartOptionDlg::CheckOption() {
    CheckRadioButton(IDC_START_OPTION_NEW_ORIGIN, IDC_START_OPTION_NEAREST,
                     IDC_START_OPTION_NEW_ORIGIN + option);
}

void CJobStartOptionDlg::OnOption(UINT id) {
    UpdateData(TRUE);
    option = static_cast<int>(id) - IDC_START_OPTION_NEW_ORIGIN;
    CheckOption();
}

// ---- the page

BEGIN_MESSAGE_MAP(CRemoteJobDlg, CXPropertyPage)
ON_WM_SIZE()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_REMOTE_DRIVE_SD, &CRemoteJobDlg::OnDriveSD)
ON_BN_CLICKED(IDC_REMOTE_DRIVE_UFLASH, &CRemoteJobDlg::OnDriveUFlash)
ON_BN_CLICKED(IDC_REMOTE_RETRIEVE_LIST, &CRemoteJobDlg::OnRetrieveList)
ON_BN_CLICKED(IDC_REMOTE_SEND_JOB, &CRemoteJobDlg::OnSendJob)
ON_BN_CLICKED(IDC_REMOTE_DELETE_JOB, &CRemoteJobDlg::OnDeleteJob)
ON_BN_CLICKED(IDC_REMOTE_START_JOB, &CRemoteJobDlg::OnStartJob)
ON_NOTIFY(NM_CLICK, IDC_REMOTE_JOB_LIST, &CRemoteJobDlg::OnListClick)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_REMOTE_JOB_LIST, &CRemoteJobDlg::OnListItemChanged)
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &CRemoteJobDlg::OnUpdateParam)
END_MESSAGE_MAP()

CRemoteJobDlg::CRemoteJobDlg(CNetCNConnector* connector)
    : CXPropertyPage(IDD_REMOTE_JOB), m_connector(connector ? connector : &g_MainConnector),
      m_watch(m_connector) {
    RegisterRemoteJobResources(g_Language == 1);
    caption = LoadText(IDS_REMOTE_JOB_CAPTION);
}

CString CRemoteJobDlg::LoadText(UINT id) const {
    CString text;
    text.LoadString(id);
    return text;
}

void CRemoteJobDlg::DoDataExchange(CDataExchange* pDX) {
    CXPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REMOTE_JOB_LIST, list);
    DDX_Control(pDX, IDC_REMOTE_PROGRESS, progress);
    DDX_Text(pDX, IDC_REMOTE_FILTER, filter);
    DDX_Text(pDX, IDC_REMOTE_JOB_NAME, jobNameText);
}

BOOL CRemoteJobDlg::OnInitDialog() {
    CXPropertyPage::OnInitDialog();
    AnchorItem(IDC_REMOTE_JOB_LIST, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    for (int id :
         {IDC_REMOTE_DRIVE_SD, IDC_REMOTE_DRIVE_UFLASH, IDC_REMOTE_JOB_COUNT, IDC_REMOTE_RETRIEVE_LIST,
          IDC_REMOTE_SEND_JOB, IDC_REMOTE_DELETE_JOB, IDC_REMOTE_START_JOB})
        AnchorItem(id, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    AnchorItem(IDC_REMOTE_SEND_RATE, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_LEFT);
    AnchorItem(IDC_REMOTE_PROGRESS, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_LEFT);

    list.InsertColumn(0, LoadText(IDS_JOB_FILE), LVCFMT_LEFT, 120);
    list.InsertColumn(1, LoadText(IDS_JOB_SIZE), LVCFMT_RIGHT, 80);
    list.InsertColumn(2, LoadText(IDS_JOB_DATETIME), LVCFMT_RIGHT, 120);
    list.InsertColumn(3, "", LVCFMT_RIGHT, 120);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    SetTimer(kRemoteJobTimerId, kRemoteJobTimerMs, nullptr);
    UpdateButtons();
    return TRUE;
}

void CRemoteJobDlg::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

BOOL CRemoteJobDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The button names itself in lParam; the tray dialog's command after a conversion carries none.
    if (LOWORD(wParam) == IDC_REMOTE_SEND_JOB)
        m_sendFromButton = lParam != 0;
    if (LOWORD(wParam) == IDC_REMOTE_RETRIEVE_LIST)
        m_listFromButton = lParam != 0;
    return CXPropertyPage::OnCommand(wParam, lParam);
}

void CRemoteJobDlg::UpdateButtons() {
    CheckDlgButton(IDC_REMOTE_DRIVE_SD, drive == 'S' ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_REMOTE_DRIVE_UFLASH, drive == 'U' ? BST_CHECKED : BST_UNCHECKED);
    const bool moving = g_AxesMoving != 0;
    SetDlgItemText(IDC_REMOTE_START_JOB, LoadText(moving ? IDS_STOP_JOB : IDS_START_JOB));
    GetDlgItem(IDC_REMOTE_START_JOB)->EnableWindow(g_MachineOnline != 0);
    for (int id : {IDC_REMOTE_DELETE_JOB, IDC_REMOTE_RETRIEVE_LIST, IDC_REMOTE_SEND_JOB})
        GetDlgItem(id)->EnableWindow(!moving);
}

// ---- the file list

void CRemoteJobDlg::OnDriveSD() {
    UpdateData(TRUE);
    if (drive != 'S')
        DropChoice(); // a job is chosen on its drive: the other drive's job of that name is another job
    drive = 'S';
    UpdateButtons();
    ClearList();
    RetrieveList(true);
}

void CRemoteJobDlg::OnDriveUFlash() {
    UpdateData(TRUE);
    if (drive != 'U')
        DropChoice(); // a job is chosen on its drive: the other drive's job of that name is another job
    drive = 'U';
    UpdateButtons();
    ClearList();
    RetrieveList(true);
}

void CRemoteJobDlg::OnRetrieveList() {
    const bool asked = m_listFromButton;
    m_listFromButton = false;
    RetrieveList(asked);
}

void CRemoteJobDlg::ClearList() {
    list.DeleteAllItems();
    fileLines.RemoveAll();
    listKnown = false;
    listIncomplete = false;
    ShowJobCount();
}

bool CRemoteJobDlg::RetrieveList(bool asked) {
    UpdateData(TRUE);
    if (filter.GetLength() > kCncBulkNameMax) {
        ClearList();
        CString message;
        message.Format(LoadText(IDS_FILTER_TOO_LONG), filter.GetString(), kCncBulkNameMax);
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (m_connector->GetDeviceState() != kDeviceConnected) {
        // The station shows the link's state; the page has no list without one.
        ClearList();
        return false;
    }
    // The rows go when the request goes out: a request the link refuses leaves them as they are.
    DriveRequest request;
    request.kind = BLOCK_TYPE_FILE_LIST;
    request.drive = drive;
    request.name = filter;
    request.asked = asked;
    QueueRequest(request);
    return true;
}

// ---- requests to the drive

void CRemoteJobDlg::QueueRequest(DriveRequest request, bool first) {
    if (request.serial == 0)
        request.serial = ++m_serial;
    if (request.kind == BLOCK_TYPE_FILE_LIST) {
        // A list of the drive already waiting answers this one too.
        for (DriveRequest& waiting : queued) {
            if (waiting.kind == BLOCK_TYPE_FILE_LIST && waiting.drive == request.drive &&
                waiting.name == request.name) {
                waiting.asked = waiting.asked || request.asked;
                waiting.serial = std::max(waiting.serial, request.serial);
                return;
            }
        }
    }
    if (first)
        queued.push_front(request);
    else
        queued.push_back(request);
    IssueRequests();
}

void CRemoteJobDlg::IssueRequests() {
    SettleRequest();
    while (requestId == 0 && !queued.empty()) {
        const DriveRequest request = queued.front();
        // A list without a filter asks for every job; a delete always goes with its job's name, so that
        // the connector refuses one that names none instead of the controller deleting every job.
        const bool everyJob = request.kind == BLOCK_TYPE_FILE_LIST && request.name.IsEmpty();
        const int sent =
            m_connector->GetDeviceState() != kDeviceConnected
                ? CNC_BULK_REFUSED_NO_LINK
                : m_connector->SendBulkRequest(request.kind, request.drive,
                                               everyJob ? nullptr : request.name.GetString(), FALSE);
        if (sent == CNC_BULK_REFUSED_PENDING) {
            // A request of the link that is not the page's own: the page's waits for it, a bounded time.
            if (m_queuedSince == 0) {
                m_queuedSince = StoredTick();
                return;
            }
            if (TicksSince(m_queuedSince) < kDriveRequestWaitMs)
                return;
        }
        queued.pop_front();
        m_queuedSince = 0;
        if (sent == CNC_BULK_SENT) {
            requestId = m_connector->GetBulkRequestId();
            running = request;
            ++running.tries;
            if (request.kind == BLOCK_TYPE_FILE_LIST) {
                list.DeleteAllItems();
                fileLines.RemoveAll();
                listKnown = false;
                listIncomplete = false;
            }
            return;
        }
        RequestRefused(request, sent);
    }
}

void CRemoteJobDlg::SettleRequest() {
    if (requestId == 0)
        return;
    CNC_BULK_OUTCOME outcome{};
    // Only the outcome of the page's own request ends it.
    if (!m_connector->GetBulkOutcome(&outcome) || outcome.requestId != requestId)
        return;
    const DriveRequest request = running;
    requestId = 0;
    RequestEnded(request, outcome);
}

void CRemoteJobDlg::Tell(const CString& text, bool box) {
    PostLogTextTo(0, text);
    if (box)
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

void CRemoteJobDlg::RequestRefused(const DriveRequest& request, int reason) {
    const bool english = g_Language == 1;
    CString why;
    switch (reason) {
    case CNC_BULK_REFUSED_BUSY:
        why = english ? "the controller is running a job. Try again when the job has ended"
                      : winport::Utf8ToAcp("控制器正在加工作业，请在加工结束后重试");
        break;
    case CNC_BULK_REFUSED_PENDING:
        why = english ? "another request to the controller has not ended. Try again"
                      : winport::Utf8ToAcp("对控制器的另一个请求尚未结束，请重试");
        break;
    case CNC_BULK_REFUSED_NAME:
        why.Format(english ? "the request carries at most %d characters"
                           : winport::Utf8ToAcp("请求最多能带 %d 个字符"),
                   kCncBulkNameMax);
        break;
    case CNC_BULK_REFUSED_NO_JOB:
        why = english ? "the request names no single job (no name, blanks alone, \"*\" or \"?\")"
                      : winport::Utf8ToAcp("请求没有指明单个作业（没有名称、只有空格、含有 \"*\" 或 \"?\"）");
        break;
    default:
        why =
            english ? "the link to the controller is not open" : winport::Utf8ToAcp("与控制器的连接没有打开");
        break;
    }
    CString text;
    if (request.kind == BLOCK_TYPE_FILE_LIST) {
        text.Format(english ? "The list of drive %c was not read: %s."
                            : winport::Utf8ToAcp("没有读取控制器 %c 盘的作业列表：%s。"),
                    request.drive, why.GetString());
        listTrouble = why;
        ShowJobCount();
    } else {
        text.Format(english ? "Job %c:%s was not deleted: %s."
                            : winport::Utf8ToAcp("控制器中的作业【%c:%s】没有删除：%s。"),
                    request.drive, request.name.GetString(), why.GetString());
    }
    Tell(text, request.asked);
    if (request.kind == BLOCK_TYPE_FILE_LIST)
        ListEnded(request, false);
}

void CRemoteJobDlg::RequestEnded(const DriveRequest& request, const CNC_BULK_OUTCOME& outcome) {
    const bool english = g_Language == 1;
    const bool whole = outcome.result == CNC_BULK_WHOLE;
    CString where;
    switch (outcome.result) {
    case CNC_BULK_BLOCK_LOST:
        where.Format(english
                         ? "a block of the controller's answer was lost or came out of order after %d blocks"
                         : winport::Utf8ToAcp("控制器的应答在第 %d 块之后丢失或乱序"),
                     outcome.blocks);
        break;
    case CNC_BULK_NO_ANSWER:
        where = english ? "the controller did not answer" : winport::Utf8ToAcp("控制器没有应答");
        break;
    case CNC_BULK_ANSWER_STOPPED:
        where.Format(english ? "the controller's answer stopped after %d blocks"
                             : winport::Utf8ToAcp("控制器的应答在第 %d 块之后中断"),
                     outcome.blocks);
        break;
    default:
        where = english ? "the link to the controller ended" : winport::Utf8ToAcp("与控制器的连接已断开");
        break;
    }
    if (request.kind == BLOCK_TYPE_FILE_DELETE) {
        if (!whole) {
            CString text;
            text.Format(
                english
                    ? "The controller did not confirm the delete of job %c:%s: %s. The list shows "
                      "whether the job is still stored."
                    : winport::Utf8ToAcp("控制器没有确认删除作业【%c:%s】：%s。作业列表显示该作业是否仍在。"),
                request.drive, request.name.GetString(), where.GetString());
            Tell(text, request.asked);
        }
        // What the drive holds now.
        if (outcome.result != CNC_BULK_LINK_ENDED) {
            DriveRequest next;
            next.kind = BLOCK_TYPE_FILE_LIST;
            next.drive = request.drive;
            next.name = filter;
            QueueRequest(next, true);
        }
        return;
    }
    if (whole) {
        // A list of a drive the page no longer shows is not shown.
        if (request.drive == drive) {
            listTrouble.Empty();
            TakeFileList();
        }
        ListEnded(request, request.drive == drive);
        return;
    }
    if (request.tries < kListTries && outcome.result != CNC_BULK_LINK_ENDED) {
        QueueRequest(request, true);
        return;
    }
    listTrouble = where;
    if (request.drive == drive) {
        // What the answer brought before it stopped, marked as such.
        fileLines.RemoveAll();
        int count = 0;
        CNC_FILE_ENTRY* head = m_connector->GetPartialFileList(&count);
        for (const CNC_FILE_ENTRY* entry = head; entry != nullptr; entry = entry->next) {
            const CString name(entry->name, static_cast<int>(strnlen(entry->name, sizeof entry->name)));
            fileLines.Add(FileListLine(name, entry->size, entry->dateTime));
        }
        CNetCNConnector::FreeFileList(head);
        listKnown = false;
        listIncomplete = true;
        RefreshList();
    }
    CString text;
    text.Format(english ? "The list of drive %c is incomplete: %s; %d jobs are shown."
                        : winport::Utf8ToAcp("控制器 %c 盘的作业列表不完整：%s；显示了 %d 个作业。"),
                request.drive, where.GetString(), outcome.entries);
    Tell(text, request.asked);
    ListEnded(request, false);
}

void CRemoteJobDlg::ListEnded(const DriveRequest& request, bool whole) {
    if (!waitingPath.IsEmpty() && request.serial >= waitingSerial)
        EndListWait(whole);
}

void CRemoteJobDlg::ShowJobCount() {
    const bool english = g_Language == 1;
    CString count;
    if (listKnown || listIncomplete || list.GetItemCount() > 0)
        count.Format(english ? "Total Jobs: %d" : winport::Utf8ToAcp("作业总数: %d"), list.GetItemCount());
    if (listIncomplete)
        count += english ? " (incomplete list)" : winport::Utf8ToAcp("（列表不完整）");
    else if (!listKnown && !listTrouble.IsEmpty())
        count += english ? (count.IsEmpty() ? "List not read" : " (not read again)")
                         : winport::Utf8ToAcp(count.IsEmpty() ? "未读取列表" : "（未重新读取）");
    SetDlgItemText(IDC_REMOTE_JOB_COUNT, count);
}

void CRemoteJobDlg::TakeFileList() {
    fileLines.RemoveAll();
    int count = 0;
    DWORD totalSize = 0, freeSpace = 0;
    // An empty drive gives no entries: its list is empty, not unknown.
    CNC_FILE_ENTRY* head = m_connector->GetFileList(&count, &totalSize, &freeSpace);
    listKnown = true;
    listIncomplete = false;
    CString line;
    line.Format("Total: FileNum=%lu, TotalSize=%lu bytes, TotalFree=%lu kbytes\r\n",
                static_cast<DWORD>(count), totalSize, freeSpace);
    Trace(line);
    for (const CNC_FILE_ENTRY* entry = head; entry != nullptr; entry = entry->next) {
        // The name is taken only within its field, terminated or not.
        const CString name(entry->name, static_cast<int>(strnlen(entry->name, sizeof entry->name)));
        const CString text = FileListLine(name, entry->size, entry->dateTime);
        fileLines.Add(text);
        Trace(text + "\r\n");
    }
    CNetCNConnector::FreeFileList(head);
    RefreshList();
}

void CRemoteJobDlg::RefreshList() {
    bool changed = false;
    int r = 0;
    for (INT_PTR i = 0; i < fileLines.GetSize(); ++i) {
        CString cells[3];
        if (!SplitFileListLine(fileLines[i], cells[0], cells[1], cells[2]))
            continue;
        if (r < list.GetItemCount()) {
            for (int c = 0; c < 3; ++c) {
                if (list.GetItemText(r, c) != cells[c]) {
                    list.SetItemText(r, c, cells[c]);
                    changed = true;
                }
            }
        } else {
            list.InsertItem(LVIF_TEXT | LVIF_PARAM, r, cells[0], 0, 0, 0, r);
            list.SetItemText(r, 1, cells[1]);
            list.SetItemText(r, 2, cells[2]);
            changed = true;
        }
        ++r;
    }
    while (list.GetItemCount() > r) {
        list.DeleteItem(list.GetItemCount() - 1);
        changed = true;
    }
    if (changed)
        FitColumns();
    PlaceChoice();
    ShowJobCount();
    if (list.GetItemCount() >= kRemoteJobWarnRows)
        AfxMessageBox(LoadText(IDS_TOO_MANY_JOBS), MB_OK);
}

void CRemoteJobDlg::PlaceChoice() {
    // Rows are written by position, so the highlight would stay on a place that may now show another
    // job: it goes to the row of the chosen job, by its whole name, or, with the job no longer listed,
    // the choice is gone from the highlight and the name box alike.
    if (selectedJob.IsEmpty())
        return;
    int found = -1;
    for (int r = 0; r < list.GetItemCount() && found < 0; ++r)
        if (list.GetItemText(r, 0) == selectedJob)
            found = r;
    m_placingChoice = true;
    if (found >= 0) {
        list.SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetSelectionMark(found);
    }
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (r != found)
            list.SetItemState(r, 0, LVIS_SELECTED);
    m_placingChoice = false;
    if (found < 0)
        DropChoice();
}

void CRemoteJobDlg::DropChoice() {
    m_placingChoice = true;
    list.SetItemState(-1, 0, LVIS_SELECTED);
    m_placingChoice = false;
    selectedJob.Empty();
    jobNameText.Empty();
    SetDlgItemText(IDC_REMOTE_JOB_NAME, jobNameText);
}

void CRemoteJobDlg::FitColumns() {
    CClientDC dc(&list);
    CFont* font = list.GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    auto width = [&dc](const CString& text) { return static_cast<int>(dc.GetTextExtent(text).cx); };
    const UINT titles[kColumnCount - 1] = {IDS_JOB_FILE, IDS_JOB_SIZE, IDS_JOB_DATETIME};
    int others = 0;
    for (int c = 0; c < kColumnCount - 1; ++c) {
        int w = width(LoadText(titles[c])) + kTitlePadding;
        for (int r = 0; r < list.GetItemCount(); ++r)
            w = std::max(w, width(list.GetItemText(r, c)));
        if (c == 0 || c == 1)
            w += kNarrowPadding;
        w += kColumnPadding;
        list.SetColumnWidth(c, w);
        others += w;
    }
    if (old)
        dc.SelectObject(old);
    CRect client;
    list.GetClientRect(&client);
    list.SetColumnWidth(kColumnCount - 1, client.Width() - others - kLastColumnGap);
}

// ---- selection

void CRemoteJobDlg::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
    OnSelection(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem);
    *pResult = 0;
}

void CRemoteJobDlg::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    // Cell texts written by a refresh are reported too; only a change of the selection counts.
    if (m_placingChoice || (change->uChanged & LVIF_STATE) == 0 ||
        ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) == 0)
        return;
    OnSelection(change->iItem);
}

void CRemoteJobDlg::OnSelection(int item) {
    UpdateData(TRUE);
    const int selected = list.GetNextItem(-1, LVNI_SELECTED);
    if (item == -1 || selected == -1) {
        selectedJob.Empty();
        jobNameText.Empty();
        UpdateData(FALSE);
        progress.SetRange32(0, 100);
        progress.SetPos(0);
        return;
    }
    // A row just deselected names itself; the job is then the row that is selected now. The name is
    // taken whole: " lead.dat" and "lead.dat" are two jobs of the drive.
    const int row = (list.GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) != 0 ? item : selected;
    selectedJob = list.GetItemText(row, 0);
    jobNameText = selectedJob;
    UpdateData(FALSE);
}

// ---- sending

void CRemoteJobDlg::OnSendJob() {
    const bool fromButton = m_sendFromButton;
    m_sendFromButton = false;
    SendJob(fromButton);
}

void CRemoteJobDlg::SendJob(bool fromButton) {
    UpdateData(TRUE);
    const bool convertedJob = g_ConvertedJobReady != 0;
    if (transferRunning || !waitingPath.IsEmpty()) {
        if (convertedJob && !fromButton) {
            // The converted job waits for the running send instead of cancelling it.
            convertedJobWaiting = TRUE;
            return;
        }
        // The user's press cancels the running send; a waiting converted job stays waiting. The file dialog
        // comes first, as for any press without a converted job, and its choice is not used.
        if (!convertedJob) {
            CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                               "All Files (*.dat)|*.dat||", AfxGetMainWnd());
            dialog.DoModal();
        }
        // A send still waiting for the drive's list ends here too, with nothing sent.
        waitingPath.Empty();
        m_watch.Cancel();
        transferRunning = 0;
        return;
    }
    CString path;
    if (convertedJob) {
        if (m_watch.IsConnectorBusy()) {
            // A cancelled send still closing, or another page's transfer: wait for the connector.
            convertedJobWaiting = TRUE;
            return;
        }
        g_ConvertedJobReady = 0;
        convertedJobWaiting = FALSE;
        path = g_ConvertedJobPath;
    } else {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                           "All Files (*.dat)|*.dat||", AfxGetMainWnd());
        if (dialog.DoModal() == IDOK)
            path = dialog.GetPathName();
    }
    StartSend(path, convertedJob);
}

int CRemoteJobDlg::ListedLine(const CString& name) const {
    // The drive's names are looked up without regard to case ("JOB1.DAT" is kept as "JOB1.dat").
    for (INT_PTR i = 0; i < fileLines.GetSize(); ++i) {
        CString listed, size, date;
        if (SplitFileListLine(fileLines[i], listed, size, date) && listed.CompareNoCase(name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool CRemoteJobDlg::ListIsWhole() const {
    // From kRemoteJobWarnRows files on, the controller may leave some out of its list.
    return listKnown && fileLines.GetSize() < kRemoteJobWarnRows;
}

bool CRemoteJobDlg::ConfirmStoredName(const CString& path, const CString& stored) {
    const bool english = g_Language == 1;
    const CString own = LocalFileName(path);
    const int line = ListedLine(stored);
    if (line < 0 && ListIsWhole()) {
        // Nothing is replaced; a name other than the file's own is said, so the user knows the job by it.
        if (stored.CompareNoCase(own) != 0) {
            CString text;
            text.Format(english ? "Job %s is stored on the controller as %c:%s"
                                : winport::Utf8ToAcp("作业【%s】在控制器中保存为【%c:%s】"),
                        own.GetString(), drive, stored.GetString());
            PostLogTextTo(0, text);
        }
        return true;
    }
    CString replaced;
    if (line >= 0) {
        CString name, size, date;
        SplitFileListLine(fileLines[line], name, size, date);
        replaced.Format(
            english ? ".\r\n\r\nThe job %c:%s now on the controller (%s bytes, %s) will be replaced."
                    : winport::Utf8ToAcp("。\r\n\r\n控制器中现有的作业【%c:%s】（%s 字节，%s）将被替换。"),
            drive, name.GetString(), size.GetString(), date.GetString());
    } else {
        replaced = english
                       ? ".\r\n\r\nA job of that name on the controller, if there is one, will be replaced."
                       : winport::Utf8ToAcp("。\r\n\r\n控制器中如有同名的作业，将被替换。");
        if (listKnown)
            replaced += english ? " The drive holds too many jobs to list them all."
                                : winport::Utf8ToAcp("控制器中的作业太多，无法全部列出。");
        else if (listTrouble.IsEmpty())
            replaced += english ? " The drive's list could not be read."
                                : winport::Utf8ToAcp("无法读取控制器的作业列表。");
        else
            replaced += english ? " The drive's list could not be read whole: " + listTrouble + "."
                                : winport::Utf8ToAcp("无法完整读取控制器的作业列表：") + listTrouble +
                                      winport::Utf8ToAcp("。");
    }
    CString question;
    question.Format(LoadText(IDS_CONFIRM_STORED_NAME), own.GetString(), drive, stored.GetString(),
                    replaced.GetString());
    return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CRemoteJobDlg::ChooseConvertedName(const CString& path, CString& stored) {
    const bool english = g_Language == 1;
    if (!ListIsWhole()) {
        CString reason;
        if (listKnown)
            reason.Format(english ? "drive %c holds %d jobs or more, so its list may leave out a job named %s"
                                  : winport::Utf8ToAcp(
                                        "控制器 %c 盘中的作业达到 %d 个或更多，列表中可能缺少同名作业【%s】"),
                          drive, kRemoteJobWarnRows, stored.GetString());
        else if (listTrouble.IsEmpty())
            reason.Format(
                english ? "the list of drive %c could not be read, so a job named %s may be there"
                        : winport::Utf8ToAcp("无法读取控制器 %c 盘的作业列表，其中可能有同名作业【%s】"),
                drive, stored.GetString());
        else
            reason.Format(english
                              ? "the list of drive %c could not be read whole (%s), so a job named %s may "
                                "be there"
                              : winport::Utf8ToAcp(
                                    "无法完整读取控制器 %c 盘的作业列表（%s），其中可能有同名作业【%s】"),
                          drive, listTrouble.GetString(), stored.GetString());
        RefuseConvertedJob(path, reason);
        return false;
    }
    const CString own = LocalFileName(path);
    CString name = stored;
    for (int n = 1; ListedLine(name) >= 0; ++n) {
        if (n > kMaxNameNumber) {
            CString reason;
            reason.Format(english ? "drive %c holds %s and every name %s to %s"
                                  : winport::Utf8ToAcp("控制器 %c 盘中已有【%s】及【%s】至【%s】的全部名称"),
                          drive, stored.GetString(), NumberedStoredName(stored, 1).GetString(),
                          NumberedStoredName(stored, kMaxNameNumber).GetString());
            RefuseConvertedJob(path, reason);
            return false;
        }
        name = NumberedStoredName(stored, n);
    }
    if (name.CompareNoCase(own) != 0) {
        CString text;
        if (name != stored)
            text.Format(
                english
                    ? "Job %s is stored on the controller as %c:%s: the drive holds a job %c:%s already"
                    : winport::Utf8ToAcp("作业【%s】在控制器中保存为【%c:%s】：控制器中已有作业【%c:%s】"),
                own.GetString(), drive, name.GetString(), drive, stored.GetString());
        else
            text.Format(english ? "Job %s is stored on the controller as %c:%s"
                                : winport::Utf8ToAcp("作业【%s】在控制器中保存为【%c:%s】"),
                        own.GetString(), drive, name.GetString());
        PostLogTextTo(0, text);
    }
    CString where;
    where.Format("%c:%s", drive, name.GetString());
    PostParamUpdate(0, kParamConvertedJobStored, where);
    stored = name;
    return true;
}

void CRemoteJobDlg::RefuseConvertedJob(const CString& path, const CString& reason) {
    CString text;
    text.Format(g_Language == 1 ? "Job %s was not sent: %s" : winport::Utf8ToAcp("作业【%s】没有发送：%s"),
                LocalFileName(path).GetString(), reason.GetString());
    PostLogTextTo(0, text);
    PostParamUpdate(0, kParamConvertedJobRefused, text);
}

void CRemoteJobDlg::StartSend(const CString& path, bool converted) {
    progress.SetRange32(0, 1000);
    CFileStatus status;
    if (!path.IsEmpty() && CFile::GetStatus(path, status)) {
        progress.SetRange32(0, ProgressValue(static_cast<long long>(status.m_size)));
        progress.SetPos(0);
    }
    // The path goes whole into the transfer text: its "|" ends the local path there, so a path holding
    // one would send another file than the one chosen.
    if (path.Find('|') >= 0) {
        CString message;
        message.Format(
            g_Language == 1
                ? "The job path cannot hold \"|\": %s\r\n\r\nRename the file or its folder."
                : winport::Utf8ToAcp("作业文件路径不能含有 \"|\"：%s\r\n\r\n请重命名文件或文件夹。"),
            path.GetString());
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return;
    }
    if (drive != 'U' && drive != 'S')
        return;
    // The drive keeps the job under its stored name, and a start or a delete names it so: a name holding
    // "*" or "?", or of blanks alone, would be read there as a pattern of other jobs, so a job stored under
    // it could be neither started nor deleted. Such a name is refused here, before a byte goes.
    const CString stored = ControllerStoredName(path);
    if (!path.IsEmpty() && !CncNamesOneJob(stored, static_cast<size_t>(stored.GetLength()))) {
        const bool english = g_Language == 1;
        CString reason;
        reason.Format(english
                          ? "its name on the controller, %c:%s, holds \"*\" or \"?\" or only blanks, so the "
                            "controller could neither start nor delete it"
                          : winport::Utf8ToAcp("它在控制器中的名称【%c:%s】含有 \"*\"、\"?\" "
                                               "或只有空格，控制器将无法启动或删除它"),
                      drive, stored.GetString());
        if (converted) {
            RefuseConvertedJob(path, reason);
            return;
        }
        CString message;
        message.Format(english ? "Job %s was not sent: %s.\r\n\r\nRename the file."
                               : winport::Utf8ToAcp("作业【%s】没有发送：%s。\r\n\r\n请重命名文件。"),
                       LocalFileName(path).GetString(), reason.GetString());
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return;
    }
    // The job goes only once the drive's list says what its name would replace (see the header).
    if (!path.IsEmpty() && m_connector->GetDeviceState() == kDeviceConnected) {
        waitingPath = path;
        waitingConverted = converted;
        waitingSince = StoredTick();
        waitingDrive = drive;
        waitingSerial = m_serial + 1; // the list asked for now, or a later one
        if (!RetrieveList())
            EndListWait(false);
        return;
    }
    FinishSend(path, converted);
}

void CRemoteJobDlg::EndListWait(bool listCame) {
    const CString path = waitingPath;
    const bool converted = waitingConverted;
    waitingPath.Empty();
    waitingSince = 0;
    // A list of another drive (the drive was changed while the send waited) says nothing of this one.
    if (!listCame || drive != waitingDrive)
        listKnown = false;
    FinishSend(path, converted);
}

void CRemoteJobDlg::FinishSend(const CString& path, bool converted) {
    CString remote = ControllerStoredName(path);
    if (!path.IsEmpty() && m_connector->GetDeviceState() == kDeviceConnected) {
        if (converted ? !ChooseConvertedName(path, remote) : !ConfirmStoredName(path, remote))
            return;
    }
    CString text = path;
    text += drive == 'U' ? "|U:" : "|S:";
    text += remote;
    if (m_watch.Start(text, FC_FILE_OP_PUT))
        transferRunning = 1;
    else
        PostLogTextTo(0, kSendRefusedText);
}

void CRemoteJobDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kRemoteJobTimerId)
        return;
    if (requestId != 0 || !queued.empty())
        IssueRequests();
    CheckStartOutcome();
    if (!waitingPath.IsEmpty() && TicksSince(waitingSince) >= kSendListWaitMs)
        EndListWait(false);
    if (transferRunning) {
        const TransferWatchStep step = m_watch.Poll();
        switch (step.event) {
        case TRANSFER_RUNNING:
            SetDlgItemText(IDC_REMOTE_SEND_RATE, FormatTransferRate(step.rate));
            progress.SetPos(ProgressValue(step.bytesDone));
            break;
        case TRANSFER_SUCCEEDED:
            transferRunning = 0;
            PostLogTextTo(0, LoadText(IDS_JOB_SENT));
            Trace("PostMessage: IDC_BUTTON_REFRESH\r\n");
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_RETRIEVE_LIST, BN_CLICKED), 0);
            break;
        case TRANSFER_FAILED:
            transferRunning = 0;
            PostLogTextTo(0, LoadText(IDS_JOB_SEND_FAILED));
            break;
        case TRANSFER_IDLE:
            transferRunning = 0;
            break;
        }
    }
    if (convertedJobWaiting && !transferRunning && waitingPath.IsEmpty() && !m_watch.IsConnectorBusy()) {
        convertedJobWaiting = FALSE;
        if (g_ConvertedJobReady)
            SendJob(false);
    }
}

// ---- delete, start, stop

void CRemoteJobDlg::OnDeleteJob() {
    UpdateData(TRUE);
    // The job is fixed now, by its drive and whole name: a list read while the question is open may move
    // its row, take it away or drop the choice, and the answer is to this job alone.
    const CString job = selectedJob;
    const char jobDrive = drive;
    // Without a job name the controller would take its default pattern and delete every file.
    if (job.IsEmpty())
        return;
    if (job.GetLength() > kCncBulkNameMax) {
        CString message;
        message.Format(LoadText(IDS_JOB_NAME_TOO_LONG), jobDrive, job.GetString(), kCncBulkNameMax);
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return;
    }
    // The request's name is a pattern to the controller: "*" or "?" would name other jobs too, and a name
    // of blanks alone may be read as none, which names every job.
    if (!CncNamesOneJob(job, static_cast<size_t>(job.GetLength()))) {
        CString message;
        message.Format(LoadText(IDS_JOB_NAME_PATTERN), jobDrive, job.GetString());
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return;
    }
    CString question;
    question.Format(LoadText(IDS_CONFIRM_DELETE_JOB), jobDrive, job.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CString why;
    if (!JobStillShown(jobDrive, job, why)) {
        CString line;
        line.Format(g_Language == 1 ? "Job %c:%s was not deleted: %s"
                                    : winport::Utf8ToAcp("作业【%c:%s】没有删除：%s"),
                    jobDrive, job.GetString(), why.GetString());
        Tell(line, true);
        return;
    }
    if (m_connector->GetDeviceState() == kDeviceConnected) {
        // The list follows once the delete has ended (see Requests at the top of the file).
        DriveRequest request;
        request.kind = BLOCK_TYPE_FILE_DELETE;
        request.drive = jobDrive;
        request.name = job;
        request.asked = true;
        QueueRequest(request);
    }
    UpdateData(FALSE);
}

int CRemoteJobDlg::ShownRow(const CString& job) const {
    // By its whole name: a blank more or less is another job.
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.GetItemText(r, 0) == job)
            return r;
    return -1;
}

bool CRemoteJobDlg::JobStillShown(char jobDrive, const CString& job, CString& why) const {
    const bool english = g_Language == 1;
    if (drive != jobDrive) {
        why.Format(english ? "drive %c is shown now. Choose drive %c and the job again."
                           : winport::Utf8ToAcp("现在显示的是 %c 盘。请选择 %c 盘并重新选择作业。"),
                   drive, jobDrive);
        return false;
    }
    if (ShownRow(job) < 0) {
        why = english ? "it is not in the list shown. Read the list and choose the job again."
                      : winport::Utf8ToAcp("列表中没有该作业。请读取列表后重新选择作业。");
        return false;
    }
    return true;
}

void CRemoteJobDlg::OnStartJob() {
    if (selectedJob.IsEmpty())
        return;
    // The job is fixed now, by its drive and whole name, before the start option dialog: a list read
    // while it is open may move the job's row or take it away.
    const CString job = selectedJob;
    const char jobDrive = drive;
    const bool english = g_Language == 1;
    CString why;
    // Tells that the job was not started, and why.
    const auto notStarted = [&](const CString& reason) {
        CString line;
        line.Format(english ? "Job %c:%s was not started: %s"
                            : winport::Utf8ToAcp("作业【%c:%s】没有启动：%s"),
                    jobDrive, job.GetString(), reason.GetString());
        Tell(line, true);
    };
    if (!JobStillShown(jobDrive, job, why)) {
        // The rows were taken away for a list being read: the job is not started unseen.
        notStarted(why);
        return;
    }
    if (g_AxesMoving != 0) {
        const CNC_COMMAND_RECORD stop = CncStopJobRecord();
        if (m_connector->SendData(1, 1, &stop, sizeof stop) <= 0)
            Tell(english
                     ? "The job was not stopped: the link to the controller could not take the stop command."
                     : winport::Utf8ToAcp("作业没有停止：与控制器的连接无法发送停止命令。"),
                 true);
        return;
    }
    const CString noJob = english ? "the start command would name no single job (no name, blanks alone, "
                                    "\"*\" or \"?\")."
                                  : winport::Utf8ToAcp("启动命令没有指明单个作业（没有名称、只有空格、含有 "
                                                       "\"*\" 或 \"?\"）。");
    if (!CncNamesOneJob(job, static_cast<size_t>(job.GetLength()))) {
        notStarted(noJob);
        return;
    }
    CJobStartOptionDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    if (!JobStillShown(jobDrive, job, why)) {
        notStarted(why);
        return;
    }
    char text[kStartCommandBufferBytes];
    if (!BuildStartCommand(dialog.option, jobDrive, job, text)) {
        CString line;
        line.Format("Job name too long to start: %c:/%s", jobDrive, job.GetString());
        PostLogTextTo(0, line);
        return;
    }
    // A start that never left is not a running job.
    int sent = CNC_COMMAND_REFUSED_NO_LINK;
    if (m_connector->GetDeviceState() == kDeviceConnected)
        sent = m_connector->SendCommandString(text, static_cast<int>(std::strlen(text)), FALSE);
    if (sent != CNC_COMMAND_SENT) {
        if (sent == CNC_COMMAND_REFUSED_PENDING)
            notStarted(english ? "the controller has not yet answered the start sent before. Try again in a "
                                 "moment."
                               : winport::Utf8ToAcp("控制器尚未应答上一次的启动命令，请稍后重试。"));
        else if (sent == CNC_COMMAND_REFUSED)
            notStarted(noJob);
        else
            notStarted(english ? "the link to the controller is not open."
                               : winport::Utf8ToAcp("与控制器的连接没有打开。"));
        return;
    }
    PostLogTextTo(0, text);
    startId = m_connector->GetCommandId(FC_PACKET_TYPE_START);
    startJob.Format("%c:%s", jobDrive, job.GetString());
    InterlockedExchange(&g_JobRunning, 1);
    UpdateButtons();
}

// Tells a start the controller did not acknowledge, once, when its outcome is in: the job is then not
// taken as running.
void CRemoteJobDlg::CheckStartOutcome() {
    CNC_BULK_OUTCOME outcome{};
    if (startId == 0 || !m_connector->GetCommandOutcome(FC_PACKET_TYPE_START, &outcome) ||
        outcome.requestId != startId)
        return;
    startId = 0;
    if (outcome.result == CNC_COMMAND_ANSWERED)
        return;
    InterlockedExchange(&g_JobRunning, 0);
    UpdateButtons();
    CString line;
    line.Format(g_Language == 1 ? "The start of job %s was not confirmed by the controller."
                                : winport::Utf8ToAcp("作业【%s】的启动命令没有得到控制器的确认。"),
                startJob.GetString());
    Tell(line, true);
}

// ---- the tray dialog's updates

LRESULT CRemoteJobDlg::OnUpdateParam(WPARAM wParam, LPARAM lParam) {
    if (lParam != 0)
        FreePostedText(lParam); // a text that belongs to this window; the page uses none
    switch (static_cast<UINT>(wParam)) {
    case 202:
        // Requests end with the link; the station shows its state.
        queued.clear();
        requestId = 0;
        m_queuedSince = 0;
        listTrouble.Empty();
        ClearList();
        if (!waitingPath.IsEmpty())
            EndListWait(false);
        break;
    case kParamCommandEnded:
        CheckStartOutcome();
        break;
    case 207:
    case 208:
    case kParamBulkFailed:
        // The connector's outcome says whose answer came; a list is taken only as the answer to the
        // page's own request.
        IssueRequests();
        break;
    case 210:
        UpdateButtons();
        break;
    default:
        break;
    }
    return 0;
}
