/*
 * Runs the firmware page and the count-down dialog that reports how an upgrade ended. Constructing
 * the page registers the strings and templates; later, parameter messages fill in version and mode
 * and enable the upload controls only in upgrade mode. A confirmed file is checked and handed to
 * the transfer watch, which the page timer then polls to move the bar and finally show the result.
 * transferRunning joins the two halves: OnUpgrade sets it, OnTimer clears it.
 */
#include "upgradedlg.h"

#include "common/pagewindowregistry.h"
#include "config/workparameters.h"
#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/netcnconnector.h"
#include "traymenustate.h"

namespace {

constexpr int kDefaultSeconds = 10; // a wait dialog opened with no count-down of its own
constexpr UINT_PTR kCountDownTimer = 1;
constexpr UINT kCountDownPeriodMs = 1000;

CString LoadText(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

CString Text(BOOL english, const char* en, const char* zh) {
    return CString(winport::Utf8ToAcp(english ? en : zh));
}

} // namespace

// Both languages of a text must keep the same placeholders in the same order, because the callers
// pass the same arguments to Format whichever one is registered.
void RegisterUpgradeResources(BOOL english) {
    winport::RegisterStringTable(
        nullptr, {{IDS_UPGRADE_CAPTION, english ? "Firmware Upgrade" : " 固件升级 "},
                  {IDS_UPGRADE_CONFIRM, english ? "Firmware is %s?\r\n\r\nContinue?"
                                                : "即将升级的固件路径是【%s】\r\n\r\n继续吗？"},
                  {IDS_UPGRADE_FAILED, english ? "Failed to Upgrade" : "升级失败"},
                  {IDS_UPGRADE_SUCCESS, english ? "Upgrade Success" : "升级成功"},
                  {IDS_FIRMWARE_VERSION,
                   english ? "Firmware Version: %s, Last Build: %s" : "控制器固件版本:%s, 编译日期:%s"},
                  {IDS_UPGRADE_MODE, english ? "Controller is running in [Upgrade Mode]"
                                             : "控制器运行于升级模式，可以选择升级文件进行固件更新"},
                  {IDS_WORK_MODE, english ? "Controller is running in [Work Mode]"
                                          : "控制器运行于工作模式，若需进行固件升级，请切换到升级模式"}});

    auto text = [english](const char* en, const char* zh) {
        return std::string(winport::Utf8ToAcp(english ? en : zh));
    };
    winport::DialogTemplate page;
    page.id = IDD_FIRMWARE_UPGRADE;
    page.style = WS_CHILD | DS_CONTROL;
    page.cx = 296;
    page.cy = 198;
    page.items = {
        {IDC_FIRMWARE_VERSION, "Edit", "", ES_READONLY | ES_CENTER | WS_BORDER, 20, 20, 256, 14},
        {IDC_SELECT_FIRMWARE, "Button", text("Select Firmware", "选择升级文件"), BS_PUSHBUTTON | WS_TABSTOP,
         20, 50, 70, 14},
        {IDC_FIRMWARE_PATH, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 96, 50, 180, 14},
        {IDC_UPGRADE_PROGRESS, "msctls_progress32", "", WS_BORDER, 20, 80, 256, 12},
        {IDC_UPGRADE, "Button", text("Upgrade", "开始升级"), BS_PUSHBUTTON | WS_TABSTOP, 113, 104, 70, 16},
        {IDC_CONTROLLER_MODE, "Edit", "", ES_READONLY | ES_CENTER | WS_BORDER, 20, 140, 256, 14},
    };
    winport::RegisterDialogTemplate(page);

    // The wait dialog exists in Chinese only.
    winport::DialogTemplate wait;
    wait.id = IDD_WAIT_TIMER;
    wait.caption = winport::Utf8ToAcp("提示信息");
    wait.cx = 160;
    wait.cy = 70;
    wait.items = {
        {IDC_WAIT_MESSAGE, "Static", "", SS_CENTER, 10, 10, 140, 20},
        {IDOK, "Button", winport::Utf8ToAcp("继续等待"), BS_DEFPUSHBUTTON | WS_TABSTOP, 20, 42, 55, 16},
        {IDCANCEL, "Button", winport::Utf8ToAcp("退 出"), BS_PUSHBUTTON | WS_TABSTOP, 85, 42, 55, 16},
    };
    winport::RegisterDialogTemplate(wait);
}

// ---- the wait dialog

BEGIN_MESSAGE_MAP(CWaitTimerDlg, CDialog)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CWaitTimerDlg::CWaitTimerDlg(CWnd* pParent) : CDialog(IDD_WAIT_TIMER, pParent) {}

// The base OnInitDialog runs this exchange, so message has to be set before DoModal to appear.
void CWaitTimerDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WAIT_MESSAGE, message);
}

BOOL CWaitTimerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (seconds == 0)
        seconds = kDefaultSeconds;
    ShowSeconds();
    SetTimer(kCountDownTimer, kCountDownPeriodMs, nullptr);
    return TRUE;
}

void CWaitTimerDlg::ShowSeconds() {
    CString caption;
    caption.Format(winport::Utf8ToAcp("继续等待(%d)"), seconds);
    SetDlgItemText(IDOK, caption);
}

// The count drops before it is shown and tested: opened with 2, the button reads 2, then 1 after a
// second, then 0 after another, when the dialog ends.
void CWaitTimerDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kCountDownTimer) {
        if (seconds > 0)
            --seconds;
        ShowSeconds();
    }
    if (seconds == 0) {
        KillTimer(kCountDownTimer);
        EndDialog(IDOK);
    }
}

// Leaving out the base call is what disables the close box, since the default handling would
// cancel the dialog. Escape arrives as an IDCANCEL command instead and still ends it.
void CWaitTimerDlg::OnClose() {}

// ---- the page

BEGIN_MESSAGE_MAP(CUpgradeDlg, CXPropertyPage)
ON_BN_CLICKED(IDC_SELECT_FIRMWARE, &CUpgradeDlg::OnSelectFirmware)
ON_BN_CLICKED(IDC_UPGRADE, &CUpgradeDlg::OnUpgrade)
ON_WM_TIMER()
ON_WM_SIZE()
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &CUpgradeDlg::OnUpdateParam)
END_MESSAGE_MAP()

CUpgradeDlg::CUpgradeDlg(CNetCNConnector* connector)
    : CXPropertyPage(IDD_FIRMWARE_UPGRADE), transfer(connector) {
    // Registration has to come before LoadText, which looks the caption up in the table just
    // filled. The language is read here once per page object.
    RegisterUpgradeResources(g_Language == 1);
    caption = LoadText(IDS_UPGRADE_CAPTION);
}

void CUpgradeDlg::DoDataExchange(CDataExchange* pDX) {
    CXPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FIRMWARE_PATH, firmwarePath);
    DDX_Control(pDX, IDC_UPGRADE_PROGRESS, progress);
    DDX_Text(pDX, IDC_FIRMWARE_VERSION, versionText);
    DDX_Text(pDX, IDC_CONTROLLER_MODE, modeText);
}

BOOL CUpgradeDlg::OnInitDialog() {
    CXPropertyPage::OnInitDialog();
    opened = TRUE;
    SetTimer(kUpgradeTimer, kUpgradePeriodMs, nullptr);
    return TRUE;
}

void CUpgradeDlg::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    // A minimized window reports a size of zero, which is no basis for placing controls.
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

LRESULT CUpgradeDlg::OnUpdateParam(WPARAM wParam, LPARAM) {
    const UINT code = (UINT)wParam;
    if (code == 201 || code == 209)
        ShowControllerInfo();
    return 0;
}

// Version and build date are packed numbers: version 0x010C gives V1.12, as its bytes print in
// decimal, while date 0x20240315 gives 2024-03-15, as its digits print in hex.
void CUpgradeDlg::ShowControllerInfo() {
    CNC_PROFILE profile{};
    GetCurrentDeviceInfo(profile);
    // Reads the controls first, because UpdateData(FALSE) below writes every bound field back and
    // would otherwise replace a path the user has typed with the older member value.
    UpdateData(TRUE);
    CString version, built;
    version.Format("V%u.%02u", (UINT)((profile.version >> 8) & 0xFF), (UINT)(profile.version & 0xFF));
    built.Format("%04x-%02x-%02x", (UINT)(profile.buildDate >> 16), (UINT)((profile.buildDate >> 8) & 0xFF),
                 (UINT)(profile.buildDate & 0xFF));
    versionText.Format(LoadText(IDS_FIRMWARE_VERSION), (LPCTSTR)version, (LPCTSTR)built);
    const BOOL upgradeMode = (profile.status & CNC_STATUS_UPGRADE_MODE) != 0;
    modeText = LoadText(upgradeMode ? IDS_UPGRADE_MODE : IDS_WORK_MODE);
    UpdateData(FALSE);
    for (int id : {IDC_UPGRADE, IDC_SELECT_FIRMWARE, IDC_FIRMWARE_PATH})
        GetDlgItem(id)->EnableWindow(upgradeMode);
}

// The old path is cleared before the dialog opens, so cancelling leaves no file chosen.
void CUpgradeDlg::OnSelectFirmware() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                       "All Files (*.fw)|*.fw||", AfxGetMainWnd());
    UpdateData(TRUE);
    firmwarePath.Empty();
    if (dialog.DoModal() == IDOK)
        firmwarePath = dialog.GetPathName();
    UpdateData(FALSE);
}

// The path is always passed to Format, so each text needs exactly one string placeholder, even
// when the path should not show.
void CUpgradeDlg::Refuse(const char* english, const char* chinese) {
    CString line;
    line.Format(Text(g_Language == 1, english, chinese), (LPCTSTR)firmwarePath);
    AfxMessageBox(line, MB_OK | MB_ICONWARNING);
}

void CUpgradeDlg::OnUpgrade() {
    // The transfer text ends its local path at the first "," and its path part at a "|": a path holding
    // one would flash another file than the one confirmed.
    if (firmwarePath.IsEmpty()) {
        Refuse("Choose a firmware file first.%s", "请先选择升级文件。%s");
        return;
    }
    if (firmwarePath.FindOneOf(",|") >= 0) {
        Refuse("The firmware path cannot hold \",\" or \"|\": %s\r\n\r\nRename the file or its folder.",
               "升级文件路径不能含有 \",\" 或 \"|\"：%s\r\n\r\n请重命名文件或文件夹。");
        return;
    }
    CString question;
    question.Format(LoadText(IDS_UPGRADE_CONFIRM), (LPCTSTR)firmwarePath);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    progress.SetRange(0, kUpgradeProgressSteps);
    CFileStatus status;
    CFile probe;
    // GetStatus also succeeds for a folder, hence the attribute test. The trial open shows that
    // the file can be read now, and sharing everything keeps it from failing merely because
    // another program is writing the file.
    if (!CFile::GetStatus(firmwarePath, status) || (status.m_attribute & CFile::directory) ||
        !probe.Open(firmwarePath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
        Refuse("The firmware file cannot be read: %s", "无法读取升级文件：%s");
        return;
    }
    probe.Close();
    if (status.m_size == 0) {
        // The transfer refuses an empty file; the user learns why nothing happens.
        Refuse("The firmware file is empty: %s", "升级文件为空：%s");
        return;
    }
    if ((ULONGLONG)status.m_size > kFirmwareMaxBytes) {
        Refuse("The firmware file is larger than the controller's flash can hold: %s",
               "升级文件超出控制器闪存的容量：%s");
        return;
    }
    // Whole bytes per bar step: a 500,000-byte file gives 500, so 250,000 bytes sent puts the bar
    // at 500 of 1000. Files under 1000 bytes would give 0, and OnTimer divides by this value, so 1
    // is the minimum.
    progressDivisor = static_cast<DWORD>(status.m_size / kUpgradeProgressSteps);
    if (progressDivisor == 0)
        progressDivisor = 1;
    CString text;
    // For C:\a.fw the text becomes C:\a.fw|F:0x28000, the local path followed by the flash
    // address.
    text.Format("%s|F:0x%05X", (LPCTSTR)firmwarePath, (UINT)kFirmwareFlashBase);
    if (transfer.Start(text, FC_FILE_OP_PUT)) {
        transferRunning = TRUE;
        GetDlgItem(IDC_UPGRADE)->EnableWindow(FALSE);
    } else if (transfer.IsConnectorBusy()) {
        // The precision of zero in %.0s consumes the path argument without printing it.
        Refuse("The firmware was not sent: another transfer to the controller is running. Try again when it "
               "has ended.%.0s",
               "升级文件没有发送：另一个文件正在传送到控制器，请在传送结束后重试。%.0s");
    } else {
        Refuse("The firmware was not sent: the link to the controller is not open or refused the file %s.",
               "升级文件没有发送：与控制器的连接没有打开，或拒绝了文件【%s】。");
    }
}

// The timer runs from OnInitDialog onward, so ticks without a transfer of this page must return
// before polling.
void CUpgradeDlg::OnTimer(UINT_PTR) {
    if (!transferRunning)
        return;
    const TransferWatchStep step = transfer.Poll();
    if (step.event == TRANSFER_RUNNING) {
        // The byte count is taken as unsigned, so a file above 2 GB does not turn the position
        // negative. Rounding the divisor down can push the result past 1000, where the bar stays
        // at its end.
        progress.SetPos(static_cast<int>(static_cast<DWORD>(step.bytesDone) / progressDivisor));
        return;
    }
    // Cleared before the result is shown: the modal dialog keeps dispatching messages, so page
    // ticks arriving meanwhile would poll again and could open a second result dialog.
    transferRunning = FALSE;
    ShowResult(step.event == TRANSFER_SUCCEEDED);
}

// The answer of DoModal is ignored, so running out, continuing and leaving all just close the
// message.
void CUpgradeDlg::ShowResult(bool success) {
    CWaitTimerDlg dialog(this);
    dialog.seconds = kResultSeconds;
    dialog.message = LoadText(success ? IDS_UPGRADE_SUCCESS : IDS_UPGRADE_FAILED);
    dialog.DoModal();
}
