// The table tool: moves a table's row or column lines and enters its cells. The frames make it as a
// temporary tool when a view finds a table line or cell under the cursor (kinds 20, 21, 22).
#pragma once

#include "operator.h"

class FLATCANVAS_API CTableEditOperator : public COperator {
public:
    CTableEditOperator(CZoom2DView* pView, UINT nOperator, int nKind, int nValue);
    int GetKind() const { return m_nKind; }
    int GetValue() const { return m_nValue; }
    // The cursor of its kind (GetCurrCursor).
    HCURSOR GetCursorHandle(CDPoint& point) override;

protected:
    int m_nKind;
    int m_nValue;
};
