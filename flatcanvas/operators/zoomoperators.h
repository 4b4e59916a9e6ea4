// The two zoom tools that the frames make current beside the normal operator.
//
// CZoomRectOperator (command ID_VIEW_ZOOMRECT): a left-button drag zooms to the dragged rectangle, a left
// click doubles the scale about the click point and a right click halves it. It stays current, so every
// further drag zooms again.
//
// CZoomMoveOperator (command ID_VIEW_ZOOMMOVE): the middle button sets an anchor, marked by a picture drawn
// in exclusive-or; the wheel then pans the view by a tenth of its visible width or height per notch in the
// direction of the mouse as seen from the anchor, in eight sectors of 45 degrees. Within the snap distance
// of the anchor the wheel does nothing. The cursor shows the direction.
//
// Both are made unbound and bind themselves to the view that sends them their first event.
#pragma once

#include "operator.h"

// Names of the tools (and of the zoom-rectangle cursor) and of their pictures.
#define ZOOMRECT_OPERATOR_NAME "ZoomRect"
#define ZOOMMOVE_BITMAP_NAME "ZOOMMOVE"
// Side of the anchor picture, pixels.
inline constexpr int ZOOMMOVE_BITMAP_SIZE = 32;
// tan 22.5 degrees: the border between a straight and a diagonal pan.
inline constexpr double ZOOMMOVE_SECTOR_TAN = 0.4142;

class FLATCANVAS_API CZoomRectOperator : public COperator {
public:
    CZoomRectOperator();
    CZoomRectOperator(CZoom2DView* pView, UINT nOperator);
    CZoomRectOperator(const CZoomRectOperator& other) = default;
    CZoomRectOperator& operator=(const CZoomRectOperator& other) = default;

    int OnRButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int OnRButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    // No context menu while zooming.
    int GetContextSubMenuIndex(int& menuChoice) override;
    void SaveDownData(CDPoint point) override;
    void SaveUpData(CDPoint point) override;
    void SaveMoveData(CDPoint point) override;
    // The dashed rectangle, in exclusive-or, while a drag runs.
    void OnDraw(CDC* pDC) override;
    // After a finished drag: zooms to the rectangle, or doubles the scale for a click.
    void EndOperator(int how) override;
    void StartOperator() override;
    void EndTrack() override;

protected:
    CDPoint m_StartPt; // mm
    CDPoint m_EndPt;   // mm
};

class FLATCANVAS_API CZoomMoveOperator : public COperator {
public:
    CZoomMoveOperator();
    CZoomMoveOperator(CZoom2DView* pView, UINT nOperator);
    CZoomMoveOperator(const CZoomMoveOperator& other) = default;
    CZoomMoveOperator& operator=(const CZoomMoveOperator& other) = default;

    // Sets the anchor and shows its picture.
    void OnMButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    // Pans towards the mouse; 0 within the snap distance of the anchor.
    int OnMouseWheel(CZoom2DView* pView, UINT nFlags, short zDelta, CDPoint point) override;
    void OnDraw(CDC* pDC) override;
    // Takes the anchor picture away.
    void EndOperator(int how) override;
    void EndTrack() override;
    HCURSOR GetCursorHandle(CDPoint& point) override;

    // ---- added to the virtual operations of COperator
    // The anchor picture centred on a client point, inverted onto the device context: twice is nothing.
    virtual void DrawBitmap(CDC* pDC, CPoint centre);

protected:
    // The pan direction of a page point seen from the anchor: sx 1 right, -1 left; sy 1 up, -1 down on the
    // screen; (0, 0) within the snap distance. dx and dy are the offsets behind it.
    void GetPanDirection(CDPoint point, int& sx, int& sy, double& dx, double& dy);

    CPoint m_Anchor; // client pixels of the last middle-button press
};
