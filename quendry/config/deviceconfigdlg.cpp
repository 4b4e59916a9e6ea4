/*
 * Runs a settings page that shows the connected controller's properties and job parameters in two
 * grids and can send it a stored configuration. OnInitDialog builds the grids, scans the EDevices
 * folder for settings files and lists them by name, each list entry carrying its index into
 * m_arrFiles. Sending loads the chosen file into g_ConfigDeviceSet, asks the user, hands the
 * record to the connector and remembers the request's id. The outcome arrives later through
 * OnUpdateParam, which also refreshes the grids when new controller data is announced.
 */
#include "config/deviceconfigdlg.h"

#include "common/pagewindowregistry.h"
#include "common/stationhelpers.h"
#include "config/deviceinfogrid.h"
#include "config/jobparamgrid.h"
#include "config/workparameters.h"
#include "netcncdriver/netcnconnector.h"
#include "traymenustate.h"

#include <cstring>

namespace {

// Style of both grids: a visible bordered child with a tab stop.
constexpr DWORD kGridStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
// Ties the combined style to its numeric value, so a change to the flags above stops the build
// until this number is changed as well.
static_assert(kGridStyle == 0x50810000);

// After this many settings files examined, the scan pauses for kScanPauseMs so a folder of thousands of
// files does not hold the user interface thread without a break.
constexpr int kScanPauseEvery = 100;
constexpr DWORD kScanPauseMs = 50;
// Non-empty files examined during the program's whole run.
int g_scannedFiles = 0;

// The literals are kept as UTF-8 and converted to the ANSI code page, the form in which the rest
// of the page handles its text.
CString Text(BOOL english, const char* en, const char* zh) {
    return CString(winport::Utf8ToAcp(english ? en : zh));
}

CString LoadText(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

// Every "/" as a backslash, and the text up to and including the last backslash.
CString FolderOf(CString path) {
    // Both separators are accepted: "C:/A/b.nst" gives "C:\A\", and a text without any separator
    // gives an empty string.
    path.Replace('/', '\\');
    const int slash = path.ReverseFind('\\');
    return slash >= 0 ? path.Left(slash + 1) : CString();
}

} // namespace

void RegisterDeviceConfigResources(BOOL english) {
    // The question carries one %s for the model name, which OnSendConfiguration fills in; both
    // language versions must keep it.
    winport::RegisterStringTable(nullptr,
                                 {{IDS_DEVICE_CONFIG_CAPTION, english ? "Settings" : " 参数设置 "},
                                  {IDS_CONFIRM_SEND_SETTINGS,
                                   english ? "The current machine will be configured as model %s, Continue ?"
                                           : "当前连接的设备参数将被强置成型号【%s】的参数，继续吗？"},
                                  {IDS_YES, english ? "Yes" : "是"},
                                  {IDS_NO, english ? "No" : "否"}});

    // The places of the labels, the check box, the list and the button differ with the language's texts.
    struct Place {
        int x, y, cx, cy;
    };
    const Place info = english ? Place{7, 6, 111, 8} : Place{7, 6, 48, 8};
    const Place params = english ? Place{151, 6, 85, 8} : Place{177, 6, 47, 8};
    const Place check = english ? Place{4, 183, 112, 10} : Place{23, 183, 115, 10};
    const Place list = english ? Place{118, 181, 73, 30} : Place{140, 181, 71, 30};
    const Place send = english ? Place{199, 178, 94, 18} : Place{219, 178, 74, 18};

    winport::DialogTemplate t;
    t.id = IDD_DEVICE_CONFIG;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 296;
    t.cy = 198;
    auto text = [english](const char* en, const char* zh) { return std::string(Text(english, en, zh)); };
    // The two frames only mark where CreateGrid puts the grids. The list is created with CBS_SORT,
    // so an entry's position says nothing about its place in m_arrFiles, and the index has to
    // travel as item data.
    t.items = {
        {IDC_DEVICE_INFO_LABEL, "Static", text("Device Information", "设备属性"), 0, info.x, info.y, info.cx,
         info.cy},
        {IDC_JOB_PARAMS_LABEL, "Static", text("Job Parameters", "工作参数"), 0, params.x, params.y, params.cx,
         params.cy},
        {IDC_DEVICE_INFO_FRAME, "Static", "", SS_BLACKFRAME, 4, 19, 141, 156, 0, false},
        {IDC_JOB_PARAMS_FRAME, "Static", "", SS_BLACKFRAME, 150, 19, 141, 156, 0, false},
        {IDC_SELECT_MODEL, "Button", text("Select model for configuration", "重新设置参数, 选择机器型号"),
         BS_AUTOCHECKBOX | WS_TABSTOP, check.x, check.y, check.cx, check.cy},
        {IDC_MODEL_LIST, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, list.x,
         list.y, list.cx, list.cy},
        {IDC_SEND_CONFIGURATION, "Button", text("Send Configuration", "重置设备参数"),
         BS_PUSHBUTTON | WS_TABSTOP, send.x, send.y, send.cx, send.cy},
    };
    winport::RegisterDialogTemplate(t);
}

// The two UM_CNC messages bring news from the connection into the window's own thread, where the
// handlers may work on the controls.
BEGIN_MESSAGE_MAP(CDeviceConfigDlg, CXPropertyPage)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_SELECT_MODEL, &CDeviceConfigDlg::OnSelectModel)
ON_CBN_SELCHANGE(IDC_MODEL_LIST, &CDeviceConfigDlg::OnSelChangeModel)
ON_BN_CLICKED(IDC_SEND_CONFIGURATION, &CDeviceConfigDlg::OnSendConfiguration)
ON_MESSAGE(UM_CNC_LOG_TEXT, &CDeviceConfigDlg::OnLogText)
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &CDeviceConfigDlg::OnUpdateParam)
END_MESSAGE_MAP()

CDeviceConfigDlg::CDeviceConfigDlg(CNetCNConnector* connector)
    : CXPropertyPage(IDD_DEVICE_CONFIG), m_connector(connector ? connector : &g_MainConnector) {
    memset(&m_curProfile, 0, sizeof m_curProfile);
    // Must come before the caption is loaded, as the string it reads is registered here for the
    // current language.
    RegisterDeviceConfigResources(IsEnglish());
    caption = LoadText(IDS_DEVICE_CONFIG_CAPTION);
}

BOOL CDeviceConfigDlg::IsEnglish() const {
    return g_Language == 1;
}

void CDeviceConfigDlg::DoDataExchange(CDataExchange* pDX) {
    CXPropertyPage::DoDataExchange(pDX);
    // The base class's OnInitDialog runs this once, which attaches the frames and the list to
    // their members; the grids and the list can be filled only after that.
    DDX_Control(pDX, IDC_DEVICE_INFO_FRAME, m_frameDeviceInfo);
    DDX_Control(pDX, IDC_JOB_PARAMS_FRAME, m_frameJobParams);
    DDX_Control(pDX, IDC_MODEL_LIST, m_cbModel);
    DDX_Check(pDX, IDC_SELECT_MODEL, m_bSelectModel);
}

void CDeviceConfigDlg::CreateGrid(CMyPropertyGridCtrl& grid, CWnd& frame) {
    CRect place;
    // The frame's rectangle comes in screen coordinates, while a child window is placed in its
    // parent's client coordinates, hence the conversion.
    frame.GetWindowRect(&place);
    ScreenToClient(&place);
    grid.Create(kGridStyle, place, this, (UINT)-1);
    grid.EnableHeaderCtrl(FALSE, "Property", "Value");
    grid.EnableDescriptionArea();
    grid.SetVSDotNetLook();
    grid.MarkModifiedProperties();
    // Keeps the properties under their group headings, in the order they were added, instead of in
    // one alphabetical list.
    grid.SetAlphabeticMode(FALSE);
    grid.SetShowDragContext();
}

BOOL CDeviceConfigDlg::OnInitDialog() {
    CXPropertyPage::OnInitDialog();
    GetCurrentDeviceInfo(m_curProfile);

    // Each grid has to exist before its groups are added. The moving options go into the job
    // parameter grid too, after the groups that InitJobParamGrid builds.
    CreateGrid(m_wndDeviceInfo, m_frameDeviceInfo);
    InitDeviceInfoGrid();
    CreateGrid(m_wndJobParams, m_frameJobParams);
    InitJobParamGrid();
    InitMovingOptions();

    // The trailing backslash and the single kind of separator matter later: SettingsNameFromPath
    // compares this text with the start of each path.
    m_strFolder = GetModuleFolder() + "EDevices\\";
    m_strFolder.Replace('/', '\\');
    MakeDirectoryPath(m_strFolder);
    ListFiles(m_strFolder, "*.nst", TRUE);
    CDWordArray order;
    // order receives indexes into m_arrFiles, not paths, so the array must stay unchanged for as
    // long as the list entries refer to it.
    SortFilesByTime(order);
    for (INT_PTR i = 0; i < order.GetSize(); ++i) {
        const DWORD index = order[i];
        CString path = m_arrFiles[index];
        path.Replace('/', '\\');
        path.Replace(':', '\\');
        const int slash = path.ReverseFind('\\');
        if (slash < 0)
            continue;
        CString name = path.Mid(slash + 1);
        // Only the last extension is dropped, so "M1.v2.nst" is listed as "M1.v2". Names without a
        // dot are left out.
        const int dot = name.ReverseFind('.');
        if (dot < 0)
            continue;
        const int at = m_cbModel.AddString(name.Left(dot));
        // The index leads back to the full path, which the shown name alone could not do: files in
        // different folders may share a name.
        if (at >= 0)
            m_cbModel.SetItemData(at, index);
    }
    m_cbModel.SetCurSel(0);
    // Loads the settings of the first entry in advance. Sending does not depend on this, because
    // OnSendConfiguration loads the selected file again.
    if (m_cbModel.GetCount() > 0)
        g_ConfigDeviceSet.Load(SettingsNameOf(0));

    AnchorItem(IDC_DEVICE_INFO_LABEL, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    AnchorItem(IDC_JOB_PARAMS_LABEL, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    // The frames grow with the page, while the labels stay at the top left and the model controls
    // keep to the bottom left.
    AnchorItem(IDC_DEVICE_INFO_FRAME, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AnchorItem(IDC_JOB_PARAMS_FRAME, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AnchorItem(IDC_SELECT_MODEL, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_LEFT);
    AnchorItem(IDC_MODEL_LIST, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_LEFT);
    AnchorItem(IDC_SEND_CONFIGURATION, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_LEFT);

    // Brings both controls in line with the check box from the start; OnSelectModel does the same
    // on each click.
    GetDlgItem(IDC_MODEL_LIST)->EnableWindow(m_bSelectModel);
    GetDlgItem(IDC_SEND_CONFIGURATION)->EnableWindow(m_bSelectModel);

    // The groups stay visible without values until a message announces controller data.
    ClearDeviceInfoValues();
    return TRUE;
}

void CDeviceConfigDlg::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    // A minimized window has no useful client area to lay the controls out in.
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

// ---- the device information grid

void CDeviceConfigDlg::InitDeviceInfoGrid() {
    BuildDeviceInfoGroups(m_wndDeviceInfo, IsEnglish());
}

void CDeviceConfigDlg::ClearDeviceInfoValues() {
    EmptyDeviceInfoValues(m_wndDeviceInfo);
}

void CDeviceConfigDlg::UpdateDeviceInfoGrid() {
    UpdateData(TRUE);
    CNC_PROFILE current;
    // Only the xid of this record is used, as the key under which the connector is asked for the
    // full one.
    GetCurrentDeviceInfo(current);
    // The link's record of the current controller; none leaves the profile zeroed and the grid as it was.
    if (!m_connector->GetDeviceInfo(current.xid, &m_curProfile)) {
        memset(&m_curProfile, 0, sizeof m_curProfile);
        return;
    }
    WriteDeviceInfoValues(m_wndDeviceInfo, m_curProfile);
}

// ---- the job parameter grid

void CDeviceConfigDlg::InitJobParamGrid() {
    BuildJobParamGroups(m_wndJobParams, IsEnglish());
}

void CDeviceConfigDlg::InitMovingOptions() {
    BuildMovingOptions(m_wndJobParams, IsEnglish(), LoadText(IDS_YES), LoadText(IDS_NO));
}

void CDeviceConfigDlg::UpdateJobParamGrid() {
    CNC_PROFILE current;
    GetCurrentDeviceInfo(current);
    ImportParameters params;
    ExchangeImportParameters(1, &params);
    // These are the same two words that BuildMovingOptions received, so the values written match
    // the choices the grid offers.
    const CString yes = LoadText(IDS_YES), no = LoadText(IDS_NO);
    CNC_CONFIG_ENTRY entry;
    // Without a stored configuration for this controller the grid keeps what it shows.
    if (!m_connector->GetDeviceConfig(current.xid, &entry))
        return;
    WriteJobParamValues(m_wndJobParams, entry.settings, params, yes, no);
}

// ---- the settings files

int CDeviceConfigDlg::ListFiles(CString folder, CString pattern, BOOL flag) {
    m_arrFolders.RemoveAll();
    m_arrFiles.RemoveAll();
    pattern.Trim();
    // ScanFolder has the extensions turned to upper case before they are compared, so the pattern
    // must be in upper case as well.
    pattern.MakeUpper();
    ScanFolder(folder, pattern, flag);
    // m_arrFolders serves as a queue: the oldest folder is taken off the front, and its scan may
    // add further folders at the end. The loop ends when no folder is waiting.
    while (m_arrFolders.GetSize() > 0) {
        const CString next = m_arrFolders[0];
        m_arrFolders.RemoveAt(0);
        ScanFolder(next, pattern, flag);
    }
    return 1;
}

int ScanSettingsFolder(CString path, const CString& filter, BOOL upperExtension, CStringArray& folders,
                       CStringArray& files) {
    // Cuts off the last part of the path, which also removes the "*.*" that queued folders carry:
    // "C:\E\sub\*.*" becomes "C:\E\sub\".
    path = FolderOf(path);
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\')
        path += '\\';
    CFileFind finder;
    if (!finder.FindFile(path + "*.nst"))
        return 0;
    for (BOOL more = TRUE; more;) {
        // The result only tells whether another entry follows; the one just fetched still has to
        // be handled, even when more is now false.
        more = finder.FindNextFile();
        const CString name = finder.GetFileName();
        if (finder.IsDots())
            continue;
        if (finder.IsDirectory()) {
            // The tail is needed because FolderOf drops whatever follows the last backslash;
            // without it the folder's own name would be lost.
            folders.Add(path + name + "\\*.*");
            continue;
        }
        if (finder.GetLength() == 0)
            continue;
        // The count carries on from scan to scan, so the pause falls on the 100th, 200th and so on
        // file of the run, not of each folder.
        if (++g_scannedFiles % kScanPauseEvery == 0)
            Sleep(kScanPauseMs);
        const int dot = name.ReverseFind('.');
        CString extension = dot >= 0 ? name.Mid(dot + 1) : CString();
        if (upperExtension)
            extension.MakeUpper();
        else
            extension.MakeLower();
        // The extension is looked for as a part of the filter text, so "*.NST;*.TXT" admits both
        // kinds. The comparison minds case: with upperExtension set, a lower-case filter would
        // match nothing.
        if (filter.IsEmpty() || filter.Find("*.*") >= 0 ||
            (!extension.IsEmpty() && filter.Find(extension) >= 0))
            files.Add(path + name);
    }
    finder.Close();
    return 1;
}

void SortSettingsFilesByTime(const CStringArray& names, CDWordArray& order) {
    order.RemoveAll();
    CQArray<FILE_SORT, FILE_SORT&> files;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CFileStatus status;
        // A file whose status cannot be read, for instance one deleted since the scan, is left out
        // of the order, which may therefore be shorter than names.
        if (!CFile::GetStatus(names[i], status))
            continue;
        // The original index is stored with the time because sorting moves the entries and skipped
        // files shift their positions.
        FILE_SORT entry{(int32_t)i, (DWORD)status.m_mtime};
        files.Add(entry);
    }
    if (files.GetSize() == 0)
        return;
    files.QuickSort(FALSE);
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        order.Add((DWORD)files[i].nIndex);
}

int CDeviceConfigDlg::ScanFolder(CString path, CString pattern, BOOL) {
    return ScanSettingsFolder(path, pattern, TRUE, m_arrFolders, m_arrFiles);
}

void CDeviceConfigDlg::SortFilesByTime(CDWordArray& order) {
    SortSettingsFilesByTime(m_arrFiles, order);
}

CString CDeviceConfigDlg::SettingsNameOf(int listIndex) {
    return SettingsNameOfListEntry(m_cbModel, m_arrFiles, m_strFolder, listIndex);
}

CString SettingsNameOfListEntry(const CComboBox& list, const CStringArray& files, const CString& folder,
                                int listIndex) {
    // Also covers the -1 that a list without a selection reports.
    if (listIndex < 0 || listIndex >= list.GetCount())
        return CString();
    const DWORD_PTR index = list.GetItemData(listIndex);
    // GetItemData gives -1 on failure, which is a huge number in the unsigned type, so this one
    // test catches that as well as an index past the end.
    if (index >= (DWORD_PTR)files.GetSize())
        return CString();
    return SettingsNameFromPath(files[(INT_PTR)index], folder);
}

CString SettingsNameFromPath(CString path, const CString& folder) {
    path.Replace('/', '\\');
    // The path must start with the folder, in the same case, and go on beyond it; otherwise there
    // is no name relative to it.
    if (path.GetLength() <= folder.GetLength() || path.Left(folder.GetLength()) != folder)
        return CString();
    CString name = path.Mid(folder.GetLength());
    const int dot = name.ReverseFind('.');
    // With the folder taken off, "A\M1.nst" gives "A\M1". In "A.b\M1" the last dot is at 1 and the
    // backslash at 3, so the dot belongs to a folder and the result is empty; a name with neither
    // gives -1 for both and is refused too.
    if (dot <= name.ReverseFind('\\'))
        return CString();
    return name.Left(dot);
}

// ---- commands

void CDeviceConfigDlg::OnSelectModel() {
    // Fetches the new state of the check box into m_bSelectModel before the two lines below use
    // it.
    UpdateData(TRUE);
    GetDlgItem(IDC_MODEL_LIST)->EnableWindow(m_bSelectModel);
    GetDlgItem(IDC_SEND_CONFIGURATION)->EnableWindow(m_bSelectModel);
}

void CDeviceConfigDlg::OnSelChangeModel() {
    UpdateData(TRUE);
}

void CDeviceConfigDlg::OnSendConfiguration() {
    UpdateData(TRUE);
    const int selected = m_cbModel.GetCurSel();
    if (selected < 0)
        return;
    CString shown;
    m_cbModel.GetLBText(selected, shown);
    // shown is only the file name for the messages; name is relative to the settings folder, may
    // include subfolders and is what Load takes.
    const CString name = SettingsNameOf(selected);
    // Only a record read whole from the chosen file may reach the controller.
    if (name.IsEmpty() || !g_ConfigDeviceSet.Load(name)) {
        CString message;
        message.Format(Text(IsEnglish(),
                            "The settings file %s could not be read completely. Nothing was sent.",
                            "设备参数文件【%s】无法完整读取，未发送任何参数。"),
                       (LPCTSTR)shown);
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
        return;
    }
    CString question;
    question.Format(LoadText(IDS_CONFIRM_SEND_SETTINGS), (LPCTSTR)shown);
    // Asked after the load, so the user confirms only a configuration that can really be sent, and
    // a No leaves the controller as it is.
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int sent = m_connector->SendDeviceConfig(g_ConfigDeviceSet.GetConfigEntry());
    if (sent != CNC_COMMAND_SENT) {
        CString message;
        // A send still waiting for its answer and a closed link call for different actions by the
        // user, so they get different messages. Both are logged as well.
        if (sent == CNC_COMMAND_REFUSED_PENDING)
            message.Format(Text(IsEnglish(),
                                "The configuration %s was not sent: the controller has not yet answered the "
                                "configuration sent before. Try again in a moment.",
                                "设备参数【%s】没有发送：控制器尚未应答上一次发送的参数，请稍后重试。"),
                           (LPCTSTR)shown);
        else
            message.Format(Text(IsEnglish(),
                                "The configuration %s was not sent: the link to the controller is not open.",
                                "设备参数【%s】没有发送：与控制器的连接没有打开。"),
                           (LPCTSTR)shown);
        WriteLogFile("cnc", message + "\r\n", FALSE);
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return;
    }
    // Read straight after the successful send, so the id is that of this request.
    // CheckSentConfiguration waits for the outcome carrying it, and 0 means that nothing is
    // awaited.
    m_sentConfigId = m_connector->GetCommandId(FC_PACKET_TYPE_SETTINGS);
    m_sentConfigName = shown;
}

// Tells a configuration the controller did not acknowledge, once, when its outcome is in.
void CDeviceConfigDlg::CheckSentConfiguration() {
    CNC_BULK_OUTCOME outcome{};
    // Returns when no send is waiting, when there is no outcome yet, or when the outcome belongs
    // to another request.
    if (m_sentConfigId == 0 || !m_connector->GetCommandOutcome(FC_PACKET_TYPE_SETTINGS, &outcome) ||
        outcome.requestId != m_sentConfigId)
        return;
    // Cleared before the message box, which keeps handling messages while it is open; another
    // notice arriving then finds 0 and does not tell the user twice.
    m_sentConfigId = 0;
    if (outcome.result == CNC_COMMAND_ANSWERED)
        return;
    CString message;
    message.Format(Text(IsEnglish(), "The configuration %s was not confirmed by the controller.",
                        "设备参数【%s】没有得到控制器的确认。"),
                   (LPCTSTR)m_sentConfigName);
    WriteLogFile("cnc", message + "\r\n", FALSE);
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
}

// ---- posted messages

LRESULT CDeviceConfigDlg::OnLogText(WPARAM, LPARAM lParam) {
    // Taken from the message first, so this is done even when the log file cannot be opened.
    const CString text = TakePostedText(lParam);
    const CString path = GetModuleFolder() + CTime::GetCurrentTime().Format("%Y%m%d.log");
    CFile file;
    // modeNoTruncate keeps what the day's file already holds while modeCreate makes a missing one,
    // and shareDenyNone lets others have the file open meanwhile.
    if (!file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareDenyNone |
                             CFile::typeBinary))
        return 0;
    try {
        file.SeekToEnd();
        file.Write((LPCTSTR)text, (UINT)text.GetLength());
        file.Write("\r\n", 2);
        file.Close();
    } catch (CFileException* error) {
        // MFC throws file exceptions by pointer, and the catcher has to delete them. Abort then
        // closes the file without throwing again; the failed log line is dropped.
        error->Delete();
        file.Abort();
    }
    return 0;
}

LRESULT CDeviceConfigDlg::OnUpdateParam(WPARAM wParam, LPARAM) {
    switch ((UINT)wParam) {
    case 201:
        // Refreshes the profile alone; the grids are left until the full update below.
        GetCurrentDeviceInfo(m_curProfile);
        break;
    case 209: {
        GetCurrentDeviceInfo(m_curProfile);
        // Replaces m_curProfile with the connector's record, or with zeros when there is none, so
        // the line logged below then ends in 00000000:0.
        UpdateDeviceInfoGrid();
        UpdateJobParamGrid();
        CString line;
        line.Format("UM_CNC_UPDATE_PARAM Received %08lX:%d\r\n", m_curProfile.ip, (int)m_curProfile.port);
        WriteLogFile("cnc", line, FALSE);
        break;
    }
    // Sent for any ended command, so CheckSentConfiguration itself decides whether the awaited
    // configuration is concerned.
    case kParamCommandEnded:
        CheckSentConfiguration();
        break;
    default:
        break;
    }
    return 0;
}
