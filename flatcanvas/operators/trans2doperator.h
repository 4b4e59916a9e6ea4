// The rotate and skew tool: the corner handles of one element turn it about a centre, the middle handles
// of its left and right edges skew it vertically, those of its top and bottom edges horizontally, and the
// centre handle moves the centre. The frames make it as a temporary tool when the selection tool's press
// hits a rotate request; a press on nothing ends it.
#pragma once

#include "matric.h"
#include "operator.h"

#include <cstdint>

class CDlgTrans2D;

class FLATCANVAS_API CTrans2DOperator : public COperator {
public:
    CTrans2DOperator();
    CTrans2DOperator(CZoom2DView* pView, UINT nOperator);
    CTrans2DOperator(CZoom2DView* pView, UINT nOperator, int eleId);

    void SetInitIDAndRect(int id, CDRect& rect);
    int GetEleID() const { return m_eleId; }
    CDPoint GetCentre() const { return m_centre; }

    void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int OnRButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void SetParas() override;
    int NeedStopCurrOper() override;
    void OnDraw(CDC* pDC) override;
    void OnPaint(CDC* pDC, CDRect rect) override;
    int CanbeChangeView() override { return 0; }
    void EndOperator(int how) override;
    HCURSOR GetCursorHandle(CDPoint& point) override;

    // The mark of a handle code with its centre on the page point, inverted.
    virtual void DrawBitmap(CDC* pDC, int code, CDPoint point);

protected:
    double HandleSize();
    int HandleAt(CDPoint& point);
    // The transform of the drag in progress to the pointer point; false when the drag has none.
    virtual bool DragMatrix(CDPoint point, CMatric& matrix);
    // Draws the marks' bitmap strip cell at x offset with its centre on the page point.
    void DrawMark(CDC* pDC, UINT bitmapId, int xOffset, CDPoint point);
    // The dialogs work on the element taken up, else on the first selected one; false without either.
    bool TakeActiveElement();
    // Applies the matrix to the element and reloads its contours from the view.
    void ApplyAndReload(CMatric& matrix);
    // Fills the transform dialog's kind and angle from the drag in progress; the angle in degrees,
    // rounded to hundredths, in 0 to 360.
    void FillTransDialog(CDlgTrans2D& dlg);

    int32_t m_eleId = -1;
    CDRect m_eleRect;
    int32_t m_dragHandle = 0;
    int32_t m_pressHandle = 0;
    CDPoint m_downPt;
    CDPoint m_lastPt;
    CDPoint m_centre;
    CRingArray m_eleRings;
    int32_t m_initialised = 0;
    int32_t m_justPicked = 1;
    int32_t m_previewShown = 0; // a preview of m_lastPt stands on the screen
    int32_t m_firstPress = 1;   // no press has reached the tool yet
};

// The steepest skew either tool applies: the tangent of 89 degrees.
inline constexpr double TRANS_MAX_SKEW = 57.28996163075943;
// A skew factor held to +-TRANS_MAX_SKEW (non-finite ones included).
FLATCANVAS_API double BoundSkew(double k);
