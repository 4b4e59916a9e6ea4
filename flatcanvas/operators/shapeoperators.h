// The shape drawing tools: each draws one new contour in the edit view and hands it over as rings with
// its graph kind. They share the base's drag sequence; the click count (m_nStep) is the stage of the
// shape in hand, counted up in EndTrack. Previews are drawn in exclusive-or with a dashed pen in the
// view's neutral colour, clipped to the page rectangle of the view's client area.
#pragma once

#include "operator.h"

class CDlgRectPara;

// Graph kinds handed with the rings to AppendNewGraphEle.
inline constexpr int GRAPH_LINE = 1;
inline constexpr int GRAPH_RECT = 3;
inline constexpr int GRAPH_RDRECT0 = 4;
inline constexpr int GRAPH_RDRECT1 = 5;
inline constexpr int GRAPH_RDRECT2 = 17;
inline constexpr int GRAPH_ELLIPSE = 6;
inline constexpr int GRAPH_ARC = 7;
inline constexpr int GRAPH_ARC_SECTOR = 8;
inline constexpr int GRAPH_ARC_CHORD = 9;
inline constexpr int GRAPH_BEZIER = 14;
inline constexpr int GRAPH_POINT = 16;

class FLATCANVAS_API CLineOperator : public COperator {
public:
    CLineOperator();
    CLineOperator(CZoom2DView* pView, UINT nOperator);
    explicit CLineOperator(const CString& name);
    CLineOperator(CZoom2DView* pView, UINT nOperator, const CString& name);
    CLineOperator(const CLineOperator&) = default;
    CLineOperator& operator=(const CLineOperator&) = default;
    ~CLineOperator() override;

    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void StartOperator() override;
    void EndTrack() override;

protected:
    CDPoint m_StartPt;
    CDPoint m_EndPt;
};

class FLATCANVAS_API CRectOperator : public COperator {
public:
    CRectOperator();
    CRectOperator(CZoom2DView* pView, UINT nOperator);
    explicit CRectOperator(const CString& name);
    CRectOperator(CZoom2DView* pView, UINT nOperator, const CString& name);
    CRectOperator(const CRectOperator&) = default;
    CRectOperator& operator=(const CRectOperator&) = default;
    ~CRectOperator() override;

    // Keyboard entry through the rectangle dialog; keeps the rotation.
    void SetParas() override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void StartOperator() override;
    void EndTrack() override;
    void JumpTrack() override;

protected:
    // Runs the rectangle dialog (showing the shape in hand) and takes its corners on OK; 0 when
    // cancelled.
    int RunRectDialog(CDlgRectPara& dlg);
    // The centre of the rectangle of the two corners.
    CDPoint Centre() const;
    double Width() const;
    double Height() const;

    CDPoint m_FirstPt;
    CDPoint m_SecondPt;
    double m_dAngle = 0; // rotation, radians
};

class FLATCANVAS_API CRoundRectOperator : public CRectOperator {
public:
    CRoundRectOperator();
    CRoundRectOperator(CZoom2DView* pView, UINT nOperator);
    CRoundRectOperator(const CRoundRectOperator&) = default;
    CRoundRectOperator& operator=(const CRoundRectOperator&) = default;
    ~CRoundRectOperator() override;

    // What the start dialog confirms: a positive radius with fixed set keeps that radius for every shape.
    void SetCornerParas(int style, int fixed, double radius);

    // The start dialog: a fixed radius and the corner style. 0 when cancelled.
    int SetInitParas() override;
    void SetParas() override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void StartOperator() override;
    void EndTrack() override;
    void JumpTrack() override;

protected:
    // The corner radius limited by the rectangle's extents.
    double LimitedRadius() const;

    int32_t m_nCornerStyle = 0;
    double m_dRadius = 0;
    int32_t m_bRadiusFixed = 0;
};

class FLATCANVAS_API CEllipseRectOperator : public CRectOperator {
public:
    CEllipseRectOperator();
    CEllipseRectOperator(CZoom2DView* pView, UINT nOperator);
    CEllipseRectOperator(const CEllipseRectOperator&) = default;
    CEllipseRectOperator& operator=(const CEllipseRectOperator&) = default;
    ~CEllipseRectOperator() override;

    void SetParas() override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;

protected:
    // Larger half axis first; the angle turned a quarter when the height is the larger.
    void Axes(double& a, double& b, double& angle) const;
};

class FLATCANVAS_API CArcRectOperator : public CRectOperator {
public:
    CArcRectOperator();
    CArcRectOperator(CZoom2DView* pView, UINT nOperator);
    CArcRectOperator(const CArcRectOperator&) = default;
    CArcRectOperator& operator=(const CArcRectOperator&) = default;
    ~CArcRectOperator() override;

    // 0 open (kind 7), 1 closed through the centre (8), other closed by the chord (9).
    void SetArcKind(int kind) { m_nArcKind = kind; }
    int GetArcKind() const { return m_nArcKind; }

    // The start dialog: the arc kind. 0 when cancelled.
    int SetInitParas() override;
    void SetParas() override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;

protected:
    // Circle through the pass points; 1 when the middle one lies on the counter-clockwise arc from the
    // first to the last, else 0. Answers -1 when the points are collinear.
    int GetArcParas(CDPoint& centre, double& radius);
    void GetRealStartEndPoint(CDPoint& start, CDPoint& end, int direction);

    int32_t m_nArcKind = 0;
};

class FLATCANVAS_API CEllp3PtOperator : public COperator {
public:
    CEllp3PtOperator();
    CEllp3PtOperator(CZoom2DView* pView, UINT nOperator);
    explicit CEllp3PtOperator(const CString& name);
    CEllp3PtOperator(CZoom2DView* pView, UINT nOperator, const CString& name);
    CEllp3PtOperator(const CEllp3PtOperator&) = default;
    CEllp3PtOperator& operator=(const CEllp3PtOperator&) = default;
    ~CEllp3PtOperator() override;

    // Keyboard entry of the three points (and the arc kind of the arc tool).
    void SetParas() override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void EndTrack() override;
    void JumpTrack() override;

protected:
    // The circle through the three points; for collinear points the one on the first two as diameter.
    void GetEllipseParas(CDPoint* points, CDPoint& centre, double& radius);
    // The circle of the shape in hand: the diameter circle of the first two points during the first
    // drag, else the three-point circle.
    void GetCircle(CDPoint& centre, double& radius);
    // 1 when the second point lies on the counter-clockwise arc from the first to the third (or the
    // third point is not given yet), else 0.
    int GetDirection(CDPoint centre, double radius);

    CDPoint m_Pt[3];
    int32_t m_nTextID = 49002;
    int32_t m_nArcKind = -1; // -1 the circle tool; else as CArcRectOperator's
};

class FLATCANVAS_API CArc3PtOperator : public CEllp3PtOperator {
public:
    CArc3PtOperator();
    CArc3PtOperator(CZoom2DView* pView, UINT nOperator);
    CArc3PtOperator(const CArc3PtOperator&) = default;
    CArc3PtOperator& operator=(const CArc3PtOperator&) = default;
    ~CArc3PtOperator() override;

    void SetArcKind(int kind) { m_nArcKind = kind; }
    int GetArcKind() const { return m_nArcKind; }

    // The start dialog: the arc kind. 0 when cancelled.
    int SetInitParas() override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void JumpTrack() override;
    virtual void DrawLine(CDC* pDC, CDRect rect);

protected:
    void GetStartEndPoint(CDPoint& start, CDPoint& end, int direction);
};

class FLATCANVAS_API CPointOperator : public COperator {
public:
    CPointOperator();
    CPointOperator(CZoom2DView* pView, UINT nOperator);
    CPointOperator(const CPointOperator&) = default;
    CPointOperator& operator=(const CPointOperator&) = default;
    ~CPointOperator() override;

    void SetParas() override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void StartOperator() override;
    void EndTrack() override;
    void JumpTrack() override;

protected:
    CDPoint m_Point;
};

class FLATCANVAS_API CPolylineOperator : public COperator {
public:
    CPolylineOperator();
    CPolylineOperator(CZoom2DView* pView, UINT nOperator);
    CPolylineOperator(const CPolylineOperator&) = delete;
    CPolylineOperator& operator=(const CPolylineOperator&) = delete;
    ~CPolylineOperator() override;

    // A typed point extends the contour as a release there would.
    void SetParas() override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    // Hands the contour over (as the base does) and empties the points, so that the next contour does
    // not continue from them.
    void EndOperator(int how) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void JumpTrack() override;

protected:
    CArray<CDPoint, CDPoint> m_Points;
    CWordArray m_Kinds; // per segment: 1 curve, 0 straight
    CDPoint m_CurrPt;
    int16_t m_nCurrKind = 1;
};
