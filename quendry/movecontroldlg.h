// The move control page of the station's sheet: a keypad of picture buttons that jogs the connected
// controller's X, Y and Z axes, homes them, moves to the origin, switches the spindle and the online state
// and stops motion. Every command is one 16-byte command record queued on the connector's session.
//
// A move button acts while it is held: its press sends a move, its release a stop. The presses and
// releases are taken in PreTranslateMessage, before the buttons see them. A jog that was sent stays
// active until a stop goes out, and it is stopped whenever the hold can no longer end by a release on the
// button: the mouse is released anywhere, the button loses the mouse capture or the focus, it is disabled
// or hidden, the page loses the focus or is hidden, or the window holding the page is hidden. A stop the
// session cannot take yet (its send ring is full) is retried every kStopRetryMs until it leaves; a stop
// with no session to carry it is reported in the station log. No stop record is sent without an active
// jog. Another button pressed while a jog is held, and the link connecting anew or closing, end the jog
// with its stop before anything else; the press itself does nothing more.
//
// Step sizes come from the controller's settings record: 0.1 mm in motor pulses is
// 0.1 x 10000 / lead x pulses per revolution, rounded. An axis whose lead or pulse count is 0 (no settings
// received yet) has no step size; its step presses are refused and reported.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpropertypage.h"
#include "mybitmapbutton.h"
#include "netcncdriver/cnccommandrecord.h"
#include "netdevicepara.h"
#include "winport.h"

class CNetCNConnector;

inline constexpr UINT IDD_MOVE_CONTROL = 141;
inline constexpr UINT IDS_MOVE_CONTROL_CAPTION = 103;

// The keypad, by control id.
enum : int {
    IDC_MOVE_Y_PLUS = 1017,
    IDC_MOVE_Y_MINUS = 1020,
    IDC_MOVE_X_PLUS = 1019,
    IDC_MOVE_X_MINUS = 1018,
    IDC_MOVE_Z_UP = 1021,
    IDC_MOVE_Z_DOWN = 1022,
    IDC_MOVE_Z_STEP_UP = 1031,
    IDC_MOVE_Z_STEP_DOWN = 1039,
    IDC_MOVE_HOME_Z = 1034,
    IDC_MOVE_HOME_XY = 1036,
    IDC_MOVE_TO_ORIGIN = 1048,
    IDC_MOVE_SPINDLE = 1049,
    IDC_MOVE_ONLINE = 1043,
    IDC_MOVE_PAUSE = 1026,
    IDC_MOVE_ESC = 1046,
    IDC_MOVE_FN = 1053,
    IDC_MOVE_TOOL_UP = 1044,
    IDC_MOVE_TOOL_CHANGE = 1054,
    IDC_MOVE_MENU = 1055,
    IDC_MOVE_F1 = 1024,
    IDC_MOVE_TOOL_DOWN = 1045,
    IDC_MOVE_Z_ZERO = 1052,
    IDC_MOVE_ENTER = 1047,
    IDC_MOVE_ATC = 1023,
    IDC_MOVE_PLUS = 1033,
    IDC_MOVE_HOUSE = 1042,
    IDC_MOVE_MINUS = 1041,
    IDC_MOVE_UP_ARROW = 1056,
    IDC_MOVE_ORIGIN_BAR = 1051,
    IDC_MOVE_ORIGIN_XYZ = 1050,
};

inline constexpr int kMoveButtonCount = 30;

// One button of the keypad: its control id and the bitmap resource it shows.
struct MoveButtonInfo {
    int id;
    UINT bitmap;
};
extern const MoveButtonInfo kMoveButtons[kMoveButtonCount];

inline constexpr UINT_PTR kMoveStateTimer = 1; // button states and the jog's watch
inline constexpr UINT kMoveStatePeriodMs = 200;
inline constexpr UINT_PTR kStopRetryTimer = 2; // a stop waiting for room on the session
inline constexpr UINT kStopRetryMs = 20;
inline constexpr double kJogStepMm = 0.1; // one step of the step mode

// Motor pulses of one kJogStepMm step of an axis; false when the axis has no lead or no pulse count.
bool JogStepPulses(const tagNETAXISPARA& axis, DWORD& pulses);

// Registers the page's caption string and its dialog template.
void RegisterMoveControlResources(BOOL english);

class CMoveControlDlg : public CXPropertyPage, public CRSLayout {
public:
    // The page sends through the main connector unless given another one.
    explicit CMoveControlDlg(CNetCNConnector* connector = nullptr);

    CWnd* GetLayoutWnd() override { return this; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The record a press of button id sends; false when the press sends nothing (a button without a
    // command, or a step whose size is unknown).
    bool PressRecord(int id, CNC_COMMAND_RECORD& record);
    // Button of the keypad by id, or null.
    CMyBitmapButton* Button(int id);

    CMyBitmapButton buttons[kMoveButtonCount];
    BOOL stepMode = FALSE; // X and Y make kJogStepMm steps instead of moving continuously
    CBrush backgroundBrush;
    int jogButton = 0;        // the held move button whose move was sent; 0 when no jog is active
    BOOL stopPending = FALSE; // a stop record waits for room on the session

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnUpdateParam(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void OnButtonPress(int id);
    void OnButtonRelease(int id);
    void UpdateButtonStates();
    // Ends the active jog with a stop record; a stop the session cannot take yet is retried when
    // mayRetry, else reported.
    void StopJog(bool mayRetry = true);
    void SendPendingStop(bool mayRetry);
    int Send(const CNC_COMMAND_RECORD& record);
    void Report(const char* english, const char* chinese);

    CNetCNConnector* connector;
};
