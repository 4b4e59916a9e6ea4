// The application object. A program defines one global object of a CWinApp-derived class; its constructor
// makes it the process's application. AfxWinMain then runs it: the command line (the arguments after the
// program name, joined by blanks) goes to m_lpCmdLine, InitApplication and InitInstance run, and when
// InitInstance returns TRUE the message loop (Run) runs until WM_QUIT; otherwise ExitInstance.
#pragma once

#include "winport/thread.h"
#include "winport/wnd.h"

class WINPORT_API CWinApp : public CCmdTarget, public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    // The application profile (an INI file in place of the registry key).
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    void EnableHtmlHelp() {}
    void LoadStdProfileSettings(UINT = 4) {}

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszHelpFilePath = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    afx_msg void OnHelp() {}
    afx_msg void OnAppExit();

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend int AfxWinMain(int, char**);
    std::string m_appName, m_exeName, m_cmdLine, m_registryKey;
};

// The feature pack's application: the managers it offers are kept as switches.
class WINPORT_API CWinAppEx : public CWinApp {
    DECLARE_DYNAMIC(CWinAppEx)
public:
    explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(bResourceSmartUpdate) {}
    BOOL InitContextMenuManager() { return m_bContextMenuManager = TRUE; }
    BOOL InitShellManager() { return m_bShellManager = TRUE; }
    BOOL InitKeyboardManager() { return m_bKeyboardManager = TRUE; }
    BOOL InitTooltipManager() { return m_bTooltipManager = TRUE; }
    BOOL InitMouseManager() { return TRUE; }
    BOOL m_bResourceSmartUpdate;
    BOOL m_bContextMenuManager = FALSE;
    BOOL m_bShellManager = FALSE;
    BOOL m_bKeyboardManager = FALSE;
    BOOL m_bTooltipManager = FALSE;
};

WINPORT_API CWinApp* AfxGetApp();
// The main window of the calling thread's thread object, else of the application.
WINPORT_API CWnd* AfxGetMainWnd();
WINPORT_API LPCTSTR AfxGetAppName();
// Runs the application object with the program's arguments; returns the exit code.
WINPORT_API int AfxWinMain(int argc, char** argv);
WINPORT_API BOOL AfxEnableControlContainer();
WINPORT_API void InitCommonControls();
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
WINPORT_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000
