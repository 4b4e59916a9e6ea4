/*
 * Takes the program from the sockets to the end of the tray dialog in one pass through
 * InitInstance, in an order the dialog relies on: the program folder and machine profiles first,
 * then the registered resources, from which the dialog's constructor loads its icon.
 */
#include "traymenuapp.h"

#include "common/stationhelpers.h"
#include "config/device.h"
#include "traymenudlg.h"
#include "traymenustate.h"

#include <memory>

CTrayMenuApp::SocketStartup CTrayMenuApp::s_socketStartup = &WSAStartup;
CTrayMenuApp::SocketCleanup CTrayMenuApp::s_socketCleanup = &WSACleanup;

CTrayMenuApp::CTrayMenuApp() : CWinAppEx(TRUE) {}

BOOL CTrayMenuApp::InitInstance() {
    WSADATA data;
    if (s_socketStartup(kSocketsVersion, &data) != 0) {
        AfxMessageBox(kSocketsFailed, MB_OK);
        // A program started by the panel may have nobody at its screen: the reason goes to the log too.
        const CString cmdLine = m_lpCmdLine ? m_lpCmdLine : "";
        // A bar marks a start by the panel, the same test that ParseStationCommandLine makes.
        if (cmdLine.Find('|') >= 0)
            AppendDailyLogLine(GetModuleFolder(),
                               CTime::GetCurrentTime().Format("%d %H:%M:%S ") + "Failed to WSAStartup");
        return FALSE;
    }
    AfxEnableControlContainer();
    InitCommonControls();
    InitContextMenuManager();
    InitShellManager();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    CMFCButton::EnableWindowsTheming();
    g_ProgramFolder = GetModuleFolder();
    LoadDeviceProfiles();

    RegisterTrayMenuResources();
    auto dlg = std::make_unique<CTrayMenuDlg>();
    dlg->m_strCmdLine = m_lpCmdLine ? m_lpCmdLine : "";
    m_pMainWnd = dlg.get();
    dlg->DoModal();

    s_socketCleanup();
    // Cleared first, so the application does not keep a pointer to the dialog deleted next.
    m_pMainWnd = nullptr;
    dlg.reset(); // removes the tray icon
    return FALSE;
}
