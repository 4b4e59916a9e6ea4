// The path edit tools of the tool-path design view. They change nothing themselves: a press picks the
// path nearest to it (through the view's GetNearPathID), one of its rings and the point of the path
// nearest to the press; the view's path commands ask for the pick (GetPathEditInfo, GetPathSlctPoints),
// change the path through the path manager and hand the ring's new index back (SetNewRing). The picked
// path's rings are kept as pure rings (ellipses and arcs as Bezier figures) in the edited ring array.
//
// The cut-position tool also selects cut positions of the picked path: a press away from every path
// starts a box, dragged with the mouse captured; its release asks the view for the path's cut positions
// inside the box. The box's corners are ordered first, so a box dragged in any direction selects.
//
// The picked point and the selected cut positions are marked by squares of 5 pixels' half side, drawn in
// exclusive-or (drawing them twice removes them).
#pragma once

#include "baseeditoperator.h"

#include <cstdint>

// The tools' name, also the name of their cursor.
inline constexpr const char* PATHEDIT_NAME = "PATHEDIT";

class FLATCANVAS_API CToolPathEditOperator : public CBaseEditOperator {
public:
    CToolPathEditOperator();
    CToolPathEditOperator(CZoom2DView* pView, UINT nOperator);
    ~CToolPathEditOperator() override;

    // The ring index := ring; returns ring.
    int SetNewRing(int ring);
    int GetCurrPath() const { return m_nCurrPath; }

    // ---- virtual operations overridden from COperator
    void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int OnRButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int GetContextSubMenuIndex(int& menuChoice) override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    int CanbeChangeView() override;
    void EndOperator(int how) override;
    void GetLastResult(CRingArray& rings, int& kind) override;
    // ---- virtual operations overridden from CBaseEditOperator
    void ClearAll() override;
    void InitialStatus() override;

    // ---- virtual operations of its own, in this order
    // 0 while no path is picked; else the path, ring index and picked point, and 1.
    virtual int GetPathEditInfo(int& path, int& ring, CDPoint& point);
    // Always 0: this tool selects no cut positions.
    virtual int GetPathSlctPoints(int& path, CArray<CDPoint, CDPoint>& points);

    // The square of the pick, with the status pen; OnDraw sets the raster mode around it.
    virtual void DrawCurrStatus(CDC* pDC, CDRect clip);

protected:
    // Takes the path found by the view at point; 0 (nothing changed) when none is near.
    int PickPath(CZoom2DView* pView, CDPoint point);
    // The status squares drawn once in the view's client area (each call toggles them).
    void ToggleStatus(CZoom2DView* pView);
    // A square of 5 pixels' half side about the point, drawn with the current pen.
    void DrawMark(CDC* pDC, CDRect clip, CDPoint point);
    // The status pen's colour: the view's background colour with its blue byte inverted.
    COLORREF StatusColor() const;

    // ---- members, in this order
    int32_t m_nCurrPath = -1; // the picked path's index in the path manager; -1 none
    CDPoint m_BoxStart;       // where a box drag began
    CDPoint m_BoxEnd;         // the box drag's current corner
    int32_t m_nRing = 0;      // the picked ring's index within the path
    CDPoint m_PickPt;         // the point of the path nearest to the press
    int32_t m_bBoxDrag = 0;   // 1 while a box is dragged
};

class FLATCANVAS_API CCutWordPathEditOperator : public CToolPathEditOperator {
public:
    CCutWordPathEditOperator();
    CCutWordPathEditOperator(CZoom2DView* pView, UINT nOperator);
    ~CCutWordPathEditOperator() override;

    void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int GetContextSubMenuIndex(int& menuChoice) override;
    // 0 also while cut positions are selected.
    int GetPathEditInfo(int& path, int& ring, CDPoint& point) override;
    // 0 while no path is picked or no cut position selected; else appends the selected positions to
    // points, sets the path and returns 1.
    int GetPathSlctPoints(int& path, CArray<CDPoint, CDPoint>& points) override;
    // The pick's square and one about every selected cut position.
    void DrawCurrStatus(CDC* pDC, CDRect clip) override;
    // The box's frame between the two corners, dashed in exclusive-or with the status colour.
    void DrawFrameSlctRect(CDC* pDC, CDPoint a, CDPoint b, CDRect clip);

    int GetSlctPointCount() const { return (int)m_SlctPoints.GetSize(); }

protected:
    void ToggleFrame(CZoom2DView* pView);

    CArray<CDPoint, CDPoint> m_SlctPoints; // cut positions inside the last box
};
