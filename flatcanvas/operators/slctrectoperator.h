// CSlctRectOperator: the normal tool of the edit view. It selects by click or rubber band, moves the
// selection (or one key element), copies it by a frame grip with Ctrl, stretches it by its handles, moves
// guide lines, nudges the selection with the arrow keys and opens the stretch dialog. It changes no
// element itself: each gesture ends in one operation of the view, which records the undo step.
#pragma once

#include "colormanage.h"
#include "operator.h"

#include <cstdint>

class FLATCANVAS_API CSlctRectOperator : public COperator {
public:
    CSlctRectOperator();
    CSlctRectOperator(CZoom2DView* pView, UINT nOperator);

    void OnKeyDown(CZoom2DView* pView, UINT nChar, UINT nFlags) override;
    void SetParas() override;
    int NeedResetCurrOper() override { return 1; }
    int ProcessDeleteKey() override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    void DrawMoveFlags(CZoom2DView* pView, CDPoint& point) override;
    void EndOperator(int how) override;
    void EndTrack() override;
    HCURSOR GetCursorHandle(CDPoint& point) override;

    // Removes the hover highlights that are drawn.
    void ClearOldMoveStatus();

protected:
    void GetStretchPara(CDPoint& base, double& sx, double& sy);
    CDRect ChangeRelativeRect(CDRect& rect);
    void RefillSlctRects();
    // The stretch dialog's answer for a frame of the given size: sx, sy from its fields.
    virtual int RunStretchDialog(CDPoint& centreUser, double width, double height, double& sx, double& sy);

    int32_t m_hitCode = 0;
    CDRect m_slctRect;
    CDPoint m_firstCorner;
    CDPoint m_secondCorner;
    CDPoint m_downPt;
    CDPoint m_movePt;
    int32_t m_keyEleId = -1;
    int32_t m_ctrlKey = 0;
    int32_t m_shiftUp = 1;
    int32_t m_useXRatio = 0;
    CArray<CDRect, CDRect> m_slctRects;
    CArray<uint16_t, uint16_t> m_hoverFlags;
    CColorManage m_colorManage;
};
