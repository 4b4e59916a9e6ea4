// CZoomViewWithRuler: a zoom view that brings its own rulers and scroll bars. When it is created it puts a
// corner box, a horizontal and a vertical ruler and two scroll bars into its parent window and keeps them
// laid out around itself; where the plain zoom view reports its scroll extent and ruler settings to its
// parent, this view sets its own bars and rulers directly.
//
// R below is the thickness of rulers and scroll bars, LPtoDP(4.5 mm). Around a rectangle (l, t, r, b) of
// the parent's client area the layout is: with rulers, the corner at (l, t) R x R, the horizontal ruler
// along the top from l + R, the vertical ruler down the left from t + R; the vertical scroll bar down the
// right edge and the horizontal one along the bottom, both starting past the rulers; the view keeps
// (l + k, t + k, r - s, b - s), k = R with rulers, s = R while the horizontal scroll bar is visible.
//
// Scroll bars and rulers are set as rulerbars.h says. A bar moves with every scroll code; the view follows
// only when the scroll ends, with the bar's position at that moment.
#pragma once

#include "flatcanvas_api.h"
#include "rulerbars.h"
#include "rulerwnd.h"
#include "zoom2dview.h"

#ifndef WM_SETCOORDINATE
#define WM_SETCOORDINATE 0x448 // wParam CDPoint* user point
#endif
#ifndef WM_MAINRESETSIZE
#define WM_MAINRESETSIZE 0x474
#endif

#define AFX_IDW_HSCROLL_FIRST 59904
#define AFX_IDW_VSCROLL_FIRST 59920

inline constexpr UINT RULERVIEW_CORNER_ID = 100;
inline constexpr UINT RULERVIEW_RULER_ID = 200;

class CZoomViewWithRuler;

// A scroll bar of the view, placed in the view's parent: its scroll codes reach the parent, which hands
// them back to the bar, and the bar passes them on to the view.
class FLATCANVAS_API CRulerViewScrollBar : public CScrollBar {
public:
    explicit CRulerViewScrollBar(CZoomViewWithRuler* view) : m_pView(view) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    CZoomViewWithRuler* m_pView;
    bool m_bPassing = false; // the view has the message: its own reflection stays with it
};

class FLATCANVAS_API CZoomViewWithRuler : public CZoom2DView {
    DECLARE_DYNCREATE(CZoomViewWithRuler)
public:
    CZoomViewWithRuler();
    ~CZoomViewWithRuler() override;

    void OnInitialUpdate() override;
    // The class library's window rectangle for a client rectangle (the layer draws no non-client area),
    // then the children laid out around it; the layout guard is cleared.
    virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);

    // Lays the children out around rect (the view's rectangle in the parent's client coordinates) and
    // returns the rectangle left for the view; without the rulers' or the parent's window, rect itself.
    CRect ResetSize(CRect rect);
    // Sets both scroll bars from the extent, the visible page rectangle and the Y direction (1 down).
    void SetScrollSizesAndPos(CDSize total, CDRect visible, int yDirection);
    // Sets both rulers; a scale below 0.00001 counts as 1.
    void ResetRulerBar(double scale, CDPoint userOrigin, int userCorType);
    // Marks the cursor's user point on the rulers.
    void SetCurrCoordinate(double x, double y);
    void SetCurrCoordinate(CDPoint point);

    CCornorWnd& GetCornor() { return m_wndCornor; }
    CRulerWnd& GetHorzRuler() { return m_wndHRuler; }
    CRulerWnd& GetVertRuler() { return m_wndVRuler; }
    CScrollBar& GetHorzScroll() { return m_wndHScroll; }
    CScrollBar& GetVertScroll() { return m_wndVScroll; }
    BOOL IsLayoutGuarded() const { return m_bLayoutGuard != 0; }

protected:
    void ResetRulerBar() override;
    void SetScrollSizesAndPos() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnWMSetScrollSizePos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSetRulerPara(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSetCoordinate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMMainResetSize(WPARAM wParam, LPARAM lParam);
    afx_msg void OnViewZoomPrev();
    DECLARE_MESSAGE_MAP()

    // ---- members, in this order
    CCornorWnd m_wndCornor;
    CRulerWnd m_wndHRuler;
    CRulerWnd m_wndVRuler;
    CRulerViewScrollBar m_wndHScroll{this};
    CRulerViewScrollBar m_wndVScroll{this};
    int32_t m_bLayoutGuard = 1; // size messages are ignored while set

private:
    // Lays out around the view's own rectangle and moves the view to what is left.
    void FitToParent(CRect rectInParent);
};
