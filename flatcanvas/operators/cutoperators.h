// Cut and split tools. The cut tools draw a line, a rectangle or an ellipse exactly as the shape tools
// do and, when they end, ask the edit view to cut the selection by that shape. The split tools place a
// pattern of closed rings (parallel strips, sectors round a centre, concentric circles) with one drag,
// sized to the selection's bounding rectangle, and hand it to the view's split on release.
#pragma once

#include "shapeoperators.h"

class CFigureArray;

class FLATCANVAS_API CLineCutOperator : public CLineOperator {
public:
    CLineCutOperator();
    CLineCutOperator(CZoom2DView* pView, UINT nOperator);
    ~CLineCutOperator() override;

    void EndOperator(int how) override;
};

class FLATCANVAS_API CRectCutOperator : public CRectOperator {
public:
    CRectCutOperator();
    CRectCutOperator(CZoom2DView* pView, UINT nOperator);
    ~CRectCutOperator() override;

    void SetParas() override;
    void EndOperator(int how) override;
};

class FLATCANVAS_API CEllipseCutOperator : public CEllipseRectOperator {
public:
    CEllipseCutOperator();
    CEllipseCutOperator(CZoom2DView* pView, UINT nOperator);
    ~CEllipseCutOperator() override;

    void SetParas() override;
    void EndOperator(int how) override;

protected:
    // Asks the view to cut by the ellipse in the rectangle of the two corners, larger half axis first.
    void CutByEllipse();
};

// The common gesture of the split tools: the press takes the selection rectangle, the drag moves the
// reference point, the release hands the pattern to the view.
class FLATCANVAS_API CSplitOperator : public CLineOperator {
public:
    CSplitOperator(CZoom2DView* pView, UINT nOperator, const CString& name);
    ~CSplitOperator() override;

    void SaveDownData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void EndOperator(int how) override;
    void StartOperator() override;
    virtual void GetSuitableRing(CRingArray& rings) = 0;

    // The reference point and selection rectangle, as a press and drag would set them.
    void SetReference(CDPoint point, const CDRect& selection) {
        m_StartPt = m_EndPt = point;
        m_SlctRect = selection;
    }

protected:
    // The largest distance from the reference point to a corner of the selection rectangle.
    double FarthestCorner() const;

    CDRect m_SlctRect;
};

class FLATCANVAS_API CPalSplitOperator : public CSplitOperator {
public:
    CPalSplitOperator();
    CPalSplitOperator(CZoom2DView* pView, UINT nOperator);
    ~CPalSplitOperator() override;

    int SetInitParas() override;
    void GetSuitableRing(CRingArray& rings) override;
    // The closed ring of one strip rectangle (in the turned frame), turned by angle and moved by origin.
    void GetRealFigArray(CFigureArray& figures, CDRect rect, CDPoint origin, double angle);

    void SetStripParas(double angle, double width, double gap) {
        m_dAngle = angle;
        m_dWidth = width;
        m_dGap = gap;
    }

protected:
    double m_dAngle = 0;
    double m_dWidth = 12;
    double m_dGap = 6;
};

class FLATCANVAS_API CRaySplitOperator : public CSplitOperator {
public:
    CRaySplitOperator();
    CRaySplitOperator(CZoom2DView* pView, UINT nOperator);
    ~CRaySplitOperator() override;

    int SetInitParas() override;
    // Empty when the sector angle is about 0 or the gap keeps the sectors from advancing.
    void GetSuitableRing(CRingArray& rings) override;

    void SetRayParas(double start, double sector, double gap) {
        m_dStart = start;
        m_dSector = sector;
        m_dGap = gap;
    }

protected:
    double m_dStart = 0;
    double m_dSector = 10 * 0.017453292500000002;
    double m_dGap = 5 * 0.017453292500000002;
};

class FLATCANVAS_API CRingSplitOperator : public CSplitOperator {
public:
    CRingSplitOperator();
    CRingSplitOperator(CZoom2DView* pView, UINT nOperator);
    ~CRingSplitOperator() override;

    int SetInitParas() override;
    void GetSuitableRing(CRingArray& rings) override;

    void SetRingParas(double start, double distance, double width, int even) {
        m_dStartRadius = start;
        m_dDistance = distance;
        m_dWidth = width;
        m_bEven = even;
    }

protected:
    double m_dStartRadius = 0.8;
    double m_dDistance = 0.4;
    double m_dWidth = 0.2;
    int32_t m_bEven = 0;
};
