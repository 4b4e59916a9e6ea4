// The measure box dialog (dlgmeasurebox.h).
//
// The preview (every paint, client coordinates): with w = 2 x (left edge of the right margin edit) - 40,
// a box from x = 20 to w/3 + 20 and from 10 pixels below the top margin edit to 10 pixels above the left
// margin edit, in the chosen colour (the first while none is chosen); a blue ellipse in it, centred at
// x = (w/3 + 40) / 2 and half way down, w/9 wide and a third of the box's height high on each side; and
// a distance note for each margin, from the box's side to the ellipse, labelled at its edit.
#include "dlgmeasurebox.h"

#include "dimnote.h"

using namespace flatcanvas;

namespace {

constexpr int kLabelGap = 5; // pixels between a label point and its edit

// The label point of a margin edit: kLabelGap left of it, at its vertical middle.
CPoint MarginLabel(const CWnd& dlg, int id) {
    const CRect rect = ControlRect(dlg, id);
    return CPoint(rect.left - kLabelGap, rect.CenterPoint().y);
}

} // namespace

IMPLEMENT_DYNAMIC(CDlgMeasureBox, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgMeasureBox, CDlgUnit)
ON_BN_CLICKED(IDC_MEASURE_ALLROUND, &CDlgMeasureBox::OnCheckClicked)
ON_BN_CLICKED(IDC_MEASURE_BOTTOMASTOP, &CDlgMeasureBox::OnCheckClicked)
ON_BN_CLICKED(IDC_MEASURE_RIGHTASLEFT, &CDlgMeasureBox::OnCheckClicked)
ON_LBN_SELCHANGE(IDC_MEASURE_COLORS, &CDlgMeasureBox::OnColorChanged)
ON_WM_PAINT()
ON_WM_MEASUREITEM()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgMeasureBox::CDlgMeasureBox(CWnd* pParent) : CDlgUnit(IDD_DLGMEASUREBOX, pParent) {
    LoadDlgPara();
}

BOOL CDlgMeasureBox::LoadDlgPara() {
    tagDLGMEASUREBOXPARA para;
    if (!ReadDlgParaRecord(IDD_DLGMEASUREBOX, &para, GetDlgParaSize()))
        return FALSE;
    m_bAllRound = para.bAllRound;
    m_bBottomAsTop = para.bBottomAsTop;
    m_bRightAsLeft = para.bRightAsLeft;
    m_fBottom = para.fBottom;
    m_fLeft = para.fLeft;
    m_fRight = para.fRight;
    m_fTop = para.fTop;
    m_nMode = para.nMode;
    return TRUE;
}

void CDlgMeasureBox::SaveDlgPara() {
    const tagDLGMEASUREBOXPARA para{m_bAllRound, m_bBottomAsTop, m_bRightAsLeft, m_fBottom,
                                    m_fLeft,     m_fRight,       m_fTop,         m_nMode};
    WriteDlgParaRecord(IDD_DLGMEASUREBOX, &para, GetDlgParaSize());
}

void CDlgMeasureBox::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MEASURE_TOP, m_editTop);
    DDX_Control(pDX, IDC_MEASURE_LEFT, m_editLeft);
    DDX_Control(pDX, IDC_MEASURE_BOTTOM, m_editBottom);
    DDX_Control(pDX, IDC_MEASURE_RIGHT, m_editRight);
    DDX_Control(pDX, IDC_MEASURE_COLORS, m_listColor);
    DDX_Check(pDX, IDC_MEASURE_ALLROUND, m_bAllRound);
    DDX_Check(pDX, IDC_MEASURE_BOTTOMASTOP, m_bBottomAsTop);
    DDX_Check(pDX, IDC_MEASURE_RIGHTASLEFT, m_bRightAsLeft);
    DDX_TextMetric(pDX, IDC_MEASURE_BOTTOM, m_fBottom);
    DDX_TextMetric(pDX, IDC_MEASURE_LEFT, m_fLeft);
    DDX_TextMetric(pDX, IDC_MEASURE_RIGHT, m_fRight);
    DDX_TextMetric(pDX, IDC_MEASURE_TOP, m_fTop);
    DDX_Radio(pDX, IDC_MEASURE_MODE, m_nMode);
    DDX_LBIndex(pDX, IDC_MEASURE_COLORS, m_nColor);
}

BOOL CDlgMeasureBox::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editTop.CreateSpin();
    m_editLeft.CreateSpin();
    m_editBottom.CreateSpin();
    m_editRight.CreateSpin();
    m_listColor.ResetColorList();
    // The colour of the element's present box, which the opener passed in, stays chosen; without one the
    // palette's current colour is.
    if (m_nColor >= 0 && m_nColor < m_listColor.GetCount())
        m_listColor.SetCurSel(m_nColor);
    ApplyCheckRules();
    return TRUE;
}

void CDlgMeasureBox::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgMeasureBox::OnCheckClicked() {
    ApplyCheckRules();
}

void CDlgMeasureBox::ApplyCheckRules() {
    const bool allRound = IsDlgButtonChecked(IDC_MEASURE_ALLROUND) == BST_CHECKED;
    if (allRound) {
        CheckDlgButton(IDC_MEASURE_BOTTOMASTOP, BST_CHECKED);
        CheckDlgButton(IDC_MEASURE_RIGHTASLEFT, BST_CHECKED);
    }
    const bool bottomAsTop = IsDlgButtonChecked(IDC_MEASURE_BOTTOMASTOP) == BST_CHECKED;
    const bool rightAsLeft = IsDlgButtonChecked(IDC_MEASURE_RIGHTASLEFT) == BST_CHECKED;
    GetDlgItem(IDC_MEASURE_BOTTOMASTOP)->EnableWindow(!allRound);
    GetDlgItem(IDC_MEASURE_RIGHTASLEFT)->EnableWindow(!allRound);
    m_editBottom.EnableWindow(!allRound && !bottomAsTop);
    m_editLeft.EnableWindow(!allRound);
    m_editRight.EnableWindow(!allRound && !rightAsLeft);
    m_editTop.EnableWindow(TRUE);
}

void CDlgMeasureBox::OnColorChanged() {
    Invalidate();
}

void CDlgMeasureBox::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (nIDCtl == IDC_MEASURE_COLORS) {
        m_listColor.MeasureItem(lpMeasureItemStruct);
        return;
    }
    CDlgUnit::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CDlgMeasureBox::OnPaint() {
    CPaintDC dc(this);
    const int w = 2 * ControlRect(*this, IDC_MEASURE_RIGHT).left - 40;
    const CRect top = ControlRect(*this, IDC_MEASURE_TOP);
    const CRect box(20, top.bottom + 10, w / 3 + 20, ControlRect(*this, IDC_MEASURE_LEFT).top - 10);
    const int chosen = m_listColor.m_hWnd ? m_listColor.GetCurSel() : -1;
    const COLORREF color =
        m_listColor.m_palette.crColor[chosen >= 0 && chosen < DESIGN_PALETTE_MAX ? chosen : 0];
    {
        SketchPen pen(&dc, PS_SOLID, color);
        dc.Rectangle(&box);
    }
    const CPoint c((w / 3 + 40) / 2, (box.top + box.bottom) / 2);
    const int hx = w / 9, hy = box.Height() / 3;
    {
        SketchPen pen(&dc, PS_SOLID, RGB(0, 0, 0xFF));
        dc.Ellipse(c.x - hx, c.y - hy, c.x + hx, c.y + hy);
    }
    CPoint a(c.x, box.top), b(c.x, c.y - hy);
    CPoint label(top.CenterPoint().x, top.bottom + kLabelGap);
    DrawDistNote(&dc, a, b, label);
    a = CPoint(c.x, box.bottom);
    b = CPoint(c.x, c.y + hy);
    label = MarginLabel(*this, IDC_MEASURE_BOTTOM);
    DrawDistNote(&dc, a, b, label);
    a = CPoint(box.left, c.y);
    b = CPoint(c.x - hx, c.y);
    label = MarginLabel(*this, IDC_MEASURE_LEFT);
    DrawDistNote(&dc, a, b, label);
    a = CPoint(box.right, c.y);
    b = CPoint(c.x + hx, c.y);
    label = MarginLabel(*this, IDC_MEASURE_RIGHT);
    DrawDistNote(&dc, a, b, label);
}
