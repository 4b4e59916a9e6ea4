/*
 * Keeps child controls in place while their parent window is resized. AnchorWindow measures a
 * child once and stores its corners as pixel margins from percentage anchor points; LayoutControls
 * later turns those margins back into rectangles for the current client size and moves the
 * children that differ. Both use AnchorPoint on the rectangle from GetLayoutClientRect, so the
 * rounding is the same each time. ClipChildren goes over the same entries to shape the clip region
 * for painting. Controls must be anchored while they still stand at their designed positions,
 * before the first resize.
 */
#include "common/resizablelayout.h"

#include <cstring>

namespace {

constexpr int kClassNameMax = 260;
constexpr DWORD kButtonTypeMask = 0x0F;
constexpr DWORD kStaticTypeMask = 0x1F;

CString ClassOf(HWND hwnd) {
    // The buffer starts zeroed, so a failed GetClassName yields an empty string, which matches
    // none of the class tests.
    char name[kClassNameMax + 1] = {};
    ::GetClassName(hwnd, name, kClassNameMax);
    return CString(name);
}

// Signed 32-bit anchor point: extent * percent / 100, truncated toward zero.
int AnchorPoint(int extent, int percent) {
    return extent * percent / 100;
}

} // namespace

CRSLayout::~CRSLayout() {
    RemoveAllAnchors();
}

void CRSLayout::AnchorItem(UINT id, CSize anchorTL, CSize anchorBR) {
    CWnd* wnd = GetLayoutWnd();
    if (!wnd)
        return;
    HWND child = nullptr;
    wnd->GetDlgItem((int)id, &child);
    AnchorWindow(child, anchorTL, anchorBR);
}

void CRSLayout::ChildRect(HWND hwnd, CRect* pRect) {
    ::GetWindowRect(hwnd, pRect);
    // GetWindowRect gives screen coordinates, while margins and placements are in client
    // coordinates of the layout window.
    GetLayoutWnd()->ScreenToClient(pRect);
}

void CRSLayout::AnchorWindow(HWND hwnd, CSize anchorTL, CSize anchorBR) {
    CWnd* wnd = GetLayoutWnd();
    if (!wnd)
        return;
    ASSERT(::IsWindow(hwnd));
    ASSERT(::IsChild(wnd->GetSafeHwnd(), hwnd));
    ASSERT(anchorTL != ANCHOR_NONE);
    // Without a window the entry would read as a callback entry among the window entries.
    if (!hwnd)
        return;

    LayoutInfo info;
    info.hwnd = hwnd;
    const CString cls = ClassOf(hwnd);
    // BS_ values are a number in the low four bits, not separate flags, so the type is masked out
    // and compared whole.
    if (cls == "Button" && (::GetWindowLong(hwnd, GWL_STYLE) & kButtonTypeMask) == BS_GROUPBOX)
        CWnd::ModifyStyle(hwnd, 0, WS_CLIPSIBLINGS, 0);
    // For a list box this makes LayoutControls decide noCopyBits anew at each resize, in place of
    // the value set below.
    info.adjustHScroll = cls == "ListBox";
    info.noCopyBits = WantsRefresh(hwnd);

    CRect client;
    GetLayoutClientRect(&client);
    const int w = client.Width(), h = client.Height();
    CRect child;
    ChildRect(hwnd, &child);

    // With no second anchor both corners follow the same point, so the control moves but keeps its
    // size.
    if (anchorBR == ANCHOR_NONE)
        anchorBR = anchorTL;
    info.anchorTL = anchorTL;
    info.anchorBR = anchorBR;
    // Example: in a client 400 wide, a right edge at 390 anchored at 100 percent gets margin -10;
    // at width 500 it is placed at 490.
    info.marginTL = CSize(child.left - AnchorPoint(w, anchorTL.cx), child.top - AnchorPoint(h, anchorTL.cy));
    info.marginBR =
        CSize(child.right - AnchorPoint(w, anchorBR.cx), child.bottom - AnchorPoint(h, anchorBR.cy));

    // Inserting at the end of the window entries keeps them ahead of all callback entries,
    // whatever the order of registration. LayoutControls relies on that split.
    m_entries.insert(m_entries.begin() + m_windowEntries, info);
    ++m_windowEntries;
}

void CRSLayout::AddLayoutCallback(UINT id) {
    LayoutInfo info;
    info.callbackId = id;
    m_entries.push_back(info);
}

void CRSLayout::LayoutControls() {
    CWnd* wnd = GetLayoutWnd();
    if (!wnd)
        return;
    CRect client;
    GetLayoutClientRect(&client);
    const int w = client.Width(), h = client.Height();
    const int n = (int)m_entries.size();

    HDWP batch = ::BeginDeferWindowPos(n);
    for (int i = 0; i < n; ++i) {
        // A copy, so a callback can fill in the window, anchors and margins for this pass without
        // touching the stored entry.
        LayoutInfo info = m_entries[i];
        if (!info.hwnd) {
            // True once, at the first callback entry: the window batch is committed here and a new
            // one opened for the entries left.
            if (i == m_windowEntries) {
                ::EndDeferWindowPos(batch);
                batch = ::BeginDeferWindowPos(n - i);
            }
            if (!OnLayoutCallback(info))
                continue;
        }
        CRect current;
        ChildRect(info.hwnd, &current);
        const CRect next(AnchorPoint(w, info.anchorTL.cx) + info.marginTL.cx,
                         AnchorPoint(h, info.anchorTL.cy) + info.marginTL.cy,
                         AnchorPoint(w, info.anchorBR.cx) + info.marginBR.cx,
                         AnchorPoint(h, info.anchorBR.cy) + info.marginBR.cy);
        if (next == current)
            continue;
        if (info.adjustHScroll) {
            CWnd* child = CWnd::FromHandle(info.hwnd);
            const int growth = next.Width() - current.Width();
            const int limit = child->GetScrollLimit(SB_HORZ);
            // Growing wider lowers the scroll limit. With limit 100, position 90 and growth 20 the
            // new limit is 80, so the content must shift and its old pixels cannot be copied.
            info.noCopyBits = limit > 0 && child->GetScrollPos(SB_HORZ) > limit - growth;
        }
        UINT flags = SWP_NOZORDER | SWP_NOOWNERZORDER;
        if (info.noCopyBits)
            flags |= SWP_NOCOPYBITS;
        if (next.TopLeft() == current.TopLeft())
            flags |= SWP_NOMOVE;
        if (next.Size() == current.Size())
            flags |= SWP_NOSIZE;
        batch = ::DeferWindowPos(batch, info.hwnd, nullptr, next.left, next.top, next.Width(), next.Height(),
                                 flags);
    }
    ::EndDeferWindowPos(batch);
}

void CRSLayout::ClipChildren(CDC* pDC) {
    for (const LayoutInfo& info : m_entries)
        if (info.hwnd && ::IsWindowVisible(info.hwnd))
            ClipChild(info.hwnd, pDC);
}

void CRSLayout::ClipChild(HWND hwnd, CDC* pDC) {
    if (!GetLayoutWnd())
        return;
    CRect rect;
    ChildRect(hwnd, &rect);
    pDC->DPtoLP(&rect);
    CRgn region;
    // GetWindowRgn copies into an existing region, so an empty one has to be created first.
    region.CreateRectRgn(0, 0, 0, 0);
    if (::GetWindowRgn(hwnd, (HRGN)region.GetSafeHandle()) == COMPLEXREGION)
        region.OffsetRgn(rect.TopLeft());
    else
        region.SetRectRgn(&rect);
    ::ExtSelectClipRgn(pDC->GetSafeHdc(), (HRGN)region.GetSafeHandle(),
                       WantsClipping(hwnd) ? RGN_DIFF : RGN_OR);
}

void CRSLayout::ShiftLeftMargin(HWND hwnd, int dx) {
    for (LayoutInfo& info : m_entries)
        if (info.hwnd == hwnd)
            info.marginTL.cx += dx;
}

void CRSLayout::ShiftRightMargin(HWND hwnd, int dx) {
    for (LayoutInfo& info : m_entries)
        if (info.hwnd == hwnd)
            info.marginBR.cx += dx;
}

void CRSLayout::RemoveAllAnchors() {
    m_entries.clear();
    m_windowEntries = 0;
}

// TRUE makes ClipChild cut the child out of the clip region, so the parent's painting leaves it
// alone; FALSE adds its area, so the parent paints the background behind it, as group boxes and
// text labels need.
BOOL CRSLayout::WantsClipping(HWND hwnd) {
    const CString cls = ClassOf(hwnd);
    const DWORD style = (DWORD)::GetWindowLong(hwnd, GWL_STYLE);
    if (cls == "ToolbarWindow32")
        return (style & TBSTYLE_TRANSPARENT) == 0;
    if (cls == "Button")
        return (style & kButtonTypeMask) != BS_GROUPBOX;
    if (cls == "Static") {
        switch (style & kStaticTypeMask) {
        case SS_ICON:
        case SS_ENHMETAFILE:
            return (style & SS_CENTERIMAGE) == 0;
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT:
        case SS_BITMAP:
        case SS_ETCHEDHORZ:
        case SS_ETCHEDVERT:
            return TRUE;
        default:
            return FALSE;
        }
    }
    return TRUE;
}

// Tells AnchorWindow which children must be redrawn in full when they move or change size. Of the
// built-in classes only static controls qualify, since their content may be laid out anew for a
// new size.
BOOL CRSLayout::WantsRefresh(HWND hwnd) {
    if (ClassOf(hwnd) != "Static")
        return FALSE;
    const DWORD style = (DWORD)::GetWindowLong(hwnd, GWL_STYLE);
    switch (style & kStaticTypeMask) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_BITMAP:
    case SS_ENHMETAFILE:
        return TRUE;
    case SS_ICON:
    case SS_SIMPLE:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
        return FALSE;
    default:
        return (style & SS_CENTERIMAGE) != 0;
    }
}

void CRSLayout::GetLayoutClientRect(CRect* pRect) {
    CWnd* wnd = GetLayoutWnd();
    if (wnd)
        wnd->GetClientRect(pRect);
    else
        pRect->SetRectEmpty();
}

// A derived class that calls AddLayoutCallback must override this. Returning TRUE has
// LayoutControls place the filled-in entry; FALSE skips it.
BOOL CRSLayout::OnLayoutCallback(LayoutInfo&) {
    ASSERT(!"a layout with callback entries must place them itself");
    return FALSE;
}
