/*
 * Draws a one-row tab strip, works out where each tab lies and turns clicks and keys into changes
 * of the current tab. RecalcLayout, or FitItems where the row must shrink, stores a left and a
 * width in each tab; GetRect adds the vertical place, and hit testing, frame, icon and label all
 * start from that rectangle. A key that moves between tabs goes from PreTranslateMessage through
 * the accelerator table to a command handler, a click through OnLButtonDown, and both end in
 * SelectTab. Measuring and painting must use the same font, so both run between PrepareDC and
 * UnprepareDC.
 */
#include "common/xtabctrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

COLORREF g_clrTabFace = ::GetSysColor(COLOR_BTNFACE);
CPen g_penTabShadow(PS_SOLID, 1, ::GetSysColor(COLOR_SCROLLBAR));
CPen g_penTabFace(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
CPen g_penTabLight(PS_SOLID, 1, RGB(255, 255, 255));
CPen g_penTabDark(PS_SOLID, 1, RGB(0, 0, 0));

namespace {

constexpr int kItemHeightTop = 22;
constexpr int kItemHeightBottom = 24;
constexpr int kDisplayInset = 2;   // pixels between the client edge and the display area
constexpr int kUnselectedDrop = 2; // an unselected tab starts this much further from the client edge
constexpr int kIconCanvas = 32;    // icons are drawn at this size and then stretched into the tab
constexpr int kFocusInset = 2;

// The font description the control starts from, then fitted to the system's Chinese face.
constexpr const char* kFontDescription = "-11,0,0,0,400,0,0,0,0,1,2,1,34,MS Sans Serif";
constexpr int kFontHeight = 12;
constexpr int kFontWidth = 6;

// Reads "height,width,escapement,orientation,weight,italic,underline,strike-out,charset,out precision,
// clip precision,quality,pitch and family,face" into lf; missing fields stay 0.
void ParseFontDescription(const char* text, LOGFONT* lf) {
    std::memset(lf, 0, sizeof(*lf));
    // The targets stand in the order of the text, five LONGs and then eight BYTEs, so the field
    // number alone picks one: field 4 is longs[4], the weight, and field 8 is bytes[3], the
    // character set.
    LONG* longs[] = {&lf->lfHeight, &lf->lfWidth, &lf->lfEscapement, &lf->lfOrientation, &lf->lfWeight};
    BYTE* bytes[] = {&lf->lfItalic,       &lf->lfUnderline,     &lf->lfStrikeOut, &lf->lfCharSet,
                     &lf->lfOutPrecision, &lf->lfClipPrecision, &lf->lfQuality,   &lf->lfPitchAndFamily};
    const char* p = text;
    size_t field = 0;
    const size_t numeric = std::size(longs) + std::size(bytes);
    while (field < numeric && *p) {
        const long v = std::strtol(p, nullptr, 10);
        if (field < std::size(longs))
            *longs[field] = (LONG)v;
        else
            *bytes[field - std::size(longs)] = (BYTE)v;
        ++field;
        const char* comma = std::strchr(p, ',');
        if (!comma)
            return;
        p = comma + 1;
    }
    // After the thirteenth comma p stands on the face name and the whole rest is taken, so the
    // name may itself hold commas. The memset above supplies the ending zero, as at most
    // LF_FACESIZE - 1 characters are copied.
    if (field == numeric)
        std::strncpy(lf->lfFaceName, p, LF_FACESIZE - 1);
}

} // namespace

void RegisterXTabCtrlAccelerators() {
    // Each key combination needs its own entry, because an accelerator matches only when Ctrl and
    // Shift are as its flags say. The message map then joins the commands in pairs again.
    winport::RegisterAccelerators(IDR_XTABCTRL_ACCEL,
                                  {
                                      {FVIRTKEY, VK_LEFT, ID_XTAB_PREV},
                                      {FVIRTKEY | FCONTROL | FSHIFT, VK_TAB, ID_XTAB_PREV_CTRL},
                                      {FVIRTKEY, VK_RIGHT, ID_XTAB_NEXT},
                                      {FVIRTKEY | FCONTROL, VK_TAB, ID_XTAB_NEXT_CTRL},
                                      {FVIRTKEY, VK_END, ID_XTAB_LAST},
                                      {FVIRTKEY, VK_HOME, ID_XTAB_FIRST},
                                      {FVIRTKEY, VK_UP, ID_XTAB_CHILD_UP},
                                      {FVIRTKEY, VK_DOWN, ID_XTAB_CHILD_DOWN},
                                      {FVIRTKEY, VK_TAB, ID_XTAB_TABSTOP},
                                      {FVIRTKEY | FSHIFT, VK_TAB, ID_XTAB_TABSTOP_BACK},
                                  });
}

// ---- one tab

void CXTabCtrl::CTabItem::GetRect(CRect* pRect) {
    CRect client;
    owner->GetClientRect(&client);
    const int h = owner->GetItemHeight();
    // At the bottom the strip ends one pixel short of the client edge, because DrawFrame draws on
    // row B itself. With a client 200 high and tabs 24 high, top is 175 and B is 199, the last
    // visible row.
    const int top = owner->StripOnTop() ? client.top : client.bottom - h - 1;
    pRect->SetRect(left, top, left + width, top + h);
}

BOOL CXTabCtrl::CTabItem::HitTest(int x, int y) {
    CRect r;
    GetRect(&r);
    // PtInRect leaves out the right and bottom edges, so neighbours cannot both match: a tab at
    // left 1 with width 46 takes x 1 to 46 and the next begins at 47.
    return r.PtInRect(CPoint(x, y));
}

// A text 40 pixels wide gives 46, or 65 with an icon. Of those 65 LabelRect leaves 59 and DrawIcon
// moves the text in by 17, so 42 remain and nothing is cut. An empty text without an icon gives 6,
// which is raised to 11.
int CXTabCtrl::CTabItem::CalcWidth(CDC* pDC) {
    int w = pDC->GetTextExtent(*this).cx + 2 * kTabMargin;
    if (icon)
        w += kTabMargin + kTabIconSize;
    return std::max(w, kTabMargin + kTabMinTextWidth);
}

CRect CXTabCtrl::CTabItem::LabelRect(BOOL selected) {
    CRect r;
    GetRect(&r);
    if (!selected)
        r.top += kUnselectedDrop;
    r.DeflateRect(kTabMargin, 0);
    return r;
}

int CXTabCtrl::CTabItem::DrawIcon(CDC* pDC, BOOL selected) {
    const CRect label = LabelRect(selected);
    // FitItems can make a tab too narrow for its icon; the text then starts at the label's own
    // left edge.
    if (!icon || label.Width() <= kTabIconSize)
        return label.left;
    CRect box(label.left, label.top, label.left + kTabIconSize, label.bottom);
    // Centres the icon vertically: a selected tab of the top strip is 22 high, so (22 - 16) / 2 =
    // 3 pixels go at each end and 16 stay.
    box.DeflateRect(0, (label.Height() - kTabIconSize) / 2);
    CDC mem;
    CBitmap canvas;
    // The bitmap is made from pDC and not from mem: a new memory DC holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    if (mem.CreateCompatibleDC(pDC) && canvas.CreateCompatibleBitmap(pDC, kIconCanvas, kIconCanvas)) {
        CBitmap* old = mem.SelectObject(&canvas);
        // This colour shows through the transparent parts of the icon. The :: on the next call is
        // needed, as the plain name would find this method.
        mem.FillSolidRect(0, 0, kIconCanvas, kIconCanvas, ::GetSysColor(COLOR_SCROLLBAR));
        ::DrawIcon(mem.GetSafeHdc(), 0, 0, icon);
        pDC->StretchBlt(box.left, box.top, box.Width(), box.Height(), &mem, 0, 0, kIconCanvas, kIconCanvas,
                        SRCCOPY);
        // A bitmap cannot be deleted while a DC has it selected, and canvas is destroyed before
        // mem.
        mem.SelectObject(old);
    }
    return label.left + kTabIconSize + kTabMargin / 2;
}

void CXTabCtrl::CTabItem::DrawLabel(CDC* pDC, BOOL selected, BOOL focusRect) {
    CRect label = LabelRect(selected);
    label.left = DrawIcon(pDC, selected);

    // Shorten to a prefix with "..."; when even one character with the dots is too wide, drop the dots
    // one by one and then the character.
    CString text = *this;
    int n = GetLength();
    // For "Motor" the tries are "Motor", "Moto...", "Mot...", "Mo...", "M...", "M..", "M.", "M"
    // and then nothing. Once n is 1 it falls no further, so the empty check is what ends the loop
    // when a very narrow tab leaves a negative width.
    while (n != 0 && pDC->GetTextExtent(text).cx > label.Width()) {
        if (n >= 2) {
            --n;
            text = Left(n) + "...";
        } else {
            if (text.IsEmpty())
                break;
            text = text.Left(text.GetLength() - 1);
        }
    }
    if (text.IsEmpty())
        return;
    pDC->DrawText(text, &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // The focus rectangle surrounds the text area without the icon, and the return above leaves it
    // out when no text fits.
    if (focusRect) {
        CRect f = label;
        f.DeflateRect(0, kFocusInset);
        pDC->DrawFocusRect(&f);
    }
}

void CXTabCtrl::CTabItem::DrawFrame(CDC* pDC, BOOL selected) {
    CRect r;
    GetRect(&r);
    int L = r.left, T = r.top, R = r.right, B = r.bottom;
    CPen* old = nullptr;
    // Only the first pen replaced is remembered, the one the DC came with, so that it can be put
    // back at the end whatever was selected in between.
    auto pen = [&](CPen* p) {
        CPen* prev = pDC->SelectObject(p);
        if (!old)
            old = prev;
    };
    if (owner->StripOnTop()) {
        if (!selected)
            T += kUnselectedDrop;
        // OnPaint has already drawn the raised edge on rows 21 and 22, and B is 22. The selected
        // tab paints over that inner line in the face colour and so opens into the page; the
        // others draw it white.
        pen(selected ? &g_penTabFace : &g_penTabLight);
        pDC->MoveTo(R - 1, B);
        pDC->LineTo(L, B);
        pen(&g_penTabLight);
        pDC->LineTo(L, T + 2);
        pDC->LineTo(L + 2, T);
        pDC->LineTo(R - 2, T);
        pen(&g_penTabShadow);
        pDC->MoveTo(R - 2, T + 1);
        pDC->LineTo(R - 2, B);
        pen(&g_penTabDark);
        pDC->MoveTo(R - 1, T + 2);
        pDC->LineTo(R - 1, B);
    } else {
        // The fill starts at T and so covers both rows of the raised edge, joining the selected
        // tab to the display area. With a client 200 high those are rows 175 and 176, and T is
        // 175.
        if (selected)
            pDC->FillSolidRect(CRect(L + 1, T, R - 2, B), ::GetSysColor(COLOR_SCROLLBAR));
        if (!selected)
            B -= kUnselectedDrop;
        // T now lies just below the raised edge. Unselected tabs begin here; the selected tab's
        // light and shadow sides go back up across the edge.
        T += 2;
        pen(&g_penTabLight);
        pDC->MoveTo(L, selected ? T - 2 : T);
        pDC->LineTo(L, B - 1);
        pen(&g_penTabShadow);
        pDC->MoveTo(L + 1, B - 2);
        pDC->LineTo(L + 1, B - 1);
        pDC->LineTo(R - 2, B - 1);
        pDC->MoveTo(R - 3, B - 2);
        pDC->LineTo(R - 1, B - 2);
        pDC->MoveTo(R - 2, B - 2);
        // LineTo does not paint its end point, so T - 3 makes T - 2 the last row of a selected
        // tab, and T - 1 makes it T for the others.
        pDC->LineTo(R - 2, selected ? T - 3 : T - 1);
        pen(&g_penTabDark);
        pDC->MoveTo(L + 2, B);
        pDC->LineTo(R - 2, B);
        pDC->MoveTo(R - 2, B - 1);
        pDC->LineTo(R - 1, B - 1);
        pDC->MoveTo(R - 1, B - 2);
        pDC->LineTo(R - 1, T - 1);
    }
    if (old)
        pDC->SelectObject(old);
}

void CXTabCtrl::CTabItem::Draw(CDC* pDC, BOOL selected, BOOL focused) {
    // The frame must come first: in the bottom strip it fills the selected tab's area and would
    // cover the label.
    DrawFrame(pDC, selected);
    DrawLabel(pDC, selected, selected && focused);
}

// ---- the control

BEGIN_MESSAGE_MAP(CXTabCtrl, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_ERASEBKGND()
ON_WM_GETDLGCODE()
ON_COMMAND(ID_XTAB_PREV, &CXTabCtrl::OnPreviousTab)
ON_COMMAND(ID_XTAB_PREV_CTRL, &CXTabCtrl::OnPreviousTab)
ON_COMMAND(ID_XTAB_NEXT, &CXTabCtrl::OnNextTab)
ON_COMMAND(ID_XTAB_NEXT_CTRL, &CXTabCtrl::OnNextTab)
ON_COMMAND(ID_XTAB_LAST, &CXTabCtrl::OnLastTab)
ON_COMMAND(ID_XTAB_FIRST, &CXTabCtrl::OnFirstTab)
ON_COMMAND(ID_XTAB_CHILD_UP, &CXTabCtrl::OnEnterChild)
ON_COMMAND(ID_XTAB_CHILD_DOWN, &CXTabCtrl::OnEnterChild)
ON_COMMAND(ID_XTAB_TABSTOP, &CXTabCtrl::OnLeaveByTab)
ON_COMMAND(ID_XTAB_TABSTOP_BACK, &CXTabCtrl::OnLeaveByTab)
END_MESSAGE_MAP()

CXTabCtrl::CXTabCtrl() {
    HINSTANCE res = AfxGetResourceHandle();
    accelerators = ::LoadAccelerators(res, MAKEINTRESOURCE(IDR_XTABCTRL_ACCEL));
    if (!accelerators) {
        RegisterXTabCtrlAccelerators();
        accelerators = ::LoadAccelerators(res, MAKEINTRESOURCE(IDR_XTABCTRL_ACCEL));
    }
    ASSERT(accelerators != nullptr);
}

CXTabCtrl::~CXTabCtrl() {
    // DeleteItem returns FALSE once the strip is empty. Called from the destructor it is this
    // class's version, so an override in a derived class does not run here.
    while (DeleteItem(0)) {
    }
    font.DeleteObject();
}

BOOL CXTabCtrl::PreCreateWindow(CREATESTRUCT& cs) {
    // OnPaint copies its bitmap over the whole client area; this style keeps that copy off the
    // child windows that lie on the display area.
    cs.style |= WS_CLIPCHILDREN;
    return CWnd::PreCreateWindow(cs);
}

BOOL CXTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // StripOnTop tests only the top bit, so a style with neither bit becomes top, and one with
    // both counts as top too.
    if (!(dwStyle & (kTabStyleTop | kTabStyleBottom)))
        dwStyle |= kTabStyleTop;
    // Set before the window is made, so that StripOnTop already answers for code that runs during
    // CWnd::Create; cut down to its two bits afterwards.
    tabStyle = dwStyle;
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                      (HBRUSH)::GetStockObject(LTGRAY_BRUSH), nullptr);
    if (!CWnd::Create(cls, nullptr, dwStyle | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, pParentWnd, nID))
        return FALSE;
    tabStyle &= kTabStyleTop | kTabStyleBottom;

    LOGFONT lf;
    // Height, width, character set and face are replaced below. What stays from the description is
    // the weight of 400, the plain style, the precisions, the quality and the pitch and family.
    ParseFontDescription(kFontDescription, &lf);
    std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    std::strncpy(lf.lfFaceName, winport::Utf8ToAcp("宋体"), LF_FACESIZE - 1);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = kFontHeight;
    lf.lfWidth = kFontWidth;
    // A CFont must be empty before it can take a new handle.
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
    SetFont(&font);
    return TRUE;
}

CXTabCtrl::CTabItem* CXTabCtrl::GetItem(int index) const {
    return index >= 0 && index < (int)tabs.size() ? tabs[index] : nullptr;
}

int CXTabCtrl::GetItemHeight() const {
    return StripOnTop() ? kItemHeightTop : kItemHeightBottom;
}

// An index that names no tab, such as -1, asks for the size of the whole strip: the sum of the
// widths.
CSize CXTabCtrl::GetItemSize(int index) const {
    if (CTabItem* tab = GetItem(index))
        return CSize(tab->GetWidth(), GetItemHeight());
    int sum = 0;
    for (CTabItem* tab : tabs)
        sum += tab->GetWidth();
    return CSize(sum, GetItemHeight());
}

// Appends at the end and returns the new index, or -1 when memory runs out. It selects nothing: on
// a new strip current stays -1 until SelectTab is called.
int CXTabCtrl::InsertItem(LPCTSTR text, DWORD itemData, HICON icon) {
    auto* tab = new (std::nothrow) CTabItem(text, this);
    if (!tab)
        return -1;
    tabs.push_back(tab);
    tab->SetIcon(icon);
    tab->SetItemData(itemData);
    RecalcLayout();
    if (m_hWnd)
        Invalidate();
    return (int)tabs.size() - 1;
}

BOOL CXTabCtrl::DeleteItem(int index) {
    if (index < 0 || index >= (int)tabs.size())
        return FALSE;
    // The strip owns its tabs, so a pointer got earlier from GetItem is dead after this.
    delete tabs[index];
    tabs.erase(tabs.begin() + index);
    if (m_hWnd) {
        RecalcLayout();
        Invalidate();
    }
    return TRUE;
}

// Hook for derived classes. When SelectTab calls it, current still holds the old index.
void CXTabCtrl::OnSwitchTab(int, int) {}

void CXTabCtrl::GetDisplayRect(CRect* pRect) const {
    GetClientRect(pRect);
    // For a 300 by 200 client with the strip on top this gives 2, 24, 298, 198, which clears the
    // two-pixel raised edge that OnPaint draws from row 21.
    pRect->DeflateRect(kDisplayInset, kDisplayInset);
    if (StripOnTop())
        pRect->top += GetItemHeight();
    else
        pRect->bottom -= GetItemHeight();
}

int CXTabCtrl::HitTest(CPoint point) const {
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->HitTest(point.x, point.y))
            return (int)i;
    return -1;
}

// Returns the width used and changes the tabs only when they do not fit. With 110 pixels for four
// tabs each gets 27, at 1, 28, 55 and 82, and the last takes the remaining 28, so the row ends
// exactly at 110.
int CXTabCtrl::FitItems(int needed, int available) {
    if (available >= needed)
        return needed;
    if (tabs.empty())
        return 0;
    const int count = (int)tabs.size();
    const int w = available / count;
    int x = 1;
    for (int i = 0; i < count - 1; ++i, x += w) {
        tabs[i]->SetLeft(x);
        tabs[i]->SetWidth(w);
    }
    tabs.back()->SetLeft(x);
    tabs.back()->SetWidth(available - x);
    return available;
}

// There is one slot for the replaced font, so each call needs its UnprepareDC before the next
// PrepareDC; a nested call would lose the first font.
void CXTabCtrl::PrepareDC(CDC* pDC) {
    previousFont = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
}

void CXTabCtrl::UnprepareDC(CDC* pDC) {
    if (previousFont)
        pDC->SelectObject(previousFont);
    previousFont = nullptr;
}

void CXTabCtrl::RecalcLayout() {
    // Measuring needs a window's DC, so tabs inserted before Create keep width 0 until a later
    // layout.
    if (tabs.empty() || !m_hWnd)
        return;
    CClientDC dc(this);
    PrepareDC(&dc);
    int x = 1;
    for (CTabItem* tab : tabs) {
        // Measures afresh each time, so an insertion, a deletion or a resize undoes the shares
        // that FitItems handed out.
        tab->SetWidth(tab->CalcWidth(&dc));
        tab->SetLeft(x);
        x += tab->GetWidth();
    }
    UnprepareDC(&dc);
}

// SendMessage returns only after the parent has handled the notice, so callers can keep the record
// on the stack. A larger record such as NMTCKEYDOWN works because its NMHDR comes first.
void CXTabCtrl::NotifyParent(UINT code, NMHDR* hdr) {
    CWnd* parent = GetParent();
    if (!parent || !::IsWindow(parent->GetSafeHwnd()))
        return;
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = (UINT_PTR)GetDlgCtrlID();
    hdr->code = code;
    parent->SendMessage(WM_NOTIFY, (WPARAM)(GetDlgCtrlID() & 0xFFFF), (LPARAM)hdr);
}

void CXTabCtrl::SelectTab(int index) {
    // Callers rely on this check: a click beside the tabs passes -1, and so does OnLastTab on an
    // empty strip. Choosing the current tab again sends no notices.
    if (index < 0 || index >= (int)tabs.size() || index == current)
        return;
    NMHDR hdr{};
    NotifyParent(TCN_SELCHANGING, &hdr);
    OnSwitchTab(current, index);
    // Changed between the two notices, so a parent that asks GetCurSel gets the old tab during
    // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    current = index;
    if (m_hWnd)
        Invalidate();
    NotifyParent(TCN_SELCHANGE, &hdr);
}

BOOL CXTabCtrl::PreTranslateMessage(MSG* pMsg) {
    // TranslateAccelerator sends the command and waits for it, so the tab has already changed when
    // the parent gets TCN_KEYDOWN. An empty strip leaves its keys to the base class.
    if (!tabs.empty() && accelerators && ::TranslateAccelerator(m_hWnd, accelerators, pMsg)) {
        NMTCKEYDOWN key{};
        key.wVKey = LOWORD(pMsg->wParam);
        key.flags = (UINT)pMsg->lParam;
        NotifyParent(TCN_KEYDOWN, &key.hdr);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- messages

void CXTabCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CDC mem;
    CBitmap canvas;
    if (!mem.CreateCompatibleDC(&dc) || !canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height()))
        return;
    PrepareDC(&mem);
    CBitmap* old = mem.SelectObject(&canvas);
    mem.FillSolidRect(&client, g_clrTabFace);
    CRect edge = client;
    if (StripOnTop())
        edge.top += GetItemHeight() - 1;
    else
        edge.bottom -= GetItemHeight() - 1;
    mem.DrawEdge(&edge, EDGE_RAISED, BF_RECT);
    // Focus is looked up at each painting, so the two focus handlers need only invalidate the
    // window.
    const BOOL focused = ::GetFocus() == m_hWnd;
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->Draw(&mem, (int)i == current, focused);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    UnprepareDC(&mem);
}

void CXTabCtrl::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // No Invalidate is needed, because the window class was registered with CS_HREDRAW and
    // CS_VREDRAW and repaints fully on a change of size.
    RecalcLayout();
}

void CXTabCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();
    const int hit = HitTest(point);
    SelectTab(hit);
    // NM_CLICK follows the selection and also comes for a click on the tab that is already
    // current; a click outside the tabs only takes the focus.
    if (hit >= 0) {
        NMHDR hdr{};
        NotifyParent(NM_CLICK, &hdr);
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CXTabCtrl::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    Invalidate();
}

void CXTabCtrl::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    Invalidate();
}

BOOL CXTabCtrl::OnEraseBkgnd(CDC*) {
    // OnPaint covers the whole client area, so erasing first would only cause flicker.
    return TRUE;
}

UINT CXTabCtrl::OnGetDlgCode() {
    // Claims the arrow keys and Tab, which a dialog would otherwise use to move between its
    // controls.
    return DLGC_WANTARROWS | DLGC_WANTTAB;
}

void CXTabCtrl::OnPreviousTab() {
    if (current < 0)
        return;
    SelectTab(current == 0 ? (int)tabs.size() - 1 : current - 1);
}

void CXTabCtrl::OnNextTab() {
    // From the initial -1 this gives tab 0, and from the last of three tabs (2 + 1) % 3 wraps to
    // 0. The empty check also prevents a division by zero.
    if (!tabs.empty())
        SelectTab((current + 1) % (int)tabs.size());
}

void CXTabCtrl::OnLastTab() {
    SelectTab((int)tabs.size() - 1);
}

void CXTabCtrl::OnFirstTab() {
    SelectTab(0);
}

void CXTabCtrl::OnEnterChild() {
    if (CWnd* child = GetTopWindow())
        child->SetFocus();
}

void CXTabCtrl::OnLeaveByTab() {
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // Tab and Shift+Tab both arrive here, so the direction is read from the Shift key; a negative
    // state means that it is down.
    if (CWnd* next = parent->GetNextDlgTabItem(this, ::GetKeyState(VK_SHIFT) < 0))
        next->SetFocus();
}
