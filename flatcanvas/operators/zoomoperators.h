// The zoom tools of the 2D views: zoom to a dragged rectangle, and pan with wheel zoom. The frames make
// them for their zoom commands and keep them as the zoom operator, ahead of the normal operator.
#pragma once

#include "operator.h"

class FLATCANVAS_API CZoomRectOperator : public COperator {
public:
    CZoomRectOperator(CZoom2DView* pView, UINT nOperator);
};

class FLATCANVAS_API CZoomMoveOperator : public COperator {
public:
    CZoomMoveOperator(CZoom2DView* pView, UINT nOperator);
};
