// Ellipse, elliptic arc and ring sector built outward from the centre, one stage per gesture:
//   stage 0  press at the centre, drag out the first half axis a (a circle follows the mouse);
//   stage 1  the second half axis b;
//   stage 2  the turn of the ellipse (skipped when the rotate style is non-zero);
//   stage 3  arc and ring sector only: press and release give the directions, seen from the centre, of
//            the arc's start and end (Shift held: clockwise).
// A right click in stage 1 makes b equal to a (the ring sector: half of a); in stage 2 it leaves the
// ellipse unturned.
#pragma once

#include "shapeoperators.h"

class FLATCANVAS_API CEllpCenterOperator : public COperator {
public:
    CEllpCenterOperator();
    CEllpCenterOperator(CZoom2DView* pView, UINT nOperator);
    explicit CEllpCenterOperator(const CString& name);
    CEllpCenterOperator(CZoom2DView* pView, UINT nOperator, const CString& name);
    CEllpCenterOperator(const CEllpCenterOperator&) = default;
    CEllpCenterOperator& operator=(const CEllpCenterOperator&) = default;
    ~CEllpCenterOperator() override;

    // Keyboard entry through the ellipse dialog.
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
    // A right click's move to the next stage: in stage 1 b := a, unturned; in stage 2 the ellipse keeps
    // its turn unless unturn is set.
    void NextStage(bool unturn);
    // The larger half axis first; the angle turned a quarter when b is the larger.
    void Normalise(double& major, double& minor, double& angle) const;

    CDPoint m_Centre;
    double m_dA = 0;        // first half axis, mm
    double m_dB = 0;        // second half axis, mm
    double m_dAngle = 0;    // turn, radians counter-clockwise
    double m_dReserved = 0; // not used
};

class FLATCANVAS_API CArcCenterOperator : public CEllpCenterOperator {
public:
    CArcCenterOperator();
    CArcCenterOperator(CZoom2DView* pView, UINT nOperator);
    explicit CArcCenterOperator(const CString& name);
    CArcCenterOperator(CZoom2DView* pView, UINT nOperator, const CString& name);
    CArcCenterOperator(const CArcCenterOperator&) = default;
    CArcCenterOperator& operator=(const CArcCenterOperator&) = default;
    ~CArcCenterOperator() override;

    // 0 open (graph kind 7), 1 closed through the centre (8), other closed by the chord (9).
    void SetArcKind(int kind) { m_nArcKind = kind; }
    int GetArcKind() const { return m_nArcKind; }
    int GetDirection() const { return m_nDirection; }

    // The arc start dialog: the arc kind. 0 when cancelled.
    int SetInitParas() override;
    // Keyboard entry through the arc-by-centre dialog.
    void SetParas() override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void EndTrack() override;
    void JumpTrack() override;
    virtual void DrawLine(CDC* pDC, CDRect rect);

protected:
    // The points of the ellipse of half axes a, b turned by angle in the directions of the start and
    // end point.
    void GetRealPoints(double a, double b, double angle, CDPoint& start, CDPoint& end) const;
    // The preview is drawn only while a shape is in hand and both half axes are measurable.
    bool CanPreview() const;

    CDPoint m_StartPt;
    CDPoint m_EndPt;
    int32_t m_nDirection = 1; // 1 counter-clockwise, 0 clockwise
    int32_t m_nArcKind = 0;
};

class FLATCANVAS_API CFanArcCenterOperator : public CArcCenterOperator {
public:
    CFanArcCenterOperator();
    CFanArcCenterOperator(CZoom2DView* pView, UINT nOperator);
    CFanArcCenterOperator(const CFanArcCenterOperator&) = default;
    CFanArcCenterOperator& operator=(const CFanArcCenterOperator&) = default;
    ~CFanArcCenterOperator() override;

    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void JumpTrack() override;

protected:
    double OuterRadius() const;
    double InnerRadius() const;
};
