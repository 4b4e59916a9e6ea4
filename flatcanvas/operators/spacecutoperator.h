// The space cut tool: straight bands drawn over one element's contours open gaps in them (cut bands)
// or bridge them (join bands) when applied. An adjust mode selects, moves, nudges and deletes the bands
// drawn so far. The mode and the width of new bands come from the space-cut tool bar at every press.
#pragma once

#include "baseeditoperator.h"

#include <cstdint>
#include <vector>

// One band, in memory only.
struct tagSPLITRECORD {
    CDPoint start;
    CDPoint end;
    double width = 0;
    int32_t selected = 0; // 0 or 1
    int32_t kind = 1;     // SPACECUT_CUT or SPACECUT_JOIN
};

inline constexpr int SPACECUT_CUT = 1;
inline constexpr int SPACECUT_JOIN = 2;
inline constexpr int SPACECUT_ADJUST = 3;
// Band width used when no tool bar gives one.
inline constexpr double SPACECUT_DEFAULT_WIDTH = 1.0;

class FLATCANVAS_API CSpaceCutOperator : public CBaseEditOperator {
public:
    CSpaceCutOperator();
    CSpaceCutOperator(CZoom2DView* pView, UINT nOperator);
    ~CSpaceCutOperator() override;

    void SetParaInputWnd(CWnd* wnd) { m_paraInputWnd = wnd; }
    void SetSplitWidth(double w) { m_splitWidth = w; }
    // The width of new bands and of every selected band; the screen is not redrawn.
    void ResetSplitWidth(double w);
    // Applies all bands to the taken-up contours and commits them.
    void SpaceCutRing();
    void MoveSlct(UINT key);
    void DrawCurrStatus(CDC* pDC, CDRect& clip);
    void DrawAllRect(CDC* pDC, CDRect& clip);

    void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int OnRButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnKeyDown(CZoom2DView* pView, UINT nChar, UINT nFlags) override;
    void OnDraw(CDC* pDC) override;
    int CanbeChangeView() override;
    void EndOperator(int how) override;

    int GetEleId() const { return m_eleId; }
    int GetSubOper() const { return m_subOper; }
    const std::vector<tagSPLITRECORD>& GetSplits() const { return m_splits; }

    // The closed band ring of a record (appended to rings).
    static void GetSplitRing(const tagSPLITRECORD& split, CRingArray& rings);

private:
    // Reads the mode and width from the tool bar; without one, cut mode and the present width.
    void ReadToolBar();
    // The union of the band rings of the bands of the kind (or of every other kind when others is set).
    void UnionOfBands(CRingArray& out, int kind, bool others);
    void DrawBand(CDC* pDC, CDRect& clip, const tagSPLITRECORD& split, CDPoint offset);
    COLORREF Red();
    COLORREF Blue();

    int32_t m_eleId = -1;
    int32_t m_subOper = SPACECUT_CUT;
    std::vector<tagSPLITRECORD> m_splits;
    CDPoint m_downPt;
    CDPoint m_currPt;
    int32_t m_pressed = 0;
    int32_t m_hitSplit = -1;
    CWnd* m_paraInputWnd = nullptr;
    double m_splitWidth = SPACECUT_DEFAULT_WIDTH;
};
