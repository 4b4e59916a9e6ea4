// The ruler bars and the corner box of the 2D views with rulers.
//
// A ruler shows the view's coordinate along one side: ticks every step (a small tick, a longer one every
// fifth, a full one with its label every tenth), an arrow at the cursor position, and it lets the user
// drag a guide line out of it into a view. Positions are millimetres of the drawing; the scale is screen
// millimetres per drawing millimetre and LPtoDP turns screen millimetres into pixels.
//
// The step starts at one user unit (the length unit's factor from system parameter block 8, or 1 mm when
// the block cannot be read or its factor is unusable) and adapts while drawing: divided by 10 while two
// ticks would lie more than 4 pixels apart, then multiplied by 10 while they would lie less than 2 pixels
// apart. It adapts only while step x scale is positive and finite, so the two loops always end. Labels
// give the value at the tick in user units (tick index x step / one unit), which stays right after the
// step has adapted.
#pragma once

#include "flatcanvas_api.h"
#include "winport.h"

// Messages to the view under a dragged guide line: wParam the ruler's style, lParam the point in the
// view's client coordinates (x low word, y high word); nonzero: the view drew it (XOR) or took it.
#ifndef WM_HINTLINEDRAW
#define WM_HINTLINEDRAW 0x441
#endif
#ifndef WM_HINTLINEDOWN
#define WM_HINTLINEDOWN 0x442
#endif
// To the active view: open the guide-line editor; wParam the ruler's style, lParam 0.
#ifndef WM_HINTLINEPOSEDIT
#define WM_HINTLINEPOSEDIT 0x476
#endif

inline constexpr int RULER_HORZ = 1;
inline constexpr int RULER_VERT = 2;
inline constexpr double RULER_THICKNESS_MM = 4.5; // rulers and scroll bars, screen millimetres
inline constexpr COLORREF RULER_BACK_COLOR = RGB(240, 240, 240);

class FLATCANVAS_API CRulerWnd : public CWnd {
    DECLARE_DYNAMIC(CRulerWnd)
public:
    CRulerWnd();
    explicit CRulerWnd(int style);

    void SetStyle(int style) { m_nStyle = style; }
    int GetRulerStyle() const { return m_nStyle; }
    // Step back to one user unit; keeps the origin, scale and direction and redraws at once.
    void SetOrgInfo(double scale, double origin, int direction);
    // Moves the arrow: the old one is removed, the new one drawn.
    void SetCurPos(double position);
    void DrawPosFlag(CDC* pDC, double position);
    void DrawRuler(CDC* pDC);

    // The first tick index for the origin and step (see DrawRuler).
    static long FirstTickIndex(double origin, double step);
    // The step after adapting to the scale (the loops of DrawRuler).
    static double AdaptStep(double step, double scale);

    double GetStep() const { return m_dStep; }
    double GetOrigin() const { return m_dOrigin; }
    double GetScale() const { return m_dScale; }
    double GetCurPos() const { return m_dCurPos; }
    BOOL IsArrowShown() const { return m_bArrowShown; }
    int GetDirection() const { return m_bDirection; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    int m_bDirection = 0; // values grow to the right (horizontal) or downwards (vertical)
    int m_bArrowShown = 0;
    double m_dCurPos = 0.0; // mm
    int m_nStyle = RULER_HORZ;
    double m_dOrigin = -1.0; // mm at pixel 0
    double m_dStep = 1.0;    // mm between two small ticks
    double m_dScale = 1.0;
    int m_bDragging = 0;
    int m_bGuideShown = 0;
    int m_nGuideX = 0, m_nGuideY = 0; // client coordinates of the view that drew it
};

class FLATCANVAS_API CCornorWnd : public CWnd {
    DECLARE_DYNAMIC(CCornorWnd)
public:
    void DrawCornor(CDC* pDC, CRect rect);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
