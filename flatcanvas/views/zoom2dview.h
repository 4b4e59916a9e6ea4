// CZoom2DView: the zoomable 2D view, the base of the design views. Its virtual operations are the
// interface through which the frames' current operator and the zoom tools reach the view and the
// document's elements; the zoom view answers them with neutral defaults and the edit views override them.
// The order of the virtual operations below is the order of the virtual table.
#pragma once

#include "dpoint.h"
#include "drect.h"
#include "flatcanvas_api.h"
#include "matric.h"
#include "ringarray.h"
#include "winport.h"

class COperator;

// The frames' current operator and normal operator: lParam the address of a COperator pointer that the
// caller sets to null; the main window stores its operator there and answers 1.
#define WM_GETOPERATOR 0x485
#define WM_GETNORMALOPERATOR 0x486

// The user coordinate system in page coordinates: its origin, a point on its positive X axis and one on
// its positive Y axis.
struct tagUSER2DCORSYSTEM {
    CDPoint origin;
    CDPoint xAxis;
    CDPoint yAxis;
};

class FLATCANVAS_API CZoom2DView : public CView {
    DECLARE_DYNCREATE(CZoom2DView)
public:
    CZoom2DView();
    ~CZoom2DView() override;

    void OnDraw(CDC* pDC) override;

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
    virtual void ChangeHintLinePos(int line, int direction, double position);
    virtual void CutSelByLine(CDPoint from, CDPoint to);
    virtual void CutSelByRect(CDPoint from, CDPoint to, double angle);
    virtual void CutSelByEllipse(CDPoint center, double rx, double ry, double angle);
    virtual void SplitSlctEle(CRingArray& rings);
    virtual void DupliEleByCircle(CDPoint& center, CDPoint& first, int count, int rotate);
    virtual int GetCurrPage();
    virtual double GetSnapDist();
    virtual double GetKeyMoveDist();
    virtual int GetNearEleGraph(CDPoint& point, CRingArray& rings);
    virtual void GetNearEleGraph(int id, CRingArray& rings);
    virtual int GetNearPathID(CDPoint& point, CRingArray& rings, int& index, CDPoint& near);
    virtual int GetRectSlctPoints(int how, CDRect& rect, CArray<CDPoint, CDPoint>& points);
    virtual int ChangeEletoNewGraph(int id, CRingArray& rings);
    virtual void TransEle2D(int id, CMatric& matrix);
    virtual void SetEleAttr(int id, int attr);
    virtual void ClearEleAttr(int id, int attr);
    virtual void DrawSingleEle(CDC* pDC, CDRect rect, int id);
    virtual int GetNearGuidePos(CDPoint& point);
    // The position of the context sub-menu for a tool's command; −1: none.
    virtual int GetSubMenuIndex(int command);
    // Adds the rings of a finished tool as new elements.
    virtual void AppendNewGraphEle(CRingArray& rings, int kind, int command);
    virtual void SetNewElePos(CDRect rect, int how, long id);
    virtual CDPoint GetSnapPoint(CDPoint point);
    virtual int GetActiveEleID(CDRect& rect);
    virtual double GetSystemParas(int which);

protected:
    DECLARE_MESSAGE_MAP()
};
