#include "tableeditoperator.h"
#include "eleset.h"
#include "flatcanvasmodule.h"
#include "texteditoperator.h"

CTableEditOperator::CTableEditOperator() : COperator(CString("TextInputCursor")) {}
CTableEditOperator::CTableEditOperator(CZoom2DView* pView, UINT nOperator, int nKind, int nValue)
    : COperator(pView, nOperator, "TextInputCursor"), m_nKind(nKind), m_nValue(nValue) {}

void CTableEditOperator::OnLButtonDown(CZoom2DView* pView, UINT, CDPoint) {
    m_pView = pView;
    if (CEleSet* set = GetViewEleSet(pView))
        m_nTypeID = set->GetEleTypeID(m_nValue);
}

void CTableEditOperator::OnMouseMove(CZoom2DView*, UINT, CDPoint) {}

void CTableEditOperator::OnLButtonUp(CZoom2DView*, UINT, CDPoint) {
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_TABLEEDITDONE, 0, 0);
}

HCURSOR CTableEditOperator::GetCursorHandle(CDPoint&) {
    return GetCurrCursor(m_nKind);
}
