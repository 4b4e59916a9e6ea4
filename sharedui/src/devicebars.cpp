// The device tool bar and its device-choice dialog, the dialog bar base, the space-cut tool bar and the
// tree control with editable labels.
#include "devicebars.h"
#include "decimalword.h"
#include "devicelistfile.h"
#include "savereport.h"
#include "machinepageresources.h"
#include "machinepages.h"
#include "ownstrings.h"
#include "textbarres.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY;
// For a drop-down combo box the height given to Create and SetWindowPos covers the opened list as
// well, so kDropHeight sets how far the list can unfold, not how tall the closed box looks.
constexpr int kDeviceBoxWidth = 320, kPortBoxWidth = 96, kDropHeight = 240;
constexpr int kLengthEditWidth = 80, kLengthEditHeight = 16;

// Asking for the path also has GetAllDeviceFileName prepare an empty list for a missing file, so
// the callers below can go straight on to reading.
CString DeviceFile() {
    CString file;
    GetAllDeviceFileName(file);
    return file;
}

// The bar's list and edit font: the system's icon title font, else "MS Sans Serif" of height -8.
void CreateInterfaceFont(CFont& font) {
    LOGFONT lf{};
    if (SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0) && font.CreateFontIndirect(&lf))
        return;
    font.CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
}

// Puts a control on the tool bar's separator at index, as wide as the control.
void PlaceOnSeparator(CToolBar& bar, int index, CWnd& control, int width, int height, bool centre) {
    // For a separator the last argument is its width in pixels, not an image index. It has to be
    // set before GetItemRect, so that the rectangle read back already has the room made for the
    // control.
    bar.SetButtonInfo(index, (UINT)control.GetDlgCtrlID(), TBBS_SEPARATOR, width);
    CRect r;
    bar.GetItemRect(index, &r);
    // Centring suits controls whose height is the visible one: in an item 22 high, an edit of 16
    // starts 3 below its top. A combo box passes its drop height of 240, which would give (22 -
    // 240) / 2 = -109, so it is placed at the top instead.
    const int top = centre ? r.top + (r.Height() - height) / 2 : r.top;
    control.SetWindowPos(nullptr, r.left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

CString ComboText(const CComboBox& box) {
    CString text;
    box.GetWindowText(text);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// CTBarDeviceSet

IMPLEMENT_DYNAMIC(CTBarDeviceSet, CToolBar)

BEGIN_MESSAGE_MAP(CTBarDeviceSet, CToolBar)
ON_WM_CREATE()
ON_COMMAND(ID_DEVICE_CHOICE, &CTBarDeviceSet::OnDeviceChoice)
ON_UPDATE_COMMAND_UI(ID_DEVICE_CHOICE, &CTBarDeviceSet::OnUpdateDeviceChoice)
ON_CBN_SELCHANGE(IDC_DEVICE_LIST, &CTBarDeviceSet::OnSelchangeDevice)
ON_CBN_SELCHANGE(IDC_PORT_LIST, &CTBarDeviceSet::OnSelchangePort)
END_MESSAGE_MAP()

CTBarDeviceSet::CTBarDeviceSet() {
    sharedui::RegisterMachinePageResources();
}

// Runs inside CreateEx, so both boxes exist by the time CreateOwn places them. Returning -1 makes
// the window creation fail, which CreateOwn then reports as 0.
int CTBarDeviceSet::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Without CBS_SORT the rows stay in the order they are added: the machines in slot order, the
    // ports in the order of SetInitPort.
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
    if (!m_cmbDevice.Create(list, CRect(0, 0, kDeviceBoxWidth, kDropHeight), this, IDC_DEVICE_LIST) ||
        !m_cmbPort.Create(list, CRect(0, 0, kPortBoxWidth, kDropHeight), this, IDC_PORT_LIST))
        return -1;
    return 0;
}

// Builds the bar in a fixed order: window and boxes, then the buttons, then the boxes on
// separators 1 and 4, which exist only once the tool bar resource is loaded. The contents come
// last, since SetInitData works on the created boxes. Returns 1, or 0 when the window or the
// resource fails.
int CTBarDeviceSet::CreateOwn(CFrameWnd* pFrame) {
    if (!CreateEx(pFrame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), DEVICE_BAR_ID) ||
        !LoadToolBar(IDR_DEVICE_BAR))
        return 0;
    PlaceOnSeparator(*this, 1, m_cmbDevice, kDeviceBoxWidth, kDropHeight, false);
    PlaceOnSeparator(*this, 4, m_cmbPort, kPortBoxWidth, kDropHeight, false);
    if (!m_font.GetSafeHandle())
        CreateInterfaceFont(m_font);
    m_cmbDevice.SetFont(&m_font);
    m_cmbPort.SetFont(&m_font);
    // Makes the bar the receiver of its own button commands, so that ID_DEVICE_CHOICE reaches the
    // message map of this class.
    GetToolBarCtrl().SetOwner(this);
    SetInitData();
    return 1;
}

// Reads the slot's record first and the two data blocks second. The kind is 0 from the start and
// is set only when everything was read, so a failure never leaves the previous machine's kind
// behind. The record may already be filled when FALSE is returned; callers use it only after TRUE.
BOOL CTBarDeviceSet::ReadMachine(int id, tagNEWDEVICEPARA& record) {
    m_nDeviceKind = 0;
    if (!m_pBlock1 || !m_pBlock2)
        return FALSE;
    const CString file = DeviceFile();
    // GetNewDevicePara is not told how large the buffers are, so the stored lengths are compared
    // with them before it copies anything.
    if (!GetNewDeviceSet(file, record, id) || record.nData1Length > m_nBlock1Size ||
        record.nData2Length > m_nBlock2Size || !GetNewDevicePara(file, id, record, m_pBlock1, m_pBlock2))
        return FALSE;
    m_nDeviceKind = record.nKind;
    return TRUE;
}

// The chosen port item is kept in the first byte of block 2, so this must run after ReadMachine,
// which overwrites the whole block with the stored data. Without a buffer nothing happens.
void CTBarDeviceSet::SetChosenPort(int item) {
    if (m_pBlock2 && m_nBlock2Size > 0)
        *(uint8_t*)m_pBlock2 = (uint8_t)item;
}

// Rebuilds the bar from the file: the user's machines go into the device box, the active one is
// selected and read into the two blocks, and the port box follows from its record. Used at
// creation and again after the choice dialog, which may have changed the list.
void CTBarDeviceSet::SetInitData() {
    const CString file = DeviceFile();
    m_cmbDevice.ResetContent();
    CStringArray names;
    CWordArray ids;
    GetUserDeviceName(file, names, ids, m_nMachineType);
    // AddString returns the row's index, which ties the slot id to its name; later lookups go by
    // this id and not by the row number.
    for (int i = 0; i < names.GetSize(); ++i)
        m_cmbDevice.SetItemData(m_cmbDevice.AddString(names[i]), ids[i]);

    tagNEWDEVICEPARA record{};
    int id = GetActiveNewDevice(file, record, m_nMachineType);
    int index = -1;
    for (int i = 0; i < m_cmbDevice.GetCount(); ++i)
        if (id >= 0 && (int)m_cmbDevice.GetItemData(i) == id)
            index = i;
    // The active machine need not be in the user's list. With active id 7 and listed ids 2 and 5
    // no row matches, so row 0 is taken and id 2 is stored as the active one. With an empty list
    // the id stays as it was and no row is selected.
    if (index < 0 && m_cmbDevice.GetCount() > 0) {
        index = 0;
        id = (int)m_cmbDevice.GetItemData(0);
        SetActiveNewDeviceID(file, id, m_nMachineType);
    }
    m_cmbDevice.SetCurSel(index);

    // Here -1 stands for no readable machine; the port box then gets the default ports, and
    // OnSelchangePort writes nothing to the file.
    m_nDeviceId = id >= 0 && ReadMachine(id, record) ? id : -1;
    if (m_nDeviceId < 0)
        SetInitPort(DEVICE_PORTS_DEFAULT, DEVICE_PORT_ITEM_DEFAULT);
    else
        SetInitPort(record.nPorts, record.nPortItem);
}

// Turns the bits of ports into rows, each carrying a fixed item number: 0x01 gives items 0 to 3,
// 0x02 gives 4 and 5, 0x08 gives 6 and 0x04 gives 7. So ports 0x05 shows five rows with items 0,
// 1, 2, 3 and 7. The item number is what is stored, so the numbering must not change with the rows
// shown.
void CTBarDeviceSet::SetInitPort(int ports, int chosenItem) {
    m_cmbPort.ResetContent();
    auto add = [this](UINT family, int number, int item) {
        CString base, text;
        base.LoadString(family);
        text.Format("%s%d", (LPCTSTR)base, number);
        m_cmbPort.SetItemData(m_cmbPort.AddString(text), item);
    };
    if (ports & 0x01)
        for (int i = 0; i < 4; ++i)
            add(IDS_PORT_FAMILY1, i + 1, i);
    if (ports & 0x02)
        for (int i = 0; i < 2; ++i)
            add(IDS_PORT_FAMILY2, i + 1, 4 + i);
    // Bit 0x08 is handled before 0x04, which keeps the rows in rising item order, 6 before 7.
    if (ports & 0x08) {
        CString text;
        text.LoadString(IDS_PORT_FAMILY4);
        m_cmbPort.SetItemData(m_cmbPort.AddString(text), 6);
    }
    if (ports & 0x04) {
        CString text;
        text.LoadString(IDS_PORT_FAMILY3);
        m_cmbPort.SetItemData(m_cmbPort.AddString(text), 7);
    }
    // Searched by item number because the row depends on the bits: with ports 0x02 alone, item 4
    // is row 0. When no row carries the item, the box stays without a selection.
    for (int i = 0; i < m_cmbPort.GetCount(); ++i)
        if ((int)m_cmbPort.GetItemData(i) == chosenItem) {
            m_cmbPort.SetCurSel(i);
            break;
        }
    SetChosenPort(chosenItem);
}

void CTBarDeviceSet::OnSelchangeDevice() {
    const int index = m_cmbDevice.GetCurSel();
    if (index < 0)
        return;
    const int id = (int)m_cmbDevice.GetItemData(index);
    // The choice is stored before the machine is read, so the id remains the active one in the
    // file even if ReadMachine fails and the bar falls back to the default ports.
    SetActiveNewDeviceID(DeviceFile(), id, m_nMachineType);
    tagNEWDEVICEPARA record{};
    m_nDeviceId = ReadMachine(id, record) ? id : -1;
    if (m_nDeviceId < 0)
        SetInitPort(DEVICE_PORTS_DEFAULT, DEVICE_PORT_ITEM_DEFAULT);
    else
        SetInitPort(record.nPorts, record.nPortItem);
}

void CTBarDeviceSet::OnSelchangePort() {
    const int index = m_cmbPort.GetCurSel();
    if (index < 0)
        return;
    const int item = (int)m_cmbPort.GetItemData(index);
    if (m_nDeviceId >= 0) {
        const CString file = DeviceFile();
        tagNEWDEVICEPARA record{};
        // The record is read afresh and only its port item replaced, so that the other fields go
        // back as the file holds them now. The copy in block 2 is set below whether or not the
        // file could be written.
        if (GetNewDeviceSet(file, record, m_nDeviceId)) {
            record.nPortItem = item;
            if (!ResetNewDeviceSet(file, record, m_nDeviceId))
                ReportSaveFailed(file);
        }
    }
    SetChosenPort(item);
}

void CTBarDeviceSet::OnDeviceChoice() {
    CDlgDeviceChoice dlg(m_nMachineType, this);
    // The dialog writes its changes to the file as they are made, so its result does not matter:
    // the bar is filled again however it was closed.
    dlg.DoModal();
    SetInitData();
}

void CTBarDeviceSet::OnUpdateDeviceChoice(CCmdUI* pCmdUI) {
    // MFC disables a button whose command has neither a handler nor an update handler on the route
    // it asks; this one keeps the button usable without regard to the frame.
    pCmdUI->Enable(TRUE);
}

// ---------------------------------------------------------------------------------------------------------
// CDlgDeviceChoice

BEGIN_MESSAGE_MAP(CDlgDeviceChoice, CDialog)
ON_CBN_SELCHANGE(1252, &CDlgDeviceChoice::OnSelchangeManufacturer)
ON_CBN_SELCHANGE(1253, &CDlgDeviceChoice::OnSelchangeDevice)
ON_CBN_EDITCHANGE(1252, &CDlgDeviceChoice::OnEditchange)
ON_CBN_EDITCHANGE(1253, &CDlgDeviceChoice::OnEditchange)
ON_LBN_SELCHANGE(1254, &CDlgDeviceChoice::OnSelchangeUser)
ON_LBN_DBLCLK(1254, &CDlgDeviceChoice::OnDrop)
ON_BN_CLICKED(1255, &CDlgDeviceChoice::OnTake)
ON_BN_CLICKED(1256, &CDlgDeviceChoice::OnNew)
ON_BN_CLICKED(1257, &CDlgDeviceChoice::OnDrop)
ON_BN_CLICKED(1258, &CDlgDeviceChoice::OnEdit)
END_MESSAGE_MAP()

CDlgDeviceChoice::CDlgDeviceChoice(int kindMask, CWnd* pParent)
    : CDialog(IDD_DEVICE_CHOICE, pParent), m_nMachineType(kindMask) {
    sharedui::RegisterMachinePageResources();
}

void CDlgDeviceChoice::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1252, m_cmbManufacturer);
    DDX_Control(pDX, 1253, m_cmbDevice);
    DDX_Control(pDX, 1254, m_lstUser);
}

BOOL CDlgDeviceChoice::OnInitDialog() {
    CDialog::OnInitDialog();
    // Comes after the base call, whose data exchange attaches the three controls. The two -1 ask
    // for the active machine and no selected row in the user's list.
    FillChoices(-1, -1);
    return TRUE;
}

// Reads all three lists again and selects by id. chosenId is the machine to show in the two boxes;
// when it is negative or its slot cannot be read, the active machine is shown. userId is the row
// to select in the user's list, negative for none.
void CDlgDeviceChoice::FillChoices(int chosenId, int userId) {
    const CString file = DeviceFile();
    m_cmbManufacturer.ResetContent();
    m_lstUser.ResetContent();
    m_cmbDevice.ResetContent();
    CStringArray makers;
    GetAllNewManufactureName(file, makers, m_nMachineType);
    for (int i = 0; i < makers.GetSize(); ++i)
        m_cmbManufacturer.AddString(makers[i]);
    CStringArray names;
    CWordArray ids;
    GetUserDeviceName(file, names, ids, m_nMachineType);
    for (int i = 0; i < names.GetSize(); ++i) {
        const int at = m_lstUser.AddString(names[i]);
        m_lstUser.SetItemData(at, ids[i]);
        if (userId >= 0 && ids[i] == userId)
            m_lstUser.SetCurSel(at);
    }

    m_nChosenId = -1;
    tagNEWDEVICEPARA record{};
    int active = GetActiveNewDevice(file, record, m_nMachineType);
    tagNEWDEVICEPARA kept{};
    if (chosenId >= 0 && GetNewDeviceSet(file, kept, chosenId)) {
        active = chosenId;
        record = kept;
    }
    std::vector<char> block1(DEVICE_BLOCK1_MAX), block2(DEVICE_BLOCK2_MAX);
    // Both lengths are held against the buffers before the blocks are read. If this or the reading
    // fails, m_nChosenId stays -1, which keeps the take button off and makes EditMachine return at
    // once.
    if (active >= 0 && record.nData1Length <= DEVICE_BLOCK1_MAX && record.nData2Length <= DEVICE_BLOCK2_MAX &&
        GetNewDevicePara(file, active, record, block1.data(), block2.data())) {
        // The manufacturer's name is stored in block 1 and not in the record, which is why the
        // blocks are read merely to select a row. The device box can be filled only after the
        // maker is known.
        const CString maker = GetManufactureName(record.nKind, block1.data());
        const int index = m_cmbManufacturer.FindStringExact(-1, maker);
        if (index >= 0) {
            m_cmbManufacturer.SetCurSel(index);
            FillDevices(maker);
            for (int i = 0; i < m_cmbDevice.GetCount(); ++i)
                if ((int)m_cmbDevice.GetItemData(i) == active)
                    m_cmbDevice.SetCurSel(i);
        }
        m_nChosenId = active;
    }
    UpdateButtons();
}

void CDlgDeviceChoice::FillDevices(const CString& manufacturer) {
    m_cmbDevice.ResetContent();
    CStringArray names;
    CWordArray ids;
    GetAllNewDeviceName(DeviceFile(), manufacturer, names, ids, m_nMachineType);
    for (int i = 0; i < names.GetSize(); ++i)
        m_cmbDevice.SetItemData(m_cmbDevice.AddString(names[i]), ids[i]);
}

// Sets the buttons from the current state of the controls, so every handler that changes a list, a
// selection or the typed text has to end here. A machine can be taken only once: its id is looked
// for in the user's list, as two machines may share a name.
void CDlgDeviceChoice::UpdateButtons() {
    bool inList = false;
    for (int i = 0; i < m_lstUser.GetCount(); ++i)
        if ((int)m_lstUser.GetItemData(i) == m_nChosenId)
            inList = true;
    GetDlgItem(1255)->EnableWindow(m_nChosenId >= 0 && !inList);
    GetDlgItem(1257)->EnableWindow(m_lstUser.GetCurSel() >= 0);
    // True as soon as one of the two texts is not a row of its box, for instance a listed maker
    // with a device name typed by hand.
    const bool newName = m_cmbManufacturer.FindStringExact(-1, ComboText(m_cmbManufacturer)) < 0 ||
                         m_cmbDevice.FindStringExact(-1, ComboText(m_cmbDevice)) < 0;
    GetDlgItem(1256)->EnableWindow(newName);
    GetDlgItem(1258)->EnableWindow(TRUE);
}

void CDlgDeviceChoice::OnSelchangeManufacturer() {
    const int index = m_cmbManufacturer.GetCurSel();
    if (index < 0)
        return;
    CString maker;
    m_cmbManufacturer.GetLBText(index, maker);
    // While CBN_SELCHANGE is handled, the edit field of a combo box may still show the former
    // text. UpdateButtons compares that text, so it is set here first.
    m_cmbManufacturer.SetWindowText(maker);
    FillDevices(maker);
    if (m_cmbDevice.GetCount() > 0) {
        m_cmbDevice.SetCurSel(0);
        m_nChosenId = (int)m_cmbDevice.GetItemData(0);
    }
    UpdateButtons();
}

void CDlgDeviceChoice::OnSelchangeDevice() {
    const int index = m_cmbDevice.GetCurSel();
    if (index >= 0)
        m_nChosenId = (int)m_cmbDevice.GetItemData(index);
    UpdateButtons();
}

void CDlgDeviceChoice::OnEditchange() {
    // Typing changes the buttons only. m_nChosenId stays with the machine last selected, and
    // EditMachine relies on that when it takes the names from the boxes.
    UpdateButtons();
}

void CDlgDeviceChoice::OnSelchangeUser() {
    UpdateButtons();
}

BOOL CDlgDeviceChoice::PreTranslateMessage(MSG* pMsg) {
    // Return in one of the combo boxes would otherwise press the dialog's default button. In the
    // maker box it completes the typed text instead; in the device box it is swallowed.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        auto within = [pMsg](const CWnd& box) {
            // The key message goes to the edit field inside the combo box, so the children of the
            // box have to be tested too.
            return box.m_hWnd && (pMsg->hwnd == box.m_hWnd || ::IsChild(box.m_hWnd, pMsg->hwnd));
        };
        if (within(m_cmbManufacturer)) {
            // FindString compares beginnings without regard to case, so a typed "ab" selects the
            // first maker starting with those letters.
            const int index = m_cmbManufacturer.FindString(-1, ComboText(m_cmbManufacturer));
            if (index >= 0) {
                m_cmbManufacturer.SetCurSel(index);
                // SetCurSel sends no notification, so the handler is called directly to fill the
                // device box.
                OnSelchangeManufacturer();
            }
            return TRUE;
        }
        if (within(m_cmbDevice))
            return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgDeviceChoice::OnTake() {
    if (m_nChosenId < 0)
        return;
    const CString file = DeviceFile();
    tagNEWDEVICEPARA record{};
    if (!GetNewDeviceSet(file, record, m_nChosenId))
        return;
    // The user's list is just this mark in the slot's record: GetUserDeviceName lists the machines
    // where it is 1. It is written first, and the row is added only if that succeeded, so that
    // list and file agree.
    record.nUserList = 1;
    if (!ResetNewDeviceSet(file, record, m_nChosenId)) {
        ReportSaveFailed(file);
        return;
    }
    CString name;
    m_cmbDevice.GetWindowText(name);
    const int index = m_cmbDevice.GetCurSel();
    // The selected row's own text is preferred to the edit field, which may have been typed over
    // since.
    if (index >= 0)
        m_cmbDevice.GetLBText(index, name);
    m_lstUser.SetItemData(m_lstUser.AddString(name), m_nChosenId);
    SetActiveNewDeviceID(file, m_nChosenId, m_nMachineType);
    UpdateButtons();
}

// Clears the mark only; the machine keeps its slot and data and can be taken again. The active id
// is left alone: if it was this machine, SetInitData of the bar picks another after the dialog
// closes.
void CDlgDeviceChoice::OnDrop() {
    const int index = m_lstUser.GetCurSel();
    if (index < 0)
        return;
    const int id = (int)m_lstUser.GetItemData(index);
    const CString file = DeviceFile();
    tagNEWDEVICEPARA record{};
    if (GetNewDeviceSet(file, record, id)) {
        record.nUserList = 0;
        if (!ResetNewDeviceSet(file, record, id)) {
            ReportSaveFailed(file);
            return;
        }
    }
    m_lstUser.DeleteString(index);
    UpdateButtons();
}

void CDlgDeviceChoice::OnEdit() {
    // A selected row of the user's list takes precedence over the machine in the boxes. With
    // neither, the id is -1 and EditMachine does nothing.
    const int index = m_lstUser.GetCurSel();
    EditMachine(index >= 0 ? (int)m_lstUser.GetItemData(index) : m_nChosenId, false);
}

void CDlgDeviceChoice::OnNew() {
    EditMachine(m_nChosenId, true);
}

// Loads a machine into the property sheet, lets the user edit it and stores it, either over its
// slot or, with asNew, as a further machine with an id of its own. Nothing is written before the
// sheet is closed with OK; cancelling leaves both file and lists as they are.
void CDlgDeviceChoice::EditMachine(int id, bool asNew) {
    if (id < 0)
        return;
    const CString file = DeviceFile();
    tagNEWDEVICEPARA record{};
    if (!GetNewDeviceSet(file, record, id))
        return;
    const tagNEWDEVICEPARA listed = record; // the machine edited, as it was when the sheet opened
    CString caption;
    caption.LoadString(IDS_MACHINE_SHEET);
    CSheetCfgMachine sheet(caption, this);
    if (!sheet.LoadMachine(file, id))
        return;
    // Taken before the sheet opens, so that the message about a vanished machine names it as the
    // user knew it.
    const CString name = GetDeviceName(record.nKind, record.nKind == 1 ? (const char*)&sheet.m_machine
                                                                       : (const char*)&sheet.m_device);
    // The pages of a two-dimensional machine; the device and speed records of other kinds are carried.
    CPageSlctPort port;
    CPageComSet comm;
    CPageSet2DSize size;
    CPageSet2DCor orientation;
    CPageSetCompensive compensation;
    CPageSet2DCommand command;
    port.SetInitData(record.nPorts);
    comm.SetLastData(sheet.m_comm);
    size.SetInitData(sheet.m_machine);
    orientation.SetInitData(sheet.m_machine);
    compensation.SetInitData(sheet.m_machine);
    command.SetInitData(sheet.m_machine);
    sheet.m_nTypeValue = record.nKind;
    sheet.m_nPortFlags = record.nPorts;
    sheet.AddPage(&port);
    // The communication page is not added here but handed to the sheet as its extra page. Like the
    // others it is a local object, so it must live until its data is fetched after DoModal.
    sheet.m_pExtraPage = &comm;
    sheet.AddPage(&size);
    sheet.AddPage(&orientation);
    sheet.AddPage(&compensation);
    sheet.AddPage(&command);
    if (sheet.DoModal() != IDOK)
        return;

    // The boxes describe the machine m_nChosenId, while the one edited may come from the user's
    // list. With 3 in the boxes and row id 7 edited, the names in the boxes belong to another
    // machine.
    const bool isChosen = id == m_nChosenId;
    if (record.nKind == 1) {
        if (!asNew && isChosen) {
            const CString maker = ComboText(m_cmbManufacturer).Left(DEVICE_MANUFACTURER_MAX);
            const CString device = ComboText(m_cmbDevice).Left(DEVICE_NAME_MAX);
            // Both fields are cleared first, so that a shorter name leaves no tail of the longer
            // one before it.
            std::memset(sheet.m_machine.szManufacturer, 0, sizeof sheet.m_machine.szManufacturer);
            std::memset(sheet.m_machine.szDeviceName, 0, sizeof sheet.m_machine.szDeviceName);
            std::memcpy(sheet.m_machine.szManufacturer, (LPCTSTR)maker, maker.GetLength());
            std::memcpy(sheet.m_machine.szDeviceName, (LPCTSTR)device, device.GetLength());
        }
        size.GetLastData(sheet.m_machine);
        orientation.GetLastData(sheet.m_machine);
        compensation.GetLastData(sheet.m_machine);
        command.GetLastData(sheet.m_machine);
        comm.GetLastData(sheet.m_comm);
    }
    record.nPorts = port.GetLastData();
    // The blocks have to match the kind, since the list file reads them back by it: machine and
    // communication data for kind 1, device and speed data for the others, which go back as they
    // were loaded.
    const void* block1 = record.nKind == 1 ? (const void*)&sheet.m_machine : (const void*)&sheet.m_device;
    const void* block2 = record.nKind == 1 ? (const void*)&sheet.m_comm : (const void*)&sheet.m_speed;
    // ChangeListedDevice compares listed with the slot as it is now and writes only if it is still
    // the same machine. It gives 1 for stored, 0 for a failed write and DEVICE_SLOT_CHANGED
    // otherwise. A new machine has no slot to compare, so 1 is set to pass by that case.
    const int changed = asNew ? 1 : ChangeListedDevice(file, id, listed, record, block1, block2);
    // AddNewDevice returns the slot number, and slot 0 is a valid one; only a negative result
    // means failure.
    const bool saved = asNew ? AddNewDevice(file, record, block1, block2) >= 0 : changed == 1;
    if (changed == DEVICE_SLOT_CHANGED) {
        // Another program removed or changed the machine while its sheet was open, or gave its place to
        // another machine: nothing is written over it, and the user is told which machine.
        sharedui::RegisterOwnStrings();
        CString told;
        told.Format(IDS_MACHINE_GONE, (LPCTSTR)name);
        AfxMessageBox(told, MB_ICONEXCLAMATION);
    } else if (!saved) {
        ReportSaveFailed(file);
    }
    // The lists are read again; the machine chosen in the boxes and the own-list row stay chosen by their
    // ids, never the active machine or the row at the same place in their stead.
    const int row = m_lstUser.GetCurSel();
    // The row's id is fetched while the arguments are evaluated, before FillChoices empties the
    // list it comes from.
    FillChoices(m_nChosenId, row >= 0 ? (int)m_lstUser.GetItemData(row) : -1);
}

// ---------------------------------------------------------------------------------------------------------
// CDlgDeviceSetBar

IMPLEMENT_DYNAMIC(CDlgDeviceSetBar, CDialogBar)

BEGIN_MESSAGE_MAP(CDlgDeviceSetBar, CDialogBar)
ON_UPDATE_COMMAND_UI(1229, &CDlgDeviceSetBar::OnUpdateButton)
ON_UPDATE_COMMAND_UI(1232, &CDlgDeviceSetBar::OnUpdateButton)
END_MESSAGE_MAP()

BOOL CDlgDeviceSetBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    if (!CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID))
        return FALSE;
    // Called once the window and the controls of its template exist, so Init may work on them. Its
    // result is not looked at.
    Init();
    return TRUE;
}

BOOL CDlgDeviceSetBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
    return Create(pParentWnd, (UINT)(UINT_PTR)lpszTemplateName, nStyle, nID);
}

int CDlgDeviceSetBar::Init() {
    return 1;
}

void CDlgDeviceSetBar::OnUpdateBttnEnable(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

void CDlgDeviceSetBar::OnUpdateButton(CCmdUI* pCmdUI) {
    OnUpdateBttnEnable(pCmdUI);
}

// ---------------------------------------------------------------------------------------------------------
// CTBarSpaceCutJoin

IMPLEMENT_DYNAMIC(CTBarSpaceCutJoin, CToolBar)

BEGIN_MESSAGE_MAP(CTBarSpaceCutJoin, CToolBar)
ON_WM_CREATE()
ON_COMMAND_RANGE(ID_SPACECUT_FIRST, ID_SPACECUT_LAST, &CTBarSpaceCutJoin::OnSubOperChange)
ON_UPDATE_COMMAND_UI_RANGE(ID_SPACECUT_FIRST, ID_SPACECUT_LAST, &CTBarSpaceCutJoin::OnUpdateSubOper)
ON_MESSAGE(WM_SPACECUT_SUBOPER, &CTBarSpaceCutJoin::OnWMGetSubOper)
END_MESSAGE_MAP()

CTBarSpaceCutJoin::CTBarSpaceCutJoin() {
    sharedui::RegisterMachinePageResources();
}

int CTBarSpaceCutJoin::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_editLength.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                             CRect(0, 0, kLengthEditWidth, kLengthEditHeight), this, IDC_SPACECUT_LENGTH))
        return -1;
    return 0;
}

BOOL CTBarSpaceCutJoin::CreateOwn(CFrameWnd* pFrame) {
    if (!CreateEx(pFrame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), SPACECUT_BAR_ID) ||
        !LoadToolBar(IDR_SPACECUT_BAR))
        return FALSE;
    // Separator 3 exists only after the tool bar resource is loaded, and the edit itself was made
    // in OnCreate during CreateEx.
    PlaceOnSeparator(*this, 3, m_editLength, kLengthEditWidth, kLengthEditHeight, true);
    if (!m_font.GetSafeHandle())
        CreateInterfaceFont(m_font);
    m_editLength.SetFont(&m_font);
    m_editLength.SetInitValue(m_fDistance);
    m_editLength.CreateSpin();
    GetToolBarCtrl().SetOwner(this);
    EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    CRect client;
    pFrame->GetClientRect(&client);
    // FloatControlBar expects screen coordinates, so the client area is converted first; the bar
    // floats at its top left corner and is then hidden until something shows it.
    pFrame->ClientToScreen(&client);
    pFrame->FloatControlBar(this, client.TopLeft());
    pFrame->ShowControlBar(this, FALSE, FALSE);
    return TRUE;
}

void CTBarSpaceCutJoin::OnSubOperChange(UINT nID) {
    // SendMessage returns only after the main window has handled the change, and m_nSubOper is set
    // after that. A handler that asks back with WM_SPACECUT_SUBOPER meanwhile still gets the
    // former operation.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_SPACECUT_CHANGE, 0, 0);
    m_nSubOper = nID;
}

void CTBarSpaceCutJoin::OnUpdateSubOper(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(pCmdUI->m_nID == m_nSubOper);
}

// Answers through the pointers in the message: wParam to an int for the operation, lParam to a
// double for the spacing. Either may be null and is then skipped. The pointers are used directly,
// so the sender must be in the same process.
LRESULT CTBarSpaceCutJoin::OnWMGetSubOper(WPARAM wParam, LPARAM lParam) {
    if (m_editLength.m_hWnd)
        m_fDistance = m_editLength.GetLastValue();
    int* subOper = (int*)wParam;
    if (subOper) {
        // The codes do not follow the button order: the first button gives 3, the second 1 and the
        // third 2. With another value in m_nSubOper the caller's variable stays untouched, so it
        // should be set beforehand.
        if (m_nSubOper == ID_SPACECUT_FIRST)
            *subOper = 3;
        else if (m_nSubOper == ID_SPACECUT_FIRST + 1)
            *subOper = 1;
        else if (m_nSubOper == ID_SPACECUT_FIRST + 2)
            *subOper = 2;
    }
    if (double* distance = (double*)lParam) {
        // A spacing below the minimum is replaced by the default, not raised to the minimum. The
        // edit field keeps what was typed.
        const double typed = DecimalValue(m_fDistance); // the spacing as typed
        *distance = typed < SPACECUT_MIN_DISTANCE ? SPACECUT_DEFAULT_DISTANCE : typed;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// CTreeCtrlEdit

IMPLEMENT_DYNAMIC(CTreeCtrlEdit, CTreeCtrl)

BEGIN_MESSAGE_MAP(CTreeCtrlEdit, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CTreeCtrlEdit::OnEndLabelEdit)
END_MESSAGE_MAP()

void CTreeCtrlEdit::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    // The new text is set by hand, and the result 0 tells the control not to store it a second
    // time.
    const NMTVDISPINFO* info = (const NMTVDISPINFO*)pNMHDR;
    // A cancelled edit brings no text and leaves the label.
    if (info->item.pszText)
        SetItemText(info->item.hItem, info->item.pszText);
    *pResult = 0;
}
