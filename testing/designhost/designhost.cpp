// The design host (see designhost.h).
#include "designhost.h"
#include "flatcanvasmodule.h"

// Gives the design libraries a main frame that answers their host messages, and the application
// that builds and ends it. CreateHost makes the document template before the frame, and
// InitInstance adds the device tool bar and runs the command line. The frame then answers from its
// own fields: the bar, the colour index and the last bar request. ExitInstance and the destructor
// both end in DestroyHost.
IMPLEMENT_DYNCREATE(CDesignHostFrame, COperMainFrame)

BEGIN_MESSAGE_MAP(CDesignHostFrame, COperMainFrame)
ON_MESSAGE(WM_GET_USB_DEV_CNNT, &CDesignHostFrame::OnGetUSBDevCnnt)
ON_MESSAGE(WM_GETCURRCOLOR, &CDesignHostFrame::OnGetCurrColor)
ON_MESSAGE(WM_SHOWDEVICEBAR, &CDesignHostFrame::OnShowDeviceBar)
END_MESSAGE_MAP()

// Without a device tool bar both pointers stay as the caller set them (null), which the callers take as
// "no device".
LRESULT CDesignHostFrame::OnGetUSBDevCnnt(WPARAM wParam, LPARAM lParam) {
    if (!m_pDevBar || !m_pDevBar->GetSafeHwnd())
        return 0;
    if (wParam)
        *reinterpret_cast<CTBarUSBDevSlct**>(wParam) = m_pDevBar;
    if (lParam)
        *reinterpret_cast<CUSBDevCnnt**>(lParam) = &m_pDevBar->m_USBCnnt;
    return 1;
}

BOOL CDesignHostFrame::CreateDeviceBar() {
    // The bar object is kept even when CreateOwn fails, so a later call makes no second one and
    // only reports whether the first has a window.
    if (m_pDevBar)
        return m_pDevBar->GetSafeHwnd() != nullptr;
    m_pDevBar = new CTBarUSBDevSlct;
    return m_pDevBar->CreateOwn(this) != 0;
}

CDesignHostFrame::~CDesignHostFrame() {
    delete m_pDevBar;
}

LRESULT CDesignHostFrame::OnGetCurrColor(WPARAM, LPARAM) {
    return m_nCurrColor;
}

LRESULT CDesignHostFrame::OnShowDeviceBar(WPARAM wParam, LPARAM lParam) {
    m_nDeviceBarKind = (int)wParam;
    m_pRequestedBar = reinterpret_cast<CWnd*>(lParam);
    return 1;
}

CDesignHostApp::CDesignHostApp() : CWinApp("DesignHost") {}

BOOL CDesignHostApp::CreateHost() {
    if (m_pHostFrame)
        return TRUE;
    InitFlatcanvasDLL();
    m_pTemplate = new CMultiDocTemplate(IDR_DESIGNTYPE, RUNTIME_CLASS(CEdit2DDoc),
                                        RUNTIME_CLASS(CRulerScrllFrame), DesignViewClass());
    AddDocTemplate(m_pTemplate);
    m_pHostFrame = NewHostFrame();
    if (!m_pHostFrame->Create(nullptr, "Design host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              CRect(0, 0, 1024, 768))) {
        delete m_pHostFrame;
        m_pHostFrame = nullptr;
        return FALSE;
    }
    m_pMainWnd = m_pHostFrame;
    return TRUE;
}

BOOL CDesignHostApp::InitInstance() {
    if (!CreateHost())
        return FALSE;
    // The result is not checked: without a bar window the host still starts, and OnGetUSBDevCnnt
    // answers 0.
    m_pHostFrame->CreateDeviceBar();
    CCommandLineInfo info;
    ParseCommandLine(info);
    return ProcessShellCommand(info);
}

int CDesignHostApp::ExitInstance() {
    DestroyHost();
    return CWinApp::ExitInstance();
}

CDesignHostApp::~CDesignHostApp() {
    DestroyHost();
}

void CDesignHostApp::DestroyHost() {
    // Cleared before the delete, so the application never holds a pointer to a destroyed frame.
    // After ExitInstance the destructor comes here again, finds null and deletes nothing.
    if (m_pMainWnd == m_pHostFrame)
        m_pMainWnd = nullptr;
    delete m_pHostFrame;
    m_pHostFrame = nullptr;
}
