// The zoom tool bar with its ratio box (see zoomtoolbar.h).
#include "zoomtoolbar.h"
#include "flatcanvasmodule.h"
#include "flatcanvasres_ids.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Runs a tool bar whose combo box shows and sets the zoom of the active MDI child's view. Creation
// makes the box while the bar window is being created, and the box is placed over a button slot
// once the buttons are loaded. A ratio picked from the list or typed and confirmed with Enter goes
// to the view as WM_VIEWZOOMRATIO in per cent. The last accepted or shown text is kept, so that
// unreadable input can be replaced by it.
IMPLEMENT_DYNAMIC(CZoomToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CZoomToolBar, CToolBar)
ON_WM_CREATE()
ON_CBN_SELCHANGE(ZOOMBAR_RATIO_ID, &CZoomToolBar::OnSelchangeCmbZoomRatio)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kBarStyle = WS_CHILD | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
constexpr DWORD kBoxStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_AUTOHSCROLL | CBS_DROPDOWN;

CString RatioText(int percent) {
    CString text;
    text.Format("%d%%", percent);
    return text;
}

} // namespace

CZoomToolBar::CZoomToolBar() = default;
CZoomToolBar::~CZoomToolBar() = default;

int CZoomToolBar::CreateOwn(CFrameWnd* frame) {
    if (!frame || !CreateEx(frame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), ZOOMBAR_ID) ||
        !LoadToolBar(IDR_FC_ZOOMBAR))
        return 0;
    char title[64] = {};
    LoadString(flatcanvas::GetResourceLibrary(), IDS_FC_ZOOMBAR_TITLE, title, sizeof title);
    SetWindowText(title);
    // Has to follow LoadToolBar: the slot that the box covers exists only once the buttons are
    // loaded.
    SetItemRect();
    return 1;
}

int CZoomToolBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_cmbZoomRatio.Create(kBoxStyle, CRect(0, 0, ZOOMBAR_RATIO_WIDTH, ZOOMBAR_RATIO_DROP_HEIGHT), this,
                               ZOOMBAR_RATIO_ID))
        return 0;
    LOGFONT lf{};
    if (!SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0) || !m_font.CreateFontIndirect(&lf))
        m_font.CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    // The control does not take ownership of the font, so the font is a member and lives as long
    // as the bar.
    m_cmbZoomRatio.SetFont(&m_font);
    SetInitZoomRatio();
    return 0;
}

void CZoomToolBar::SetItemRect() {
    if (!m_cmbZoomRatio.m_hWnd || GetCount() <= ZOOMBAR_RATIO_BUTTON)
        return;
    CRect box;
    m_cmbZoomRatio.GetWindowRect(&box);
    // The button becomes a gap as wide as the box; this precedes GetItemRect so that the rectangle
    // read is the widened one.
    SetButtonInfo(ZOOMBAR_RATIO_BUTTON, ZOOMBAR_RATIO_ID, TBBS_SEPARATOR, box.Width());
    CRect item;
    GetItemRect(ZOOMBAR_RATIO_BUTTON, &item);
    // Centres the box vertically: an item 24 high and a box 20 high give an offset of 2.
    m_cmbZoomRatio.SetWindowPos(nullptr, item.left, item.top + (item.Height() - box.Height()) / 2, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CZoomToolBar::SetInitZoomRatio() {
    for (int percent : ZOOMBAR_RATIOS) {
        const int i = m_cmbZoomRatio.AddString(RatioText(percent));
        m_cmbZoomRatio.SetItemData(i, (DWORD_PTR)percent);
    }
}

void CZoomToolBar::ShowCurrRatio(int percent) {
    m_strCurrRatio = RatioText(percent);
    if (m_cmbZoomRatio.m_hWnd)
        m_cmbZoomRatio.SetWindowText(m_strCurrRatio);
}

bool CZoomToolBar::ParseRatio(const char* text, int& percent) {
    if (!text)
        return false;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // Parsing stops at the first non-digit, so "150%" gives 150; empty text, zero, negatives and
    // values above INT_MAX are refused, leaving percent untouched.
    if (end == text || errno == ERANGE || value <= 0 || value > INT_MAX)
        return false;
    percent = (int)value;
    return true;
}

void CZoomToolBar::SendToActiveChildView(int percent) {
    auto* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    if (!child)
        return;
    if (CWnd* view = child->GetDlgItem(AFX_IDW_PANE_FIRST))
        view->SendMessage(WM_VIEWZOOMRATIO, (WPARAM)percent, 0);
}

void CZoomToolBar::OnSelchangeCmbZoomRatio() {
    const int i = m_cmbZoomRatio.GetCurSel();
    if (i < 0)
        return;
    // The edit part still holds the old text during this notification, so the text is read from
    // the list.
    m_cmbZoomRatio.GetLBText(i, m_strCurrRatio);
    SendToActiveChildView((int)m_cmbZoomRatio.GetItemData(i));
}

void CZoomToolBar::OnRatioTyped() {
    char typed[ZOOMBAR_RATIO_TEXT_MAX + 1] = {};
    m_cmbZoomRatio.GetWindowText(typed, ZOOMBAR_RATIO_TEXT_MAX + 1);
    int percent = 0;
    if (!ParseRatio(typed, percent)) {
        m_cmbZoomRatio.SetWindowText(m_strCurrRatio);
        return;
    }
    const CString text = RatioText(percent);
    int i = m_cmbZoomRatio.FindStringExact(-1, text);
    if (i < 0) {
        // A new ratio goes to the top with its number as item data, which a later pick from the
        // list sends.
        i = m_cmbZoomRatio.InsertString(0, text);
        m_cmbZoomRatio.SetItemData(i, (DWORD_PTR)percent);
    }
    m_cmbZoomRatio.SetCurSel(i);
    m_cmbZoomRatio.SetWindowText(text);
    m_strCurrRatio = text;
    // SetCurSel raises no CBN_SELCHANGE, so the view is told here.
    SendToActiveChildView(percent);
}

BOOL CZoomToolBar::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd && m_hWnd) {
        // The box itself, or a window inside it.
        HWND child = pMsg->hwnd;
        // Climbs to the bar's direct child, because the focus is usually in the combo box's inner
        // edit window.
        while (child && ::GetParent(child) != m_hWnd)
            child = ::GetParent(child);
        if (child && ::GetDlgCtrlID(child) == (int)ZOOMBAR_RATIO_ID && pMsg->message == WM_KEYDOWN) {
            if (pMsg->wParam == VK_RETURN) {
                OnRatioTyped();
            } else {
                TranslateMessage(pMsg);
                // Other keys are dispatched straight to the box and reported as handled, so the
                // frame's accelerators do not take them while typing.
                DispatchMessage(pMsg);
            }
            return TRUE;
        }
    }
    return CToolBar::PreTranslateMessage(pMsg);
}
