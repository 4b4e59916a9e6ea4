// Window records and the Win32 window functions: the handle map, creation and destruction, relatives,
// text, styles, rectangles, visibility, focus, capture, painting state, properties and scroll ranges,
// and the default window procedure.
#include "winport/dc.h"
#include "winport/frame.h"
#include "winport/gdiobj.h"
#include "winport/msgqueue.h"
#include "winport/resources.h"
#include "window_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <strings.h>

namespace winport::detail {

namespace {

// One record for each live window, keyed by handle. The map is allocated once and not deleted, so
// code running in static destructors at exit can still reach it. A WindowRecord pointer taken from
// here stays valid as other windows come and go, until DestroyTree takes that record out. Access
// goes under Lock().
std::map<HWND, std::unique_ptr<WindowRecord>>& Records() {
    static auto* m = new std::map<HWND, std::unique_ptr<WindowRecord>>;
    return *m;
}

std::map<std::string, ControlFactory>& ControlClasses() {
    static auto* m = new std::map<std::string, ControlFactory>;
    return *m;
}

std::map<std::string, CWnd* (*)()>& WrapperClasses() {
    static auto* m = new std::map<std::string, CWnd* (*)()>;
    return *m;
}

// Keeps its own copy of the class name, because wc.lpszClassName as given by the caller may point
// at a temporary buffer. RegisterClass points wc at this copy.
struct ClassInfo {
    WNDCLASS wc{};
    std::string name;
};
std::map<std::string, ClassInfo>& WindowClasses() {
    static auto* m = new std::map<std::string, ClassInfo>;
    return *m;
}

// Handles are handed out in steps of two and not reused: the first window gets 0x10010, the next
// 0x10012. A handle kept after its window has gone therefore does not come to mean another window.
uintptr_t g_nextHandle = 0x10010;
// These four, like the other state below, are shared by all threads and guarded by Lock(). They
// may name a window that is going away, so GetFocus, GetActiveWindow and GetCapture check the
// handle against the map before they return it.
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;
POINT g_cursorPos{0, 0};
int g_cursorShow = 0;
// Stays -1 until the first EndDeferWindowPos, which lets a caller tell "no batch yet" from a batch
// of 0 moves.
int g_lastDeferBatch = -1;
SHORT g_keys[256];

// Turns a class name into a map key. An integer id packed into the pointer must not be read as a
// string, so it becomes "#" and its decimal value: id 32770 gives "#32770". Null gives an empty
// key. SetProp, GetProp and RemoveProp use it for property names as well, which may also be ids.
std::string ClassNameOf(LPCTSTR cls) {
    if (!cls)
        return std::string();
    if (IS_INTRESOURCE(cls))
        return "#" + std::to_string((unsigned)(uintptr_t)cls);
    return cls;
}

void RemoveFromParent(WindowRecord& rec) {
    if (WindowRecord* p = rec.parent && (rec.style & WS_CHILD) ? Find(rec.parent) : nullptr) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), rec.hwnd), c.end());
    }
}

// Adds up the parent-relative rectangles from the window to its top-level ancestor. A child at
// (10, 20) in a top-level window at (100, 50) gives (110, 70). The walk ends at the first window
// without WS_CHILD, so an owner's position does not count. An unknown handle gives (0, 0). The
// caller holds Lock().
CPoint ClientOrigin(HWND hwnd) {
    CPoint o(0, 0);
    for (WindowRecord* r = Find(hwnd); r; r = (r->style & WS_CHILD) ? Find(r->parent) : nullptr)
        o.Offset(r->rect.left, r->rect.top);
    return o;
}

} // namespace

// Recursive because functions that hold it call others that take it again, as UpdateWindow does
// with IsWindowVisible. The functions here let it go before they send a message on their own
// account, so that a handler can take its time or wait for another thread without blocking all
// window access.
std::recursive_mutex& Lock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

// Call with Lock() held, and do not keep the pointer across a sent message: a handler may destroy
// the window and with it the record.
WindowRecord* Find(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    auto& recs = Records();
    auto it = recs.find(hwnd);
    return it == recs.end() ? nullptr : it->second.get();
}

// For code that has already checked the handle but may have lost the window since. Instead of null
// it returns one shared spare record, so a late write lands there and not in a live window. Use
// Find where the caller must tell a missing window apart.
WindowRecord& Require(HWND hwnd) {
    static WindowRecord dead;
    WindowRecord* r = Find(hwnd);
    return r ? *r : dead;
}

// The map is ordered by handle and handles only grow, so the records come out in order of
// creation. Top-level lookups in GetWindow and FindWindowEx get their order from this. The
// pointers are good only while the caller holds Lock().
std::vector<WindowRecord*> AllRecords() {
    std::vector<WindowRecord*> v;
    for (auto& [h, r] : Records())
        v.push_back(r.get());
    return v;
}

// Registering a name again replaces its factory for windows created from then on. Without a
// wrapper function the wrapper table is left as it is, and NewWrapperFor falls back to a plain
// CWnd if it finds no entry there.
void RegisterControlClass(const char* className, ControlFactory factory, CWnd* (*wrapper)()) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    ControlClasses()[className] = std::move(factory);
    if (wrapper)
        WrapperClasses()[className] = wrapper;
}

// Compares names without regard to case by walking the table, since the map itself is ordered by
// exact spelling. The new object is not attached to a window and no pointer to it is kept here, so
// the caller has to take charge of it.
CWnd* NewWrapperFor(const std::string& className) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (auto& [name, make] : WrapperClasses())
        if (strcasecmp(name.c_str(), className.c_str()) == 0)
            return make();
    return new CWnd;
}

// Sets both sources of behaviour from rec.className: impl, made by the control factory, and
// wndProc, copied from the registered class. Both may end up null, and the window then has only
// the defaults of DefWindowProc. Because the procedure is copied, registering the class again
// later does not change windows that already exist. The caller holds Lock().
void InstallClassBehaviour(WindowRecord& rec) {
    auto& cc = ControlClasses();
    // The exact spelling is tried first as a quick map lookup; the linear search ignoring case
    // runs only when that misses.
    auto it = cc.find(rec.className);
    if (it == cc.end()) {
        // Class names are case-insensitive on Windows ("BUTTON", "Button").
        it = std::find_if(cc.begin(), cc.end(),
                          [&](auto& kv) { return strcasecmp(kv.first.c_str(), rec.className.c_str()) == 0; });
    }
    rec.impl = it == cc.end() ? nullptr : it->second();
    auto wc = WindowClasses().find(rec.className);
    rec.wndProc = wc == WindowClasses().end() ? nullptr : wc->second.wc.lpfnWndProc;
}

// Gives a window made by DialogItem, whose kind was left open, its real class. Any earlier impl is
// replaced, so state held in it is lost; the record's text, style, rectangle and id stay.
void SettleKind(HWND hwnd, LPCTSTR className) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hwnd);
    if (!r)
        return;
    r->className = className;
    r->kindPending = false;
    InstallClassBehaviour(*r);
    // The layer's own object for the window becomes one of the new kind's class at the next FromHandle;
    // the old one stays valid (and attached to nothing) until the window goes.
    if (r->wnd && std::find(r->ownedWrappers.begin(), r->ownedWrappers.end(), r->wnd) != r->ownedWrappers.end())
        r->wnd = nullptr;
}

// Makes the record and links it in, but sends no message; CreateWindowCore does that for ordinary
// windows. The window belongs to the calling thread's queue. A child goes to the end of its
// parent's list, which is the bottom of the z-order, as the front of the list is the top.
HWND NewWindow(LPCTSTR className, LPCTSTR text, DWORD style, DWORD exStyle, const RECT& rect, HWND parent, UINT id) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto rec = std::make_unique<WindowRecord>();
    HWND h = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 2;
    rec->hwnd = h;
    rec->className = ClassNameOf(className);
    rec->text = text ? text : "";
    rec->style = style;
    rec->exStyle = exStyle;
    rec->id = id;
    rec->parent = parent;
    rec->rect = rect;
    rec->queue = CurrentQueue();
    if ((style & WS_CHILD) && parent)
        if (WindowRecord* p = Find(parent))
            p->children.push_back(h);
    InstallClassBehaviour(*rec);
    Records()[h] = std::move(rec);
    return h;
}

// Finds a direct child by id; with duplicate ids the first in z-order wins. If there is none,
// create is set and the parent has lazyItems, an item is made on the spot with an empty rectangle
// and kindPending set, until SettleKind gives it a class. A lookup can therefore add a window to
// such a parent.
HWND DialogItem(HWND parent, int id, bool create) {
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* p = Find(parent);
        if (!p)
            return nullptr;
        for (HWND c : p->children)
            if (WindowRecord* r = Find(c); r && (int)r->id == id)
                return c;
        if (!create || !p->lazyItems)
            return nullptr;
    }
    // The placeholder gets none of the creation messages, so created is set by hand below.
    HWND h = NewWindow("", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, CRect(), parent, (UINT)id);
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord& r = Require(h);
    r.kindPending = true;
    r.created = true;
    return h;
}

// Hands a message to the first taker: the attached CWnd, then the class's window procedure, then
// DefWindowProc. Both pointers are copied under the lock and called after it is released, since
// the handler may run long or destroy the window. A message to a window that has gone gives 0.
LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = nullptr;
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(hwnd);
        if (!r)
            return 0;
        wnd = r->wnd;
        proc = r->wndProc;
    }
    if (wnd)
        return CallWindowObject(wnd, msg, wParam, lParam);
    if (proc)
        return proc(hwnd, msg, wParam, lParam);
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

// Sends WM_COMMAND with the control's id in the low word and the notification code in the high
// word. For id 5 and code 2, wParam is 0x00020005. A window without WS_CHILD has no parent to
// tell, only perhaps an owner, so nothing is sent.
void NotifyParentCommand(HWND ctl, UINT code) {
    HWND parent = nullptr;
    UINT id = 0;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(ctl);
        if (!r || !(r->style & WS_CHILD))
            return;
        parent = r->parent;
        id = r->id;
    }
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)ctl);
}

// Fills in the sender fields of hdr and passes its address to the parent. hdr may be the head of a
// larger notification structure, and it must stay alive during the call. The result is the
// parent's answer, or 0 when the control has gone or is not a child.
LRESULT NotifyParent(HWND ctl, NMHDR& hdr, UINT code) {
    HWND parent = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(ctl);
        if (!r || !(r->style & WS_CHILD))
            return 0;
        parent = r->parent;
        hdr.hwndFrom = ctl;
        hdr.idFrom = r->id;
        hdr.code = code;
    }
    return ::SendMessage(parent, WM_NOTIFY, hdr.idFrom, (LPARAM)&hdr);
}

// The common path of MoveWindow, SetWindowPos and EndDeferWindowPos. Rectangle, z-order and style
// are changed under the lock first, and the messages follow after it is released, so handlers see
// the new state. Visibility is left to ShowWindow, which sends its own messages.
void ApplyWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool moved = false, sized = false, show = false, hide = false;
    CRect nr;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(hwnd);
        if (!r)
            return;
        // Starting from the present rectangle means that a part masked out by SWP_NOMOVE or
        // SWP_NOSIZE keeps its value and does not count as changed. Negative sizes become 0.
        nr = r->rect;
        if (!(flags & SWP_NOMOVE)) {
            nr.MoveToXY(x, y);
        }
        if (!(flags & SWP_NOSIZE)) {
            nr.right = nr.left + std::max(cx, 0);
            nr.bottom = nr.top + std::max(cy, 0);
        }
        moved = nr.TopLeft() != r->rect.TopLeft();
        sized = nr.Size() != r->rect.Size();
        r->rect = nr;
        if (!(flags & SWP_NOZORDER) && (r->style & WS_CHILD)) {
            if (WindowRecord* p = Find(r->parent)) {
                // The window is taken out before its new place is looked up, so it cannot be
                // listed twice. With children A, B, C, putting C after A first leaves A, B and
                // then gives A, C, B. If insertAfter is not a sibling, the window goes to the
                // bottom.
                auto& c = p->children;
                c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
                if (insertAfter == HWND_BOTTOM) {
                    c.push_back(hwnd);
                } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                    c.insert(c.begin(), hwnd);
                } else {
                    auto it = std::find(c.begin(), c.end(), insertAfter);
                    c.insert(it == c.end() ? c.end() : it + 1, hwnd);
                }
            }
        }
        // The top-most band: a window put into it (or taken out) keeps that in its extended style.
        if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOPMOST)
            r->exStyle |= WS_EX_TOPMOST;
        else if (!(flags & SWP_NOZORDER) && insertAfter == HWND_NOTOPMOST)
            r->exStyle &= ~(DWORD)WS_EX_TOPMOST;
        // A flag that asks for the state the window is already in does nothing, so no second
        // WM_SHOWWINDOW goes out.
        show = (flags & SWP_SHOWWINDOW) && !(r->style & WS_VISIBLE);
        hide = (flags & SWP_HIDEWINDOW) && (r->style & WS_VISIBLE);
        if ((sized || moved) && !(flags & SWP_NOREDRAW))
            r->invalid = true;
    }
    if (moved || sized) {
        WINDOWPOS wp{hwnd, insertAfter, nr.left, nr.top, nr.Width(), nr.Height(), flags};
        ::SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    }
    if (sized)
        ::SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(nr.Width(), nr.Height()));
    if (moved)
        ::SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(nr.left, nr.top));
    if (show)
        ::ShowWindow(hwnd, SW_SHOWNA);
    if (hide)
        ::ShowWindow(hwnd, SW_HIDE);
}

CPoint ClientOriginOf(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return ClientOrigin(hwnd);
}

// Creates a window and takes it through its first messages: WM_NCCREATE, WM_CREATE, WM_SIZE,
// WM_MOVE, then the show. A null result means a bad parent, a refusal by a handler, or a window
// destroyed during WM_CREATE. obj may be null; if given, it is attached before the first message
// so that it receives them all.
HWND CreateWindowCore(CWnd* obj, CREATESTRUCT& cs, bool lazyItems) {
    if (cs.hwndParent && !::IsWindow(cs.hwndParent))
        return nullptr;
    if ((cs.style & WS_CHILD) && !cs.hwndParent)
        return nullptr;
    CRect rc(cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0));
    // With CW_USEDEFAULT as x the window goes to (0, 0) whatever y says, and each dimension left
    // at the default becomes 640 or 480.
    if (cs.x == CW_USEDEFAULT)
        rc.SetRect(0, 0, cs.cx == CW_USEDEFAULT ? 640 : cs.cx, cs.cy == CW_USEDEFAULT ? 480 : cs.cy);
    // The window is created hidden and shown only at the end. If WS_VISIBLE were kept in the
    // record, ShowWindow would see no change and would not send WM_SHOWWINDOW.
    DWORD visible = cs.style & WS_VISIBLE;
    // hMenu has two meanings: for a child window it carries the control id, for other windows a
    // menu, and then the id is 0.
    HWND h = NewWindow(cs.lpszClass, cs.lpszName, (DWORD)cs.style & ~WS_VISIBLE, cs.dwExStyle, rc, cs.hwndParent,
                       (cs.style & WS_CHILD) ? (UINT)(UINT_PTR)cs.hMenu : 0);
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord& r = Require(h);
        r.lazyItems = lazyItems;
        r.createParam = cs.lpCreateParams;
        if (obj) {
            r.wnd = obj;
            obj->m_hWnd = h;
        }
    }
    if (obj)
        obj->PreSubclassWindow();
    // A 0 from WM_NCCREATE cancels the creation only for a window with a class procedure and no
    // CWnd attached. For the others the result is not taken as a refusal.
    if (::SendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs) == 0 && ::IsWindow(h) && Require(h).wnd == nullptr &&
        Require(h).wndProc) {
        ::DestroyWindow(h);
        return nullptr;
    }
    if (::SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        ::DestroyWindow(h);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window and still returned success.
    if (!::IsWindow(h))
        return nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Require(h).created = true;
    }
    ::SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
    ::SendMessage(h, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
    if (visible && ::IsWindow(h))
        ::ShowWindow(h, SW_SHOWNA);
    return h;
}

// Takes down a window with all it owns and contains. WM_DESTROY reaches a window before its
// children go, WM_NCDESTROY after, and only then is the record removed. So a WM_DESTROY handler
// can still use the children, and a WM_NCDESTROY handler can still use the handle.
void DestroyTree(HWND h) {
    std::vector<HWND> children, owned;
    bool hadCapture = false;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(h);
        // A WM_DESTROY handler may call DestroyWindow on the same window again; the flag makes
        // that inner call return at once.
        if (!r || r->destroying)
            return;
        r->destroying = true;
        hadCapture = g_capture == h;
        if (hadCapture)
            g_capture = nullptr;
    }
    // A window that goes while holding the capture lets it go first, as a release would.
    if (hadCapture)
        ::SendMessage(h, WM_CAPTURECHANGED, 0, 0);
    ::SendMessage(h, WM_DESTROY, 0, 0);
    {
        // The handles are copied because each child removes itself from this window's list as it
        // goes, which would upset a loop over the list itself. Owned windows are not in that list
        // and are found by a search through all records.
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(h);
        if (r)
            children = r->children;
        for (auto* o : AllRecords())
            if (!(o->style & WS_CHILD) && o->parent == h)
                owned.push_back(o->hwnd);
    }
    for (HWND c : owned)
        DestroyTree(c);
    for (HWND c : children)
        DestroyTree(c);
    // Done before WM_NCDESTROY and before the record goes, while the handle is still known.
    ForgetWindowInQueue(h);
    ::SendMessage(h, WM_NCDESTROY, 0, 0);
    CWnd* still = nullptr;
    std::vector<CWnd*> wrappers;
    std::unique_ptr<WindowRecord> dying;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(h);
        if (!r)
            return;
        // Everything that refers to the window is cut in one step under the lock. The record
        // itself moves to a local, so its destructor, and that of its control implementation, runs
        // outside the lock when the function returns, after the wrappers below are deleted.
        still = r->wnd;
        r->wnd = nullptr;
        wrappers.swap(r->ownedWrappers);
        RemoveFromParent(*r);
        if (g_focus == h)
            g_focus = nullptr;
        if (g_active == h)
            g_active = nullptr;
        auto it = Records().find(h);
        dying = std::move(it->second);
        Records().erase(it);
    }
    // An object whose WM_NCDESTROY handling did not detach it is detached and told here.
    if (still) {
        // An object from ownedWrappers gets no PostNcDestroyOf call, because the loop below
        // deletes it. An object from elsewhere is told instead and must not be touched afterwards,
        // as it may delete itself in reply.
        still->m_hWnd = nullptr;
        if (std::find(wrappers.begin(), wrappers.end(), still) == wrappers.end())
            PostNcDestroyOf(still);
    }
    for (CWnd* w : wrappers) {
        w->m_hWnd = nullptr;
        delete w;
    }
}

} // namespace winport::detail

using namespace winport::detail;

// ---- creation and destruction

HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    // The values follow the field order of CREATESTRUCT, where height comes before width and y
    // before x.
    CREATESTRUCT cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, y, x, (LONG)dwStyle, lpWindowName,
                    lpClassName, dwExStyle};
    return CreateWindowCore(nullptr, cs, false);
}

BOOL DestroyWindow(HWND hWnd) {
    if (!IsWindow(hWnd))
        return FALSE;
    DestroyTree(hWnd);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return Find(hWnd) != nullptr;
}

// ---- relatives

HWND GetParent(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    return r ? r->parent : nullptr;
}

// Null means failure. A window that had no parent returns the desktop instead, so that success can
// be told apart. The rectangle is kept as it is, so a child keeps its offset but now counts it
// from the new parent. No message is sent.
HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWndChild);
    if (!r || (hWndNewParent && !Find(hWndNewParent)))
        return nullptr;
    HWND old = r->parent;
    // Must come before r->parent changes, since it finds the list to leave through that field.
    RemoveFromParent(*r);
    r->parent = hWndNewParent;
    if ((r->style & WS_CHILD) && hWndNewParent)
        Find(hWndNewParent)->children.push_back(hWndChild);
    return old ? old : GetDesktopWindow();
}

// Siblings are the parent's children for a child window, from top to bottom, and the other windows
// without WS_CHILD for the rest, leaving out the desktop. The list is built afresh on each call,
// so a loop over GW_HWNDNEXT stays valid if windows change between calls, but its cost grows with
// the square of the number of siblings.
HWND GetWindow(HWND hWnd, UINT uCmd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return nullptr;
    // The desktop's children are the top-level windows.
    if (uCmd == GW_CHILD && hWnd == GetDesktopWindow() && r->children.empty()) {
        for (auto* o : AllRecords())
            if (!(o->style & WS_CHILD) && o->hwnd != hWnd)
                return o->hwnd;
        return nullptr;
    }
    if (uCmd == GW_CHILD)
        return r->children.empty() ? nullptr : r->children.front();
    if (uCmd == GW_OWNER)
        return (r->style & WS_CHILD) ? nullptr : r->parent;
    std::vector<HWND> siblings;
    if (r->style & WS_CHILD) {
        if (WindowRecord* p = Find(r->parent))
            siblings = p->children;
    } else {
        for (auto* o : AllRecords())
            if (!(o->style & WS_CHILD) && o->hwnd != GetDesktopWindow())
                siblings.push_back(o->hwnd);
    }
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
        return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
    }
    return nullptr;
}

// Passes create as true, so for a dialog with lazyItems an id that has no control yet still gives
// a window.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) { return DialogItem(hDlg, nIDDlgItem, true); }

int GetDlgCtrlID(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    return r ? (int)r->id : 0;
}

// Follows parent links only as long as the window is a child, so owned windows do not count, and
// neither does the window itself.
BOOL IsChild(HWND hWndParent, HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (WindowRecord* r = Find(hWnd); r && (r->style & WS_CHILD); r = Find(r->parent))
        if (r->parent == hWndParent)
            return TRUE;
    return FALSE;
}

// A null class or title matches anything. The class is compared without regard to case, the title
// exactly. The search starts behind hWndChildAfter; if that is not among the candidates, nothing
// is found. Windows already being destroyed are passed over.
HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCTSTR lpszClass, LPCTSTR lpszWindow) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    std::vector<HWND> candidates;
    if (hWndParent) {
        if (WindowRecord* p = Find(hWndParent))
            candidates = p->children;
    } else {
        for (auto* r : AllRecords())
            if (!(r->style & WS_CHILD))
                candidates.push_back(r->hwnd);
    }
    bool started = hWndChildAfter == nullptr;
    std::string cls = ClassNameOf(lpszClass);
    for (HWND h : candidates) {
        if (!started) {
            started = h == hWndChildAfter;
            continue;
        }
        WindowRecord* r = Find(h);
        if (!r || r->destroying)
            continue;
        if (lpszClass && strcasecmp(r->className.c_str(), cls.c_str()) != 0)
            continue;
        if (lpszWindow && r->text != lpszWindow)
            continue;
        return h;
    }
    return nullptr;
}

HWND FindWindow(LPCTSTR lpClassName, LPCTSTR lpWindowName) {
    return FindWindowEx(nullptr, nullptr, lpClassName, lpWindowName);
}

// The desktop is an ordinary record, made on the first call with the screen size that
// GetSystemMetrics reports. It has no WS_CHILD, so a walk over top-level windows has to skip it,
// as GetWindow does.
HWND GetDesktopWindow() {
    static HWND desktop = [] {
        return NewWindow("#32769", "", WS_VISIBLE, 0, CRect(0, 0, 1920, 1080), nullptr, 0);
    }();
    return desktop;
}

int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r || nMaxCount <= 0)
        return 0;
    // One place is kept for the terminating zero. With nMaxCount 5, "Button" gives "Butt" and
    // returns 4.
    int n = std::min((int)r->className.size(), nMaxCount - 1);
    memcpy(lpClassName, r->className.data(), n);
    lpClassName[n] = 0;
    return n;
}

// ---- text

BOOL SetWindowText(HWND hWnd, LPCTSTR lpString) {
    return IsWindow(hWnd) ? (BOOL)SendMessage(hWnd, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : "")) : FALSE;
}

// The buffer is ended at once, so it holds an empty string when the window has gone and no one
// answers WM_GETTEXT.
int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount) {
    if (nMaxCount > 0)
        lpString[0] = 0;
    return (int)SendMessage(hWnd, WM_GETTEXT, (WPARAM)std::max(nMaxCount, 0), (LPARAM)lpString);
}

int GetWindowTextLength(HWND hWnd) { return (int)SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0); }

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCTSTR lpString) {
    return SetWindowText(GetDlgItem(hDlg, nIDDlgItem), lpString);
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPTSTR lpString, int cchMax) {
    return (UINT)GetWindowText(GetDlgItem(hDlg, nIDDlgItem), lpString, cchMax);
}

// ---- window longs

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return 0;
    switch (nIndex) {
    case GWL_STYLE:
        return (LONG_PTR)(LONG)r->style;
    case GWL_EXSTYLE:
        return (LONG_PTR)(LONG)r->exStyle;
    case GWL_ID:
        return (LONG_PTR)r->id;
    case GWLP_USERDATA:
        return r->userData;
    case GWLP_HWNDPARENT:
        return (LONG_PTR)r->parent;
    case DWLP_MSGRESULT:
        return r->dlgMsgResult;
    }
    return 0;
}

// Stores the value and nothing more. A new style sends no message and marks nothing for painting,
// and it does not move the window into or out of a parent's children list. The call to
// GetWindowLongPtr takes the lock a second time, which needs it to be recursive.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return 0;
    LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
    switch (nIndex) {
    case GWL_STYLE:
        r->style = (DWORD)dwNewLong;
        break;
    case GWL_EXSTYLE:
        r->exStyle = (DWORD)dwNewLong;
        break;
    case GWL_ID:
        r->id = (UINT)dwNewLong;
        break;
    case GWLP_USERDATA:
        r->userData = dwNewLong;
        break;
    case DWLP_MSGRESULT:
        r->dlgMsgResult = dwNewLong;
        break;
    }
    return old;
}

LONG GetWindowLong(HWND hWnd, int nIndex) { return (LONG)GetWindowLongPtr(hWnd, nIndex); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) { return (LONG)SetWindowLongPtr(hWnd, nIndex, dwNewLong); }

// ---- rectangles

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return FALSE;
    *lpRect = CRect(0, 0, r->rect.Width(), r->rect.Height());
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return FALSE;
    CPoint o = ClientOrigin(hWnd);
    *lpRect = CRect(o, r->rect.Size());
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (!IsWindow(hWnd))
        return FALSE;
    ApplyWindowPos(hWnd, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    if (!IsWindow(hWnd))
        return FALSE;
    ApplyWindowPos(hWnd, hWndInsertAfter, x, y, cx, cy, uFlags);
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    if (!IsWindow(hWnd))
        return FALSE;
    CPoint o = ClientOriginOf(hWnd);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    if (!IsWindow(hWnd))
        return FALSE;
    CPoint o = ClientOriginOf(hWnd);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

// A null window stands for the screen, with origin (0, 0). From a window at (110, 70) to one at
// (100, 50), each point moves by (+10, +20). The result packs that offset, x in the low word and y
// in the high word.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    CPoint from = hWndFrom ? ClientOriginOf(hWndFrom) : CPoint();
    CPoint to = hWndTo ? ClientOriginOf(hWndTo) : CPoint();
    for (UINT i = 0; i < cPoints; ++i) {
        lpPoints[i].x += from.x - to.x;
        lpPoints[i].y += from.y - to.y;
    }
    return MAKELONG((WORD)(from.x - to.x), (WORD)(from.y - to.y));
}

// A batch of window moves applied together by EndDeferWindowPos.
struct WinportDeferPos {
    struct Item {
        HWND hwnd, after;
        int x, y, cx, cy;
        UINT flags;
    };
    std::vector<Item> items;
};

HDWP BeginDeferWindowPos(int nNumWindows) {
    auto* d = new WinportDeferPos;
    d->items.reserve(std::max(nNumWindows, 0));
    return d;
}

// On a dead window the whole batch is freed and null returned. The caller must go on with the
// returned handle and drop the one it passed in. Passing null on is harmless, so a chain of calls
// needs no check until the end.
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    if (!hWinPosInfo)
        return nullptr;
    if (!IsWindow(hWnd)) {
        delete hWinPosInfo;
        return nullptr;
    }
    hWinPosInfo->items.push_back({hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo) {
    if (!hWinPosInfo)
        return FALSE;
    // Takes ownership, so the handle is used up by this call. The batch size counts every queued
    // move, including those skipped below.
    std::unique_ptr<WinportDeferPos> d(hWinPosInfo);
    g_lastDeferBatch = (int)d->items.size();
    for (auto& i : d->items)
        if (IsWindow(i.hwnd))
            ApplyWindowPos(i.hwnd, i.after, i.x, i.y, i.cx, i.cy, i.flags);
    return TRUE;
}

// ---- visibility and enabling

BOOL IsWindowVisible(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return FALSE;
    for (; r; r = (r->style & WS_CHILD) ? Find(r->parent) : nullptr)
        if (!(r->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

// Updates the show state under the lock, then sends WM_SHOWWINDOW if visibility changed and
// WM_SIZE if the window was minimized, maximized or restored. Returns whether it was visible
// before, not whether the call worked.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    bool wasVisible, show;
    UINT sizeType = 0;
    bool sendSize = false;
    CSize size;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(hWnd);
        if (!r)
            return FALSE;
        wasVisible = (r->style & WS_VISIBLE) != 0;
        show = nCmdShow != SW_HIDE;
        ++r->showCalls;
        bool minimize = nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE;
        bool maximize = nCmdShow == SW_SHOWMAXIMIZED;
        bool restore = nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL;
        // Only a change of state sends WM_SIZE; minimizing twice sends it once. The stored
        // rectangle is not touched: minimizing reports 0 by 0, the other two the size of that
        // rectangle. A minimized window keeps WS_VISIBLE, since only SW_HIDE clears it.
        if (minimize && !r->minimized) {
            r->minimized = true;
            sendSize = true;
            sizeType = SIZE_MINIMIZED;
            size = CSize(0, 0);
        } else if (maximize && !r->maximized) {
            r->maximized = true;
            r->minimized = false;
            sendSize = true;
            sizeType = SIZE_MAXIMIZED;
            size = r->rect.Size();
        } else if (restore && (r->minimized || r->maximized)) {
            r->minimized = r->maximized = false;
            sendSize = true;
            sizeType = SIZE_RESTORED;
            size = r->rect.Size();
        }
        if (show)
            r->style |= WS_VISIBLE;
        else
            r->style &= ~WS_VISIBLE;
        if (show && !wasVisible)
            r->invalid = r->erase = true;
    }
    if (show != wasVisible)
        SendMessage(hWnd, WM_SHOWWINDOW, show, 0);
    if (sendSize)
        SendMessage(hWnd, WM_SIZE, sizeType, MAKELPARAM(size.cx, size.cy));
    if (!show) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        // Focus must not stay in a window that can no longer be seen, whether it was on the hidden
        // window or somewhere below it. No WM_KILLFOCUS is sent from here.
        if (g_focus && (g_focus == hWnd || IsChild(hWnd, g_focus)))
            g_focus = nullptr;
    }
    return wasVisible;
}

BOOL IsIconic(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    return r && r->minimized;
}

BOOL IsWindowEnabled(HWND hWnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    return r && !(r->style & WS_DISABLED);
}

// The return value is the earlier state, nonzero if the window was disabled, so enabling a
// disabled window gives nonzero.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    bool wasDisabled;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(hWnd);
        if (!r)
            return FALSE;
        wasDisabled = (r->style & WS_DISABLED) != 0;
        if (bEnable)
            r->style &= ~WS_DISABLED;
        else
            r->style |= WS_DISABLED;
        // The window is already in the requested state: disabled and to be disabled, or enabled
        // and to be enabled. It gets no WM_ENABLE and no repaint.
        if (wasDisabled == !bEnable)
            return wasDisabled;
        r->invalid = true;
        if (!bEnable && g_focus == hWnd)
            g_focus = nullptr;
    }
    SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// ---- focus, activation and capture

HWND SetFocus(HWND hWnd) {
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (hWnd && !Find(hWnd))
            return nullptr;
        old = g_focus;
        if (old == hWnd)
            return old;
        g_focus = hWnd;
    }
    if (old && IsWindow(old))
        SendMessage(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
    // Checked again because the WM_KILLFOCUS handler of the old window may have destroyed this
    // one.
    if (hWnd && IsWindow(hWnd))
        SendMessage(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

HWND GetFocus() {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return Find(g_focus) ? g_focus : nullptr;
}

HWND GetActiveWindow() {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return Find(g_active) ? g_active : nullptr;
}

HWND SetActiveWindow(HWND hWnd) {
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        old = g_active;
        // For an unknown handle, or the window already active, nothing changes and no message is
        // sent; the caller gets the present active window back.
        if (old == hWnd || !Find(hWnd))
            return old;
        g_active = hWnd;
    }
    if (old && IsWindow(old))
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hWnd);
    SendMessage(hWnd, WM_ACTIVATE, WA_ACTIVE, (LPARAM)old);
    return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hWnd) { return IsWindow(hWnd) ? (SetActiveWindow(hWnd), TRUE) : FALSE; }
BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
BOOL FlashWindow(HWND hWnd, BOOL) { return IsWindow(hWnd); }

// The window that loses the capture is told at once, with the window that takes it (0 when none does), so
// that a press it was tracking ends; taking the capture again for the window that holds it tells nobody.
HWND SetCapture(HWND hWnd) {
    HWND old, now;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        old = g_capture;
        // Null or an unknown handle ends the capture, and the old holder is then told with 0 as
        // the new one.
        now = Find(hWnd) ? hWnd : nullptr;
        g_capture = now;
    }
    if (old && old != now && IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, (LPARAM)now);
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        old = g_capture;
        g_capture = nullptr;
    }
    if (old && IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return Find(g_capture) ? g_capture : nullptr;
}

// ---- painting state

BOOL InvalidateRect(HWND hWnd, LPCRECT, BOOL bErase) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return FALSE;
    r->invalid = true;
    r->erase = r->erase || bErase;
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, LPCRECT) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return FALSE;
    r->invalid = r->erase = false;
    return TRUE;
}

// Paints at once by dispatching WM_PAINT directly, ahead of anything waiting in the queue. Nothing
// happens if the window is not invalid, has redraw switched off by WM_SETREDRAW, or is hidden
// itself or through an ancestor.
BOOL UpdateWindow(HWND hWnd) {
    bool paint;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(hWnd);
        if (!r)
            return FALSE;
        paint = r->invalid && r->redraw && IsWindowVisible(hWnd);
    }
    if (paint) {
        MSG msg{hWnd, WM_PAINT, 0, 0, 0, {0, 0}};
        DispatchMessage(&msg);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, LPCRECT lprcUpdate, void*, UINT flags) {
    if (!IsWindow(hWnd))
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) != 0);
    // Comes after the invalidation, so with both flags set the window ends up valid.
    if (flags & RDW_VALIDATE)
        ValidateRect(hWnd, lprcUpdate);
    if (flags & RDW_ALLCHILDREN) {
        // The list is copied under the lock because painting a child may create or destroy its
        // siblings. The same flags go down with the call, so the whole subtree is covered.
        std::vector<HWND> kids;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            kids = Require(hWnd).children;
        }
        for (HWND k : kids)
            RedrawWindow(k, nullptr, nullptr, flags);
    }
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hWnd);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r)
        return FALSE;
    // The answer is the entire client area or an empty rectangle, as no smaller update region is
    // kept.
    if (lpRect)
        *lpRect = r->invalid ? CRect(0, 0, r->rect.Width(), r->rect.Height()) : CRect();
    return r->invalid;
}

// ---- properties and scroll bars

BOOL SetProp(HWND hWnd, LPCTSTR lpString, HANDLE hData) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r || !lpString)
        return FALSE;
    r->props[ClassNameOf(lpString)] = hData;
    return TRUE;
}

HANDLE GetProp(HWND hWnd, LPCTSTR lpString) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r || !lpString)
        return nullptr;
    auto it = r->props.find(ClassNameOf(lpString));
    return it == r->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hWnd, LPCTSTR lpString) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r || !lpString)
        return nullptr;
    auto it = r->props.find(ClassNameOf(lpString));
    if (it == r->props.end())
        return nullptr;
    HANDLE h = it->second;
    r->props.erase(it);
    return h;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r || nBar < 0 || nBar > SB_CTL)
        return FALSE;
    // A scroll bar control has just one bar and keeps its state in slot 0, the one a window uses
    // for its horizontal bar. Only the fields named in fMask are written; the others keep what the
    // caller had in them.
    const ScrollState& s = r->scroll[nBar == SB_CTL ? 0 : nBar];
    if (lpsi->fMask & SIF_RANGE)
        lpsi->nMin = s.nMin, lpsi->nMax = s.nMax;
    if (lpsi->fMask & SIF_PAGE)
        lpsi->nPage = s.nPage;
    if (lpsi->fMask & SIF_POS)
        lpsi->nPos = s.nPos;
    if (lpsi->fMask & SIF_TRACKPOS)
        lpsi->nTrackPos = s.nTrackPos;
    return TRUE;
}

// Takes over the fields named in fMask, then limits the position and returns it as it now stands.
// A change of range or page alone can therefore move the position too.
int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    if (!r || nBar < 0 || nBar > SB_CTL)
        return 0;
    ScrollState& s = r->scroll[nBar == SB_CTL ? 0 : nBar];
    if (lpsi->fMask & SIF_RANGE)
        s.nMin = lpsi->nMin, s.nMax = lpsi->nMax;
    if (lpsi->fMask & SIF_PAGE)
        s.nPage = lpsi->nPage;
    if (lpsi->fMask & SIF_POS)
        s.nPos = lpsi->nPos;
    // The position stays within the range less the page, as Windows keeps it.
    int limit = s.nMax - std::max((int)s.nPage - 1, 0);
    // With range 0 to 99 and page 10, limit is 99 - 9 = 90, so position 95 becomes 90. Page 0
    // leaves the limit at 99. If the page is larger than the range, limit falls below nMin; the
    // inner max then keeps the bounds in order, as std::clamp requires, and the position becomes
    // nMin.
    s.nPos = std::clamp(s.nPos, s.nMin, std::max(s.nMin, limit));
    return s.nPos;
}

int GetScrollPos(HWND hWnd, int nBar) {
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    int old = GetScrollPos(hWnd, nBar);
    // Only SIF_POS is set, so the zeros for range and page are not taken over.
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return old;
}

// ---- buttons addressed through their dialog

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    SendMessage(GetDlgItem(hDlg, nIDButton), BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    return (UINT)SendMessage(GetDlgItem(hDlg, nIDButton), BM_GETCHECK, 0, 0);
}

// Covers the ids from first to last, both included. For 100 to 103 with 102 chosen, 100, 101 and
// 103 are cleared and 102 is set. A chosen id outside the range clears them all. In a dialog with
// lazyItems, ids without a control get one here.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        HWND h = GetDlgItem(hDlg, id);
        SettleRadio(h);
        SendMessage(h, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

// ---- the default window procedure

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    ControlImpl* impl = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(hWnd);
        if (!r)
            return 0;
        impl = r->impl.get();
    }
    LRESULT result = 0;
    if (impl && impl->WndProc(hWnd, Msg, wParam, lParam, result))
        return result;
    switch (Msg) {
    case WM_NCCREATE:
        // A 0 here would make CreateWindowCore give up windows whose class procedure passes
        // WM_NCCREATE on.
        return TRUE;
    case WM_SETTEXT: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord& r = Require(hWnd);
        r.text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
        r.invalid = true;
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord& r = Require(hWnd);
        int cap = (int)wParam;
        if (cap <= 0)
            return 0;
        // With room for 5 and the text "Hello", 4 characters and the zero are copied and 4 is
        // returned. A capacity of 0 has returned above, so cap - 1 is not negative.
        int n = std::min((int)r.text.size(), cap - 1);
        memcpy(reinterpret_cast<char*>(lParam), r.text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        return (LRESULT)Require(hWnd).text.size();
    }
    case WM_SETFONT: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Require(hWnd).font = reinterpret_cast<HFONT>(wParam);
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        return (LRESULT)Require(hWnd).font;
    }
    case WM_SETICON: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord& r = Require(hWnd);
        // wParam selects the slot, nonzero for the big icon. The earlier icon is returned and not
        // destroyed here.
        HICON& slot = wParam ? r.bigIcon : r.smallIcon;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return (LRESULT)old;
    }
    case WM_GETICON: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord& r = Require(hWnd);
        return (LRESULT)(wParam ? r.bigIcon : r.smallIcon);
    }
    case WM_SETREDRAW: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Require(hWnd).redraw = wParam != 0;
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The background brush of the window's class; a view's default class paints the window colour.
        HBRUSH brush = nullptr;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            WindowRecord& r = Require(hWnd);
            // The brush is looked up at each erase, not copied at creation, so a change through
            // SetClassLongPtr shows in existing windows at their next erase.
            auto it = WindowClasses().find(r.className);
            if (it != WindowClasses().end())
                brush = it->second.wc.hbrBackground;
            else if (dynamic_cast<CView*>(r.wnd))
                brush = GetSysColorBrush(COLOR_WINDOW);
        }
        if (brush && wParam) {
            RECT client{};
            GetClientRect(hWnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        }
        // Reports the background as done even when there was no brush and nothing was filled.
        return 1;
    }
    case WM_ICONERASEBKGND:
        return 1;
    case WM_NCHITTEST: {
        // A window of the layer has no frame: inside it is client area, outside it nowhere.
        RECT r{};
        ::GetWindowRect(hWnd, &r);
        // The coordinates are signed 16-bit values. On a screen left of the main one, a low word
        // of 0xFFF6 means -10; without the cast to short it would read as 65526. The right and
        // bottom edges do not belong to the window.
        const int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? HTCLIENT : HTNOWHERE;
    }
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command for itself, so they are masked off before
        // comparing.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hWnd, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(hWnd, SW_RESTORE);
            break;
        }
        return 0;
    case WM_CONTEXTMENU:
    case WM_SETCURSOR: {
        // Children pass these on to their parent first, as Windows does.
        HWND parent = nullptr;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            WindowRecord& r = Require(hWnd);
            if (r.style & WS_CHILD)
                parent = r.parent;
        }
        // The parent may pass the message on in the same way, so it climbs until a window handles
        // it or a window without WS_CHILD is reached.
        return parent ? SendMessage(parent, Msg, wParam, lParam) : 0;
    }
    }
    return 0;
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : DefWindowProc(hWnd, Msg, wParam, lParam);
}

// ---- window classes and registered messages

UINT RegisterClass(const WNDCLASS* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName)
        return 0;
    std::lock_guard<std::recursive_mutex> g(Lock());
    ClassInfo& ci = WindowClasses()[ClassNameOf(lpWndClass->lpszClassName)];
    ci.wc = *lpWndClass;
    ci.name = ClassNameOf(lpWndClass->lpszClassName);
    // Entries of a std::map do not move, so this pointer into the entry's own string holds as long
    // as the name is not assigned again.
    ci.wc.lpszClassName = ci.name.c_str();
    static std::atomic<UINT> atom{0xC000};
    return atom++;
}

BOOL GetClassInfo(HINSTANCE, LPCTSTR lpClassName, WNDCLASS* lpWndClass) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto it = WindowClasses().find(ClassNameOf(lpClassName));
    if (it == WindowClasses().end())
        return FALSE;
    *lpWndClass = it->second.wc;
    return TRUE;
}

// An existing class of this name is left as it was, even if the description differs, and counts as
// success.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
    WNDCLASS existing;
    if (GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return RegisterClass(lpWndClass) != 0;
}

ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    auto it = r ? WindowClasses().find(r->className) : WindowClasses().end();
    if (it == WindowClasses().end())
        return 0;
    if (nIndex == GCLP_HBRBACKGROUND)
        return (ULONG_PTR)it->second.wc.hbrBackground;
    if (nIndex == GCLP_HCURSOR)
        return (ULONG_PTR)it->second.wc.hCursor;
    return 0;
}

// Changes the class entry, not the window, so every window of the class is affected. Returns the
// earlier value, or 0 for an unknown window, an unregistered class or another index.
ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hWnd);
    auto it = r ? WindowClasses().find(r->className) : WindowClasses().end();
    if (it == WindowClasses().end())
        return 0;
    ULONG_PTR before = 0;
    if (nIndex == GCLP_HBRBACKGROUND) {
        before = (ULONG_PTR)it->second.wc.hbrBackground;
        it->second.wc.hbrBackground = reinterpret_cast<HBRUSH>(dwNewLong);
    } else if (nIndex == GCLP_HCURSOR) {
        before = (ULONG_PTR)it->second.wc.hCursor;
        it->second.wc.hCursor = reinterpret_cast<HCURSOR>(dwNewLong);
    }
    return before;
}

// Builds the class name from the arguments, so equal arguments share one class and it is
// registered only once. Style 3 with no cursor, brush or icon gives "Afx:3:0:0:0". The class has
// no procedure of its own, so its windows go to their CWnd or to DefWindowProc.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    char name[96];
    snprintf(name, sizeof name, "Afx:%x:%lx:%lx:%lx", nClassStyle, (unsigned long)(uintptr_t)hCursor,
             (unsigned long)(uintptr_t)hbrBackground, (unsigned long)(uintptr_t)hIcon);
    WNDCLASS wc{nClassStyle, nullptr, 0, 0, nullptr, hIcon, hCursor, hbrBackground, nullptr, name};
    AfxRegisterClass(&wc);
    std::lock_guard<std::recursive_mutex> g(Lock());
    // Returns the name held in the class table, since the local buffer ends with the function.
    return WindowClasses()[name].name.c_str();
}

// The same string gives the same number for as long as the process runs. Numbers count up from
// 0xC000, the start of the range Windows keeps for registered messages: the first name gets
// 0xC000, the second 0xC001. The table has a lock of its own, as it shares nothing with the window
// records.
UINT RegisterWindowMessage(LPCTSTR lpString) {
    static std::mutex m;
    static std::map<std::string, UINT> names;
    std::lock_guard<std::mutex> g(m);
    auto it = names.find(lpString ? lpString : "");
    if (it != names.end())
        return it->second;
    UINT id = 0xC000 + (UINT)names.size();
    names[lpString ? lpString : ""] = id;
    return id;
}

// ---- cursors, keyboard, metrics

namespace {
constexpr uintptr_t kFirstSystemCursor = 32512; // IDC_ARROW and the standard cursors after it
} // namespace

HCURSOR LoadCursor(HINSTANCE, LPCTSTR lpCursorName) {
    if (!lpCursorName)
        return nullptr;
    // A standard cursor's handle carries its id; other cursors exist only once a module registered them.
    if (IS_INTRESOURCE(lpCursorName) && (uintptr_t)lpCursorName >= kFirstSystemCursor)
        return reinterpret_cast<HCURSOR>((uintptr_t)lpCursorName | 0x70000);
    return winport::FindCursorResource(lpCursorName);
}

BOOL DestroyCursor(HCURSOR hCursor) { return hCursor != nullptr; }

HCURSOR SetCursor(HCURSOR hCursor) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    HCURSOR old = g_cursor;
    g_cursor = hCursor;
    return old;
}

HCURSOR GetCursor() {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return g_cursor;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    *lpPoint = g_cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    g_cursorPos = POINT{x, y};
    return TRUE;
}

int ShowCursor(BOOL bShow) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // A counter, not a switch: each hide needs a show to balance it. From 0, hiding gives -1 and
    // showing again gives 0.
    return g_cursorShow += bShow ? 1 : -1;
}

// Fixed values for a screen of 1920 by 1080. They have to agree with the size of the desktop
// window in GetDesktopWindow. An index not listed gives 0.
int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXSCREEN:
        return 1920;
    case SM_CYSCREEN:
        return 1080;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMAXIMIZED: // the screen less a task bar along the bottom
        return 1920;
    case SM_CYMAXIMIZED:
        return 1040;
    }
    return 0;
}

SHORT GetKeyState(int nVirtKey) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return (nVirtKey >= 0 && nVirtKey < 256) ? g_keys[nVirtKey] : 0;
}

SHORT GetAsyncKeyState(int vKey) { return GetKeyState(vKey); }

void winport::detail::SetKeyDown(int vk, bool down) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (vk >= 0 && vk < 256)
        g_keys[vk] = down ? (SHORT)0x8000 : 0;
}

int winport::LastDeferBatchSize() {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return g_lastDeferBatch;
}

// Works in two stages: first a top-level window under the point, then step by step the first child
// in z-order that contains it. If no child does, the last window found is the answer. Null means
// that no visible window lies there.
HWND WindowFromPoint(POINT point) {
    // The topmost visible window under the point, then down through its visible children.
    HWND found = nullptr;
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h && !found; h = GetWindow(h, GW_HWNDNEXT)) {
        RECT r;
        if (IsWindowVisible(h) && GetWindowRect(h, &r) && PtInRect(&r, point))
            found = h;
    }
    for (HWND parent = found; parent;) {
        HWND inner = nullptr;
        for (HWND h = GetWindow(parent, GW_CHILD); h && !inner; h = GetWindow(h, GW_HWNDNEXT)) {
            RECT r;
            // The child's own style is enough here, because its ancestors have already been found
            // visible. In the loop above, IsWindowVisible comes to the same thing for top-level
            // windows.
            if ((GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) && GetWindowRect(h, &r) && PtInRect(&r, point))
                inner = h;
        }
        if (inner)
            found = inner;
        parent = inner;
    }
    return found;
}
