/*
 * Draws a push button from up to four bitmaps and turns mouse presses into BN_CLICKED commands for
 * the parent. The load methods fill the bitmap slots, and DrawItem, reached through the
 * WM_DRAWITEM that OnChildNotify takes, picks one by the item's state. Button down, button up and
 * loss of capture share m_bHeld, which is set while a press that began here is still live.
 */
#include "winport/bitmapbutton.h"
#include "winport/dc.h"
#include "winport/ownerdraw.h"

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BEGIN_MESSAGE_MAP(CBitmapButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_CAPTURECHANGED, &CBitmapButton::OnCaptureChanged)
END_MESSAGE_MAP()

namespace {

BOOL LoadOptional(CBitmap& bitmap, LPCTSTR name) {
    // Emptied first, so a null name or a failed load leaves no earlier picture behind; DrawItem
    // passes over an empty slot.
    bitmap.DeleteObject();
    return name != nullptr && bitmap.LoadBitmap(name);
}

LPCTSTR IdName(UINT id) {
    return id ? MAKEINTRESOURCE(id) : nullptr;
}

} // namespace

BOOL CBitmapButton::LoadBitmaps(LPCTSTR up, LPCTSTR down, LPCTSTR focus, LPCTSTR disabled) {
    LoadOptional(m_bitmapSel, down);
    LoadOptional(m_bitmapFocus, focus);
    LoadOptional(m_bitmapDisabled, disabled);
    // Only the up picture decides the result, since it stands in for the other three.
    return LoadOptional(m_bitmap, up);
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled) {
    return LoadBitmaps(IdName(up), IdName(down), IdName(focus), IdName(disabled));
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
    if (pParent == nullptr || !SubclassDlgItem(nID, pParent))
        return FALSE;
    CString caption;
    GetWindowText(caption);
    static const char* const kSuffix[4] = {"U", "D", "F", "X"};
    // A caption of "OK" gives the names OKU, OKD, OKF and OKX.
    for (int i = 0; i < 4; ++i)
        m_strLoadedNames[i] = caption + kSuffix[i];
    if (caption.IsEmpty() ||
        !LoadBitmaps(m_strLoadedNames[0], m_strLoadedNames[1], m_strLoadedNames[2], m_strLoadedNames[3]))
        return FALSE;
    SizeToContent();
    return TRUE;
}

void CBitmapButton::SizeToContent() {
    BITMAP info{};
    if (m_bitmap.GetSafeHandle() == nullptr || !m_bitmap.GetBitmap(&info))
        return;
    SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::OnLButtonDown(UINT, CPoint) {
    if (!IsWindowEnabled())
        return;
    m_bHeld = TRUE;
    SetFocus();
    SetCapture();
    SetState(TRUE);
}

void CBitmapButton::OnLButtonUp(UINT, CPoint point) {
    const BOOL wasHeld = m_bHeld;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once: OnCaptureChanged then
    // finds nothing held.
    m_bHeld = FALSE;
    SetState(FALSE);
    if (GetCapture() == this)
        ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    // Comes last because the parent's handler may destroy this button; no member is used after it.
    if (wasHeld && client.PtInRect(point) && IsWindowEnabled())
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), (LPARAM)m_hWnd);
}

LRESULT CBitmapButton::OnCaptureChanged(WPARAM, LPARAM) {
    if (m_bHeld) {
        m_bHeld = FALSE;
        SetState(FALSE);
    }
    return 0;
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    // Selected wins over focus and focus over disabled; a state without its own picture falls
    // through to the next test.
    CBitmap* image = &m_bitmap;
    if ((dis->itemState & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        image = &m_bitmapSel;
    else if ((dis->itemState & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        image = &m_bitmapFocus;
    else if ((dis->itemState & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        image = &m_bitmapDisabled;
    if (image->GetSafeHandle() == nullptr)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(image);
    const CRect item = dis->rcItem;
    dc->BitBlt(item.left, item.top, item.Width(), item.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that is destroyed, and so that it can be selected
    // again at the next draw.
    memory.SelectObject(old);
}

BOOL CBitmapButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CButton::OnChildNotify(message, wParam, lParam, pResult);
}
