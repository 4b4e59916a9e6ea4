/*
 * Passes the view's mouse and key events to the text set of the view's document, which does the
 * editing. A press switches text mode on after the text set has handled it, and EndOperator
 * switches it off, drops the selection and closes the edit. The cursor shape depends on settings
 * requested from the main window.
 */
#include "texteditoperator.h"
#include "edit2ddoc.h"
#include "edit2dview.h"
#include "eleset.h"
#include "textset.h"

#include <cstring>

// Writes fixed offsets only and leaves the bytes between them as they were, so GetCursorHandle
// zeroes the whole block first. memcpy is used because a byte array need not be aligned for
// int32_t.
void PresetTextSettings(unsigned char (&r)[TEXT_SETTINGS_SIZE]) {
    const int32_t minusOne = -1, zero = 0, one = 1;
    std::memcpy(r + 0, &minusOne, 4);
    std::memcpy(r + 4, &zero, 4);
    std::memcpy(r + 12, &zero, 4);
    std::memcpy(r + 16, &zero, 4);
    std::memset(r + 32, 0, 40);
    std::memset(r + 72, 0, 16); // a zero point
    std::memset(r + 88, 0, 52);
    std::memcpy(r + 144, &zero, 4);
    std::memcpy(r + 148, &zero, 4);
    std::memset(r + 152, 0, 16);
    std::memcpy(r + 168, &zero, 4);
    std::memcpy(r + 172, &zero, 4);
    r[188] = 0;
    r[217] = 0;
    std::memcpy(r + 220, &minusOne, 4);
    std::memcpy(r + 224, &zero, 4);
    std::memcpy(r + 228, &one, 4);
}

// Gives null for a null view, a view of another class or a view without a document. The set is a
// member of the document, so callers must not delete it.
CEleSet* GetViewEleSet(CZoom2DView* pView) {
    auto* view = dynamic_cast<CEdit2DView*>(pView);
    CEdit2DDoc* doc = view ? view->GetEditDoc() : nullptr;
    return doc ? &doc->m_EleSet : nullptr;
}

namespace {

CTextSet* TextSetOf(CZoom2DView* view) {
    CEleSet* set = GetViewEleSet(view);
    return set ? MorGetTextSet(set) : nullptr;
}

} // namespace

CTextEditOperator::CTextEditOperator() : COperator(CString("TextInputCursor")) {
    m_vertCursor = LoadCursor(AfxFindResourceHandle("VertTextCursor", RT_GROUP_CURSOR), "VertTextCursor");
}
CTextEditOperator::CTextEditOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, CString("TextInputCursor")) {
    m_vertCursor = LoadCursor(AfxFindResourceHandle("VertTextCursor", RT_GROUP_CURSOR), "VertTextCursor");
}
CTextEditOperator::~CTextEditOperator() {
    if (m_vertCursor)
        DestroyCursor(m_vertCursor);
}

void CTextEditOperator::OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    m_pView = pView;
    CTextSet* text = TextSetOf(pView);
    if (!text)
        return;
    text->OnLButtonDown(pView, pView->GetDrawOutput(), nFlags, &point, pView->GetCurrPage());
    text->SetTextMode(1);
}

void CTextEditOperator::OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (CTextSet* text = TextSetOf(pView))
        text->OnMouseMove(pView, pView->GetDrawOutput(), nFlags, &point, pView->GetCurrPage());
}

void CTextEditOperator::OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (CTextSet* text = TextSetOf(pView))
        text->OnLButtonUp(pView, pView->GetDrawOutput(), nFlags, &point, pView->GetCurrPage());
}

void CTextEditOperator::OnKeyDown(CZoom2DView* pView, UINT nChar, UINT nFlags) {
    if (CTextSet* text = TextSetOf(pView))
        text->OnKeyDown(pView, pView->GetDrawOutput(), nChar, 1, nFlags, pView->GetCurrPage());
}

void CTextEditOperator::EndOperator(int) {
    CZoom2DView* view = m_pView;
    CTextSet* text = TextSetOf(view);
    // Past this point view is not null, since a null view yields no text set.
    if (!text)
        return;
    if (view->GetSafeHwnd())
        ::HideCaret(view->GetSafeHwnd());
    text->SetTextMode(0);
    if (text->HasSelText()) {
        if (view->GetSafeHwnd()) {
            CClientDC dc(view);
            CRect client;
            view->GetClientRect(&client);
            // The region is drawn while the selection still exists; SetSelText below resets the
            // range.
            text->DrawSlctRegion(&dc, view, client, view->GetCurrPage());
        }
        text->SetSelText(0, 0);
    }
    text->EndEdit();
}

HCURSOR CTextEditOperator::GetCursorHandle(CDPoint& point) {
    unsigned char settings[TEXT_SETTINGS_SIZE] = {};
    PresetTextSettings(settings);
    // SendMessage returns only after the window has handled the message, so a buffer on the stack
    // is enough. Without a main window the preset values decide.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_GETTEXTSETTINGS, 0, (LPARAM)settings);
    if ((settings[TEXT_SETTINGS_VERTICAL_BYTE] & 1) && m_vertCursor)
        return m_vertCursor;
    return COperator::GetCursorHandle(point);
}
