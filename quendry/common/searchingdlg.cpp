/*
 * Shows the controllers a connector discovers in a list and keeps track of the one the user picks.
 * OnInitDialog starts the connector and a timer; both the timer and the device list notification
 * lead to RefreshRows, which brings the rows in line with the connector's list. Clicks and
 * selection changes go through SelectionStep, which turns the selected row into m_dwSelectedXID
 * and m_selectedProfile and enables the Select button. Those two members change together, and an
 * xid of 0 means that nothing is chosen. Finish stops the timer and the connector before the
 * dialog ends.
 */
#include "common/searchingdlg.h"

#include "common/pagewindowregistry.h"
#include "netcncdriver/ratemeter.h"
#include "traymenustate.h"
#include "wholenumber.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Column {
    const char* title;
    int width; // pixels
};

// The position in this table is the column number used by the switch in SearchingCellText, so the
// two must be changed together. The widths hold only until the first refresh that changes a row,
// when SizeColumns replaces them.
constexpr Column kColumns[kSearchingColumnCount] = {
    {"CNC Name", 120}, {"IP", 100},        {"Port", 65},     {"XID", 65},      {"OwnerIP", 100},
    {"OwnerPort", 65}, {"FW Version", 50}, {"Build", 50},    {"Upgrade", 50},  {"Logo", 50},
    {"Code", 50},      {"Font", 50},       {"SDCard", 50},   {"USB", 50},      {"Paused", 50},
    {"SubType", 50},   {"Manufactor", 50}, {"Language", 50}, {"Function", 50}, {"Model", 50},
    {"Heads", 50},     {"Drive", 50},      {"Printing", 50}, {"MAC", 60},      {"State", 60},
    {"TxRate", 60},    {"RxRate", 60},     {"DHCP", 60},     {"Log", 60},      {"Subnet", 60},
    {"Gateway", 60},   {"DNS", 60},        {"DID", 60},
};

// Column sizing: a title gets this much room beside its text, every column this much beside the wider
// of title and cells, and the last column is kept this far from the list's right edge.
constexpr int kTitlePadding = 12;
constexpr int kColumnPadding = 20;
constexpr int kLastColumnGap = 5;

// A controller engaged with a station (session state connecting or later) shows image 0.
constexpr DWORD kEngagedState = 2;
constexpr int kImageEngaged = 0;
constexpr int kImageFree = 1;

// Trace texts of the connector's notifications.
const char* NotifyTraceText(WPARAM code) {
    switch (code) {
    case CNC_NOTIFY_DEVICE_LIST:
        return "CNC list changed";
    case CNC_NOTIFY_CONFIG_ACK:
        return "CNC config ack";
    case CNC_NOTIFY_CONNECTED:
        return "CNC connected";
    case CNC_NOTIFY_DATA_RECEIVED:
        return "CNC received";
    case CNC_NOTIFY_DATA_SENT:
        return "CNC send";
    case CNC_NOTIFY_CLOSED:
        return "CNC closed";
    case CNC_NOTIFY_FILE_OPENING:
        return "File Opening";
    case CNC_NOTIFY_FILE_OPENED:
        return "File Opened";
    case CNC_NOTIFY_FILE_OPEN_FAILED:
        return "File Open Failed";
    case CNC_NOTIFY_FILE_TIMEOUT:
        return "File Timeout";
    case CNC_NOTIFY_FILE_CLOSING:
        return "File Closing";
    case CNC_NOTIFY_FILE_CLOSED:
        return "File Closed";
    case CNC_NOTIFY_FILE_FAILED:
        return "File Failed";
    case CNC_NOTIFY_ERROR:
        return "CNC error";
    default:
        return nullptr;
    }
}

void Trace(const char* text) {
    CString line;
    line.Format("%s\r\n", text);
    OutputDebugString(line);
}

// Takes the first field from the top byte: 0xC0A80105 gives 192.168.1.5.
CString Dotted(DWORD address) {
    CString s;
    s.Format("%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
             address & 0xFF);
    return s;
}

// A text field of the profile, read within its field even when it lacks a terminator.
CString Field(const char* text, size_t size) {
    return CString(text, static_cast<int>(strnlen(text, size)));
}

// A size that was not given shows as a dash, so it cannot be mistaken for a real measure.
CString Size(DWORD value) {
    if (value == CNC_SIZE_NOT_GIVEN)
        return "-";
    CString s;
    s.Format("%lu", value);
    return s;
}

unsigned Bit(DWORD status, DWORD bit) {
    return (status & bit) ? 1u : 0u;
}

// The state images: a 32 x 16 strip of two 16-pixel images, a red dot (engaged) and a green dot (free)
// on white, which is the mask colour.
std::vector<BYTE> StateImagesDib() {
    // A row of 32 pixels at 3 bytes is 96 bytes, already the multiple of 4 that a DIB needs, so no
    // padding is added. Another width may need some.
    constexpr int kWidth = 32, kHeight = 16, kStride = kWidth * 3;
    // Filling with 0xFF makes each pixel white in advance, so the loop below writes only the dots.
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + kStride * kHeight, 0xFF);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::memcpy(dib.data(), &header, sizeof header);
    BYTE* bits = dib.data() + sizeof header;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The remainder by 16 gives both images the same local coordinates, with the centre at
            // 8, 8; the test below keeps a disc of radius 5.
            const int cx = (x % 16) - 8, cy = y - 8;
            if (cx * cx + cy * cy > 25)
                continue;
            BYTE* p = bits + y * kStride + x * 3; // blue, green, red
            const bool engaged = x < 16;
            p[0] = 0x20;
            p[1] = engaged ? 0x20 : 0xC0;
            p[2] = engaged ? 0xD0 : 0x20;
        }
    return dib;
}

} // namespace

const char* SearchingColumnTitle(int column) {
    return column >= 0 && column < kSearchingColumnCount ? kColumns[column].title : "";
}

int SearchingColumnWidth(int column) {
    return column >= 0 && column < kSearchingColumnCount ? kColumns[column].width : 0;
}

// Gives the text of one cell. RefreshRows compares this text with what the list already shows, so
// the same profile must give the same text each time. A column outside the table gives an empty
// string.
CString SearchingCellText(const CNC_PROFILE& p, int column) {
    CString s;
    switch (column) {
    case 0:
        return Field(p.name, sizeof p.name);
    case 1:
        return Dotted(p.ip);
    case 2:
        s.Format("%u", p.port);
        break;
    case 3:
        s.Format("%lu", p.xid);
        break;
    case 4:
        return Dotted(p.ownerIP);
    case 5:
        s.Format("%u", p.ownerPort);
        break;
    case 6:
        // The high part is the major number and the low byte the minor, both in decimal: 0x0203
        // shows V2.03 and 0x010A shows V1.10.
        s.Format("V%d.%02d", static_cast<int>(p.version >> 8), static_cast<int>(p.version & 0xFF));
        break;
    case 7:
        // The date is packed as hexadecimal digits that read as decimal: 0x20240315 shows
        // 2024-03-15.
        s.Format("%04X-%02X-%02X", p.buildDate >> 16, (p.buildDate >> 8) & 0xFF, p.buildDate & 0xFF);
        break;
    case 8:
        s.Format("%u", Bit(p.status, CNC_STATUS_UPGRADE_MODE));
        break;
    case 9:
        s.Format("%u", Bit(p.status, CNC_STATUS_LOGO));
        break;
    case 10:
        s.Format("%u", Bit(p.status, CNC_STATUS_WORKING_CODE));
        break;
    case 11:
        s.Format("%u", Bit(p.status, CNC_STATUS_FONT_LIBRARY));
        break;
    case 12:
        // The second card's bit comes first, so 0/1 means that only the bit of the first card is
        // set.
        s.Format("%u/%u", Bit(p.status, CNC_STATUS_SD_CARD_2), Bit(p.status, CNC_STATUS_SD_CARD));
        break;
    case 13:
        s.Format("%u", Bit(p.status, CNC_STATUS_USB_DRIVE));
        break;
    case 14:
        s.Format("%u", Bit(p.status, CNC_STATUS_PAUSED));
        break;
    case 15:
        // SelectionStep reads the xid column back as a number, so that column must stay plain
        // decimal; other columns, such as this one, are for display only.
        s.Format("%08lX", p.type);
        break;
    case 16:
        s.Format("%08lX", p.factory);
        break;
    case 17:
        s.Format("%u", p.language);
        break;
    case 18:
        s.Format("%08lX", p.functions);
        break;
    case 19:
        // The casts matter: a variable argument list needs a plain character pointer, not a string
        // object. The temporaries live until the end of the statement. Sizes 600 and 400 with no
        // third one show as (600,400,-) after the model.
        s.Format("%s(%s,%s,%s)", static_cast<const char*>(Field(p.model, sizeof p.model)),
                 static_cast<const char*>(Size(p.xMax)), static_cast<const char*>(Size(p.yMax)),
                 static_cast<const char*>(Size(p.zMax)));
        break;
    case 20:
        s.Format("%u", p.heads);
        break;
    case 21:
        return Field(p.drive, sizeof p.drive);
    case 22:
        s.Format("%d", static_cast<int>(Bit(p.status, CNC_STATUS_WORKING)));
        break;
    case 23:
        return Field(p.mac, sizeof p.mac);
    case 24:
        s.Format("%u", p.state);
        break;
    case 25:
        s.Format("%sB/s", static_cast<const char*>(FormatByteRate(p.sendRate)));
        break;
    case 26:
        s.Format("%sB/s", static_cast<const char*>(FormatByteRate(p.receiveRate)));
        break;
    case 27:
        s.Format("%u", p.dhcp);
        break;
    case 28:
        s.Format("%u", p.log);
        break;
    case 29:
        s.Format("%08X", p.subnet);
        break;
    case 30:
        s.Format("%08X", p.gateway);
        break;
    case 31:
        s.Format("%08X", p.dns);
        break;
    case 32:
        s.Format("%lu %lu %lu %lu", p.did[0], p.did[1], p.did[2], p.did[3]);
        break;
    default:
        break;
    }
    return s;
}

void RegisterSearchingResources(BOOL english) {
    winport::RegisterIcon(IDI_STATION);
    // Static, so the pixels are built once and stay valid for as long as the program may use the
    // registered bitmap.
    static const std::vector<BYTE> images = StateImagesDib();
    RegisterBitmapResource(MAKEINTRESOURCE(IDB_SEARCHING_STATES), images.data(), images.size());

    // The literals are UTF-8, while the dialog texts are wanted in the ANSI code page.
    auto text = [english](const char* en, const char* zh) { return winport::Utf8ToAcp(english ? en : zh); };
    winport::DialogTemplate t;
    t.id = IDD_SEARCHING;
    t.caption = text("Machine Discovery", "搜索设备");
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
    t.cx = 350;
    t.cy = 167;
    t.items = {
        {(int)IDC_SEARCHING_LIST, "SysListView32", "",
         WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 7, 7, 336, 131},
        {IDOK, "Button", text("Select", "选 择"), WS_TABSTOP | WS_DISABLED | BS_DEFPUSHBUTTON, 116, 146, 50,
         14},
        {IDCANCEL, "Button", text("Cancel", "放 弃"), WS_TABSTOP | BS_PUSHBUTTON, 184, 146, 50, 14},
    };
    winport::RegisterDialogTemplate(t);
}

// OnInitDialog calls through this pointer and skips the call when it is null.
CSearchingDlg::HostAddressesFn CSearchingDlg::s_hostAddresses = &CNetCNConnector::GetHostAddresses;

BEGIN_MESSAGE_MAP(CSearchingDlg, CDialogEx)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(UM_CNC_NOTIFY, &CSearchingDlg::OnCncNotify)
ON_NOTIFY(NM_CLICK, IDC_SEARCHING_LIST, &CSearchingDlg::OnListClick)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SEARCHING_LIST, &CSearchingDlg::OnListItemChanged)
ON_NOTIFY(NM_DBLCLK, IDC_SEARCHING_LIST, &CSearchingDlg::OnListDblClick)
END_MESSAGE_MAP()

CSearchingDlg::CSearchingDlg(CWnd* pParent, CNetCNConnector* connector)
    : CDialogEx(IDD_SEARCHING, pParent), m_connector(connector ? connector : &g_DiscoveryConnector) {
    // The icon must be registered before the LoadIcon below can find it. The language is read
    // here, so a later change of g_Language does not reach this dialog's texts.
    RegisterSearchingResources(g_Language == 1);
    m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_STATION));
}

CSearchingDlg::~CSearchingDlg() {
    // A dialog that never reached its end (its window failed) still leaves no thread behind.
    if (m_connector->IsRunning())
        m_connector->Stop();
}

void CSearchingDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCHING_LIST, m_wndList);
}

BOOL CSearchingDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_wndList to its control; the list cannot
    // be used before it.
    CDialogEx::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // White is the mask colour, so just the dots of the strip are drawn and the row's background
    // shows around them.
    m_imageList.Create(IDB_SEARCHING_STATES, 16, 1, RGB(255, 255, 255));
    m_wndList.SetImageList(&m_imageList, LVSIL_SMALL);
    m_wndList.SetExtendedStyle(m_wndList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int c = 0; c < kSearchingColumnCount; ++c)
        m_wndList.InsertColumn(c, kColumns[c].title, c == 0 ? LVCFMT_LEFT : LVCFMT_CENTER, kColumns[c].width);

    // Margins are measured from the current client size, so this must run while the template's
    // layout is still in place. The buttons, anchored to one point at both corners, move without
    // growing.
    AnchorItem(IDC_SEARCHING_LIST, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AnchorItem(IDOK, ANCHOR_BOTTOM_CENTER, ANCHOR_BOTTOM_CENTER);
    AnchorItem(IDCANCEL, ANCHOR_BOTTOM_CENTER, ANCHOR_BOTTOM_CENTER);

    CStringArray addresses, second;
    if (s_hostAddresses)
        s_hostAddresses(addresses, second);

    ClearSelection();
    m_connector->StartThread(1);
    m_connector->SetNotifyWindow(this, UM_CNC_NOTIFY);
    SetTimer(kRefreshTimer, kRefreshPeriodMs, nullptr);
    return TRUE;
}

// Drops the choice and disables Select in one place, so the button cannot be enabled while the xid
// is 0.
void CSearchingDlg::ClearSelection() {
    m_dwSelectedXID = 0;
    std::memset(&m_selectedProfile, 0, sizeof m_selectedProfile);
    if (CWnd* select = GetDlgItem(IDOK))
        select->EnableWindow(FALSE);
}

// Brings the list in line with the connector's devices, row by row in the connector's order, and
// returns whether anything changed. Only cells whose text differs are written, which avoids
// needless repainting and column sizing on each timer tick.
bool CSearchingDlg::RefreshRows() {
    if (!m_wndList.GetSafeHwnd())
        return false;
    bool changed = false;
    int row = 0;
    const int count = m_connector->GetDeviceCount();
    for (int index = 0; index < count; ++index) {
        CNC_PROFILE profile;
        // Count and entry are fetched by separate calls, so the device list may shrink between
        // them. The loop then stops, and row still equals the number of rows filled.
        if (!m_connector->GetDeviceAt(index, &profile))
            break;
        const int image = profile.state >= kEngagedState ? kImageEngaged : kImageFree;
        const CString name = SearchingCellText(profile, 0);
        if (row >= m_wndList.GetItemCount()) {
            m_wndList.InsertItem(row, name, image);
            changed = true;
        } else {
            LVITEM item{};
            item.mask = LVIF_IMAGE;
            item.iItem = row;
            m_wndList.GetItem(&item);
            if (m_wndList.GetItemText(row, 0) != name || item.iImage != image) {
                m_wndList.SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, name, image, 0, 0, 0);
                changed = true;
            }
        }
        for (int c = 1; c < kSearchingColumnCount; ++c) {
            const CString cell = SearchingCellText(profile, c);
            if (m_wndList.GetItemText(row, c) != cell) {
                m_wndList.SetItemText(row, c, cell);
                changed = true;
            }
        }
        ++row;
    }
    // Rows beyond the devices just read are surplus. They go from the end, so the rows already
    // filled keep their numbers.
    while (m_wndList.GetItemCount() > row) {
        m_wndList.DeleteItem(m_wndList.GetItemCount() - 1);
        changed = true;
    }
    if (changed) {
        // Without a change the rows still show the same controllers, so neither widths nor
        // highlight need work.
        SizeColumns();
        // Rows follow list positions, so the highlighted row may now show another controller: the choice
        // goes with the controller, found by its xid, to the row that shows it now; a controller no longer
        // listed takes the choice with it, rather than leaving it on whatever took its place.
        if (m_dwSelectedXID != 0) {
            // The xid is formatted just as the cells are, so equal text means the same controller.
            const CString chosen = SearchingCellText(m_selectedProfile, kSearchingXidColumn);
            CNC_PROFILE profile;
            int found = -1;
            // This also fetches a fresh profile for the choice. If the controller is gone, found
            // stays -1 and the choice is cleared below.
            if (m_connector->GetDeviceInfo(m_dwSelectedXID, &profile))
                for (int r = 0; r < m_wndList.GetItemCount() && found < 0; ++r)
                    if (m_wndList.GetItemText(r, kSearchingXidColumn) == chosen)
                        found = r;
            // SetItemState sends LVN_ITEMCHANGED before it returns. The flag keeps
            // OnListItemChanged from running SelectionStep on a half-moved highlight, which could
            // clear or replace the choice.
            m_bPlacingChoice = true;
            if (found >= 0) {
                m_wndList.SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                m_wndList.SetSelectionMark(found);
            }
            for (int r = 0; r < m_wndList.GetItemCount(); ++r)
                if (r != found)
                    m_wndList.SetItemState(r, 0, LVIS_SELECTED);
            m_bPlacingChoice = false;
            if (found >= 0)
                m_selectedProfile = profile;
            else
                ClearSelection();
        }
    }
    return changed;
}

void CSearchingDlg::SizeColumns() {
    CClientDC dc(&m_wndList);
    CFont* font = m_wndList.GetFont();
    // Text is measured with the font the list draws in; a fresh DC holds the system font and would
    // give wrong widths. The old font is put back before the DC is released.
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    auto width = [&dc](const CString& text) { return static_cast<int>(dc.GetTextExtent(text).cx); };
    int others = 0;
    for (int c = 0; c + 1 < kSearchingColumnCount; ++c) {
        // Example: a title 40 pixels wide and a widest cell of 70 give the larger of 52 and 70,
        // and with the column padding a width of 90.
        int widest = width(kColumns[c].title) + kTitlePadding;
        for (int r = 0; r < m_wndList.GetItemCount(); ++r)
            widest = std::max(widest, width(m_wndList.GetItemText(r, c)));
        m_wndList.SetColumnWidth(c, widest + kColumnPadding);
        others += widest + kColumnPadding;
    }
    if (old)
        dc.SelectObject(old);
    CRect client;
    m_wndList.GetClientRect(&client);
    m_wndList.SetColumnWidth(kSearchingColumnCount - 1, client.Width() - others - kLastColumnGap);
}

// Brings the choice in line with the list's selection and returns whether a controller is chosen
// afterwards. The item is the row the notification was about, or -1 for a click outside the rows.
bool CSearchingDlg::SelectionStep(int item) {
    const UINT selected = m_wndList.GetSelectedCount();
    if (selected == 0) {
        Trace("No selection");
        ClearSelection();
        return false;
    }
    // With several rows selected no single one can be taken, so the earlier choice stands, if
    // there is one.
    if (selected > 1)
        return m_dwSelectedXID != 0;
    // A click on the empty part of the list drops the choice, even if a row is still counted as
    // selected.
    if (item < 0) {
        ClearSelection();
        return false;
    }
    // A notification about a row that is not the selected one (it was just deselected) speaks for the
    // selected row.
    if (!(m_wndList.GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED))
        item = m_wndList.GetNextItem(-1, LVNI_SELECTED);
    CString text = m_wndList.GetItemText(item, kSearchingXidColumn);
    text.Trim();
    // A double holds each 32-bit value exactly, so going through atof loses no digits of an xid.
    // Text that is no number gives 0.
    const double number = std::atof(text);
    const DWORD xid = WholeIfFits<DWORD>(number, WHOLE_TRUNCATE).value_or(0);
    CNC_PROFILE profile;
    // The row may be older than the connector's list. The choice is accepted only if the connector
    // still knows the xid, and the profile comes from there rather than from the cells.
    if (m_connector->GetDeviceInfo(xid, &profile)) {
        m_dwSelectedXID = xid;
        m_selectedProfile = profile;
        GetDlgItem(IDOK)->EnableWindow(TRUE);
        return true;
    }
    ClearSelection();
    return false;
}

void CSearchingDlg::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
    SelectionStep(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem);
    *pResult = 0;
}

void CSearchingDlg::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    const NMLISTVIEW* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // Only a change of the selection is a selection step; the rows' text changes come every refresh.
    if (!m_bPlacingChoice && (nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED))
        SelectionStep(nm->iItem);
    *pResult = 0;
}

void CSearchingDlg::OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (SelectionStep(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem)) {
        Finish();
        EndDialog(IDOK);
    }
}

void CSearchingDlg::Finish() {
    // The timer and the connector stop before the rows are emptied; in the other order a refresh
    // could fill the list again.
    KillTimer(kRefreshTimer);
    m_connector->Stop();
    if (m_wndList.GetSafeHwnd())
        m_wndList.DeleteAllItems();
}

void CSearchingDlg::OnOK() {
    // The default button is disabled while no controller is chosen; Enter then does nothing.
    CWnd* select = GetDlgItem(IDOK);
    if (select && !select->IsWindowEnabled())
        return;
    // The copies are taken before Finish because emptying the list can send selection changes to
    // SelectionStep, which clears both members when no row is selected.
    const DWORD xid = m_dwSelectedXID;
    const CNC_PROFILE profile = m_selectedProfile;
    Finish();
    m_dwSelectedXID = xid; // deleting the rows must not clear the choice
    m_selectedProfile = profile;
    EndDialog(IDOK);
}

void CSearchingDlg::OnCancel() {
    Finish();
    // After a cancel the xid is 0 and the profile all zeros, even if a row had been chosen.
    ClearSelection();
    EndDialog(IDCANCEL);
}

void CSearchingDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kRefreshTimer)
        RefreshRows();
    else
        CDialogEx::OnTimer(nIDEvent);
}

LRESULT CSearchingDlg::OnCncNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam == CNC_NOTIFY_TEXT) {
        FreePostedText(lParam); // the window owns the text; this dialog has no use for it
        return 0;
    }
    if (const char* text = NotifyTraceText(wParam))
        Trace(text);
    // Refreshes at once instead of waiting for the next timer tick.
    if (wParam == CNC_NOTIFY_DEVICE_LIST)
        RefreshRows();
    return 0;
}

void CSearchingDlg::OnSize(UINT nType, int cx, int cy) {
    CDialogEx::OnSize(nType, cx, cy);
    // A minimized window has no useful client area to lay out; the size message sent on restoring
    // places the controls. A size message that comes before OnInitDialog has anchored anything
    // finds no entries and moves nothing.
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

void CSearchingDlg::OnDestroy() {
    KillTimer(kRefreshTimer);
    // Covers a window destroyed without passing through Finish. The connector must stop before the
    // queue is emptied below, or it could post another text afterwards that nobody would free.
    if (m_connector->IsRunning())
        m_connector->Stop();
    // Texts posted before the connector forgot this window belong to it.
    MSG msg;
    // Takes out the pending notifications of this window while its handle is still valid. Only the
    // text notifications carry a heap block; the others are simply dropped.
    while (::PeekMessage(&msg, m_hWnd, UM_CNC_NOTIFY, UM_CNC_NOTIFY, PM_REMOVE))
        if (msg.wParam == CNC_NOTIFY_TEXT)
            FreePostedText(msg.lParam);
    CDialogEx::OnDestroy();
}
