// The stretch tool: the corner handles of one element scale it uniformly about a centre, the middle
// handles of its left and right edges in x only, those of its top and bottom edges in y only, and the
// centre handle moves the centre. It shares the rotate tool's take-up, marks and life.
#pragma once

#include "trans2doperator.h"

class CDlgStretchPara;

class FLATCANVAS_API CTransStretchOperator : public CTrans2DOperator {
public:
    CTransStretchOperator(CZoom2DView* pView, UINT nOperator);

    void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void SetParas() override;
    HCURSOR GetCursorHandle(CDPoint& point) override;
    void DrawBitmap(CDC* pDC, int code, CDPoint point) override;

protected:
    bool DragMatrix(CDPoint point, CMatric& matrix) override;
    // The factors of the drag to the point, each axis on its own; an axis whose press lies on the
    // centre's line keeps 1.
    void AxisFactors(CDPoint point, double& rx, double& ry, bool& hasX, bool& hasY);
    // Fills the stretch dialog from the drag in progress (100 % without one), the element's size and
    // the centre.
    void FillStretchDialog(CDlgStretchPara& dlg);
};
