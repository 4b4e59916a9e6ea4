/*
 * Both constructors only hand view, command and the name "ZoomRect" to COperator.
 */
#include "zoomoperators.h"

CZoomRectOperator::CZoomRectOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, "ZoomRect") {}

CZoomMoveOperator::CZoomMoveOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, "ZoomRect") {}
