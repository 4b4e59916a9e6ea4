#include "tableeditoperator.h"
#include "flatcanvasmodule.h"

CTableEditOperator::CTableEditOperator(CZoom2DView* pView, UINT nOperator, int nKind, int nValue)
    : COperator(pView, nOperator, "TextInputCursor"), m_nKind(nKind), m_nValue(nValue) {}

HCURSOR CTableEditOperator::GetCursorHandle(CDPoint&) {
    return GetCurrCursor(m_nKind);
}
