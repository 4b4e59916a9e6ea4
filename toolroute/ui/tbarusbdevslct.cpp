// The device selection tool bar.
#include "tbarusbdevslct.h"

#include "devselect.h"
#include "movectrlsheet.h"
#include "outdlgids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDevImages = 5; // device images, one per machine type 0 to 4
// Button i carries command ID_USBDEV_FIRST + i and stands for m_pDevList[i], so this range of ids
// limits how many entries can be shown.
constexpr int kMaxDevButtons = ID_USBDEV_LAST - ID_USBDEV_FIRST + 1; // 128
constexpr int kDisplayName = 12;                                     // bytes of a display name

// The display name of an entry, at most 12 bytes, never ending inside a two-byte character.
CString DisplayName(const tagUSBDEVREPORTPARA& entry) {
    // The scan stops at the first zero or after 12 bytes, so a name without a terminator in those
    // bytes is still read within bounds.
    int n = 0;
    while (n < kDisplayName && entry.szName[n])
        ++n;
    // Walks whole characters from the start, since a trail byte alone cannot be told from a
    // single-byte one. With 11 single-byte characters and a lead byte at index 11, n is 12, the
    // step of 2 would reach 13, and end stays 11.
    int end = 0;
    while (end < n) {
        const int step = IsDBCSLeadByte((BYTE)entry.szName[end]) ? 2 : 1;
        if (end + step > n)
            break; // a lead byte whose trail byte was cut away
        end += step;
    }
    return CString(entry.szName, end);
}

// An entry the selection filled in; one it never reached is all zeros.
bool EntryWritten(const tagUSBDEVREPORTPARA& entry) {
    return entry.szDevPath[0] != 0 || entry.szName[0] != 0 || entry.dwXID != 0;
}

// The length is bounded by the field, so an id that fills it without a terminating zero is read
// correctly.
CString SecondName(const tagUSBDEVREPORTPARA& entry) {
    return CString(entry.szDevID, (int)strnlen(entry.szDevID, sizeof entry.szDevID));
}

} // namespace

IMPLEMENT_DYNAMIC(CTBarUSBDevSlct, CToolBar)

BEGIN_MESSAGE_MAP(CTBarUSBDevSlct, CToolBar)
ON_WM_CREATE()
ON_COMMAND(ID_BTTN_USBDEV_ENUM, &CTBarUSBDevSlct::OnBttnUSBDevEnum)
ON_COMMAND(ID_BTTN_OPEN_DEVICE, &CTBarUSBDevSlct::OnBttnOpenDevice)
ON_COMMAND_RANGE(ID_USBDEV_FIRST, ID_USBDEV_LAST, &CTBarUSBDevSlct::OnCmdDevSelChange)
ON_UPDATE_COMMAND_UI(ID_BTTN_USBDEV_ENUM, &CTBarUSBDevSlct::OnUpdateBttnAlways)
ON_UPDATE_COMMAND_UI(ID_BTTN_OPEN_DEVICE, &CTBarUSBDevSlct::OnUpdateBttnAlways)
ON_UPDATE_COMMAND_UI_RANGE(ID_USBDEV_FIRST, ID_USBDEV_LAST, &CTBarUSBDevSlct::OnUpdateDevSel)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, &CTBarUSBDevSlct::OnNeedText)
ON_MESSAGE(WM_NET_CNC_FILE_CHANGE, &CTBarUSBDevSlct::OnNetCNCFileChange)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTBarUSBDevSlct::CTBarUSBDevSlct() {
    // The connection's network sessions report to the discovery object for the bar's whole life.
    m_USBCnnt.SetNetListenner(&m_NetServer.m_Connector);
}

// The panel pointer is cleared before DestroyWindow, because that call still runs this class's
// OnDestroy, which would otherwise delete the panel again. After an earlier OnDestroy the pointer
// is already null and the first block is skipped.
CTBarUSBDevSlct::~CTBarUSBDevSlct() {
    if (m_pMoveCtrlFrame) {
        if (m_pMoveCtrlFrame->GetSafeHwnd())
            m_pMoveCtrlFrame->DestroyWindow();
        delete m_pMoveCtrlFrame;
        m_pMoveCtrlFrame = nullptr;
    }
    FreeDevList();
    if (GetSafeHwnd())
        DestroyWindow();
    // Members are destroyed in reverse order of declaration, m_NetServer before m_USBCnnt, so the
    // connection is told to drop the connector while both still exist.
    m_USBCnnt.SetNetListenner(nullptr);
}

// Zeroing m_nDevCount makes the index checks in the tool tip, selection and name methods fail, so
// none of them reads the freed list. Calling this twice is harmless.
void CTBarUSBDevSlct::FreeDevList() {
    delete[] m_pDevList;
    m_pDevList = nullptr;
    m_nDevAlloc = 0;
    m_nDevCount = 0;
}

int CTBarUSBDevSlct::CreateBar(CFrameWnd* pFrame, UINT nIDResource) {
    const DWORD ctrlStyle = TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS; // 0x1900
    const DWORD barStyle = 0x40002834; // child, top with a bottom border, tool tips, fly-by, dynamic size
    if (!CreateEx(pFrame, ctrlStyle, barStyle, CRect(0, 0, 0, 0), 1000) || !LoadToolBar(nIDResource))
        return 0;
    return CreateSubWnd(pFrame);
}

int CTBarUSBDevSlct::CreateOwn(CFrameWnd* pFrame) {
    return CreateBar(pFrame, IDR_TBAR_USBDEV);
}
int CTBarUSBDevSlct::CreateDevList(CFrameWnd* pFrame) {
    return CreateBar(pFrame, IDR_TBAR_USBDEVLIST);
}

// A panel that already exists is kept and only repositioned and given the connection again. A
// missing title string counts as failure, before any window is made.
int CTBarUSBDevSlct::CreateSubWnd(CFrameWnd*) {
    if (!m_pMoveCtrlFrame) {
        CString title;
        title.LoadString(IDS_MOVECTRL_TITLE);
        auto* frame = new CMoveCtrlPropSheetFrame;
        if (title.IsEmpty() || !frame->Create(nullptr, title, 0x80C80000, CRect(0, 0, 0, 0), this)) {
            delete frame;
            return 0;
        }
        m_pMoveCtrlFrame = frame;
    }
    m_pMoveCtrlFrame->MoveToScreenBottom();
    m_pMoveCtrlFrame->SetActiveUSBCnnt(&m_USBCnnt);
    // AddBitmap appends the images behind those the tool bar resource loaded and returns the index
    // of the first, or -1 on failure. The device buttons count from that index.
    m_nImageBase = GetToolBarCtrl().AddBitmap(kDevImages, IDB_USBDEV_IMAGES);
    if (m_nImageBase < 0)
        return 0;
    // The control sends its notifications to its owner; with the bar as its own owner, button
    // commands reach this class's message map.
    GetToolBarCtrl().SetOwner(this);
    return 1;
}

int CTBarUSBDevSlct::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_USBCnnt.SetNotifyWnd(this);
    return 0;
}

// Rebuilds the device list and its buttons from the user's choice, then connects through
// OnCmdDevSelChange. The old list and buttons go even when the choice is cancelled; the connection
// is not closed in that case.
void CTBarUSBDevSlct::OnBttnUSBDevEnum() {
    const int n = EnumUSBDevNumbers();
    const int c = m_NetServer.GetCNCCount();
    FreeDevList();
    // The 16 spare entries leave room for controllers that answer during the selection: 2 network
    // controllers and 3 USB devices give 21 entries.
    m_nDevAlloc = c + n + 16;
    // The trailing parentheses zero the entries, which EntryWritten relies on to recognise those
    // never filled in.
    m_pDevList = new tagUSBDEVREPORTPARA[m_nDevAlloc]();
    const int chosen = EnumSlctUSBDevice(m_hWnd, &m_USBCnnt, &m_NetServer, m_pDevList, m_nDevAlloc);
    m_nSlctDev = chosen;
    CToolBarCtrl& ctrl = GetToolBarCtrl();
    // Runs from the last button down, because deleting one shifts the indexes of those after it.
    for (int i = ctrl.GetButtonCount() - 1; i >= 0; --i) {
        const UINT id = GetItemID(i);
        if (id >= ID_USBDEV_FIRST && id <= ID_USBDEV_LAST)
            ctrl.DeleteButton(i);
    }
    if (chosen < 0) {
        m_nSlctDev = -1;
        return;
    }
    // More controllers may have answered while the dialog was open: never more than were allocated. The
    // rows up to the chosen one were all listed by the selection, so a controller that left the network
    // after its last rows takes none of them, the chosen one least, away.
    int count = std::max(m_NetServer.GetCNCCount() + n, chosen + 1);
    if (count > m_nDevAlloc)
        count = m_nDevAlloc;
    if (count > kMaxDevButtons)
        count = kMaxDevButtons;
    // A controller that answered after the selection last listed its rows has no entry: it gets no
    // button, which would name no device and open nothing the user chose.
    while (count > chosen + 1 && !EntryWritten(m_pDevList[count - 1]))
        --count;
    // Example: one USB device, controllers grown from 1 to 3, chosen 1. The count starts at 4; if
    // entries 3 and 2 are blank it drops to 2, and the chosen entry keeps its button.
    m_nDevCount = count;
    for (int i = 0; i < count; ++i) {
        tagUSBDEVREPORTPARA& entry = m_pDevList[i];
        const CString name = DisplayName(entry);
        // The shortened name replaces the stored one, with zeros behind it, so later calls of
        // DisplayName give the button's text.
        std::memset(entry.szName, 0, sizeof entry.szName);
        std::memcpy(entry.szName, (LPCSTR)name, name.GetLength());
        const int type = entry.nMachineType;
        TBBUTTON button{};
        // Type 5 shares image 1 and other types outside 0 to 4 fall back to image 0. With a base
        // of 10, type 3 gives 13, type 5 gives 11 and type 9 gives 10.
        button.iBitmap = m_nImageBase + (type >= 0 && type < kDevImages ? type : type == 5 ? 1 : 0);
        button.idCommand = ID_USBDEV_FIRST + i;
        button.fsState = TBSTATE_ENABLED | (i == chosen ? TBSTATE_CHECKED : 0);
        button.fsStyle = TBSTYLE_CHECKGROUP | TBSTYLE_AUTOSIZE;
        button.iString = -1;
        ctrl.AddButtons(1, &button);
        SetButtonText(CommandToIndex(ID_USBDEV_FIRST + i), name);
    }
    if (CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, GetParent()))
        frame->RecalcLayout();
    m_bBusy = 0;
    // The selection was set to the chosen index above; without this reset OnCmdDevSelChange would
    // take the device as already selected and never open it.
    m_nSlctDev = -1;
    // An entry chosen beyond the button limit has no button and is not opened.
    if (chosen < count)
        OnCmdDevSelChange(ID_USBDEV_FIRST + chosen);
}

// Switches the connection to the device of the pressed button. While a switch runs, m_bBusy drops
// further selection commands and OnUpdateDevSel greys the buttons. Pressing the selected button
// again leaves the connection alone.
void CTBarUSBDevSlct::OnCmdDevSelChange(UINT nID) {
    const int index = (int)nID - ID_USBDEV_FIRST;
    if (m_bBusy || index < 0 || index >= m_nDevCount)
        return;
    m_bBusy = 1;
    if (index != m_nSlctDev) {
        // Set before the device is opened and kept if opening fails: the index tells which device
        // was chosen, not that it is connected.
        m_nSlctDev = index;
        const tagUSBDEVREPORTPARA& entry = m_pDevList[index];
        if (m_pMoveCtrlFrame && m_pMoveCtrlFrame->GetSafeHwnd()) {
            m_pMoveCtrlFrame->SetMachineNameType(DisplayName(entry), entry.nMachineType, entry.nPort);
            m_pMoveCtrlFrame->ShowWindow(SW_SHOW);
        }
        // The old device is closed before the new path is set, and the parameters are initialised
        // only once the new device has opened.
        m_USBCnnt.CloseUSBDevice();
        m_USBCnnt.SetNewDeviceName(entry.szDevPath, entry.dwXID);
        if (m_USBCnnt.OpenUSBDevice(this, 1))
            m_USBCnnt.InitDevPara();
    }
    m_bBusy = 0;
}

void CTBarUSBDevSlct::OnUpdateBttnAlways(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}
void CTBarUSBDevSlct::OnUpdateDevSel(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_bBusy);
}

void CTBarUSBDevSlct::OnBttnOpenDevice() {
    if (!m_pMoveCtrlFrame || !m_pMoveCtrlFrame->GetSafeHwnd())
        return;
    m_pMoveCtrlFrame->ShowWindow(m_pMoveCtrlFrame->IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

BOOL CTBarUSBDevSlct::OnNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    const int index = (int)pNMHDR->idFrom - ID_USBDEV_FIRST;
    // The message map sends tool tip requests for every id here; FALSE passes those that are not
    // for a listed device on to other handlers.
    if (index < 0 || index >= kMaxDevButtons || index >= m_nDevCount)
        return FALSE;
    const tagUSBDEVREPORTPARA& entry = m_pDevList[index];
    const CString type = GetUSBDeviceTypeName(entry.nMachineType, entry.nPort);
    CString text;
    if (entry.nMachineType != 0)
        text.Format("%s[%s]:%s (%d,%d)", (LPCSTR)DisplayName(entry), (LPCSTR)SecondName(entry), (LPCSTR)type,
                    entry.nSizeX, entry.nSizeY);
    else
        text.Format("%s[%s]:%s (%d,%d,%d)", (LPCSTR)DisplayName(entry), (LPCSTR)SecondName(entry),
                    (LPCSTR)type, entry.nSizeX, entry.nSizeY, entry.nSizeZ);
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
    // The text is copied into the notification's own buffer, cut to fit, because the local string
    // is gone when the tip is drawn.
    std::snprintf(tip->szText, sizeof tip->szText, "%s", (LPCSTR)text);
    tip->lpszText = tip->szText;
    *pResult = 0;
    return TRUE;
}

CString CTBarUSBDevSlct::GetActiveDeviceName() {
    if (m_nSlctDev < 0 || m_nSlctDev >= m_nDevCount)
        return CString();
    const tagUSBDEVREPORTPARA& entry = m_pDevList[m_nSlctDev];
    CString name;
    name.Format("%s[%s]", (LPCSTR)DisplayName(entry), (LPCSTR)SecondName(entry));
    return name;
}

int CTBarUSBDevSlct::GetActiveDeviceType() {
    if (m_nSlctDev < 0 || m_nSlctDev >= m_nDevCount)
        return -1;
    const int type = m_pDevList[m_nSlctDev].nMachineType;
    // The same folding of 5 into 1 as for the button images, so callers never see type 5.
    return type == 5 ? 1 : type;
}

int CTBarUSBDevSlct::TransDataSrcToDst(char* src, char* dst, int a, int b, int c) {
    if (!m_pMoveCtrlFrame)
        return 0;
    m_pMoveCtrlFrame->TransDataToDst(src, dst, a, b, c);
    return 1;
}

void CTBarUSBDevSlct::UpdateCNCList(int flag) {
    m_USBCnnt.UpdateCNCList(flag);
}

void CTBarUSBDevSlct::ShowFileList() {
    if (m_pMoveCtrlFrame)
        m_pMoveCtrlFrame->ShowNetFileList();
}

// Codes 3 and 12 differ from 1 only in the flag passed on; unlisted codes do nothing, yet are also
// answered with 1.
LRESULT CTBarUSBDevSlct::OnNetCNCFileChange(WPARAM wParam, LPARAM) {
    switch (wParam) {
    case 1:
        UpdateCNCList(0);
        break;
    case 3:
    case 12:
        UpdateCNCList(1);
        break;
    case 14:
        ShowFileList();
        break;
    default:
        break;
    }
    return 1;
}

void CTBarUSBDevSlct::OnDestroy() {
    CToolBar::OnDestroy();
    m_USBCnnt.DisConnectNetCNC();
    m_USBCnnt.CloseUSBDevice();
    m_USBCnnt.SetNotifyWnd(static_cast<HWND>(nullptr));
    m_NetServer.m_Connector.Stop();
    m_NetServer.Stop();
    // The panel was given a pointer to m_USBCnnt, so it goes while that member still exists.
    // Clearing the pointer keeps the destructor from deleting it again.
    if (m_pMoveCtrlFrame) {
        if (m_pMoveCtrlFrame->GetSafeHwnd())
            m_pMoveCtrlFrame->DestroyWindow();
        delete m_pMoveCtrlFrame;
        m_pMoveCtrlFrame = nullptr;
    }
}
