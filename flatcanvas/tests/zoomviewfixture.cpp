/*
 * Routes five view messages to handlers that hand out the chosen operator or record the reported
 * value.
 */
#include "zoomviewfixture.h"

BEGIN_MESSAGE_MAP(MainStandIn, CWnd)
ON_MESSAGE(WM_GETOPERATOR, &MainStandIn::OnGetOperator)
ON_MESSAGE(WM_GETNORMALOPERATOR, &MainStandIn::OnGetNormalOperator)
ON_MESSAGE(WM_SETSCROLLSIZEPOS, &MainStandIn::OnScrollSizePos)
ON_MESSAGE(WM_SETRULERPARA, &MainStandIn::OnRulerPara)
ON_MESSAGE(WM_ZOOMRATIOCHANGE, &MainStandIn::OnZoomRatio)
END_MESSAGE_MAP()
