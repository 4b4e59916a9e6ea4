// The ellipse and arc-in-rectangle dialogs (dlgellipsepara.h).
#include "dlgellipsepara.h"

#include "dimnote.h"
#include "dlgarcpara.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

using namespace flatcanvas;

namespace {

// Runs two parameter dialogs whose sketches show what each edit measures. Both follow the same
// cycle: the constructor fills the members from the last stored record, the data exchange moves
// them to and from the edits, and OK writes them back once the exchange succeeds. Painting derives
// the figure from the positions of the controls, not from the typed sizes, then draws notes from
// the figure to the edits. The ellipse dialog also serves as a base, with virtual hooks for its
// figure, pen colour and extra drawing.
constexpr double kSqrt3Half = 0.86602540378443865;

} // namespace

// ---- ellipse

IMPLEMENT_DYNAMIC(CDlgEllipsePara, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgEllipsePara, CDlgUnit)
ON_WM_PAINT()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDlgEllipsePara::CDlgEllipsePara(CWnd* pParent) : CDlgUnit(IDD_DLGELLIPSEPARA, pParent) {
    // The result is ignored on purpose of the defaults: without a record the members keep their
    // zero initializers.
    LoadDlgPara();
}

CDlgEllipsePara::CDlgEllipsePara(UINT nIDTemplate, CWnd* pParent) : CDlgUnit(nIDTemplate, pParent) {}

// The record id is fixed, whatever template the dialog was built on. A derived dialog that keeps
// this OnOK therefore writes to the ellipse's record.
BOOL CDlgEllipsePara::LoadDlgPara() {
    tagDLGELLIPSEPARA para;
    if (!ReadDlgParaRecord(IDD_DLGELLIPSEPARA, &para, GetDlgParaSize()))
        return FALSE;
    m_fCenterX = para.fCenterX;
    m_fCenterY = para.fCenterY;
    m_fHalfX = para.fHalfX;
    m_fHalfY = para.fHalfY;
    return TRUE;
}

void CDlgEllipsePara::SaveDlgPara() {
    // Filled by position, so the order here must match the struct's fields.
    const tagDLGELLIPSEPARA para{m_fCenterX, m_fCenterY, m_fHalfX, m_fHalfY};
    WriteDlgParaRecord(IDD_DLGELLIPSEPARA, &para, GetDlgParaSize());
}

void CDlgEllipsePara::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ELLIPSE_HALFY, m_editHalfY);
    DDX_Control(pDX, IDC_ELLIPSE_HALFX, m_editHalfX);
    DDX_Control(pDX, IDC_ELLIPSE_CENTERY, m_editCenterY);
    DDX_Control(pDX, IDC_ELLIPSE_CENTERX, m_editCenterX);
    DDX_TextMetric(pDX, IDC_ELLIPSE_CENTERX, m_fCenterX);
    DDX_TextMetric(pDX, IDC_ELLIPSE_CENTERY, m_fCenterY);
    DDX_TextMetric(pDX, IDC_ELLIPSE_HALFX, m_fHalfX);
    DDX_TextMetric(pDX, IDC_ELLIPSE_HALFY, m_fHalfY);
}

BOOL CDlgEllipsePara::OnInitDialog() {
    // Must come first: the edits are attached to their windows by the data exchange that
    // initialization runs, and the spins need those windows.
    CDlgUnit::OnInitDialog();
    m_editHalfY.CreateSpin();
    m_editHalfX.CreateSpin();
    m_editCenterY.CreateSpin();
    m_editCenterX.CreateSpin();
    return TRUE;
}

void CDlgEllipsePara::OnOK() {
    // When the exchange fails nothing is written, so the previous record survives.
    if (EndOkExchange(*this))
        SaveDlgPara();
}

COLORREF CDlgEllipsePara::GetSketchColor() {
    return RGB(0, 0, 0);
}

void CDlgEllipsePara::OnPaint() {
    CPaintDC dc(this);
    // The smaller of the two limits keeps the square above the OK button and left of the X label.
    const int s = std::min(ControlRect(*this, IDOK).top, ControlRect(*this, IDC_LABEL_X).left);
    CRect box(0, 0, s, s);
    {
        SketchPen pen(&dc, PS_SOLID, GetSketchColor());
        // DrawMain shrinks box to the figure's bounds; the centre and half-axes below rely on
        // that.
        DrawMain(&dc, &box);
    }
    CPoint c = box.CenterPoint();
    const int hx = box.Width() / 2;
    const int hy = box.Height() / 2;
    CPoint labelX = LabelPoint(*this, IDC_LABEL_X);
    CPoint labelY = LabelPoint(*this, IDC_LABEL_Y);
    DrawPointNote(&dc, c, labelX, labelY);
    CPoint right(c.x + hx, c.y);
    CPoint labelHalfX = LabelPoint(*this, IDC_ELLIPSE_HALFX);
    DrawDistNote(&dc, c, right, labelHalfX);
    CPoint top(c.x, c.y - hy);
    CPoint labelHalfY = LabelPoint(*this, IDC_ELLIPSE_HALFY);
    DrawDistNote(&dc, c, top, labelHalfY);
    DrawMore(&dc, box, c, hx, hy);
}

void CDlgEllipsePara::DrawMain(CDC* pDC, RECT* pRect) {
    CRect box(*pRect);
    // The order matters, as top needs the old bottom and the new bottom needs both the new width
    // and top. With s = 120 this gives right 90, top 40, bottom 85, and after the shift (10, 50,
    // 100, 95).
    box.right = box.right * 3 / 4;
    box.top = box.bottom / 3;
    box.bottom = box.top + box.Width() / 2;
    box.OffsetRect(10, 10);
    pDC->Ellipse(&box);
    *pRect = box;
}

void CDlgEllipsePara::DrawMore(CDC*, CRect&, CPoint&, int, int) {}

void CDlgEllipsePara::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDlgUnit::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// ---- arc in a rectangle

IMPLEMENT_DYNAMIC(CDlgArcRectPara, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgArcRectPara, CDlgUnit)
ON_BN_CLICKED(IDC_ARC_SIDE, &CDlgArcRectPara::OnSideClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_ARC_KIND0, IDC_ARC_KIND2, &CDlgArcRectPara::OnKindClicked)
ON_WM_PAINT()
ON_WM_DRAWITEM()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgArcRectPara::CDlgArcRectPara(CWnd* pParent) : CDlgUnit(IDD_DLGARCRECTPARA, pParent) {
    LoadDlgPara();
}

BOOL CDlgArcRectPara::LoadDlgPara() {
    tagDLGARCRECTPARA para;
    if (!ReadDlgParaRecord(IDD_DLGARCRECTPARA, &para, GetDlgParaSize()))
        return FALSE;
    m_bSide = para.bSide;
    m_fX = para.fX;
    m_fY = para.fY;
    m_fHeight = para.fHeight;
    m_fLength = para.fLength;
    return TRUE;
}

void CDlgArcRectPara::SaveDlgPara() {
    const tagDLGARCRECTPARA para{m_bSide, m_fX, m_fY, m_fHeight, m_fLength};
    WriteDlgParaRecord(IDD_DLGARCRECTPARA, &para, GetDlgParaSize());
}

void CDlgArcRectPara::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RECT_WIDTH, m_editLength);
    DDX_Control(pDX, IDC_RECT_HEIGHT, m_editHeight);
    DDX_Control(pDX, IDC_ELLIPSE_CENTERY, m_editY);
    DDX_Control(pDX, IDC_ELLIPSE_CENTERX, m_editX);
    // Exchanged before the edits' texts, so m_bSide is already current if a later edit fails.
    DDX_Check(pDX, IDC_ARC_SIDE, m_bSide);
    DDX_TextMetric(pDX, IDC_ELLIPSE_CENTERX, m_fX);
    DDX_TextMetric(pDX, IDC_ELLIPSE_CENTERY, m_fY);
    DDX_TextMetric(pDX, IDC_RECT_HEIGHT, m_fHeight);
    DDX_TextMetric(pDX, IDC_RECT_WIDTH, m_fLength);
}

BOOL CDlgArcRectPara::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editLength.CreateSpin();
    m_editHeight.CreateSpin();
    m_editY.CreateSpin();
    m_editX.CreateSpin();
    return TRUE;
}

void CDlgArcRectPara::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgArcRectPara::OnSideClicked() {
    // Fetches the check box state, which OnPaint uses to choose the arc.
    UpdateData(TRUE);
    Invalidate();
}

void CDlgArcRectPara::OnKindClicked(UINT nID) {
    // Relies on the three button ids being consecutive and in the order of the ARC_KIND values.
    m_nArcKind = (int)(nID - IDC_ARC_KIND0);
    Invalidate();
}

void CDlgArcRectPara::OnPaint() {
    CPaintDC dc(this);
    const int s = std::min(ControlRect(*this, IDC_RECT_HEIGHT).top, ControlRect(*this, IDC_LABEL_X).left);
    const int side = 2 * s / 3;
    const CRect box(10, 10, 10 + side, 10 + side);
    {
        SketchPen pen(&dc, PS_SOLID, RGB(192, 192, 192));
        dc.Ellipse(&box);
    }
    const CPoint c = box.CenterPoint();
    // An integer division, so an odd side loses half a pixel: 101 gives 50.
    const double r = side / 2;
    // a and b are the chord's right and left ends, 30 degrees above the horizontal through the
    // centre, which puts the chord half a radius above it. With s = 150, side is 100, c is (60,
    // 60), r is 50, and the ends are (103, 35) and (16, 35).
    CPoint a(WholeWithin<int>(c.x + r * kSqrt3Half, WHOLE_TRUNCATE, 0),
             WholeWithin<int>(c.y - r / 2, WHOLE_TRUNCATE, 0));
    CPoint b(WholeWithin<int>(c.x - r * kSqrt3Half, WHOLE_TRUNCATE, 0),
             WholeWithin<int>(c.y - r / 2, WHOLE_TRUNCATE, 0));
    CPoint m(c.x, WholeWithin<int>(c.y - r / 2, WHOLE_TRUNCATE, 0));
    // The arc's farthest point from the chord: the circle's bottom for the long arc, its top for
    // the short one. In the same example that is 110 or 10.
    const int far = WholeWithin<int>(m_bSide ? c.y + r : c.y - r, WHOLE_TRUNCATE, 0);
    {
        SketchPen pen(&dc, PS_SOLID, RGB(0, 0, 0));
        // GDI draws arcs counterclockwise by default, so starting at the left end runs through the
        // bottom, and starting at the right end runs over the top.
        if (m_bSide)
            dc.Arc(&box, b, a);
        else
            dc.Arc(&box, a, b);
    }
    {
        SketchPen pen(&dc, PS_DASH, RGB(0, 0, 0xFF));
        // far lies below the chord for the long arc and above it for the short one, hence min and
        // max.
        dc.Rectangle(b.x, std::min(m.y, far), a.x, std::max(m.y, far));
    }
    CPoint labelX = LabelPoint(*this, IDC_LABEL_X);
    CPoint labelY = LabelPoint(*this, IDC_LABEL_Y);
    DrawPointNote(&dc, m, labelX, labelY);
    CPoint labelLength = LabelPoint(*this, IDC_RECT_WIDTH);
    DrawDistNote(&dc, a, b, labelLength);
    // Directly above or below b, so the height note runs vertically.
    CPoint farPoint(b.x, far);
    CPoint labelHeight = LabelPoint(*this, IDC_RECT_HEIGHT);
    DrawDistNote(&dc, b, farPoint, labelHeight);
}

void CDlgArcRectPara::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // Only the kind buttons are drawn here, with the current kind passed along; every item still
    // goes on to the base class.
    if (nIDCtl >= IDC_ARC_KIND0 && nIDCtl <= IDC_ARC_KIND2)
        DrawArcKindButton(CDC::FromHandle(lpDrawItemStruct->hDC), *lpDrawItemStruct, m_nArcKind, FALSE);
    CDlgUnit::OnDrawItem(nIDCtl, lpDrawItemStruct);
}
