// The station's main window: a dialog that lives hidden behind a tray icon while the panel program drives
// the station through its two queues, and that a user can open from the tray to see the controller link,
// the machine position, the conversion progress, the log list and the five station pages.
//
// Start-up (OnInitDialog) reads the last used controller and the language, builds the sheet with the five
// pages, adds the tray icon, reads the command line, opens the panel queues and the job's context file,
// hides the dialog, marks the reply queue "ATTACHING" and starts the timers; in the panel form it then
// connects. The controller link, the road of a job and the panel's commands are handled by the members
// in traymenulink.cpp.
//
// Command line, trimmed: either the stand-alone form, a text without "|" that is the job name (it may be
// empty: no queues, no panel), or the panel form "language|name|number|last field", where the last field
// may begin with "*" (keep the job's connect text) and carry "[" "]" around it.
//
// Quitting (Cancel, the panel's Exit, and Enter alike) stops timers 1 and 2, the conversion, the main
// connector and the panel queues in this order before the dialog ends, so no thread of the station runs
// while the program tears down.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpagesheet.h"
#include "jobinfo.h"
#include "netcncdriver/cncprofile.h"
#include "netdevicepara.h"
#include "sharedmemoryqueue.h"
#include "winport.h"

#include <cstdint>

// Resources of the tray dialog.
inline constexpr UINT IDD_TRAYMENU_DIALOG = 102;
inline constexpr UINT IDR_MAINFRAME = 128;    // the program's icon
inline constexpr UINT IDR_TRAY_TOOLBAR = 130; // images of the shared image collection
inline constexpr UINT IDS_APP_TITLE = 57344;
inline constexpr UINT IDS_DISCONNECT = 106;
inline constexpr UINT IDS_CONNECT = 107;
inline constexpr UINT IDS_CONNECTING = 108;
inline constexpr UINT IDS_MACHINE_CHANGE = 118;
inline constexpr UINT IDS_POST_PROCESS_DONE = 133;
inline constexpr UINT IDS_MACHINE_WORKING = 134;
inline constexpr UINT IDS_CONNECT_FAILED = 137;

// Controls of dialog 102.
inline constexpr int IDC_CONNECT = 1002;
inline constexpr int IDC_POS_X = 1023;
inline constexpr int IDC_POS_Y = 1024;
inline constexpr int IDC_POS_Z = 1025;
inline constexpr int IDC_LABEL_X = 1026;
inline constexpr int IDC_LABEL_Y = 1027;
inline constexpr int IDC_LABEL_Z = 1028;
inline constexpr int IDC_DISCOVERY = 1031;
inline constexpr int IDC_LAST_USED = 1032;
inline constexpr int IDC_STATUS_GROUP = 1035;
inline constexpr int IDC_IP_SETTINGS = 1038;
inline constexpr int IDC_ONLINE = 1043;
inline constexpr int IDC_PROGRESS = 1052;
inline constexpr int IDC_START_CONVERT = 1071;
inline constexpr int IDC_MOVING = 1079;
inline constexpr int IDC_ELAPSED = 1080;
inline constexpr int IDC_LOG_LIST = 1088;
inline constexpr int IDC_PAGE_SHEET = 1100; // the sheet, made by the dialog itself

// State images of the two image buttons, English (g_Language 1) and Chinese (any other value).
inline constexpr UINT IDB_MOVING_EN = 213, IDB_STOPPED_EN = 214, IDB_ONLINE_EN = 212, IDB_OFFLINE_EN = 211;
inline constexpr UINT IDB_MOVING_CN = 192, IDB_STOPPED_CN = 193, IDB_ONLINE_CN = 194, IDB_OFFLINE_CN = 195;

// The tray icon's callback message; lParam is the mouse message.
inline constexpr UINT UM_TRAY_NOTIFY = WM_USER + 1;
// Job-state texts from a sender in this process; lParam a heap text (AllocPostedText) that the dialog frees.
inline constexpr UINT UM_CNC_JOB_STATE = WM_APP + 307;
static_assert(UM_TRAY_NOTIFY == 0x401 && UM_CNC_JOB_STATE == 0x8133);

// Timers of the dialog.
inline constexpr UINT_PTR kTimerPoll = 1;    // 20 ms: conversion, panel commands, controller data, link
inline constexpr UINT_PTR kTimerConnect = 2; // 3000 ms after each connect attempt
inline constexpr UINT_PTR kTimerSlow = 3;    // 500 ms, no action of its own
inline constexpr UINT_PTR kTimerPanel = 7;   // 100 ms in the panel form, no action of its own
inline constexpr UINT kPollPeriod = 20;      // ms
inline constexpr UINT kSlowPeriod = 500;     // ms
inline constexpr UINT kPanelPeriod = 100;    // ms

inline constexpr int kLogListMax = 200; // lines kept in the log list
inline constexpr int kJobInfoSize = sizeof(JOB_INFO);

// Link states of the Connect button.
inline constexpr int kLinkIdle = 0;
inline constexpr int kLinkConnecting = 1;
inline constexpr int kLinkConnected = 2;

// What the command line says (see the top of this file).
struct StationCommandLine {
    bool standAlone = false;
    int16_t language = 1; // meaningful in both forms (the stand-alone form always gives 1)
    CString jobName;      // trimmed; may be empty
    int jobNumber = -1;   // third field of the panel form
    CString lastField;    // fourth field of the panel form, "*" and brackets removed
    bool keepJobCommString = false;
};
StationCommandLine ParseStationCommandLine(CString text);

// Millimetres of a position in motor steps on axis: steps / pulses x lead / 10000; 0 for 0 steps and
// while the axis has no pulse count (before the controller's settings arrive).
double StepsToMillimetres(LONG steps, const tagNETAXISPARA& axis);

// Fills the address (first number in the highest byte) and the port of profile from a last-used text
// "name@a.b.c.d:port"; a text without "@" changes nothing, and parsing stops at the first missing separator
// with the fields already read kept.
void ParseLastUsed(const CString& text, CNC_PROFILE& profile);

// The last-used text that the job's connect text gives: the text is upper-cased; when it holds "NET:%",
// its first five characters are dropped and, when a ":" follows, the text before the first ":", "@" and
// the text after it is the result ("NET:%NAME:10.0.0.2:7878" gives "NAME@10.0.0.2:7878"), else current
// stays; without "NET:%" the result is empty. The text is read up to its terminator or size bytes.
CString LastUsedFromConnectText(const char* connectText, size_t size, const CString& current);

// Appends one line and CR LF to the daily log "<folder><yyyymmdd>.log" (local date). FALSE when the file
// cannot be opened or written.
BOOL AppendDailyLogLine(const CString& folder, const CString& line);

// Registers the dialog template, the icons, the tool bar and the strings of the tray dialog.
void RegisterTrayMenuResources();

struct CNC_REPORT;

class CTrayMenuDlg : public CDialogEx, public CRSLayout {
public:
    explicit CTrayMenuDlg(CWnd* pParent = nullptr);
    ~CTrayMenuDlg() override;

    CWnd* GetLayoutWnd() override { return this; }

    BOOL OpenPanelQueues();
    void ClosePanelQueues();
    BOOL OpenJob(LPCTSTR path);
    BOOL LoadJobInfoFile(LPCTSTR path);
    void UpdateLinkControls();
    // One line at the top of the log list (at most kLogListMax kept) and in the daily log file.
    void AddLogLine(const CString& line);
    // A message box of the station; in the panel form its text also goes to the log list, since the
    // box may be on a screen nobody watches.
    int StationMessageBox(LPCTSTR text, UINT type);

    // Handled in traymenulink.cpp: the panel's command queue (one message per call; 0 when none).
    int PollPanelCommand();
    // Restores and shows the dialog above every window, then as a normal window, in the foreground.
    void BringToFront();
    // One report of the controller (status, origin, job list, limit, job progress), as timer 1 reads them.
    void HandleControllerReport(const CNC_REPORT& report);

    // The program's argument text (set by the application before the dialog runs).
    CString m_strCmdLine;

    // Controls and their values.
    CString m_strLastUsed;
    CString m_strElapsed;
    CProgressCtrl m_progress;
    CMFCButton m_btnMoving;
    CMFCButton m_btnOnline;
    CComboBox m_cbLog;

    int m_bConverting = 0;
    CSharedMemoryQueue* m_pCmdQueue = nullptr;
    CSharedMemoryQueue* m_pReplyQueue = nullptr;
    int m_nJobNumber = -1;
    CString m_strJobInfoPath;
    CString m_strJobName;
    CString m_strLastField;
    CNC_CONFIG_ENTRY m_config;
    JOB_INFO m_jobInfo;
    int64_t m_jobStart = 0;
    int m_nJobTotal = 0;
    int m_nJobDone = 0;
    int m_nLastProgress = 0;
    int m_bMoving = 0;
    int m_bOnline = 0;
    int m_nSpindle = 0;
    int m_nLinkState = kLinkIdle;
    int m_nProbeState = -1;
    BYTE m_recvBuf[2048];
    CXPropertySheet m_sheet;
    HICON m_hIcon = nullptr;
    NOTIFYICONDATA m_nid;
    CNC_PROFILE m_profile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Stops timers 1 and 2, the conversion, the main connector and the panel queues, then ends the dialog.
    void Quit(int result);
    // The reply queue's header as start-up leaves it.
    void ResetReplyHeader();
    // Shows the stopped and offline images in the image set of g_Language.
    void ShowIdleImages();

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCncLogText(WPARAM wParam, LPARAM lParam);

    // The controller link and the panel's commands (traymenulink.cpp).
    afx_msg void OnConnect();
    afx_msg void OnDiscovery();
    afx_msg void OnIpSettings();
    afx_msg void OnStartConvert();
    afx_msg LRESULT OnCncNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCncUpdateParam(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCncJobState(WPARAM wParam, LPARAM lParam);
    // The work of timers 1, 2 and 9 after the control values were taken.
    void OnLinkTimer(UINT_PTR nIDEvent);
    // Timer 2: the connect attempt was not answered in time.
    void OnConnectTimeout();
    // A conversion that did not start or gave no result: log lines and the reply queue's "ERROR".
    void ReportConversionFailed();
    // The panel form's link was lost: the pages' last lines, the log line and the reply queue's "ERROR".
    void ReportLinkLost();
    // Timer 1: one received data block of the controller, record by record.
    void ReadControllerReports();
    // Stops the main connector: its network thread ends and its session is closed.
    void StopMainConnector();
    // Frees the heap text that a message of the link still queued for this window carries.
    static void FreeQueuedText(const MSG& msg);

    DECLARE_MESSAGE_MAP()
};
