// Command targets and message maps.
//
// A class that handles messages declares DECLARE_MESSAGE_MAP() and lists its handlers between
// BEGIN_MESSAGE_MAP(Class, Base) and END_MESSAGE_MAP(), as with the class library. Each entry carries the
// message, the notification code, the id range and a small thunk: a captureless lambda written out by the
// entry macro inside Class's own member function, so that it may call protected handlers and unpacks
// wParam/lParam into the handler's arguments. Dispatch walks the map of the object's most derived class
// first and then each base class's map through pfnGetBaseMap, so a derived entry hides a base entry for the
// same message and an unhandled message falls through to the base classes and finally to the default
// window procedure.
#pragma once

#include "winport/winmsg.h"
#include "winport/object.h"

// Turns lists of handler macros into constant tables, one per class, and declares the routing that
// reads them. The window message macros unpack wParam and lParam on the spot, while commands and
// notifications arrive already split into id, code and extra pointer, so whoever fills an AFX_CALL
// must set the fields that the chosen entry's thunk reads. A lookup compares message, code and id,
// then the thunk runs on the target object. The tables hold no per-object data, so the objects of
// a class share one. How a thunk's return value is to be read depends on the entry's signature:
// either a result, or the handler's word on whether it took the message.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CScrollBar;

// What a thunk receives: the raw message and, for commands and notifications, the decoded parts.
struct AFX_CALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Passed on to range and _EX handlers, which may serve several ids and have no other argument
    // that tells them which one this is.
    UINT nID;        // command or control id
    // For WM_CTLCOLOR this carries the control type instead, because ON_WM_CTLCOLOR hands it to
    // OnCtlColor as the third argument.
    UINT nCode;      // notification code
    // The thunks cast this with static_cast and no check, so it must hold the kind of object that
    // the entry's message and code call for.
    void* pExtra;    // CCmdUI* for update entries, NMHDR* for notifications
    // Handlers of notifications write their result here, because the thunk's own return value is
    // either 0 or the handled answer of an _EX handler.
    LRESULT* pResult; // notification result
};
// A plain function pointer is enough because the thunks capture nothing. The first argument must
// really be an object of the class whose map holds the entry, since the thunk casts it down
// unchecked.
typedef LRESULT (*AFX_PTHUNK)(CCmdTarget*, const AFX_CALL&);

// Entry signatures that matter to dispatch: most handlers always handle; the _EX forms say whether they did.
enum AfxSig : UINT_PTR { AfxSig_end = 0, AfxSig_handled = 1, AfxSig_ex = 2 };

// The macros fill this by position, so changing the order of the fields means changing AFX_ENTRY,
// END_MESSAGE_MAP and the two registered message macros as well.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // window message, WM_COMMAND, WM_NOTIFY or a reflected message
    // Kept at full UINT width because WM_NOTIFY codes are often negative: NM_CLICK, which is -2,
    // is stored as 0xFFFFFFFE.
    UINT nCode;      // control notification code or WM_NOTIFY code
    UINT nID;        // first control id
    UINT nLastID;    // last control id (same as nID for a single id)
    UINT_PTR nSig;   // AfxSig
    AFX_PTHUNK pfn;
    // Holds the address rather than the number, because a registered message gets its number at
    // run time and the table is constant. It is null in entries made by AFX_ENTRY.
    const UINT* pnRegistered; // registered messages: the variable holding the message number
};

// One link in the chain of maps. There is no entry count, so a scan of lpEntries has to stop at
// the AfxSig_end row.
struct AFX_MSGMAP {
    // A function rather than a pointer to the map, so that the base class's table, a local static
    // of that function, is built when it is first asked for.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Equal to BN_CLICKED, which is also 0. ON_COMMAND and ON_BN_CLICKED for the same id therefore
// make entries with the same key, and the one listed first in a map is the one found.
#define CN_COMMAND 0
// Wider than 16 bits on purpose: control codes are cut to a WORD, at most 0xFFFF, so none of them
// can equal 0xFFFFFFFF and be taken for an update request.
#define CN_UPDATE_COMMAND_UI ((UINT)-1)
#define WM_CTLCOLOR 0x0019
// Added to the message number to keep a control's own entries apart from those for messages its
// children send it. WM_NOTIFY (0x004E) becomes 0xBC4E and WM_COMMAND (0x0111) becomes 0xBD11, both
// below 0xC000, where registered messages start.
#define WM_REFLECT_BASE 0xBC00

// Carries the enable/check/text state of one command to its update handler.
class WINPORT_API CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    // The setters are virtual because an update handler sees only a CCmdUI pointer; a derived
    // class can apply the state to its own kind of item without any change to the handler.
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // Update entries are marked AfxSig_handled, so their thunks have no way to report that routing
    // should go on. A handler leaves that request here instead, as a flag that starts out FALSE.
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Runs the update handler of the target; when none exists and bDisableIfNoHndler, disables the item.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// Thunks take a CCmdTarget pointer and static_cast it to the class that owns the map. Such a class
// must therefore derive from this one, and not virtually, or the cast does not compile.
class WINPORT_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command (WM_COMMAND code or CN_UPDATE_COMMAND_UI) through the message maps.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Looks up the first entry for a message along the chain of maps, starting at pMap.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID);

protected:
    // Static, so that it names the map of one particular class. The derived map stores this
    // function as its link upward; going through the virtual GetMessageMap would give the most
    // derived map again and the walk would never reach the base.
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    // Gives the map of the object's actual class, the place from which a lookup for that object
    // has to start.
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Leaves the access level at protected, so members declared after it in the class need their own
// access specifier if they are to be public.
#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                                     \
    const AFX_MSGMAP* GetMessageMap() const override;

// Leaves the array initialiser open, so only entry macros may stand between this and
// END_MESSAGE_MAP. ThisClass is read by the thunks and TheBaseClass by the closing macro.
// baseClass should be the direct base: naming a more distant one compiles, but skips the handlers
// of the classes in between.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                        \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                                                 \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass [[maybe_unused]] = baseClass;                                                     \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// For a class template with exactly one type parameter; type_name is the name by which the entries
// may refer to it. Each instantiation gets its own table. The same END_MESSAGE_MAP closes it,
// since that relies only on TheBaseClass.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)                                           \
    template <typename type_name> const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const {             \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    template <typename type_name> const AFX_MSGMAP* PASCAL theClass<type_name>::GetThisMessageMap() {        \
        using ThisClass [[maybe_unused]] = theClass<type_name>;                                              \
        using TheBaseClass [[maybe_unused]] = baseClass;                                                     \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The closing row is the only mark of the table's end, so without it a scan would run past the
// array. The map is static because its address is returned. The base function is stored here, not
// called.
#define END_MESSAGE_MAP()                                                                                    \
    { 0, 0, 0, 0, AfxSig_end, nullptr, nullptr }                                                             \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

// The thunk of an entry; `self` is the object as ThisClass, `c_` the AFX_CALL.
#define AFX_THUNK(body)                                                                                      \
    [](CCmdTarget* t_, const AFX_CALL& c_) -> LRESULT {                                                      \
        ThisClass* self = static_cast<ThisClass*>(t_);                                                       \
        (void)self;                                                                                          \
        (void)c_;                                                                                            \
        body                                                                                                 \
    }
// The body is a single macro argument, so any comma in it must sit inside parentheses; angle
// brackets do not protect one. The expansion ends with a comma, which is why entries are listed
// without separators.
#define AFX_ENTRY(msg, code, id, last, sig, body)                                                            \
    {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(last), sig, AFX_THUNK(body), nullptr},

// ---- commands and control notifications

#define ON_COMMAND(id, memberFxn)                                                                            \
    AFX_ENTRY(WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_handled, (self->*(memberFxn))(); return 0;)
// The handler receives the id and its BOOL is returned as the handled answer, so FALSE lets the
// command route on. ON_COMMAND handlers get no argument and cannot decline.
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    AFX_ENTRY(WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_ex, return (self->*(memberFxn))(c_.nID);)
// Both ends belong to the range. Ids are cut to 16 bits because WM_COMMAND carries the id in the
// low word of wParam, so an id of -1 is stored as 65535.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    AFX_ENTRY(WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSig_handled,                            \
              (self->*(memberFxn))(c_.nID); return 0;)
// A range of commands whose handler (UINT id) -> BOOL says whether it handled one; 0 lets it route on.
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                                           \
    AFX_ENTRY(WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSig_ex, return (self->*(memberFxn))(c_.nID);)
// Shares message and id with the ON_COMMAND entry of the same command; only the code tells the two
// apart.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(id), AfxSig_handled,                      \
              (self->*(memberFxn))(static_cast<CCmdUI*>(c_.pExtra)); return 0;)
// The handler is given just the CCmdUI, not the id, so it must read m_nID to learn which command
// of the range is being updated.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(idLast), AfxSig_handled,                  \
              (self->*(memberFxn))(static_cast<CCmdUI*>(c_.pExtra)); return 0;)
// WM_COMMAND packs the code in the high word and the id in the low word of wParam: 0x03000065 is
// EN_CHANGE (0x0300) from control 101. Hence both are cut to a WORD here.
#define ON_CONTROL(code, id, memberFxn)                                                                      \
    AFX_ENTRY(WM_COMMAND, (WORD)(code), (WORD)(id), (WORD)(id), AfxSig_handled, (self->*(memberFxn))(); return 0;)
// Unlike the single form, this passes the control id, so one handler can tell the controls of the
// range apart.
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                        \
    AFX_ENTRY(WM_COMMAND, (WORD)(code), (WORD)(id), (WORD)(idLast), AfxSig_handled,                          \
              (self->*(memberFxn))(c_.nID); return 0;)

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// Codes are unique only within one kind of control: LBN_SELCHANGE and CBN_SELCHANGE are both 1.
// The control id is what keeps such entries apart.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
// STN_CLICKED is 0 like BN_CLICKED, so this entry too has the same key as an ON_COMMAND for that
// id.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// WM_NOTIFY: handler (NMHDR*, LRESULT*); the range and _EX forms get the id first.
#define ON_NOTIFY(code, id, memberFxn)                                                                       \
    AFX_ENTRY(WM_NOTIFY, code, (WORD)(id), (WORD)(id), AfxSig_handled,                                       \
              (self->*(memberFxn))(static_cast<NMHDR*>(c_.pExtra), c_.pResult); return 0;)
// The code is not cut to a WORD as it is for WM_COMMAND, because a negative notification code
// would then no longer match.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                         \
    AFX_ENTRY(WM_NOTIFY, code, (WORD)(id), (WORD)(idLast), AfxSig_handled,                                   \
              (self->*(memberFxn))(c_.nID, static_cast<NMHDR*>(c_.pExtra), c_.pResult); return 0;)
// Two answers leave the handler: the returned BOOL says whether the notification was handled, and
// the value for the sender goes through pResult.
#define ON_NOTIFY_EX(code, id, memberFxn)                                                                    \
    AFX_ENTRY(WM_NOTIFY, code, (WORD)(id), (WORD)(id), AfxSig_ex,                                            \
              return (self->*(memberFxn))(c_.nID, static_cast<NMHDR*>(c_.pExtra), c_.pResult);)
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn)                                                      \
    AFX_ENTRY(WM_NOTIFY, code, (WORD)(id), (WORD)(idLast), AfxSig_ex,                                        \
              return (self->*(memberFxn))(c_.nID, static_cast<NMHDR*>(c_.pExtra), c_.pResult);)

// Notifications a control handles itself before its parent sees them.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                   \
    AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, AfxSig_handled,                                       \
              (self->*(memberFxn))(static_cast<NMHDR*>(c_.pExtra), c_.pResult); return 0;)
// The ids are 0 because the receiver is the control itself and has nothing to tell apart.
// Returning FALSE leaves the notification to the parent.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                                \
    AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, AfxSig_ex,                                            \
              return (self->*(memberFxn))(static_cast<NMHDR*>(c_.pExtra), c_.pResult);)
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                  \
    AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, (WORD)(code), 0, 0, AfxSig_handled, (self->*(memberFxn))(); return 0;)
// The handler takes no arguments and returns a BOOL; FALSE leaves the notification to the parent.
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                               \
    AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, (WORD)(code), 0, 0, AfxSig_ex, return (self->*(memberFxn))();)

// ---- user and registered messages

#define ON_MESSAGE(message, memberFxn)                                                                       \
    AFX_ENTRY(message, 0, 0, 0, AfxSig_handled, return (self->*(memberFxn))(c_.wParam, c_.lParam);)
// 0xC000 only marks the entry as registered; the number to compare is read through the pointer.
// This is spelled out rather than made with AFX_ENTRY, which sets that pointer to null. The
// argument must be a UINT variable that lives as long as the map, not a constant or a temporary.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    {0xC000, 0, 0, 0, AfxSig_handled,                                                                        \
     AFX_THUNK(return (self->*(memberFxn))(c_.wParam, c_.lParam);), &(nMessageVariable)},
// Thread message handlers return nothing, so the thunk supplies 0; ON_MESSAGE instead returns the
// handler's own result.
#define ON_THREAD_MESSAGE(message, memberFxn)                                                                \
    AFX_ENTRY(message, 0, 0, 0, AfxSig_handled, (self->*(memberFxn))(c_.wParam, c_.lParam); return 0;)
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                                            \
    {0xC000, 0, 0, 0, AfxSig_handled,                                                                        \
     AFX_THUNK((self->*(memberFxn))(c_.wParam, c_.lParam); return 0;), &(nMessageVariable)},

// ---- standard window messages (handlers named as in the class library)

#define AFX_WM(msg, body) AFX_ENTRY(msg, 0, 0, 0, AfxSig_handled, body)
// The step through short keeps the sign. A mouse position of -5 arrives as 0xFFFB, which would
// read as 65531 without it; such values occur when the mouse is captured or a monitor lies left of
// the primary one.
#define AFX_PT(lp) CPoint((int)(short)LOWORD(lp), (int)(short)HIWORD(lp))

// The handler's result is passed back unchanged, as -1 from OnCreate must reach the caller to stop
// the creation of the window.
#define ON_WM_CREATE() AFX_WM(WM_CREATE, return (LRESULT)self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c_.lParam));)
#define ON_WM_DESTROY() AFX_WM(WM_DESTROY, self->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_WM(WM_NCDESTROY, self->OnNcDestroy(); return 0;)
// The width is in the low word and the height in the high word: lParam 0x01E00280 gives 640 by
// 480.
#define ON_WM_SIZE()                                                                                         \
    AFX_WM(WM_SIZE, self->OnSize((UINT)c_.wParam, (int)(short)LOWORD(c_.lParam), (int)(short)HIWORD(c_.lParam)); \
           return 0;)
#define ON_WM_MOVE()                                                                                         \
    AFX_WM(WM_MOVE, self->OnMove((int)(short)LOWORD(c_.lParam), (int)(short)HIWORD(c_.lParam)); return 0;)
// The handler gets the drag rectangle itself and changes the size by editing it in place; TRUE
// reports the message as processed.
#define ON_WM_SIZING()                                                                                       \
    AFX_WM(WM_SIZING, self->OnSizing((UINT)c_.wParam, reinterpret_cast<LPRECT>(c_.lParam)); return TRUE;)
#define ON_WM_PAINT() AFX_WM(WM_PAINT, self->OnPaint(); return 0;)
// The handler's answer matters here: nonzero says that the background has been erased.
#define ON_WM_ERASEBKGND()                                                                                   \
    AFX_WM(WM_ERASEBKGND, return (LRESULT)self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)));)
#define ON_WM_TIMER() AFX_WM(WM_TIMER, self->OnTimer((UINT_PTR)c_.wParam); return 0;)
#define ON_WM_CLOSE() AFX_WM(WM_CLOSE, self->OnClose(); return 0;)
#define ON_WM_SHOWWINDOW() AFX_WM(WM_SHOWWINDOW, self->OnShowWindow((BOOL)c_.wParam, (UINT)c_.lParam); return 0;)
#define ON_WM_ENABLE() AFX_WM(WM_ENABLE, self->OnEnable((BOOL)c_.wParam); return 0;)
#define ON_WM_ACTIVATE()                                                                                     \
    AFX_WM(WM_ACTIVATE, self->OnActivate((UINT)LOWORD(c_.wParam),                                            \
                                         CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)),                \
                                         (BOOL)HIWORD(c_.wParam));                                           \
           return 0;)
// wParam names the other window in both focus messages: here the one that lost the focus, in
// WM_KILLFOCUS the one that receives it.
#define ON_WM_SETFOCUS()                                                                                     \
    AFX_WM(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam))); return 0;)
#define ON_WM_KILLFOCUS()                                                                                    \
    AFX_WM(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam))); return 0;)
#define ON_WM_GETDLGCODE() AFX_WM(WM_GETDLGCODE, return (LRESULT)self->OnGetDlgCode();)
#define ON_WM_GETMINMAXINFO()                                                                                \
    AFX_WM(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c_.lParam)); return 0;)
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    AFX_WM(WM_WINDOWPOSCHANGED, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c_.lParam)); return 0;)
// Sent before the change, so edits the handler makes to the WINDOWPOS alter the placement. In
// WM_WINDOWPOSCHANGED the structure only reports what has happened.
#define ON_WM_WINDOWPOSCHANGING()                                                                            \
    AFX_WM(WM_WINDOWPOSCHANGING, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(c_.lParam)); return 0;)
// wParam is passed on unmasked. The system uses its low four bits, so a handler must apply 0xFFF0
// before comparing with an SC_ value.
#define ON_WM_SYSCOMMAND() AFX_WM(WM_SYSCOMMAND, self->OnSysCommand((UINT)c_.wParam, c_.lParam); return 0;)
#define ON_WM_QUERYDRAGICON() AFX_WM(WM_QUERYDRAGICON, return (LRESULT)self->OnQueryDragIcon();)
#define ON_WM_NCHITTEST() AFX_WM(WM_NCHITTEST, return (LRESULT)self->OnNcHitTest(AFX_PT(c_.lParam));)
#define ON_WM_CTLCOLOR()                                                                                     \
    AFX_WM(WM_CTLCOLOR, return (LRESULT)self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)),  \
                                                         CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), \
                                                         c_.nCode);)
#define ON_WM_DRAWITEM()                                                                                     \
    AFX_WM(WM_DRAWITEM, self->OnDrawItem((int)c_.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(c_.lParam)); return TRUE;)
// The handler answers by filling in the structure, while the thunk returns TRUE whatever it does.
#define ON_WM_MEASUREITEM()                                                                                  \
    AFX_WM(WM_MEASUREITEM, self->OnMeasureItem((int)c_.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(c_.lParam)); \
           return TRUE;)
// The position is sign-extended, so 0xFFF6 becomes 0xFFFFFFF6 and reads as -10 once converted to
// int. The reinterpret_cast works while CScrollBar is only forward declared, but it checks nothing
// and adjusts nothing, so it relies on the CWnd part lying at the start of a CScrollBar.
#define AFX_SCROLL(msg, fn)                                                                                  \
    AFX_WM(msg, self->fn((UINT)LOWORD(c_.wParam), (UINT)(short)HIWORD(c_.wParam),                            \
                         reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)))); \
           return 0;)
#define ON_WM_HSCROLL() AFX_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL(WM_VSCROLL, OnVScroll)
// The point is in screen coordinates. A menu asked for from the keyboard has lParam -1, which
// AFX_PT turns into the point (-1, -1), so a handler must choose a position itself in that case.
#define ON_WM_CONTEXTMENU()                                                                                  \
    AFX_WM(WM_CONTEXTMENU,                                                                                   \
           self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam)), AFX_PT(c_.lParam)); return 0;)
// The hit-test code goes through short so that negative ones such as HTERROR (-2) still compare
// equal after widening. A TRUE answer stops further handling of the cursor.
#define ON_WM_SETCURSOR()                                                                                    \
    AFX_WM(WM_SETCURSOR, return (LRESULT)self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam)), \
                                                           (UINT)(short)LOWORD(c_.lParam), HIWORD(c_.lParam));)
// wParam holds the MK_ flags of the keys and buttons that are down, and the point is in client
// coordinates.
#define AFX_MOUSE(msg, fn) AFX_WM(msg, self->fn((UINT)c_.wParam, AFX_PT(c_.lParam)); return 0;)
#define ON_WM_MOUSEMOVE() AFX_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE(WM_MBUTTONUP, OnMButtonUp)
// The high word is the signed wheel turn: 0xFF88 is -120, one notch towards the user. The point is
// in screen coordinates, unlike that of the button messages, so a handler must convert it before
// using it in its client area.
#define ON_WM_MOUSEWHEEL()                                                                                   \
    AFX_WM(WM_MOUSEWHEEL, return (LRESULT)self->OnMouseWheel((UINT)LOWORD(c_.wParam), (short)HIWORD(c_.wParam), \
                                                             AFX_PT(c_.lParam));)
// Splits lParam into the repeat count and the flags word: 0x001E0001 gives count 1 and flags
// 0x001E, the scan code. In the flags word, bit 0x4000 is set when the key was already down, which
// tells auto-repeat from a first press.
#define AFX_KEY(msg, fn)                                                                                     \
    AFX_WM(msg, self->fn((UINT)c_.wParam, (UINT)LOWORD(c_.lParam), (UINT)HIWORD(c_.lParam)); return 0;)
#define ON_WM_KEYDOWN() AFX_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY(WM_KEYUP, OnKeyUp)
// Here wParam is a character code, not a virtual key code as in the key-down and key-up messages.
#define ON_WM_CHAR() AFX_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
