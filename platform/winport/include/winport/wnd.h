// Windows without a display. A window is a record kept by the layer under its handle: class name, id,
// parent, children in z-order, text, styles, rectangle, visibility, focus and update state, properties,
// scroll ranges and the state of the control it is. A CWnd object is attached to the record; messages
// reach the object's WindowProc, which walks the message maps and ends in DefWindowProc, where a control's
// own behaviour (the record's class procedure) and the default handling live.
//
// Coordinates: a child's rectangle is kept in its parent's client coordinates, a top-level window's in
// screen coordinates; the client area of a window starts at its top-left corner (there is no frame).
#pragma once

#include "winport/msgmap.h"
#include "winport/msgqueue.h"
#include "winport/cstring.h"

class CDataExchange;
class CFont;
class CMenu;

typedef struct WinportDeferPos* HDWP;

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

class WINPORT_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    HWND m_hWnd = nullptr;

    // The z-order places SetWindowPos takes (&wndTop ...), as the class library names them.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    CWnd();
    explicit CWnd(HWND placeholder) : m_hWnd(placeholder) {}
    ~CWnd() override;

    // ---- handle map
    static CWnd* PASCAL FromHandle(HWND hWnd);
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // ---- creation and destruction
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PostNcDestroy();
    virtual void PreSubclassWindow();

    // ---- message handling
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT Default();
    const MSG* GetCurrentMessage();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // ---- relatives and ids
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetParentOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetTopWindow() const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    BOOL IsChild(const CWnd* pWnd) const;
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    static CWnd* PASCAL FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);
    static CWnd* PASCAL GetDesktopWindow();
    BOOL IsWindow() const;

    // ---- text and dialog items
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
    int GetClassName(LPTSTR lpClassName, int nMaxCount) const;
    CString GetClassName() const;

    // ---- styles and window longs
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

    // ---- rectangles and positions
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
    void BringWindowToTop();

    // ---- showing, enabling, focus, capture
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* PASCAL GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* PASCAL GetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* PASCAL GetForegroundWindow();
    CWnd* SetCapture();
    static CWnd* PASCAL GetCapture();
    void SetRedraw(BOOL bRedraw = TRUE);
    BOOL FlashWindow(BOOL bInvert);

    // ---- painting
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    // DCs on the window's client bitmap (released with ReleaseDC).
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    // Windows here have no window regions: GetWindowRgn reports none (ERROR).
    int GetWindowRgn(HRGN hRgn) const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    // ---- timers
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // ---- scroll bars
    int GetScrollPos(int nBar) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    int GetScrollLimit(int nBar);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);

    // ---- properties, menus, message boxes
    BOOL SetProp(LPCTSTR lpString, HANDLE hData);
    HANDLE GetProp(LPCTSTR lpString) const;
    HANDLE RemoveProp(LPCTSTR lpString);
    CMenu* GetMenu() const { return nullptr; }
    CMenu* GetSystemMenu(BOOL) const { return nullptr; }
    void DragAcceptFiles(BOOL bAccept = TRUE);
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // ---- handlers with the default handling (derived classes call these as their base handling)
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    // The window class a control wrapper gives a dialog item whose kind is not yet known
    // (null: the item keeps whatever kind it has).
    virtual LPCTSTR GetDefaultControlClass() const { return nullptr; }

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

private:
    friend struct WinportWindowAccess;
};

// ---- the Win32 window functions over the same records

WINPORT_API HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, int x,
                                int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                LPVOID lpParam);
#define CreateWindow(cls, name, style, x, y, w, h, parent, menu, inst, param)                                \
    CreateWindowEx(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
WINPORT_API BOOL DestroyWindow(HWND hWnd);
WINPORT_API BOOL IsWindow(HWND hWnd);
WINPORT_API BOOL IsWindowVisible(HWND hWnd);
WINPORT_API BOOL IsWindowEnabled(HWND hWnd);
WINPORT_API BOOL EnableWindow(HWND hWnd, BOOL bEnable);
WINPORT_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
WINPORT_API BOOL IsIconic(HWND hWnd);
WINPORT_API HWND GetParent(HWND hWnd);
WINPORT_API HWND SetParent(HWND hWndChild, HWND hWndNewParent);
WINPORT_API HWND GetWindow(HWND hWnd, UINT uCmd);
WINPORT_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
WINPORT_API int GetDlgCtrlID(HWND hWnd);
WINPORT_API BOOL IsChild(HWND hWndParent, HWND hWnd);
WINPORT_API HWND FindWindow(LPCTSTR lpClassName, LPCTSTR lpWindowName);
WINPORT_API HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCTSTR lpszClass, LPCTSTR lpszWindow);
WINPORT_API HWND GetDesktopWindow();
// The deepest visible window whose rectangle holds the point (screen coordinates); children are tried
// in z-order, the first that holds it wins.
WINPORT_API HWND WindowFromPoint(POINT point);
WINPORT_API int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount);
WINPORT_API BOOL SetWindowText(HWND hWnd, LPCTSTR lpString);
WINPORT_API int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount);
WINPORT_API int GetWindowTextLength(HWND hWnd);
WINPORT_API BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCTSTR lpString);
WINPORT_API UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPTSTR lpString, int cchMax);
WINPORT_API LONG GetWindowLong(HWND hWnd, int nIndex);
WINPORT_API LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);
WINPORT_API LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
WINPORT_API LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
WINPORT_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
WINPORT_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
WINPORT_API BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
WINPORT_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
WINPORT_API BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
WINPORT_API BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
WINPORT_API int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
WINPORT_API HDWP BeginDeferWindowPos(int nNumWindows);
WINPORT_API HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy,
                                UINT uFlags);
WINPORT_API BOOL EndDeferWindowPos(HDWP hWinPosInfo);
WINPORT_API HWND SetFocus(HWND hWnd);
WINPORT_API HWND GetFocus();
WINPORT_API HWND GetActiveWindow();
WINPORT_API HWND SetActiveWindow(HWND hWnd);
WINPORT_API HWND GetForegroundWindow();
WINPORT_API BOOL SetForegroundWindow(HWND hWnd);
WINPORT_API HWND SetCapture(HWND hWnd);
WINPORT_API BOOL ReleaseCapture();
WINPORT_API HWND GetCapture();
WINPORT_API BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase);
WINPORT_API BOOL ValidateRect(HWND hWnd, LPCRECT lpRect);
WINPORT_API BOOL UpdateWindow(HWND hWnd);
WINPORT_API BOOL RedrawWindow(HWND hWnd, LPCRECT lprcUpdate, void* hrgnUpdate, UINT flags);
WINPORT_API BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// BeginPaint hands out the window's paint DC (from the drawing layer) and validates the window.
WINPORT_API HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
WINPORT_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
WINPORT_API BOOL SetProp(HWND hWnd, LPCTSTR lpString, HANDLE hData);
WINPORT_API HANDLE GetProp(HWND hWnd, LPCTSTR lpString);
WINPORT_API HANDLE RemoveProp(HWND hWnd, LPCTSTR lpString);
WINPORT_API int GetScrollPos(HWND hWnd, int nBar);
WINPORT_API int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
WINPORT_API BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi);
WINPORT_API int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw);
WINPORT_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
WINPORT_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
WINPORT_API BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
WINPORT_API LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINPORT_API LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINPORT_API BOOL FlashWindow(HWND hWnd, BOOL bInvert);
WINPORT_API BOOL BringWindowToTop(HWND hWnd);

// Window classes: RegisterClass keeps the class's cursor, background and procedure; AfxRegisterWndClass
// returns a generated class name ("Afx:..."), as the class library does.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCTSTR lpszMenuName;
    LPCTSTR lpszClassName;
};
WINPORT_API UINT RegisterClass(const WNDCLASS* lpWndClass);
WINPORT_API BOOL GetClassInfo(HINSTANCE hInstance, LPCTSTR lpClassName, WNDCLASS* lpWndClass);
WINPORT_API BOOL AfxRegisterClass(WNDCLASS* lpWndClass);
WINPORT_API LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                        HICON hIcon = nullptr);
WINPORT_API UINT RegisterWindowMessage(LPCTSTR lpString);
// A field of the class of a window (GCLP_HBRBACKGROUND, GCLP_HCURSOR): SetClassLongPtr returns the value
// before, and changes every window of that class. 0 for a window whose class was never registered.
#define GCLP_HCURSOR (-12)
#define GCLP_HBRBACKGROUND (-10)
WINPORT_API ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex);
WINPORT_API ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// Cursors are names: LoadCursor of a standard id (IDC_*) gives a handle that names it; any other id or
// name gives a handle only when a module registered that cursor (resources.h), else null. SetCursor
// records it.
WINPORT_API HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
WINPORT_API BOOL DestroyCursor(HCURSOR hCursor);
WINPORT_API HCURSOR SetCursor(HCURSOR hCursor);
WINPORT_API HCURSOR GetCursor();
WINPORT_API BOOL GetCursorPos(LPPOINT lpPoint);
WINPORT_API BOOL SetCursorPos(int x, int y);
WINPORT_API int ShowCursor(BOOL bShow);

// Keyboard state: the scriptable user sets which keys are down.
WINPORT_API SHORT GetKeyState(int nVirtKey);
WINPORT_API SHORT GetAsyncKeyState(int vKey);
WINPORT_API int GetSystemMetrics(int nIndex);
namespace winport {
// The number of windows in the last batch EndDeferWindowPos applied (-1 before the first), for tests of
// layouts.
WINPORT_API int LastDeferBatchSize();
} // namespace winport

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
