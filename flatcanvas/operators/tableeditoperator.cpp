/*
 * Passes the view's mouse and key events to the table set of the view's document. The press turns
 * m_eleId into the table's index and makes that table active before the table set sees the event.
 * Later events look the table set up again through TableSetOf and skip the call if there is none.
 */
#include "tableeditoperator.h"
#include "eleset.h"
#include "flatcanvasmodule.h"
#include "tableset.h"
#include "texteditoperator.h"
#include "zoom2dview.h"

namespace {

CTableSet* TableSetOf(CZoom2DView* view) {
    CEleSet* set = GetViewEleSet(view);
    return set ? MorGetTableSet(set) : nullptr;
}

} // namespace

CTableEditOperator::CTableEditOperator() : COperator(CString("TextInputCursor")) {}
CTableEditOperator::CTableEditOperator(CZoom2DView* pView, UINT nOperator, int nKind, int nValue)
    : COperator(pView, nOperator, "TextInputCursor"), m_tableHitCode(nKind), m_eleId(nValue) {}

void CTableEditOperator::OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    m_pView = pView;
    CEleSet* set = GetViewEleSet(pView);
    if (!set)
        return;
    m_nTypeID = set->GetEleTypeID(m_eleId);
    CTableSet* tables = MorGetTableSet(set);
    // The table set must know which table is meant before it handles the press, so this precedes
    // the forwarded call.
    tables->SetActiveTypeID(m_nTypeID);
    tables->OnLButtonDown(pView, pView->GetDrawOutput(), nFlags, &point, pView->GetCurrPage());
    tables->SetActive(1);
}

void CTableEditOperator::OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (CTableSet* tables = TableSetOf(pView))
        tables->OnMouseMove(pView, pView->GetDrawOutput(), nFlags, &point, pView->GetCurrPage());
}

void CTableEditOperator::OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (CTableSet* tables = TableSetOf(pView))
        tables->OnLButtonUp(pView, pView->GetDrawOutput(), nFlags, &point, pView->GetCurrPage());
    // Sent after the table set has handled the release, and also when no table set was found.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_TABLEEDITDONE, 0, 0);
}

void CTableEditOperator::OnKeyDown(CZoom2DView* pView, UINT nChar, UINT nFlags) {
    if (CTableSet* tables = TableSetOf(pView))
        tables->OnKeyDown(pView, pView->GetDrawOutput(), nChar, 1, nFlags, pView->GetCurrPage());
}

HCURSOR CTableEditOperator::GetCursorHandle(CDPoint&) {
    return GetCurrCursor(m_tableHitCode);
}
