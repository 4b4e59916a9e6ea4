// CZoom2DView: the zoomable 2D view, the base of the design views. Its virtual operations are the
// interface through which the frames' current operator and the zoom tools reach the view and the
// document's elements; the zoom view answers them with neutral defaults and the edit views override them.
// The order of the virtual operations below is the order of the virtual table.
//
// Coordinates. A page point is in millimetres of the document; a client point in pixels of the view. The
// drawing converter holds the display scale (screen millimetres per page millimetre), the client origin
// (the page point at the top-left pixel, or at the bottom-left one when the Y direction is up) and the
// screen's resolution, so client x = round((page x - origin x) * scale * pixels / millimetres).
//
// Scroll extent. The page plus a blank margin on each side (5 pixels, or more when the origin lies further
// out) is what the parent's scroll bars cover; the view reports that extent and the visible part to its
// parent (WM_SETSCROLLSIZEPOS) together with the ruler settings (WM_SETRULERPARA), and the parent scrolls it
// with WM_VIEWHSCROLL / WM_VIEWVSCROLL.
//
// Every change of scale or origin by a fit or a zoom records one state in the view history, through which
// the previous-view and next-view steps go; scrolling and history steps record none. No zoom goes beyond
// VIEW_MAX_SCALE or down to VIEW_MIN_SCALE.
#pragma once

#include "dpoint.h"
#include "drawoutput.h"
#include "drect.h"
#include "flatcanvas_api.h"
#include "matric.h"
#include "optionblocks.h"
#include "ringarray.h"
#include "undoviewsize.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

class COperator;

// The frames' current operator and normal operator: lParam the address of a COperator pointer that the
// caller sets to null; the main window stores its operator there and answers 1.
#define WM_GETOPERATOR 0x485
#define WM_GETNORMALOPERATOR 0x486

// Scrolling from the parent: wParam the scroll position, lParam the scroll range.
#define WM_VIEWHSCROLL 0x402
#define WM_VIEWVSCROLL 0x403
// To the parent: lParam a tagSCROLLSIZEPOS*; wParam a tagRULERPARA*; wParam the scale in per cent.
#define WM_SETSCROLLSIZEPOS 0x446
#define WM_SETRULERPARA 0x447
#define WM_ZOOMRATIOCHANGE 0x47C
// Redraw; wParam the show-status bits to toggle; wParam an int* that receives the show-status word.
#define WM_RESHOWVIEW 0x491
#define WM_CHANGESHOWSTATUS 0x492
#define WM_GETSHOWSTATUS 0x493
// Zoom about the client centre: wParam the scale in per cent.
#define WM_VIEWZOOMRATIO 0x7E9
// From a closing SDI zoom view to the view that opened it: wParam the SDI view.
#ifndef WM_RESTOREORIG
#define WM_RESTOREORIG 0x472
#endif

// Commands of the zoom tools, the zoom commands and the line-arc styles.
#define ID_VIEW_ZOOMRECT 41000
#define ID_VIEW_ZOOMPAGE 41001
#define ID_VIEW_ZOOMACTIVE 41002
#define ID_VIEW_ZOOMSELECT 41003
#define ID_VIEW_ZOOMPREV 41004
#define ID_VIEW_ZOOMRATIO 41005
#define ID_VIEW_ZOOMALL 41006
#define ID_VIEW_ZOOMMOVE 41008
#define ID_LINEARC_FIRST 41010
#define ID_LINEARC_LAST 41018

// The context menu resource of the zoom views.
#define IDR_ZOOMVIEW_MENU 1413
// The zoom tools' menu that hosts append to theirs (ZoomOperAppendMenu).
#define IDR_ZOOMOPER_MENU 1401

// To the main window when a view has stopped the normal operator because it asked to be stopped.
#ifndef WM_NORMALOPERSTOPPED
#define WM_NORMALOPERSTOPPED 0x477
#endif
#ifndef WM_CREATETEMPOPER
#define WM_CREATETEMPOPER 0x47A // wParam the hit code, lParam the element or guide line
#endif
#ifndef WM_SETCOORDINATE
#define WM_SETCOORDINATE 0x448 // wParam CDPoint* (user coordinates)
#endif
// The operator name of the line-arc tool, by which the view recognises it.
#define LINEARC_OPERATOR_NAME "DrawLineArcCursor"

// Limits of the display scale: a zoom to a scale above the largest or down to the smallest is refused.
inline constexpr double VIEW_MAX_SCALE = 512.0;
inline constexpr double VIEW_MIN_SCALE = 0.00001;
// Screen millimetres the fit keeps free around the page; the smallest margin in pixels.
inline constexpr double VIEW_FIT_BORDER = 10.0;
inline constexpr int VIEW_MIN_MARGIN = 5;

// The user coordinate system in page coordinates: its origin, a point on its positive X axis and one on
// its positive Y axis.
struct tagUSER2DCORSYSTEM {
    CDPoint origin;
    CDPoint xAxis;
    CDPoint yAxis;
};

// The scroll extent and the visible part of the page, sent to the parent with WM_SETSCROLLSIZEPOS.
struct tagSCROLLSIZEPOS {
    CDSize totalSize;   // mm, offset 0: page width and height plus both margins
    CDRect visibleRect; // mm, offset 16: the client area in page coordinates
    int32_t nYAxisDrct; // offset 48: 1 down, 0 up
};
static_assert(sizeof(tagSCROLLSIZEPOS) == 56 && offsetof(tagSCROLLSIZEPOS, visibleRect) == 16 &&
              offsetof(tagSCROLLSIZEPOS, nYAxisDrct) == 48);

// What the rulers show, sent to the parent with WM_SETRULERPARA.
struct tagRULERPARA {
    double dScale;        // offset 0: display scale
    CDPoint userOrg;      // mm, offset 8: the user point at the view window's top-left corner
    int32_t nUserCorType; // offset 24: 0 numbers grow right and down, 1 the cutter views' way
};
static_assert(sizeof(tagRULERPARA) == 32 && offsetof(tagRULERPARA, userOrg) == 8 &&
              offsetof(tagRULERPARA, nUserCorType) == 24);

class FLATCANVAS_API CZoom2DView : public CView {
    DECLARE_DYNCREATE(CZoom2DView)
public:
    CZoom2DView();
    ~CZoom2DView() override;

    void OnDraw(CDC* pDC) override;
    // Fits the whole page; the framework's update follows only when the fit could be made, else the first
    // non-empty size fits it.
    void OnInitialUpdate() override;

    // ---- scale and origin (1: the view changed, 0: it did not)
    // Sets the scale when it differs by more than 0.00001; no redraw.
    int SetNewScale(double scale);
    void SetNewScaleType(int type) { m_nScaleType = type; }
    int GetNewScaleType() const { return m_nScaleType; }
    // Sets the client origin when it differs; no redraw.
    int SetNewClientOrg(CDPoint& origin);
    double GetScale() const { return m_DrawOutput.GetShowScale(); }
    CDPoint GetClientOrg() const { return m_DrawOutput.GetClientOrg(); }
    // Fits the page into the client area: 1 whole page, 2 page width, 3 page height (other types as 2).
    // 0 without a client area, a page of no extent or a scale the view cannot take.
    int SetSplcScaleTypePara(int type);
    // Zooms so that a page rectangle fills the client area.
    int ResetbyMaxRect(CDRect& rect);
    // Zooms to a scale keeping the page point under its pixel.
    int ResetbyPointFix(CDPoint point, double scale);
    // Moves the page point to the client centre.
    int ResetbyPointToCenter(CDPoint point);
    // Moves the page centre to the client centre; the view is not redrawn.
    int ResetbyPageCenterToClientCenter();
    // The scroll extent: the page plus both margins, mm.
    CDSize GetViewSizes();
    // Page point to user point and back, in the view's user coordinate system.
    CDPoint PPtoUP(CDPoint& point);
    CDPoint UPtoPP(CDPoint& point);
    // The drawing converter, through which tools map and draw.
    CDrawOutput* GetDrawOutput() { return &m_DrawOutput; }
    // The client area in page coordinates.
    CDRect GetClientPageRect();

    // ---- virtual operations added to those of CView, in virtual table order
    virtual void DrawCoordinate(CDC* pDC);
    virtual void DrawFramePage(CDC* pDC);
    virtual void DrawAll(CDC* pDC);
    virtual void DrawGrid(CDC* pDC);
    virtual void DrawGuide(CDC* pDC);
    // The colour of the operators' rubber bands.
    virtual COLORREF GetNeutralColor();
    virtual COLORREF GetBkGroundColor();
    virtual int GetSlctRect(CDRect& rect);
    virtual COLORREF* GetDesignPalette(int& count);

protected:
    virtual CDRect GetPageOutRect();
    virtual void ResetRulerBar();
    virtual void SetScrollSizesAndPos();
    virtual void DrawCursorPoint(CDC* pDC);
    virtual int GetUserCorType();
    virtual void GetCurrCoordinate(tagUSER2DCORSYSTEM& system);
    virtual int GetActiveRect(CDRect& rect);
    virtual int GetAllRect(CDRect& rect);
    virtual COperator* GetFrameOperator();
    virtual COperator* GetFrameNormalOperator();
    virtual int SaveCurrDownPt(CDPoint& point);
    virtual HCURSOR GetCursorType(CDPoint& point);

public:
    virtual void SelectEle(int how, CDPoint from, CDPoint to);
    virtual void StretchAll(CDPoint& base, double sx, double sy);
    virtual void StretchKey(int key, CDPoint& base, double sx, double sy);
    virtual void MoveAll(CDPoint& offset);
    virtual void MoveAllCopy(CDPoint& offset);
    virtual void MoveKey(int key, CDPoint& offset);
    virtual int GetCursorPosition(CDPoint point, CDRect& rect, int& index);
    virtual int GetDocSlctRect(CArray<CDRect, CDRect>& rects);
    virtual void ChangeHintLinePos(int direction, int index, double position);
    virtual void CutSelByLine(CDPoint from, CDPoint to);
    virtual void CutSelByRect(CDPoint from, CDPoint to, double angle);
    virtual void CutSelByEllipse(CDPoint center, double rx, double ry, double angle);
    virtual void SplitSlctEle(CRingArray& rings);
    virtual void DupliEleByCircle(CDPoint& reference, CDPoint& centre, int count, int rotate);
    virtual int GetCurrPage();
    virtual double GetSnapDist();
    virtual double GetKeyMoveDist();
    virtual int GetNearEleGraph(CDPoint& point, CRingArray& rings);
    virtual void GetNearEleGraph(int id, CRingArray& rings);
    virtual int GetNearPathID(CDPoint& point, CRingArray& rings, int& index, CDPoint& near);
    virtual int GetRectSlctPoints(int how, CDRect& rect, CArray<CDPoint, CDPoint>& points);
    // Element id becomes one of the rings given, in its place. cutApart: the edit cut the shape (a space
    // cut) rather than reshaping it by its own knots, so that a sweep keeps to the area swept before.
    virtual int ChangeEletoNewGraph(int id, CRingArray& rings, bool cutApart = false);
    virtual void TransEle2D(int id, CMatric& matrix);
    virtual void SetEleAttr(int id, int attr);
    virtual void ClearEleAttr(int id, int attr);
    virtual void DrawSingleEle(CDC* pDC, CDRect rect, int id);
    virtual int GetNearGuidePos(CDPoint& point);
    // The position of the context sub-menu for a tool's command; −1: none.
    virtual int GetSubMenuIndex(int command);
    // Adds the rings of a finished tool as new elements.
    virtual void AppendNewGraphEle(CRingArray& rings, int kind, int command);
    virtual void SetNewElePos(CDRect rect, int how, LONG_PTR data);
    virtual CDPoint GetSnapPoint(CDPoint point);
    virtual int GetActiveEleID(CDRect& rect);
    virtual double GetSystemParas(int which);

protected:
    CDPoint GetUserCorCenter();
    void ResetCursorPoint(CDPoint& point);
    // What the view reports to its parent: the scroll extent with the visible part, and the rulers'
    // settings (the user point at the view window's top-left corner).
    tagSCROLLSIZEPOS GetScrollSizePos();
    tagRULERPARA GetRulerPara();
    // One step back or forward in the view history; scale type and margins are kept.
    void OnViewPrevStatus();
    void OnViewNextStatus();

    // ---- message handlers
public:
    // Mouse and keys: the point goes to page coordinates, is snapped and handed to the frame's current
    // operator, which is bound to the view that is clicked when it allows.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

protected:
    afx_msg LRESULT OnViewHScroll(WPARAM position, LPARAM range);
    afx_msg LRESULT OnViewVScroll(WPARAM position, LPARAM range);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg LRESULT OnViewZoomRatio(WPARAM percent, LPARAM);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnWMReShowView(WPARAM, LPARAM);
    afx_msg LRESULT OnWMChangeShowStatus(WPARAM bits, LPARAM);
    afx_msg LRESULT OnWMGetShowStatus(WPARAM status, LPARAM);
    afx_msg void OnViewZoom(UINT nID);
    afx_msg BOOL OnLineArcOper(UINT nID);
    afx_msg void OnUpdateLineArcOper(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    // printing over several sheets and the SDI zoom preview (zoomprint.cpp)
public:
    // Each sheet shows its part of the page (see zoomprint.cpp); nothing on the screen.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    // The print dialog, then (when printing) the print settings; the last page is the number of pages.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // Swaps a new view of viewClass (derived from CSDIZoomView) into the main frame's view pane in the
    // frame's preview mode; the new view takes the state. 1 when it is shown; 0 when it could not be made,
    // the main frame as it was and the state still the caller's.
    int DoSDIZoomView(CView* view, CRuntimeClass* viewClass, CPrintPreviewState* state);
    afx_msg void OnFilePrintPreview();

protected:
    // The print parameter dialog with the paper rectangle (mm); 1 and the settings taken on OK, else 0.
    int SetPrintPara(CDRect paper);
    afx_msg LRESULT OnRestoreOrig(WPARAM sdiView, LPARAM);

    // ---- members, in this order
    // Print settings and the page rectangle of the sheet being printed.
    int32_t m_nPrintPlace = 4;     // 0 to 8, row by row on a 3 x 3 grid, 4 the centre
    int32_t m_nPrintLineWidth = 0; // for the element drawing
    int32_t m_bPrintFill = 0;
    float m_fPrintScale = 1.0f;
    int32_t m_bPrintOneColor = 0;
    int32_t m_nPrintColor = 0; // index into the design palette
    int32_t m_nPrintPages = 1;
    CDRect m_PrintRect; // mm
    // The drawing converter: scale, client origin, Y direction, window height, resolution.
    CDrawOutput m_DrawOutput;
    int32_t m_nScaleType = 0;             // 0 free, 1 whole page, 2 page width, 3 page height
    int32_t m_nHMargin = VIEW_MIN_MARGIN; // unscaled pixels
    int32_t m_nVMargin = VIEW_MIN_MARGIN;
    uint32_t m_nShowStatus = 0; // bit 0 filled, bit 1 XOR pen
    tagDISPLAYSET m_DisplaySet; // block 14 of the system parameter file
    int32_t m_bCursorMark = 0;  // the cursor mark is on the screen
    CDPoint m_CursorPt;         // mm
    CUndoViewSize m_UndoViewSize;
    CMenu m_ContextMenu;  // IDR_ZOOMVIEW_MENU
    CMenu m_ContextMenu2; // filled by derived views that want it

private:
    // Margins from the client origin.
    void ResetMargins();
    // Sends the scroll extent and visible part to the parent.
    void SendScrollSizePos();
    // Sets scale and origin, then reports and records them and redraws.
    void ApplyView(double scale, CDPoint origin);
    // Half the client area in unscaled millimetres.
    CDSize HalfClientMM();
    // One step back or forward in the history.
    void StepHistory(bool back);
    // Scrolls one axis to the scroll bar's position.
    LRESULT ScrollAxis(bool vertical, WPARAM position, LPARAM range);
};

// Appends a separator and the zoom tools' menu items to a host's menu; returns 1.
FLATCANVAS_API int ZoomOperAppendMenu(CMenu* pMenu);
// Shows the command's number; returns 1.
FLATCANVAS_API int ZoomOperCommand(UINT nID);
