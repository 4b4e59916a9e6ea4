// The tray dialog's side of the controller link and of the panel's commands: Connect, Discovery, the
// network settings command, the start of a conversion, the link's notifications, the work of the timers
// and the panel's command queue.
//
// Link states: idle -> Connect -> connecting -> (the link reports connected, or timer 1 sees it) ->
// connected -> (timer 1 sees the link gone) -> idle; connecting -> timer 2 (3 s) -> idle. In the panel
// form both ways back to idle end the program. The probe state follows one connect attempt: -1 before its
// first connected event, 1 once the identity probe went out, 2 once the settings were asked for, 0 once
// they were taken.
//
// The panel's commands come one per tick of timer 1 from the command queue; every answer and state word
// goes into the reply queue. Job-state texts (UM_CNC_JOB_STATE) are letter-coded: the first letter names
// the reply header field, the rest is its value.
#include "traymenudlg.h"

#include "common/pageipsetdlg.h"
#include "common/pagewindowregistry.h"
#include "common/searchingdlg.h"
#include "common/stationhelpers.h"
#include "config/workparameters.h"
#include "netcncdriver/cnccommandrecord.h"
#include "netcncdriver/netcnconnector.h"
#include "panelmessage.h"
#include "qndataif.h"
#include "remotejobdlg.h"
#include "traymenustate.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kConnectTimeout = 3000; // ms from Connect until an unanswered attempt is given up
constexpr int kDeviceConnected = 3;    // GetDeviceState of an open session
constexpr const char* kConvertFailedText = "Failed to convert job";
constexpr const char* kLinkLostText = "Link to the controller lost";
constexpr const char* kNetSettingsNotSentText =
    "The network settings were not sent: no link to a controller is open";

// Codes broadcast to the pages with UM_CNC_UPDATE_PARAM.
constexpr UINT kParamLinkConnected = 201;
constexpr UINT kParamLinkClosed = 202;
constexpr UINT kParamFileClosed = 204;
constexpr UINT kParamDisableConnect = 205;
constexpr UINT kParamEnableConnect = 206;
constexpr UINT kParamFileList = 207;
constexpr UINT kParamFileDeleted = 208;
constexpr UINT kParamNewSettings = 209;
constexpr UINT kParamStateWords = 210;
constexpr UINT kParamOrigins = 211;

// Commands of the remote-jobs page (the sheet's first page, registry index 1).
constexpr int kRemoteJobsIndex = 1;
constexpr int kRemoteJobsSendCommand = 1014; // send the converted job
constexpr int kRemoteJobsListCommand = 1015; // fetch the controller's job list again

// Limit events, by the switch the controller names (1 to 6).
const char* const kLimitTexts[] = {"X-越界", "X+越界", "Y-越界", "Y+越界", "Z-越界", "Z+越界"};

void SetReplyState(CSharedMemoryQueue* queue, LPCTSTR state) {
    if (queue) {
        queue->SetErrorText("");
        queue->SetState(state);
    }
}

// A decimal number of a panel text, read like atol but held to the 32-bit range.
long ReadDecimal(const char* text) {
    errno = 0;
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return long(v);
}

// The number after the first letter (either case) of axis in text, read like atof; 0 when the text has
// no such letter.
double AxisValue(const char* text, char axis) {
    for (const char* p = text; *p; ++p)
        if (toupper(static_cast<unsigned char>(*p)) == axis)
            return atof(p + 1);
    return 0.0;
}

// The controller the station connects to, kept for its next start; one that cannot be kept is logged, and
// the connection goes on (the next start asks again).
void KeepLastUsed(const CString& lastUsed) {
    if (!WriteIniString("Machine", "LastUsed", lastUsed))
        WriteLogFile("cnc", "The controller of the last connection could not be kept in the settings\r\n");
}

} // namespace

double StepsToMillimetres(LONG steps, const tagNETAXISPARA& axis) {
    if (steps == 0 || axis.wPulses == 0)
        return 0.0; // no settings yet: no position rather than an infinity
    return double(steps) / axis.wPulses * axis.nLead / 10000.0;
}

// ---- Connect, discovery, network settings, start of a conversion

void CTrayMenuDlg::OnConnect() {
    UpdateData(TRUE);
    if (m_nLinkState == kLinkIdle) {
        CString line;
        line.Format("Connect String %s\r\n", m_strLastUsed.GetString());
        WriteLogFile("cnc", line);
        // A job without a controller of its own leaves the stored one as it is.
        if (!m_strLastUsed.IsEmpty())
            KeepLastUsed(m_strLastUsed);
        SetReplyState(m_pReplyQueue, "ATTACHING");
        ParseLastUsed(m_strLastUsed, m_profile);
        line.Format("Profile %08lX:%d\r\n", static_cast<unsigned long>(m_profile.ip), int(m_profile.port));
        WriteLogFile("cnc", line);
        SetCurrentDeviceInfo(m_profile);
        g_MainConnector.Stop();
        g_MainConnector.SetNotifyWindow(this, UM_CNC_NOTIFY);
        g_MainConnector.Connect(&m_profile);
        m_nProbeState = -1;
        m_nLinkState = kLinkConnecting;
        SetTimer(kTimerConnect, kConnectTimeout, nullptr);
        UpdateLinkControls();
    } else if (m_nLinkState == kLinkConnected) {
        if (g_MainConnector.GetDeviceState() == kDeviceConnected)
            g_MainConnector.Disconnect();
        UpdateLinkControls();
    }
}

void CTrayMenuDlg::OnDiscovery() {
    UpdateData(TRUE);
    m_strLastUsed.Empty();
    RegisterSearchingResources(g_Language == 1);
    CSearchingDlg dlg(this);
    if (dlg.DoModal() == IDOK) {
        m_profile = dlg.m_selectedProfile;
        const DWORD ip = m_profile.ip;
        m_strLastUsed.Format("%s@%u.%u.%u.%u:%lu", m_profile.name, unsigned(ip >> 24 & 0xFF),
                             unsigned(ip >> 16 & 0xFF), unsigned(ip >> 8 & 0xFF), unsigned(ip & 0xFF),
                             DWORD(m_profile.port));
        KeepLastUsed(m_strLastUsed);
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
    }
    UpdateData(FALSE);
}

void CTrayMenuDlg::OnIpSettings() {
    RegisterPageIPSetResources();
    CNC_PROFILE current;
    GetCurrentDeviceInfo(current);
    CPageIPSetDlg dlg(this);
    dlg.m_profile = current;
    if (dlg.DoModal() != IDOK)
        return;
    CNC_NET_CONFIG config;
    dlg.FillNetConfig(current.xid, &config);
    const DWORD was = m_profile.ip, now = dlg.m_dwResultIP;
    CString question;
    question.Format(IDS_MACHINE_CHANGE, m_profile.name, int(was >> 24 & 0xFF), int(was >> 16 & 0xFF),
                    int(was >> 8 & 0xFF), int(was & 0xFF), dlg.m_strName.GetString(), int(now >> 24 & 0xFF),
                    int(now >> 16 & 0xFF), int(now >> 8 & 0xFF), int(now & 0xFF));
    if (StationMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The text goes out only through a connector whose network thread runs; the discovery dialog's own
    // connector has stopped by now, so the main link carries it when one is open.
    CNetCNConnector* connector = g_MainConnector.IsRunning()        ? &g_MainConnector
                                 : g_DiscoveryConnector.IsRunning() ? &g_DiscoveryConnector
                                                                    : nullptr;
    CString line;
    if (connector && connector->SendNetConfig(&config, FALSE)) {
        line.Format("Network settings sent to %s", m_profile.name);
        PostLogTextTo(0, line);
        WriteLogFile("cnc", line + "\r\n");
    } else {
        StationMessageBox(kNetSettingsNotSentText, MB_OK | MB_ICONWARNING);
    }
}

void CTrayMenuDlg::OnStartConvert() {
    UpdateData(TRUE);
    BroadcastParamUpdate(0, kParamNewSettings, 0);
    if (m_strJobName.IsEmpty())
        return;
    m_bConverting = 1;
    m_jobStart = winport::WallClockUnixMs() / 1000;
    const CString jobRoot = g_ProgramFolder + "Jobs\\";
    if (!g_QNDataIF.StartConvert(jobRoot, m_strJobName, &m_config, &m_profile)) {
        m_bConverting = 0;
        ReportConversionFailed();
    }
}

void CTrayMenuDlg::ReportConversionFailed() {
    // No estimate is shown and no file is offered for sending; the panel hears it as an error, with the
    // reason where the conversion gave one.
    const CString reason = g_QNDataIF.GetFailureReason();
    CString line;
    line.Format("[SYS] Conversion of job %s failed", m_strJobName.GetString());
    if (!reason.IsEmpty())
        line += ": " + reason;
    PostLogTextTo(0, line);
    WriteLogFile("cnc", line);
    if (m_pReplyQueue) {
        m_pReplyQueue->SetState("ERROR");
        m_pReplyQueue->SetErrorText(reason.IsEmpty() ? CString(kConvertFailedText)
                                                     : CString(kConvertFailedText) + ": " + reason);
    }
}

// ---- link notifications

LRESULT CTrayMenuDlg::OnCncNotify(WPARAM wParam, LPARAM lParam) {
    CString text;
    switch (wParam) {
    case CNC_NOTIFY_DEVICE_LIST:
        if (m_nProbeState == 1) {
            g_MainConnector.RequestDeviceConfig(FALSE);
            m_nProbeState = 2;
            WriteLogFile("cnc", "DiscoverCNCfg\r\n");
        }
        break;
    case CNC_NOTIFY_CONFIG_ACK:
        text = "CNC config ack";
        break;
    case CNC_NOTIFY_CONNECTED:
        text = "CNC connected";
        if (m_nLinkState == kLinkConnecting) {
            KillTimer(kTimerConnect);
            g_JobStartState = -1;
            m_nLinkState = kLinkConnected;
            InterlockedExchange(&g_ConnectedXID, LONG(g_MainConnector.GetCurrentXID()));
            UpdateLinkControls();
            text = "CNC connected 2";
            if (m_strJobName.IsEmpty() && !m_sheet.IsWindowEnabled())
                m_sheet.EnableWindow(TRUE);
        }
        if (m_nProbeState == -1) {
            m_nProbeState = 1;
            g_MainConnector.SendDiscovery(0); // the controller port, 7878 unless set
            text = "CNC connected 3";
            SetReplyState(m_pReplyQueue, "ATTACHED");
            WriteLogFile("cnc", "Connected, then SendProbe\r\n");
        }
        BroadcastParamUpdate(0, kParamLinkConnected, 0);
        break;
    case CNC_NOTIFY_DATA_SENT:
        text = "CNC send";
        break;
    case CNC_NOTIFY_CLOSED:
        text = "CNC closed";
        BroadcastParamUpdate(0, kParamLinkClosed, 0);
        SetReplyState(m_pReplyQueue, "READY");
        BroadcastParamUpdate(0, kParamStateWords, 0);
        break;
    case CNC_NOTIFY_FILE_OPENING:
        text = "File Opening";
        break;
    case CNC_NOTIFY_FILE_OPENED:
        text = "File Opened";
        break;
    case CNC_NOTIFY_FILE_OPEN_FAILED:
        text = "File Open Failed";
        break;
    case CNC_NOTIFY_FILE_TIMEOUT:
        text = "File Timeout";
        break;
    case CNC_NOTIFY_FILE_CLOSING:
        text = "File Closing";
        break;
    case CNC_NOTIFY_FILE_CLOSED:
        text = "File Closed";
        BroadcastParamUpdate(0, kParamFileClosed, 0);
        break;
    case CNC_NOTIFY_FILE_FAILED:
        text = "File Failed";
        break;
    case CNC_NOTIFY_FILE_LIST:
        text = "File List Updated";
        PostParamUpdate(kRemoteJobsIndex, kParamFileList, CString());
        break;
    case CNC_NOTIFY_FIRMWARE_DONE:
        text = "Firmware Done";
        break;
    case CNC_NOTIFY_TEXT:
        text.Format("Reprint:%s", TakePostedText(lParam).GetString());
        break;
    case CNC_NOTIFY_SETTINGS: {
        // Only the record of the controller asked for ends the wait: another controller's reply from the
        // same address is stored by the connector and changes nothing here.
        const DWORD xid = g_MainConnector.GetCurrentXID();
        CNC_CONFIG_ENTRY config;
        if (m_nProbeState == 2 && g_MainConnector.GetDeviceConfig(xid, &config)) {
            if (g_MainConnector.GetDeviceInfo(xid, &m_profile))
                SetCurrentDeviceInfo(m_profile);
            m_config = config;
            g_QNDataIF.StopConvert();
            BroadcastParamUpdate(0, kParamNewSettings, 0);
            SetCurrentDeviceConfig(m_config);
            if (g_JobStartState < 0)
                g_JobStartState = 1;
            UpdateLinkControls();
            BroadcastParamUpdate(0, kParamStateWords, 0);
            m_nProbeState = 0;
            WriteLogFile("cnc", "Work Parameters Received\r\n");
        }
        break;
    }
    case CNC_NOTIFY_FILE_DELETED:
        text = "File Deleted";
        PostParamUpdate(kRemoteJobsIndex, kParamFileDeleted, CString());
        break;
    case CNC_NOTIFY_BULK_FAILED:
        text = "Bulk Request Failed";
        PostParamUpdate(kRemoteJobsIndex, kParamBulkFailed, CString());
        break;
    case CNC_NOTIFY_COMMAND_ENDED:
        // The page that sent the command reads how it ended (a start text, a settings record).
        BroadcastParamUpdate(0, kParamCommandEnded, 0);
        break;
    case CNC_NOTIFY_ERROR:
        text = "CNC error";
        SetReplyState(m_pReplyQueue, "ERROR");
        BroadcastParamUpdate(0, kParamStateWords, 0);
        break;
    default:
        break;
    }
    if (!text.IsEmpty())
        WriteLogFile("cnc", text);
    return 0;
}

LRESULT CTrayMenuDlg::OnCncUpdateParam(WPARAM wParam, LPARAM lParam) {
    // Posted to this dialog with a text, which belongs to it, or with none (lParam 0).
    const CString text = TakePostedText(lParam);
    if (wParam == kParamDisableConnect) {
        GetDlgItem(IDC_CONNECT)->EnableWindow(FALSE);
    } else if (wParam == kParamEnableConnect) {
        GetDlgItem(IDC_CONNECT)->EnableWindow(TRUE);
    } else if (wParam == kParamConvertedJobStored) {
        // The panel learns the name the controller keeps the converted job under.
        if (m_pReplyQueue)
            m_pReplyQueue->SetTextX(text);
    } else if (wParam == kParamConvertedJobRefused) {
        // The converted job was not sent; the remote-jobs page logged why. The panel hears it as an error.
        if (m_pReplyQueue) {
            m_pReplyQueue->SetState("ERROR");
            m_pReplyQueue->SetErrorText(text);
        }
    }
    return 0;
}

// ---- timers

void CTrayMenuDlg::OnLinkTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kTimerConnect) {
        OnConnectTimeout();
        return;
    }
    if (nIDEvent != kTimerPoll)
        return;

    if (m_bConverting) {
        if (g_QNDataIF.IsFinished() && g_QNDataIF.GetEstimatedTime() <= 0) {
            // The library gave no result: nothing is shown as done and no file goes to the controller.
            m_bConverting = 0;
            if (!m_sheet.IsWindowEnabled())
                m_sheet.EnableWindow(TRUE);
            ReportConversionFailed();
        } else if (g_QNDataIF.IsFinished()) {
            const int s = g_QNDataIF.GetEstimatedTime();
            m_strElapsed.Format("%dh:%dm:%ds", s / 3600, s % 3600 / 60, s % 60);
            CString line;
            line.Format(IDS_POST_PROCESS_DONE, m_strJobName.GetString(), m_strElapsed.GetString());
            PostLogTextTo(0, line);
            UpdateData(FALSE);
            m_bConverting = 0;
            if (!m_sheet.IsWindowEnabled())
                m_sheet.EnableWindow(TRUE);
            m_progress.SetPos(100);
            g_ConvertedJobReady = 1;
            g_ConvertedJobPath = g_QNDataIF.GetDataFilePath();
            if (CXPropertyPage* page = m_sheet.GetPage(0))
                page->PostMessage(WM_COMMAND, MAKEWPARAM(kRemoteJobsSendCommand, BN_CLICKED), 0);
        } else {
            const int progress = g_QNDataIF.GetProgress();
            if (progress != m_nLastProgress) {
                printf("\rProgress=%d%%", progress);
                fflush(stdout);
                m_nLastProgress = progress;
                m_progress.SetPos(progress);
            }
        }
    }

    PollPanelCommand();

    ReadControllerReports();

    const int state = g_MainConnector.GetDeviceState();
    if (m_nLinkState == kLinkConnecting && state == kDeviceConnected) {
        KillTimer(kTimerConnect);
        m_nLinkState = kLinkConnected;
        InterlockedExchange(&g_ConnectedXID, LONG(g_MainConnector.GetCurrentXID()));
        UpdateLinkControls();
    } else if (m_nLinkState == kLinkConnected && state != kDeviceConnected) {
        StopMainConnector();
        ShowIdleImages();
        m_nLinkState = kLinkIdle;
        m_nProbeState = -1;
        ClearLinkStateWords();
        for (int id : {IDC_POS_X, IDC_POS_Y, IDC_POS_Z})
            GetDlgItem(id)->SetWindowText("");
        UpdateLinkControls();
        if (!g_StandAlone) {
            ReportLinkLost();
            Quit(0);
            return;
        }
        SetReplyState(m_pReplyQueue, "READY");
        if (m_strJobName.IsEmpty() && !m_sheet.IsWindowEnabled())
            m_sheet.EnableWindow(TRUE);
    }
}

void CTrayMenuDlg::ReportLinkLost() {
    // The program ends next: the remote-jobs page takes its last look at its upload now (the link is
    // stopped, so a running one shows as failed), and its line and this one are queued before the end,
    // which writes every queued line. The panel hears it as an error, as of a failed conversion.
    if (CXPropertyPage* page = m_sheet.GetPage(0))
        page->SendMessage(WM_TIMER, kRemoteJobTimerId, 0);
    CString line;
    line.Format("[SYS] %s: job %s", kLinkLostText, m_strJobName.GetString());
    PostLogTextTo(0, line);
    WriteLogFile("cnc", line + "\r\n");
    if (m_pReplyQueue) {
        m_pReplyQueue->SetState("ERROR");
        m_pReplyQueue->SetErrorText(kLinkLostText);
    }
}

void CTrayMenuDlg::ReadControllerReports() {
    if (g_MainConnector.GetDeviceState() != kDeviceConnected || g_MainConnector.HasReceivedData() <= 0)
        return;
    DWORD type = 0, parameter = 0;
    const int length = g_MainConnector.ReceiveData(&type, &parameter, m_recvBuf, int(sizeof m_recvBuf));
    if (length <= 0)
        return;
    for (const CNC_REPORT& r : ReadCncReports(m_recvBuf, length))
        HandleControllerReport(r);
}

void CTrayMenuDlg::HandleControllerReport(const CNC_REPORT& r) {
    const tagNETAXISPARA* axes = m_config.settings.devPara.axis;
    switch (r.type) {
    case CNC_REPORT_JOB_LIST_CHANGED:
        if (CXPropertyPage* page = m_sheet.GetPage(0))
            page->PostMessage(WM_COMMAND, MAKEWPARAM(kRemoteJobsListCommand, BN_CLICKED), 0);
        break;
    case CNC_REPORT_STATUS: {
        m_bMoving = r.motionBits != 0 ? 1 : 0;
        m_bOnline = r.online;
        m_nSpindle = r.spindleBits;
        if (g_JobStartState == 1) {
            g_JobStartState = 2;
            if (m_bMoving || g_MainConnector.IsDeviceBusy(g_MainConnector.GetCurrentXID())) {
                CString text;
                text.LoadString(IDS_MACHINE_WORKING);
                PostLogTextTo(0, text);
            } else {
                PostMessage(WM_COMMAND, MAKEWPARAM(IDC_START_CONVERT, BN_CLICKED), 0);
            }
        }
        const std::pair<volatile LONG*, LONG> words[] = {
            {&g_SpindleState, m_nSpindle}, {&g_AxesMoving, m_bMoving}, {&g_MachineOnline, m_bOnline}};
        for (const auto& [word, value] : words) {
            if (*word != value) {
                InterlockedExchange(word, value);
                BroadcastParamUpdate(0, kParamStateWords, 0);
            }
        }
        const bool english = g_Language == 1;
        m_btnMoving.SetImage(m_bMoving ? (english ? IDB_MOVING_EN : IDB_MOVING_CN)
                                       : (english ? IDB_STOPPED_EN : IDB_STOPPED_CN));
        m_btnOnline.SetImage(m_bOnline ? (english ? IDB_ONLINE_EN : IDB_ONLINE_CN)
                                       : (english ? IDB_OFFLINE_EN : IDB_OFFLINE_CN));
        // Z counts downwards on the controller; the display shows it upwards.
        const double mm[3] = {StepsToMillimetres(r.x, axes[0]), StepsToMillimetres(r.y, axes[1]),
                              -StepsToMillimetres(r.z, axes[2])};
        const int ids[3] = {IDC_POS_X, IDC_POS_Y, IDC_POS_Z};
        for (int i = 0; i < 3; ++i) {
            CString text;
            text.Format("%.2f", mm[i] == 0.0 ? 0.0 : mm[i]);
            GetDlgItem(ids[i])->SetWindowText(text);
        }
        m_btnMoving.RedrawWindow();
        m_btnOnline.RedrawWindow();
        break;
    }
    case CNC_REPORT_ORIGIN:
        if (r.originValid)
            SetOriginPoint(r.originIndex, 1, StepsToMillimetres(r.x, axes[0]),
                           StepsToMillimetres(r.y, axes[1]), StepsToMillimetres(r.z, axes[2]), 0);
        else
            SetOriginPoint(r.originIndex, 0, 0, 0, 0, 0);
        BroadcastParamUpdate(0, kParamOrigins, 0);
        break;
    case CNC_REPORT_LIMIT:
        if (r.limit >= CNC_LIMIT_X_MINUS && r.limit <= CNC_LIMIT_Z_PLUS)
            PostLogTextTo(0, winport::Utf8ToAcp(kLimitTexts[r.limit - CNC_LIMIT_X_MINUS]));
        break;
    case CNC_REPORT_PROGRESS: {
        if (!m_bConverting) {
            m_progress.SetPos(int(r.percent));
            const uint32_t total = uint32_t(g_QNDataIF.GetTotalCount());
            const uint32_t percent = r.percent < 0 ? 0 : uint32_t(r.percent);
            const uint32_t items[6] = {JobItemsDone(total, percent), total, 0, 0, 0, 0};
            if (m_pReplyQueue) {
                CString text;
                text.Format("%u", items[0]);
                m_pReplyQueue->SetTextG(text);
                PANEL_MSG msg;
                m_pReplyQueue->Push(&msg,
                                    BuildPanelMessage(msg, PANEL_REPLY_JOB_ITEMS, items, kJobItemsPayload));
            }
        }
        if (r.percent >= 100) {
            if (g_JobRunning)
                InterlockedExchange(&g_JobRunning, 0);
            BroadcastParamUpdate(0, kParamStateWords, 0);
        }
        break;
    }
    }
}

void CTrayMenuDlg::OnConnectTimeout() {
    KillTimer(kTimerConnect);
    SetReplyState(m_pReplyQueue, "ERROR");
    g_MainConnector.Disconnect();
    StopMainConnector();
    if (m_nLinkState == kLinkConnecting) {
        CString text;
        text.LoadString(IDS_CONNECT_FAILED);
        StationMessageBox(text, MB_OK);
    }
    m_nLinkState = kLinkIdle;
    ClearLinkStateWords();
    m_nProbeState = -1;
    UpdateLinkControls();
    if (!g_StandAlone)
        Quit(0);
}

// ---- panel commands

void CTrayMenuDlg::BringToFront() {
    ShowWindow(SW_RESTORE);
    ShowWindow(SW_SHOW);
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow();
}

int CTrayMenuDlg::PollPanelCommand() {
    if (!m_pCmdQueue)
        return 0;
    PANEL_MSG msg;
    uint8_t buffer[256] = {};
    const int taken = m_pCmdQueue->Pop(buffer, kPanelCommandTake);
    if (taken <= 0)
        return 0;
    memcpy(&msg, buffer, sizeof msg);
    // Texts end at their first zero or at the end of the bytes taken; the buffer's last bytes stay zero.
    const char* text = reinterpret_cast<const char*>(buffer + kPanelMsgHeadSize);
    const int payload = taken - kPanelMsgHeadSize;
    const uint16_t code = taken >= kPanelMsgHeadSize ? msg.code : 0;
    CString line;
    auto needs = [&](int bytes) {
        if (payload >= bytes)
            return true;
        line.Format("[SYS] Refused command %u: %d bytes", unsigned(code), taken);
        WriteLogFile("shm", line);
        return false;
    };
    if (taken < kPanelMsgHeadSize) {
        needs(0);
        return 1;
    }

    switch (code) {
    case PANEL_CMD_ATTACH: {
        if (m_nLinkState != kLinkIdle)
            break; // dropped without a reply while the link is busy
        const CString path = text;
        const bool opened = IsAttachPathAllowed(path, g_ProgramFolder) && OpenJob(path);
        if (!opened && !IsAttachPathAllowed(path, g_ProgramFolder)) {
            line.Format("[SYS] Refused job path: %s", path.GetString());
            WriteLogFile("shm", line);
        }
        PANEL_MSG reply;
        const uint8_t result = opened ? kAttachOpened : kAttachFailed;
        const int bytes = BuildPanelMessage(reply, PANEL_REPLY_ATTACH, &result, 1);
        if (m_pReplyQueue)
            m_pReplyQueue->Push(&reply, bytes);
        if (opened) {
            if (!g_StandAlone)
                m_strLastUsed =
                    LastUsedFromConnectText(m_jobInfo.szConnect, sizeof m_jobInfo.szConnect, m_strLastUsed);
            UpdateData(FALSE);
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
            WriteLogFile("shm", "[SYS] Attach command");
        }
        break;
    }
    case PANEL_CMD_DETACH:
        if (m_nLinkState == kLinkConnected)
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED), 0);
        WriteLogFile("shm", "[SYS] Detach command");
        break;
    case PANEL_CMD_START:
        WriteLogFile("shm", "[SYS] Start command");
        break;
    case PANEL_CMD_STOP:
        WriteLogFile("shm", "[SYS] Stop command");
        break;
    case PANEL_CMD_PAUSE:
        WriteLogFile("shm", "[SYS] Pause command");
        break;
    case PANEL_CMD_RESUME:
        WriteLogFile("shm", "[SYS] Resume command");
        break;
    case PANEL_CMD_TOOL_OK:
        SetReplyState(m_pReplyQueue, "TRANSMITTING");
        WriteLogFile("shm", "[SYS] Tool OK command");
        break;
    case PANEL_CMD_EXIT:
        PostMessage(WM_COMMAND, IDCANCEL, 0);
        WriteLogFile("shm", "[SYS] Exit command");
        break;
    case PANEL_CMD_LANGUAGE:
        if (needs(1)) {
            g_Language = int16_t(static_cast<int8_t>(buffer[kPanelMsgHeadSize]));
            line.Format("[SYS] Lang command:%d", int(g_Language));
            WriteLogFile("shm", line);
        }
        break;
    case PANEL_CMD_SHOW:
        if (needs(1)) {
            if (buffer[kPanelMsgHeadSize]) {
                BringToFront();
                WriteLogFile("shm", "[SYS] Show command");
            } else {
                WriteLogFile("shm", "[SYS] Hide command");
                ShowWindow(SW_HIDE);
            }
        }
        break;
    case PANEL_CMD_Z_ADJUST:
        WriteLogFile("shm", "[SYS] ZAdj command");
        break;
    case PANEL_CMD_PARAM:
        line.Format("[SYS] Param: %s\r\n", text);
        WriteLogFile("shm", line);
        break;
    case PANEL_CMD_ROM_PARAM:
        if (needs(4)) {
            uint16_t number, length;
            memcpy(&number, buffer + kPanelMsgHeadSize, 2);
            memcpy(&length, buffer + kPanelMsgHeadSize + 2, 2);
            line.Format("[SYS] Rom Param: %u(len=%u)\r\n", unsigned(number), unsigned(length));
            WriteLogFile("rom", line);
        }
        break;
    case PANEL_CMD_FORCE_2D:
        if (needs(1)) {
            line.Format("[SYS] Force2D command:%d", int(buffer[kPanelMsgHeadSize]));
            WriteLogFile("shm", line);
        }
        break;
    case PANEL_CMD_SIMULATE_TIME:
        if (needs(1)) {
            line.Format("[SYS] SimuWithTime command:%d", int(buffer[kPanelMsgHeadSize]));
            WriteLogFile("shm", line);
        }
        break;
    default:
        line.Format("[SYS] Unknown command %u", unsigned(code));
        WriteLogFile("shm", line);
        break;
    }
    (void)payload;
    return 1;
}

// ---- job-state texts

LRESULT CTrayMenuDlg::OnCncJobState(WPARAM, LPARAM lParam) {
    CString text = TakePostedText(lParam);
    if (!m_pReplyQueue)
        return 0;
    text.TrimRight(" ");
    PANEL_MSG msg;
    const int bytes = BuildJobStateMessage(msg, text);
    WriteLogFile("output", text);
    if (text.IsEmpty())
        return 0;
    const char letter = char(toupper(static_cast<unsigned char>(text[0])));
    const CString value = text.Mid(1);
    CSharedMemoryQueue& q = *m_pReplyQueue;
    const bool panel = g_StandAlone != 1;
    switch (letter) {
    case 'T':
        if (panel)
            q.SetTextT(value);
        break;
    case 'W':
        if (panel)
            q.SetWorkPosition(AxisValue(text, 'X'), AxisValue(text, 'Y'), AxisValue(text, 'Z'));
        break;
    case 'O':
        if (panel)
            q.SetOriginPosition(AxisValue(text, 'X'), AxisValue(text, 'Y'), AxisValue(text, 'Z'));
        break;
    case 'S':
        if (panel)
            q.SetTextS(value);
        break;
    case 'P':
        if (!panel)
            break;
        if (value.Left(6).CompareNoCase("CANCEL") == 0) {
            q.Push(&msg, bytes);
        } else if (value.Left(5).CompareNoCase("PAUSE") == 0) {
            q.SetTextS("PAUSE");
            q.Push(&msg, bytes);
        } else if (value.Left(8).CompareNoCase("CONTINUE") == 0) {
            q.SetTextS("ONLINE");
            q.Push(&msg, bytes);
        }
        break;
    case 'D':
        if (panel)
            q.SetTextD(value);
        break;
    case 'H':
        if (panel)
            q.SetTextH(value);
        break;
    case 'L':
        if (panel)
            q.SetTextL(value);
        break;
    case 'N':
        if (panel)
            q.SetTextN(value);
        break;
    case 'A':
        if (panel)
            q.SetTextA(value);
        break;
    case 'V':
        if (panel)
            q.SetTextV(value);
        break;
    case 'C':
        if (panel)
            q.SetTextC(value);
        break;
    case 'G': {
        m_nJobDone = int(ReadDecimal(value));
        if (!panel)
            break;
        q.SetTextG(value);
        const int64_t now = winport::WallClockUnixMs() / 1000;
        if (m_jobStart == 0)
            m_jobStart = now; // the first figure of a job that this station did not start
        const int64_t elapsed = now - m_jobStart;
        q.SetElapsedSeconds(int32_t(elapsed > INT32_MAX ? INT32_MAX : elapsed < 0 ? 0 : elapsed));
        const uint32_t figures[2] = {uint32_t(m_nJobDone), uint32_t(m_nJobTotal)};
        PANEL_MSG progress;
        q.Push(&progress, BuildPanelMessage(progress, PANEL_REPLY_PROGRESS, figures, sizeof figures));
        break;
    }
    case 'R':
        if (panel)
            q.SetTextR(value);
        break;
    default:
        q.Push(&msg, bytes);
        break;
    }
    return 0;
}

void CTrayMenuDlg::StopMainConnector() {
    g_MainConnector.Stop();
}

void CTrayMenuDlg::FreeQueuedText(const MSG& msg) {
    if (msg.message == UM_CNC_JOB_STATE || (msg.message == UM_CNC_NOTIFY && msg.wParam == CNC_NOTIFY_TEXT))
        FreePostedText(msg.lParam);
}
