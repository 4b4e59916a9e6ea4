// The zoom view's neutral answers to the operators and tools; the design views override them.
#include "zoom2dview.h"
#include "operator.h"

IMPLEMENT_DYNCREATE(CZoom2DView, CView)

BEGIN_MESSAGE_MAP(CZoom2DView, CView)
END_MESSAGE_MAP()

namespace {

// The page of a view without a document: A4 upright, in millimetres.
constexpr double kDefaultPageWidth = 210.0;
constexpr double kDefaultPageHeight = 297.0;

COperator* AskMainWindow(UINT message) {
    COperator* op = nullptr;
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd)
        main->SendMessage(message, 0, reinterpret_cast<LPARAM>(&op));
    return op;
}

} // namespace

CZoom2DView::CZoom2DView() = default;
CZoom2DView::~CZoom2DView() = default;

void CZoom2DView::OnDraw(CDC*) {}
void CZoom2DView::DrawCoordinate(CDC*) {}
void CZoom2DView::DrawFramePage(CDC*) {}
void CZoom2DView::DrawAll(CDC*) {}
void CZoom2DView::DrawGrid(CDC*) {}
void CZoom2DView::DrawGuide(CDC*) {}
COLORREF CZoom2DView::GetNeutralColor() {
    return 255;
}
COLORREF CZoom2DView::GetBkGroundColor() {
    return 0;
}
int CZoom2DView::GetSlctRect(CDRect&) {
    return 0;
}

COLORREF* CZoom2DView::GetDesignPalette(int& count) {
    count = 0;
    return nullptr;
}

CDRect CZoom2DView::GetPageOutRect() {
    return CDRect(0, 0, kDefaultPageWidth, kDefaultPageHeight);
}
void CZoom2DView::ResetRulerBar() {}
void CZoom2DView::SetScrollSizesAndPos() {}
void CZoom2DView::DrawCursorPoint(CDC*) {}
int CZoom2DView::GetUserCorType() {
    return 0;
}

void CZoom2DView::GetCurrCoordinate(tagUSER2DCORSYSTEM& system) {
    system.origin = CDPoint(0, 0);
    system.xAxis = CDPoint(1, 0);
    system.yAxis = CDPoint(0, 1);
}

int CZoom2DView::GetActiveRect(CDRect&) {
    return 0;
}
int CZoom2DView::GetAllRect(CDRect&) {
    return 0;
}
COperator* CZoom2DView::GetFrameOperator() {
    return AskMainWindow(WM_GETOPERATOR);
}
COperator* CZoom2DView::GetFrameNormalOperator() {
    return AskMainWindow(WM_GETNORMALOPERATOR);
}
int CZoom2DView::SaveCurrDownPt(CDPoint&) {
    return 0;
}

HCURSOR CZoom2DView::GetCursorType(CDPoint& point) {
    COperator* op = GetFrameOperator();
    if (!op)
        return nullptr;
    op->SetView(this);
    return op->GetCursorHandle(point);
}

void CZoom2DView::SelectEle(int, CDPoint, CDPoint) {}
void CZoom2DView::StretchAll(CDPoint&, double, double) {}
void CZoom2DView::StretchKey(int, CDPoint&, double, double) {}
void CZoom2DView::MoveAll(CDPoint&) {}
void CZoom2DView::MoveAllCopy(CDPoint&) {}
void CZoom2DView::MoveKey(int, CDPoint&) {}
int CZoom2DView::GetCursorPosition(CDPoint, CDRect&, int&) {
    return 0;
}
int CZoom2DView::GetDocSlctRect(CArray<CDRect, CDRect>&) {
    return 0;
}
void CZoom2DView::ChangeHintLinePos(int, int, double) {}
void CZoom2DView::CutSelByLine(CDPoint, CDPoint) {}
void CZoom2DView::CutSelByRect(CDPoint, CDPoint, double) {}
void CZoom2DView::CutSelByEllipse(CDPoint, double, double, double) {}
void CZoom2DView::SplitSlctEle(CRingArray&) {}
void CZoom2DView::DupliEleByCircle(CDPoint&, CDPoint&, int, int) {}
int CZoom2DView::GetCurrPage() {
    return 0;
}
double CZoom2DView::GetSnapDist() {
    return 0.0;
}
double CZoom2DView::GetKeyMoveDist() {
    return 0.0;
}
int CZoom2DView::GetNearEleGraph(CDPoint&, CRingArray&) {
    return -1;
}
void CZoom2DView::GetNearEleGraph(int, CRingArray&) {}
int CZoom2DView::GetNearPathID(CDPoint&, CRingArray&, int&, CDPoint&) {
    return -1;
}
int CZoom2DView::GetRectSlctPoints(int, CDRect&, CArray<CDPoint, CDPoint>&) {
    return -1;
}
int CZoom2DView::ChangeEletoNewGraph(int, CRingArray&) {
    return 1;
}
void CZoom2DView::TransEle2D(int, CMatric&) {}
void CZoom2DView::SetEleAttr(int, int) {}
void CZoom2DView::ClearEleAttr(int, int) {}
void CZoom2DView::DrawSingleEle(CDC*, CDRect, int) {}
int CZoom2DView::GetNearGuidePos(CDPoint&) {
    return 0;
}
int CZoom2DView::GetSubMenuIndex(int) {
    return -1;
}
void CZoom2DView::AppendNewGraphEle(CRingArray&, int, int) {}
void CZoom2DView::SetNewElePos(CDRect, int, long) {}
CDPoint CZoom2DView::GetSnapPoint(CDPoint point) {
    return point;
}
int CZoom2DView::GetActiveEleID(CDRect&) {
    return -1;
}
double CZoom2DView::GetSystemParas(int) {
    return 0.0;
}
