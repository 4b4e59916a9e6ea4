// The regular polygon and star dialogs (dlgregpolygon.h).
#include "dlgregpolygon.h"

#include "dimnote.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace flatcanvas;

namespace {

// Collects a regular polygon or star from a dialog and draws a sketch of it with notes for centre,
// radius and start angle. The members are loaded from a record on construction, exchanged with the
// controls and stored again on OK. OnPaint fixes the sketch's centre and radius from the control
// layout and hands them to the virtual DrawMain and DrawMore, which the star overrides. Of the
// values entered, only the corner count changes the sketch's shape.
constexpr COLORREF kSketchGrey = RGB(128, 128, 128);
constexpr double kSin45 = 0.70710678118654752;

// The closed outline of points at the given angles and distances from c, drawn with a black pen.
void DrawOutline(CDC* pDC, CPoint c, int count, double step, const double* radii) {
    std::vector<POINT> points;
    // Runs to count inclusive so that the last point falls on the first and closes the line: a
    // triangle pushes 4 points. With two different radii count must be even, or the last point
    // would take the other radius. Y is subtracted because it grows downwards on screen.
    for (int i = 0; i <= count; ++i) {
        const double a = i * step + SKETCH_FIRST_CORNER;
        const double r = radii[i % 2];
        points.push_back({WholeWithin<LONG>(c.x + r * cos(a), WHOLE_TRUNCATE, 0),
                          WholeWithin<LONG>(c.y - r * sin(a), WHOLE_TRUNCATE, 0)});
    }
    SketchPen pen(pDC, PS_SOLID, RGB(0, 0, 0));
    pDC->Polyline(points.data(), (int)points.size());
}

// A circle of radius r around c with the grey pen and no fill.
void DrawGreyCircle(CDC* pDC, CPoint c, int r) {
    SketchPen pen(pDC, PS_SOLID, kSketchGrey);
    pDC->Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
}

} // namespace

// ---- regular polygon

IMPLEMENT_DYNAMIC(CDlgRegpolygon, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgRegpolygon, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINEDGENUMBER, &CDlgRegpolygon::OnDeltaposSpinedgenumber)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINSTARTANGLE, &CDlgRegpolygon::OnDeltaposSpinstartangle)
ON_WM_PAINT()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgRegpolygon::CDlgRegpolygon(CWnd* pParent) : CDlgUnit(IDD_DLGREGPOLYGON, pParent) {
    LoadDlgPara();
}

// Loads nothing, so that the star reads only its own record.
CDlgRegpolygon::CDlgRegpolygon(UINT nIDTemplate, CWnd* pParent) : CDlgUnit(nIDTemplate, pParent) {}

tagDLGREGPOLYGONPARA CDlgRegpolygon::GetPolygonPara() const {
    return {m_nEdgeNumber, m_fStartAngle, m_fCenterX, m_fCenterY, m_fRadius};
}

void CDlgRegpolygon::SetPolygonPara(const tagDLGREGPOLYGONPARA& para) {
    m_nEdgeNumber = para.nEdgeNumber;
    m_fStartAngle = para.fStartAngle;
    m_fCenterX = para.fCenterX;
    m_fCenterY = para.fCenterY;
    m_fRadius = para.fRadius;
}

BOOL CDlgRegpolygon::LoadDlgPara() {
    tagDLGREGPOLYGONPARA para;
    if (!ReadDlgParaRecord(IDD_DLGREGPOLYGON, &para, GetDlgParaSize()))
        return FALSE;
    SetPolygonPara(para);
    return TRUE;
}

void CDlgRegpolygon::SaveDlgPara() {
    const tagDLGREGPOLYGONPARA para = GetPolygonPara();
    WriteDlgParaRecord(IDD_DLGREGPOLYGON, &para, GetDlgParaSize());
}

void CDlgRegpolygon::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RADIUS, m_editRadius);
    DDX_Control(pDX, IDC_CENTERY, m_editCenterY);
    DDX_Control(pDX, IDC_CENTERX, m_editCenterX);
    DDX_Text(pDX, IDC_EDGENUMBER, m_nEdgeNumber);
    // Each check directly follows the exchange of its own field, since MFC ties a failed check to
    // the control exchanged last.
    DDV_PositiveInt(pDX, m_nEdgeNumber);
    DDX_Text(pDX, IDC_STARTANGLE, m_fStartAngle);
    DDX_TextMetric(pDX, IDC_CENTERX, m_fCenterX);
    DDX_TextMetric(pDX, IDC_CENTERY, m_fCenterY);
    DDX_TextMetric(pDX, IDC_RADIUS, m_fRadius);
    DDV_PositiveFloat(pDX, m_fRadius);
}

BOOL CDlgRegpolygon::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editRadius.CreateSpin();
    m_editCenterX.CreateSpin();
    m_editCenterY.CreateSpin();
    return TRUE;
}

void CDlgRegpolygon::OnOK() {
    if (EndOkExchange(*this))
        CDlgRegpolygon::SaveDlgPara();
}

void CDlgRegpolygon::OnDeltaposSpinedgenumber(NMHDR* pNMHDR, LRESULT* pResult) {
    // The sketch depends on the corner count, so it is repainted here; the start angle's handler
    // needs no repaint.
    if (StepIntSpin(*this, pNMHDR, pResult, m_nEdgeNumber, &SKETCH_MIN_CORNERS))
        Invalidate();
}

void CDlgRegpolygon::OnDeltaposSpinstartangle(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    // The delta is subtracted, so -1 turns 30 into 31. Reading the controls first makes the step
    // start from what is typed.
    m_fStartAngle -= (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    // The negated test also sends a value that is not a number to the minimum. The angle stops at
    // either limit and does not wrap.
    if (!(m_fStartAngle > START_ANGLE_MIN))
        m_fStartAngle = START_ANGLE_MIN;
    if (m_fStartAngle >= START_ANGLE_MAX)
        m_fStartAngle = START_ANGLE_MAX;
    UpdateData(FALSE);
}

int CDlgRegpolygon::SketchCorners() const {
    // Limits the sketch only; m_nEdgeNumber keeps its value. DrawMain divides by this, so a count
    // of 0 must not get through.
    return std::max(m_nEdgeNumber, SKETCH_MIN_CORNERS);
}

void CDlgRegpolygon::OnPaint() {
    CPaintDC dc(this);
    const int s = std::min(ControlRect(*this, IDOK).top, ControlRect(*this, IDC_STARTANGLE).left);
    // Two thirds of the free space, with a 10 pixel margin: s = 300 gives side 200, centre (110,
    // 110) and radius 100. The integer halving below keeps r equal to the grey circle's radius.
    const int side = 2 * s / 3;
    CPoint c(10 + side / 2, 10 + side / 2);
    const double r = side / 2;
    DrawGreyCircle(&dc, c, side / 2);
    DrawMain(&dc, c, r);

    CPoint labelX = LabelPoint(*this, IDC_LABEL_X);
    CPoint labelY = LabelPoint(*this, IDC_LABEL_Y);
    DrawPointNote(&dc, c, labelX, labelY);
    CPoint onCircle(WholeWithin<int>(c.x - r * kSin45, WHOLE_TRUNCATE, 0),
                    WholeWithin<int>(c.y + r * kSin45, WHOLE_TRUNCATE, 0));
    CPoint labelRadius = LabelPoint(*this, IDC_RADIUS);
    DrawDistNote(&dc, c, onCircle, labelRadius);
    CPoint labelAngle = LabelPoint(*this, IDC_STARTANGLE);
    DrawAngleNote(&dc, c, 0, SKETCH_FIRST_CORNER, r + 20, labelAngle);
    // The half passed here must match the inner radius factor in CDlgStar::DrawMain, or the inner
    // circle would miss the star's inner corners.
    DrawMore(&dc, c, r * 0.5);
}

void CDlgRegpolygon::DrawMain(CDC* pDC, CPoint c, double r) {
    const int n = SketchCorners();
    const double radii[2] = {r, r};
    DrawOutline(pDC, c, n, 6.2831853 / n, radii);
}

void CDlgRegpolygon::DrawMore(CDC*, CPoint, double) {}

// ---- star

IMPLEMENT_DYNAMIC(CDlgStar, CDlgRegpolygon)

CDlgStar::CDlgStar(CWnd* pParent) : CDlgRegpolygon(IDD_DLGSTAR, pParent) {
    LoadDlgPara();
}

BOOL CDlgStar::LoadDlgPara() {
    tagDLGSTARPARA para;
    if (!ReadDlgParaRecord(IDD_DLGSTAR, &para, GetDlgParaSize()))
        return FALSE;
    SetPolygonPara(para.polygon);
    m_fInnerRadius = para.fInnerRadius;
    return TRUE;
}

void CDlgStar::SaveDlgPara() {
    const tagDLGSTARPARA para{GetPolygonPara(), m_fInnerRadius};
    WriteDlgParaRecord(IDD_DLGSTAR, &para, GetDlgParaSize());
}

void CDlgStar::DoDataExchange(CDataExchange* pDX) {
    CDlgRegpolygon::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INNERRADIUS, m_editInnerRadius);
    DDX_TextMetric(pDX, IDC_INNERRADIUS, m_fInnerRadius);
}

BOOL CDlgStar::OnInitDialog() {
    CDlgRegpolygon::OnInitDialog();
    m_editInnerRadius.CreateSpin();
    return TRUE;
}

void CDlgStar::OnOK() {
    // The base handler also stores the polygon part in the polygon dialog's record. EndedWithOk
    // then keeps a refused exchange from storing the star.
    CDlgRegpolygon::OnOK();
    if (EndedWithOk(*this))
        SaveDlgPara();
}

void CDlgStar::DrawMain(CDC* pDC, CPoint c, double r) {
    const int n = SketchCorners();
    // Even points lie on the outer circle, odd ones on the inner. Five corners give 10 steps of 36
    // degrees.
    const double radii[2] = {r, r * 0.5};
    DrawOutline(pDC, c, 2 * n, 3.14159265 / n, radii);
}

void CDlgStar::DrawMore(CDC* pDC, CPoint c, double r) {
    // r is already the halved radius from OnPaint.
    DrawGreyCircle(pDC, c, WholeWithin<int>(r, WHOLE_TRUNCATE, 0));
    CPoint inner(c.x, WholeWithin<int>(c.y + r, WHOLE_TRUNCATE, 0));
    CPoint label = LabelPoint(*this, IDC_INNERRADIUS);
    DrawDistNote(pDC, c, inner, label);
}
