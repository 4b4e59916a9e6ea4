// The station's owner-drawn tab strip.
//
// The control keeps its tabs in one row that never wraps or scrolls: RecalcLayout measures each tab's
// text with the control's font and places the tabs from x = 1 one after another. The strip lies along the
// top of the control (style bit 0) or along its bottom; the rest, less a 2-pixel frame, is the display
// area that a property sheet gives its pages. Every change of the current tab goes through SelectTab,
// which tells the parent before (TCN_SELCHANGING, whose answer is not used) and after (TCN_SELCHANGE) and
// calls the OnSwitchTab hook in between. Keys come in through the control's own accelerator table, so
// Left/Right, Home/End and Ctrl+Tab move between tabs, Up/Down enter the control's first child and Tab
// leaves the control for its dialog's next tab stop.
//
// Painting is double-buffered: the strip, the raised frame of the display area and each tab (frame, then
// icon and text fitted with "...") are drawn into a memory bitmap that is then copied to the window.
#pragma once

#include "winport.h"

#include <vector>

// Accelerator table of the tab strip and its commands.
inline constexpr UINT IDR_XTABCTRL_ACCEL = 129;
inline constexpr UINT ID_XTAB_PREV = 32771;
inline constexpr UINT ID_XTAB_NEXT = 32772;
inline constexpr UINT ID_XTAB_PREV_CTRL = 32774; // Ctrl+Shift+Tab
inline constexpr UINT ID_XTAB_LAST = 32775;
inline constexpr UINT ID_XTAB_FIRST = 32776;
inline constexpr UINT ID_XTAB_CHILD_DOWN = 32778;
inline constexpr UINT ID_XTAB_CHILD_UP = 32779;
inline constexpr UINT ID_XTAB_TABSTOP_BACK = 32780; // Shift+Tab
inline constexpr UINT ID_XTAB_NEXT_CTRL = 32777;    // Ctrl+Tab
inline constexpr UINT ID_XTAB_TABSTOP = 32781;

// Registers accelerator table 129 with the program's resources; the control does it itself on first use
// when the program has not.
void RegisterXTabCtrlAccelerators();

// Drawing resources shared by every tab strip, made when the program starts.
extern COLORREF g_clrTabFace; // system button face
extern CPen g_penTabShadow;   // system scroll-bar colour
extern CPen g_penTabFace;     // system button face
extern CPen g_penTabLight;    // white
extern CPen g_penTabDark;     // black

inline constexpr int kTabMargin = 3;       // pixels on each side of a label
inline constexpr int kTabIconSize = 16;    // pixels, square
inline constexpr int kTabMinTextWidth = 8; // a tab is at least kTabMargin + this wide
inline constexpr DWORD kTabStyleTop = 1;
inline constexpr DWORD kTabStyleBottom = 2;

class CXTabCtrl : public CWnd {
public:
    // One tab: its text (the string itself), icon, caller's value and place in the strip.
    class CTabItem : public CString {
    public:
        CTabItem(LPCTSTR text, CXTabCtrl* owner) : CString(text), owner(owner) {}
        virtual ~CTabItem() = default;

        virtual void GetRect(CRect* pRect);
        virtual void SetIcon(HICON hIcon) { icon = hIcon; }
        virtual BOOL HitTest(int x, int y);
        virtual void DrawLabel(CDC* pDC, BOOL selected, BOOL focusRect);
        // Draws the icon, when there is one and room for it; returns the left edge of the text.
        virtual int DrawIcon(CDC* pDC, BOOL selected);
        virtual void DrawFrame(CDC* pDC, BOOL selected);
        virtual int CalcWidth(CDC* pDC);
        virtual void Draw(CDC* pDC, BOOL selected, BOOL focused);

        void SetWidth(int w) { width = w; }
        void SetLeft(int x) { left = x; }
        int GetWidth() const { return width; }
        int GetLeft() const { return left; }
        HICON GetIcon() const { return icon; }
        DWORD GetItemData() const { return itemData; }
        void SetItemData(DWORD data) { itemData = data; }

    protected:
        // The rectangle that holds the icon and text: the tab less its top 2 pixels when it is not
        // selected, less the margin on each side.
        CRect LabelRect(BOOL selected);

        DWORD itemData = 0;   // the caller's value; the control never reads it
        CXTabCtrl* owner;     // the control that holds the tab
        HICON icon = nullptr; // drawn before the text when set
        int width = 0;        // pixels, set by RecalcLayout
        int left = 0;         // client pixels, set by RecalcLayout
    };

    CXTabCtrl();
    ~CXTabCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SelectTab(int index);

    virtual CTabItem* GetItem(int index) const;
    virtual int GetItemHeight() const;
    virtual DWORD GetTabStyle() const { return tabStyle; }
    virtual int GetCurSel() const { return current; }
    virtual int GetCurFocus() const { return current; }
    virtual void SwitchView(int index) { OnSwitchTab(current, index); }
    virtual int GetItemCount() const { return (int)tabs.size(); }
    virtual CSize GetItemSize(int index) const;
    virtual BOOL DeleteItem(int index);
    virtual int InsertItem(LPCTSTR text, DWORD itemData = 0, HICON icon = nullptr);
    virtual void OnSwitchTab(int from, int to);
    virtual void GetDisplayRect(CRect* pRect) const;
    virtual int HitTest(CPoint point) const;
    virtual int FitItems(int needed, int available);
    virtual void PrepareDC(CDC* pDC);
    virtual void UnprepareDC(CDC* pDC);
    virtual void RecalcLayout();

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Sends the parent a WM_NOTIFY whose record starts with hdr (filled here).
    void NotifyParent(UINT code, NMHDR* hdr);
    bool StripOnTop() const { return (tabStyle & kTabStyleTop) != 0; }

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnPreviousTab();
    afx_msg void OnNextTab();
    afx_msg void OnLastTab();
    afx_msg void OnFirstTab();
    afx_msg void OnEnterChild();
    afx_msg void OnLeaveByTab();
    DECLARE_MESSAGE_MAP()

    std::vector<CTabItem*> tabs; // owned
    DWORD tabStyle = 0;          // only kTabStyleTop and kTabStyleBottom are kept
    HACCEL accelerators = nullptr;
    int current = -1;
    CFont font;
    CFont* previousFont = nullptr; // the font PrepareDC replaced

    friend class CTabItem;
};

using CTabItem = CXTabCtrl::CTabItem;
