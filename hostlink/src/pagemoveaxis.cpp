/*
 * Lets the user move a machine's axes by hand from a property page, turning clicks, held keys and
 * typed coordinates into commands on the current USB connection. A move is either one fixed
 * distance or a continuous run that lasts as long as a mouse button or key is held.
 * PreTranslateMessage starts held moves and m_hold remembers them. EndJog has to run before the
 * connection, machine type, move mode or active page changes, because it stops the move on the
 * connection still in m_pUSBCnnt. In the other direction, a timer polls position and work state,
 * refreshes the coordinate fields and enables the buttons only while the machine is idle.
 */
#include "pagemoveaxis.h"

#include "devcommand.h"
#include "hostdialogs.h"
#include "hostlinkres.h"
#include "movectrlshared.h"

#include <cstring>

using namespace hostlink;

namespace {

// Ties one page button and one virtual key to the axis and direction bytes of a move command, so
// mouse and keyboard share SendMove. Direction does not mean the same on each axis: up is 1 for Y
// but 0 for Z.
struct MoveDirection {
    int button;
    UINT key;
    BYTE axis;
    BYTE direction;
};

// X left, X right, Y up, Y down, Z up, Z down.
constexpr MoveDirection kMoves[] = {
    {IDC_MOVE_XLEFT, VK_LEFT, 0, 0}, {IDC_MOVE_XRIGHT, VK_RIGHT, 0, 1}, {IDC_MOVE_YUP, VK_UP, 1, 1},
    {IDC_MOVE_YDOWN, VK_DOWN, 1, 0}, {IDC_MOVE_ZUP, VK_PRIOR, 2, 0},    {IDC_MOVE_ZDOWN, VK_NEXT, 2, 1},
};

// Gives a row of the static table, so the pointer stays valid. Callers also use nullptr as the
// test for "not a move button", which matters because the message map's button range includes the
// origin buttons.
const MoveDirection* MoveOfButton(int id) {
    for (const MoveDirection& move : kMoves)
        if (move.button == id)
            return &move;
    return nullptr;
}

const MoveDirection* MoveOfKey(UINT key) {
    for (const MoveDirection& move : kMoves)
        if (move.key == key)
            return &move;
    return nullptr;
}

// Shrinks each hint area on all sides, so the pointer must be clearly inside a button. A button
// spanning 10 to 40 reacts from 13 to 36, since PtInRect leaves out the right and bottom edges.
constexpr int kHintInset = 3;
// This value lies between WM_MOUSEMOVE and WM_MOUSEWHEEL, so the range test in PreTranslateMessage
// has to exclude it separately, like the other two double clicks.
constexpr UINT kMiddleDoubleClick = 0x0209;

// The high bit means the key is down; the low bit is only the toggle state and is masked off.
// GetKeyState reports the state as of the message being handled, so it fits the click or key press
// that led here.
bool KeyDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

// A type outside 0 to 5 gives an empty string. The name is more than a label: the page passes it
// to ReadMoveSpeed and WriteMoveSpeed, so changing a spelling changes what the speed is stored and
// looked up by.
CString GetMachineTypeName(int type) {
    static const char* const kNames[] = {"ENGRAVER", "LASER", "CUTTER", "PLAT", "SLOT", "POWER LASER"};
    return type >= 0 && type < 6 ? CString(kNames[type]) : CString();
}

int CPageMoveAxis::s_bMouseJog = 0;

IMPLEMENT_DYNAMIC(CPageMoveAxis, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageMoveAxis, CPropertyPage)
ON_BN_CLICKED(IDC_MOVE_BY_DIST, &CPageMoveAxis::OnMoveMode)
ON_BN_CLICKED(IDC_MOVE_CONTINUOUS, &CPageMoveAxis::OnMoveMode)
ON_BN_CLICKED(IDC_MOVE_HOME, &CPageMoveAxis::OnHome)
ON_BN_CLICKED(IDC_SET_XYORG, &CPageMoveAxis::OnSetXYOrg)
ON_BN_CLICKED(IDC_SET_ZORG, &CPageMoveAxis::OnSetZOrg)
ON_BN_CLICKED(IDC_COR_MODE, &CPageMoveAxis::OnCorMode)
ON_BN_CLICKED(IDC_LOAD_ORG, &CPageMoveAxis::OnLoadOrg)
ON_BN_CLICKED(IDC_SAVE_ORG, &CPageMoveAxis::OnSaveOrg)
ON_CBN_SELCHANGE(IDC_MOVE_DIST, &CPageMoveAxis::OnSelMoveDist)
ON_EN_KILLFOCUS(IDC_MOVE_SPEED, &CPageMoveAxis::OnKillFocusSpeed)
ON_CBN_SELCHANGE(IDC_ACTIVE_Z, &CPageMoveAxis::OnSelActiveZ)
ON_BN_CLICKED(IDC_ZAXIS_SET, &CPageMoveAxis::OnZAxisSet)
ON_BN_CLICKED(IDC_ORG_SHIFT, &CPageMoveAxis::OnOrgShift)
// After the buttons of their own: the range holds the origin buttons too.
ON_CONTROL_RANGE(BN_CLICKED, IDC_MOVE_YUP, IDC_MOVE_ZDOWN, &CPageMoveAxis::OnMoveButton)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CPageMoveAxis::OnDeltaposUnitSpin)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, &CPageMoveAxis::OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, &CPageMoveAxis::OnToolTipText)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_ERROR_REPORT, &CPageMoveAxis::OnErrorReport)
END_MESSAGE_MAP()

CPageMoveAxis::CPageMoveAxis() : CPropertyPage(IDD_PAGE_MOVEAXIS), m_hold(s_bMouseJog) {}

CPageMoveAxis::~CPageMoveAxis() = default;

void CPageMoveAxis::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ACTIVE_Z, m_cmbActiveZ);
    DDX_Control(pDX, IDC_COR_MODE, m_btnCorMode);
    DDX_Control(pDX, IDC_MOVE_DIST, m_cmbMoveDist);
    DDX_Control(pDX, IDC_MOVE_SPEED, m_editSpeed);
    DDX_Control(pDX, IDC_POS_Z, m_editZ);
    DDX_Control(pDX, IDC_POS_Y, m_editY);
    DDX_Control(pDX, IDC_POS_X, m_editX);
    // DDX_Radio stores the zero-based position within the radio group, so m_nMoveMode is 0 for
    // moves by distance and 1 for continuous moves. Reordering the radio buttons would swap the
    // two modes.
    DDX_Radio(pDX, IDC_MOVE_BY_DIST, m_nMoveMode);
    DDX_TextMetric(pDX, IDC_POS_X, m_fX);
    DDX_TextMetric(pDX, IDC_POS_Y, m_fY);
    DDX_TextMetric(pDX, IDC_POS_Z, m_fZ);
    DDX_TextPlainSpeed(pDX, IDC_MOVE_SPEED, m_fSpeed);
}

// The order must match kBitmapIds in OnInitDialog. An index outside 0 to 10 gives nullptr, but the
// loops that call this dereference the result directly, so their limit of 11 must change together
// with this list.
CBitmapButton* CPageMoveAxis::MoveButtons(int index) {
    CBitmapButton* const all[] = {&m_btnSetZOrg, &m_btnSetXYOrg, &m_btnSaveOrg, &m_btnZUp,
                                  &m_btnZDown,   &m_btnYDown,    &m_btnXRight,  &m_btnXLeft,
                                  &m_btnHome,    &m_btnLoadOrg,  &m_btnYUp};
    return index >= 0 && index < 11 ? all[index] : nullptr;
}

BOOL CPageMoveAxis::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Entry by entry the same order as MoveButtons: index 3 is IDC_MOVE_ZUP here and m_btnZUp
    // there. If only one list is reordered, a button object is attached to the wrong control.
    static const int kBitmapIds[11] = {IDC_SET_ZORG,   IDC_SET_XYORG,  IDC_SAVE_ORG,    IDC_MOVE_ZUP,
                                       IDC_MOVE_ZDOWN, IDC_MOVE_YDOWN, IDC_MOVE_XRIGHT, IDC_MOVE_XLEFT,
                                       IDC_MOVE_HOME,  IDC_LOAD_ORG,   IDC_MOVE_YUP};
    for (int i = 0; i < 11; ++i)
        MoveButtons(i)->AutoLoad(kBitmapIds[i], this);
    m_editSpeed.CreateSpin();
    m_editZ.CreateSpin();
    m_editY.CreateSpin();
    m_editX.CreateSpin();
    SetInitMoveDist();
    // Must come before OnMoveMode, which reads the controls back with UpdateData(TRUE). Otherwise
    // the controls' initial contents would overwrite the members, including a speed that
    // SetMachineType loaded before the window existed.
    UpdateData(FALSE);
    OnMoveMode();
    SetTimer(kPollTimer, kPollMs, nullptr);
    if (m_ToolTip.GetSafeHwnd() == nullptr)
        m_ToolTip.Create(this);
    for (int id = IDC_MOVE_HOME; id <= IDC_MOVE_ZDOWN; ++id) {
        // The id range may have gaps, so ids without a control are skipped.
        if (GetDlgItem(id) == nullptr)
            continue;
        // Each tool is a rectangle on the page and not the button's own window. That is why
        // PreTranslateMessage converts mouse positions to page coordinates before relaying them.
        // The tip text is the string resource with the same id as the control.
        CRect rect = ItemRect(this, id);
        CString text;
        text.LoadString(id);
        m_ToolTip.AddTool(this, text, &rect, id);
    }
    m_ToolTip.Activate(TRUE);
    CString caption;
    caption.LoadString(m_bAbsCor ? IDS_COR_ABSOLUTE : IDS_COR_RELATIVE);
    m_btnCorMode.SetWindowText(caption);
    return TRUE;
}

BOOL CPageMoveAxis::OnSetActive() {
    m_bPageActive = 1;
    return CPropertyPage::OnSetActive();
}

BOOL CPageMoveAxis::OnKillActive() {
    EndJog();
    m_bPageActive = 0;
    return CPropertyPage::OnKillActive();
}

// The command goes by reference and a nonzero result counts as success. OnSetXYOrg examines
// cmd.bAxis after the call, so callers must not assume the record is unchanged.
int CPageMoveAxis::SendOwnUSBCommand(tagCMDPARA& cmd) {
    return SendCommand(m_pUSBCnnt, this, cmd);
}

int CPageMoveAxis::MM2Pulse(tagHELD mm, BYTE axis) {
    return PulsesOf(m_pUSBCnnt, mm, axis);
}

void CPageMoveAxis::SetInitMoveDist() {
    FillMoveDistList(m_cmbMoveDist, m_fMoveDist);
}

// Nonzero means that arrow, Home, End and Space keys may act on the machine; zero leaves them to
// the field being edited. A null window counts as not being a field.
int CPageMoveAxis::IsNotEditCtrl(CWnd* pWnd) {
    return pWnd == nullptr || !IsItemOf(this, pWnd->GetSafeHwnd(),
                                        {IDC_POS_X, IDC_POS_Y, IDC_POS_Z, IDC_MOVE_SPEED, IDC_MOVE_DIST});
}

// Takes a point in page coordinates and returns the id of the button under it, or 0. m_nLastHint
// saves rewriting the same text on every mouse move. Away from the buttons nothing is cleared, so
// the last hint stays visible.
int CPageMoveAxis::ShowHintMessage(CPoint point) {
    for (int id = IDC_MOVE_HOME; id <= IDC_MOVE_ZDOWN; ++id) {
        if (GetDlgItem(id) == nullptr)
            continue;
        CRect rect = ItemRect(this, id);
        rect.DeflateRect(kHintInset, kHintInset);
        if (!rect.PtInRect(point))
            continue;
        if (id != m_nLastHint) {
            CString hint;
            hint.LoadString(id);
            SetDlgItemText(IDC_MOVE_HINT, hint);
            m_nLastHint = id;
        }
        return id;
    }
    return 0;
}

// Setting the same connection again leaves a held move running. With a null connection the timer
// stops polling and the coordinate fields keep their last values.
void CPageMoveAxis::SetActiveUSBCnnt(CUSBDevCnnt* pCnnt) {
    if (pCnnt != m_pUSBCnnt)
        EndJog(); // on the connection that carried the move
    m_pUSBCnnt = pCnnt;
}

void CPageMoveAxis::SetMachineType(int type) {
    EndJog();
    m_strMachineName = GetMachineTypeName(type);
    // Before the page window exists there are no controls to update, so only the name and speed
    // are kept; OnInitDialog puts the speed on screen later.
    if (m_hWnd == nullptr) {
        m_fSpeed = ReadMoveSpeed(m_strMachineName);
        return;
    }
    // Reads the fields first so that the closing UpdateData(FALSE) writes back what the user has
    // typed. Only the speed is replaced in between.
    UpdateData(TRUE);
    // The Z position is shown for ENGRAVER, SLOT and POWER LASER and hidden for every other type.
    const int show = type == 0 || type == 4 || type == 5 ? SW_SHOW : SW_HIDE;
    m_editZ.ShowWindow(show);
    if (CWnd* label = GetDlgItem(IDC_POS_Z_LABEL))
        label->ShowWindow(show);
    m_fSpeed = ReadMoveSpeed(m_strMachineName);
    const int zAxes = m_pUSBCnnt ? m_pUSBCnnt->GetAxisZNumber() : 0;
    CWnd* zSet = GetDlgItem(IDC_ZAXIS_SET);
    m_cmbActiveZ.ResetContent();
    // A choice only makes sense with several Z axes; with none or one the list stays empty and
    // hidden. With three axes it holds Z1, Z2 and Z3, and their zero-based positions 0 to 2 are
    // what OnSelActiveZ stores.
    if (zAxes > 1) {
        for (int i = 1; i <= zAxes; ++i) {
            CString name;
            name.Format("Z%d", i);
            m_cmbActiveZ.AddString(name);
        }
    }
    m_cmbActiveZ.ShowWindow(zAxes > 1 ? SW_SHOW : SW_HIDE);
    if (zSet)
        zSet->ShowWindow(zAxes > 1 ? SW_SHOW : SW_HIDE);
    UpdateData(FALSE);
}

// Serves both radio buttons and also sets the initial state from OnInitDialog. The held move ends
// before the new mode is read, and then only the control that the mode uses stays enabled.
void CPageMoveAxis::OnMoveMode() {
    EndJog();
    UpdateData(TRUE);
    m_cmbMoveDist.EnableWindow(m_nMoveMode == 0);
    m_editSpeed.EnableWindow(m_nMoveMode == 1);
}

void CPageMoveAxis::OnHome() {
    tagCMDPARA cmd = MakeCmd(CMD_MOVE, SUB_MOVE_HOME);
    SendOwnUSBCommand(cmd);
}

// Returns FALSE without sending anything when the id is no move button, the speed is refused or
// the distance cannot be converted. The value after the direction byte is a speed for a continuous
// move but a pulse count for a distance move. Callers that have started a hold must call EndJog on
// FALSE, or the page would go on treating the move as held.
BOOL CPageMoveAxis::SendMove(int buttonId, bool continuous) {
    const MoveDirection* move = MoveOfButton(buttonId);
    if (move == nullptr)
        return FALSE;
    tagCMDPARA cmd;
    if (continuous) {
        if (!CheckJogSpeed(m_pUSBCnnt, m_fSpeed, m_editSpeed))
            return FALSE;
        cmd = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, move->axis, move->direction, SpeedValue(m_fSpeed));
    } else {
        int32_t pulses = 0;
        if (!MovePulses(m_pUSBCnnt, m_fMoveDist, move->axis, pulses))
            return FALSE;
        cmd = MakeCmd(CMD_MOVE, SUB_MOVE_DIST, move->axis, move->direction, pulses);
    }
    return SendOwnUSBCommand(cmd) ? TRUE : FALSE;
}

void CPageMoveAxis::OnMoveButton(UINT nID) {
    if (!MoveOfButton((int)nID))
        return;
    if (m_hold.Held(this)) {
        EndJog(); // a click while a move is held ends it and starts nothing
        return;
    }
    // In continuous mode PreTranslateMessage swallows the mouse press that starts a move, so no
    // click follows from it. A click that does get here, such as the one sent when a move key is
    // released, therefore means stop.
    if (m_nMoveMode == 1) {
        SendStop(m_pUSBCnnt, this);
    } else {
        SendMove((int)nID, false);
    }
}

// The common way out of a held move. Many callers use it without first checking that anything is
// held.
void CPageMoveAxis::EndJog() {
    EndHold(m_hold, m_pUSBCnnt, this);
}

void CPageMoveAxis::RepeatJog(int buttonId) {
    // The speed was taken when the key went down: a repeat sends the same move again, or, when the
    // machine's limit has changed meanwhile, ends the move before saying why.
    if (!JogSpeedFits(m_pUSBCnnt, m_fSpeed)) {
        EndJog();
        CheckJogSpeed(m_pUSBCnnt, m_fSpeed, m_editSpeed);
        return;
    }
    // If the repeat cannot be sent, the hold ends too, so that later auto-repeats of the key are
    // not taken for a running move.
    if (!SendMove(buttonId, true))
        EndJog();
}

// Shift is tested first, so it wins when Ctrl is down as well.
void CPageMoveAxis::OnSetXYOrg() {
    const uint8_t kind = KeyDown(VK_SHIFT)     ? SUB_ORG_XY_SHIFT
                         : KeyDown(VK_CONTROL) ? SUB_ORG_XY_CTRL
                                               : SUB_ORG_XY;
    tagCMDPARA cmd = MakeCmd(CMD_ORIGIN, kind, 0);
    // The axis byte went out as 0. The connection's origin is updated only if the send succeeded
    // and the byte is still 0 afterwards.
    if (SendOwnUSBCommand(cmd) && cmd.bAxis == 0)
        m_pUSBCnnt->SetOrg(kind);
}

void CPageMoveAxis::OnSetZOrg() {
    tagCMDPARA cmd = MakeCmd(CMD_ORIGIN, SUB_ORG_Z);
    if (SendOwnUSBCommand(cmd))
        m_pUSBCnnt->SetOrg(SUB_ORG_Z);
}

// Leaves the fields alone when there is no connection or the position cannot be read. Writing only
// the three coordinate fields, without UpdateData(FALSE), keeps a half-typed speed intact.
void CPageMoveAxis::ShowPosition() {
    double xyz[3] = {};
    if (m_pUSBCnnt == nullptr || !m_pUSBCnnt->GetCurPos(xyz, m_bAbsCor ? 3 : 2))
        return;
    m_fX = static_cast<float>(xyz[0]);
    m_fY = static_cast<float>(xyz[1]);
    // Z is shown with its sign reversed: a reported -12.5 appears as 12.5. TypedMove reverses it
    // again before sending, so the two must change together.
    m_fZ = static_cast<float>(-xyz[2]);
    m_editX.SetInitValue(m_fX);
    m_editY.SetInitValue(m_fY);
    m_editZ.SetInitValue(m_fZ);
}

void CPageMoveAxis::OnCorMode() {
    m_bAbsCor = !m_bAbsCor;
    CString caption;
    caption.LoadString(m_bAbsCor ? IDS_COR_ABSOLUTE : IDS_COR_RELATIVE);
    m_btnCorMode.SetWindowText(caption);
    // Refreshes at once, because the timer would wait for the machine's position to change before
    // showing the other coordinates.
    ShowPosition();
}

// Works in two steps: the current position becomes the origin first, then a dialog offers to store
// it in a list entry. Holding Shift skips the dialog, and cancelling it does not undo the first
// step.
void CPageMoveAxis::SaveOrigin() {
    if (m_pUSBCnnt == nullptr || !m_pUSBCnnt->IsDeviceOpen())
        return;
    tagCMDPARA here = MakeCmd(CMD_ORIGIN, SUB_ORG_HERE);
    SendOwnUSBCommand(here);
    m_pUSBCnnt->SetOrg(SUB_ORG_HERE);
    if (KeyDown(VK_SHIFT))
        return;
    CDlgOrgList dlg(this);
    m_pUSBCnnt->GetOrgString(dlg.m_strItems);
    dlg.m_strTitle.LoadString(IDS_SAVE_ORG_TITLE);
    // The selection is checked even after OK, because a negative index means that no entry was
    // chosen, and the index is about to be narrowed to a byte.
    if (dlg.DoModal() != IDOK || dlg.m_nSelIndex < 0 || dlg.m_nSelIndex >= dlg.m_strItems.GetSize())
        return;
    tagCMDPARA store = MakeCmd(CMD_ORIGIN, SUB_ORG_STORE, (uint8_t)dlg.m_nSelIndex, (uint8_t)dlg.m_nChoice);
    SendOwnUSBCommand(store);
}

void CPageMoveAxis::OnSaveOrg() {
    SaveOrigin();
}

void CPageMoveAxis::OnLoadOrg() {
    if (m_pUSBCnnt == nullptr || !m_pUSBCnnt->IsDeviceOpen())
        return;
    CDlgOrgList dlg(this);
    // With no stored origins there is nothing to choose, so the dialog does not open.
    if (m_pUSBCnnt->GetOrgString(dlg.m_strItems) <= 0 || dlg.m_strItems.GetSize() == 0)
        return;
    dlg.m_strTitle.LoadString(IDS_LOAD_ORG_TITLE);
    if (dlg.DoModal() != IDOK || dlg.m_nSelIndex < 0 || dlg.m_nSelIndex >= dlg.m_strItems.GetSize())
        return;
    tagCMDPARA recall = MakeCmd(CMD_ORIGIN, SUB_ORG_RECALL, (uint8_t)dlg.m_nSelIndex);
    SendOwnUSBCommand(recall);
}

void CPageMoveAxis::OnSelMoveDist() {
    SelectedMoveDist(m_cmbMoveDist, m_fMoveDist);
}

void CPageMoveAxis::OnKillFocusSpeed() {
    TakeSpeed();
}

// Saves the speed under the current machine name, but only if TakeJogSpeed accepts it.
void CPageMoveAxis::TakeSpeed() {
    // If taking the speed moves the focus, the edit's kill-focus notification calls this method
    // again before the first call has finished. The flag makes that inner call return at once.
    if (m_bTakingSpeed)
        return;
    m_bTakingSpeed = true;
    if (TakeJogSpeed(this, m_pUSBCnnt, m_fSpeed, m_editSpeed))
        WriteMoveSpeed(m_strMachineName, m_fSpeed);
    m_bTakingSpeed = false;
}

void CPageMoveAxis::OnSelActiveZ() {
    const int sel = m_cmbActiveZ.GetCurSel();
    if (m_pUSBCnnt == nullptr || sel < 0)
        return;
    // The low byte holds the zero-based Z selection and the next byte the flags set by OnZAxisSet.
    // Choosing Z3 with a word of 0x0300 gives 0x0302, so the flags survive.
    m_pUSBCnnt->m_dwZAxisWord = (m_pUSBCnnt->m_dwZAxisWord & 0xFF00u) | (DWORD)(sel & 0xFF);
    tagCMDPARA cmd = MakeCmd(CMD_WRITE_PARA, SUB_ZAXIS_WORD, m_pUSBCnnt->m_bZAxisByte, 0,
                             (int32_t)m_pUSBCnnt->m_dwZAxisWord);
    SendOwnUSBCommand(cmd);
}

void CPageMoveAxis::OnZAxisSet() {
    if (m_pUSBCnnt == nullptr)
        return;
    CDlgZAxisFlag dlg(this);
    for (int i = 0; i < 4; ++i)
        dlg.m_bFlag[i] = (m_pUSBCnnt->m_dwZAxisWord >> (8 + i)) & 1;
    if (dlg.DoModal() != IDOK)
        return;
    DWORD flags = 0;
    for (int i = 0; i < 4; ++i)
        if (dlg.m_bFlag[i])
            flags |= 1u << (8 + i);
    // The four check boxes map to bits 8 to 11, and the selected axis in the low byte is kept.
    // With the first and third box ticked and Z2 selected, the word becomes 0x0501. All bits above
    // 11 end up zero.
    m_pUSBCnnt->m_dwZAxisWord = (m_pUSBCnnt->m_dwZAxisWord & 0xFFu) | flags;
    tagCMDPARA cmd = MakeCmd(CMD_WRITE_PARA, SUB_ZAXIS_WORD, m_pUSBCnnt->m_bZAxisByte, 0,
                             (int32_t)m_pUSBCnnt->m_dwZAxisWord);
    SendOwnUSBCommand(cmd);
}

void CPageMoveAxis::OnOrgShift() {
    CDlgCoordinate dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    int32_t pulses[3] = {};
    const float mm[3] = {dlg.m_fFirst, dlg.m_fSecond, dlg.m_fThird};
    // All three distances are converted before anything is sent, so one failed conversion cancels
    // the whole shift and never leaves it applied to some axes only.
    for (int axis = 0; axis < 3; ++axis)
        if (!MovePulses(m_pUSBCnnt, mm[axis], (BYTE)axis, pulses[axis]))
            return;
    tagCMDPARA cmd = MakeCmd(CMD_MOVE, SUB_MOVE_SHIFT_ORG, 0, 0, pulses[0], pulses[1], pulses[2]);
    SendOwnUSBCommand(cmd);
}

void CPageMoveAxis::OnDeltaposUnitSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    RouteUnitSpin(pNMHDR, pResult);
}

BOOL CPageMoveAxis::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return FillToolTipText(pNMHDR, pResult);
}

// Runs when Enter is pressed in a coordinate field. Ctrl moves all three axes to the typed
// position and Shift only the axis of that field. With neither key the values are read but nothing
// moves.
void CPageMoveAxis::TypedMove(int editId) {
    if (!UpdateData(TRUE) || m_pUSBCnnt == nullptr)
        return;
    if (KeyDown(VK_CONTROL)) {
        CheckedMoveTo(m_pUSBCnnt, m_fX, m_fY, -m_fZ, m_bAbsCor ? 4 : 5);
    } else if (KeyDown(VK_SHIFT)) {
        // Relies on the ids of the X, Y and Z fields being consecutive, which gives axis 0, 1 and
        // 2.
        const int axis = editId - IDC_POS_X;
        const float to = axis == 0 ? m_fX : axis == 1 ? m_fY : -m_fZ;
        CheckedMoveAxisTo(m_pUSBCnnt, (BYTE)axis, to, m_bAbsCor ? 3 : 2);
    }
}

// Sees queued messages before the controls do; returning TRUE swallows them. The order matters: an
// interrupting press must end a held move before the code below can start another, and a held
// key's auto-repeat must be recognised before the code for a fresh key press.
BOOL CPageMoveAxis::PreTranslateMessage(MSG* pMsg) {
    const UINT message = pMsg->message;
    if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL && message != WM_LBUTTONDBLCLK &&
        message != WM_RBUTTONDBLCLK && message != kMiddleDoubleClick && IsInside(this, pMsg->hwnd)) {
        // The casts through short keep negative coordinates, which occur when the pointer is left
        // of or above the window: 0xFFFB becomes -5 and not 65531.
        CPoint at((int)(short)LOWORD(pMsg->lParam), (int)(short)HIWORD(pMsg->lParam));
        ::MapWindowPoints(pMsg->hwnd, m_hWnd, &at, 1);
        // Only a copy is redirected to the page, since the code below still needs the original
        // window and position.
        MSG relayed = *pMsg;
        relayed.hwnd = m_hWnd;
        relayed.lParam = MAKELPARAM(at.x, at.y);
        if (m_ToolTip.GetSafeHwnd())
            m_ToolTip.RelayEvent(&relayed);
        ShowHintMessage(at);
    }
    if (IsInside(this, pMsg->hwnd) && m_hold.InterruptedBy(this, message, pMsg->wParam)) {
        // Anything pressed while a move is held ends it first; a press that would move starts nothing.
        EndJog();
        // A press that is not a move falls through, so it is still handled normally after the held
        // move has ended.
        const bool moveKey =
            (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && MoveOfKey((UINT)pMsg->wParam) != nullptr;
        const bool moveButton = message != WM_KEYDOWN && message != WM_SYSKEYDOWN &&
                                ::GetParent(pMsg->hwnd) == m_hWnd && MoveOfButton(::GetDlgCtrlID(pMsg->hwnd));
        if (moveKey || moveButton)
            return TRUE;
    }
    if (message == WM_LBUTTONDOWN && m_nMoveMode == 1) {
        const int id = ::GetDlgCtrlID(pMsg->hwnd);
        if (::GetParent(pMsg->hwnd) == m_hWnd && MoveOfButton(id) && ::IsWindowEnabled(pMsg->hwnd)) {
            // A refused value starts nothing: no capture is taken, so no release is waited for.
            if (!TakeJogSpeed(this, m_pUSBCnnt, m_fSpeed, m_editSpeed))
                return TRUE;
            // The hold is registered before the command goes out, so that EndJog has something to
            // release if sending fails.
            m_hold.StartMouse(this);
            if (!SendMove(id, true))
                EndJog();
            return TRUE;
        }
    }
    // The window under the pointer is not checked, so the move ends wherever the button is
    // released.
    if (message == WM_LBUTTONUP && m_hold.MouseHeld(this)) {
        EndJog();
        return TRUE;
    }
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && IsInside(this, pMsg->hwnd)) {
        const UINT key = (UINT)pMsg->wParam;
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        const bool plain = IsNotEditCtrl(target) != 0;
        const MoveDirection* move = MoveOfKey(key);
        if (message == WM_KEYUP) {
            if (move && key == m_hold.Key()) {
                // The held key ends its jog wherever the focus went inside the page.
                EndJog();
                return TRUE;
            }
            if (move && plain) {
                // In continuous mode, releasing a move key that is not the held one acts as a
                // click on its button, which OnMoveButton answers by stopping. In distance mode
                // the release is simply swallowed, since the step was sent on key down.
                if (m_nMoveMode == 1)
                    SendMessage(WM_COMMAND, MAKEWPARAM(move->button, BN_CLICKED),
                                (LPARAM)::GetDlgItem(m_hWnd, move->button));
                return TRUE;
            }
            return CPropertyPage::PreTranslateMessage(pMsg);
        }
        // Home, End and Space act on the machine only outside the edit fields, where they are
        // needed for moving the caret and typing.
        if (plain && key == VK_HOME) {
            OnHome();
            return TRUE;
        }
        if (plain && key == VK_END) {
            OnSetZOrg();
            return TRUE;
        }
        if (plain && key == VK_SPACE) {
            tagCMDPARA here = MakeCmd(CMD_ORIGIN, SUB_ORG_HERE);
            if (SendOwnUSBCommand(here))
                m_pUSBCnnt->SetOrg(SUB_ORG_HERE);
            return TRUE;
        }
        // Tested without regard to focus, so the move continues if the focus goes into an edit
        // field. If this came after the next branch, every auto-repeat would read the speed again
        // and restart the hold.
        if (move && key == m_hold.Key()) {
            RepeatJog(move->button); // the held key's auto-repeat
            return TRUE;
        }
        if (plain && move) {
            if (m_nMoveMode == 1) {
                if (!TakeJogSpeed(this, m_pUSBCnnt, m_fSpeed, m_editSpeed)) {
                    EndJog(); // a move already running from this key ends
                    return TRUE;
                }
                m_hold.StartKey(key);
            }
            // In distance mode no hold is started, so each auto-repeat of the key sends a further
            // step: five key-down messages at a distance of 1 mm ask for 5 mm in total.
            SendMove(move->button, m_nMoveMode == 1);
            return TRUE;
        }
        if (key == VK_RETURN) {
            const int id = ::GetDlgCtrlID(::GetFocus() ? ::GetFocus() : pMsg->hwnd);
            CWnd* focus = CWnd::GetFocus();
            if (focus && !IsNotEditCtrl(focus)) {
                if (id == IDC_MOVE_SPEED) {
                    TakeSpeed();
                } else if (id == IDC_MOVE_DIST) {
                    TakeTypedMoveDist(m_cmbMoveDist, m_fMoveDist);
                } else if (id >= IDC_POS_X && id <= IDC_POS_Z) {
                    TypedMove(id);
                }
                // Enter in a field still goes on to the normal dialog handling. Elsewhere it saves
                // the origin and is swallowed, so it does not also press a default button.
                return CPropertyPage::PreTranslateMessage(pMsg);
            }
            SaveOrigin();
            return TRUE;
        }
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// Messages sent straight to the window bypass PreTranslateMessage, so the hold also gets to look
// at every message here.
LRESULT CPageMoveAxis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A move button's command that ended a held move starts nothing.
    if (HoldWindowMessage(m_hold, m_pUSBCnnt, this, message, wParam, lParam) && message == WM_COMMAND &&
        HIWORD(wParam) == BN_CLICKED && MoveOfButton(LOWORD(wParam)))
        return 0;
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

void CPageMoveAxis::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kPollTimer) {
        CPropertyPage::OnTimer(nIDEvent);
        return;
    }
    // Comes before the connection and page tests, so a lost hold is noticed even when polling is
    // suspended.
    if (m_hold.Held(this) && m_hold.Lost(this))
        EndJog();
    if (m_pUSBCnnt == nullptr || !m_bPageActive)
        return;
    m_pUSBCnnt->QueryCorPos(3);
    const int state = PageWorkState(m_pUSBCnnt);
    // The buttons are touched only when the work state changes, not on every tick.
    if (state != m_nLastWorkState) {
        m_nLastWorkState = state;
        m_btnCorMode.EnableWindow(state == DEV_WORK_IDLE);
        for (int i = 0; i < 11; ++i)
            MoveButtons(i)->EnableWindow(state == DEV_WORK_IDLE);
    }
    // While no change of position is reported, the fields are left alone, so coordinates being
    // typed are not overwritten on each tick.
    if (m_pUSBCnnt->IsCorChange())
        ShowPosition();
}

void CPageMoveAxis::OnDestroy() {
    // The held move ends first, while the page window and its connection can still be used to stop
    // it.
    EndJog();
    KillTimer(kPollTimer);
    CPropertyPage::OnDestroy();
}

LRESULT CPageMoveAxis::OnErrorReport(WPARAM, LPARAM) {
    return 1;
}
