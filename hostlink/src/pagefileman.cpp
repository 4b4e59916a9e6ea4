// The file page. A USB listing is read in two steps: LoadFileList asks the controller for the count and
// the records, and the next timer tick shows them (ReshowFileList), asking for each record until it comes
// or 20 s pass without progress. A network controller sends its list whole and the sheet passes it on
// (ShowNetFileList). Job files wait in a queue until the controller is idle; a job sent to a network
// controller directly can be paused, which disconnects, reconnects and lets Start resume it.
//
// A job replaces another one on the controller only when the user said so: before a job goes, the disk's
// list is read (a queued job waits for a network controller's list, at most 10 s; a USB or drive disk is
// read at once; a job handed over to run at once is checked against the network list as last shown). When
// the list holds a job of the same name (in any case), or may leave one out (50 rows or more, or no list),
// a question names the job sent and the job it would replace; No sends nothing and says so.
//
// A command taken on a row acts on the job that row shows, never on a place in a list: each network row
// keeps its job (name, size and date) beside it, and Start or Delete goes by that name only once a list
// asked after the command (or the page's list already coming) holds the job as the row showed it. A job
// that list no longer holds, or holds with another size or date (stored over since), or cannot show
// (the list did not come whole, or not at all) is not started or deleted, and is told with its name. A
// USB row carries the number the controller's own listing gave its file.
//
// A network controller answers one list or delete request at a time, and each request ends once with an
// outcome. The page's deletes go through a queue, one at a time, each sent when the request before it has
// ended (a request that is not the page's own is waited for at most kOtherRequestWaitMs); a delete the
// link refuses or the controller does not confirm is told with the job's name and the reason, and its row
// stays. When the last delete has ended the list is asked again; a list the link refuses while another
// request runs is asked again once that one has ended, a list that does not come whole is asked once
// more and then shown as far as it came, marked incomplete. Load pressed while a list is coming, or while
// the controller answers another request, waits for it and shows the list that follows; it is told only
// when the link refuses the list. A start (a listed job's, or a job's sent to run at once) waits behind a
// start still waiting for its answer; one the controller does not confirm or the link refuses is told, a
// stored job's as stored and not started. A pause or a cancel of the direct
// transfer likewise ends with its outcome: one refused or not confirmed is told, and a pause not carried
// out gives back the state it left.
#include "pagefileman.h"

#include "hostdialogs.h"
#include "hostlinkres.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CPageFileman, CPropertyPage)

namespace {

constexpr UINT kFileTimer = 1;
constexpr UINT kFileTimerMs = 500;
constexpr DWORD kListStepMs = 10;
constexpr DWORD kListStallMs = 20000;
constexpr int kColumnPad = 12;
constexpr int kHintInset = 3;
constexpr char kNetJobName[] = "NetDrct.dat";
constexpr int kHeaderBytes = 512;
constexpr int kRetryWordOffset = 510; // header word 255
constexpr size_t kWholeListRows = 50; // from this many jobs on, a network controller may leave some out
constexpr DWORD kUploadListWaitMs = 10000; // a queued job waits this long for a network controller's list
constexpr DWORD kOtherRequestWaitMs = 15000; // a request waits this long for one that is not the page's
constexpr int kNetListTries = 2;             // a list that does not come whole is asked for once more

// Network status bits the page reads.
constexpr DWORD kBitFirmware1 = 1u << 1, kBitListBusy = 1u << 3, kBitFirmware5 = 1u << 5;
constexpr DWORD kBitIdle6 = 1u << 6, kBitIdle7 = 1u << 7, kBitWorking8 = 1u << 8;

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// A path the network transfer text carries as it is: its "|" would end the path there and send another
// file than the one chosen. FALSE with a message otherwise.
bool PathFitsTransfer(const CString& path) {
    if (path.Find('|') < 0)
        return true;
    CString format, message;
    format.LoadString(IDS_FILE_PATH_BAR);
    message.Format(format, (LPCTSTR)path);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Whether the connection carries the file name whole for a send or a delete; otherwise the user is told
// the limit, and nothing goes out: a cut name would store over or delete another job.
bool NameFitsPort(const CUSBDevCnnt& connection, const CString& name, bool deleting) {
    if (connection.FitsFileName(name, deleting))
        return true;
    CString format, message;
    format.LoadString(IDS_FILE_NAME_UNFIT);
    const bool net = connection.m_nPort == DEV_PORT_NET;
    message.Format(format, (LPCTSTR)name, connection.FileNameMax(deleting),
                   !net       ? ""
                   : deleting ? ", without \"*\" or \"?\" and not blanks alone"
                              : ", without \"[\" or \"]\", \"*\" or \"?\", and not blanks alone");
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The row shows "<number>. <name>"; the name is taken whole after that prefix: " lead.dat" and
// "lead.dat" are two jobs of the controller.
CString RowJobName(const CString& text) {
    int at = 0;
    while (at < text.GetLength() && text[at] >= '0' && text[at] <= '9')
        ++at;
    return at > 0 && text.Mid(at, 2) == ". " ? text.Mid(at + 2) : text;
}

bool CtrlDown() {
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

CString NameOfPath(const CString& path) {
    const int slash = path.ReverseFind('\\');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// (length + 500) / 1000 kilobytes, at least 1.
CString SizeText(uint32_t length) {
    uint32_t kb = static_cast<uint32_t>((static_cast<uint64_t>(length) + 500) / 1000);
    if (kb < 1)
        kb = 1;
    CString text;
    text.Format(LoadText(IDS_FILE_SIZE), static_cast<int>(kb));
    return text;
}

// Opens the file for reading and writing and sets header word 255 to 0xFFFF; false when the file cannot
// be opened or holds no whole header.
bool MarkRetryHeader(const CString& path) {
    CFile file;
    if (path.IsEmpty() || !file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone))
        return false;
    BYTE header[kHeaderBytes];
    if (file.Read(header, kHeaderBytes) != static_cast<UINT>(kHeaderBytes)) {
        file.Close();
        return false;
    }
    header[kRetryWordOffset] = 0xFF;
    header[kRetryWordOffset + 1] = 0xFF;
    file.SeekToBegin();
    file.Write(header, kHeaderBytes);
    file.Close();
    return true;
}

bool CanReopen(const CString& path) {
    CFile file;
    if (path.IsEmpty() || !file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone))
        return false;
    file.Close();
    return true;
}

} // namespace

BEGIN_MESSAGE_MAP(CPageFileman, CPropertyPage)
ON_BN_CLICKED(IDC_FILE_LOAD, &CPageFileman::OnLoad)
ON_BN_CLICKED(IDC_FILE_FORMAT, &CPageFileman::OnFormat)
ON_BN_CLICKED(IDC_FILE_TRANSFER, &CPageFileman::OnTransfer)
ON_BN_CLICKED(IDC_FILE_START, &CPageFileman::OnStartWork)
ON_BN_CLICKED(IDC_FILE_PAUSE, &CPageFileman::OnPauseRetry)
ON_BN_CLICKED(IDC_FILE_DELETE, &CPageFileman::OnDelete)
ON_MESSAGE(WM_TRANS_FINISH, &CPageFileman::OnTransFinish)
ON_MESSAGE(WM_TRANS_SIZE, &CPageFileman::OnTransSize)
ON_MESSAGE(WM_USB_STATUS_REPORT, &CPageFileman::OnStatusReport)
ON_MESSAGE(WM_NET_DRCT_RETRY, &CPageFileman::OnNetRetry)
ON_MESSAGE(WM_ERROR_REPORT, &CPageFileman::OnErrorReport)
ON_MESSAGE(WM_NET_REQUEST_ENDED, &CPageFileman::OnNetRequestEnded)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageFileman::CPageFileman() : CPropertyPage(IDD_PAGE_FILEMAN) {
    m_arySrc.SetSize(0, 8);
    m_aryDst.SetSize(0, 8);
}

CPageFileman::~CPageFileman() = default;

void CPageFileman::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILE_LIST, m_listFile);
}

BOOL CPageFileman::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CBitmapButton* buttons[] = {&m_btnTransfer, &m_btnStart, &m_btnPause, &m_btnLoad, &m_btnFormat, &m_btnDelete};
    const int ids[] = {IDC_FILE_TRANSFER, IDC_FILE_START, IDC_FILE_PAUSE, IDC_FILE_LOAD, IDC_FILE_FORMAT, IDC_FILE_DELETE};
    for (int i = 0; i < 6; ++i)
        buttons[i]->AutoLoad(ids[i], this);
    if (m_ToolTip.GetSafeHwnd() == nullptr)
        m_ToolTip.Create(this);
    m_ToolTip.Activate(TRUE);
    CStringArray titles;
    titles.Add(LoadText(IDS_FILE_COL_NAME));
    titles.Add(LoadText(IDS_FILE_COL_SIZE));
    titles.Add(LoadText(IDS_FILE_COL_DATE));
    SetColumns(titles);
    SetTimer(kFileTimer, kFileTimerMs, nullptr);
    return TRUE;
}

void CPageFileman::SetColumns(CStringArray& titles) {
    static const char* const kSamples[] = {"99.ABCDEFGH.DAT", "12567KB", "2005-10-12 23:59"};
    CClientDC dc(&m_listFile);
    for (int i = 0; i < titles.GetSize() && i < 3; ++i)
        m_listFile.InsertColumn(i, titles[i], LVCFMT_LEFT, dc.GetTextExtent(kSamples[i]).cx + kColumnPad);
}

void CPageFileman::FormatInsert(int row, CStringArray& texts) {
    if (texts.GetSize() == 0)
        return;
    const int at = m_listFile.InsertItem(row, texts[0]);
    for (int i = 1; i < texts.GetSize(); ++i)
        m_listFile.SetItemText(at, i, texts[i]);
}

CString CPageFileman::ChangeToDate(uint32_t dateTime) {
    CString text;
    text.Format("%04d-%02d-%02d %02d:%02d", static_cast<int>((dateTime >> 25) & 0x7F) + 1980,
                static_cast<int>((dateTime >> 21) & 0x0F), static_cast<int>((dateTime >> 16) & 0x1F),
                static_cast<int>((dateTime >> 11) & 0x1F), static_cast<int>((dateTime >> 5) & 0x3F));
    return text;
}

// Year, month, day, hour, minute and two-second count compare as the packed value does.
int CPageFileman::IsFileNew(const tagUSBFILEINDEXDATA& a, const tagUSBFILEINDEXDATA& b) {
    return a.dwDateTime > b.dwDateTime ? 1 : 0;
}

void CPageFileman::SortFileListByTime(tagUSBFILEINDEXDATA* records, int count) {
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (IsFileNew(records[j], records[i])) {
                const tagUSBFILEINDEXDATA swap = records[i];
                records[i] = records[j];
                records[j] = swap;
            }
}

bool CPageFileman::IsNet() const {
    return m_pUSBCnnt != nullptr && m_pUSBCnnt->m_nPort == DEV_PORT_NET;
}

bool CPageFileman::NetBusy() const {
    return IsNet() && m_pUSBCnnt->IsNetDeviceBusy();
}

void CPageFileman::ShowText(const CString& text, bool statusBar) {
    if (GetSafeHwnd() != nullptr)
        SetDlgItemText(IDC_FILE_STATUS, text);
    if (!statusBar)
        return;
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(text);
}

void CPageFileman::ShowText(UINT id, bool statusBar) {
    ShowText(LoadText(id), statusBar);
}

// ---- listings

int CPageFileman::LoadFileList() {
    m_bReload = 0;
    if (m_pUSBCnnt == nullptr)
        return 0;
    CUSBDevCnnt& c = *m_pUSBCnnt;
    if (!c.m_bLinked || (IsNet() && !c.IsNetDeviceCnnt())) {
        ShowText(IDS_DEV_NOT_CONNECTED, true);
        return 0;
    }
    DWORD bits = 0;
    if (c.GetNetDeviceStatusBits(&bits)) {
        if (bits & kBitListBusy)
            return 0;
        if (!(bits & (kBitIdle6 | kBitIdle7))) {
            ShowText(IDS_FILE_NOT_NOW, false);
            return 0;
        }
    }
    if (IsNet()) {
        // The page's deletes and lists running: the list follows them.
        if (NetRequestsRunning())
            return 0;
        // The rows shown stay; a list that is not asked for is told, so they are not taken as refreshed.
        // One refused because a request that is not the page's own runs is asked again at the next tick.
        m_nNetListTries = 0;
        m_bNetListBox = false;
        const int asked = AskNetList();
        if (asked == DEV_LIST_REFUSED_PENDING)
            m_bReload = 1;
        else if (asked < 0)
            TellListRefused(asked, false);
        return 0; // the list comes later, through ShowNetFileList
    }
    if (c.IsFileNameSearch())
        return 0;
    const int count = c.GetFileNumber();
    if (count < 0) {
        m_bReload = 1;
        return 0;
    }
    if (count == 0) {
        // An empty disk: the rows of the files that are gone must not stay.
        m_listFile.DeleteAllItems();
        return 1;
    }
    m_nFileNum = count;
    m_bListReady = 1;
    c.ReadFileList(count);
    return 1;
}

int CPageFileman::ReshowFileList() {
    if (m_pUSBCnnt == nullptr || !m_bListReady || m_pUSBCnnt->IsFileNameSearch() || IsNet())
        return 0;
    CUSBDevCnnt& c = *m_pUSBCnnt;
    m_bListReady = 0;
    m_listFile.DeleteAllItems();
    CString text;
    text.Format("%d", m_nFileNum);
    ShowText(text, false);
    std::vector<tagUSBFILEINDEXDATA> records(static_cast<size_t>(m_nFileNum > 0 ? m_nFileNum : 0));
    DWORD lastProgress = GetTickCount();
    uint64_t total = 0;
    int read = 0;
    bool aborted = false;
    for (int i = 0; i < m_nFileNum;) {
        if (c.m_bBusy || c.m_nWorkState || !c.m_bLinked || c.IsNetDeviceBusy()) {
            aborted = true;
            break;
        }
        char name[32] = {};
        if (!c.GetFileName(i, name)) {
            if (GetTickCount() - lastProgress > kListStallMs) {
                aborted = true;
                break;
            }
            Sleep(kListStepMs);
            continue;
        }
        tagUSBFILEINDEXDATA& record = records[static_cast<size_t>(i)];
        std::memset(record.szName, 0, sizeof record.szName);
        std::memcpy(record.szName, name, strnlen(name, sizeof record.szName - 1));
        DWORD length = 0, dateTime = 0, index = 0;
        if (!c.GetFileLength(i, &length, &dateTime, &index)) {
            Sleep(kListStepMs);
            if (GetTickCount() - lastProgress > kListStallMs) {
                aborted = true;
                break;
            }
            continue;
        }
        record.dwLength = length;
        record.dwDateTime = dateTime;
        record.dwIndex = index;
        total += length;
        lastProgress = GetTickCount();
        ++i;
        read = i;
        text.Format(LoadText(IDS_FILE_READING), i);
        ShowText(text, false);
    }
    if (!aborted) {
        SortFileListByTime(records.data(), read);
        for (int i = 0; i < read; ++i) {
            const tagUSBFILEINDEXDATA& record = records[static_cast<size_t>(i)];
            CStringArray texts;
            CString first;
            first.Format("%d. ", i + 1);
            texts.Add(first + record.szName);
            texts.Add(SizeText(record.dwLength));
            texts.Add(ChangeToDate(record.dwDateTime));
            FormatInsert(i, texts);
            m_listFile.SetItemData(i, record.dwIndex);
        }
    }
    c.FinishFileList();
    m_bReload = 0;
    text.Format(LoadText(IDS_FILE_SUMMARY), read, static_cast<int>((total + 512) / 1024));
    ShowText(text, false);
    return 1;
}

std::vector<CPageFileman::DiskJob> CPageFileman::JobsOf(const tagFileInfo* list) {
    std::vector<DiskJob> jobs;
    for (const tagFileInfo* node = list; node != nullptr; node = node->pNext)
        jobs.push_back({CString(node->szName, static_cast<int>(strnlen(node->szName, sizeof node->szName))),
                        node->dwSize, node->dwDateTime});
    return jobs;
}

// One row a job of the controller's list, numbered from 1, the job kept beside its row (the row's item
// data is its place in that list, m_netJobs); the rows made.
int CPageFileman::FillNetRows(tagFileInfo* list) {
    int row = 0;
    for (tagFileInfo* node = list; node != nullptr; node = node->pNext, ++row) {
        m_netJobs.push_back(
            {CString(node->szName, static_cast<int>(strnlen(node->szName, sizeof node->szName))),
             node->dwSize, node->dwDateTime});
        CStringArray texts;
        CString first;
        first.Format("%d. ", row + 1);
        texts.Add(first + node->szName);
        texts.Add(SizeText(node->dwSize));
        texts.Add(ChangeToDate(node->dwDateTime));
        FormatInsert(row, texts);
        m_listFile.SetItemData(row, static_cast<DWORD_PTR>(row));
    }
    return row;
}

bool CPageFileman::NetRowJob(int row, DiskJob& job) {
    const DWORD_PTR at = m_listFile.GetItemData(row);
    if (at >= m_netJobs.size() || m_netJobs[at].name != RowJobName(m_listFile.GetItemText(row, 0)))
        return false;
    job = m_netJobs[at];
    return true;
}

void CPageFileman::ShowNetFileList() {
    if (m_pUSBCnnt == nullptr || m_pUSBCnnt->m_pNetSession == nullptr || m_listFile.GetSafeHwnd() == nullptr)
        return;
    tagFileInfo* list = m_pUSBCnnt->m_pNetSession->GetFileList();
    m_listFile.DeleteAllItems();
    m_pUSBCnnt->SetSysFileUpdate(0);
    m_netJobs.clear();
    ++m_nNetLists;
    m_bNetListKnown = true;
    m_bNetListPartial = false;
    m_nListMark = 0;
    FillNetRows(list);
    CNetCNConnector::DeleteFileList(list);
}

// ---- buttons

void CPageFileman::OnLoad() {
    if (IsNet()) {
        // A list of the page coming, or to follow the deletes and commands running, is the one asked for
        // here: the rows are refreshed when it has come, and one that does not come whole is told in a box.
        // Requests that have ended are taken in first: a list already answered is not joined.
        RunNetRequests();
        m_bNetListBox = true;
        if (NetRequestsRunning()) {
            ShowText(IDS_FILE_LIST_COMING, true);
            return;
        }
        m_nNetListTries = 0;
        const int asked = AskNetList();
        if (asked == DEV_LIST_REFUSED_PENDING) {
            // The controller still answers a request that is not the page's: the list is asked once it has
            // ended (see WaitForOtherRequest).
            m_bNetListWanted = true;
            ShowText(IDS_FILE_LIST_COMING, true);
        } else if (asked < 0) {
            m_bNetListBox = false;
            TellListRefused(asked, true);
        }
        return;
    }
    m_bReload = 1;
}

int CPageFileman::AskNetList() {
    if (m_dwNetListId != 0)
        return 1;
    CUSBDevCnnt& c = *m_pUSBCnnt;
    const int asked = NetBusy() ? DEV_LIST_REFUSED_BUSY : c.UpdateCNCList(1);
    if (asked <= 0)
        return asked == 0 ? DEV_LIST_REFUSED_NO_LINK : asked;
    m_dwNetListId = c.NetRequestId();
    ++m_nNetListTries;
    m_nListsAtAsk = m_nNetLists;
    return 1;
}

// ---- the page's requests to a network controller

void CPageFileman::RunNetRequests() {
    // A box shown while the requests run lets the timer in again.
    if (m_bInRequests || !IsNet())
        return;
    m_bInRequests = true;
    StepNetRequests();
    // The deletes of the batch not carried out, in one box once the batch has ended; the starts of rows
    // not carried out, in a box when their list has ended.
    if (!NetDeletesRunning() && !m_strDeletesTold.IsEmpty()) {
        const CString text = m_strDeletesTold;
        m_strDeletesTold.Empty();
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    if (!m_strStartsTold.IsEmpty()) {
        const CString text = m_strStartsTold;
        m_strStartsTold.Empty();
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    m_bInRequests = false;
}

void CPageFileman::StepNetRequests() {
    CUSBDevCnnt& c = *m_pUSBCnnt;
    if (!c.IsNetDeviceCnnt()) {
        EndNetRequests();
        return;
    }
    CString text;
    if (m_dwNetDeleteId != 0) {
        const int result = c.NetRequestOutcome(m_dwNetDeleteId);
        if (result == DEV_NET_WAITING)
            return;
        m_dwNetDeleteId = 0;
        if (result != DEV_NET_DONE) {
            text.Format(LoadText(IDS_FILE_DELETE_UNCONFIRMED), m_strNetDeleting.GetString(),
                        OutcomeText(result).GetString());
            TellDelete(text);
        }
        m_bNetListWanted = true;
        m_nNetListTries = 0;
    }
    if (m_dwNetListId != 0) {
        int entries = 0;
        const int result = c.NetRequestOutcome(m_dwNetListId, &entries);
        if (result == DEV_NET_WAITING)
            return;
        m_dwNetListId = 0;
        NetListEnded(result, entries);
    }
    while (!m_netDeletes.empty()) {
        const CString name = m_netDeletes.front();
        const int sent = c.RequestNetDelete(GetSafeHwnd(), name);
        if (sent == 1) {
            m_netDeletes.pop_front();
            m_dwOtherWaitSince = 0;
            m_strNetDeleting = name;
            m_dwNetDeleteId = c.NetRequestId();
            return;
        }
        if (sent == DEV_LIST_REFUSED_PENDING && WaitForOtherRequest())
            return;
        m_netDeletes.pop_front();
        m_dwOtherWaitSince = 0;
        text.Format(LoadText(IDS_FILE_DELETE_REFUSED), name.GetString(), RefusalText(sent).GetString());
        TellDelete(text);
        m_bNetListWanted = true;
        m_nNetListTries = 0;
    }
    // Commands taken on rows go once a list asked after them has found their jobs.
    if (!m_netChecks.empty() && !m_bNetListWanted) {
        m_bNetListWanted = true;
        m_nNetListTries = 0;
    }
    if (!m_bNetListWanted)
        return;
    const int asked = AskNetList();
    if (asked == DEV_LIST_REFUSED_PENDING && WaitForOtherRequest())
        return;
    m_bNetListWanted = false;
    m_dwOtherWaitSince = 0;
    if (asked < 0) {
        // The rows of deleted jobs may stay: said, and asked again once the controller is free.
        text.Format(LoadText(IDS_FILE_LIST_NOT_AFTER), RefusalText(asked).GetString());
        ShowText(text, true);
        if (m_bNetListBox)
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        m_bNetListBox = false;
        m_nListMark = IDS_FILE_MARK_NOT_READ;
        m_bReload = 1;
        CheckRowCommands(nullptr, false, RefusalText(asked));
    }
}

void CPageFileman::NetListEnded(int result, int entries) {
    CUSBDevCnnt& c = *m_pUSBCnnt;
    if (result == DEV_NET_DONE) {
        // The sheet passes a list on when it is ready; one it has not passed on yet is shown here.
        if (m_nNetLists == m_nListsAtAsk)
            ShowNetFileList();
        m_bNetListBox = false;
        tagFileInfo* list = c.m_pNetSession != nullptr ? c.m_pNetSession->GetFileList() : nullptr;
        const std::vector<DiskJob> jobs = JobsOf(list);
        CNetCNConnector::DeleteFileList(list);
        CheckRowCommands(list != nullptr ? &jobs : nullptr, true, OutcomeText(DEV_NET_NO_ANSWER));
        return;
    }
    if (result != DEV_NET_LINK_ENDED && m_nNetListTries < kNetListTries) {
        m_bNetListWanted = true;
        return;
    }
    // What the answer brought before it stopped, marked as such; when it brought nothing the rows stay,
    // marked as not read again.
    tagFileInfo* list = c.m_pNetSession != nullptr && result != DEV_NET_LINK_ENDED && entries > 0
                            ? c.m_pNetSession->GetPartialFileList()
                            : nullptr;
    CString text;
    const std::vector<DiskJob> came = JobsOf(list);
    if (list == nullptr || m_listFile.GetSafeHwnd() == nullptr) {
        CNetCNConnector::DeleteFileList(list);
        text.Format(LoadText(IDS_FILE_LIST_NOT_AFTER), OutcomeText(result).GetString());
        m_nListMark = IDS_FILE_MARK_NOT_READ;
    } else {
        m_listFile.DeleteAllItems();
        m_netJobs.clear();
        const int row = FillNetRows(list);
        CNetCNConnector::DeleteFileList(list);
        ++m_nNetLists;
        m_bNetListKnown = true;
        m_bNetListPartial = true;
        m_nListMark = IDS_FILE_MARK_INCOMPLETE;
        text.Format(LoadText(IDS_FILE_LIST_INCOMPLETE), OutcomeText(result).GetString(), row);
    }
    ShowText(text, true);
    if (m_bNetListBox)
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    m_bNetListBox = false;
    CheckRowCommands(list != nullptr ? &came : nullptr, false, OutcomeText(result));
}

// A command goes only where the list holds the row's job as the row showed it: a job of that name with
// another size or date is another job (stored over it since), and a job the list does not hold is no
// longer the controller's, or cannot be found where the list did not come whole. Each one not carried out
// is told with its job's name.
void CPageFileman::CheckRowCommands(const std::vector<DiskJob>* list, bool whole, const CString& why) {
    std::deque<RowCommand> checks;
    checks.swap(m_netChecks);
    CString reason, text;
    for (const RowCommand& command : checks) {
        const DiskJob& job = command.job;
        const DiskJob* found = nullptr;
        for (size_t i = 0; list != nullptr && i < list->size() && found == nullptr; ++i)
            if ((*list)[i].name == job.name)
                found = &(*list)[i];
        if (found != nullptr && found->bytes == job.bytes && found->dateTime == job.dateTime) {
            if (!command.start) {
                if (std::find(m_netDeletes.begin(), m_netDeletes.end(), job.name) == m_netDeletes.end())
                    m_netDeletes.push_back(job.name);
                continue;
            }
            if (m_pUSBCnnt->StartWork(GetSafeHwnd(), 0, command.mode, job.name))
                continue; // how it ends is told by TellNetStarts
            reason = CUSBDevCnnt::NamesOneJob(job.name) ? RefusalText(DEV_LIST_REFUSED_NO_LINK)
                                                        : LoadText(IDS_FILE_WHY_START_TEXT);
        } else if (found != nullptr) {
            reason = LoadText(IDS_FILE_WHY_JOB_CHANGED);
        } else if (list != nullptr && whole) {
            reason = LoadText(IDS_FILE_WHY_JOB_GONE);
        } else {
            reason.Format(LoadText(list != nullptr ? IDS_FILE_WHY_JOB_UNSEEN : IDS_FILE_WHY_JOB_UNCHECKED),
                          why.GetString());
        }
        text.Format(LoadText(command.start ? IDS_FILE_NOT_STARTED : IDS_FILE_DELETE_REFUSED),
                    job.name.GetString(), reason.GetString());
        if (command.start) {
            ShowText(text, true);
            m_strStartsTold += (m_strStartsTold.IsEmpty() ? "" : "\r\n") + text;
        } else {
            TellDelete(text);
        }
    }
}

bool CPageFileman::WaitForOtherRequest() {
    if (m_dwOtherWaitSince == 0) {
        m_dwOtherWaitSince = GetTickCount() | 1;
        return true;
    }
    return GetTickCount() - m_dwOtherWaitSince < kOtherRequestWaitMs;
}

// Without the link every request of the page ends, each delete told.
void CPageFileman::EndNetRequests() {
    CString text;
    if (m_dwNetDeleteId != 0) {
        text.Format(LoadText(IDS_FILE_DELETE_UNCONFIRMED), m_strNetDeleting.GetString(),
                    OutcomeText(DEV_NET_LINK_ENDED).GetString());
        TellDelete(text);
    }
    for (const CString& name : m_netDeletes) {
        text.Format(LoadText(IDS_FILE_DELETE_REFUSED), name.GetString(),
                    RefusalText(DEV_LIST_REFUSED_NO_LINK).GetString());
        TellDelete(text);
    }
    m_netDeletes.clear();
    m_dwNetDeleteId = 0;
    m_dwNetListId = 0;
    m_bNetListWanted = false;
    m_dwOtherWaitSince = 0;
    CheckRowCommands(nullptr, false, RefusalText(DEV_LIST_REFUSED_NO_LINK));
}

void CPageFileman::TellDelete(const CString& text) {
    ShowText(text, true);
    if (!m_strDeletesTold.IsEmpty())
        m_strDeletesTold += "\r\n";
    m_strDeletesTold += text;
}

CString CPageFileman::RefusalText(int reason) const {
    return LoadText(reason == DEV_LIST_REFUSED_BUSY      ? IDS_FILE_WHY_BUSY
                    : reason == DEV_LIST_REFUSED_PENDING ? IDS_FILE_WHY_PENDING
                    : reason == DEV_LIST_REFUSED_NO_LINK ? IDS_FILE_WHY_NO_LINK
                                                         : IDS_FILE_WHY_REFUSED);
}

CString CPageFileman::OutcomeText(int result) const {
    return LoadText(result == DEV_NET_BLOCK_LOST       ? IDS_FILE_WHY_LOST
                    : result == DEV_NET_NO_ANSWER      ? IDS_FILE_WHY_NO_ANSWER
                    : result == DEV_NET_ANSWER_STOPPED ? IDS_FILE_WHY_STOPPED
                                                       : IDS_FILE_WHY_LINK_ENDED);
}

// Every start of the connection that ended without being carried out is told, in the status line and a
// box; a job sent to run at once is then stored and not running.
void CPageFileman::TellNetStarts() {
    // A box shown here lets the timer and the link's news in again.
    if (m_bInStarts)
        return;
    m_bInStarts = true;
    CString job, why, text;
    int result = 0;
    bool afterSend = false;
    while (m_pUSBCnnt->TakeNetStartEnd(job, result, afterSend)) {
        if (result == DEV_NET_DONE)
            continue;
        switch (result) {
        case DEV_NET_NO_ANSWER:
            why = LoadText(IDS_FILE_WHY_START_NO_ANSWER);
            break;
        case DEV_NET_LINK_ENDED:
            why = LoadText(IDS_FILE_WHY_LINK_ENDED);
            break;
        case DEV_LIST_REFUSED_PENDING:
            why = LoadText(IDS_FILE_WHY_START_PENDING);
            break;
        case DEV_LIST_REFUSED_NO_LINK:
            why = LoadText(IDS_FILE_WHY_NO_LINK);
            break;
        default:
            why = LoadText(IDS_FILE_WHY_START_TEXT);
            break;
        }
        if (afterSend && m_bDirectNet && m_nNetState == NET_STATE_STARTED)
            m_nNetState = NET_STATE_HANDED;
        text.Format(LoadText(afterSend ? IDS_FILE_STORED_NOT_STARTED : IDS_FILE_NOT_STARTED), job.GetString(),
                    why.GetString());
        ShowText(text, true);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    m_bInStarts = false;
}

// Tells why the network controller's list was not asked for: in the status line, and in a box when the
// user pressed for it.
void CPageFileman::TellListRefused(int reason, bool box) {
    const UINT id = reason == DEV_LIST_REFUSED_BUSY      ? IDS_FILE_LIST_BUSY
                    : reason == DEV_LIST_REFUSED_PENDING ? IDS_FILE_LIST_PENDING
                                                         : IDS_FILE_LIST_NO_LINK;
    ShowText(id, true);
    if (box)
        AfxMessageBox(LoadText(id), MB_OK | MB_ICONEXCLAMATION);
}

void CPageFileman::OnDelete() {
    if (m_pUSBCnnt == nullptr)
        return;
    POSITION pos = m_listFile.GetFirstSelectedItemPosition();
    // A running direct transfer keeps the controller busy, so its cancel comes before the busy check
    // that guards the files.
    if (pos == nullptr && IsNet() && m_bDirectNet && m_pUSBCnnt->m_bLinked && m_nNetState == NET_STATE_BUSY &&
        m_pUSBCnnt->m_pNetSession != nullptr) {
        m_bReload = 0;
        m_bPending = 0;
        SendNetStop(DEV_NET_CANCEL);
        return;
    }
    if (NetBusy()) {
        // A delete of chosen rows is told, never dropped: the controller deletes nothing while it runs a
        // job or takes a file.
        if (pos != nullptr) {
            const UINT id =
                m_pUSBCnnt->m_bTransfer.load() ? IDS_FILE_DELETE_UPLOADING : IDS_FILE_DELETE_WORKING;
            ShowText(id, true);
            AfxMessageBox(LoadText(id), MB_OK | MB_ICONEXCLAMATION);
        }
        return;
    }
    m_bReload = 0;
    m_bPending = 0;
    if (pos == nullptr)
        return;
    // Each chosen row's job is fixed now, before the question: the rows are read again while it is open
    // (the timer, the list arriving), and a row number then shows another job. A network row keeps the job
    // of the list it came from, a USB row the number the controller's own listing gave its file, a drive's
    // row its file name.
    struct Chosen {
        CString name;
        DWORD index = 0;
        bool listed = false;
        DiskJob job;
    };
    std::vector<Chosen> chosen;
    while (pos != nullptr) {
        const int row = m_listFile.GetNextSelectedItem(pos);
        Chosen one;
        one.name = RowJobName(m_listFile.GetItemText(row, 0));
        one.index = static_cast<DWORD>(m_listFile.GetItemData(row));
        one.listed = IsNet() && NetRowJob(row, one.job);
        chosen.push_back(one);
    }
    // A name the delete request cannot carry is refused before the question and before any file of the
    // choice is deleted.
    CString names;
    for (const Chosen& one : chosen) {
        if (!NameFitsPort(*m_pUSBCnnt, one.name, true))
            return;
        names += (names.IsEmpty() ? "" : "\r\n") + one.name;
    }
    CString question;
    question.Format(LoadText(IDS_FILE_DELETE_ASK_NAMED), names.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    if (IsNet()) {
        // Each row's job, found in a list read after this, then one at a time through the queue (see the
        // top of the file); a job already waiting goes once.
        for (const Chosen& one : chosen) {
            if (!one.listed) {
                CString text;
                text.Format(LoadText(IDS_FILE_DELETE_REFUSED), one.name.GetString(),
                            LoadText(IDS_FILE_WHY_NOT_LISTED).GetString());
                TellDelete(text);
                continue;
            }
            const DiskJob& job = one.job;
            bool waiting = m_dwNetDeleteId != 0 && m_strNetDeleting == job.name;
            for (const CString& queued : m_netDeletes)
                waiting = waiting || queued == job.name;
            for (const RowCommand& command : m_netChecks)
                waiting = waiting || (!command.start && command.job.name == job.name);
            if (!waiting)
                m_netChecks.push_back({job, false, 0});
        }
        RunNetRequests();
        return;
    }
    // A file the device does not delete (one that is gone since: its number names no file) is told with
    // its name, and its row stays.
    bool any = false;
    CString told, text;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const Chosen& one = chosen[i];
        if (m_pUSBCnnt->DelSlctFile(GetSafeHwnd(), one.index, i + 1 == chosen.size() ? 1 : 0, one.name)) {
            any = true;
            continue;
        }
        text.Format(LoadText(IDS_FILE_DELETE_REFUSED), one.name.GetString(),
                    LoadText(IDS_FILE_WHY_REFUSED).GetString());
        told += (told.IsEmpty() ? "" : "\r\n") + text;
    }
    if (any)
        m_bReload = 1;
    if (!told.IsEmpty()) {
        ShowText(text, true);
        AfxMessageBox(told, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CPageFileman::OnFormat() {
    if (AfxMessageBox(IDS_FILE_FORMAT_ASK, MB_YESNO | MB_ICONQUESTION) == IDNO || m_pUSBCnnt == nullptr)
        return;
    m_pUSBCnnt->FormatDisk(GetSafeHwnd());
}

void CPageFileman::OnTransfer() {
    if (m_pUSBCnnt == nullptr || NetBusy())
        return;
    CUSBDevCnnt& c = *m_pUSBCnnt;
    DWORD bits = 0;
    const BOOL haveBits = c.GetNetDeviceStatusBits(&bits);
    if (CtrlDown() && IsNet()) {
        if (!haveBits || (bits & (kBitFirmware1 | kBitListBusy | kBitFirmware5)) ==
                             (kBitFirmware1 | kBitListBusy | kBitFirmware5)) {
            CFileDialog dlg(TRUE, "fw", "*.fw", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                            " Firmware files(*.fw)|*.fw|All Files(*.*)|*.*||", this);
            if (dlg.DoModal() == IDOK && PathFitsTransfer(dlg.GetPathName()) &&
                !c.UpdateNetProg(dlg.GetPathName())) {
                ShowText(IDS_FILE_FW_REFUSED, true);
                AfxMessageBox(IDS_FILE_FW_REFUSED, MB_OK | MB_ICONEXCLAMATION);
            }
        } else {
            AfxMessageBox(IDS_FILE_FW_NOT_NOW);
        }
        return;
    }
    if (CtrlDown()) {
        if (AfxMessageBox(IDS_FILE_UPDATE_ASK, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            tagCMDPARA command{};
            command.bCmd = 5;
            command.bSubCmd = 14;
            c.SendDeviceCommand(this, command);
        }
        return;
    }
    if (!haveBits || ((bits & kBitIdle6) && !(bits & kBitWorking8))) {
        CFileDialog dlg(TRUE, nullptr, nullptr, 0, nullptr, this);
        if (dlg.DoModal() != IDOK)
            return;
        const CString path = dlg.GetPathName();
        if ((IsNet() && !PathFitsTransfer(path)) || !NameFitsPort(c, NameOfPath(path), false))
            return;
        m_bReload = 0;
        m_nA = m_nB = 0;
        m_bPending = 1;
        m_nJobFlag = IsFileDspData(path);
        m_arySrc.Add(path);
        m_aryDst.Add(NameOfPath(path));
    } else {
        ShowText(IDS_FILE_NOT_NOW, false);
    }
}

int CPageFileman::SendNetJob(const CString& path) {
    return m_pUSBCnnt->TransDataToDisk(GetSafeHwnd(), path, kNetJobName, 0, 1, 1, 1);
}

void CPageFileman::OnStartWork() {
    if (m_pUSBCnnt == nullptr || NetBusy())
        return;
    const int row = m_listFile.GetSelectionMark();
    if (row >= 0 && row < m_listFile.GetItemCount() &&
        (m_listFile.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) {
        // The row's job is fixed now, before the dialog, whose modal loop lets the timer read the rows
        // again: a network row's job, a USB row's file number as the controller's listing gave it.
        CDlgStartWork dlg(this);
        dlg.m_strFile = m_listFile.GetItemText(row, 0);
        const DWORD index = static_cast<DWORD>(m_listFile.GetItemData(row));
        DiskJob job;
        const bool listed = !IsNet() || NetRowJob(row, job);
        if (dlg.DoModal() != IDOK)
            return;
        if (IsNet() && listed) {
            // The start goes once a list read now holds the row's job as the row shows it; how it ended is
            // told when it has (CheckRowCommands, TellNetStarts).
            m_netChecks.push_back({job, true, dlg.m_nStartMode});
            RunNetRequests();
            return;
        }
        // A USB controller starts the file of the number its listing gave the row.
        if (!listed || !m_pUSBCnnt->StartWork(GetSafeHwnd(), index, dlg.m_nStartMode)) {
            CString text;
            text.Format(LoadText(IDS_FILE_NOT_STARTED), RowJobName(dlg.m_strFile).GetString(),
                        LoadText(IsNet() ? IDS_FILE_WHY_NOT_LISTED : IDS_FILE_WHY_REFUSED).GetString());
            ShowText(text, true);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        return;
    }
    if (IsNet() && m_bDirectNet && m_nNetState == NET_STATE_RESUMABLE && m_pUSBCnnt->m_bLinked &&
        CanReopen(m_strLastNetJob)) {
        m_nNetState = NET_STATE_STARTED;
        SendNetJob(m_strLastNetJob);
    }
}

void CPageFileman::OnPauseRetry() {
    if (m_pUSBCnnt == nullptr)
        return;
    if (!IsNet() || !m_bDirectNet) {
        m_nStateBeforeStop = m_nNetState;
        m_nNetState = NET_STATE_PAUSED;
        // The job of the row the user sees chosen: a mark left on a row no longer selected names none.
        const int mark = m_listFile.GetSelectionMark();
        const DWORD index = mark >= 0 && mark < m_listFile.GetItemCount() &&
                                    (m_listFile.GetItemState(mark, LVIS_SELECTED) & LVIS_SELECTED) != 0
                                ? static_cast<DWORD>(m_listFile.GetItemData(mark))
                                : 0xFFFF;
        // A network pause ends with its outcome (TellNetStops); a USB device answers at once.
        if (m_pUSBCnnt->PauseCurrJob(GetSafeHwnd(), index) == 0 && m_pUSBCnnt->m_nPort == DEV_PORT_USB) {
            CString text;
            text.Format(LoadText(IDS_FILE_NOT_PAUSED), LoadText(IDS_FILE_RUNNING_JOB).GetString(),
                        LoadText(IDS_FILE_WHY_REFUSED).GetString());
            ShowText(text, true);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        return;
    }
    if (m_nNetState == NET_STATE_BUSY && m_pUSBCnnt->m_pNetSession != nullptr)
        SendNetStop(DEV_NET_PAUSE);
}

// The pause or cancel of the direct transfer; how it ends is told by TellNetStops.
void CPageFileman::SendNetStop(int what) {
    m_nStateBeforeStop = m_nNetState;
    m_nNetState = NET_STATE_PAUSED;
    m_pUSBCnnt->StopNetJob(GetSafeHwnd(), what, kNetJobName);
}

void CPageFileman::TellNetStops() {
    // A box shown here lets the timer and the link's news in again.
    if (m_bInStops)
        return;
    m_bInStops = true;
    CString job, why, text;
    int what = 0, result = 0;
    while (m_pUSBCnnt->TakeNetStopEnd(job, what, result)) {
        if (result == DEV_NET_DONE)
            continue;
        const bool pause = what == DEV_NET_PAUSE;
        why = LoadText(result == DEV_NET_NO_ANSWER
                           ? (pause ? IDS_FILE_WHY_PAUSE_NO_ANSWER : IDS_FILE_WHY_CANCEL_NO_ANSWER)
                       : result == DEV_LIST_REFUSED_NO_LINK ? IDS_FILE_WHY_NO_LINK
                                                            : IDS_FILE_WHY_LINK_ENDED);
        // The job still runs as far as the page knows: Stop can be pressed again.
        if (pause && m_nNetState == NET_STATE_PAUSED && !m_pUSBCnnt->IsPaused())
            m_nNetState = m_nStateBeforeStop;
        if (job.IsEmpty())
            job = LoadText(IDS_FILE_RUNNING_JOB);
        text.Format(LoadText(pause ? IDS_FILE_NOT_PAUSED : IDS_FILE_NOT_CANCELLED), job.GetString(),
                    why.GetString());
        ShowText(text, true);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    m_bInStops = false;
}

// ---- job files from the design program

void CPageFileman::TransDataToDst(char* src, char* dst, int jobFlag, int, int one, int start, int c) {
    if (src == nullptr || dst == nullptr)
        return;
    if (m_pUSBCnnt == nullptr || !m_pUSBCnnt->m_bLinked || (IsNet() && !m_pUSBCnnt->IsNetDeviceCnnt())) {
        AfxMessageBox(IDS_DEV_NOT_CONNECTED);
        ::DeleteFile(src);
        return;
    }
    // A job the network transfer text cannot carry is refused here, with its reason, rather than left at
    // the head of the queue for the connection to refuse at every tick.
    if ((IsNet() && (!PathFitsTransfer(src) || !PathFitsTransfer(dst))) ||
        !NameFitsPort(*m_pUSBCnnt, dst, false))
        return;
    if (start != 0) {
        std::vector<DiskJob> jobs;
        const DiskList kind = IsNet() ? NetDiskJobs(jobs) : ReadDiskJobs(jobs);
        if (!ConfirmUpload(src, dst, kind, jobs))
            return;
    }
    m_nNetState = NET_STATE_HANDED;
    if (start != 0) {
        // The design program writes each direct job under one name: the previous job file is the new one
        // then, and stays.
        if (!m_strLastNetJob.IsEmpty() && m_strLastNetJob.CompareNoCase(src) != 0)
            ::DeleteFile(m_strLastNetJob);
        m_strLastNetJob = src;
        m_bDirectNet = 1;
        m_nNetState = NET_STATE_STARTED;
        m_pUSBCnnt->TransDataToDisk(GetSafeHwnd(), src, dst, 0, 1, 1, start);
        return;
    }
    m_bDirectNet = 0;
    m_arySrc.Add(src);
    m_aryDst.Add(dst);
    m_nA = IsNet() ? 0 : c;
    m_nB = one;
    m_nJobFlag = jobFlag;
    m_bPending = 1;
}

// ---- what an upload would replace

CPageFileman::DiskList CPageFileman::ReadDiskJobs(std::vector<DiskJob>& jobs) {
    jobs.clear();
    CUSBDevCnnt& c = *m_pUSBCnnt;
    const int count = c.GetFileNumber();
    if (count < 0 || !c.ReadFileList(count))
        return DiskList::Unread;
    bool whole = true;
    for (int i = 0; i < count && whole; ++i) {
        char name[32] = {};
        DWORD length = 0, dateTime = 0, index = 0;
        whole = c.GetFileName(i, name) && c.GetFileLength(i, &length, &dateTime, &index);
        if (whole)
            jobs.push_back({CString(name, static_cast<int>(strnlen(name, sizeof name))), length, dateTime});
    }
    // A listing the page has yet to show takes these records, read just now, instead.
    if (m_bListReady)
        m_nFileNum = static_cast<int>(jobs.size());
    else
        c.FinishFileList();
    return whole ? DiskList::Whole : DiskList::Unread;
}

CPageFileman::DiskList CPageFileman::NetDiskJobs(std::vector<DiskJob>& jobs) const {
    jobs = m_netJobs;
    if (!m_bNetListKnown)
        return DiskList::Unread;
    return m_bNetListPartial || jobs.size() >= kWholeListRows ? DiskList::Partial : DiskList::Whole;
}

int CPageFileman::ClearQueuedUpload() {
    std::vector<DiskJob> jobs;
    if (!IsNet()) {
        const DiskList kind = ReadDiskJobs(jobs);
        return ConfirmUpload(m_arySrc[0], m_aryDst[0], kind, jobs) ? 1 : -1;
    }
    // The list asked for now, not one shown before: another station may have stored a job since.
    if (!m_bListWait) {
        m_bListWait = true;
        m_dwListWaitSince = GetTickCount();
        m_bListAsked = false;
    }
    if (!m_bListAsked) {
        m_nListsBefore = m_nNetLists;
        if (m_dwNetListId == 0)
            m_nNetListTries = 0;
        m_bListAsked = AskNetList() > 0; // refused while another request runs: asked again
    }
    const bool came = m_bListAsked && m_nNetLists != m_nListsBefore;
    if (!came && GetTickCount() - m_dwListWaitSince < kUploadListWaitMs)
        return 0;
    m_bListWait = false;
    const DiskList kind = came ? NetDiskJobs(jobs) : DiskList::Unread;
    return ConfirmUpload(m_arySrc[0], m_aryDst[0], kind, jobs) ? 1 : -1;
}

bool CPageFileman::ConfirmUpload(const CString& path, const CString& name, DiskList kind,
                                 const std::vector<DiskJob>& jobs) {
    // The disk ignores case: "A.DAT" is the job "a.dat".
    const DiskJob* listed = nullptr;
    for (const DiskJob& job : jobs)
        if (job.name.CompareNoCase(name) == 0) {
            listed = &job;
            break;
        }
    if (listed == nullptr && kind == DiskList::Whole)
        return true;
    // The file sent by its name, or by its whole path where the job takes another name (a job the design
    // program handed over is sent from a file of its own).
    const CString own = NameOfPath(path).CompareNoCase(name) == 0 ? NameOfPath(path) : path;
    CString replaced;
    if (listed != nullptr) {
        replaced.Format(LoadText(IDS_FILE_REPLACE_LISTED), listed->name.GetString(),
                        static_cast<unsigned>(listed->bytes), ChangeToDate(listed->dateTime).GetString());
    } else {
        replaced = LoadText(IDS_FILE_REPLACE_MAYBE) +
                   LoadText(kind == DiskList::Partial ? IDS_FILE_LIST_PARTIAL : IDS_FILE_LIST_UNREAD);
    }
    const CString job = listed != nullptr ? listed->name : name;
    CString text;
    if (GetSafeHwnd() == nullptr) {
        // Without the page nobody is there to answer: nothing is replaced, and the status bar says why.
        text.Format(LoadText(IDS_FILE_NOT_ASKED), own.GetString(), job.GetString());
        ShowText(text, true);
        return false;
    }
    CString question;
    question.Format(LoadText(IDS_FILE_REPLACE_ASK), own.GetString(), name.GetString(), replaced.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
        return true;
    text.Format(LoadText(IDS_FILE_NOT_SENT), own.GetString(), job.GetString());
    ShowText(text, true);
    return false;
}

// ---- messages of the connection

LRESULT CPageFileman::OnTransFinish(WPARAM, LPARAM) {
    ShowText(IDS_FILE_FINISHED, true);
    m_bReload = 1;
    return 1;
}

LRESULT CPageFileman::OnTransSize(WPARAM, LPARAM lParam) {
    CString text;
    text.Format(LoadText(IDS_FILE_SENT), static_cast<int>(static_cast<long>(lParam) >> 10));
    ShowText(text, true);
    return 1;
}

LRESULT CPageFileman::OnStatusReport(WPARAM, LPARAM lParam) {
    const BYTE* report = reinterpret_cast<const BYTE*>(lParam);
    if (report == nullptr)
        return 1;
    int32_t values[3];
    std::memcpy(values, report + 4, sizeof values);
    CString text;
    const BYTE kind = report[0], sub = report[1];
    if (kind == 3 && sub == 1) {
        text.Format(LoadText(IDS_FILE_REPORT_31), values[0], values[1], values[2]);
        ShowText(text, false);
    } else if (kind == 3 && sub == 2) {
        if (report[2] == 0) {
            text.Format(LoadText(IDS_FILE_REPORT_32), static_cast<int>(report[3]));
            ShowText(text, false);
        } else {
            ShowText(IDS_FILE_REPORT_32B, false);
        }
    } else if (kind == 6) {
        m_bReload = 1;
        if (sub == 1)
            ShowText(IDS_FILE_REPORT_6, false);
    } else if (kind == 5 && sub == 14) {
        ShowText(report[3] == 0 ? IDS_FILE_UPDATE_OK : IDS_FILE_UPDATE_FAIL, false);
    }
    return 1;
}

LRESULT CPageFileman::OnNetRetry(WPARAM, LPARAM) {
    if (m_pUSBCnnt == nullptr)
        return 1;
    m_bDirectNet = 1;
    if (!MarkRetryHeader(m_strLastNetJob)) {
        // Without the job file there is nothing to send again: the direct transfer ends here.
        m_nNetState = NET_STATE_HANDED;
        ShowText(IDS_FILE_NET_ERROR2, true);
        return 1;
    }
    m_nNetState = NET_STATE_STARTED;
    SendNetJob(m_strLastNetJob);
    return 1;
}

LRESULT CPageFileman::OnErrorReport(WPARAM, LPARAM) {
    return 1;
}

// The next request goes as soon as the one before has ended, not at the next tick.
LRESULT CPageFileman::OnNetRequestEnded(WPARAM, LPARAM) {
    if (m_pUSBCnnt != nullptr && IsNet()) {
        RunNetRequests();
        TellNetStarts();
        TellNetStops();
    }
    return 1;
}

// ---- the timer

void CPageFileman::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kFileTimer && m_pUSBCnnt != nullptr)
        TimerStep();
}

void CPageFileman::TimerStep() {
    CUSBDevCnnt& c = *m_pUSBCnnt;
    ReshowFileList();
    int work = c.m_nWorkState;
    if (work == DEV_WORK_PAUSED)
        work = DEV_WORK_IDLE;
    const bool net = IsNet();
    if (net) {
        if (m_nNetState == NET_STATE_STARTED && c.IsNetDeviceBusy())
            m_nNetState = NET_STATE_BUSY;
        if (m_nNetState == NET_STATE_BUSY) {
            if (c.IsPaused())
                m_nNetState = NET_STATE_PAUSED;
            else if (!c.IsNetDeviceBusy())
                m_nNetState = NET_STATE_RESUMABLE;
        }
        if (m_nNetState == NET_STATE_PAUSED && c.IsPaused() && c.IsNetDeviceCnnt()) {
            m_nNetState = NET_STATE_DISCONNECTING;
            c.DisConnectNetCNC();
        }
        if (m_nNetState == NET_STATE_DISCONNECTING && !c.IsNetDeviceCnnt() && c.IsReadyToCnnt()) {
            m_nNetState = NET_STATE_RECONNECTING;
            c.ConnectNetCNC();
        }
        if (m_nNetState == NET_STATE_RECONNECTING && c.IsNetDeviceCnnt())
            m_nNetState = NET_STATE_RESUMABLE;
        if (!c.IsNetDeviceBusy()) {
            CString text;
            if (c.IsNetDeviceCnnt()) {
                // Rows that may not be the controller's list stay marked.
                text = LoadText(IDS_PORT_NET);
                if (m_nListMark != 0)
                    text += LoadText(m_nListMark);
            } else {
                text = LoadText(IDS_DEV_NOT_CONNECTED);
                m_listFile.DeleteAllItems();
                m_netJobs.clear();
                m_bNetListKnown = false;
                m_bNetListPartial = false;
                m_nListMark = 0;
                m_bReload = 1;
            }
            CString shown;
            GetDlgItemText(IDC_FILE_STATUS, shown);
            if (shown != text)
                ShowText(text, true);
        }
    }
    if (work != m_nLastWorkState) {
        m_nLastWorkState = work;
        for (int id : {IDC_FILE_DELETE, IDC_FILE_FORMAT, IDC_FILE_LOAD, IDC_FILE_START, IDC_FILE_TRANSFER})
            if (CWnd* button = GetDlgItem(id))
                button->EnableWindow(work == DEV_WORK_IDLE);
    }
    m_bPending = m_arySrc.GetSize() > 0 ? 1 : 0;
    const long sent = c.GetNetFileTransBytes();
    if (sent > 0) {
        OnTransSize(0, static_cast<LPARAM>(sent));
    } else if (sent == 0) {
        if (!c.IsPaused()) {
            MessageBeep(MB_OK);
            OnTransFinish(0, 0);
        }
        if (!c.IsNetDeviceBusy())
            m_bReload = 1;
    } else if (c.m_bError) {
        ShowText(c.m_nErrorKind ? IDS_FILE_NET_ERROR : IDS_FILE_NET_ERROR2, true);
    }
    if (net) {
        RunNetRequests();
        TellNetStarts();
        TellNetStops();
    }
    StartQueued();
    if (m_arySrc.GetSize() > 0)
        m_bReload = 0;
    if (m_bReload && c.m_nWorkState == DEV_WORK_IDLE && !c.m_bBusy && c.m_bLinked && c.IsJobSendFinish())
        LoadFileList();
}

void CPageFileman::StartQueued() {
    CUSBDevCnnt& c = *m_pUSBCnnt;
    // The deletes chosen go before a queued upload.
    if (m_bStartGuard || !m_bPending || c.m_bBusy || c.m_nWorkState || !c.m_bLinked || NetDeletesRunning())
        return;
    m_strSrcPath = m_arySrc[0];
    m_strDstName = m_aryDst[0];
    m_bStartGuard = 1;
    if (c.IsJobSendFinish() && !m_bUploadCleared) {
        const int cleared = ClearQueuedUpload();
        if (cleared < 0) {
            m_arySrc.RemoveAt(0);
            m_aryDst.RemoveAt(0);
        }
        m_bUploadCleared = cleared > 0 ? 1 : 0;
    }
    if (c.IsJobSendFinish() && m_bUploadCleared) {
        m_nNetState = NET_STATE_HANDED;
        if (c.TransDataToDisk(GetSafeHwnd(), m_strSrcPath, m_strDstName, m_nJobFlag, m_nA, m_nB, 0) == 1) {
            m_arySrc.RemoveAt(0);
            m_aryDst.RemoveAt(0);
            m_bUploadCleared = 0;
        } else if (c.m_bError && (c.m_nErrorKind == DEV_ERROR_NAME_UNFIT ||
                                  (!IsNet() && c.m_nErrorKind == DEV_ERROR_DEVICE_FILE_NAME))) {
            // A drive never takes a job under its device file's name, and no port a name it cannot carry
            // whole: the job leaves the queue (its file stays) so the ones behind it can go, and the
            // error shows as a failed transfer's.
            m_arySrc.RemoveAt(0);
            m_aryDst.RemoveAt(0);
            m_bUploadCleared = 0;
        } else {
            if (!c.m_bLinked || (IsNet() && !c.IsNetDeviceCnnt()))
                ShowText(IDS_DEV_NOT_CONNECTED, true);
            if (!IsNet())
                m_bReload = 1;
        }
    }
    m_bStartGuard = 0;
}

// ---- hints and destruction

BOOL CPageFileman::PreTranslateMessage(MSG* pMsg) {
    const UINT m = pMsg->message;
    // The mouse messages run from 0x0200 to 0x020E; the double clicks give no hint.
    constexpr UINT kMouseFirst = 0x0200, kMouseLast = 0x020E, kMiddleDouble = 0x0209;
    const bool mouse = m >= kMouseFirst && m <= kMouseLast && m != WM_LBUTTONDBLCLK && m != WM_RBUTTONDBLCLK &&
                       m != kMiddleDouble;
    if (mouse && GetSafeHwnd() != nullptr) {
        CPoint point(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
        ::ClientToScreen(pMsg->hwnd, &point);
        ScreenToClient(&point);
        for (int id = IDC_FILE_LOAD; id <= IDC_FILE_DELETE; ++id) {
            CWnd* button = GetDlgItem(id);
            if (button == nullptr)
                continue;
            CRect rect;
            button->GetWindowRect(rect);
            ScreenToClient(rect);
            rect.DeflateRect(kHintInset, kHintInset);
            if (rect.PtInRect(point) && id != m_nLastHint) {
                m_nLastHint = id;
                ShowText(id, false);
            }
        }
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CPageFileman::OnDestroy() {
    if (IsNet()) {
        if (m_nNetState == NET_STATE_BUSY) {
            if (m_pUSBCnnt->m_pNetSession != nullptr)
                SendNetStop(DEV_NET_PAUSE);
            m_nNetState = NET_STATE_PAUSED;
            return;
        }
        if (m_pUSBCnnt->m_bLinked && m_nNetState != NET_STATE_RESUMABLE && m_nNetState != NET_STATE_HANDED)
            return;
    }
    KillTimer(kFileTimer);
    CPropertyPage::OnDestroy();
}
