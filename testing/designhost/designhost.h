// The design host: what the host design program is to the design libraries, for tests and
// demonstrations.
//
// - CDesignHostApp makes the document template (design document, ruler frame, edit view), the main frame and
//   runs the program's command line. Without arguments it starts with an empty document.
// - CDesignHostFrame is the main window: the operation main frame plus the answers to the design half's
//   host messages: the device tool bar and its connection (none yet), the current colour (1098) and the
//   device bar a view wants shown (1139).
// - The document keeps the paths with their elements: moves, transforms, rewrites and removals of
//   elements (and their undo) move the paths, work them out again or take them away and back, so the
//   host has nothing to add for that.
#pragma once

#include "edit2ddoc.h"
#include "edit2dview.h"
#include "opermainframe.h"
#include "rulerscrllframe.h"
#include "tbarusbdevslct.h"
#include "winport.h"

#define DESIGNHOST_API __attribute__((visibility("default")))

// Host messages of the design half.
#ifndef WM_GET_USB_DEV_CNNT
#define WM_GET_USB_DEV_CNNT 0x793A // wParam CTBarUSBDevSlct** or 0, lParam CUSBDevCnnt** or 0
#endif
#define WM_GETCURRCOLOR 1098  // (WM_USER + 74): answers the current colour index
#define WM_SHOWDEVICEBAR 1139 // (WM_USER + 115): wParam the kind of output view, lParam its device tool bar

#define IDR_DESIGNTYPE 128

class DESIGNHOST_API CDesignHostFrame : public COperMainFrame {
    DECLARE_DYNCREATE(CDesignHostFrame)
public:
    int m_nCurrColor = 0;            // the colour the colour bar has chosen (1098)
    int m_nDeviceBarKind = 0;        // the last view's request (1139): its kind, 0 none
    CWnd* m_pRequestedBar = nullptr; // and its bar

    // The device tool bar: made by CreateDeviceBar (the program does at start; tests when they need it),
    // owned by the frame. Until it exists WM_GET_USB_DEV_CNNT leaves the caller's pointers as they were.
    CTBarUSBDevSlct* m_pDevBar = nullptr;
    BOOL CreateDeviceBar();
    ~CDesignHostFrame() override;

    afx_msg LRESULT OnGetUSBDevCnnt(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCurrColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowDeviceBar(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()
};

class DESIGNHOST_API CDesignHostApp : public CWinApp {
public:
    CDesignHostApp();
    ~CDesignHostApp() override;
    BOOL InitInstance() override;
    // The template and the main frame, without running a command line; FALSE when the frame cannot be
    // made.
    BOOL CreateHost();
    CDesignHostFrame* GetHostFrame() const { return m_pHostFrame; }
    CMultiDocTemplate* GetDesignTemplate() const { return m_pTemplate; }
    int ExitInstance() override;

protected:
    // The main window the host makes; a test may give one of its own derived from the host frame.
    virtual CDesignHostFrame* NewHostFrame() { return new CDesignHostFrame; }
    // The view class of the design template; a test may give another edit view.
    virtual CRuntimeClass* DesignViewClass() { return RUNTIME_CLASS(CEdit2DView); }

private:
    void DestroyHost();
    CDesignHostFrame* m_pHostFrame = nullptr; // owned
    CMultiDocTemplate* m_pTemplate = nullptr; // owned by the application's template list
};
