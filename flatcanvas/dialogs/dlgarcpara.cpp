// The arc dialogs (dlgarcpara.h).
#include "dlgarcpara.h"

#include "dimnote.h"
#include "flatcanvasmodule.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

using namespace flatcanvas;

namespace {

// The cosine and sine of 45 degrees are equal, so this one factor serves both x and y.
constexpr double kCos45 = 0.70710678118654752;
// 120 and 240 degrees in radians. They mirror each other about the horizontal axis, so the
// sketch's two end points lie one above the other.
constexpr double k120 = 2.0943951;
constexpr double k240 = 4.1887902;

// The y term is subtracted because device y grows downwards, so phi turns counter-clockwise on the
// screen. About (100, 100) with rho 50 and phi k120 the result is (75, 56), fractions being cut
// off.
CPoint Polar(const CPoint& c, double rho, double phi) {
    return CPoint(WholeWithin<int>(c.x + rho * cos(phi), WHOLE_TRUNCATE, 0),
                  WholeWithin<int>(c.y - rho * sin(phi), WHOLE_TRUNCATE, 0));
}

CRect Circle(const CPoint& c, int r) {
    return CRect(c.x - r, c.y - r, c.x + r, c.y + r);
}

} // namespace

namespace flatcanvas {

// Draws one owner-drawn button of the arc dialogs: focus and frame, then a small sketch of the arc
// kind the button stands for. A negative currentKind matches no button, so none is framed as
// chosen.
void DrawArcKindButton(CDC* pDC, const DRAWITEMSTRUCT& dis, int currentKind, BOOL whiteInside) {
    const CRect item = dis.rcItem;
    // The kind is the button's distance from IDC_ARC_KIND0, so the control ids must be consecutive
    // and in the order of the kinds.
    const int kind = (int)dis.CtlID - IDC_ARC_KIND0;
    DrawPictureFocus(pDC, item, dis.itemState);
    DrawPictureFrame(pDC, item, kind == currentKind);
    if (whiteInside && kind == currentKind) {
        CRect inner = item;
        inner.DeflateRect(4, 4);
        CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
        CBrush brush(RGB(255, 255, 255));
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        pDC->Rectangle(&inner);
        // The former brush and pen go back before the local ones are destroyed, as a GDI object
        // must not be deleted while it is selected into a device context.
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    // The square 3 pixels smaller than the item, centred in it, and its inscribed circle's arc from the
    // 135-degree point counter-clockwise to the 45-degree point.
    const int side = std::min(item.Width(), item.Height()) - 3;
    const CPoint centre = item.CenterPoint();
    // The right and bottom edges are the left and top plus side, which keeps an odd side at full
    // length. An item of 40 by 30 gives side 27, reaching from 13 left of the centre to 14 right
    // of it.
    const CRect square(centre.x - side / 2, centre.y - side / 2, centre.x - side / 2 + side,
                       centre.y - side / 2 + side);
    const double r = side / 2.0;
    // With the centre at (20, 15) and r 13.5 the offset is 9.55, so from is (10, 5) and to is (29,
    // 5). CDC::Arc runs counter-clockwise by default, so the arc passes below the centre and stays
    // open at the top.
    const CPoint from(WholeWithin<int>(centre.x - r * kCos45, WHOLE_TRUNCATE, 0),
                      WholeWithin<int>(centre.y - r * kCos45, WHOLE_TRUNCATE, 0));
    const CPoint to(WholeWithin<int>(centre.x + r * kCos45, WHOLE_TRUNCATE, 0),
                    WholeWithin<int>(centre.y - r * kCos45, WHOLE_TRUNCATE, 0));
    SketchPen pen(pDC, PS_SOLID, RGB(0, 0, 0));
    pDC->Arc(&square, from, to);
    // A pie adds the two radii and a chord the straight line between the ends; for another kind
    // the arc stays open.
    if (kind == ARC_KIND_PIE) {
        pDC->MoveTo(centre);
        pDC->LineTo(from);
        pDC->MoveTo(centre);
        pDC->LineTo(to);
    } else if (kind == ARC_KIND_CHORD) {
        pDC->MoveTo(from);
        pDC->LineTo(to);
    }
}

// Steps a value by a spin's delta. value must be a member that dlg's own data exchange covers: the
// first exchange fills it from the edit and the second shows the new number.
BOOL StepFloatSpin(CDialog& dlg, NMHDR* pNMHDR, LRESULT* pResult, float& value, void (*bound)(float&)) {
    *pResult = 0;
    // What the user typed is taken in first, so the step starts from it. If the text cannot be
    // read there is no step and FALSE is returned.
    if (!dlg.UpdateData(TRUE))
        return FALSE;
    // The delta is subtracted, so an iDelta of -1 turns 45 into 46. The optional bound then
    // corrects the value before it is shown.
    value -= (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    if (bound)
        bound(value);
    dlg.UpdateData(FALSE);
    return TRUE;
}

} // namespace flatcanvas

// ---- three points

IMPLEMENT_DYNAMIC(CDlgThreePointArc, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgThreePointArc, CDlgUnit)
ON_CONTROL_RANGE(BN_CLICKED, IDC_ARC_KIND0, IDC_ARC_KIND2, &CDlgThreePointArc::OnKindClicked)
ON_WM_DRAWITEM()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgThreePointArc::CDlgThreePointArc(CWnd* pParent) : CDlgUnit(IDD_DLGTHREEPOINTARC, pParent) {
    // The record is read before the window exists, so the first data exchange can already show the
    // stored values.
    LoadDlgPara();
}

BOOL CDlgThreePointArc::LoadDlgPara() {
    tagDLGTHREEPOINTARC para;
    // Without a readable record the members keep the values they had.
    if (!ReadDlgParaRecord(IDD_DLGTHREEPOINTARC, &para, GetDlgParaSize()))
        return FALSE;
    m_fX1 = para.fX1;
    m_fY1 = para.fY1;
    m_fX2 = para.fX2;
    m_fY2 = para.fY2;
    m_fX3 = para.fX3;
    m_fY3 = para.fY3;
    return TRUE;
}

void CDlgThreePointArc::SaveDlgPara() {
    // The values are matched to the record by position, so their order must follow the fields of
    // tagDLGTHREEPOINTARC.
    const tagDLGTHREEPOINTARC para{m_fX1, m_fY1, m_fX2, m_fY2, m_fX3, m_fY3};
    WriteDlgParaRecord(IDD_DLGTHREEPOINTARC, &para, GetDlgParaSize());
}

// Must be called before the dialog opens: OnInitDialog is where both the mode and the caption take
// effect.
void CDlgThreePointArc::SetLineArcMode() {
    m_bLineArcMode = TRUE;
    LoadText(IDS_LINEARC_CAPTION);
}

void CDlgThreePointArc::LoadText(UINT id) {
    char text[256] = {};
    // A string that cannot be loaded leaves m_strCaption unchanged.
    if (LoadString(GetResourceLibrary(), id, text, sizeof text) > 0)
        m_strCaption = text;
}

void CDlgThreePointArc::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    // The controls are attached ahead of the values, so on the first exchange the numbers go into
    // edits that are already CEditMetric objects.
    DDX_Control(pDX, IDC_ARC_Y3, m_editY3);
    DDX_Control(pDX, IDC_ARC_Y2, m_editY2);
    DDX_Control(pDX, IDC_ARC_Y1, m_editY1);
    DDX_Control(pDX, IDC_ARC_X3, m_editX3);
    DDX_Control(pDX, IDC_ARC_X2, m_editX2);
    DDX_Control(pDX, IDC_ARC_X1, m_editX1);
    DDX_TextMetric(pDX, IDC_ARC_X1, m_fX1);
    DDX_TextMetric(pDX, IDC_ARC_X2, m_fX2);
    DDX_TextMetric(pDX, IDC_ARC_X3, m_fX3);
    DDX_TextMetric(pDX, IDC_ARC_Y1, m_fY1);
    DDX_TextMetric(pDX, IDC_ARC_Y2, m_fY2);
    DDX_TextMetric(pDX, IDC_ARC_Y3, m_fY3);
}

BOOL CDlgThreePointArc::OnInitDialog() {
    // The base call comes first because its data exchange attaches the edit windows that
    // CreateSpin and ShowWindow below work on.
    CDlgUnit::OnInitDialog();
    for (CEditMetric* edit : {&m_editY3, &m_editY2, &m_editY1, &m_editX3, &m_editX2, &m_editX1})
        edit->CreateSpin();
    if (m_bLineArcMode) {
        // The unit edits hide their spins and unit labels with them.
        m_editX3.ShowWindow(SW_HIDE);
        m_editY3.ShowWindow(SW_HIDE);
        for (int id : {IDC_ARC_THIRD_LABEL, IDC_ARC_THIRD_LABELX, IDC_ARC_THIRD_LABELY})
            if (CWnd* item = GetDlgItem(id))
                item->ShowWindow(SW_HIDE);
        // If the label is missing the rectangle stays empty and the window shrinks by 5 pixels
        // only.
        CRect third(0, 0, 0, 0);
        if (CWnd* item = GetDlgItem(IDC_ARC_THIRD_LABEL)) {
            item->GetWindowRect(&third);
            if (CWnd* parent = GetParent())
                parent->ScreenToClient(&third);
        }
        CRect window;
        GetWindowRect(&window);
        // Takes the hidden label's height and 5 pixels off the window: a label 20 high makes it 25
        // lower. Only the height of third counts, so the coordinate system it is in does not
        // matter.
        SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - (third.Height() + 5),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Centring follows the resize, because it depends on the new height.
        CenterWindow();
    }
    // A negative kind means that this use of the dialog offers no choice of kind, so the three
    // buttons disappear.
    if (m_nArcKind < 0)
        for (int id = IDC_ARC_KIND0; id <= IDC_ARC_KIND2; ++id)
            if (CWnd* item = GetDlgItem(id))
                item->ShowWindow(SW_HIDE);
    // With no caption loaded, the title from the dialog template stays.
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    return TRUE;
}

void CDlgThreePointArc::OnOK() {
    // The record is written only when EndOkExchange reports success, so refused input does not
    // replace the stored values.
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgThreePointArc::OnKindClicked(UINT nID) {
    // The inverse of the mapping in DrawArcKindButton; the repaint then moves the frame to the new
    // choice.
    m_nArcKind = (int)(nID - IDC_ARC_KIND0);
    Invalidate();
}

void CDlgThreePointArc::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl >= IDC_ARC_KIND0 && nIDCtl <= IDC_ARC_KIND2)
        DrawArcKindButton(CDC::FromHandle(lpDrawItemStruct->hDC), *lpDrawItemStruct, m_nArcKind, FALSE);
    // The base handler gets every item, including the kind buttons just drawn.
    CDlgUnit::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// ---- arc kind at the start of an arc tool

IMPLEMENT_DYNAMIC(CDlgArcInit, CDialog)

BEGIN_MESSAGE_MAP(CDlgArcInit, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, IDC_ARC_KIND0, IDC_ARC_KIND2, &CDlgArcInit::OnKindClicked)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDlgArcInit::CDlgArcInit(CWnd* pParent) : CDialog(IDD_DLGARCINIT, pParent) {
    LoadDlgPara();
}

BOOL CDlgArcInit::LoadDlgPara() {
    tagDLGARCINIT para;
    if (!ReadDlgParaRecord(IDD_DLGARCINIT, &para, GetDlgParaSize()))
        return FALSE;
    // The last confirmed kind becomes the preselected one.
    m_nArcKind = para.nArcKind;
    return TRUE;
}

void CDlgArcInit::SaveDlgPara() {
    const tagDLGARCINIT para{m_nArcKind};
    WriteDlgParaRecord(IDD_DLGARCINIT, &para, GetDlgParaSize());
}

void CDlgArcInit::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgArcInit::OnKindClicked(UINT nID) {
    m_nArcKind = (int)(nID - IDC_ARC_KIND0);
    Invalidate();
}

void CDlgArcInit::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // Unlike the other arc dialogs, this one passes TRUE, so the chosen button is also filled with
    // white.
    if (nIDCtl >= IDC_ARC_KIND0 && nIDCtl <= IDC_ARC_KIND2)
        DrawArcKindButton(CDC::FromHandle(lpDrawItemStruct->hDC), *lpDrawItemStruct, m_nArcKind, TRUE);
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// ---- arc by its centre

IMPLEMENT_DYNAMIC(CDlgArcCenterPara, CDlgEllipsePara)

BEGIN_MESSAGE_MAP(CDlgArcCenterPara, CDlgEllipsePara)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINARCEND, &CDlgArcCenterPara::OnDeltaposEnd)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINARCSTART, &CDlgArcCenterPara::OnDeltaposStart)
ON_BN_CLICKED(IDC_ARC_DIRECTION, &CDlgArcCenterPara::OnDirectionClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_ARC_KIND0, IDC_ARC_KIND2, &CDlgArcCenterPara::OnKindClicked)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDlgArcCenterPara::CDlgArcCenterPara(CWnd* pParent) : CDlgEllipsePara(IDD_DLGARCCENTERPARA, pParent) {
    // The base constructor has already run, so the centre and half axes in this dialog's record
    // replace what it left in those members.
    LoadDlgPara();
}

BOOL CDlgArcCenterPara::LoadDlgPara() {
    tagDLGARCCENTERPARA para;
    if (!ReadDlgParaRecord(IDD_DLGARCCENTERPARA, &para, GetDlgParaSize()))
        return FALSE;
    m_fCenterX = para.fCenterX;
    m_fCenterY = para.fCenterY;
    m_fHalfX = para.fHalfX;
    m_fHalfY = para.fHalfY;
    m_bDirection = para.bDirection;
    m_fStartAngle = para.fStartAngle;
    m_fEndAngle = para.fEndAngle;
    return TRUE;
}

void CDlgArcCenterPara::SaveDlgPara() {
    // Positional again: the order must follow tagDLGARCCENTERPARA, with the direction between the
    // half axes and the angles.
    const tagDLGARCCENTERPARA para{m_fCenterX, m_fCenterY, m_fHalfX,      m_fHalfY,
                                   m_bDirection, m_fStartAngle, m_fEndAngle};
    WriteDlgParaRecord(IDD_DLGARCCENTERPARA, &para, GetDlgParaSize());
}

void CDlgArcCenterPara::DoDataExchange(CDataExchange* pDX) {
    CDlgEllipsePara::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ARC_DIRECTION, m_bDirection);
    // The angles go through plain DDX_Text, not DDX_TextMetric, because they are not lengths and
    // take no unit.
    DDX_Text(pDX, IDC_ARC_STARTANGLE, m_fStartAngle);
    DDX_Text(pDX, IDC_ARC_ENDANGLE, m_fEndAngle);
}

BOOL CDlgArcCenterPara::OnInitDialog() {
    CDlgEllipsePara::OnInitDialog();
    // A negative kind selects the ring form of this dialog, which DrawMain and DrawMore also test
    // for; the kind buttons have no use there.
    if (m_nArcKind < 0)
        for (int id = IDC_ARC_KIND0; id <= IDC_ARC_KIND2; ++id)
            if (CWnd* item = GetDlgItem(id))
                item->ShowWindow(SW_HIDE);
    return TRUE;
}

void CDlgArcCenterPara::OnOK() {
    CDlgEllipsePara::OnOK(); // record 1412 with the ellipse
    // The base OnOK may leave the dialog open, so this dialog's own record is written only once it
    // has really ended with OK.
    if (EndedWithOk(*this))
        SaveDlgPara();
}

void CDlgArcCenterPara::OnDeltaposStart(NMHDR* pNMHDR, LRESULT* pResult) {
    // The member itself is passed, so the exchange inside StepFloatSpin refreshes it from the edit
    // before the step.
    StepFloatSpin(*this, pNMHDR, pResult, m_fStartAngle);
}

void CDlgArcCenterPara::OnDeltaposEnd(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloatSpin(*this, pNMHDR, pResult, m_fEndAngle);
}

void CDlgArcCenterPara::OnDirectionClicked() {
    // The flag is flipped without a data exchange, so half-typed numbers are not parsed on this
    // click. The repaint makes DrawMore show the other part of the curve.
    m_bDirection = !m_bDirection;
    Invalidate();
}

void CDlgArcCenterPara::OnKindClicked(UINT nID) {
    m_nArcKind = (int)(nID - IDC_ARC_KIND0);
    Invalidate();
}

void CDlgArcCenterPara::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl >= IDC_ARC_KIND0 && nIDCtl <= IDC_ARC_KIND2)
        DrawArcKindButton(CDC::FromHandle(lpDrawItemStruct->hDC), *lpDrawItemStruct, m_nArcKind, FALSE);
    CDlgEllipsePara::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// Light grey for the sketch, against which the black arc from DrawMore stands out.
COLORREF CDlgArcCenterPara::GetSketchColor() {
    return RGB(192, 192, 192);
}

// Draws the full curve behind the arc: the base class's ellipse when kinds are offered, else two
// concentric circles. In the ring case pRect is changed on return and carries both radii.
void CDlgArcCenterPara::DrawMain(CDC* pDC, RECT* pRect) {
    if (m_nArcKind >= 0) {
        CDlgEllipsePara::DrawMain(pDC, pRect);
        return;
    }
    // A ring: the outer circle, and the inner one around the same centre.
    const CRect square(*pRect);
    const int top = square.top + 20;
    // The bottom is set from the width so that the box is square. For a pRect of left 0, top 0 and
    // right 200 it is (0, 20, 150, 170), and (10, 30, 160, 180) after the shift.
    CRect outer(square.left, top, square.right * 3 / 4, 0);
    outer.bottom = outer.right - square.left + top;
    outer.OffsetRect(10, 10);
    pDC->Ellipse(&outer);
    CRect inner(square.left, top, square.right / 2, 0);
    inner.bottom = top + inner.right - square.left;
    const CPoint oc = outer.CenterPoint(), ic = inner.CenterPoint();
    // Moves the inner box onto the outer centre: in the same example from (0, 20, 100, 120) to
    // (35, 55, 135, 155). The returned rectangle takes its width from the outer circle and its
    // height from the inner, so half of each gives the radii 75 and 50.
    inner.OffsetRect(oc.x - ic.x, oc.y - ic.y);
    pDC->Ellipse(&inner);
    *pRect = CRect(outer.left, inner.top, outer.right, inner.bottom);
}

// Draws the chosen arc over the pale sketch and then the two angle notes. For a ring a and b are
// the outer and inner radius, otherwise they belong to the ellipse in box.
void CDlgArcCenterPara::DrawMore(CDC* pDC, CRect& box, CPoint& c, int a, int b) {
    {
        // The inner block ends the pen's life before the angle notes are drawn.
        SketchPen pen(pDC, PS_SOLID, RGB(0, 0, 0));
        // Set: the part from 120 to 240 degrees; clear: the part from 240 through 0 to 120 degrees.
        const double from = m_bDirection ? k120 : k240;
        // CDC::Arc goes counter-clockwise by default, so exchanging the two ends is enough to get
        // the complementary part.
        const double to = m_bDirection ? k240 : k120;
        if (m_nArcKind < 0) {
            for (int rho : {a, b}) {
                const CRect circle = Circle(c, rho);
                pDC->Arc(&circle, Polar(c, rho, from), Polar(c, rho, to));
            }
            // Two straight edges at 120 and 240 degrees join the arcs into a closed piece of the
            // ring; they are the same for either direction.
            pDC->MoveTo(Polar(c, a, k120));
            pDC->LineTo(Polar(c, b, k120));
            pDC->MoveTo(Polar(c, a, k240));
            pDC->LineTo(Polar(c, b, k240));
        } else {
            // Arc uses only the direction from the box's centre to these points, so they need not
            // lie on the ellipse.
            pDC->Arc(&box, Polar(c, a, from), Polar(c, a, to));
        }
    }
    const CRect start = ControlRect(*this, IDC_ARC_STARTANGLE);
    const CRect end = ControlRect(*this, IDC_ARC_ENDANGLE);
    // The start note is anchored under its edit and the end note above its own.
    CPoint labelStart((start.left + start.right) / 2, start.bottom);
    CPoint labelEnd((end.left + end.right) / 2, end.top);
    // Both angles are measured from 0; the different radii keep the notes apart, 12.5 and about 28
    // pixels for a = 75 and b = 50.
    DrawAngleNote(pDC, c, 0, k120, 0.25 * b, labelStart);
    DrawAngleNote(pDC, c, 0, k240, 0.375 * a, labelEnd);
}

// ---- arrow style of the line-arc tool

IMPLEMENT_DYNAMIC(CDlgLineArcStyle, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgLineArcStyle, CDlgUnit)
ON_CONTROL_RANGE(BN_CLICKED, IDC_ARROW_STYLE1, IDC_ARROW_STYLE3, &CDlgLineArcStyle::OnStyleClicked)
ON_WM_PAINT()
ON_WM_DRAWITEM()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgLineArcStyle::CDlgLineArcStyle(CWnd* pParent) : CDlgUnit(IDD_DLGLINEARCSTYLE, pParent) {
    LoadDlgPara();
}

BOOL CDlgLineArcStyle::LoadDlgPara() {
    tagDLGLINEARCSTYLE para;
    if (!ReadDlgParaRecord(IDD_DLGLINEARCSTYLE, &para, GetDlgParaSize()))
        return FALSE;
    m_nStyle = para.nStyle;
    m_fHeadWidth = para.fHeadWidth;
    m_fBarbDepth = para.fBarbDepth;
    m_fHeadLength = para.fHeadLength;
    m_fShaftWidth = para.fShaftWidth;
    return TRUE;
}

void CDlgLineArcStyle::SaveDlgPara() {
    // The order must follow the fields of tagDLGLINEARCSTYLE.
    const tagDLGLINEARCSTYLE para{m_nStyle, m_fHeadWidth, m_fBarbDepth, m_fHeadLength, m_fShaftWidth};
    WriteDlgParaRecord(IDD_DLGLINEARCSTYLE, &para, GetDlgParaSize());
}

void CDlgLineArcStyle::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ARROW_SHAFTWIDTH, m_editShaftWidth);
    DDX_Control(pDX, IDC_ARROW_HEADLENGTH, m_editHeadLength);
    DDX_Control(pDX, IDC_ARROW_BARBDEPTH, m_editBarbDepth);
    DDX_Control(pDX, IDC_ARROW_HEADWIDTH, m_editHeadWidth);
    DDX_TextMetric(pDX, IDC_ARROW_HEADWIDTH, m_fHeadWidth);
    DDX_TextMetric(pDX, IDC_ARROW_BARBDEPTH, m_fBarbDepth);
    DDX_TextMetric(pDX, IDC_ARROW_HEADLENGTH, m_fHeadLength);
    DDX_TextMetric(pDX, IDC_ARROW_SHAFTWIDTH, m_fShaftWidth);
}

BOOL CDlgLineArcStyle::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    for (CEditMetric* edit : {&m_editShaftWidth, &m_editHeadLength, &m_editBarbDepth, &m_editHeadWidth})
        edit->CreateSpin();
    // Runs after the base call, when the controls exist, so the fields match the stored style from
    // the start.
    ApplyEnabling();
    return TRUE;
}

void CDlgLineArcStyle::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgLineArcStyle::ApplyEnabling() {
    // A control missing from the template is skipped.
    auto enable = [this](int id, BOOL on) {
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(on);
    };
    // Style 1 is drawn as bare lines and has no shaft width to enter.
    enable(IDC_ARROW_SHAFTWIDTH, m_nStyle != 1);
    // The barb depth belongs to the barbed arrow; with no style chosen every length stays open.
    enable(IDC_ARROW_BARBDEPTH, m_nStyle != 1 && m_nStyle != 2);
    enable(IDC_ARROW_HEADLENGTH, TRUE);
    enable(IDC_ARROW_HEADWIDTH, TRUE);
}

void CDlgLineArcStyle::OnStyleClicked(UINT nID) {
    // Styles count from 1, so the first button gives 1; OnDrawItem uses the same mapping.
    m_nStyle = (int)(nID - IDC_ARROW_STYLE1) + 1;
    ApplyEnabling();
    Invalidate();
}

// Draws an arrow from the lower left to its tip at the upper right corner of rect. Sizes derive
// from the width alone, so rect should be about square: a width of 80 gives e = 20 and r = 10.
void CDlgLineArcStyle::DrawArrow(CDC* pDC, const CRect& rect, int style, BOOL notes) {
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int w = R - L, e = w / 4, r = w / 8;
    if (style == 1) {
        pDC->MoveTo(L, B);
        pDC->LineTo(R, T);
        pDC->MoveTo(R, T);
        pDC->LineTo(R - e, T);
        pDC->MoveTo(R, T);
        pDC->LineTo(R, T + e);
    } else if (style == 2 || style == 3) {
        // The barbed head reaches twice as far along both edges as the plain one, while the shaft
        // meets it at the same points; that difference forms the barbs.
        const int wide = style == 3 ? 2 * e : e;
        // For a square of 80 at the origin style 2 runs (80,0), (60,0), (65,5), (0,70), (10,80),
        // (75,15), (80,20) and back to (80,0). The tip is repeated because Polyline does not close
        // the figure.
        const POINT outline[8] = {{R, T},         {R - wide, T},          {R - 3 * e / 4, T + e / 4}, {L, B - r},
                                  {L + r, B},     {R - e / 4, T + 3 * e / 4}, {R, T + wide},          {R, T}};
        pDC->Polyline(outline, 8);
    } else {
        return;
    }
    if (!notes)
        return;
    // Each length is noted between two points of the arrow, with its label placed by the edit that
    // holds the value.
    auto note = [&](CPoint a, CPoint b, int id) {
        CPoint label = LabelPoint(*this, id);
        DrawDistNote(pDC, a, b, label);
    };
    // The head length runs from the middle of the shaft's joint to the tip, (70,10) to (80,0) in
    // the example.
    note(CPoint(R - e / 2, T + e / 2), CPoint(R, T), IDC_ARROW_HEADLENGTH);
    if (style == 3) {
        note(CPoint(R - 2 * e, T), CPoint(R, T + 2 * e), IDC_ARROW_HEADWIDTH);
        // The barb depth runs from the joint back to the middle of the line between the barb tips,
        // (70,10) to (60,20) in the example.
        note(CPoint(R - e / 2, T + e / 2), CPoint(R - e, T + e), IDC_ARROW_BARBDEPTH);
    } else {
        note(CPoint(R - e, T), CPoint(R, T + e), IDC_ARROW_HEADWIDTH);
    }
    if (style != 1)
        note(CPoint(L, B - r), CPoint(L + r, B), IDC_ARROW_SHAFTWIDTH);
}

void CDlgLineArcStyle::OnPaint() {
    // The paint context is made before the early return below, because it validates the window;
    // otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    // The sketch gets the space below the style buttons, left of the head length edit and above
    // the shaft width edit, less 30 pixels on each side.
    CRect area(0, ControlRect(*this, IDC_ARROW_STYLE1).bottom, ControlRect(*this, IDC_ARROW_HEADLENGTH).left,
               ControlRect(*this, IDC_ARROW_SHAFTWIDTH).top);
    area.DeflateRect(30, 30);
    const int side = std::min(area.Width(), area.Height());
    if (side <= 0)
        return;
    DrawArrow(&dc, CRect(area.left, area.top, area.left + side, area.top + side), m_nStyle, TRUE);
}

void CDlgLineArcStyle::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl >= IDC_ARROW_STYLE1 && nIDCtl <= IDC_ARROW_STYLE3) {
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        const CRect item = lpDrawItemStruct->rcItem;
        const int style = nIDCtl - IDC_ARROW_STYLE1 + 1;
        DrawPictureFocus(pDC, item, lpDrawItemStruct->itemState);
        DrawPictureFrame(pDC, item, style == m_nStyle);
        CRect inner = item;
        inner.DeflateRect(4, 4);
        // The buttons show the bare shape: notes would need the dialog's edits as anchors and have
        // no room here.
        DrawArrow(pDC, inner, style, FALSE);
    }
    CDlgUnit::OnDrawItem(nIDCtl, lpDrawItemStruct);
}
