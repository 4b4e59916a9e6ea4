// COperator: the base of every interactive tool of the 2D views.
//
// A view asks the application's main window for the current operator and hands it its mouse, wheel, key
// and paint events with the point already in page coordinates. The operator draws its feedback in
// exclusive-or, so drawing it twice removes it, and hands its result to the view as rings when it ends.
//
// The drag sequence of the base:
//   button down   ignored while the button is already down; binds the view (ending the tool in another
//                 view first), starts the tool when idle, starts the drag and shows the first feedback
//                 when the tool is still at step 0;
//   mouse move    while dragging: feedback off, SaveMoveData, feedback on;
//   button up     while dragging: feedback off, SaveUpData, feedback on, the drag is done;
//   EndOperator   feedback off; unless the button is still down the result goes to the view; step 0.
// The order of the virtual operations is the order of the virtual table; tools in other libraries derive
// from this class, so it is fixed.
#pragma once

#include "dpoint.h"
#include "drect.h"
#include "flatcanvas_api.h"
#include "ringarray.h"
#include "winport.h"

class CZoom2DView;

class FLATCANVAS_API COperator {
public:
    explicit COperator(const CString& name);
    COperator(CZoom2DView* pView, UINT nOperator, const CString& name);

    void GetOperName(CString& name) const { name = m_strName; }
    // Binds the view (ending the tool in a different view first) and takes its neutral colour.
    void SetView(CZoom2DView* pView);
    CZoom2DView* GetView() const { return m_pView; }
    void SetOperator(UINT nOperator) { m_nOperator = nOperator; }
    UINT GetOperator() const { return m_nOperator; }
    void SetNeutralColor(COLORREF color) { m_clrNeutral = color; }
    int SetRotateStyle(int style);

    // ---- virtual operations, in virtual table order
    virtual ~COperator();
    virtual void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point);
    virtual void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point);
    virtual void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point);
    virtual void OnMButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point);
    virtual int OnRButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point);
    virtual int OnRButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point);
    virtual int OnMouseWheel(CZoom2DView* pView, UINT nFlags, short zDelta, CDPoint point);
    virtual void OnKeyDown(CZoom2DView* pView, UINT nChar, UINT nFlags);
    virtual int SetInitParas();
    virtual void SetParas();
    // Sets menuChoice to 1; the view's sub-menu position for the tool's command, −1 without a view.
    virtual int GetContextSubMenuIndex(int& menuChoice);
    virtual int SaveTempFile();
    virtual int NeedResetCurrOper();
    virtual int NeedStopCurrOper();
    virtual int ProcessDeleteKey();
    virtual void SaveDownData(CDPoint point);
    virtual void SaveUpData(CDPoint point);
    virtual void SaveMoveData(CDPoint point);
    virtual int CanBeUndo();
    virtual int CanBeRedo();
    virtual void DoUndo();
    virtual void DoRedo();
    // Toggles the feedback.
    virtual void OnDraw(CDC* pDC);
    virtual void OnPaint(CDC* pDC, CDRect rect);
    virtual int CanbeChangeView();
    virtual void DrawMoveFlags(CZoom2DView* pView, CDPoint& point);
    virtual void EndOperator(int how);
    virtual void GetLastResult(CRingArray& rings, int& kind);
    virtual void StartOperator();
    virtual void StartTrack();
    virtual void EndTrack();
    virtual void JumpTrack();
    virtual void SetCursorByPosition(CDPoint point);
    virtual HCURSOR GetCursorHandle(CDPoint& point);

protected:
    // A copy takes every member but the cursor, which it loads for itself by the same name.
    COperator(const COperator& other);
    COperator& operator=(const COperator& other);

    CZoom2DView* m_pView = nullptr;
    UINT m_nOperator = 0;   // command id of the tool
    int m_bTracking = 0;    // a drag is tracked
    int m_bTrackDone = 0;   // the last drag ended with a button release
    int m_bButtonDown = 0;  // the left button went down here and is not up yet
    int m_nStep = 0;        // step of a multi-click tool; 0 idle
    int m_bStepChanged = 0; // set by tools when the right button moved their step on
    UINT m_nFlags = 0;      // key and button flags of the last mouse message
    int m_nRotateStyle = 1;
    COLORREF m_clrNeutral = 255; // feedback colour
    HCURSOR m_hCursor = nullptr; // owned
    CString m_strName;           // also the name of the cursor resource
    int m_bMoved = 0;            // the mouse moved in the current drag
};
