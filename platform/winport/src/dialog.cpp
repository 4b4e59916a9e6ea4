// Dialog windows: creation from a registered template (or with items made on first use), WM_INITDIALOG,
// modal runs through the scriptable user, the keyboard interface (Return, Escape, Tab) and the default id.
#include "winport/dialog.h"
#include "winport/resources.h"
#include "winport/scripted_user.h"
#include "window_internal.h"

#include <algorithm>
#include <strings.h>

using namespace winport::detail;

namespace {

// The dialog manager's part of a dialog window: its default button and the close box.
class DialogImpl : public ControlImpl {
public:
    // Zero means no DM_SETDEFID has named an id, so DM_GETDEFID searches the buttons afresh each
    // time; setting 0 returns to that search.
    UINT defId = 0;
    bool WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) override {
        switch (msg) {
        case DM_GETDEFID:
            result = MAKELONG(defId ? defId : DefaultFromButtons(hwnd), DC_HASDEFID);
            return true;
        case DM_SETDEFID:
            defId = (UINT)wParam;
            result = TRUE;
            return true;
        case WM_CLOSE: {
            // The close box becomes the same command as the Cancel button, so OnCancel decides
            // what happens. The command goes out even if no such item is found.
            HWND cancel = DialogItem(hwnd, IDCANCEL, false);
            ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
            return true;
        }
        }
        return false;
    }
    // Looks at the direct children in sibling order and takes the first default push button; IDOK
    // stands in when there is none.
    static UINT DefaultFromButtons(HWND hwnd) {
        for (HWND h = ::GetWindow(hwnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            char cls[16];
            ::GetClassName(h, cls, sizeof cls);
            // The button type is a number in the low style bits, not a set of flags:
            // BS_DEFPUSHBUTTON is 1 and BS_AUTOCHECKBOX is 3, so testing the bit alone would match
            // both.
            if (strcasecmp(cls, "Button") == 0 && (::GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return (UINT)::GetDlgCtrlID(h);
        }
        return IDOK;
    }
};

// Runs during static initialization, so the class that CreateDialogWindow names is registered
// without an explicit call.
struct Registrar {
    Registrar() { RegisterControlClass("#32770", [] { return std::make_unique<DialogImpl>(); }); }
} g_registrar;

// Scales the far edges rather than the sizes, so items that touch in dialog units still touch in
// pixels. With a horizontal base unit of 6, x = 1 and cx = 1 give left 1 and right 3, a width of
// 2, where scaling cx alone would give 1.
CRect DluToPixels(int x, int y, int cx, int cy) {
    return CRect(x * kDialogBaseUnitX / 4, y * kDialogBaseUnitY / 8, (x + cx) * kDialogBaseUnitX / 4,
                 (y + cy) * kDialogBaseUnitY / 8);
}

} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
    // CreateDialogWindow looks the template up by m_nIDHelp, so a number passed in the form of a
    // name has to be copied there.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = (UINT)(uintptr_t)lpszTemplateName;
}

// The derived part of the object is already gone here, so virtual calls made while the window is
// destroyed reach no override of a derived class.
CDialog::~CDialog() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDHelp = nIDTemplate;
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return CreateDialogWindow(pParentWnd, false);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = (UINT)(uintptr_t)lpszTemplateName;
    return CreateDialogWindow(pParentWnd, false);
}

// Shared by Create and DoModal. The window comes first, then its items, then WM_INITDIALOG, and
// showing last, so that OnInitDialog finds the controls in place and nothing appears half built.
BOOL CDialog::CreateDialogWindow(CWnd* pParentWnd, bool modal) {
    const winport::DialogTemplate* t = winport::FindDialogTemplate(m_nIDHelp);
    DWORD style = t ? t->style : DefaultTemplateStyle();
    CRect rc = t ? DluToPixels(t->x, t->y, t->cx, t->cy) : CRect(0, 0, 400, 300);
    HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // A child dialog made without a parent (a page placed into its sheet later) starts as a top-level window.
    DWORD childBit = (style & WS_CHILD) && !parent ? WS_CHILD : 0;
    DWORD visible = modal ? 0 : (style & WS_VISIBLE);
    // CREATESTRUCT lists cy before cx and y before x, hence height before width and top before
    // left.
    CREATESTRUCT cs{nullptr, nullptr, nullptr, parent, rc.Height(), rc.Width(), rc.top, rc.left,
                    (LONG)(style & ~(WS_VISIBLE | childBit)), t ? t->caption.c_str() : "", "#32770",
                    t ? t->exStyle : 0};
    // Reset before any message can arrive, because OnInitDialog may already call EndDialog and its
    // result must survive.
    m_bEnded = FALSE;
    m_nModalResult = -1;
    if (!PreCreateWindow(cs) || !CreateWindowCore(this, cs, true))
        return FALSE;
    // The child bit goes back on once the window exists, since PreTranslateMessage tests it to
    // recognise a page.
    if (childBit)
        ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) | WS_CHILD);
    if (t) {
        for (const auto& item : t->items) {
            CRect ir = DluToPixels(item.x, item.y, item.cx, item.cy);
            ::CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(),
                             item.style | WS_CHILD | (item.visible ? WS_VISIBLE : 0), ir.left, ir.top, ir.Width(),
                             ir.Height(), m_hWnd, reinterpret_cast<HMENU>((UINT_PTR)(UINT)item.id), nullptr, nullptr);
        }
    }
    CWnd* first = GetNextDlgTabItem(nullptr);
    // A nonzero answer asks for the focus to go to the first tab stop; an OnInitDialog that set
    // the focus itself returns FALSE. The handler may also have destroyed the dialog, hence the
    // window check.
    if (SendMessage(WM_INITDIALOG, (WPARAM)(first ? first->m_hWnd : nullptr), 0) && first && ::IsWindow(m_hWnd))
        first->SetFocus();
    if (visible && ::IsWindow(m_hWnd) && !m_bEnded)
        ShowWindow(SW_SHOWNA);
    // FALSE also when the window was created but destroyed during its own set-up.
    return ::IsWindow(m_hWnd);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// Returns the value given to EndDialog, or -1 when creation fails or the loop ends without
// EndDialog.
INT_PTR CDialog::DoModal() {
    CWnd* owner = m_pParentWnd;
    HWND ownerHwnd = owner ? owner->GetTopLevelParent()->m_hWnd : nullptr;
    // An owner that was already disabled, for example by an outer modal dialog, must stay so
    // afterwards; only one disabled here is enabled again.
    bool ownerWasEnabled = ownerHwnd && ::IsWindowEnabled(ownerHwnd);
    m_bModal = TRUE;
    if (!CreateDialogWindow(m_pParentWnd, true)) {
        m_bModal = FALSE;
        return -1;
    }
    if (ownerWasEnabled)
        ::EnableWindow(ownerHwnd, FALSE);
    // Shown once set up, unless its own set-up chose to hide it (a dialog that lives behind a tray icon).
    int showCalls;
    {
        // The lock covers just this read and is released before the dialog is shown and the modal
        // loop runs.
        std::lock_guard<std::recursive_mutex> g(Lock());
        showCalls = Require(m_hWnd).showCalls;
    }
    if (!m_bEnded && showCalls == 0)
        ShowWindow(SW_SHOWNORMAL);
    // A dialog ended during OnInitDialog skips the loop and goes straight to the clean-up.
    if (!m_bEnded)
        RunModal(*this);
    // The owner is enabled before the dialog is hidden, as Win32 programs do, because a disabled
    // window cannot take over the activation.
    if (ownerWasEnabled && ::IsWindow(ownerHwnd))
        ::EnableWindow(ownerHwnd, TRUE);
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    m_bModal = FALSE;
    return m_nModalResult;
}

// Only records the result and marks the end; the window is not destroyed here. DoModal destroys a
// modal one after its loop, while a modeless one is hidden and stays until its owner destroys it.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = TRUE;
    if (m_hWnd) {
        if (!m_bModal)
            ShowWindow(SW_HIDE);
        ::PostMessage(m_hWnd, WM_NULL, 0, 0); // wakes a modal loop
    }
}

void CDialog::OnOK() {
    // When the data exchange fails, the dialog stays open for the user to correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Default handling leads to DialogImpl, which turns WM_CLOSE into the IDCANCEL command.
void CDialog::OnClose() { Default(); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CDialog::NextDlgCtrl() const {
    CWnd* f = GetFocus();
    // With the focus outside this dialog the search gets no starting control.
    if (CWnd* n = GetNextDlgTabItem(f && IsChild(f) ? f : nullptr, FALSE))
        n->SetFocus();
}

void CDialog::PrevDlgCtrl() const {
    CWnd* f = GetFocus();
    if (CWnd* n = GetNextDlgTabItem(f && IsChild(f) ? f : nullptr, TRUE))
        n->SetFocus();
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl) {
        pWndCtrl->SetFocus();
        // Controls that report a settable selection, such as edit boxes, get their whole text
        // selected: 0 to -1 means everything.
        if (pWndCtrl->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL)
            pWndCtrl->SendMessage(EM_SETSEL, 0, -1);
    }
}

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
// The id is in the low word; the high word holds DC_HASDEFID, so mask before comparing with a
// control id.
DWORD CDialog::GetDefID() const { return (DWORD)SendMessage(DM_GETDEFID); }

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    // Child dialogs (pages) leave the keyboard interface to the top-level dialog that holds them.
    if (GetStyle() & WS_CHILD)
        return FALSE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    // Works only for a window that has a permanent CDialog object; other handles give FALSE.
    auto* d = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hDlg));
    if (!d)
        return FALSE;
    d->EndDialog((int)nResult);
    return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(kDialogBaseUnitX, kDialogBaseUnitY); }

BOOL MapDialogRect(HWND, LPRECT lpRect) {
    // The window is ignored because all dialogs share one pair of base units.
    CRect r = DluToPixels(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
    *lpRect = r;
    return TRUE;
}

// TRUE means the key was used up and the caller must not dispatch the message too. Only key
// presses for the dialog or its descendants are considered.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
    if (lpMsg->message != WM_KEYDOWN || !(lpMsg->hwnd == hDlg || ::IsChild(hDlg, lpMsg->hwnd)))
        return FALSE;
    UINT code = (UINT)::SendMessage(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg);
    switch (lpMsg->wParam) {
    case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS)
            return FALSE;
        HWND focus = ::GetFocus();
        UINT id;
        HWND ctl;
        // A focused push button that is not the default takes Return itself; otherwise the default
        // id gets it.
        if (focus && ::IsChild(hDlg, focus) && (::SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
            id = (UINT)::GetDlgCtrlID(focus);
            ctl = focus;
        } else {
            id = LOWORD(::SendMessage(hDlg, DM_GETDEFID, 0, 0));
            ctl = DialogItem(hDlg, (int)id, false);
        }
        // A disabled button swallows the key. With no control of that id the command is still
        // sent, so Return reaches OnOK in a dialog without an OK button.
        if (ctl && !::IsWindowEnabled(ctl))
            return TRUE;
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)ctl);
        return TRUE;
    }
    case VK_ESCAPE:
        if (code & DLGC_WANTALLKEYS)
            return FALSE;
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)DialogItem(hDlg, IDCANCEL, false));
        return TRUE;
    case VK_TAB: {
        // A control that wants tabs, such as a multi-line editor, gets the key itself.
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return FALSE;
        CWnd* dlg = CWnd::FromHandle(hDlg);
        HWND focus = ::GetFocus();
        // GetKeyState is negative while the key is down, so Shift+Tab searches backwards.
        CWnd* next = dlg->GetNextDlgTabItem(focus && ::IsChild(hDlg, focus) ? CWnd::FromHandle(focus) : nullptr,
                                            GetKeyState(VK_SHIFT) < 0);
        if (next)
            next->SetFocus();
        return TRUE;
    }
    }
    return FALSE;
}
