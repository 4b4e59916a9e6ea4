/*
 * Turns mouse presses and releases on the keypad into command records and queues them on the
 * connector. A press runs from PreTranslateMessage to OnButtonPress, which takes the record from
 * PressRecord and hands it to Send. Once a hold button's record is queued, jogButton remembers the
 * button. The handlers for release, lost capture, focus, hiding, timer and link changes meet in
 * StopJog, which turns the jog into a pending stop for SendPendingStop to deliver. A pending stop
 * goes out before a new command, so a late stop cannot cut off a newer move.
 */
#include "movecontroldlg.h"
#include "pulseconv.h"

#include "common/pagewindowregistry.h"
#include "config/workparameters.h"
#include "netcncdriver/netcnconnector.h"
#include "qndataif.h"
#include "traymenustate.h"

// The index of an entry is also the index of its button in buttons and its place on the keypad, so
// moving an entry moves the button. Entry 7, IDC_MOVE_Z_STEP_DOWN, lands in the second column of
// the second row, at x = 8 + 47 = 55 and y = 8 + 37 = 45.
const MoveButtonInfo kMoveButtons[kMoveButtonCount] = {
    {IDC_MOVE_Y_PLUS, 181},    {IDC_MOVE_Y_MINUS, 173},     {IDC_MOVE_X_PLUS, 177},
    {IDC_MOVE_X_MINUS, 155},   {IDC_MOVE_Z_UP, 176},        {IDC_MOVE_Z_DOWN, 154},
    {IDC_MOVE_Z_STEP_UP, 153}, {IDC_MOVE_Z_STEP_DOWN, 152}, {IDC_MOVE_HOME_Z, 148},
    {IDC_MOVE_HOME_XY, 179},   {IDC_MOVE_TO_ORIGIN, 167},   {IDC_MOVE_SPINDLE, 175},
    {IDC_MOVE_ONLINE, 166},    {IDC_MOVE_PAUSE, 168},       {IDC_MOVE_ESC, 158},
    {IDC_MOVE_FN, 161},        {IDC_MOVE_TOOL_UP, 162},     {IDC_MOVE_TOOL_CHANGE, 150},
    {IDC_MOVE_MENU, 163},      {IDC_MOVE_F1, 159},          {IDC_MOVE_TOOL_DOWN, 156},
    {IDC_MOVE_Z_ZERO, 180},    {IDC_MOVE_ENTER, 157},       {IDC_MOVE_ATC, 149},
    {IDC_MOVE_PLUS, 169},      {IDC_MOVE_HOUSE, 151},       {IDC_MOVE_MINUS, 164},
    {IDC_MOVE_UP_ARROW, 174},  {IDC_MOVE_ORIGIN_BAR, 178},  {IDC_MOVE_ORIGIN_XYZ, 165},
};

namespace {

// Move, home, origin and spindle buttons: usable only while the controller is offline.
constexpr int kOfflineButtons[] = {IDC_MOVE_Y_PLUS,  IDC_MOVE_Y_MINUS,   IDC_MOVE_X_MINUS,
                                   IDC_MOVE_X_PLUS,  IDC_MOVE_Z_UP,      IDC_MOVE_Z_DOWN,
                                   IDC_MOVE_HOME_Z,  IDC_MOVE_HOME_XY,   IDC_MOVE_TO_ORIGIN,
                                   IDC_MOVE_SPINDLE, IDC_MOVE_Z_STEP_UP, IDC_MOVE_Z_STEP_DOWN};
// Always usable.
constexpr int kAlwaysButtons[] = {IDC_MOVE_ONLINE, IDC_MOVE_ESC};

// Buttons that act while held: the press moves, the release stops.
bool IsHoldButton(int id) {
    switch (id) {
    case IDC_MOVE_Z_UP:
    case IDC_MOVE_Z_DOWN:
    case IDC_MOVE_X_PLUS:
    case IDC_MOVE_X_MINUS:
    case IDC_MOVE_Y_PLUS:
    case IDC_MOVE_Y_MINUS:
        return true;
    default:
        return false;
    }
}

bool Contains(const int* first, const int* last, int id) {
    for (; first != last; ++first)
        if (*first == id)
            return true;
    return false;
}

// Null means nothing to trace. That includes id 0, which stands for a release outside the keypad.
const char* ReleaseTrace(int id) {
    switch (id) {
    case IDC_MOVE_Z_UP:
        return "Z up released\r\n";
    case IDC_MOVE_Z_DOWN:
        return "Z down released\r\n";
    case IDC_MOVE_X_PLUS:
        return "X right released\r\n";
    case IDC_MOVE_X_MINUS:
        return "X left released\r\n";
    case IDC_MOVE_Y_PLUS:
        return "Y left released\r\n";
    case IDC_MOVE_Y_MINUS:
        return "Y right released\r\n";
    default:
        return nullptr;
    }
}

const char* PressTrace(int id) {
    switch (id) {
    case IDC_MOVE_Z_UP:
        return "Z up pressed\r\n";
    case IDC_MOVE_Z_DOWN:
        return "Z down pressed\r\n";
    case IDC_MOVE_X_PLUS:
        return "X right pressed\r\n";
    case IDC_MOVE_X_MINUS:
        return "X left pressed\r\n";
    case IDC_MOVE_Y_PLUS:
        return "Y left pressed\r\n";
    case IDC_MOVE_Y_MINUS:
        return "Y right pressed\r\n";
    case IDC_MOVE_ONLINE:
        return "Online\r\n";
    case IDC_MOVE_HOME_XY:
        return "XY Home\r\n";
    case IDC_MOVE_HOME_Z:
        return "Z Home\r\n";
    default:
        return nullptr;
    }
}

// Where the result serves as a format, both languages must take the same arguments in the same
// order.
CString Text(BOOL english, const char* en, const char* zh) {
    return CString(winport::Utf8ToAcp(english ? en : zh));
}

} // namespace

// With a lead of 50000 (5 mm) and 4000 pulses per revolution, a step is 0.1 x 4000 x 10000 / 50000
// = 80 pulses. The check comes first because the lead is a divisor. On false, pulses is left
// untouched.
bool JogStepPulses(const tagNETAXISPARA& axis, DWORD& pulses) {
    if (axis.nLead <= 0 || axis.wPulses == 0)
        return false;
    // step x pulses x 10000 / lead (lead in 0.0001 mm), rounded on the decimals: a half is a pulse
    pulses = static_cast<DWORD>(motioncore::MMToPulses(kJogStepMm, motioncore::NetAxisPulsesPerMM(axis)));
    return true;
}

void RegisterMoveControlResources(BOOL english) {
    winport::RegisterStringTable(nullptr,
                                 {{IDS_MOVE_CONTROL_CAPTION, english ? "Moving Control" : " 运动控制 "}});
    // A keypad of six columns; the buttons carry pictures, no text.
    winport::DialogTemplate t;
    t.id = IDD_MOVE_CONTROL;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 296;
    t.cy = 198;
    // Thirty buttons fill five rows. The last row starts at y = 8 + 4 x 37 = 156 and ends at 186,
    // the last column ends at x = 283, so both fit the size above. More rows need a larger cy.
    for (int i = 0; i < kMoveButtonCount; ++i)
        t.items.push_back({kMoveButtons[i].id, "Button", "", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP,
                           8 + (i % 6) * 47, 8 + (i / 6) * 37, 40, 30});
    winport::RegisterDialogTemplate(t);
}

BEGIN_MESSAGE_MAP(CMoveControlDlg, CXPropertyPage)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &CMoveControlDlg::OnUpdateParam)
END_MESSAGE_MAP()

CMoveControlDlg::CMoveControlDlg(CNetCNConnector* connector)
    : CXPropertyPage(IDD_MOVE_CONTROL), connector(connector ? connector : &g_MainConnector) {
    // Has to come before LoadString, which looks the caption up in what is registered here. It
    // runs for each page constructed, so the caption follows the value of g_Language at that
    // moment.
    RegisterMoveControlResources(g_Language == 1);
    caption.LoadString(IDS_MOVE_CONTROL_CAPTION);
}

void CMoveControlDlg::DoDataExchange(CDataExchange* pDX) {
    CXPropertyPage::DoDataExchange(pDX);
    // Ties each member to its control. This first runs inside the base class's OnInitDialog, so
    // the buttons have windows when the loops there use them.
    for (int i = 0; i < kMoveButtonCount; ++i)
        DDX_Control(pDX, kMoveButtons[i].id, buttons[i]);
}

// Null for an id that is not in the table, 0 included.
CMyBitmapButton* CMoveControlDlg::Button(int id) {
    for (int i = 0; i < kMoveButtonCount; ++i)
        if (kMoveButtons[i].id == id)
            return &buttons[i];
    return nullptr;
}

BOOL CMoveControlDlg::OnInitDialog() {
    CXPropertyPage::OnInitDialog();
    // The starting state until the first timer tick: the offline and always usable buttons are
    // enabled and the rest, IDC_MOVE_PAUSE among them, disabled. UpdateButtonStates then follows
    // the machine's state.
    for (int i = 0; i < kMoveButtonCount; ++i) {
        const int id = kMoveButtons[i].id;
        buttons[i].EnableWindow(Contains(std::begin(kOfflineButtons), std::end(kOfflineButtons), id) ||
                                Contains(std::begin(kAlwaysButtons), std::end(kAlwaysButtons), id));
    }
    CMFCButton::EnableWindowsTheming();
    backgroundBrush.CreateSolidBrush(RGB(0, 0, 0));
    for (int i = 0; i < kMoveButtonCount; ++i) {
        buttons[i].SetImage(kMoveButtons[i].bitmap);
        buttons[i].SizeToContent();
        if (IsHoldButton(kMoveButtons[i].id))
            buttons[i].onHoldLost = [this](CMyBitmapButton& button) {
                // On a normal release jogButton is already 0 when the button gives up the capture,
                // so no second stop goes out. The id check keeps a button that is not being held
                // from ending another button's jog.
                if (jogButton != 0 && jogButton == button.GetDlgCtrlID())
                    StopJog();
            };
    }
    RedrawWindow();
    LoadImportParameters();
    SetTimer(kMoveStateTimer, kMoveStatePeriodMs, nullptr);
    return TRUE;
}

BOOL CMoveControlDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP) {
        // Finds a window object that already exists and creates no temporary one. A message for
        // some other window matches no button and leaves id at 0.
        CWnd* window = CWnd::FromHandlePermanent(pMsg->hwnd);
        int id = 0;
        for (int i = 0; i < kMoveButtonCount; ++i)
            if (window == &buttons[i])
                id = kMoveButtons[i].id;
        if (pMsg->message == WM_LBUTTONDOWN) {
            // A disabled button gets no mouse input, whatever delivered this message.
            if (id != 0 && window->IsWindowEnabled())
                OnButtonPress(id);
        } else {
            // Called with id 0 as well: a release anywhere in the page's message flow ends the
            // jog, even if the mouse has left the button.
            OnButtonRelease(id);
        }
    }
    return CXPropertyPage::PreTranslateMessage(pMsg);
}

// Besides filling in the record this switches stepMode, so a call changes what later X and Y
// presses send.
bool CMoveControlDlg::PressRecord(int id, CNC_COMMAND_RECORD& record) {
    const bool english = g_Language == 1;
    // The entry starts zeroed, so settings that are not filled in show a lead of 0 and the step is
    // refused. axis indexes both the settings and the letters "XYZ", so it must lie between 0 and
    // 2.
    auto stepOf = [&](int axis, DWORD& pulses) {
        CNC_CONFIG_ENTRY entry{};
        GetCurrentDeviceConfig(entry);
        if (JogStepPulses(entry.settings.devPara.axis[axis], pulses))
            return true;
        CString line;
        line.Format(Text(english,
                         "Step refused: the controller settings give axis %c no lead or no pulse count",
                         "点动步距无效：控制器参数中%c轴的导程或每转脉冲数为0"),
                    "XYZ"[axis]);
        PostLogTextTo(0, line);
        return false;
    };
    // A speed or a lift outside what its hundredths word carries is refused, never clamped into it.
    auto wordFits = [&](double value, const char* what) {
        if (CncHundredthsFit(value))
            return true;
        CString line;
        line.Format(Text(english, "%s refused: %g is outside 0 to %.2f", "%s 无效：%g 超出 0 至 %.2f 的范围"),
                    what, value, kCncHundredthsMaxValue);
        PostLogTextTo(0, line);
        return false;
    };
    DWORD pulses = 0;
    switch (id) {
    case IDC_MOVE_PAUSE:
    case IDC_MOVE_ESC:
        record = CncStopMotionRecord();
        return true;
    case IDC_MOVE_Z_STEP_UP:
    case IDC_MOVE_Z_STEP_DOWN:
        // Set before the step size is checked: X and Y change to steps even when this Z step is
        // refused.
        stepMode = TRUE;
        if (!stepOf(CNC_AXIS_Z, pulses))
            return false;
        record = CncStepRecord(CNC_AXIS_Z, id == IDC_MOVE_Z_STEP_UP ? CNC_DIR_UP : CNC_DIR_DOWN, pulses);
        return true;
    case IDC_MOVE_Z_UP:
    case IDC_MOVE_Z_DOWN:
        // A continuous Z press puts X and Y back to continuous moves, also when the speed is then
        // refused.
        stepMode = FALSE;
        if (!wordFits(g_JobPlungeSpeed, Text(english, "Jog speed", "点动速度")))
            return false;
        record = CncMoveRecord(CNC_AXIS_Z, id == IDC_MOVE_Z_UP ? CNC_DIR_UP : CNC_DIR_DOWN, g_JobPlungeSpeed);
        return true;
    case IDC_MOVE_X_PLUS:
    case IDC_MOVE_X_MINUS:
    case IDC_MOVE_Y_PLUS:
    case IDC_MOVE_Y_MINUS: {
        // Two choices cover four buttons: IDC_MOVE_X_MINUS gives CNC_AXIS_X with CNC_DIR_MINUS. A
        // button added to this case must be added to these tests too, or it falls through to Y and
        // minus.
        const BYTE axis = (id == IDC_MOVE_X_PLUS || id == IDC_MOVE_X_MINUS) ? CNC_AXIS_X : CNC_AXIS_Y;
        const BYTE direction =
            (id == IDC_MOVE_X_PLUS || id == IDC_MOVE_Y_PLUS) ? CNC_DIR_PLUS : CNC_DIR_MINUS;
        if (!stepMode) {
            if (!wordFits(g_JobTravelSpeed, Text(english, "Jog speed", "点动速度")))
                return false;
            record = CncMoveRecord(axis, direction, g_JobTravelSpeed);
            return true;
        }
        if (!stepOf(axis, pulses))
            return false;
        record = CncStepRecord(axis, direction, pulses);
        return true;
    }
    case IDC_MOVE_ONLINE:
        record = CncOnlineRecord(g_MachineOnline);
        return true;
    case IDC_MOVE_HOME_XY:
        record = CncHomeXYRecord();
        return true;
    case IDC_MOVE_HOME_Z: {
        // Fetched at each press, so the lift height is the one in force now and not one kept from
        // when the page opened.
        ImportParameters parameters{};
        ExchangeImportParameters(1, &parameters);
        if (!wordFits(DecimalValue(parameters.fLiftHeight), Text(english, "Home Z lift height", "Z轴回零抬刀高度")))
            return false;
        record = CncHomeZRecord(parameters.fLiftHeight);
        return true;
    }
    case IDC_MOVE_SPINDLE:
        record = CncSpindleRecord(g_SpindleState);
        return true;
    case IDC_MOVE_TO_ORIGIN:
        record = CncMoveToOriginRecord();
        return true;
    default:
        return false;
    }
}

void CMoveControlDlg::OnButtonPress(int id) {
    if (const char* trace = PressTrace(id))
        TRACE("%s", trace);
    // The stop buttons are exempt because their own record ends the jog. Ending it here as well
    // would send two stops.
    if (jogButton != 0 && id != IDC_MOVE_PAUSE && id != IDC_MOVE_ESC) {
        // Another button pressed while a jog is held ends the jog first and does nothing of its own.
        StopJog();
        return;
    }
    CNC_COMMAND_RECORD record{};
    if (!PressRecord(id, record))
        return;
    if (id == IDC_MOVE_SPINDLE)
        TRACE("Spindle=%d\r\n", (int)(record.value & 0xFF));
    if (record.kind == CNC_KIND_STOP) {
        // A stop of the user's own: it also takes the place of a stop still waiting. One the session has
        // no room for yet waits and is retried like a jog's stop; one without a session is told.
        jogButton = 0;
        // jogButton is already cleared, so the release of the mouse after this press finds no jog
        // and sends nothing.
        const int result = Send(record);
        if (result == 0) {
            stopPending = TRUE;
            SetTimer(kStopRetryTimer, kStopRetryMs, nullptr);
            return;
        }
        stopPending = FALSE;
        KillTimer(kStopRetryTimer);
        if (result < 0)
            Report("Stop was not sent: the controller is not connected", "停止命令未发送：控制器未连接");
        return;
    }
    // Nothing moves while a stop is still waiting for the session: it must leave first.
    SendPendingStop(true);
    // Still set means that the session had no room for the stop. This press is then dropped, not
    // queued behind it, and the user has to press again.
    if (stopPending)
        return;
    const int result = Send(record);
    if (result > 0) {
        // Remembered after the record has been queued, so a move that never left owes no stop.
        if (IsHoldButton(id))
            jogButton = id;
    } else if (result == 0) {
        Report("Command was not sent: the link to the controller has no room for it now. Try again",
               "命令未发送：与控制器的连接暂时无法发送，请重试");
    } else {
        Report("Command was not sent: the controller is not connected", "命令未发送：控制器未连接");
    }
}

void CMoveControlDlg::OnButtonRelease(int id) {
    if (const char* trace = ReleaseTrace(id))
        TRACE("%s", trace);
    StopJog();
}

void CMoveControlDlg::StopJog(bool mayRetry) {
    if (jogButton == 0)
        return;
    // Cleared before sending. One release can bring several of the events that end a hold, and
    // those after the first return at the check above.
    jogButton = 0;
    stopPending = TRUE;
    SendPendingStop(mayRetry);
}

// Delivers the waiting stop or settles what becomes of it: queued, it is done; with no room and a
// retry allowed, the timer brings it back here; otherwise it is given up and logged.
void CMoveControlDlg::SendPendingStop(bool mayRetry) {
    if (!stopPending)
        return;
    const CNC_COMMAND_RECORD stop = CncStopMotionRecord();
    const int result = Send(stop);
    if (result > 0) {
        stopPending = FALSE;
        // Timers belong to the window, so they are touched only while there is one.
        if (m_hWnd)
            KillTimer(kStopRetryTimer);
        return;
    }
    if (result == 0 && mayRetry && m_hWnd) {
        // The session is there but its send ring is full: room comes as the controller acknowledges.
        SetTimer(kStopRetryTimer, kStopRetryMs, nullptr);
        return;
    }
    // Reached without a session, without a window or when no retry is allowed. Clearing the flag
    // matters: with no timer to resend the stop, it would hold back later presses.
    stopPending = FALSE;
    if (m_hWnd)
        KillTimer(kStopRetryTimer);
    Report("Jog stop was not sent: the controller is not connected", "点动停止命令未发送：控制器未连接");
}

// Callers go by the sign of the result: above 0 the record is queued, 0 means no room at the
// moment, below 0 there is no session.
int CMoveControlDlg::Send(const CNC_COMMAND_RECORD& record) {
    return connector->SendData(1, 1, &record, sizeof record);
}

// Writes to the trace and the station log instead of opening a message box, which would hold up
// the timer and mouse handlers that call it.
void CMoveControlDlg::Report(const char* english, const char* chinese) {
    const CString line = Text(g_Language == 1, english, chinese);
    TRACE("%s\r\n", (LPCTSTR)line);
    PostLogTextTo(0, line);
}

// A button in neither list, apart from IDC_MOVE_PAUSE, stays disabled. A value of g_MachineOnline
// below 0 counts as offline, like 0.
void CMoveControlDlg::UpdateButtonStates() {
    for (int i = 0; i < kMoveButtonCount; ++i) {
        const int id = kMoveButtons[i].id;
        BOOL enable = FALSE;
        if (id == IDC_MOVE_PAUSE)
            enable = g_AxesMoving > 0;
        else if (Contains(std::begin(kOfflineButtons), std::end(kOfflineButtons), id))
            enable = g_MachineOnline <= 0;
        else if (Contains(std::begin(kAlwaysButtons), std::end(kAlwaysButtons), id))
            enable = TRUE;
        buttons[i].EnableWindow(enable);
    }
}

void CMoveControlDlg::OnTimer(UINT_PTR nIDEvent) {
    // The retry timer keeps firing until SendPendingStop stops it, after the stop was queued or
    // given up.
    if (nIDEvent == kStopRetryTimer) {
        SendPendingStop(true);
        return;
    }
    // Runs before the watch below, so when the machine goes online during a jog, the held button
    // is disabled here and the jog ends in the same tick.
    UpdateButtonStates();
    if (jogButton == 0)
        return;
    // A backstop for the messages that end a hold: hiding the window that holds the page tells no
    // button, and a button can be disabled or lose the capture while a message is still on its way.
    CMyBitmapButton* held = Button(jogButton);
    // held is not null here, because jogButton takes its value from the ids in kMoveButtons.
    if (!IsWindowVisible() || !held->IsWindowEnabled() || GetCapture() != held)
        StopJog();
}

HBRUSH CMoveControlDlg::OnCtlColor(CDC*, CWnd*, UINT) {
    // The page keeps ownership of the brush. It has to outlive the painting, so it is a member and
    // not a local object.
    return (HBRUSH)backgroundBrush.GetSafeHandle();
}

void CMoveControlDlg::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

void CMoveControlDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
    CXPropertyPage::OnShowWindow(bShow, nStatus);
    if (!bShow)
        StopJog();
}

void CMoveControlDlg::OnKillFocus(CWnd* pNewWnd) {
    CXPropertyPage::OnKillFocus(pNewWnd);
    // Clicking a keypad button moves the focus from the page to its own child. That must not end
    // the jog the click has just started, so only a focus that leaves the page counts.
    if (pNewWnd == nullptr || (pNewWnd != this && !IsChild(pNewWnd)))
        StopJog();
}

void CMoveControlDlg::OnDestroy() {
    // No retry, since the retry timer dies with the window. The stop has to go out now, or its
    // loss is logged.
    StopJog(false);
    KillTimer(kMoveStateTimer);
    KillTimer(kStopRetryTimer);
    CXPropertyPage::OnDestroy();
}

LRESULT CMoveControlDlg::OnUpdateParam(WPARAM wParam, LPARAM) {
    const UINT code = (UINT)wParam;
    if (code == 201 || code == 202) {
        // The link connected anew or closed: a jog held on it ends first (a stop the closed link cannot
        // carry is reported).
        StopJog(false);
        // Step mode does not carry over to the next link: X and Y move continuously until a Z step
        // button is pressed again.
        stepMode = FALSE;
    }
    return 0;
}
