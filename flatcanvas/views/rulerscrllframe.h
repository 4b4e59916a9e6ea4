// CRulerScrllFrame: the document child frame of the 2D views in the multiple-document host. Around its
// view (the pane) it places a corner box, a horizontal and a vertical ruler, and its own horizontal and
// vertical scroll bars; the view reports its scale, origin, scroll extent and cursor position to it by
// message. It can put a view of another class in its view's place and give that view back, so that one
// special view moves between the children (SetExtendViewActive, ChangeSpecWndBase).
//
// t below is the thickness of rulers and scroll bars, LPtoDP(4.5 mm).
//
// Scroll sizes: horizontal range = total width / (visible width / 30), vertical range = total height /
// (visible height / 20), both truncated and held to 0..20000; an extent of 0 or a result that is not
// finite gives range 0 and position 0.
#pragma once

#include "dpoint.h"
#include "drect.h"
#include "flatcanvas_api.h"
#include "rulerwnd.h"
#include "zoom2dview.h"
#include "winport.h"

#ifndef WM_VIEWHSCROLL
#define WM_VIEWHSCROLL 0x402 // to the pane: wParam the position, lParam the maximum
#endif
#ifndef WM_VIEWVSCROLL
#define WM_VIEWVSCROLL 0x403
#endif
#ifndef WM_SETSCROLLSIZEPOS
#define WM_SETSCROLLSIZEPOS 0x446 // lParam tagSCROLLSIZEPOS*
#endif
#ifndef WM_SETRULERPARA
#define WM_SETRULERPARA 0x447 // wParam tagRULERPARA*
#endif
#ifndef WM_SETCOORDINATE
#define WM_SETCOORDINATE 0x448 // wParam CDPoint*
#endif

// The records of WM_SETSCROLLSIZEPOS and WM_SETRULERPARA are the zoom view's (zoom2dview.h).

inline constexpr UINT RULERFRAME_CORNER_ID = 100;
inline constexpr UINT RULERFRAME_RULER_ID = 200;
inline constexpr UINT RULERFRAME_VSCROLL_ID = 400;
inline constexpr UINT RULERFRAME_HSCROLL_ID = 500;
inline constexpr UINT RULERFRAME_SWAPPED_VIEW_ID = 0xE901;
inline constexpr int RULERFRAME_SCROLL_MAX = 20000;
inline constexpr DWORD RULERFRAME_STYLE = 0x51CF8000; // child, visible, maximised, caption, system menu,
                                                      // sizing border, min and max boxes, document title

class FLATCANVAS_API CRulerScrllFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CRulerScrllFrame)
public:
    CRulerScrllFrame();
    ~CRulerScrllFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    void ResetRulerBar(double scale, CDPoint origin, int corType);
    void ResetSize(int cx, int cy);
    void SetScrollSizesAndPos(CDSize sizeTotal, CDRect rectVisible, int bFlag);
    void SetCurrCoordinate(double x, double y);
    void SetCurrCoordinate(CDPoint point);
    void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) override;
    // Puts a view of pNewClass in the pane (taking it from another child when one has it, else making
    // one); a view of pBaseClass that leaves is kept as the base view, another one is destroyed.
    CView* SetExtendViewActive(CRuntimeClass* pNewClass, CRuntimeClass* pBaseClass, BOOL bShowRuler,
                               BOOL bShowScroll);
    // Gives the pane's view of that class away (hidden, out of the document) and puts the base view
    // back; null when the pane's view is not of that class or there is no base view.
    CView* ChangeSpecWndBase(CRuntimeClass* pViewClass);

    // The scroll range for an extent shown in parts of the visible size (see above).
    static int ScrollMax(double total, double visiblePart);

    CRulerWnd& GetHorzRuler() { return m_wndHRuler; }
    CRulerWnd& GetVertRuler() { return m_wndVRuler; }
    CCornorWnd& GetCornor() { return m_wndCornor; }
    CScrollBar& GetHorzScroll() { return m_wndHScroll; }
    CScrollBar& GetVertScroll() { return m_wndVScroll; }
    CView* GetBaseView() const { return m_pBaseView; }

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnWMSetScrollSizePos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSetRulerPara(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSetCoordinate(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()
    // The new position of a scroll bar for a scroll code; the pane is told on end-scroll (code 8).
    void Scroll(CScrollBar& bar, UINT code, UINT thumb, UINT paneMessage);
    // Shows pNew in the pane in place of pOld (ids swapped, document and active view moved).
    void SwapIntoPane(CView* pNew, CView* pOld);
    void ShowBars(BOOL bRulers, BOOL bScrolls);
    void RelayoutAll();

    CCornorWnd m_wndCornor;
    CRulerWnd m_wndHRuler{RULER_HORZ};
    CRulerWnd m_wndVRuler{RULER_VERT};
    CScrollBar m_wndHScroll;
    CScrollBar m_wndVScroll;
    CView* m_pBaseView = nullptr;
};
