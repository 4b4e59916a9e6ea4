// The application object and the program's entry through AfxWinMain.
#include "winport/winapp.h"
#include "winport/ini.h"
#include "winport/paths.h"
#include "winport/resources.h"
#include "winport/scripted_user.h"

#include <atomic>

namespace {
// Set by the CWinApp constructor and read by AfxWinMain, so the application object must exist
// before AfxWinMain is called.
std::atomic<CWinApp*> g_app{nullptr};
} // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (lpszAppName) {
        m_appName = lpszAppName;
        m_pszAppName = m_appName.c_str();
    }
    m_hInstance = AfxGetInstanceHandle();
    m_cmdLine = "";
    // Points into m_cmdLine's own buffer, so it has to be taken again whenever m_cmdLine is
    // assigned.
    m_lpCmdLine = m_cmdLine.data();
    m_bAutoDelete = FALSE;
    g_app = this;
}

CWinApp::~CWinApp() {
    CWinApp* self = this;
    // Clears the pointer only if it still names this object; an application object constructed
    // later stays registered.
    g_app.compare_exchange_strong(self, nullptr);
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }
BOOL CWinApp::PreTranslateMessage(MSG* pMsg) { return AfxPreTranslateMessage(pMsg); }
BOOL CWinApp::OnIdle(LONG) { return FALSE; }

// Fetches and dispatches messages until GetMessage returns 0 for WM_QUIT. A message that
// PreTranslateMessage handles is not dispatched.
int CWinApp::Run() {
    MSG msg;
    for (;;) {
        if (!GetMessage(&msg, nullptr, 0, 0))
            break;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Idle work starts only when the queue is empty. OnIdle gets 0, 1, 2 and so on until it
        // returns FALSE, and the next message waits until then; the base version returns FALSE at
        // once, so it runs once.
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
            for (LONG n = 0; OnIdle(n); ++n) {
            }
        // Once the main window is gone, OnAppExit posts the quit message instead of sending
        // WM_CLOSE.
        if (m_pMainWnd && !::IsWindow(m_pMainWnd->m_hWnd))
            m_pMainWnd = nullptr;
    }
    ExitInstance();
    // The exit code is the value given to PostQuitMessage; the result of ExitInstance is not used
    // on this path.
    return (int)msg.wParam;
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
    return ::MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, lpszPrompt, AfxGetAppName(), nType);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const { return ::LoadIcon(m_hInstance, MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIcon(m_hInstance, lpszResourceName); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
    return ::LoadCursor(m_hInstance, MAKEINTRESOURCE(nIDResource));
}
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_registryKey.c_str();
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    return winport::GetAppProfileString(lpszSection, lpszEntry, lpszDefault);
}
UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    return winport::GetAppProfileInt(lpszSection, lpszEntry, nDefault);
}
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    return winport::WriteAppProfileString(lpszSection, lpszEntry, lpszValue);
}
BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    return winport::WriteAppProfileInt(lpszSection, lpszEntry, nValue);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

CWinApp* AfxGetApp() { return g_app; }

// The current thread's main window comes first, and the application's is the fallback.
CWnd* AfxGetMainWnd() {
    CWinThread* t = AfxGetThread();
    if (t && t->m_pMainWnd)
        return t->m_pMainWnd;
    CWinApp* app = g_app;
    return app ? app->m_pMainWnd : nullptr;
}

LPCTSTR AfxGetAppName() {
    CWinApp* app = g_app;
    return app && app->m_pszAppName ? app->m_pszAppName : "";
}

// Returns -1 when no application object exists. Otherwise it fills in the command line and names
// before InitApplication and InitInstance run, so both can rely on them.
int AfxWinMain(int argc, char** argv) {
    CWinApp* app = g_app;
    if (!app)
        return -1;
    std::string cmd;
    // Starts at 1 to leave out the program's own path: arguments "tool", "-x", "a.txt" give "-x
    // a.txt".
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            cmd += ' ';
        cmd += argv[i];
    }
    app->m_cmdLine = cmd;
    app->m_lpCmdLine = app->m_cmdLine.data();
    char path[MAX_PATH] = "";
    GetModuleFileName(nullptr, path, MAX_PATH);
    std::string exe = path;
    // Accepts either kind of slash, then cuts at the last dot only: "/opt/bin/tool.1.exe" becomes
    // "tool.1".
    size_t slash = exe.find_last_of("\\/");
    if (slash != std::string::npos)
        exe = exe.substr(slash + 1);
    size_t dot = exe.rfind('.');
    if (dot != std::string::npos)
        exe = exe.substr(0, dot);
    app->m_exeName = exe;
    app->m_pszExeName = app->m_exeName.c_str();
    // The executable's name serves only when the constructor was given none.
    if (!app->m_pszAppName) {
        app->m_appName = exe;
        app->m_pszAppName = app->m_appName.c_str();
    }
    // If InitApplication fails, InitInstance is not called. Either failure skips the message loop
    // and makes ExitInstance's result the exit code.
    if (!app->InitApplication() || !app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

BOOL AfxEnableControlContainer() { return TRUE; }
void InitCommonControls() {}
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
