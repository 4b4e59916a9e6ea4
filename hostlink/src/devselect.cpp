// Device search and the selection dialog.
//
// The dialog probes one device per 10 ms tick: position 0 opens the first device; at position p the
// device p - 1 is open and, once it answers its type, name and parameter block, gets its row, is closed,
// and device p is opened. A device that does not answer keeps the probe where it is and shows which
// answers are missing. Once every device has had its turn the network rows follow the server's list.
//
// The user's choice is the row shown selected, and it names a device, not a place in the list: the
// network rows are built again whenever the server's list changes (a controller comes or goes, a settings
// record arrives), and the controller chosen before, known by its xid, is chosen again wherever its row
// now stands. A controller that has left takes the choice with it, and the status line says so. The first
// row is shown chosen as soon as it is listed, which is what OK takes when the user chooses nothing else.
// OK takes only a row the user sees chosen; with none it opens nothing and says so.
#include "devselect.h"

#include "hostlinkres.h"
#include "stepword.h"

#include <algorithm>
#include <climits>
#include <cstring>

IMPLEMENT_DYNAMIC(CDlgUSBDevSlct, CDialog)

namespace {

constexpr int kPathSlot = 256;
constexpr int kSpareSlots = 36;
constexpr UINT kProbeTimer = 1;
constexpr UINT kProbeMs = 10;
constexpr int kNameChars = 12;
constexpr int kColumnPad = 12;
constexpr char kNetMagic[16] = "MORLAXNETCNC";

// Failure bits of a probe.
enum : int { PROBE_NOT_OPEN = 1, PROBE_NO_TYPE = 2, PROBE_NO_NAME = 4, PROBE_NO_REPORT = 8 };

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CString hostlink::PortDisplayName(int port) {
    switch (port) {
    case DEV_PORT_DRIVE:
        return LoadText(IDS_PORT_DRIVE);
    case DEV_PORT_NET_DRIVE:
        return LoadText(IDS_PORT_NET_DRIVE);
    case DEV_PORT_USB:
        return LoadText(IDS_PORT_USB);
    default:
        return LoadText(IDS_PORT_NET);
    }
}

namespace {

CString PortText(int port) {
    return hostlink::PortDisplayName(port);
}

int Word(const BYTE* block, int offset) {
    return block[offset] | (block[offset + 1] << 8);
}

CString Stem(const CString& fileName) {
    const int dot = fileName.ReverseFind('.');
    return dot >= 0 ? fileName.Left(dot) : fileName;
}

// A ".vrg" file is named after its first four bytes; an ".nrg" file carries the magic text and is named
// after the identity at offset 36.
bool IsValidDeviceFile(const CString& path, const CString& stem, bool network) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return false;
    BYTE head[40] = {};
    const UINT got = file.Read(head, sizeof head);
    file.Close();
    CString name;
    if (!network) {
        if (got < 4)
            return false;
        name.Format("%02X%02X%02X%02X", head[0], head[1], head[2], head[3]);
    } else {
        if (got < sizeof head || std::memcmp(head, kNetMagic, sizeof kNetMagic) != 0)
            return false;
        DWORD identity = 0;
        std::memcpy(&identity, head + 36, sizeof identity);
        name.Format("%08X", static_cast<unsigned>(identity));
    }
    return stem.CompareNoCase(name) == 0;
}

void CopyText(char* field, int width, const char* text) {
    std::memset(field, 0, width);
    std::memcpy(field, text, strnlen(text, static_cast<size_t>(width)));
}

} // namespace

namespace hostlink {

std::vector<std::string> FindDeviceFiles() {
    std::vector<std::string> found;
    for (const char* kind : {"vrg", "nrg"}) {
        for (char letter = 'C'; letter <= 'Z'; ++letter) {
            CString root;
            root.Format("%c:\\", letter);
            const UINT type = GetDriveType(root);
            if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED)
                continue;
            DWORD serial = 0;
            if (GetVolumeInformation(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) &&
                serial == CNC_DRIVE_SERIAL)
                continue; // a controller's memory card: its files are jobs, not devices
            CFileFind finder;
            BOOL more = finder.FindFile(root + "*." + kind);
            while (more) {
                more = finder.FindNextFile();
                if (finder.IsDirectory())
                    continue;
                const CString name = finder.GetFileName();
                const CString extension = name.Mid(name.ReverseFind('.') + 1);
                if (extension.CompareNoCase(kind) != 0)
                    continue;
                const CString path = root + name;
                if (IsValidDeviceFile(path, Stem(name), kind[0] == 'n'))
                    found.emplace_back(static_cast<const char*>(path));
            }
        }
    }
    return found;
}

int PortOfDevicePath(const char* path) {
    const CString text(path != nullptr ? path : "");
    const CString extension = text.Mid(text.ReverseFind('.') + 1);
    if (text.Find('.') >= 0 && extension.CompareNoCase("vrg") == 0)
        return DEV_PORT_DRIVE;
    if (text.Find('.') >= 0 && extension.CompareNoCase("nrg") == 0)
        return DEV_PORT_NET_DRIVE;
    return DEV_PORT_USB;
}

} // namespace hostlink

int EnumUSBDevNumbers() {
    return EnumUsbDevice(&kControllerInterfaceClass, nullptr) + static_cast<int>(hostlink::FindDeviceFiles().size());
}

CString GetUSBDeviceTypeName(int type, int port) {
    return LoadText(IDS_MACHINE_TYPE_NAME + type) + "(" + PortText(port) + ")";
}

int StartEnumNetCNC(CNetServer* pServer) {
    if (pServer == nullptr)
        return 0;
    pServer->SetLoaclBindIP("");
    pServer->Start();
    return 1;
}

int EnumSlctUSBDevice(HWND, CUSBDevCnnt* pCnnt, CNetServer* pServer, tagUSBDEVREPORTPARA* entries, int nEntries) {
    if (pCnnt == nullptr || entries == nullptr || nEntries <= 0)
        return -1;
    pCnnt->CloseUSBDevice();
    const int counted = EnumUsbDevice(&kControllerInterfaceClass, nullptr);
    const std::vector<std::string> files = hostlink::FindDeviceFiles();
    // The driver may register a device between the two calls; the spare slots take it.
    std::vector<char> paths(static_cast<size_t>(counted + static_cast<int>(files.size()) + kSpareSlots) * kPathSlot, 0);
    const int usb = std::min(EnumUsbDevice(&kControllerInterfaceClass, paths.data()), counted + kSpareSlots);
    for (size_t i = 0; i < files.size(); ++i)
        std::strncpy(paths.data() + (usb + i) * kPathSlot, files[i].c_str(), kPathSlot - 1);
    StartEnumNetCNC(pServer);

    CDlgUSBDevSlct dlg(pCnnt, pServer, entries, nEntries, paths.data(), usb, static_cast<int>(files.size()));
    const INT_PTR answer = dlg.DoModal();
    const int row = dlg.m_nSlct;
    const int devices = usb + static_cast<int>(files.size());
    // The row is one the dialog listed, and its entry is the device that row showed: a controller that
    // left the server's list after the last rebuild does not shift or void the choice.
    if (answer != IDOK || row < 0 || row >= dlg.m_nRows || row >= nEntries)
        return -1;
    pCnnt->CloseUSBDevice();
    const tagUSBDEVREPORTPARA& entry = entries[row];
    // The connection opens by port, so every row names its own: a network row port 3, a USB or drive
    // row the port of its path.
    pCnnt->SetCurrentPortType(row >= devices ? DEV_PORT_NET : hostlink::PortOfDevicePath(paths.data() + row * kPathSlot));
    char path[kPathSlot + 1] = {};
    std::memcpy(path, entry.szDevPath, kPathSlot);
    pCnnt->SetNewDeviceName(path, entry.dwXID);
    pCnnt->m_nMachineType = entry.nMachineType;
    return row;
}

// ---- the dialog

BEGIN_MESSAGE_MAP(CDlgUSBDevSlct, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_DEV_LIST, &CDlgUSBDevSlct::OnEndLabelEdit)
END_MESSAGE_MAP()

CDlgUSBDevSlct::CDlgUSBDevSlct(CUSBDevCnnt* pCnnt, CNetServer* pServer, tagUSBDEVREPORTPARA* entries, int nEntries,
                               const char* paths, int nUsb, int nFiles)
    : CDialog(IDD_DEV_SELECT), m_pPaths(paths), m_pEntries(entries), m_nEntries(nEntries),
      m_nDevices(std::min(nUsb + nFiles, nEntries)), m_pCnnt(pCnnt), m_pServer(pServer), m_nUsb(nUsb),
      m_nFiles(nFiles) {}

void CDlgUSBDevSlct::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DEV_LIST, m_listDev);
}

BOOL CDlgUSBDevSlct::OnInitDialog() {
    CDialog::OnInitDialog();
    m_listDev.SetExtendedStyle(m_listDev.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CClientDC dc(&m_listDev);
    const UINT titles[] = {IDS_DEV_COL_NAME, IDS_DEV_COL_ID, IDS_DEV_COL_PORT, IDS_DEV_COL_TYPE, IDS_DEV_COL_SIZE};
    for (int i = 0; i < 5; ++i) {
        const int width = dc.GetTextExtent(i == 0 ? "99.ABCDEFGHIJKL" : "ABCDEFGHIJKL").cx + kColumnPad;
        m_listDev.InsertColumn(i, LoadText(titles[i]), LVCFMT_LEFT, width);
    }
    SetTimer(kProbeTimer, kProbeMs, nullptr);
    m_nTicks = 0;
    return TRUE;
}

void CDlgUSBDevSlct::SetStatus(const CString& text) {
    m_strText = text;
    SetDlgItemText(IDC_DEV_STATUS, text);
}

void CDlgUSBDevSlct::OpenProbe(int index) {
    const char* path = m_pPaths + static_cast<size_t>(index) * kPathSlot;
    tagUSBDEVREPORTPARA& entry = m_pEntries[index];
    std::memcpy(entry.szDevPath, path, kPathSlot);
    m_pCnnt->SetCurrentPortType(hostlink::PortOfDevicePath(path));
    m_pCnnt->SetNewDeviceName(path, 0);
    if (m_pCnnt->OpenUSBDevice(GetSafeHwnd(), 1))
        m_pCnnt->InitDevPara();
}

void CDlgUSBDevSlct::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kProbeTimer)
        return;
    if (m_nDevices > 0 && m_nProbe <= m_nDevices) {
        ProbeStep();
        ChooseFirstRow();
        return;
    }
    // The first pass shows the controllers the server already knows: a second search finds an unchanged
    // list, which alone would never be shown.
    if (m_pServer != nullptr && (m_pServer->RefreshOnLineCNC() == 1 || !m_bNetShown || m_bNetPending)) {
        // A name being typed over a row waits: the rows stay as they are until the edit ends.
        if (m_listDev.GetEditControl() != nullptr) {
            m_bNetPending = TRUE;
            return;
        }
        m_bNetPending = FALSE;
        ShowNetworkRows();
        m_bNetShown = true;
        ChooseFirstRow();
    }
}

void CDlgUSBDevSlct::ChooseFirstRow() {
    // OK without a choice of the user's takes the first row: it is shown chosen as soon as it is there,
    // once, so that what OK takes is what the user sees.
    if (m_bFirstShown || m_listDev.GetItemCount() == 0)
        return;
    m_bFirstShown = TRUE;
    if (ChosenRow() < 0)
        ChooseRow(0);
}

void CDlgUSBDevSlct::ProbeStep() {
    // Shown as milliseconds (ten a tick): a probe left waiting stays at the longest wait the text can show.
    m_nTicks = StepWithin(m_nTicks, 1, 0, INT_MAX / 10);
    if (m_nProbe == 0) {
        OpenProbe(0);
        m_nProbe = 1;
        return;
    }
    const int p = m_nProbe;
    int type = 0;
    char name[kNameChars + 4] = {};
    BYTE report[DEV_NET_PARA_BYTES] = {};
    int failed = 0;
    if (!m_pCnnt->IsDeviceOpen())
        failed = PROBE_NOT_OPEN | PROBE_NO_TYPE | PROBE_NO_NAME | PROBE_NO_REPORT;
    else {
        if (m_pCnnt->GetDeviceAuth(&type) != 1)
            failed |= PROBE_NO_TYPE;
        if (m_pCnnt->GetUserNameA(name) != 1)
            failed |= PROBE_NO_NAME;
        if (m_pCnnt->ReportDevParas(report) != 1)
            failed |= PROBE_NO_REPORT;
    }
    if (failed != 0 || m_listDev.GetItemCount() != p - 1) {
        CString text;
        text.Format(LoadText(IDS_DEV_PROBE_WAIT), p, m_nTicks * 10);
        CString bits;
        bits.Format("%02x", failed);
        SetStatus(text + bits);
        return;
    }
    tagUSBDEVREPORTPARA& entry = m_pEntries[p - 1];
    const int port = m_pCnnt->m_nPort;
    name[kNameChars] = 0;
    if (static_cast<BYTE>(name[0]) == 0xFF)
        name[0] = 0;
    const CString shown = name[0] != 0 ? CString(name) : CString("No Name");
    CopyText(entry.szName, kNameChars, shown);
    const bool network = port == DEV_PORT_NET || port == DEV_PORT_NET_DRIVE;
    std::memcpy(entry.szDevID, report + (network ? 12 : 0), kNameChars);
    char identity[kNameChars + 1] = {};
    std::memcpy(identity, entry.szDevID, kNameChars);
    entry.nMachineType = type;
    CString size;
    if (network)
        size.Format("%dX%dX%d", Word(report, 50), Word(report, 58), Word(report, 66));
    else if (type != 0)
        size.Format("%dX%d", Word(report, 14), Word(report, 16));
    else
        size.Format("%dX%dX%d", Word(report, 14), Word(report, 16), Word(report, 18));
    const int sizeAt = port == DEV_PORT_NET_DRIVE ? 50 : 14;
    const int step = port == DEV_PORT_NET_DRIVE ? 8 : 2;
    entry.nSizeX = Word(report, sizeAt);
    entry.nSizeY = Word(report, sizeAt + step);
    entry.nSizeZ = Word(report, sizeAt + 2 * step);
    entry.nPort = port;

    const int row = m_listDev.InsertItem(p - 1, shown);
    m_listDev.SetItemText(row, 1, identity);
    m_listDev.SetItemText(row, 2, PortText(port == DEV_PORT_DRIVE || port == DEV_PORT_NET_DRIVE ? port : DEV_PORT_USB));
    m_listDev.SetItemText(row, 3, LoadText(IDS_MACHINE_TYPE_NAME + type));
    m_listDev.SetItemText(row, 4, size);
    m_pCnnt->CloseUSBDevice();
    if (p < m_nDevices) {
        OpenProbe(p);
        SetStatus(m_pPaths + static_cast<size_t>(p) * kPathSlot);
    } else {
        SetStatus(LoadText(IDS_DEV_PROBE_DONE));
        m_pCnnt->CloseUSBDevice();
    }
    m_nProbe = p + 1;
}

int CDlgUSBDevSlct::ChosenRow() const {
    const int mark = m_listDev.GetSelectionMark();
    if (mark >= 0 && (m_listDev.GetItemState(mark, LVIS_SELECTED) & LVIS_SELECTED) != 0)
        return mark;
    return m_listDev.GetNextItem(-1, LVNI_SELECTED);
}

void CDlgUSBDevSlct::ChooseRow(int row) {
    m_listDev.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_listDev.SetSelectionMark(row);
    m_listDev.EnsureVisible(row, FALSE);
}

void CDlgUSBDevSlct::ShowNetworkRows() {
    const int probed = m_nDevices;
    // The probed rows stay as they are, and so does a choice among them; a network row is chosen by
    // the xid its entry keeps, read before the rows go.
    const int chosen = ChosenRow();
    const bool netChosen = chosen >= probed && chosen < m_nEntries;
    const DWORD chosenXid = netChosen ? m_pEntries[chosen].dwXID : 0;
    const CString chosenName = netChosen ? m_listDev.GetItemText(chosen, 0) : CString();
    while (m_listDev.GetItemCount() > probed)
        m_listDev.DeleteItem(m_listDev.GetItemCount() - 1);
    const int count = m_pServer->GetCNCCount();
    for (int i = 0; i < count && probed + i < m_nEntries; ++i) {
        char name[33] = {};
        DWORD xid = 0;
        if (!m_pServer->GetCNCName(i, name, &xid))
            break;
        CString shown(name);
        shown.TrimRight();
        if (shown.IsEmpty()) {
            DWORD ip = 0;
            m_pServer->GetOnLineCNCIP(xid, &ip);
            shown.Format("%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
        }
        tagUSBDEVREPORTPARA& entry = m_pEntries[probed + i];
        std::memset(entry.szDevPath, 0, sizeof entry.szDevPath);
        std::strncpy(entry.szDevPath, shown, kNameChars);
        CopyText(entry.szName, kNameChars, shown);
        char identity[16] = {};
        int type = 0, x = 0, y = 0, z = 0;
        m_pServer->GetCNCBaseParasbyXID(identity, &type, &x, &y, &z, xid);
        std::memcpy(entry.szDevID, identity, kNameChars);
        entry.nMachineType = type;
        entry.nSizeX = x;
        entry.nSizeY = y;
        entry.nSizeZ = z;
        entry.dwXID = xid;
        entry.nPort = DEV_PORT_NET;
        CString size;
        if (type == 0)
            size.Format("%dX%dX%d", x, y, z);
        else if (type == 6)
            size.Format("%d", x);
        else
            size.Format("%dX%d", x, y);
        identity[kNameChars] = 0;
        const int row = m_listDev.InsertItem(probed + i, shown);
        m_listDev.SetItemText(row, 1, identity);
        m_listDev.SetItemText(row, 2, LoadText(IDS_PORT_NET));
        m_listDev.SetItemText(row, 3, LoadText(IDS_MACHINE_TYPE_NAME + type));
        m_listDev.SetItemText(row, 4, size);
        m_listDev.SetItemData(row, xid);
    }
    if (!netChosen)
        return;
    for (int row = probed; row < m_listDev.GetItemCount(); ++row) {
        if (m_pEntries[row].dwXID == chosenXid) {
            ChooseRow(row);
            return;
        }
    }
    CString text;
    text.Format(LoadText(IDS_DEV_CHOSEN_GONE), static_cast<const char*>(chosenName));
    SetStatus(text);
}

void CDlgUSBDevSlct::OnOK() {
    // Only a row the user sees chosen is taken; the dialog stays open for a choice or Cancel.
    const int row = ChosenRow();
    if (row < 0 || row >= m_nEntries) {
        AfxMessageBox(IDS_DEV_NONE_CHOSEN, MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_nSlct = row;
    m_nRows = m_listDev.GetItemCount();
    CDialog::OnOK();
}

void CDlgUSBDevSlct::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const NMLVDISPINFO* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    if (info->item.pszText == nullptr)
        return;
    const CString text = CString(info->item.pszText).Left(kNameChars);
    AfxMessageBox(text);
    const int row = info->item.iItem;
    if (text.IsEmpty() || row < 0 || row >= m_nEntries || row >= m_listDev.GetItemCount())
        return;
    tagUSBDEVREPORTPARA& entry = m_pEntries[row];
    char path[kPathSlot + 1] = {};
    std::memcpy(path, entry.szDevPath, kPathSlot);
    m_pCnnt->CloseUSBDevice();
    m_pCnnt->SetCurrentPortType(entry.nPort);
    m_pCnnt->SetNewDeviceName(path, entry.dwXID);
    if (m_pCnnt->OpenUSBDevice(static_cast<HWND>(nullptr), 1)) {
        m_pCnnt->m_nMachineType = entry.nMachineType;
        m_pCnnt->SetUserName(text);
        m_pCnnt->CloseUSBDevice();
    }
    CopyText(entry.szName, kNameChars, text);
    m_listDev.SetItemText(row, 0, text);
}

void CDlgUSBDevSlct::OnDestroy() {
    KillTimer(kProbeTimer);
    CDialog::OnDestroy();
}
