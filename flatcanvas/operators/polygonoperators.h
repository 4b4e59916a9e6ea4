// The regular polygon and star tools, and the circular duplication tool. All three take the line tool's
// two points: the polygon and the star its start point as the centre and its end point as the first
// (outer) vertex; the duplication tool its start point as the reference point of the selection and its
// end point as the centre the copies turn about.
#pragma once

#include "shapeoperators.h"

// Graph kinds of the results.
inline constexpr int GRAPH_REGPOLYGON = 11;
inline constexpr int GRAPH_STAR = 12;

class FLATCANVAS_API CRegPolygonOperator : public CLineOperator {
public:
    CRegPolygonOperator();
    CRegPolygonOperator(CZoom2DView* pView, UINT nOperator);
    explicit CRegPolygonOperator(const CString& name);
    CRegPolygonOperator(CZoom2DView* pView, UINT nOperator, const CString& name);
    CRegPolygonOperator(const CRegPolygonOperator&) = default;
    CRegPolygonOperator& operator=(const CRegPolygonOperator&) = default;
    ~CRegPolygonOperator() override;

    // Fewer than three edges are raised to three.
    void SetEdgeNumber(int n);
    int GetEdgeNumber() const { return m_nEdgeNumber; }
    // Fixes the radius (1.0 for a radius of 0 or less) for every shape from now on.
    void SetRadius(double r);
    // Fixes the direction of the first vertex, degrees counter-clockwise in page coordinates.
    void SetStartAngle(double degrees);

    // The edge number dialog. 0 when cancelled.
    int SetInitParas() override;
    // Keyboard entry through the regular polygon dialog.
    void SetParas() override;
    void SaveDownData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;

protected:
    // The first vertex for the point p under the fixed radius and start angle.
    void ApplyVertexRule(CDPoint p);
    // |vertex - centre|.
    double OuterRadius() const;
    // The closed ring of the vertices, counter-clockwise from the first; with an inner radius of 0 or
    // more a star's inner vertex lies half way between each two. Nothing for a shape of radius 0.
    void AddVertexRing(CRingArray& rings, double inner) const;
    // The centre and radius in user coordinates into the dialog (the start angle is the caller's).
    template <class Dlg> void FillDialog(Dlg& dlg);
    // After OK: centre, edge number and the first vertex at the page angle t.
    template <class Dlg> void TakeDialog(Dlg& dlg, double t);
    // Hands the typed shape over and leaves the tool idle.
    void HandOverTyped();

    int32_t m_nEdgeNumber = 5;
    int32_t m_bRadiusFixed = 0;
    double m_dRadius = 0; // mm
    int32_t m_bAngleFixed = 0;
    double m_dStartAngle = 0; // radians
};

class FLATCANVAS_API CStarOperator : public CRegPolygonOperator {
public:
    CStarOperator();
    CStarOperator(CZoom2DView* pView, UINT nOperator);
    CStarOperator(const CStarOperator&) = default;
    CStarOperator& operator=(const CStarOperator&) = default;
    ~CStarOperator() override;

    // Fixes the distance of the inner vertices from the centre; the star then ends at its first release.
    void SetInnerRadius(double r);
    double GetInnerRadius() const { return m_dInnerRadius; }

    // Keyboard entry through the star dialog.
    void SetParas() override;
    void SaveDownData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    void EndTrack() override;
    void JumpTrack() override;

protected:
    int32_t m_bInnerFixed = 0;
    double m_dInnerRadius = 0; // mm
};

class FLATCANVAS_API CDupliCircleOperator : public CLineOperator {
public:
    CDupliCircleOperator();
    CDupliCircleOperator(CZoom2DView* pView, UINT nOperator);
    CDupliCircleOperator(const CDupliCircleOperator&) = delete;
    CDupliCircleOperator& operator=(const CDupliCircleOperator&) = delete;
    ~CDupliCircleOperator() override;

    int GetCopies() const { return m_nCopies; }
    int GetRotate() const { return m_bRotate; }

    // The circular duplication dialog: number of copies and whether they turn. 0 when cancelled.
    int SetInitParas() override;
    // Reads the selection's rectangles; its centre becomes the reference point.
    void SaveDownData(CDPoint point) override;
    // The mouse moves the centre of the turn.
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    // Erases the preview; unless the button is still held the view makes the copies.
    void EndOperator(int how) override;

protected:
    // The outlines of the selection's rectangles at copy position i (0 is the selection's own place).
    void GetCopyOutline(int i, CRingArray& out) const;

    int32_t m_nCopies = 8;
    int32_t m_bRotate = 1;
    CArray<CDRect, CDRect> m_SlctRects;
};
