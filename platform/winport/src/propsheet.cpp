// Property sheets and pages (see propsheet.h for the page protocol).
#include "winport/propsheet.h"
#include "winport/resources.h"
#include "window_internal.h"

#include <algorithm>

using namespace winport::detail;

namespace {
// Pixel sizes handed straight to CreateWindowEx by OnInitDialog, with no conversion from dialog
// units.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 7;
} // namespace

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CMFCPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

// Return and Escape in a page reach the page's OnOK / OnCancel, which do nothing: only the sheet closes.
BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
ON_COMMAND(IDOK, &CPropertyPage::OnPageOK)
ON_COMMAND(IDCANCEL, &CPropertyPage::OnPageCancel)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage() { m_psp.dwSize = sizeof m_psp; }

// With nIDCaption 0 the caption stays empty and PSP_USETITLE stays unset, so GetTitle falls back
// to the caption in the dialog template.
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD dwSize) : CDialog(nIDTemplate) {
    m_psp.dwSize = dwSize;
    m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
    if (nIDCaption) {
        m_strCaption.LoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD dwSize)
    : CDialog(lpszTemplateName) {
    m_psp.dwSize = dwSize;
    m_psp.pszTemplate = lpszTemplateName;
    if (nIDCaption) {
        m_strCaption.LoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

// The page's own caption wins, then the template's caption, then an empty string. m_nIDHelp serves
// as the template id here, as it does when ActivatePage creates the window.
CString CPropertyPage::GetTitle() const {
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    const winport::DialogTemplate* t = winport::FindDialogTemplate(m_nIDHelp);
    return t ? CString(t->caption.c_str()) : CString();
}

// ActivatePage calls this before showing the page; an override that returns FALSE keeps the
// previous page in place. From the second activation on, the controls are refilled from the
// members, which picks up values that other pages have changed meanwhile.
BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE; // OnInitDialog has just moved the values in
    else
        UpdateData(FALSE);
    return TRUE;
}

// Moves the control values into the members. FALSE, when validation fails, stops a page change in
// ActivatePage or OnTabSelChanging and stops ApplyAll.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// ApplyAll calls this on each page that has a window. An override returning FALSE ends the run and
// brings that page to the front.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
// Only the active page is asked; FALSE keeps the sheet open, and then no page gets OnReset.
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// The flag must be stored before the sheet is told, because PageModified reads the flags of all
// pages. Told first, it would still see the old TRUE when a page clears its flag, and Apply would
// stay enabled.
void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged;
    if (m_pSheet)
        m_pSheet->PageModified(this, bChanged);
}

// Works only on existing buttons: called before the sheet has a window, it does nothing and is not
// remembered.
void CPropertyPage::CancelToClose() {
    if (m_pSheet && m_pSheet->m_hWnd) {
        m_pSheet->SetDlgItemText(IDOK, "Close");
        if (CWnd* c = m_pSheet->GetDlgItem(IDCANCEL))
            c->EnableWindow(FALSE);
    }
}

// Pages are asked in sheet order. Those not yet activated have no window and are passed over, so 0
// can mean that nobody was there to answer.
LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
    if (!m_pSheet)
        return 0;
    // Sent to the other pages that have windows until one answers non-zero (PSM_QUERYSIBLINGS).
    for (CPropertyPage* p : m_pSheet->m_pages)
        if (p != this && p->m_hWnd)
            if (LRESULT r = p->SendMessage(WM_USER + 108, wParam, lParam))
                return r;
    return 0;
}

// ---- sheet

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
ON_COMMAND(IDOK, &CPropertySheet::OnSheetOK)
ON_COMMAND(IDCANCEL, &CPropertySheet::OnSheetCancel)
ON_COMMAND(ID_APPLY_NOW, &CPropertySheet::OnApplyNow)
ON_COMMAND(ID_WIZBACK, &CPropertySheet::OnWizBack)
ON_COMMAND(ID_WIZNEXT, &CPropertySheet::OnWizNext)
ON_COMMAND(ID_WIZFINISH, &CPropertySheet::OnWizFinish)
ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabSelChanging)
ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabSelChange)
ON_MESSAGE(PSM_SETWIZBUTTONS, &CPropertySheet::OnSetWizButtons)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() { m_psh.dwSize = sizeof m_psh; }

// Delegating to the default constructor sets m_psh.dwSize. The parent and start page are only
// stored; OnInitDialog uses the start page once the window exists.
CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
    m_strCaption.LoadString(nIDCaption);
    m_pParentWnd = pParentWnd;
    m_nStartPage = iSelectPage;
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
    m_strCaption = pszCaption;
    m_pParentWnd = pParentWnd;
    m_nStartPage = iSelectPage;
}

// The handle can outlive its window, hence the IsWindow test. Pages are held as plain pointers and
// are not deleted here.
CPropertySheet::~CPropertySheet() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

// Before the window exists a page is only listed, and OnInitDialog gives it a tab later. On a live
// sheet the tab is added at once, and the first page put into an empty sheet becomes active. A
// null page is ignored.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage)
        return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (m_hWnd) {
        // The new page is last in m_pages, so the third page gets tab 2. Tab index and m_pages
        // index must stay equal, since OnTabSelChange uses one as the other.
        GetTabControl()->InsertItem((int)m_pages.size() - 1, pPage->GetTitle());
        if (m_nActive < 0)
            ActivatePage(0, false);
    }
}

// A page that is not in the sheet gives index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
    if (nPage < 0 || nPage >= (int)m_pages.size())
        return;
    CPropertyPage* page = m_pages[nPage];
    // A neighbour takes over before the active page goes: page 1 when page 0 leaves, otherwise the
    // one before. The leaving page is not asked, so invalid input cannot block its removal.
    if (m_hWnd && nPage == m_nActive && m_pages.size() > 1)
        ActivatePage(nPage == 0 ? 1 : nPage - 1, false);
    // Only the window is destroyed; the page object remains the caller's and can be added again.
    if (page->m_hWnd)
        page->DestroyWindow();
    page->m_pSheet = nullptr;
    m_pages.erase(m_pages.begin() + nPage);
    // Pages behind the removed one move down by one. Removing active page 0 of three first
    // activates page 1, and the decrement then makes it 0. Equality remains when no neighbour took
    // over, and then no page is active.
    if (m_nActive > nPage)
        --m_nActive;
    else if (m_nActive == nPage)
        m_nActive = -1;
    if (m_hWnd) {
        // Deletes the matching tab to keep both indexes in step, then selects the active page's
        // tab again under its new number.
        GetTabControl()->DeleteItem(nPage);
        if (m_nActive >= 0)
            GetTabControl()->SetCurSel(m_nActive);
    }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < (int)m_pages.size() ? m_pages[nPage] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : (int)(it - m_pages.begin());
}

// While no page is active yet, this reports the page that would be shown first, or null if the
// start index is out of range.
CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(m_nActive >= 0 ? m_nActive : (int)m_nStartPage);
}

CTabCtrl* CPropertySheet::GetTabControl() const {
    return static_cast<CTabCtrl*>(CWnd::FromHandle(DialogItem(m_hWnd, AFX_IDC_TAB_CONTROL, false)));
}

// Without a window the index is only noted as the start page, and TRUE means it was in range. With
// a window the current page may refuse through OnKillActive.
BOOL CPropertySheet::SetActivePage(int nPage) {
    if (!m_hWnd) {
        if (nPage < 0 || nPage >= (int)m_pages.size())
            return FALSE;
        m_nStartPage = (UINT)nPage;
        return TRUE;
    }
    return ActivatePage(nPage, true);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

// All page changes come through here. On FALSE m_nActive is unchanged: the index was out of range,
// the old page refused to go, the window could not be created or the new page refused. Callers
// pass askOldPage as false when the old page has already been asked or must not be able to object.
BOOL CPropertySheet::ActivatePage(int nPage, bool askOldPage) {
    if (nPage < 0 || nPage >= (int)m_pages.size())
        return FALSE;
    if (nPage == m_nActive)
        return TRUE;
    CPropertyPage* old = GetPage(m_nActive);
    if (old && askOldPage && old->m_hWnd && !old->OnKillActive())
        return FALSE;
    CPropertyPage* page = m_pages[nPage];
    // Page windows are made on first activation, so a page never visited has none. ApplyAll and
    // OnSheetCancel rely on this to skip such pages.
    if (!page->m_hWnd) {
        if (!page->Create(page->m_nIDHelp, this))
            return FALSE;
        // A page template may describe a framed popup. The frame styles are replaced by WS_CHILD
        // before SetParent so that the page sits inside the sheet and moves with it.
        page->ModifyStyle(WS_POPUP | WS_CAPTION | WS_DLGFRAME | WS_THICKFRAME, WS_CHILD);
        ::SetParent(page->m_hWnd, m_hWnd);
    }
    // Asked before the old page is hidden, so a refusal leaves that page visible. A click has by
    // then already moved the tab selection, which is therefore set back to the old page.
    if (!page->OnSetActive()) {
        if (old)
            GetTabControl()->SetCurSel(m_nActive);
        return FALSE;
    }
    if (old && old->m_hWnd)
        old->ShowWindow(SW_HIDE);
    // The page fills the tab control's display area.
    CRect area;
    CTabCtrl* tab = GetTabControl();
    // The page is a child of the sheet, not of the tab control, so the tab's screen rectangle is
    // converted to the sheet's client coordinates.
    tab->GetWindowRect(area);
    ScreenToClient(area);
    tab->AdjustRect(FALSE, area);
    page->MoveWindow(area);
    page->ShowWindow(SW_SHOW);
    // Changed only now that nothing can refuse any more; during OnSetActive it still names the old
    // page.
    m_nActive = nPage;
    tab->SetCurSel(nPage);
    // Buttons follow the position: of three pages, the first gets Next, the second Back and Next,
    // the last Back and Finish.
    if (IsWizard())
        SetWizardButtons(nPage == (int)m_pages.size() - 1 ? (PSWIZB_BACK | PSWIZB_FINISH)
                                                          : (nPage ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_NEXT));
    return TRUE;
}

// The caption is kept as well as shown, so a title set before the window exists is applied by
// OnInitDialog. With PSH_PROPTITLE, "Disk" becomes "Properties for Disk".
void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
    m_strCaption = lpszText;
    if (nStyle & PSH_PROPTITLE)
        m_strCaption = CString("Properties for ") + lpszText;
    if (m_hWnd)
        SetWindowText(m_strCaption);
}

// Call this before the window is created: OnInitDialog chooses the button row once, and a later
// change does not replace it.
void CPropertySheet::SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }

// A flag that is absent disables its button. Either finish flag hides Next and shows Finish;
// PSWIZB_DISABLEDFINISH alone shows it greyed.
void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
    m_dwWizButtons = dwFlags;
    if (!m_hWnd || !IsWizard())
        return;
    if (CWnd* b = GetDlgItem(ID_WIZBACK))
        b->EnableWindow((dwFlags & PSWIZB_BACK) != 0);
    if (CWnd* n = GetDlgItem(ID_WIZNEXT)) {
        n->EnableWindow((dwFlags & PSWIZB_NEXT) != 0);
        n->ShowWindow(dwFlags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH) ? SW_HIDE : SW_SHOW);
    }
    if (CWnd* f = GetDlgItem(ID_WIZFINISH)) {
        f->ShowWindow(dwFlags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH) ? SW_SHOW : SW_HIDE);
        f->EnableWindow((dwFlags & PSWIZB_FINISH) != 0);
    }
}

LRESULT CPropertySheet::OnSetWizButtons(WPARAM, LPARAM lParam) {
    SetWizardButtons((DWORD)lParam);
    return 0;
}

// The text goes straight to the button and is not stored, so a call before the window exists has
// no effect.
void CPropertySheet::SetFinishText(LPCTSTR lpszText) {
    if (m_hWnd)
        SetDlgItemText(ID_WIZFINISH, lpszText);
}

BOOL CPropertySheet::PressButton(int nButton) {
    // Position in the table is the button number of the PSBTN_ constants, from 0 for Back to 6 for
    // Help, so the order must not change.
    static const UINT ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
    if (nButton < 0 || nButton > 6 || !m_hWnd)
        return FALSE;
    HWND b = DialogItem(m_hWnd, (int)ids[nButton], false);
    // A disabled button cannot be pressed from code either. Otherwise the same WM_COMMAND as a
    // click runs the handlers in the message map.
    if (b && !::IsWindowEnabled(b))
        return FALSE;
    SendMessage(WM_COMMAND, MAKEWPARAM(ids[nButton], BN_CLICKED), (LPARAM)b);
    return TRUE;
}

INT_PTR CPropertySheet::DoModal() { return CDialog::DoModal(); }

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    if (!CreateDialogWindow(pParentWnd, false))
        return FALSE;
    // A style of -1 asks for the default frame. WS_VISIBLE is held back while the style bits are
    // written, and ShowWindow then does the actual showing.
    DWORD style = dwStyle == (DWORD)-1 ? (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE) : dwStyle;
    ::SetWindowLong(m_hWnd, GWL_STYLE, (LONG)(style & ~WS_VISIBLE));
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, (LONG)dwExStyle);
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CPropertySheet::OnInitDialog() {
    SetWindowText(m_strCaption);
    CRect rc;
    GetClientRect(rc);
    // Laid out from the bottom up: with a client height of 300 the buttons start at 270, and the
    // tab control runs from 7 to 263, leaving one margin between them.
    int buttonsTop = rc.bottom - kMargin - kButtonHeight;
    HWND tab = ::CreateWindowEx(0, "SysTabControl32", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kMargin, kMargin,
                                rc.Width() - 2 * kMargin, buttonsTop - 2 * kMargin, m_hWnd,
                                reinterpret_cast<HMENU>((UINT_PTR)AFX_IDC_TAB_CONTROL), nullptr, nullptr);
    struct Button {
        UINT id;
        const char* text;
        DWORD style;
        bool show;
    };
    std::vector<Button> buttons;
    // Finish starts hidden, and SetWizardButtons exchanges it with Next. Hidden buttons still take
    // up a place in the row.
    if (IsWizard())
        buttons = {{ID_WIZBACK, "< Back", BS_PUSHBUTTON, true},
                   {ID_WIZNEXT, "Next >", BS_DEFPUSHBUTTON, true},
                   {ID_WIZFINISH, "Finish", BS_PUSHBUTTON, false},
                   {IDCANCEL, "Cancel", BS_PUSHBUTTON, true}};
    else
        buttons = {{IDOK, "OK", BS_DEFPUSHBUTTON, true},
                   {IDCANCEL, "Cancel", BS_PUSHBUTTON, true},
                   {ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON, !(m_psh.dwFlags & PSH_NOAPPLYNOW)}};
    // Right-aligns the row; the final margin cancels the gap counted after the last button. Three
    // buttons in a width of 400 start at 154, 236 and 318, and the last ends at 393, one margin
    // from the edge.
    int x = rc.right - kMargin - (int)buttons.size() * (kButtonWidth + kMargin) + kMargin;
    for (const Button& b : buttons) {
        HWND h = ::CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_TABSTOP | b.style | (b.show ? WS_VISIBLE : 0), x,
                                  buttonsTop, kButtonWidth, kButtonHeight, m_hWnd,
                                  reinterpret_cast<HMENU>((UINT_PTR)b.id), nullptr, nullptr);
        if (b.id == ID_APPLY_NOW)
            ::EnableWindow(h, FALSE); // until a page is modified
        x += kButtonWidth + kMargin;
    }
    // Gives tabs to the pages that were added before the window existed, in list order so that the
    // indexes match.
    for (int i = 0; i < (int)m_pages.size(); ++i) {
        m_pages[i]->m_pSheet = this;
        static_cast<CTabCtrl*>(CWnd::FromHandle(tab))->InsertItem(i, m_pages[i]->GetTitle());
    }
    // Without this reset, an index left from an earlier showing could make ActivatePage return
    // early as already active. A start page beyond the end is held to the last one: 5 with three
    // pages gives 2.
    m_nActive = -1;
    if (!m_pages.empty())
        ActivatePage(std::min((int)m_nStartPage, (int)m_pages.size() - 1), false);
    return TRUE;
}

// The active page is validated first; the other pages with windows had their OnKillActive when
// they were left. Pages are then applied in order, and those applied before a refusal stay
// applied.
BOOL CPropertySheet::ApplyAll() {
    CPropertyPage* active = GetPage(m_nActive);
    if (active && active->m_hWnd && !active->OnKillActive())
        return FALSE;
    for (int i = 0; i < (int)m_pages.size(); ++i) {
        CPropertyPage* p = m_pages[i];
        if (!p->m_hWnd)
            continue;
        if (!p->OnApply()) {
            // The active page has already passed OnKillActive above, so it is not asked a second
            // time.
            ActivatePage(i, false);
            return FALSE;
        }
        p->m_bModified = FALSE;
    }
    // Reached only when every page agreed, so after a refusal Apply stays as it was. A wizard has
    // no such button.
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(FALSE);
    return TRUE;
}

void CPropertySheet::OnSheetOK() {
    if (ApplyAll())
        EndDialog(IDOK);
}

// The active page may veto. After that each page with a window gets OnReset before the dialog
// ends.
void CPropertySheet::OnSheetCancel() {
    CPropertyPage* active = GetPage(m_nActive);
    if (active && active->m_hWnd && !active->OnQueryCancel())
        return;
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
            p->OnReset();
    EndDialog(IDCANCEL);
}

// The result is not needed, since the sheet stays open whether or not the pages agreed.
void CPropertySheet::OnApplyNow() { ApplyAll(); }

namespace {
// A wizard page's answer: 0 the neighbouring page, -1 stay, else the page with that template id.
int WizardTarget(const std::vector<CPropertyPage*>& pages, int current, LRESULT answer, int step) {
    if (answer == -1)
        return -1;
    // This may step off either end. Back from page 0 gives -1, which reads as staying, and Next
    // from the last page gives an index that ActivatePage rejects.
    if (answer == 0)
        return current + step;
    for (int i = 0; i < (int)pages.size(); ++i)
        if ((LRESULT)pages[i]->GetTemplateId() == answer)
            return i;
    return -1;
}
} // namespace

// Two checks apply: OnWizardBack picks the target, then ActivatePage calls OnKillActive, so
// invalid input holds the user on the page even when going back.
void CPropertySheet::OnWizBack() {
    CPropertyPage* p = GetPage(m_nActive);
    if (!p)
        return;
    int target = WizardTarget(m_pages, m_nActive, p->OnWizardBack(), -1);
    if (target >= 0)
        ActivatePage(target, true);
}

void CPropertySheet::OnWizNext() {
    CPropertyPage* p = GetPage(m_nActive);
    if (!p)
        return;
    int target = WizardTarget(m_pages, m_nActive, p->OnWizardNext(), +1);
    if (target >= 0)
        ActivatePage(target, true);
}

// Only the active page is consulted, and ApplyAll does not run. A page that needs its control
// values must fetch them in OnWizardFinish. DoModal callers see ID_WIZFINISH as the result.
void CPropertySheet::OnWizFinish() {
    CPropertyPage* p = GetPage(m_nActive);
    if (p && !p->OnWizardFinish())
        return;
    EndDialog(ID_WIZFINISH);
}

// A non-zero result forbids the tab change, so it is set exactly when the active page refuses to
// be left.
void CPropertySheet::OnTabSelChanging(NMHDR*, LRESULT* pResult) {
    CPropertyPage* p = GetPage(m_nActive);
    *pResult = p && p->m_hWnd && !p->OnKillActive();
}

// The old page has already agreed in OnTabSelChanging, so asking again would validate it twice.
// GetCurSel already gives the new tab here.
void CPropertySheet::OnTabSelChange(NMHDR*, LRESULT* pResult) {
    ActivatePage(GetTabControl()->GetCurSel(), false);
    *pResult = 0;
}

// Clearing one page's flag must not grey Apply while another page still has changes, so all flags
// are combined rather than the argument used alone.
void CPropertySheet::PageModified(CPropertyPage*, BOOL changed) {
    if (!m_hWnd)
        return;
    bool any = changed;
    for (CPropertyPage* p : m_pages)
        any = any || p->m_bModified;
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(any);
}
