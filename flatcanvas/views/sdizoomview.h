// CSDIZoomView: a view that a zoom view swaps in for itself in a single-document frame, the way a print
// preview takes the frame's view pane. It keeps the view that opened it (the last view of its creation
// context), the preview state its opener handed over (deleted with the view) and the tool bars and
// modeless tool dialogs it shows beside itself (owned, destroyed when the view closes).
//
// Closing: the preview close procedure (SDIZoomViewCloseProc) reaches OnSDIZoomViewClose, which destroys
// and deletes the tool windows in order, empties the list and then sends WM_SDIZOOMVIEWCLOSE to the opener
// (wParam this view), which leaves the preview mode and restores itself.
#pragma once

#include "flatcanvas_api.h"
#include "zoomviewwithruler.h"

#ifndef WM_SDIZOOMVIEWCLOSE
#define WM_SDIZOOMVIEWCLOSE 0x472
#endif

class FLATCANVAS_API CSDIZoomView : public CZoomViewWithRuler {
    DECLARE_DYNCREATE(CSDIZoomView)
public:
    CSDIZoomView();
    ~CSDIZoomView() override;

    // ---- virtual operations added to those of CZoomViewWithRuler, in virtual table order
    virtual void OnSDIZoomViewClose();
    // Derived views create their tool bars and modeless tool dialogs here and append them to the list.
    virtual void CreateAndShowToolBar();

    CView* GetOpener() const { return m_pOpenerView; }
    // Takes the preview state (the view deletes it).
    void SetPreviewState(CPrintPreviewState* pState) { m_pPreviewState = pState; }
    CPrintPreviewState* GetPreviewState() const { return m_pPreviewState; }
    INT_PTR GetToolWndCount() const { return m_ToolWnds.GetSize(); }
    CWnd* GetToolWnd(INT_PTR i) const { return m_ToolWnds[i]; }
    // Appends a tool window (the view owns it from then on).
    void AddToolWnd(CWnd* pWnd) { m_ToolWnds.Add(pWnd); }

protected:
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    // ---- members, in this order
    CView* m_pOpenerView = nullptr;
    CPrintPreviewState* m_pPreviewState = nullptr;
    CArray<CWnd*, CWnd*> m_ToolWnds;

private:
    // Destroys and deletes the tool windows in order and empties the list.
    void DestroyToolWnds();
};

// The preview close procedure the opener installs: the frame's view pane closes as above. Returns 0.
FLATCANVAS_API BOOL CALLBACK SDIZoomViewCloseProc(CFrameWnd* pFrameWnd);
