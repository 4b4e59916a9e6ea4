// COperMainFrame: the multiple-document main frame from which the host design program derives its main
// window. It owns the tool of the 2D views (a normal operator, and a zoom operator that goes ahead of it
// while it lives), the status bar with its progress, coordinate, page and character-size panes, the
// clipboard element set of the edit views, full screen, the floating tool palettes, the splash window,
// the scanner commands, and it forwards copy-data messages and command lines from other programs.
//
// Units: the frame keeps a copy of the length-unit record (system parameter block 8) and whether it could
// be read and holds a usable factor. Numbers are shown with the unit's decimals and its label appended as
// it stands (the label is text from a file and is never used as a format).
#pragma once

#include "dpoint.h"
#include "drect.h"
#include "flatcanvas_api.h"
#include "lengthunit.h"
#include "processmsg.h"
#include "winport.h"

#include <memory>

class COperator;
class CPaletteBar;
class CEleSet;

#ifndef WM_SETNEWWORDSIZE
#define WM_SETNEWWORDSIZE 0x428 // wParam character code, lParam CDRect* of its box
#endif
#ifndef WM_SETCOORDINATE
#define WM_SETCOORDINATE 0x448 // wParam CDPoint* (millimetres)
#endif
#ifndef WM_SYSPARACHANGE
#define WM_SYSPARACHANGE 0x46A
#endif
#ifndef WM_MAINRESETSIZE
#define WM_MAINRESETSIZE 0x474 // wParam cx, lParam cy
#endif
#ifndef WM_CREATETEMPOPER
#define WM_CREATETEMPOPER 0x47A // wParam code (14; 20, 21, 22), lParam value
#endif
#ifndef WM_PROCESSCMDINFO
#define WM_PROCESSCMDINFO 0x7E8 // lParam CCommandLineInfo*
#endif
#ifndef COPYDATA_TOVIEW
#define COPYDATA_TOVIEW 1155
#endif
#ifndef COPYDATA_COMMANDLINE
#define COPYDATA_COMMANDLINE 2024
#endif
#ifndef ID_VIEW_ZOOMRECT
#define ID_VIEW_ZOOMRECT 41000
#endif
#ifndef ID_VIEW_ZOOMMOVE
#define ID_VIEW_ZOOMMOVE 41008
#endif

// Temporary tools that a view asks for (WM_CREATETEMPOPER codes).
inline constexpr int TEMPOPER_TRANS2D = 14;
inline constexpr int TEMPOPER_TABLE_ROW = 20;
inline constexpr int TEMPOPER_TABLE_COLUMN = 21;
inline constexpr int TEMPOPER_TABLE_CELL = 22;

// Command-line data of this many bytes or more is refused.
inline constexpr UINT COPYDATA_COMMANDLINE_LIMIT = 256;

// The status bar's panes.
inline constexpr int PANE_PROGRESS = 0;
inline constexpr int PANE_COORDINATE = 1;
inline constexpr int PANE_PAGE = 2;
inline constexpr int PANE_WORDSIZE = 3;
inline constexpr int PANE_INFO_WIDTH = 200; // pixels, panes 1 to 3

// The frame's implementation, shared by the multiple-document frame (COperMainFrame) and the
// single-document one (COperSDIFrame, opersdiframe.h); TBase is the class library's frame it derives from.
template <class TBase> class FLATCANVAS_API COperFrameT : public TBase {
public:
    COperFrameT();
    ~COperFrameT() override;

    // ---- operators (the frame owns both)
    // The zoom operator when there is one, else the normal operator.
    COperator* GetOperator();
    COperator* GetNormalOperator();
    // Ends the tool in its view (only while that view's window exists), then deletes it.
    void StopCurrNormalOperator();
    void StopCurrZoomOperator();
    void ClearCurrNormalOperator();
    void ClearCurrZoomOperator();
    afx_msg void OnUpdateOperator(CCmdUI* pCmdUI);
    UINT GetSavedCommandId() const { return m_nSavedCmdId; }
    int GetOperState() const { return m_nOperState; }

    // ---- commands and messages to the active view of the active frame
    BOOL OnTransCmd(UINT nID);
    LRESULT OnTransMsg2ActiveView(WPARAM wParam, LPARAM lParam);

    // ---- status panes
    void ShowCurrPage(int page);
    void ShowCurrCoordinate(double x, double y);
    void SetCurrWordSize(double width, double height, const char* text);
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    // The unit record in use and whether block 8 gave a usable one.
    const tagLENGTHUNIT& GetUnitRecord() const { return m_unit; }
    BOOL IsUnitValid() const { return m_bUnitValid; }

    // ---- bars
    void DockControlBarLeftOf(CControlBar* pBar, CControlBar* pLeftOf);
    // A hidden floating palette with the next window id 0xE800 + counter; FALSE (and no number used)
    // when the bar or its resource cannot be made.
    BOOL CreateFloatToolBar(CPaletteBar* pBar, UINT nIDResource, UINT nColumns);
    BOOL CreateSnapBar(CPaletteBar* pBar, UINT nColumns);
    BOOL CreateTableEditBar(CPaletteBar* pBar, UINT nColumns);
    // Hides the visible standard bars (ids 59392 to 59418); the next call shows those again.
    void SetVisibleStandCtrlBars();
    // Shows the dock bars (ids 59419 to 59423) but a floating dock bar.
    void ShowDockFloatBar();

    // ---- full screen: the view area covers the whole screen
    void OnFullScreen();
    void EndFullScreen();
    BOOL IsFullScreen() const { return m_bFullScreen; }
    const CRect& GetFullScreenRect() const { return m_rcFullScreen; }
    const WINDOWPLACEMENT& GetSavedPlacement() const { return m_wpPrev; }

    // ---- splash window (pUnused is not used): picture, sound, two texts, duration ms, animate flag
    void ShowLogoWnd(CWnd* pUnused, CString picture, CString sound, CString text1, CString text2,
                     int duration, int animate);


    // ---- scanner
    void Slctscanner();
    BOOL CanbeSlctscanner();
    void ScanImage();

    // ---- related programs: closes every top-level window that has this window property
    void CloseRelModule(LPCTSTR propertyName);

    // The clipboard of the edit views.
    CEleSet* GetClipEleSet() { return m_pClipSet.get(); }

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg LRESULT OnWMCopyData(WPARAM wParam, LPARAM lParam);
    afx_msg void OnViewZoom();
    afx_msg void OnViewZoomMove();
    afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
    afx_msg LRESULT OnSetNewWordSize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSetCoordinate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSysParaChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSetProcessStart(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSetProcess(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSetProcessEnd(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMCreateTempOper(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMGetOperator(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMGetNormalOperator(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgProcessCmdInfo(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()
    // Reads block 8 into the unit record; the valid flag keeps whether it gave a usable factor.
    void ReadUnitRecord();
    // The character text of a WM_SETNEWWORDSIZE code.
    static CString WordText(WPARAM code);

    CStatusBar m_wndStatusBar;
    COperator* m_pCurrOperator = nullptr; // the normal operator, owned
    COperator* m_pZoomOperator = nullptr; // owned
    int m_nOperState = 2;                 // for derived frames
    UINT m_nSavedCmdId = 0;
    CString m_strProcess;     // the running long pass's text
    DWORD m_dwHiddenBars = 0; // bit id % 32 of each standard bar that SetVisibleStandCtrlBars hid
    tagLENGTHUNIT m_unit{};   // block 8
    BOOL m_bUnitValid = FALSE;
    WINDOWPLACEMENT m_wpPrev{};
    CRect m_rcFullScreen; // screen coordinates
    BOOL m_bFullScreen = FALSE;
    std::unique_ptr<CEleSet> m_pClipSet;

    // The window id of the next floating palette is 0xE800 + this; one counter for the class.
    static int s_nFloatBarCount;
};

extern template class COperFrameT<CMDIFrameWnd>;
extern template class COperFrameT<CFrameWnd>;

class FLATCANVAS_API COperMainFrame : public COperFrameT<CMDIFrameWnd> {
    DECLARE_DYNCREATE(COperMainFrame)
public:
    // ---- views of the MDI children: takes a view of that class from another ruler frame, or null
    CView* ChangeSpecWndBase(CRuntimeClass* pViewClass);
};
