/*
 * Runs a property page that feeds axis 0 and switches three tools on a USB-connected controller.
 * Clicks arrive through the message map, but mouse presses and arrow keys are caught earlier, in
 * PreTranslateMessage, because a continuous feed starts on the press and ends on the release.
 * m_hold tracks the press that keeps a feed going, and EndFeed is the common way out: on release,
 * mode change, page switch, new connection, lost hold or window destruction. m_nMoveMode chooses
 * between a step of m_fMoveDist (0) and a continuous feed at m_fSpeed (1). A poll timer refreshes
 * the position and enables the controls by work state.
 */
#include "pageslotctrl.h"

#include "devcommand.h"
#include "hostlinkres.h"
#include "movectrlshared.h"

using namespace hostlink;

namespace {

struct ToolButton {
    int id;
    uint8_t tool;
    uint8_t state;
};
// OnTool looks its button up here, so a button inside the message map's IDC_SLOT_ON to IDC_CUT_OFF
// range sends nothing unless it has a row.
constexpr ToolButton kTools[] = {
    {IDC_SLOT_ON, SLOT_TOOL_SLOT, SLOT_TOOL_ON},     {IDC_PRESS_ON, SLOT_TOOL_PRESS, SLOT_TOOL_ON},
    {IDC_CUT_ON, SLOT_TOOL_CUT, SLOT_TOOL_ON},       {IDC_SLOT_OFF, SLOT_TOOL_SLOT, SLOT_TOOL_OFF},
    {IDC_PRESS_OFF, SLOT_TOOL_PRESS, SLOT_TOOL_OFF}, {IDC_CUT_OFF, SLOT_TOOL_CUT, SLOT_TOOL_OFF},
};

constexpr char kSlotMachineName[] = "SLOT";

// GetKeyState reports a key that is down in the high bit; the low bit is the toggle state, so it
// is masked off.
bool KeyDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// Back is direction 0 (Left), forward 1 (Right).
int FeedButtonOfKey(UINT key) {
    // Zero means "not a feed key", and PreTranslateMessage tests the result as a truth value.
    return key == VK_LEFT ? IDC_SLOT_BACK : key == VK_RIGHT ? IDC_SLOT_FORWARD : 0;
}

} // namespace

int CPageSlotCtrl::s_bMouseFeed = 0;

IMPLEMENT_DYNAMIC(CPageSlotCtrl, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageSlotCtrl, CPageUnitSet)
ON_CONTROL_RANGE(BN_CLICKED, IDC_SLOT_ON, IDC_CUT_OFF, &CPageSlotCtrl::OnTool)
ON_CONTROL_RANGE(BN_CLICKED, IDC_SLOT_BACK, IDC_SLOT_FORWARD, &CPageSlotCtrl::OnFeed)
ON_BN_CLICKED(IDC_SLOT_HOME, &CPageSlotCtrl::OnHome)
ON_BN_CLICKED(IDC_SLOT_BY_DIST, &CPageSlotCtrl::OnMoveMode)
ON_BN_CLICKED(IDC_SLOT_CONTINUOUS, &CPageSlotCtrl::OnMoveMode)
ON_CBN_SELCHANGE(IDC_SLOT_DIST, &CPageSlotCtrl::OnSelMoveDist)
ON_EN_KILLFOCUS(IDC_SLOT_SPEED, &CPageSlotCtrl::OnKillFocusSpeed)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageSlotCtrl::CPageSlotCtrl()
    : CPageUnitSet(IDD_PAGE_SLOTCTRL), m_strMachineName(kSlotMachineName), m_hold(s_bMouseFeed) {}

CPageSlotCtrl::~CPageSlotCtrl() = default;

void CPageSlotCtrl::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLOT_POS, m_editPos);
    DDX_Control(pDX, IDC_SLOT_SPEED, m_editSpeed);
    DDX_Control(pDX, IDC_SLOT_DIST, m_cmbMoveDist);
    // DDX_Radio yields the index inside the group that opens at this button: 0 by distance, 1
    // continuous. The rest of the page compares m_nMoveMode with these numbers.
    DDX_Radio(pDX, IDC_SLOT_BY_DIST, m_nMoveMode);
    DDX_TextSpeed(pDX, IDC_SLOT_SPEED, m_fSpeed);
    DDX_TextMetric(pDX, IDC_SLOT_POS, m_fPos);
}

BOOL CPageSlotCtrl::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editPos.CreateSpin();
    m_editSpeed.CreateSpin();
    m_fSpeed = ReadMoveSpeed(m_strMachineName);
    SetInitMoveDist();
    // The stored speed must reach the edit before OnMoveMode calls UpdateData(TRUE), which would
    // otherwise overwrite m_fSpeed with the edit's earlier text.
    UpdateData(FALSE);
    OnMoveMode();
    SetTimer(kPollTimer, kPollMs, nullptr);
    return TRUE;
}

BOOL CPageSlotCtrl::OnSetActive() {
    m_bPageActive = 1;
    return CPageUnitSet::OnSetActive();
}

BOOL CPageSlotCtrl::OnKillActive() {
    // A page that is no longer active may not see the key or button come up, so the feed cannot be
    // left waiting for its release.
    EndFeed();
    m_bPageActive = 0;
    return CPageUnitSet::OnKillActive();
}

void CPageSlotCtrl::SetActiveUSBCnnt(CUSBDevCnnt* pCnnt) {
    // This has to precede the assignment, since EndFeed addresses m_pUSBCnnt. Setting the same
    // connection again leaves a held feed running.
    if (pCnnt != m_pUSBCnnt)
        EndFeed(); // on the connection that carried the feed
    m_pUSBCnnt = pCnnt;
}

int CPageSlotCtrl::SendOwnUSBCommand(tagCMDPARA& cmd) {
    return SendCommand(m_pUSBCnnt, this, cmd);
}

int CPageSlotCtrl::MM2Pulse(tagHELD mm, BYTE axis) {
    return PulsesOf(m_pUSBCnnt, mm, axis);
}

void CPageSlotCtrl::SetInitMoveDist() {
    FillMoveDistList(m_cmbMoveDist, m_fMoveDist);
}

// A null window counts as not being an edit. PreTranslateMessage relies on this to leave the arrow
// keys to the position, speed and distance fields.
int CPageSlotCtrl::IsNotEditCtrl(CWnd* pWnd) {
    return pWnd == nullptr ||
           !IsItemOf(this, pWnd->GetSafeHwnd(), {IDC_SLOT_POS, IDC_SLOT_SPEED, IDC_SLOT_DIST});
}

void CPageSlotCtrl::OnTool(UINT nID) {
    for (const ToolButton& t : kTools) {
        if (t.id != (int)nID)
            continue;
        if (nID == IDC_SLOT_ON || nID == IDC_SLOT_OFF)
            UpdateData(TRUE);
        tagCMDPARA cmd = MakeCmd(CMD_SLOT_TOOL, 0, t.tool, t.state, SLOT_TOOL_VALUE);
        SendOwnUSBCommand(cmd);
    }
}

// Sends one move command whose value is a speed for a continuous feed and a pulse count for a
// step. Returns FALSE when the speed check or the pulse conversion refuses, or when the send
// reports 0.
BOOL CPageSlotCtrl::SendFeed(BYTE direction, bool continuous) {
    tagCMDPARA cmd;
    if (continuous) {
        if (!CheckJogSpeed(m_pUSBCnnt, m_fSpeed, m_editSpeed))
            return FALSE;
        cmd = MakeCmd(CMD_MOVE, SUB_MOVE_CONTINUOUS, 0, direction, SpeedValue(m_fSpeed));
    } else {
        int32_t pulses = 0;
        if (!MovePulses(m_pUSBCnnt, m_fMoveDist, 0, pulses))
            return FALSE;
        cmd = MakeCmd(CMD_MOVE, SUB_MOVE_DIST, 0, direction, pulses);
    }
    return SendOwnUSBCommand(cmd) ? TRUE : FALSE;
}

void CPageSlotCtrl::OnFeed(UINT nID) {
    if (m_hold.Held(this)) {
        EndFeed(); // a click while a feed is held ends it and starts nothing
        return;
    }
    // In continuous mode the press has already started the feed in PreTranslateMessage, so a click
    // that gets here, such as the one sent for a released arrow key, means stop.
    if (m_nMoveMode == 1) {
        SendStop(m_pUSBCnnt, this);
    } else {
        SendFeed(nID == IDC_SLOT_FORWARD ? 1 : 0, false);
    }
}

void CPageSlotCtrl::EndFeed() {
    EndHold(m_hold, m_pUSBCnnt, this);
}

void CPageSlotCtrl::RepeatFeed(BYTE direction) {
    // The speed was taken when the key went down: a repeat sends the same feed again, or, when the
    // machine's limit has changed meanwhile, ends the feed before saying why.
    if (!JogSpeedFits(m_pUSBCnnt, m_fSpeed)) {
        EndFeed();
        CheckJogSpeed(m_pUSBCnnt, m_fSpeed, m_editSpeed);
        return;
    }
    if (!SendFeed(direction, true))
        EndFeed();
}

void CPageSlotCtrl::OnHome() {
    tagCMDPARA cmd = MakeCmd(CMD_MOVE, SUB_MOVE_HOME, 1);
    SendOwnUSBCommand(cmd);
}

// Ends a running feed while m_nMoveMode still holds the old mode, then reads the new one and
// enables the field it uses: the distance list for 0, the speed edit for 1.
void CPageSlotCtrl::OnMoveMode() {
    EndFeed();
    UpdateData(TRUE);
    m_cmbMoveDist.EnableWindow(m_nMoveMode == 0);
    m_editSpeed.EnableWindow(m_nMoveMode == 1);
}

void CPageSlotCtrl::OnSelMoveDist() {
    SelectedMoveDist(m_cmbMoveDist, m_fMoveDist);
}

void CPageSlotCtrl::OnKillFocusSpeed() {
    TakeSpeed();
}

void CPageSlotCtrl::TakeSpeed() {
    // If taking the speed moves the focus, for instance by showing a message, OnKillFocusSpeed
    // calls back in here; the flag turns that nested call away.
    if (m_bTakingSpeed)
        return;
    m_bTakingSpeed = true;
    if (TakeJogSpeed(this, m_pUSBCnnt, m_fSpeed, m_editSpeed))
        WriteMoveSpeed(m_strMachineName, m_fSpeed);
    m_bTakingSpeed = false;
}

// Enter alone only reads the fields into the members. A move needs Ctrl or Shift held as well, and
// Ctrl wins when both are down.
void CPageSlotCtrl::TypedPosition() {
    if (!UpdateData(TRUE) || m_pUSBCnnt == nullptr)
        return;
    if (KeyDown(VK_CONTROL)) {
        CheckedMoveTo(m_pUSBCnnt, m_fPos, 0, 0, 4);
    } else if (KeyDown(VK_SHIFT)) {
        CheckedMoveAxisTo(m_pUSBCnnt, 0, m_fPos, 3);
    }
}

// Returning TRUE swallows the message, so a press handled here never becomes a button click as
// well. The interruption of a held feed is tested first, before a press can start a new one.
BOOL CPageSlotCtrl::PreTranslateMessage(MSG* pMsg) {
    const UINT message = pMsg->message;
    if (IsInside(this, pMsg->hwnd) && m_hold.InterruptedBy(this, message, pMsg->wParam)) {
        // Anything pressed while a feed is held ends it first; a press that would feed starts nothing.
        EndFeed();
        const bool feedKey =
            (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && FeedButtonOfKey((UINT)pMsg->wParam) != 0;
        const int id = ::GetDlgCtrlID(pMsg->hwnd);
        const bool feedButton = message != WM_KEYDOWN && message != WM_SYSKEYDOWN &&
                                ::GetParent(pMsg->hwnd) == m_hWnd &&
                                (id == IDC_SLOT_BACK || id == IDC_SLOT_FORWARD);
        // Other presses go on after ending the feed: Escape still reaches its stop commands below,
        // and a click on another button still works.
        if (feedKey || feedButton)
            return TRUE;
    }
    // A click comes only with the release, too late to start a held feed, so continuous mode acts
    // on the press. By distance, the press passes through and its click reaches OnFeed.
    if (message == WM_LBUTTONDOWN && m_nMoveMode == 1 && ::GetParent(pMsg->hwnd) == m_hWnd &&
        ::IsWindowEnabled(pMsg->hwnd)) {
        const int id = ::GetDlgCtrlID(pMsg->hwnd);
        if (id == IDC_SLOT_BACK || id == IDC_SLOT_FORWARD) {
            // A refused value starts nothing: no capture is taken, so no release is waited for.
            if (!TakeJogSpeed(this, m_pUSBCnnt, m_fSpeed, m_editSpeed))
                return TRUE;
            // The hold starts before the command goes out, so a failed send is undone by the same
            // EndFeed that serves a release.
            m_hold.StartMouse(this);
            if (!SendFeed(id == IDC_SLOT_FORWARD ? 1 : 0, true))
                EndFeed();
            return TRUE;
        }
    }
    // The window under the pointer is not tested, so letting go away from the button ends the feed
    // too.
    if (message == WM_LBUTTONUP && m_hold.MouseHeld(this)) {
        EndFeed();
        return TRUE;
    }
    if ((message != WM_KEYDOWN && message != WM_KEYUP) || !IsInside(this, pMsg->hwnd))
        return CPageUnitSet::PreTranslateMessage(pMsg);
    const UINT key = (UINT)pMsg->wParam;
    const bool plain = IsNotEditCtrl(CWnd::FromHandle(pMsg->hwnd)) != 0;
    const int feedButton = FeedButtonOfKey(key);
    if (message == WM_KEYUP) {
        if (feedButton && key == m_hold.Key()) {
            // The held key ends its feed wherever the focus went inside the page.
            EndFeed();
            return TRUE;
        }
        if (feedButton && plain) {
            // The key is not the held one, so its release is turned into a click of the matching
            // button, which OnFeed answers with a stop. By distance the step went out on the key
            // press, and the release is just swallowed.
            if (m_nMoveMode == 1)
                SendMessage(WM_COMMAND, MAKEWPARAM(feedButton, BN_CLICKED),
                            (LPARAM)::GetDlgItem(m_hWnd, feedButton));
            return TRUE;
        }
        return CPageUnitSet::PreTranslateMessage(pMsg);
    }
    // Tested before the edit check, so the held key goes on repeating its feed even if the focus
    // has moved into a field.
    if (feedButton && key == m_hold.Key()) {
        RepeatFeed(key == VK_RIGHT ? 1 : 0); // the held key's auto-repeat
        return TRUE;
    }
    if (feedButton && plain) {
        // By distance no hold begins, so each further WM_KEYDOWN from auto-repeat sends another
        // step.
        if (m_nMoveMode == 1) {
            if (!TakeJogSpeed(this, m_pUSBCnnt, m_fSpeed, m_editSpeed)) {
                EndFeed(); // a feed already running from this key ends
                return TRUE;
            }
            m_hold.StartKey(key);
        }
        SendFeed(key == VK_RIGHT ? 1 : 0, m_nMoveMode == 1);
        return TRUE;
    }
    // Escape stops even when this page holds no feed, so it sends the stop itself instead of
    // relying on EndFeed. The second command names the current mode with its speed or pulse count.
    if (key == VK_ESCAPE) {
        m_hold.End(this);
        SendStop(m_pUSBCnnt, this);
        tagCMDPARA second = m_nMoveMode == 1
                                ? MakeCmd(CMD_STOP, SUB_MOVE_CONTINUOUS, 0, 0, SpeedValue(m_fSpeed))
                                : MakeCmd(CMD_STOP, SUB_MOVE_DIST, 0, 0, MM2Pulse(m_fMoveDist, 0));
        SendOwnUSBCommand(second);
        return TRUE;
    }
    if (key == VK_RETURN) {
        const int id = ::GetDlgCtrlID(::GetFocus());
        if (id == IDC_SLOT_DIST) {
            TakeTypedMoveDist(m_cmbMoveDist, m_fMoveDist);
        } else if (id == IDC_SLOT_POS) {
            TypedPosition();
        } else if (id == IDC_SLOT_SPEED) {
            TakeSpeed();
        }
    }
    return CPageUnitSet::PreTranslateMessage(pMsg);
}

// HoldWindowMessage must stay first in the condition: it has to see each message, and testing for
// WM_COMMAND ahead of it would hide the others from m_hold.
LRESULT CPageSlotCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A feed button's command that ended a held feed starts nothing.
    if (HoldWindowMessage(m_hold, m_pUSBCnnt, this, message, wParam, lParam) && message == WM_COMMAND &&
        HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == IDC_SLOT_BACK || LOWORD(wParam) == IDC_SLOT_FORWARD))
        return 0;
    return CPageUnitSet::WindowProc(message, wParam, lParam);
}

void CPageSlotCtrl::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kPollTimer) {
        CPageUnitSet::OnTimer(nIDEvent);
        return;
    }
    // Done before the early return below, so a lost hold is noticed even while the page is
    // inactive.
    if (m_hold.Held(this) && m_hold.Lost(this))
        EndFeed();
    if (m_pUSBCnnt == nullptr || !m_bPageActive)
        return;
    m_pUSBCnnt->QueryCorPos(3);
    const int state = PageWorkState(m_pUSBCnnt);
    if (state != m_nLastWorkState) {
        m_nLastWorkState = state;
        // The loop covers the whole id range, so a control added with an id inside it is switched
        // too; ids without a control give null and are skipped.
        for (int id = IDC_SLOT_BACK; id <= IDC_CUT_OFF; ++id)
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(state == DEV_WORK_IDLE);
    }
    // The edit is rewritten only when a change is reported, which leaves a half-typed position
    // alone while the machine rests.
    if (m_pUSBCnnt->IsCorChange()) {
        double xyz[3] = {};
        if (m_pUSBCnnt->GetCurPos(xyz, 3)) {
            m_fPos = static_cast<float>(xyz[0]);
            m_editPos.SetInitValue(m_fPos);
        }
    }
}

void CPageSlotCtrl::OnDestroy() {
    // Ended first, while the window that m_hold and the command are given still exists.
    EndFeed();
    CPageUnitSet::OnDestroy();
    KillTimer(kPollTimer);
}
