// CWnd: the object side of a window. Messages arrive in WindowProc, go through the message maps
// (OnWndMsg, with commands and notifications reflected to the child that sent them first) and end in
// DefWindowProc.
#include "winport/exceptions.h"
#include "winport/msgqueue.h"
#include "winport/scripted_user.h"
#include "window_internal.h"

#include <algorithm>
#include <exception>
#include <new>

using namespace winport::detail;

namespace winport::detail {

namespace {
// The message being handled on this thread. CallWindowObject sets it, and Default and
// GetCurrentMessage read it.
thread_local MSG t_current{};
}
// While this holds a window's handle, that window's OnCommand answers notifications from its
// controls as handled without running a handler. It is kept per thread.
thread_local HWND t_lockoutNotify = nullptr;

namespace {

// What a message whose handler ended in an exception answers: a window being created is refused (-1 to
// WM_CREATE, 0 to WM_NCCREATE), any other message answers 0.
LRESULT AnswerAfterException(UINT msg) {
    return msg == WM_CREATE ? -1 : 0;
}

constexpr const char* kNoMemory = "There is not enough memory to finish the operation.";

} // namespace

// The class library's exceptions end at the window that ran the handler: the user is told what failed (a
// user exception was told already by whoever threw it) and the program goes on with the next message, as
// it does under the class library. A failed command thus never leaves the window layer for the program
// that hosts it. Running out of memory, and any other standard exception, is reported the same way.
LRESULT CallWindowObject(CWnd* wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handlers send messages themselves, so calls nest. The outer message is put back at the end;
    // otherwise a handler that calls Default after sending something would pass on the inner
    // message.
    const MSG saved = t_current;
    // The time and cursor position are left at 0, so GetCurrentMessage gives only the window, the
    // message and its two parameters.
    t_current = MSG{wnd->m_hWnd, msg, wParam, lParam, 0, {0, 0}};
    LRESULT r = 0;
    try {
        r = wnd->WindowProc(msg, wParam, lParam);
    } catch (CException* e) {
        winport::CatchGuard guard(e);
        // Running out of memory gets a fixed text, a user exception gets no message, and all
        // others report themselves.
        if (e->IsKindOf(RUNTIME_CLASS(CMemoryException)))
            AfxMessageBox(kNoMemory, MB_ICONEXCLAMATION);
        else if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
            e->ReportError(MB_ICONEXCLAMATION);
        r = AnswerAfterException(msg);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(kNoMemory, MB_ICONEXCLAMATION);
        r = AnswerAfterException(msg);
    } catch (const std::exception& e) {
        // A standard exception of a library the handler called (the region work refusing a place it cannot
        // hold) is told with its text the same way.
        AfxMessageBox(e.what(), MB_ICONEXCLAMATION);
        r = AnswerAfterException(msg);
    }
    // The object is not touched after WindowProc returns, because the handler may have deleted it,
    // for example in an override of PostNcDestroy.
    t_current = saved;
    return r;
}

void PostNcDestroyOf(CWnd* wnd) { wnd->PostNcDestroy(); }

} // namespace winport::detail

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// These four objects carry special z-order handles rather than windows. They exist so that their
// addresses can be passed to SetWindowPos, which hands on the m_hWnd inside.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Destroys the window only if its record still names this object, so one that another object has
// since attached to stays alive. By this time the derived part is gone, so messages sent during
// the destruction reach the handlers of CWnd and not the overrides. A derived class that needs its
// own OnDestroy must destroy the window earlier.
CWnd::~CWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND h = m_hWnd;
        bool mine;
        {
            // The lock covers only the look at the record. It is let go before DestroyWindow,
            // which sends messages to handlers.
            std::lock_guard<std::recursive_mutex> g(Lock());
            mine = Require(h).wnd == this;
        }
        if (mine)
            ::DestroyWindow(h);
    }
    m_hWnd = nullptr;
}

// ---- handle map

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    // Makes no new object, but a wrapper that an earlier FromHandle stored in the record is
    // returned just like an attached object.
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    return r ? r->wnd : nullptr;
}

// Returns the object of a window, making one on first use. The wrapper's type is picked from the
// window's class name, and it is stored in the record so that later calls return the same pointer.
// A handle without a record gives null.
CWnd* CWnd::FromHandle(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return nullptr;
    if (!r->wnd) {
        // The layer's own object for a window nobody attached to; it lives as long as the window.
        CWnd* w = NewWrapperFor(r->className);
        w->m_hWnd = hWnd;
        r->wnd = w;
        // The record keeps its own list of wrappers because Attach may later replace r->wnd; the
        // wrapper then stays reachable for its owner.
        r->ownedWrappers.push_back(w);
    }
    return r->wnd;
}

// Takes over the window from whatever object the record named before. That object keeps its
// m_hWnd, but its Detach and destructor compare the record with themselves and so leave the window
// alone.
BOOL CWnd::Attach(HWND hWndNew) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWndNew);
    if (!r)
        return FALSE;
    r->wnd = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// Parts the object from the window without destroying it and returns the handle, null if there was
// none.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    std::lock_guard<std::recursive_mutex> g(Lock());
    // Cleared only while the record names this object; a newer owner keeps its place.
    if (WindowRecord* r = Find(h); r && r->wnd == this)
        r->wnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

// Attaches first, then settles what kind of control the window is, and calls PreSubclassWindow
// last, so an override already finds m_hWnd set and the control settled.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    // Only an object that names a control class can settle a window whose kind is still pending;
    // for other objects the window stays as it is.
    if (LPCTSTR cls = GetDefaultControlClass()) {
        bool settle;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            settle = Require(hWnd).kindPending;
        }
        if (settle)
            SettleKind(hWnd, cls);
    }
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND h = pParent ? DialogItem(pParent->m_hWnd, (int)nID, true) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

// ---- creation and destruction

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
    // The creation context reaches OnCreate as the creation parameter, as CreateView passes it.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // Turns the corners into a position and size: {10,20,110,70} becomes x 10, y 20, width 100,
    // height 50. The control id travels in the menu parameter, as Windows does it for child
    // windows.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>((UINT_PTR)nID), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    // The fields follow the order of CREATESTRUCT, which has height before width and y before x.
    // Swapping them would compile without complaint.
    CREATESTRUCT cs{lpParam,       nullptr, nIDorHMenu, hWndParent,     nHeight,       nWidth,
                    y,             x,       (LONG)dwStyle, lpszWindowName, lpszClassName, dwExStyle};
    // The override may change any field or refuse the creation; the window is made from the
    // structure as it stands afterwards.
    if (!PreCreateWindow(cs))
        return FALSE;
    return CreateWindowCore(this, cs, false) != nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Fills in a class name only when none was given, so an override can set its own and still
    // call this one.
    if (!cs.lpszClass)
        cs.lpszClass = "AfxWnd";
    return TRUE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }
// Called last by OnNcDestroy, when the object no longer has a window. An object made with new can
// delete itself in an override; this version leaves the object to its owner.
void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}

// The order matters: Default needs m_hWnd to find the window's own procedure, Detach then clears
// it, and PostNcDestroy comes last because an override may delete the object. Nothing may use the
// object after that call.
void CWnd::OnNcDestroy() {
    Default();
    Detach();
    PostNcDestroy();
}

// ---- message handling

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    // If no handler took the message, whatever OnWndMsg left in lResult is replaced by the default
    // answer.
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A window whose class has a procedure keeps it behind an object attached later (the procedure the
    // window had before it was subclassed).
    WNDPROC proc = nullptr;
    {
        // The procedure is copied out under the lock and called after it is released, because it
        // may run any amount of code and send further messages.
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (WindowRecord* r = Find(m_hWnd))
            proc = r->wndProc;
    }
    if (proc)
        return proc(m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived, not the arguments of the handler that calls it. To change
// what the default processing sees, call DefWindowProc with the new values.
LRESULT CWnd::Default() { return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam); }
// The pointer leads to the thread's one record, which changes with the next message dispatched;
// copy it to keep it.
const MSG* CWnd::GetCurrentMessage() { return &t_current; }

// Finds the child a message is about and lets that child's object answer before the parent does.
// Commands and scroll messages carry the child's handle in lParam, notifications carry it in their
// header, and owner-draw messages name it by control id in wParam. The header of a WM_NOTIFY is
// read without a check, so lParam must not be null there.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    HWND child = nullptr;
    if (message == WM_COMMAND)
        child = reinterpret_cast<HWND>(lParam);
    else if (message == WM_NOTIFY)
        child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    else if (message == WM_DRAWITEM || message == WM_MEASUREITEM)
        child = ::GetDlgItem(m_hWnd, (int)wParam) ? DialogItem(m_hWnd, (int)wParam, false) : nullptr;
    else if (message == WM_HSCROLL || message == WM_VSCROLL)
        child = reinterpret_cast<HWND>(lParam);
    // Only a child that already has an object is asked; no wrapper is made just for this. A
    // window's own scroll bar sends a null handle, so its messages are left to the window's own
    // map.
    CWnd* w = child && child != m_hWnd ? FromHandlePermanent(child) : nullptr;
    return w ? w->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

// Runs on the child. It searches the child's message maps, from its own class towards the base
// classes, for a reflected entry with this message and notification code. FALSE lets the parent
// handle the message.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    UINT code = 0;
    if (message == WM_COMMAND)
        code = HIWORD(wParam);
    else if (message == WM_NOTIFY)
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    else
        code = 0;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // Each table ends with an entry whose function is null.
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != WM_REFLECT_BASE + message || e->nCode != code)
                continue;
            // OnCommand passes no result pointer, so the handler gets a place to write that is
            // then dropped.
            LRESULT dummy = 0;
            AFX_CALL c{message, wParam, lParam, 0, code, reinterpret_cast<void*>(lParam), pResult ? pResult : &dummy};
            LRESULT r = e->pfn(this, c);
            // A handler of the extended kind that returns 0 has declined. The search goes on, and
            // if nobody else takes the message the parent gets its turn.
            if (e->nSig == AfxSig_ex && !r)
                continue;
            return TRUE;
        }
    }
    return FALSE;
}

// Sorts messages into their routes. Commands and notifications go to OnCommand and OnNotify,
// owner-draw and scroll messages are offered to the child first, and everything else is looked up
// in the message maps. FALSE sends the message on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        LRESULT r = 0;
        if (hdr && OnNotify(wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    if ((message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_HSCROLL || message == WM_VSCROLL) &&
        ReflectChildNotify(message, wParam, lParam, pResult))
        return TRUE;
    UINT lookup = message;
    UINT code = 0;
    // The separate colour messages of the control types share one map entry, WM_CTLCOLOR, and the
    // type goes into code. WM_CTLCOLOREDIT is one above WM_CTLCOLORMSGBOX, so it arrives with code
    // 1.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        lookup = WM_CTLCOLOR;
        code = message - WM_CTLCOLORMSGBOX;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            // Numbers from 0xC000 up are handed out by RegisterWindowMessage at run time. Such an
            // entry holds a pointer to the variable with the number, and a plain entry never
            // matches in that range.
            bool match = e->pnRegistered ? (*e->pnRegistered == message) : (e->nMessage == lookup && lookup < 0xC000);
            if (!match || e->nMessage == WM_COMMAND || e->nMessage == WM_NOTIFY)
                continue;
            AFX_CALL c{message, wParam, lParam, 0, code, nullptr, pResult};
            *pResult = e->pfn(this, c);
            // The first match ends the search, so the handler of a derived class hides that of its
            // base unless it calls it.
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the control or menu id, the high word the notification code: 0x030003E9 is
    // code 0x0300 (EN_CHANGE) from control 1001.
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        if (nID == 0)
            return FALSE;
        // An accelerator arrives with 1 in the high word and a menu item with 0; setting the code
        // here leads both to the same handler.
        nCode = CN_COMMAND; // menu items and accelerators
    } else if (t_lockoutNotify == m_hWnd) {
        return TRUE; // UpdateData is moving values into the controls
    } else if (ReflectChildNotify(WM_COMMAND, wParam, lParam, nullptr)) {
        return TRUE;
    }
    // Reached by menu commands and by notifications that the control itself did not take.
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The control that sent the notification is asked first; only if it declines is the parent's
    // own map searched.
    if (ReflectChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    UINT nID = (UINT)hdr->idFrom;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            // An entry covers a range of control ids with both ends included, so a handler for a
            // single control has the same id at both ends.
            if (e->nMessage != WM_NOTIFY || e->nCode != hdr->code || nID < e->nID || nID > e->nLastID)
                continue;
            AFX_CALL c{WM_NOTIFY, (WPARAM)nID, lParam, nID, hdr->code, hdr, pResult};
            LRESULT r = e->pfn(this, c);
            // Returning 0 from an extended handler passes the notification on to the next matching
            // entry, which may belong to a base class.
            if (e->nSig == AfxSig_ex && !r)
                continue;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendNotifyMessage(m_hWnd, message, wParam, lParam);
}

// Sends to the direct children in z-order and, with bDeep, to the children of each child right
// after the child itself. The next sibling is looked up from h after the send, so a handler must
// not destroy the window it is called for. Going deep uses FromHandle and so makes wrappers for
// windows that have no object.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        ::SendMessage(h, message, wParam, lParam);
        if (bDeep)
            if (CWnd* w = FromHandle(h))
                w->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    CCmdUI state;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        state.m_pOther = FromHandle(h);
        state.m_nID = (UINT)::GetDlgCtrlID(h);
        // Labels and other controls without an id of their own cannot be told apart by a command
        // handler, so they are left as they are.
        if (state.m_nID == 0 || state.m_nID == (UINT)IDC_STATIC)
            continue;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// ---- relatives and ids

CWnd* CWnd::GetParent() const {
    HWND p = ::GetParent(m_hWnd);
    return p ? FromHandle(p) : nullptr;
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    HWND old = ::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr);
    return FromHandle(old);
}

CWnd* CWnd::GetOwner() const {
    // For a child window this is its parent, since both relations are read through ::GetParent.
    return FromHandle(::GetParent(m_hWnd));
}

// The owner is stored in the record's parent field, so a child window is left unchanged: there the
// field holds its real parent.
void CWnd::SetOwner(CWnd* pOwnerWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (WindowRecord* r = Find(m_hWnd); r && !(r->style & WS_CHILD))
        r->parent = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
}

// Climbs only while the window is a child. For a button in a dialog this ends at the dialog, while
// GetTopLevelParent goes on to the dialog's owner.
CWnd* CWnd::GetParentOwner() const {
    HWND h = m_hWnd;
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetTopLevelParent() const {
    HWND h = m_hWnd;
    for (HWND p; (p = ::GetParent(h)) != nullptr;)
        h = p;
    return FromHandle(h);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetWindow(m_hWnd, GW_CHILD)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(DialogItem(m_hWnd, nID, true)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = DialogItem(m_hWnd, nID, true); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous id, as SetWindowLong does.
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLong(m_hWnd, GWL_ID, nID); }
BOOL CWnd::IsWindow() const { return ::IsWindow(m_hWnd); }

namespace {

// Looks at the window's own style bits only: a control on a hidden parent still passes. With need
// at 0, only visible and enabled count.
bool Usable(HWND h, DWORD need) {
    DWORD s = (DWORD)::GetWindowLong(h, GWL_STYLE);
    return (s & need) == need && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// A snapshot of the direct children in z-order, which is also the tab order. Controls nested
// deeper are not included, so the two searches below do not enter them.
std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> v;
    for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        v.push_back(h);
    return v;
}

} // namespace

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    auto kids = ChildrenOf(m_hWnd);
    if (kids.empty())
        return nullptr;
    int n = (int)kids.size();
    // Without a control to start from, the start is set one step outside: forward from n - 1 lands
    // on 0, backward from 0 lands on n - 1. A control that is not in the list is treated the same
    // way below.
    int at = pWndCtl ? (int)(std::find(kids.begin(), kids.end(), pWndCtl->m_hWnd) - kids.begin()) : (bPrevious ? 0 : n - 1);
    if (at >= n)
        at = bPrevious ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one. With n = 4, one step back from 0 gives (-1 + 4) % 4 = 3. The last step, n, returns
        // to the start, so a sole usable control finds itself.
        int i = ((at + (bPrevious ? -step : step)) % n + n) % n;
        if (Usable(kids[i], WS_TABSTOP))
            return FromHandle(kids[i]);
    }
    return nullptr;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
    auto kids = ChildrenOf(m_hWnd);
    auto it = pWndCtl ? std::find(kids.begin(), kids.end(), pWndCtl->m_hWnd) : kids.end();
    // Unlike the tab search there is no default start: without a control in the list there is no
    // group.
    if (it == kids.end())
        return nullptr;
    // The group runs from the item with WS_GROUP at or before the control up to the next WS_GROUP.
    int at = (int)(it - kids.begin());
    // If no control before it has WS_GROUP, the group starts at the first child.
    int first = at;
    while (first > 0 && !(::GetWindowLong(kids[first], GWL_STYLE) & WS_GROUP))
        --first;
    int last = at;
    while (last + 1 < (int)kids.size() && !(::GetWindowLong(kids[last + 1], GWL_STYLE) & WS_GROUP))
        ++last;
    int n = last - first + 1;
    for (int step = 1; step <= n; ++step) {
        // The same wrap-around, counted within the group. For a group from 2 to 5, one step
        // forward from 5 gives 2 + (3 + 1) % 4 = 2.
        int i = first + ((at - first + (bPrevious ? -step : step)) % n + n) % n;
        if (Usable(kids[i], 0))
            return FromHandle(kids[i]);
    }
    return nullptr;
}

CWnd* CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName) {
    return FromHandle(::FindWindow(lpszClassName, lpszWindowName));
}

CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

// ---- text and dialog items

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

// The buffer has room for the terminator, and ReleaseBuffer then takes the length from where the
// text really ends.
void CWnd::GetWindowText(CString& rString) const {
    int n = GetWindowTextLength();
    ::GetWindowText(m_hWnd, rString.GetBuffer(n + 1), n + 1);
    rString.ReleaseBuffer();
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    return (int)::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so that a missing control gives an empty string and length 0 and not the
    // caller's old text.
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID))
        w->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    CString s;
    if (bSigned)
        s.Format("%d", (int)nValue);
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

// Reads the control's text as a whole number. Blanks around it are allowed, other characters are
// not, so 12a fails. Failure returns 0, which is also a valid number; only *lpTrans tells the two
// apart.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    CString s;
    GetDlgItemText(nID, s);
    s.Trim();
    const char* p = s;
    bool neg = false;
    // The minus sign is accepted only for signed reading; otherwise it fails the digit test below.
    if (bSigned && *p == '-')
        neg = true, ++p;
    // At least one digit is required, so an empty text or a lone minus sign fails.
    bool ok = *p >= '0' && *p <= '9';
    unsigned long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (unsigned)(*p - '0');
        // Checked at each digit, and ok is not set back to true. A very long number may wrap v
        // around but still fails.
        if (v > 0xFFFFFFFFull)
            ok = false;
    }
    if (*p)
        ok = false;
    // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (ok && bSigned && v > (neg ? 0x80000000ull : 0x7FFFFFFFull))
        ok = false;
    if (lpTrans)
        *lpTrans = ok;
    if (!ok)
        return 0;
    // A negative value comes back in the bits of a UINT: -5 is returned as 4294967291 and becomes
    // -5 again when cast to int.
    return neg ? (UINT)(-(long long)v) : (UINT)v;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(DialogItem(m_hWnd, nID, true), message, wParam, lParam);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
    // Ids in the range that have no control are skipped. The first checked button wins, and 0
    // means none.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND h = DialogItem(m_hWnd, id, false); h && ::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return id;
    return 0;
}

int CWnd::GetClassName(LPTSTR lpClassName, int nMaxCount) const { return ::GetClassName(m_hWnd, lpClassName, nMaxCount); }

CString CWnd::GetClassName() const {
    char buf[MAX_PATH];
    ::GetClassName(m_hWnd, buf, MAX_PATH);
    return CString(buf);
}

// ---- styles

DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE); }

// Shared by the normal and the extended styles. FALSE means that nothing had to change, not that
// the call failed.
static BOOL ModifyLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = (DWORD)::GetWindowLong(hWnd, index);
    // Removing comes before adding, so a bit named in both ends up set: 0x0F with 0x03 removed and
    // 0x01 added gives 0x0D.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLong(hWnd, index, (LONG)newStyle);
    // The size, position and z-order flags hold everything in place, so the call only carries out
    // what nFlags asks for, such as SWP_FRAMECHANGED.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

// ---- rectangles

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // No window given means the top of the z-order. The constants such as wndTopMost come in
    // through the same pointer.
    HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
// Converts the two corners one by one. This relies on left, top and right, bottom lying next to
// each other like the x and y of a POINT.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
// The rectangle is passed as an array of two points.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}

// Centres the window on the given owner, else on its parent, else on the screen. For an area of
// 800 by 600 at (100,50) and a window of 200 by 100, the new corner is (100 + 300, 50 + 250) =
// (400,300).
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    HWND ref = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    // A child is positioned relative to its parent's client area, so it needs the client
    // rectangle, which starts at 0,0. Other windows are placed in screen coordinates.
    if (ref && (GetStyle() & WS_CHILD))
        ::GetClientRect(ref, area);
    else if (ref)
        ::GetWindowRect(ref, area);
    CRect me;
    GetWindowRect(me);
    ::SetWindowPos(m_hWnd, nullptr, area.left + (area.Width() - me.Width()) / 2,
                   area.top + (area.Height() - me.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(m_hWnd);
    if (!r)
        return FALSE;
    p->flags = 0;
    // Minimized is tested before maximized, so a window marked as both reports SW_SHOWMINIMIZED.
    // The visible bit decides only when neither is set.
    p->showCmd = r->minimized ? SW_SHOWMINIMIZED : r->maximized ? SW_SHOWMAXIMIZED
                                                 : (r->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    p->ptMinPosition = POINT{-1, -1};
    p->ptMaxPosition = POINT{-1, -1};
    p->rcNormalPosition = r->rect;
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) {
    // Only the normal rectangle and the show command are used; the flags and the two stored
    // positions are ignored. The window is moved before it is shown.
    const RECT& rc = p->rcNormalPosition;
    ::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    ::ShowWindow(m_hWnd, (int)p->showCmd);
    return TRUE;
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

// ---- showing, enabling, focus, capture

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(m_hWnd);
    return r && r->maximized;
}
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// Returns the window that had the focus before. Like the other calls here that return a window, it
// goes through FromHandle, so a window nobody attached to yields a wrapper.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw, 0); }
BOOL CWnd::FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }

// ---- painting

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void* prgnUpdate, UINT flags) {
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate, flags);
}
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon, reinterpret_cast<LPARAM>(hIcon)));
}
HICON CWnd::GetIcon(BOOL bBigIcon) const { return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon, 0)); }

// ---- timers

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// ---- scroll bars

int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
    // The range starts out as 0 to 0, which is what the caller gets if the call does not fill it
    // in.
    SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, nBar, &si);
    *lpMinPos = si.nMin;
    *lpMaxPos = si.nMax;
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    // The mask names only the range, so the position and page given here as 0 are not applied.
    SCROLLINFO si{sizeof(si), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    ::SetScrollInfo(m_hWnd, nBar, &si, bRedraw);
}
int CWnd::GetScrollLimit(int nBar) {
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, nBar, &si))
        return 0;
    // The last position that still shows a full page: a range up to 99 with a page of 10 gives 90.
    // The page is cast to int before 1 is taken off, because an unsigned 0 would wrap to a huge
    // number. With no page the limit is the maximum itself, and a page larger than the range gives
    // 0.
    return std::max(si.nMax - std::max((int)si.nPage - 1, 0), 0);
}
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    // The caller's mask is overwritten by nMask; the size field is left for the caller to set.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // The position that ::SetScrollInfo returns is dropped, since callers here expect success or
    // failure.
    return TRUE;
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
    // Any value other than the horizontal or vertical bar stands for both.
    DWORD bits = nBar == SB_HORZ ? WS_HSCROLL : nBar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
    ModifyStyle(bShow ? 0 : bits, bShow ? bits : 0);
}

// ---- properties

BOOL CWnd::SetProp(LPCTSTR lpString, HANDLE hData) { return ::SetProp(m_hWnd, lpString, hData); }
HANDLE CWnd::GetProp(LPCTSTR lpString) const { return ::GetProp(m_hWnd, lpString); }
HANDLE CWnd::RemoveProp(LPCTSTR lpString) { return ::RemoveProp(m_hWnd, lpString); }
void CWnd::DragAcceptFiles(BOOL bAccept) { ModifyStyleEx(bAccept ? 0 : WS_EX_ACCEPTFILES, bAccept ? WS_EX_ACCEPTFILES : 0); }

// ---- default handlers

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// These handlers leave their arguments unused, because Default passes on the message as it
// arrived. An override that calls OnSize of the base class with another width therefore changes
// nothing.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnPaint() { Default(); }
// Where a handler has a result, the default answer is cast back to the handler's own type.
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
