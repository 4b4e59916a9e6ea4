// The table tool: hands the press, the drag, the release and the keys to the document's table set, which
// moves the table's row or column lines and selects its cells. The frames make it as a temporary tool
// when a view finds a table line or cell under the cursor (kinds 20, 21, 22); it asks to be stopped after
// the release and reports the release to the main window (WM_TABLEEDITDONE).
#pragma once

#include "operator.h"

inline constexpr UINT WM_TABLEEDITDONE = WM_USER + 123; // 0x47B

class FLATCANVAS_API CTableEditOperator : public COperator {
public:
    CTableEditOperator();
    CTableEditOperator(CZoom2DView* pView, UINT nOperator, int nKind, int nValue);
    int GetKind() const { return m_tableHitCode; }
    int GetValue() const { return m_eleId; }
    // The table's index in the table set, found at the press; -1 before.
    int GetTypeID() const { return m_nTypeID; }

    void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int OnRButtonDown(CZoom2DView*, UINT, CDPoint) override { return 1; }
    int OnRButtonUp(CZoom2DView*, UINT, CDPoint) override { return 1; }
    void OnKeyDown(CZoom2DView* pView, UINT nChar, UINT nFlags) override;
    int NeedStopCurrOper() override { return 1; }
    void OnDraw(CDC*) override {}
    void EndOperator(int) override {}
    // The cursor of its kind (GetCurrCursor).
    HCURSOR GetCursorHandle(CDPoint& point) override;

protected:
    int m_tableHitCode = 0; // 20 to 22: the table part the press hit
    int m_eleId = 0;        // the table element's id
    int m_nTypeID = -1;
};
