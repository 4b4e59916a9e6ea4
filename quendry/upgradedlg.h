// The firmware upgrade page of the station's sheet and its count-down dialog.
//
// The page shows the connected controller's firmware version, its build date and whether it runs in
// upgrade mode or in work mode. In upgrade mode the user picks a firmware file (.fw) and sends it into the
// controller's flash memory at kFirmwareFlashBase; a progress bar of kUpgradeProgressSteps steps follows
// the transfer, and the result is shown in a small dialog that counts down and closes by itself.
// "Upgrade Success" is shown only when the transfer's own result says the controller took the whole file;
// any other end (refused, closed by the controller, the session lost, a time-out) shows the failure. The
// transfer is started and followed through a transfer watch, so the page never takes the result of another
// page's transfer for its own. A file the transfer cannot carry is refused with a message before anything is
// sent: a path holding "," or "|" (the transfer text's separators), an empty or unreadable file, and one
// larger than the flash above the base can hold.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpropertypage.h"
#include "transferwatch.h"
#include "winport.h"

class CNetCNConnector;

inline constexpr UINT IDD_FIRMWARE_UPGRADE = 142;
inline constexpr UINT IDD_WAIT_TIMER = 146;
inline constexpr UINT IDS_UPGRADE_CAPTION = 105;
inline constexpr UINT IDS_UPGRADE_CONFIRM = 112;
inline constexpr UINT IDS_UPGRADE_FAILED = 113;
inline constexpr UINT IDS_UPGRADE_SUCCESS = 114;
inline constexpr UINT IDS_FIRMWARE_VERSION = 135;
inline constexpr UINT IDS_UPGRADE_MODE = 138;
inline constexpr UINT IDS_WORK_MODE = 139;

inline constexpr int IDC_FIRMWARE_VERSION = 1089;
inline constexpr int IDC_SELECT_FIRMWARE = 1027;
inline constexpr int IDC_FIRMWARE_PATH = 1028;
inline constexpr int IDC_UPGRADE_PROGRESS = 1030;
inline constexpr int IDC_UPGRADE = 1029;
inline constexpr int IDC_CONTROLLER_MODE = 1090;
inline constexpr int IDC_WAIT_MESSAGE = 1036;

inline constexpr DWORD kFirmwareFlashBase = 0x28000; // where the firmware goes in the controller's flash
// The most the flash takes above the base: the transfer addresses it, and gives the image's size, in 32
// bits (the controller reports no smaller capacity).
inline constexpr ULONGLONG kFirmwareMaxBytes = 0x100000000ull - kFirmwareFlashBase;
inline constexpr int kUpgradeProgressSteps = 1000;
inline constexpr UINT_PTR kUpgradeTimer = 1;
inline constexpr UINT kUpgradePeriodMs = 250;
inline constexpr int kResultSeconds = 2; // the result dialog's count-down

// Registers the page's strings and the templates of the page and of the wait dialog.
void RegisterUpgradeResources(BOOL english);

// A message that counts down on its default button and ends with IDOK when it reaches 0; its caption's
// close box does nothing, its two buttons end it at once.
class CWaitTimerDlg : public CDialog {
public:
    explicit CWaitTimerDlg(CWnd* pParent = nullptr);

    int seconds = 0; // 0 at opening counts down from 10
    CString message;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSeconds();
};

class CUpgradeDlg : public CXPropertyPage, public CRSLayout {
public:
    // The page sends through the main connector unless given another one.
    explicit CUpgradeDlg(CNetCNConnector* connector = nullptr);

    CWnd* GetLayoutWnd() override { return this; }

    BOOL opened = FALSE;
    BOOL transferRunning = FALSE;
    DWORD progressDivisor = 1; // bytes per progress step
    CString firmwarePath;
    CProgressCtrl progress;
    CString versionText;
    CString modeText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSelectFirmware();
    afx_msg void OnUpgrade();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnUpdateParam(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ShowControllerInfo();
    void ShowResult(bool success);
    // A refusal of the chosen file: the message (its %s the path) in a warning box.
    void Refuse(const char* english, const char* chinese);

    CTransferWatch transfer; // the flash upload, on the page's connector
};
