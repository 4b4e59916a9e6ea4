#include "trans2doperator.h"

CTrans2DOperator::CTrans2DOperator(CZoom2DView* pView, UINT nOperator, int nMode)
    : COperator(pView, nOperator, ""), m_nMode(nMode) {}
