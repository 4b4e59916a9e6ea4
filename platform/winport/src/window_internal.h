// Private to the windows part of the layer: the window records, the per-thread message queues and the
// control procedures. Every record is reached through its handle under one process-wide lock; a record
// is touched only by its owning thread apart from posting, so handlers always run without that lock held.
#pragma once

#include "winport/wnd.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace winport::detail {

struct ThreadQueue;

// The behaviour and state of one kind of control (its "window class procedure").
class ControlImpl {
public:
    virtual ~ControlImpl() = default;
    // Handles a message the attached object left to DefWindowProc; returns false to fall through to the
    // default handling.
    virtual bool WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
};

struct ScrollState {
    int nMin = 0;
    int nMax = 100;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

struct WindowRecord {
    HWND hwnd = nullptr;
    CWnd* wnd = nullptr;                 // the attached object
    std::vector<CWnd*> ownedWrappers;    // objects the layer made for this window; deleted with it
    std::string className;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    HWND parent = nullptr;               // parent of a child, owner of a top-level window
    std::vector<HWND> children;          // z-order, top first
    CRect rect;                          // parent client coordinates (screen for top-level windows)
    bool minimized = false;
    bool maximized = false;
    bool invalid = false;
    bool erase = false;
    bool redraw = true;
    bool destroying = false;
    bool created = false;
    int showCalls = 0;                   // ShowWindow calls so far (a modal dialog hidden by its own set-up stays hidden)
    std::shared_ptr<ThreadQueue> queue;  // owning thread
    std::unique_ptr<ControlImpl> impl;   // control state, or null for a plain window
    bool kindPending = false;            // a dialog item whose kind its first use decides
    bool lazyItems = false;              // a dialog: items come into being when first addressed by id
    std::map<std::string, HANDLE> props;
    LONG_PTR userData = 0;
    LONG_PTR dlgMsgResult = 0;
    HFONT font = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    WNDPROC wndProc = nullptr;           // a procedure given by RegisterClass, for windows without an object
    ScrollState scroll[2];
    void* createParam = nullptr;
};

// Locking: Lock() guards the handle map and every record's fields. Callers copy what they need and let go
// before sending messages.
std::recursive_mutex& Lock();
WindowRecord* Find(HWND hwnd);     // null when not a window; call with the lock held
std::vector<WindowRecord*> AllRecords(); // call with the lock held
WindowRecord& Require(HWND hwnd);  // throws nothing; asserts a live window

// Creates a record (not yet attached to an object) with the given parent; the window belongs to the
// calling thread.
HWND NewWindow(LPCTSTR className, LPCTSTR text, DWORD style, DWORD exStyle, const RECT& rect, HWND parent, UINT id);
// Runs the control class registered for the record's class name, if any.
void InstallClassBehaviour(WindowRecord& rec);
// Gives a dialog item whose kind is still open (or a control of another kind) the given class.
void SettleKind(HWND hwnd, LPCTSTR className);
// The child with that id; for a dialog, one is made (kind still open) when none exists.
HWND DialogItem(HWND parent, int id, bool create);
// Sends WM_SIZE and WM_MOVE after a change of rectangle, as SetWindowPos does.
void ApplyWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

// Dialog units: the base units of the dialog font used to place template items, in pixels.
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

template <class T> T* ImplOf(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    WindowRecord* r = Find(hwnd);
    return r ? dynamic_cast<T*>(r->impl.get()) : nullptr;
}

// The state of a control of class T on window hwnd, giving the window that kind when its kind is open or
// different. Never null for a live window.
template <class T> T* ControlState(HWND hwnd, const char* className) {
    if (T* t = ImplOf<T>(hwnd))
        return t;
    SettleKind(hwnd, className);
    return ImplOf<T>(hwnd);
}

// Window classes: creates the control behaviour for a class name (null when the name is no control).
using ControlFactory = std::function<std::unique_ptr<ControlImpl>()>;
// The behaviour of a window class and the wrapper object FromHandle makes for its windows.
void RegisterControlClass(const char* className, ControlFactory factory, CWnd* (*wrapper)() = nullptr);
CWnd* NewWrapperFor(const std::string& className);


// ---- messages

LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam); // on the owning thread
std::shared_ptr<ThreadQueue> CurrentQueue();
// Sends a notification to the parent (WM_COMMAND with the code) as a control does.
void NotifyParentCommand(HWND ctl, UINT code);
LRESULT NotifyParent(HWND ctl, NMHDR& hdr, UINT code);
void DropTimersOf(HWND hwnd);
// Runs the attached object's WindowProc with the message recorded for CWnd::Default.
LRESULT CallWindowObject(CWnd* wnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostNcDestroyOf(CWnd* wnd);
HWND CreateWindowCore(CWnd* obj, CREATESTRUCT& cs, bool lazyItems);
void DestroyTree(HWND hwnd);
CPoint ClientOriginOf(HWND hwnd);
// Makes a dialog item whose kind is open a radio button (CheckRadioButton, DDX_Radio).
void SettleRadio(HWND hwnd);
// An arrow key on a window that a spin with UDS_ARROWKEYS has as its buddy steps that spin; false when
// no such spin takes the key.
bool SpinBuddyKey(HWND buddy, UINT vk);
// The window whose control notifications UpdateData holds back on this thread.
extern thread_local HWND t_lockoutNotify;
// Keyboard state set by the scriptable user.
void SetKeyDown(int vk, bool down);
void ForgetWindowInQueue(HWND hwnd);

} // namespace winport::detail
