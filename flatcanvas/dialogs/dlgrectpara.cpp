// The rectangle dialogs (dlgrectpara.h).
#include "dlgrectpara.h"

#include "decimalword.h"
#include "dimnote.h"

#include <cmath>

using namespace flatcanvas;

namespace {

// Collects a rectangle, plain or with styled corners, from a dialog and draws a dimensioned sketch
// of it. The constructors fill the members from a stored record, DoDataExchange moves them to and
// from the controls, and OnOK writes the record back from the members. GetRect reads only the
// members, so its corners are as current as the last exchange. Painting calls DrawMain, adds the
// width, height and anchor notes, then calls DrawMore; the rounded rectangle overrides those two
// steps to fit its shape and radius note into the same sketch.
constexpr int kSketchCorner = 20; // pixels: the corner size of the sketch
// GDI's RoundRect takes the width and height of the corner ellipse, not a radius, so 40 gives an
// arc of radius 20, matching kSketchCorner.
constexpr int kSketchRound = 40;  // pixels: the rounding ellipse of the sketch's rounded corners
constexpr int kPictureCorner = 6; // pixels: the corner size on the style buttons
constexpr int kPictureInset = 4;  // pixels between a style button's edge and its picture

CPoint CentreOf(const CWnd& dlg, int id) {
    return ControlRect(dlg, id).CenterPoint();
}

// The corner of a style drawn into a rectangle with the current pen.
void DrawStyledRect(CDC* pDC, int style, CRect rect, int round, int corner) {
    // A style value outside the known ones falls to the default and draws round corners. Only that
    // branch uses round; the other two use corner.
    switch (style) {
    case ROUNDRECT_STYLE_REVERSE:
        DrawReverseRdRect(pDC, rect, corner);
        break;
    case ROUNDRECT_STYLE_CHAMFER:
        DrawChamferRect(pDC, rect, corner);
        break;
    default:
        pDC->RoundRect(&rect, CPoint(round, round));
        break;
    }
}

} // namespace

// ---- rectangle

IMPLEMENT_DYNAMIC(CDlgRectPara, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgRectPara, CDlgUnit)
ON_CONTROL_RANGE(BN_CLICKED, IDC_RECT_ANCHOR, IDC_RECT_ANCHOR_LAST, &CDlgRectPara::OnAnchorClicked)
ON_WM_PAINT()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgRectPara::CDlgRectPara(CWnd* pParent) : CDlgUnit(IDD_DLGRECTPARA, pParent) {
    LoadDlgPara();
}

// Reads no record: the derived constructor that passes its own template here loads its own record
// afterwards.
CDlgRectPara::CDlgRectPara(UINT nIDTemplate, CWnd* pParent) : CDlgUnit(nIDTemplate, pParent) {}

tagDLGRECTPARA CDlgRectPara::GetRectPara() const {
    // The order must follow tagDLGRECTPARA, where height comes before width. The four sizes and
    // positions are all floats, so a swapped pair would still compile and be stored.
    return {m_nAnchor, m_fHeight, m_fWidth, m_fX, m_fY};
}

void CDlgRectPara::SetRectPara(const tagDLGRECTPARA& para) {
    m_nAnchor = para.nAnchor;
    m_fHeight = para.fHeight;
    m_fWidth = para.fWidth;
    m_fX = para.fX;
    m_fY = para.fY;
}

BOOL CDlgRectPara::LoadDlgPara() {
    tagDLGRECTPARA para;
    // The members change only after a successful read; otherwise they keep their defaults.
    if (!ReadDlgParaRecord(IDD_DLGRECTPARA, &para, GetDlgParaSize()))
        return FALSE;
    SetRectPara(para);
    return TRUE;
}

void CDlgRectPara::SaveDlgPara() {
    const tagDLGRECTPARA para = GetRectPara();
    WriteDlgParaRecord(IDD_DLGRECTPARA, &para, GetDlgParaSize());
}

void CDlgRectPara::GetRect(CDPoint& p1, CDPoint& p2) {
    // The edges are worked out on the decimals typed, each the double nearest its decimal: a float field
    // widened as it is (2.1f is 2.0999999) would put an edge a hair inside the typed one, and a count of
    // holes or copies that fits the typed size exactly would lose one.
    const double x = DecimalValue(m_fX), y = DecimalValue(m_fY);
    // Halving a double is exact: the double nearest half the typed decimal.
    const double halfW = DecimalValue(m_fWidth) / 2, halfH = DecimalValue(m_fHeight) / 2;
    // Both edges start on the reference point and each case moves only those the anchor leaves
    // free. Anchor 5 at (100, 40) with width 30 and height 20: 5 % 3 = 2 gives left 70 and right
    // 100, 5 / 3 = 1 gives bottom 30 and top 50.
    double left = x, right = x, bottom = y, top = y;
    // An anchor outside the grid moves neither edge from the reference point.
    const bool onGrid = m_nAnchor >= 0 && m_nAnchor <= 8;
    // -1 matches no case, so an anchor off the grid gives p1 equal to p2. Without the guard 9 % 3
    // = 0 would pass for the left column.
    switch (onGrid ? m_nAnchor % 3 : -1) {
    case 0:
        right = DecimalSum({m_fX, m_fWidth});
        break;
    case 1:
        // Half a width is already a double, so this sum takes x and halfW, not the float fields:
        // width 2.5 at x = 10 gives 8.75 and 11.25.
        left = DecimalSum({x, -halfW});
        right = DecimalSum({x, halfW});
        break;
    case 2:
        left = DecimalSum({m_fX, -m_fWidth});
        break;
    default:
        break;
    }
    switch (onGrid ? m_nAnchor / 3 : -1) {
    case 0:
        bottom = DecimalSum({m_fY, -m_fHeight});
        break;
    case 1:
        bottom = DecimalSum({y, -halfH});
        top = DecimalSum({y, halfH});
        break;
    case 2:
        top = DecimalSum({m_fY, m_fHeight});
        break;
    default:
        break;
    }
    // The edges are not sorted: with anchor 0 a width of -30 puts p2 to the left of p1.
    p1 = CDPoint(left, bottom);
    p2 = CDPoint(right, top);
}

void CDlgRectPara::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RECT_Y, m_editY);
    DDX_Control(pDX, IDC_RECT_X, m_editX);
    DDX_Control(pDX, IDC_RECT_WIDTH, m_editWidth);
    DDX_Control(pDX, IDC_RECT_HEIGHT, m_editHeight);
    DDX_TextMetric(pDX, IDC_RECT_HEIGHT, m_fHeight);
    DDX_TextMetric(pDX, IDC_RECT_WIDTH, m_fWidth);
    DDX_TextMetric(pDX, IDC_RECT_X, m_fX);
    DDX_TextMetric(pDX, IDC_RECT_Y, m_fY);
    // DDX_Radio gives the zero-based position in the group, which is the number GetRect splits
    // into column and row, or -1 when no button is pressed.
    DDX_Radio(pDX, IDC_RECT_ANCHOR, m_nAnchor);
}

BOOL CDlgRectPara::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editY.CreateSpin();
    m_editX.CreateSpin();
    m_editWidth.CreateSpin();
    m_editHeight.CreateSpin();
    return TRUE;
}

void CDlgRectPara::OnOK() {
    // The qualified name keeps this to the plain rectangle's record, even when a derived class
    // calls this handler. Nothing is stored unless EndOkExchange returns true.
    if (EndOkExchange(*this))
        CDlgRectPara::SaveDlgPara();
}

void CDlgRectPara::OnAnchorClicked(UINT) {
    // The exchange must come first, because OnPaint places the point note by m_nAnchor.
    UpdateData(TRUE);
    Invalidate();
}

CRect CDlgRectPara::SketchRect() const {
    const CPoint a = CentreOf(*this, IDC_RECT_ANCHOR);
    const CPoint b = CentreOf(*this, IDC_RECT_ANCHOR_LAST);
    return CRect(a.x, a.y, b.x, b.y);
}

void CDlgRectPara::OnPaint() {
    CPaintDC dc(this);
    DrawMain(&dc);

    const CRect topLeft = ControlRect(*this, IDC_RECT_ANCHOR);
    const CRect topRight = ControlRect(*this, IDC_RECT_ANCHOR + 2);
    const CRect bottomRight = ControlRect(*this, IDC_RECT_ANCHOR_LAST);
    CPoint w1(topLeft.CenterPoint().x, topLeft.top - 10);
    CPoint w2(topRight.CenterPoint().x, topRight.top - 10);
    CPoint widthLabel = LabelPoint(*this, IDC_RECT_WIDTH);
    DrawDistNote(&dc, w1, w2, widthLabel);
    CPoint h1(topRight.right + 10, topRight.CenterPoint().y);
    CPoint h2(bottomRight.right + 10, bottomRight.CenterPoint().y);
    CPoint heightLabel = LabelPoint(*this, IDC_RECT_HEIGHT);
    DrawDistNote(&dc, h1, h2, heightLabel);

    const CRect anchor = ControlRect(*this, IDC_RECT_ANCHOR + m_nAnchor);
    CPoint point(anchor.right + 2, anchor.bottom + 2);
    CPoint labelX = LabelPoint(*this, IDC_LABEL_X);
    CPoint labelY = LabelPoint(*this, IDC_LABEL_Y);
    DrawPointNote(&dc, point, labelX, labelY);
    DrawMore(&dc);
}

void CDlgRectPara::DrawMain(CDC* pDC) {
    CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
    // Rectangle fills with the current brush, so the null brush keeps the inside unpainted. The
    // caller's pen and brush go back afterwards because it draws on with the same DC.
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(SketchRect());
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

void CDlgRectPara::DrawMore(CDC*) {}

// ---- rounded rectangle

IMPLEMENT_DYNAMIC(CDlgRoundRectPara, CDlgRectPara)

BEGIN_MESSAGE_MAP(CDlgRoundRectPara, CDlgRectPara)
ON_CONTROL_RANGE(BN_CLICKED, IDC_ROUNDRECT_STYLE0, IDC_ROUNDRECT_STYLE2, &CDlgRoundRectPara::OnStyleClicked)
ON_UPDATE_COMMAND_UI_RANGE(IDC_ROUNDRECT_STYLE0, IDC_ROUNDRECT_STYLE2, &CDlgRoundRectPara::OnUpdateStyle)
ON_WM_DRAWITEM()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgRoundRectPara::CDlgRoundRectPara(CWnd* pParent) : CDlgRectPara(IDD_DLGROUNDRECTPARA, pParent) {
    LoadDlgPara();
}

BOOL CDlgRoundRectPara::LoadDlgPara() {
    tagDLGROUNDRECTPARA para;
    if (!ReadDlgParaRecord(IDD_DLGROUNDRECTPARA, &para, GetDlgParaSize()))
        return FALSE;
    SetRectPara(para.rect);
    m_fRadius = para.fRadius;
    m_nStyle = para.nStyle;
    return TRUE;
}

void CDlgRoundRectPara::SaveDlgPara() {
    const tagDLGROUNDRECTPARA para{GetRectPara(), m_fRadius, m_nStyle};
    WriteDlgParaRecord(IDD_DLGROUNDRECTPARA, &para, GetDlgParaSize());
}

void CDlgRoundRectPara::DoDataExchange(CDataExchange* pDX) {
    CDlgRectPara::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RADIUS, m_editRadius);
    DDX_TextMetric(pDX, IDC_RADIUS, m_fRadius);
}

BOOL CDlgRoundRectPara::OnInitDialog() {
    CDlgRectPara::OnInitDialog();
    m_editRadius.CreateSpin();
    return TRUE;
}

void CDlgRoundRectPara::OnOK() {
    // The radius has to be limited between the exchange and the save, so the base handler, which
    // does both in one go, is not called.
    if (!UpdateData(TRUE))
        return;
    float radius = std::fabs(m_fRadius);
    // The negated comparison also catches a radius that is not a number. Radius 30 on a 50 x 20
    // rectangle: 60 exceeds 50, giving 25, then 50 exceeds 20, giving 10.
    if (!(2 * radius <= m_fWidth))
        radius = m_fWidth / 2;
    if (2 * radius > m_fHeight)
        radius = m_fHeight / 2;
    m_fRadius = radius;
    EndDialog(IDOK);
    SaveDlgPara();
}

void CDlgRoundRectPara::OnStyleClicked(UINT nID) {
    // The style is not part of DoDataExchange; a click reaches the member here, and the button IDs
    // must stay consecutive in the order of the style values.
    m_nStyle = (int)(nID - IDC_ROUNDRECT_STYLE0);
    Invalidate();
}

void CDlgRoundRectPara::OnUpdateStyle(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nStyle == (int)(pCmdUI->m_nID - IDC_ROUNDRECT_STYLE0));
}

void CDlgRoundRectPara::DrawMain(CDC* pDC) {
    CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    DrawStyledRect(pDC, m_nStyle, SketchRect(), kSketchRound, kSketchCorner);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

void CDlgRoundRectPara::DrawMore(CDC* pDC) {
    const CRect r = SketchRect();
    const int c = kSketchCorner;
    {
        SketchPen pen(pDC, PS_DOT, RGB(0, 0, 0xFF));
        // Each corner: the two lines that close a c x c square inside it.
        const struct {
            // dx and dy point into the rectangle. For a top left corner at (100, 50) the lines run
            // from (120, 50) and from (100, 70), both ending at (120, 70).
            int x, y, dx, dy;
        } corners[] = {{r.left, r.top, c, c},
                       {r.right, r.top, -c, c},
                       {r.left, r.bottom, c, -c},
                       {r.right, r.bottom, -c, -c}};
        for (const auto& k : corners) {
            pDC->MoveTo(k.x + k.dx, k.y);
            pDC->LineTo(k.x + k.dx, k.y + k.dy);
            pDC->MoveTo(k.x, k.y + k.dy);
            pDC->LineTo(k.x + k.dx, k.y + k.dy);
        }
    }
    // The note spans one side of the dotted square, so its length stays the same whatever radius
    // is entered.
    CPoint a(r.left, r.bottom + 10);
    CPoint b(r.left + c, r.bottom + 10);
    CPoint label = LabelPoint(*this, IDC_RADIUS);
    DrawDistNote(pDC, a, b, label);
}

void CDlgRoundRectPara::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl >= IDC_ROUNDRECT_STYLE0 && nIDCtl <= IDC_ROUNDRECT_STYLE2) {
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        const CRect item = lpDrawItemStruct->rcItem;
        const int style = nIDCtl - IDC_ROUNDRECT_STYLE0;
        DrawPictureFrame(pDC, item, style == m_nStyle);
        DrawPictureFocus(pDC, item, lpDrawItemStruct->itemState);
        CRect picture = item;
        picture.DeflateRect(kPictureInset, kPictureInset);
        SketchPen pen(pDC, PS_SOLID, RGB(0, 0, 0));
        // The corner size also serves as the rounding ellipse here, so the round picture has arcs
        // of radius 3.
        DrawStyledRect(pDC, style, picture, kPictureCorner, kPictureCorner);
    }
    CDlgRectPara::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// ---- the rounded rectangle tool's start

IMPLEMENT_DYNAMIC(CDlgRoundRectInit, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgRoundRectInit, CDlgUnit)
ON_BN_CLICKED(IDC_ROUNDRECT_FIXED, &CDlgRoundRectInit::OnFixedClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgRoundRectInit::CDlgRoundRectInit(CWnd* pParent) : CDlgUnit(IDD_DLGROUNDRECTINIT, pParent) {
    LoadDlgPara();
}

BOOL CDlgRoundRectInit::LoadDlgPara() {
    tagDLGROUNDRECTINITPARA para;
    if (!ReadDlgParaRecord(IDD_DLGROUNDRECTINIT, &para, GetDlgParaSize()))
        return FALSE;
    m_bFixed = para.bFixed;
    m_fRadius = para.fRadius;
    m_nStyle = para.nStyle;
    return TRUE;
}

void CDlgRoundRectInit::SaveDlgPara() {
    const tagDLGROUNDRECTINITPARA para{m_bFixed, m_fRadius, m_nStyle};
    WriteDlgParaRecord(IDD_DLGROUNDRECTINIT, &para, GetDlgParaSize());
}

void CDlgRoundRectInit::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RADIUS, m_editRadius);
    DDX_Check(pDX, IDC_ROUNDRECT_FIXED, m_bFixed);
    DDX_TextMetric(pDX, IDC_RADIUS, m_fRadius);
    // Here the style is a plain radio group, so its position in the group must match the
    // ROUNDRECT_STYLE_ values.
    DDX_Radio(pDX, IDC_ROUNDRECT_STYLE, m_nStyle);
}

BOOL CDlgRoundRectInit::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editRadius.CreateSpin();
    // The base call has run the first exchange; this applies the loaded m_bFixed before any click
    // does.
    m_editRadius.EnableWindow(m_bFixed != 0);
    return TRUE;
}

void CDlgRoundRectInit::OnOK() {
    // The radius is stored as entered, even with the box clear, and is not limited because no
    // rectangle is known yet.
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgRoundRectInit::OnFixedClicked() {
    // Brings the new check state into m_bFixed before it is used. Disabling the edit does not take
    // it out of the exchange, so its radius is kept.
    UpdateData(TRUE);
    m_editRadius.EnableWindow(m_bFixed != 0);
}
