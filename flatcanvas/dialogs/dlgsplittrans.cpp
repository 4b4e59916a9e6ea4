// The split, transform, stretch and corner rounding dialogs (dlgsplittrans.h).
#include "dlgsplittrans.h"

#include "dimnote.h"
#include "dlgarcpara.h"
#include "realequal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace flatcanvas;

namespace {

// Radians in one degree: 30 * kDegree is about 0.5236.
constexpr double kDegree = 0.0174532925;

// An id the dialog does not have is passed over, so callers need not test for the control.
void Enable(CWnd& dlg, int id, BOOL on) {
    if (CWnd* item = dlg.GetDlgItem(id))
        item->EnableWindow(on);
}

// The 48 x 48 picture at x of the transform icon strip, in the middle of the item 4 pixels inside.
void DrawTransIcon(CDC* pDC, const CRect& item, int x) {
    CBitmap strip;
    if (!strip.LoadBitmap(BMP_TRANS2DICON))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC))
        return;
    // The previous bitmap is kept to be selected back at the end, because GDI does not delete a
    // bitmap that is still selected into a device context.
    CBitmap* old = memory.SelectObject(&strip);
    CRect inner = item;
    inner.DeflateRect(4, 4);
    const CPoint c = inner.CenterPoint();
    // Starting half an icon left of and above the centre puts the picture in the middle whatever
    // the button's size; x picks the picture and the row is always 0.
    pDC->BitBlt(c.x - TRANS2D_ICON_SIZE / 2, c.y - TRANS2D_ICON_SIZE / 2, TRANS2D_ICON_SIZE, TRANS2D_ICON_SIZE,
                &memory, x, 0, SRCCOPY);
    memory.SelectObject(old);
}

} // namespace

// ---- parallel split

IMPLEMENT_DYNAMIC(CDlgPalSplit, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgPalSplit, CDlgUnit)
ON_WM_PAINT()
ON_CONTROL_RANGE(BN_CLICKED, IDC_PALSPLIT_HORZ, IDC_PALSPLIT_ANGLED, &CDlgPalSplit::OnDirectionClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINPALSPLITANGLE, &CDlgPalSplit::OnDeltaposAngle)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgPalSplit::CDlgPalSplit(CWnd* pParent) : CDlgUnit(IDD_DLGPALSPLIT, pParent) {
    LoadDlgPara();
}

BOOL CDlgPalSplit::LoadDlgPara() {
    tagDLGPALSPLIT para;
    if (!ReadDlgParaRecord(IDD_DLGPALSPLIT, &para, GetDlgParaSize()))
        return FALSE;
    m_nDirection = para.nDirection;
    m_fAngle = para.fAngle;
    m_fWidth = para.fWidth;
    m_fGap = para.fGap;
    return TRUE;
}

void CDlgPalSplit::SaveDlgPara() {
    // Direction, angle, width and gap stand in the order of the record's fields, which the braces
    // fill by position.
    const tagDLGPALSPLIT para{m_nDirection, m_fAngle, m_fWidth, m_fGap};
    WriteDlgParaRecord(IDD_DLGPALSPLIT, &para, GetDlgParaSize());
}

void CDlgPalSplit::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PALSPLIT_GAP, m_editGap);
    DDX_Control(pDX, IDC_PALSPLIT_WIDTH, m_editWidth);
    DDX_Text(pDX, IDC_PALSPLIT_ANGLE, m_fAngle);
    DDX_TextMetric(pDX, IDC_PALSPLIT_WIDTH, m_fWidth);
    DDX_TextMetric(pDX, IDC_PALSPLIT_GAP, m_fGap);
}

BOOL CDlgPalSplit::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editWidth.CreateSpin();
    m_editGap.CreateSpin();
    m_btnVert.AutoLoad(IDC_PALSPLIT_VERT, this);
    m_btnAngled.AutoLoad(IDC_PALSPLIT_ANGLED, this);
    m_btnHorz.AutoLoad(IDC_PALSPLIT_HORZ, this);
    // Comes after the buttons are loaded, so the remembered direction shows as pressed and the
    // angle edit is enabled or not from the start.
    ApplyButtonStates();
    return TRUE;
}

void CDlgPalSplit::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

// Shows m_nDirection in the controls. The three button ids must be consecutive from
// IDC_PALSPLIT_HORZ, since the direction is the offset from it. BM_SETSTATE changes only the
// pressed look and sends no click, so OnDirectionClicked is not entered again.
void CDlgPalSplit::ApplyButtonStates() {
    for (int direction = 0; direction < 3; ++direction)
        if (CWnd* button = GetDlgItem(IDC_PALSPLIT_HORZ + direction))
            button->SendMessage(BM_SETSTATE, direction == m_nDirection, 0);
    Enable(*this, IDC_PALSPLIT_ANGLE, m_nDirection == 2);
    Enable(*this, IDC_SPINPALSPLITANGLE, m_nDirection == 2);
}

void CDlgPalSplit::OnDirectionClicked(UINT nID) {
    // The edits are read before anything changes, because UpdateData(FALSE) below rewrites them
    // all and would drop what was typed. If an entry is refused, the direction stays as it was.
    if (!UpdateData(TRUE))
        return;
    m_nDirection = (int)(nID - IDC_PALSPLIT_HORZ);
    // The first two directions set their own angle of 0 or 90. Direction 2 keeps the current one,
    // so after direction 1 the user starts from 90 and edits it.
    if (m_nDirection == 0)
        m_fAngle = 0;
    else if (m_nDirection == 1)
        m_fAngle = 90;
    UpdateData(FALSE);
    ApplyButtonStates();
}

void CDlgPalSplit::OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloatSpin(*this, pNMHDR, pResult, m_fAngle);
}

void CDlgPalSplit::OnPaint() {
    CPaintDC dc(this);
    const CRect ok = ControlRect(*this, IDOK);
    // The sketch takes about two thirds of the room left of the OK button: with ok.left at 310 the
    // box runs from 10 to 210.
    const CRect box(10, 10, 10 + (2 * ok.left - 20) / 3, ok.top);
    {
        SketchPen pen(&dc, PS_SOLID, RGB(0, 0, 0));
        // Bars 30 high start every 50 pixels, leaving gaps of 20, and a bar is drawn only when it
        // fits whole. For a box from 10 to 150 the tops are 10, 60 and 110; at 160 the loop ends.
        for (int top = box.top; box.bottom - top >= 30; top += 50)
            dc.Rectangle(box.left, top, box.right, top + 30);
    }
    // The width note stands at three quarters of the box and the gap note at its middle, so they
    // do not run into each other: for a right edge of 210, at 160 and 110. Their ends at 10, 40
    // and 60 are the edges of the first bar and the top of the second, so they must follow the
    // numbers in the loop above.
    const int x1 = (3 * box.right + 10) / 4;
    const int x2 = (box.right + 10) / 2;
    CPoint a(x1, 10), b(x1, 40), labelWidth = LabelPoint(*this, IDC_PALSPLIT_WIDTH);
    DrawDistNote(&dc, a, b, labelWidth);
    CPoint c(x2, 40), d(x2, 60), labelGap = LabelPoint(*this, IDC_PALSPLIT_GAP);
    DrawDistNote(&dc, c, d, labelGap);
}

// ---- ring split

IMPLEMENT_DYNAMIC(CDlgRingSplit, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgRingSplit, CDlgUnit)
ON_WM_PAINT()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgRingSplit::CDlgRingSplit(CWnd* pParent) : CDlgUnit(IDD_DLGRINGSPLIT, pParent) {
    LoadDlgPara();
}

BOOL CDlgRingSplit::LoadDlgPara() {
    tagDLGRINGSPLIT para;
    if (!ReadDlgParaRecord(IDD_DLGRINGSPLIT, &para, GetDlgParaSize()))
        return FALSE;
    m_bFlag = para.bFlag;
    m_fWidth = para.fWidth;
    m_fGap = para.fGap;
    m_fFirst = para.fFirst;
    return TRUE;
}

void CDlgRingSplit::SaveDlgPara() {
    const tagDLGRINGSPLIT para{m_bFlag, m_fWidth, m_fGap, m_fFirst};
    WriteDlgParaRecord(IDD_DLGRINGSPLIT, &para, GetDlgParaSize());
}

void CDlgRingSplit::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RINGSPLIT_FIRST, m_editFirst);
    DDX_Control(pDX, IDC_RINGSPLIT_GAP, m_editGap);
    DDX_Control(pDX, IDC_RINGSPLIT_WIDTH, m_editWidth);
    DDX_Check(pDX, IDC_RINGSPLIT_FLAG, m_bFlag);
    DDX_TextMetric(pDX, IDC_RINGSPLIT_WIDTH, m_fWidth);
    DDX_TextMetric(pDX, IDC_RINGSPLIT_GAP, m_fGap);
    DDX_TextMetric(pDX, IDC_RINGSPLIT_FIRST, m_fFirst);
}

BOOL CDlgRingSplit::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editFirst.CreateSpin();
    m_editWidth.CreateSpin();
    m_editGap.CreateSpin();
    return TRUE;
}

void CDlgRingSplit::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgRingSplit::OnPaint() {
    CPaintDC dc(this);
    // The sketch square from the window's corner stays above the OK button and left of the check
    // box, whichever is nearer.
    const int s = std::min(ControlRect(*this, IDOK).top, ControlRect(*this, IDC_RINGSPLIT_FLAG).left);
    CPoint c(s / 2, s / 2);
    {
        SketchPen pen(&dc, PS_SOLID, RGB(0, 0, 0));
        // The inner circle has a fixed radius of 30; the loop adds a ring of 20 and a gap of 10 in
        // turn.
        int r = 30;
        dc.Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
        // h is the room left outside the last circle. Below 21 no further ring fits, and below 31
        // the ring is drawn without the circle that ends its gap. For s = 200, h runs 70, 40, 10
        // and the radii are 30, 50, 60, 80 and 90. As h falls by 30 each time, the two breaks are
        // sure to end the loop.
        for (int h = s / 2 - 30;; h -= 30) {
            if (h < 21)
                break;
            r += 20;
            dc.Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
            if (h < 31)
                break;
            r += 10;
            dc.Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
        }
    }
    // The notes point at the fixed radii of the sketch and not at the values entered: 0 to 30
    // upwards for the first, 30 to 50 to the right for the width, 50 to 60 downwards for the gap.
    CPoint first(c.x, c.y - 30), labelFirst = LabelPoint(*this, IDC_RINGSPLIT_FIRST);
    DrawDistNote(&dc, c, first, labelFirst);
    CPoint w1(c.x + 30, c.y), w2(c.x + 50, c.y), labelWidth = LabelPoint(*this, IDC_RINGSPLIT_WIDTH);
    DrawDistNote(&dc, w1, w2, labelWidth);
    CPoint g1(c.x, c.y + 50), g2(c.x, c.y + 60), labelGap = LabelPoint(*this, IDC_RINGSPLIT_GAP);
    DrawDistNote(&dc, g1, g2, labelGap);
}

// ---- ray split

IMPLEMENT_DYNAMIC(CDlgRaySplit, CDialog)

BEGIN_MESSAGE_MAP(CDlgRaySplit, CDialog)
ON_WM_PAINT()
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINRAYSECTOR, &CDlgRaySplit::OnDeltaposSector)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINRAYGAP, &CDlgRaySplit::OnDeltaposGap)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINRAYSTART, &CDlgRaySplit::OnDeltaposStart)
END_MESSAGE_MAP()

CDlgRaySplit::CDlgRaySplit(CWnd* pParent) : CDialog(IDD_DLGRAYSPLIT, pParent) {
    LoadDlgPara();
}

BOOL CDlgRaySplit::LoadDlgPara() {
    tagDLGRAYSPLIT para;
    if (!ReadDlgParaRecord(IDD_DLGRAYSPLIT, &para, GetDlgParaSize()))
        return FALSE;
    m_fSector = para.fSector;
    m_fGap = para.fGap;
    m_fStart = para.fStart;
    return TRUE;
}

void CDlgRaySplit::SaveDlgPara() {
    const tagDLGRAYSPLIT para{m_fSector, m_fGap, m_fStart};
    WriteDlgParaRecord(IDD_DLGRAYSPLIT, &para, GetDlgParaSize());
}

void CDlgRaySplit::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // All three values are plain numbers rather than metric lengths, so this dialog derives from
    // CDialog and has no unit spin.
    DDX_Text(pDX, IDC_RAYSPLIT_SECTOR, m_fSector);
    DDX_Text(pDX, IDC_RAYSPLIT_GAP, m_fGap);
    DDX_Text(pDX, IDC_RAYSPLIT_START, m_fStart);
}

void CDlgRaySplit::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgRaySplit::OnDeltaposSector(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloatSpin(*this, pNMHDR, pResult, m_fSector);
}

void CDlgRaySplit::OnDeltaposGap(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloatSpin(*this, pNMHDR, pResult, m_fGap);
}

void CDlgRaySplit::OnDeltaposStart(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloatSpin(*this, pNMHDR, pResult, m_fStart);
}

void CDlgRaySplit::OnPaint() {
    CPaintDC dc(this);
    const int s = std::min(ControlRect(*this, IDOK).top, ControlRect(*this, IDC_RAYSPLIT_START).left);
    const CRect square(0, 0, s, s);
    CPoint c = square.CenterPoint();
    // The integer division matches the centre's rounding: for s = 201 both are 100.
    const double r = s / 2;
    {
        SketchPen pen(&dc, PS_SOLID, RGB(0, 0, 0));
        dc.Ellipse(&square);
        // Each n draws the two edges of one sector, 40 degrees apart, and steps of 60 leave 20
        // between sectors. The first pair is -30 and -70, the next -90 and -130, six pairs in all.
        // Client y grows downwards, so negative angles lie above the X axis.
        for (int n = -70; n >= -370; n -= 60)
            for (int angle : {n + 40, n}) {
                dc.MoveTo(c);
                dc.LineTo(WholeWithin<int>(c.x + r * cos(angle * kDegree), WHOLE_TRUNCATE, 0),
                          WholeWithin<int>(c.y + r * sin(angle * kDegree), WHOLE_TRUNCATE, 0));
            }
    }
    CPoint labelStart = LabelPoint(*this, IDC_RAYSPLIT_START);
    CPoint labelSector = LabelPoint(*this, IDC_RAYSPLIT_SECTOR);
    CPoint labelGap = LabelPoint(*this, IDC_RAYSPLIT_GAP);
    // The bounds are 0, 30, 70 and 90 degrees in radians, matching the rays drawn at -30, -70 and
    // -90, so a change to the loop above needs one here. The three radii differ to keep the arcs
    // apart: for s = 320 they are 40, 60 and 80.
    DrawAngleNote(&dc, c, 0, 0.523598775, s / 8, labelStart);
    DrawAngleNote(&dc, c, 0.523598775, 1.221730475, (s / 2) * 3 / 8, labelSector);
    DrawAngleNote(&dc, c, 1.221730475, 1.570796325, s / 4, labelGap);
}

// ---- 2D transform

IMPLEMENT_DYNAMIC(CDlgTrans2D, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgTrans2D, CDlgUnit)
ON_CONTROL_RANGE(BN_CLICKED, IDC_TRANS_ROTATE, IDC_TRANS_SKEWY, &CDlgTrans2D::OnKindClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINTRANSANGLE, &CDlgTrans2D::OnDeltaposAngle)
ON_WM_DRAWITEM()
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgTrans2D::CDlgTrans2D(CWnd* pParent) : CDlgUnit(IDD_DLGTRANS2D, pParent) {
    LoadDlgPara();
}

BOOL CDlgTrans2D::LoadDlgPara() {
    tagDLGTRANS2D para;
    if (!ReadDlgParaRecord(IDD_DLGTRANS2D, &para, GetDlgParaSize()))
        return FALSE;
    m_nKind = para.nKind;
    m_fAngle = para.fAngle;
    m_fX = para.fX;
    m_fY = para.fY;
    return TRUE;
}

void CDlgTrans2D::SaveDlgPara() {
    const tagDLGTRANS2D para{m_nKind, m_fAngle, m_fX, m_fY};
    WriteDlgParaRecord(IDD_DLGTRANS2D, &para, GetDlgParaSize());
}

void CDlgTrans2D::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRANS_Y, m_editY);
    DDX_Control(pDX, IDC_TRANS_X, m_editX);
    DDX_Text(pDX, IDC_TRANS_ANGLE, m_fAngle);
    DDX_TextMetric(pDX, IDC_TRANS_X, m_fX);
    DDX_TextMetric(pDX, IDC_TRANS_Y, m_fY);
}

BOOL CDlgTrans2D::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editY.CreateSpin();
    m_editX.CreateSpin();
    return TRUE;
}

void CDlgTrans2D::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgTrans2D::OnKindClicked(UINT nID) {
    // The kind is the offset in the id range, so the picture buttons need consecutive ids in the
    // order of the kinds. The edits are not read or rewritten here, so half-typed text stays.
    m_nKind = (int)(nID - IDC_TRANS_ROTATE);
    // The whole dialog is redrawn because both the old and the new picture button have to change
    // their frame.
    Invalidate();
}

void CDlgTrans2D::OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloatSpin(*this, pNMHDR, pResult, m_fAngle);
}

void CDlgTrans2D::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl >= IDC_TRANS_ROTATE && nIDCtl <= IDC_TRANS_SKEWY) {
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        const CRect item = lpDrawItemStruct->rcItem;
        const int kind = nIDCtl - IDC_TRANS_ROTATE;
        DrawPictureFocus(pDC, item, lpDrawItemStruct->itemState);
        // Only the button of the current kind gets the frame of a chosen one. The kind also finds
        // its picture in the strip: kind 2 starts at x = 96.
        DrawPictureFrame(pDC, item, kind == m_nKind);
        DrawTransIcon(pDC, item, kind * TRANS2D_ICON_SIZE);
    }
    CDlgUnit::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// ---- stretch

namespace {

// A size from its percentage of the initial size; an axis of no initial size keeps its size.
void SizeFromPercent(float init, float percent, float& size) {
    // For an initial size of 50, 150 percent gives 75.
    if (!IsExactZero(init))
        size = init * percent * 0.01f;
}

// A percentage from a size; an axis of no initial size stays at 100 percent.
float PercentFromSize(float init, float size) {
    // The test also keeps the division from running on zero. For an initial size of 50, a size of
    // 75 gives 150 percent.
    return !IsExactZero(init) ? size * 100 / init : 100.0f;
}

// Replaces zero, negative values and NaN by 1; the negated comparison is what catches NaN. A
// fraction such as 0.5 is above 0 and stays.
void AtLeastOne(float& percent) {
    if (!(percent > 0))
        percent = 1;
}

// The text of an edit when it is a whole number; false for anything else (a half-typed value).
bool EditNumber(CWnd& dlg, int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    const char* begin = text;
    char* end = nullptr;
    // Here a number is complete when strtod uses all the text but trailing spaces: "12.5" and "12
    // " pass, while an empty edit, "-" and "12x" do not. This keeps UpdateData from complaining
    // while the user is still typing.
    strtod(begin, &end);
    if (end == begin)
        return false;
    while (*end == ' ')
        ++end;
    return *end == 0;
}

} // namespace

// On each axis the percentage and the size describe the same stretch of an initial size, so an
// edit of one sets the other, and with m_bProp both axes share one percentage. m_bShowing is set
// while the dialog itself writes or closes its edits, so that the change and focus handlers act
// only on the user's input.
IMPLEMENT_DYNAMIC(CDlgStretchPara, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgStretchPara, CDlgUnit)
ON_WM_DRAWITEM()
ON_BN_CLICKED(IDC_STRETCH_XON, &CDlgStretchPara::OnXOnClicked)
ON_BN_CLICKED(IDC_STRETCH_YON, &CDlgStretchPara::OnYOnClicked)
ON_BN_CLICKED(IDC_STRETCH_PROP, &CDlgStretchPara::OnPropClicked)
ON_BN_CLICKED(IDC_STRETCH_BYSIZE, &CDlgStretchPara::OnBySizeClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINSTRETCHX, &CDlgStretchPara::OnDeltaposX)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINSTRETCHY, &CDlgStretchPara::OnDeltaposY)
ON_EN_KILLFOCUS(IDC_STRETCH_XPERCENT, &CDlgStretchPara::OnXPercentKillFocus)
ON_EN_CHANGE(IDC_STRETCH_XPERCENT, &CDlgStretchPara::OnXPercentChange)
ON_EN_KILLFOCUS(IDC_STRETCH_YPERCENT, &CDlgStretchPara::OnYPercentKillFocus)
ON_EN_CHANGE(IDC_STRETCH_YPERCENT, &CDlgStretchPara::OnYPercentChange)
ON_EN_KILLFOCUS(IDC_STRETCH_WIDTH, &CDlgStretchPara::OnWidthKillFocus)
ON_EN_KILLFOCUS(IDC_STRETCH_HEIGHT, &CDlgStretchPara::OnHeightKillFocus)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgStretchPara::CDlgStretchPara(CWnd* pParent) : CDlgUnit(IDD_DLGSTRETCHPARA, pParent) {
    LoadDlgPara();
}

BOOL CDlgStretchPara::LoadDlgPara() {
    tagDLGSTRETCHPARA para;
    if (!ReadDlgParaRecord(IDD_DLGSTRETCHPARA, &para, GetDlgParaSize()))
        return FALSE;
    m_fXPercent = para.fXPercent;
    m_fYPercent = para.fYPercent;
    m_fWidth = para.fWidth;
    m_fHeight = para.fHeight;
    m_bBySize = para.bBySize;
    m_bXOn = para.bXOn;
    m_bYOn = para.bYOn;
    m_bProp = para.bProp;
    return TRUE;
}

void CDlgStretchPara::SaveDlgPara() {
    // m_fX and m_fY are exchanged with the edits but are not part of the record, so they are not
    // remembered between uses.
    const tagDLGSTRETCHPARA para{m_fXPercent, m_fYPercent, m_fWidth, m_fHeight,
                                 m_bBySize,   m_bXOn,      m_bYOn,   m_bProp};
    WriteDlgParaRecord(IDD_DLGSTRETCHPARA, &para, GetDlgParaSize());
}

void CDlgStretchPara::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STRETCH_HEIGHT, m_editHeight);
    DDX_Control(pDX, IDC_STRETCH_WIDTH, m_editWidth);
    DDX_Control(pDX, IDC_TRANS_Y, m_editY);
    DDX_Control(pDX, IDC_TRANS_X, m_editX);
    DDX_Text(pDX, IDC_STRETCH_XPERCENT, m_fXPercent);
    DDX_Text(pDX, IDC_STRETCH_YPERCENT, m_fYPercent);
    DDX_TextMetric(pDX, IDC_STRETCH_WIDTH, m_fWidth);
    DDX_TextMetric(pDX, IDC_STRETCH_HEIGHT, m_fHeight);
    // Only the by-size choice is exchanged with a check box. The two axis switches and m_bProp are
    // drawn as pictures by OnDrawItem and changed by their click handlers.
    DDX_Check(pDX, IDC_STRETCH_BYSIZE, m_bBySize);
    DDX_TextMetric(pDX, IDC_TRANS_X, m_fX);
    DDX_TextMetric(pDX, IDC_TRANS_Y, m_fY);
}

BOOL CDlgStretchPara::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editWidth.CreateSpin();
    m_editHeight.CreateSpin();
    m_editY.CreateSpin();
    m_editX.CreateSpin();
    ApplyEnabling();
    // The edit handlers do nothing while this is set, so it is cleared last, when the edits are
    // filled and enabled.
    m_bShowing = false;
    return TRUE;
}

void CDlgStretchPara::OnOK() {
    // Keeps a focus change during the exchange from starting another exchange through the edit
    // handlers. It is cleared afterwards in both cases, so the handlers work again if the entry
    // was refused.
    m_bShowing = true;
    if (EndOkExchange(*this))
        SaveDlgPara();
    m_bShowing = false;
}

void CDlgStretchPara::Show() {
    // Writing an edit's text sends EN_CHANGE, which would lead back here through the percent
    // handlers. The earlier value is put back rather than false, so a call made while the flag is
    // already set does not clear it too soon.
    const bool was = m_bShowing;
    m_bShowing = true;
    UpdateData(FALSE);
    m_bShowing = was;
}

// An edit is open only if its axis is on and its way of entry is the chosen one: sizes when
// m_bBySize is set, percentages with their spins when it is not.
void CDlgStretchPara::ApplyEnabling() {
    Enable(*this, IDC_STRETCH_WIDTH, m_bBySize && m_bXOn);
    Enable(*this, IDC_STRETCH_HEIGHT, m_bBySize && m_bYOn);
    Enable(*this, IDC_STRETCH_XPERCENT, !m_bBySize && m_bXOn);
    Enable(*this, IDC_SPINSTRETCHX, !m_bBySize && m_bXOn);
    Enable(*this, IDC_STRETCH_YPERCENT, !m_bBySize && m_bYOn);
    Enable(*this, IDC_SPINSTRETCHY, !m_bBySize && m_bYOn);
}

void CDlgStretchPara::RedrawButton(int id) {
    // The pictures are drawn from the members, so a changed flag is not visible until the button
    // is invalidated and OnDrawItem runs.
    if (CWnd* button = GetDlgItem(id))
        button->Invalidate();
}

void CDlgStretchPara::OnBySizeClicked() {
    m_bBySize = !m_bBySize;
    ApplyEnabling();
}

void CDlgStretchPara::OnXOnClicked() {
    // While the axes are tied both must stay on, so the click is ignored. Otherwise the edits are
    // read first, because Show rewrites them all from the members.
    if (m_bProp || !UpdateData(TRUE))
        return;
    m_bXOn = !m_bXOn;
    // An axis switched off goes back to 100 percent and its initial size, so it takes no part in
    // the stretch; switching it on again starts from there.
    if (!m_bXOn) {
        m_fXPercent = 100;
        m_fWidth = m_fInitWidth;
    }
    Show();
    ApplyEnabling();
    RedrawButton(IDC_STRETCH_XON);
}

void CDlgStretchPara::OnYOnClicked() {
    if (m_bProp || !UpdateData(TRUE))
        return;
    m_bYOn = !m_bYOn;
    if (!m_bYOn) {
        m_fYPercent = 100;
        m_fHeight = m_fInitHeight;
    }
    Show();
    ApplyEnabling();
    RedrawButton(IDC_STRETCH_YON);
}

void CDlgStretchPara::OnPropClicked() {
    if (!UpdateData(TRUE))
        return;
    m_bProp = !m_bProp;
    // Both axes are switched on whether the tie is being set or released, and the values are
    // brought to one percentage in both cases.
    m_bXOn = m_bYOn = 1;
    if (m_bBySize) {
        // By size, the width leads: for an initial 50 x 20 and a width of 75 the ratio is 1.5, the
        // height becomes 30 and both percentages 150. With no initial width there is no ratio, so
        // the percentages go to 100 and the sizes stay.
        if (!IsExactZero(m_fInitWidth)) {
            const float ratio = m_fWidth / m_fInitWidth;
            SizeFromPercent(m_fInitHeight, ratio * 100, m_fHeight);
            m_fXPercent = m_fYPercent = ratio * 100;
        } else {
            m_fXPercent = m_fYPercent = 100;
        }
    } else {
        // By percentage, X leads and the value entered for Y is replaced.
        m_fYPercent = m_fXPercent;
        SizeFromPercent(m_fInitWidth, m_fXPercent, m_fWidth);
        SizeFromPercent(m_fInitHeight, m_fXPercent, m_fHeight);
    }
    Show();
    ApplyEnabling();
    for (int id : {IDC_STRETCH_XON, IDC_STRETCH_YON, IDC_STRETCH_PROP})
        RedrawButton(id);
}

// Carries a new X percentage over to the width and, when the axes are tied, to the Y percentage
// and the height. It changes members only, so callers use Show afterwards.
void CDlgStretchPara::FollowXPercent() {
    SizeFromPercent(m_fInitWidth, m_fXPercent, m_fWidth);
    if (m_bProp) {
        m_fYPercent = m_fXPercent;
        SizeFromPercent(m_fInitHeight, m_fXPercent, m_fHeight);
    }
}

// The mirror of FollowXPercent: here Y leads and X follows when the axes are tied.
void CDlgStretchPara::FollowYPercent() {
    SizeFromPercent(m_fInitHeight, m_fYPercent, m_fHeight);
    if (m_bProp) {
        m_fXPercent = m_fYPercent;
        SizeFromPercent(m_fInitWidth, m_fYPercent, m_fWidth);
    }
}

void CDlgStretchPara::OnDeltaposX(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    // The up-down control reports its step in iDelta with the opposite sign to the wanted change:
    // a step of -1 takes 100 to 101. Stepping down from 1 reaches 0, which AtLeastOne turns back
    // into 1.
    m_fXPercent -= (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    AtLeastOne(m_fXPercent);
    FollowXPercent();
    Show();
}

void CDlgStretchPara::OnDeltaposY(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    m_fYPercent -= (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    AtLeastOne(m_fYPercent);
    FollowYPercent();
    Show();
}

void CDlgStretchPara::OnXPercentKillFocus() {
    // The flag is tested before UpdateData, so losing the focus while the dialog closes or
    // rewrites its edits starts no second exchange.
    if (m_bShowing || !UpdateData(TRUE))
        return;
    AtLeastOne(m_fXPercent);
    FollowXPercent();
    Show();
}

void CDlgStretchPara::OnXPercentChange() {
    // Only a complete number is taken while typing; the rest waits for the focus loss.
    if (m_bShowing || !EditNumber(*this, IDC_STRETCH_XPERCENT) || !UpdateData(TRUE))
        return;
    // The lower bound applies while typing too, so a 0 typed for X turns into 1 at once.
    AtLeastOne(m_fXPercent);
    FollowXPercent();
    Show();
}

void CDlgStretchPara::OnYPercentKillFocus() {
    if (m_bShowing || !UpdateData(TRUE))
        return;
    AtLeastOne(m_fYPercent);
    FollowYPercent();
    Show();
}

void CDlgStretchPara::OnYPercentChange() {
    // As for X, without the lower bound: 0 stays until the edit loses the focus.
    if (m_bShowing || !EditNumber(*this, IDC_STRETCH_YPERCENT) || !UpdateData(TRUE))
        return;
    FollowYPercent();
    Show();
}

void CDlgStretchPara::SizeLostFocus(int editId, bool xAxis) {
    if (m_bShowing || !UpdateData(TRUE))
        return;
    // Show replaces the text of the edits and with it the selection, so the selection is taken
    // here and put back at the end.
    CEdit* edit = static_cast<CEdit*>(GetDlgItem(editId));
    int start = 0, end = 0;
    if (edit)
        edit->GetSel(start, end);
    // References to the members of the edited axis and of the other one let the same steps serve
    // both, and writing to them changes the dialog's values directly.
    float& size = xAxis ? m_fWidth : m_fHeight;
    float& percent = xAxis ? m_fXPercent : m_fYPercent;
    float& otherPercent = xAxis ? m_fYPercent : m_fXPercent;
    float& otherSize = xAxis ? m_fHeight : m_fWidth;
    const float init = xAxis ? m_fInitWidth : m_fInitHeight;
    const float otherInit = xAxis ? m_fInitHeight : m_fInitWidth;
    // A size of zero or less becomes 0.1, so that with a positive initial size the percentage
    // worked out from it stays above 0.
    if (size < 0.00001f)
        size = 0.1f;
    percent = PercentFromSize(init, size);
    if (!m_bProp)
        return; // the edits keep their text
    // The other axis takes the same percentage: for an initial 50 x 20, a width of 75 gives 150
    // percent and a height of 30. An axis with no initial size keeps its size.
    otherPercent = percent;
    SizeFromPercent(otherInit, percent, otherSize);
    Show();
    if (edit)
        edit->SetSel(start, end);
}

void CDlgStretchPara::OnWidthKillFocus() {
    SizeLostFocus(IDC_STRETCH_WIDTH, true);
}

void CDlgStretchPara::OnHeightKillFocus() {
    SizeLostFocus(IDC_STRETCH_HEIGHT, false);
}

void CDlgStretchPara::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // Ties each picture button to its flag and to its place in the strip. With pictures 48 wide,
    // 192, 144 and 240 are numbers 4, 3 and 5 counted from 0, in the same strip that CDlgTrans2D
    // draws from.
    const struct {
        int id;
        int on;
        int x;
    } buttons[] = {{IDC_STRETCH_XON, m_bXOn, 192}, {IDC_STRETCH_YON, m_bYOn, 144}, {IDC_STRETCH_PROP, m_bProp, 240}};
    for (const auto& b : buttons)
        if (b.id == nIDCtl) {
            CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
            const CRect item = lpDrawItemStruct->rcItem;
            DrawPictureFrame(pDC, item, b.on);
            DrawTransIcon(pDC, item, b.x);
        }
    // Runs for every item, the three buttons above included, so the base class can draw the
    // owner-drawn controls it handles.
    CDlgUnit::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// ---- corner rounding

namespace {

// Keeps the percentage above 0 and at most 100. Stepping down from 1 gives 0, which becomes 0.1;
// NaN also fails the first test and becomes 0.1.
void PercentBounds(float& percent) {
    if (!(percent > 0))
        percent = 0.1f;
    else if (percent >= 100)
        percent = 100;
}

} // namespace

// m_nMethod says which of the three values describes the rounding: 0 the radius, 1 the distance, 2
// the percentage. Only the edit of that value is enabled, yet all three are kept in the record, so
// changing the method does not lose the others.
IMPLEMENT_DYNAMIC(CDlgRoundAngle, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgRoundAngle, CDlgUnit)
ON_WM_PAINT()
ON_CONTROL_RANGE(BN_CLICKED, IDC_ROUND_METHOD, IDC_ROUND_METHOD2, &CDlgRoundAngle::OnMethodClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINROUNDPERCENT, &CDlgRoundAngle::OnDeltaposPercent)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgRoundAngle::CDlgRoundAngle(CWnd* pParent) : CDlgUnit(IDD_DLGROUNDANGLE, pParent) {
    LoadDlgPara();
}

BOOL CDlgRoundAngle::LoadDlgPara() {
    tagDLGROUNDANGLE para;
    if (!ReadDlgParaRecord(IDD_DLGROUNDANGLE, &para, GetDlgParaSize()))
        return FALSE;
    m_fRadius = para.fRadius;
    m_fDistance = para.fDistance;
    m_fPercent = para.fPercent;
    m_nMethod = para.nMethod;
    return TRUE;
}

void CDlgRoundAngle::SaveDlgPara() {
    const tagDLGROUNDANGLE para{m_fRadius, m_fDistance, m_fPercent, m_nMethod};
    WriteDlgParaRecord(IDD_DLGROUNDANGLE, &para, GetDlgParaSize());
}

void CDlgRoundAngle::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ROUND_DISTANCE, m_editDistance);
    DDX_Control(pDX, IDC_ROUND_RADIUS, m_editRadius);
    DDX_TextMetric(pDX, IDC_ROUND_RADIUS, m_fRadius);
    DDX_TextMetric(pDX, IDC_ROUND_DISTANCE, m_fDistance);
    DDX_Text(pDX, IDC_ROUND_PERCENT, m_fPercent);
    // The method is the index within the radio group that starts at IDC_ROUND_METHOD, so the order
    // of the buttons has to agree with the tests in ApplyEnabling and OnPaint.
    DDX_Radio(pDX, IDC_ROUND_METHOD, m_nMethod);
}

BOOL CDlgRoundAngle::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editDistance.CreateSpin();
    m_editRadius.CreateSpin();
    ApplyEnabling();
    return TRUE;
}

void CDlgRoundAngle::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgRoundAngle::ApplyEnabling() {
    Enable(*this, IDC_ROUND_RADIUS, m_nMethod == 0);
    Enable(*this, IDC_ROUND_DISTANCE, m_nMethod == 1);
    Enable(*this, IDC_ROUND_PERCENT, m_nMethod == 2);
}

void CDlgRoundAngle::OnMethodClicked(UINT) {
    // The clicked id is not needed, because the exchange reads the new method from the radio
    // group. It must come before ApplyEnabling, which would otherwise enable the edit of the old
    // method.
    if (!UpdateData(TRUE))
        return;
    ApplyEnabling();
    // The sketch shows a different note for each method, so it has to be painted again.
    Invalidate();
}

void CDlgRoundAngle::OnDeltaposPercent(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloatSpin(*this, pNMHDR, pResult, m_fPercent, &PercentBounds);
}

void CDlgRoundAngle::OnPaint() {
    CPaintDC dc(this);
    // The square takes two thirds of the room left of the method button: with its left edge at 150
    // the side is 100.
    const int side = 2 * ControlRect(*this, IDC_ROUND_METHOD1).left / 3;
    const CRect square(10, 10, 10 + side, 10 + side);
    {
        SketchPen pen(&dc, PS_SOLID, RGB(192, 192, 192));
        dc.MoveTo(square.left, square.top);
        dc.LineTo(square.right, square.top);
        dc.LineTo(square.right, square.bottom);
    }
    const int b = side / 2;
    // The centre of the square is also the centre of the arc drawn below, and b is the arc's
    // radius.
    CPoint m(square.right - b, square.top + b);
    {
        SketchPen pen(&dc, PS_SOLID, RGB(255, 0, 0));
        // GDI draws arcs counter-clockwise by default, so going from the middle of the right side
        // to the middle of the top gives just the quarter at the upper right corner. Swapping the
        // two points would draw the other three quarters.
        dc.Arc(&square, CPoint(square.right, square.top + b), CPoint(square.right - b, square.top));
    }
    // Method 0 marks the radius from the centre straight up to the arc, and method 1 the distance
    // between arc and corner. Method 2 has no note.
    if (m_nMethod == 0) {
        CPoint top(square.right - b, square.top), label = LabelPoint(*this, IDC_ROUND_METHOD);
        DrawDistNote(&dc, m, top, label);
    } else if (m_nMethod == 1) {
        // The point of the arc at 45 degrees, nearest the corner. For a side of 100, b is 50 and
        // the centre (60, 60); the offset of 35.36 gives (95, 24) after truncation, and the note
        // runs from there to the corner at (110, 10).
        CPoint middle(WholeWithin<int>(m.x + b * sqrt(2.0) / 2, WHOLE_TRUNCATE, 0),
                      WholeWithin<int>(m.y - b * sqrt(2.0) / 2, WHOLE_TRUNCATE, 0));
        CPoint corner(square.right, square.top), label = LabelPoint(*this, IDC_ROUND_METHOD1);
        DrawDistNote(&dc, middle, corner, label);
    }
}
