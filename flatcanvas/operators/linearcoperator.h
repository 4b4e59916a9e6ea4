// CLineArcOperator: draws one contour of straight lines and circular arcs, one segment per gesture
// (press, drag, release), and finishes it as a plain path, with an open arrow head, or as the outline of
// a band with a head.
//
// Draw styles: -1 the first segment decides horizontal or vertical by its larger extent, then the
// segments alternate; 0 horizontal and 1 vertical (alternating likewise); 2 free line; 3 arc through
// three points (the press point of a gesture is the arc's middle point, its release point the arc's end);
// 4 arc tangent to the previous segment, ending at the release point.
#pragma once

#include "figurearray.h"
#include "operator.h"

// Graph kind of the contour.
inline constexpr int GRAPH_LINEARC = 14;

// Codes of SetDrawStyle beyond the draw styles.
inline constexpr int LINEARC_CLOSE = 5;
inline constexpr int LINEARC_OPEN = 6;
inline constexpr int LINEARC_ARROW = 7;
inline constexpr int LINEARC_FINISH = 8;

class FLATCANVAS_API CLineArcOperator : public COperator {
public:
    CLineArcOperator();
    CLineArcOperator(CZoom2DView* pView, UINT nOperator);
    CLineArcOperator(const CLineArcOperator&) = delete;
    CLineArcOperator& operator=(const CLineArcOperator&) = delete;
    ~CLineArcOperator() override;

    // Codes -1 to 4 choose the draw style (3 and 4 only once the contour has its start point), 5 closes
    // the contour, 6 clears the close switch, 7 asks for the arrow style, 8 and above finish. Non-zero
    // tells the caller to end the operator, which hands the contour over.
    int SetDrawStyle(int code);
    int GetDrawStyle() const { return m_nDrawStyle; }
    int GetCloseFlag() const { return m_bClose; }
    int GetArrowStyle() const { return m_nArrowStyle; }

    // Keyboard entry of the next point (or of the three points of an arc).
    void SetParas() override;
    int OnRButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    // Sub-menu 0 of the view's own context menu.
    int GetContextSubMenuIndex(int& menuChoice) override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    // The contour (with its head) as rings of kind 14; afterwards the tool starts a new contour.
    void GetLastResult(CRingArray& rings, int& kind) override;
    void StartOperator() override;

protected:
    // The point kept on the horizontal (style 0) or vertical (style 1) through the last point.
    void Constrain(CDPoint& p) const;
    // The arc tangent to the figure at its end point, ending at e.
    static tagFIGURE GetTangentArc(const tagFIGURE& previous, CDPoint e);
    // The segment from the last point to e in the current style, as the release appends it.
    tagFIGURE GetSegment(CDPoint e) const;
    // The plain path, or the band of the line width around it united with the head.
    void AddArrowRings(CRingArray& rings);

    CFigureArray m_Figures;
    CDPoint m_CurrPt;         // the drag point after the style's constraint
    int32_t m_bFirstPoint = 1; // the contour has no start point yet
    CDPoint m_LastPt;         // where the next segment starts
    CDPoint m_EndPt;          // the end of the segment in hand
    int32_t m_bMidPending = 0; // the arc style has no middle point for the next arc yet
    CDPoint m_MidPt;
    int32_t m_nArrowStyle = -1; // -1 plain, 1 open head, 2 band with a triangle, 3 band with a barbed head
    float m_fArrowLength = 0;   // mm beyond the path's end
    float m_fArrowWidth = 0;    // mm, full width of the head
    float m_fBarbSetBack = 0;   // mm behind the path's end
    float m_fLineWidth = 0;     // mm, full width of the band
    int32_t m_nDrawStyle = 2;
    int32_t m_bClose = 0;
};
