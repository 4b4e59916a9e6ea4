// The application object. A program defines one global object of a CWinApp-derived class; its constructor
// makes it the process's application. AfxWinMain then runs it: the command line (the arguments after the
// program name, joined by blanks) goes to m_lpCmdLine, InitApplication and InitInstance run, and when
// InitInstance returns TRUE the message loop (Run) runs until WM_QUIT; otherwise ExitInstance.
#pragma once

#include "winport/thread.h"
#include "winport/wnd.h"

#include <vector>

class CDocTemplate;
class CDocument;
class CDC;
struct PRINTDLG;

// A parsed command line: what the program is to do at start (or when another instance hands its command
// line on) and the file it is to do it with.
class WINPORT_API CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;
    // One parameter (a flag without its "-" or "/"); bLast: the last of the line.
    //   flags: "p" print, "pt" print to (the next three parameters name printer, driver, port), "dde",
    //   "unregister"/"unregserver", "regserver", "nologo" (no splash), "embedding"/"automation";
    //   other text: the file name (the first one), or the print-to names.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName, m_strPrinterName, m_strDriverName, m_strPortName;

private:
    int m_nPrintToParams = 0;
};

#define ID_FILE_PRINT_DIRECT 0xE108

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

    // ---- documents: the application owns its templates.
    void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<CDocTemplate*>& GetDocTemplates() const { return m_templates; }
    // Opens the file with the first template; null when it cannot be opened.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    // A new document of the first template.
    afx_msg void OnFileNew();
    // ---- the default printer (print.h): FALSE when there is none
    BOOL GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg);
    BOOL CreatePrinterDC(CDC& dc);
    // The program's command line (m_lpCmdLine split at blanks, quotes keep blanks) into rCmdInfo.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Does what the command line asks: new, open, print (open, then ID_FILE_PRINT_DIRECT to the main
    // window), nothing. FALSE when the file could not be opened, or after printing (the program ends).
    virtual BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend int AfxWinMain(int, char**);
    std::string m_appName, m_exeName, m_cmdLine, m_registryKey;
    std::vector<CDocTemplate*> m_templates;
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
