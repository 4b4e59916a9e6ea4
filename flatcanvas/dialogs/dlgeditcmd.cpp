// The edit command dialogs (dlgeditcmd.h).
#include "dlgeditcmd.h"
#include "stepword.h"
#include "wholesteps.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace flatcanvas;

namespace {

void Enable(CWnd& dlg, int id, BOOL on) {
    if (CWnd* item = dlg.GetDlgItem(id))
        item->EnableWindow(on);
}

// A group of picture buttons: the button of the current choice pressed, the others raised.
void ShowChoice(CWnd& dlg, const int* ids, int count, int current) {
    // BM_SETSTATE changes the pressed look without sending BN_CLICKED, so calling this from a
    // click handler does not call that handler again. A current value outside 0 to count - 1
    // leaves the whole group raised.
    for (int i = 0; i < count; ++i)
        if (CWnd* button = dlg.GetDlgItem(ids[i]))
            button->SendMessage(BM_SETSTATE, i == current, 0);
}

// The position in these tables is the value kept in the members and records, so reordering the ids
// would change the meaning of stored choices.
constexpr int kOffsetModes[4] = {IDC_OFFSET_MODE0, IDC_OFFSET_MODE1, IDC_OFFSET_MODE2, IDC_OFFSET_MODE3};
constexpr int kOffsetStyles[2] = {IDC_OFFSET_STYLE0, IDC_OFFSET_STYLE1};
constexpr int kTextSplitModes[3] = {IDC_TEXTSPLIT_MODE0, IDC_TEXTSPLIT_MODE1, IDC_TEXTSPLIT_MODE2};

} // namespace

// ---- precision

IMPLEMENT_DYNAMIC(CDlgPrecision, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgPrecision, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgPrecision::CDlgPrecision(CWnd* pParent) : CDlgUnit(IDD_DLGPRECISION, pParent) {
    // Loading in the constructor gives the opener the stored values before DoModal, and lets it
    // replace them.
    LoadDlgPara();
}

BOOL CDlgPrecision::LoadDlgPara() {
    tagDLGPRECISION para;
    // When the record cannot be read, the function returns before touching the member, which keeps
    // the value it had.
    if (!ReadDlgParaRecord(IDD_DLGPRECISION, &para, GetDlgParaSize()))
        return FALSE;
    m_fPrecision = para.fPrecision;
    return TRUE;
}

void CDlgPrecision::SaveDlgPara() {
    const tagDLGPRECISION para{m_fPrecision};
    WriteDlgParaRecord(IDD_DLGPRECISION, &para, GetDlgParaSize());
}

void CDlgPrecision::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRECISION, m_editPrecision);
    DDX_TextMetric(pDX, IDC_PRECISION, m_fPrecision);
}

BOOL CDlgPrecision::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    // The base call has to come first: the initial exchange attaches m_editPrecision to its
    // control, and the spin is made for that edit.
    m_editPrecision.CreateSpin();
    return TRUE;
}

void CDlgPrecision::OnOK() {
    // The record is written only after EndOkExchange reports success, so an OK that it refuses
    // leaves the earlier record in place.
    if (EndOkExchange(*this))
        SaveDlgPara();
}

// ---- move by distance

IMPLEMENT_DYNAMIC(CDlgMoveDist, CDlgPointPos)

CDlgMoveDist::CDlgMoveDist(CWnd* pParent) : CDlgPointPos(IDD_DLGMOVEDIST, pParent) {
    // The base class gets this dialog's template id, while the call here runs this class's own
    // LoadDlgPara and so reads the move record.
    LoadDlgPara();
}

BOOL CDlgMoveDist::LoadDlgPara() {
    tagDLGMOVEDIST para;
    if (!ReadDlgParaRecord(IDD_DLGMOVEDIST, &para, GetDlgParaSize()))
        return FALSE;
    m_fX = para.fX;
    m_fY = para.fY;
    m_bRelative = para.bRelative;
    return TRUE;
}

void CDlgMoveDist::SaveDlgPara() {
    const tagDLGMOVEDIST para{m_fX, m_fY, m_bRelative};
    WriteDlgParaRecord(IDD_DLGMOVEDIST, &para, GetDlgParaSize());
}

void CDlgMoveDist::DoDataExchange(CDataExchange* pDX) {
    CDlgPointPos::DoDataExchange(pDX);
    // The base exchange comes first and this class adds just the relative box to it.
    DDX_Check(pDX, IDC_MOVEDIST_RELATIVE, m_bRelative);
}

void CDlgMoveDist::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

// ---- multiple copy

int CopiesBetween(tagHELD from, tagHELD to, tagHELD selFrom, tagHELD selTo, tagHELD gap) {
    // The pitch from one copy to the next. n copies have n - 1 gaps between them, so they fit
    // while n x size + (n - 1) x gap <= space, which gives n <= (space + gap) / (size + gap). With
    // a space of 100, a size of 30 and a gap of 5 that is 105 / 35 = 3, and 3 x 30 + 2 x 5 fills
    // the 100 exactly.
    const double step = (selTo.dValue - selFrom.dValue) + gap.dValue;
    // A negative gap as large as the selection, such as -60 for a width of 60, leaves no pitch to
    // divide by, so the answer is the one original. Written as a negation, the test also catches a
    // NaN.
    if (!(step > 0))
        return 1;
    // (space + gap) / (size + gap) as whole steps between the edges (wholesteps.h), never on their binary
    // sums alone: 300 mm of copies of 59.92 mm with a gap typed as 0.1 holds 5 of them, where 300 + 0.1f is
    // 300.1000000015 in a double; a span between two coordinates a metre from the origin (1240.45 to
    // 1300.37) has no digits to spare either; and a selection moved by a float (its left edge 1.1f, its
    // right edge 1.1f + 59.92) is as wide as it was drawn.
    const double copies = WholeSteps({{from, to}, {0, gap}}, {{selFrom, selTo}, {0, gap}});
    // A space that runs backwards by more than the gap gives a negative quotient and holds no
    // copy; a NaN ends here too, before the conversion to int.
    if (!(copies >= 0))
        return 0;
    // Truncating leaves out a copy that would fit only in part: a space of 80 with a size of 30
    // and a gap of 5 gives 85 / 35 = 2.43, thus 2.
    return WholeWithin<int>(copies, WHOLE_TRUNCATE, 0); // more than an int counts: as many as it holds
}

int CopiesToFill(tagHELD length, tagHELD size, tagHELD gap) {
    // Both spans start at 0, so the lengths themselves serve as the far edges: a length of 100, a
    // size of 30 and a gap of 5 give 3, as above.
    return CopiesBetween(0, length, 0, size, gap);
}

IMPLEMENT_DYNAMIC(CDlgMultiCopy, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgMultiCopy, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINMULTICOPYX, &CDlgMultiCopy::OnDeltaposCountX)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINMULTICOPYY, &CDlgMultiCopy::OnDeltaposCountY)
ON_BN_CLICKED(IDC_MULTICOPY_FILLX, &CDlgMultiCopy::OnFillX)
ON_BN_CLICKED(IDC_MULTICOPY_FILLY, &CDlgMultiCopy::OnFillY)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgMultiCopy::CDlgMultiCopy(CWnd* pParent) : CDlgUnit(IDD_DLGMULTICOPY, pParent) {
    LoadDlgPara();
}

// The fill flags are stored but never brought back: the dialog opens with both boxes clear.
BOOL CDlgMultiCopy::LoadDlgPara() {
    tagDLGMULTICOPY para;
    const BOOL loaded = ReadDlgParaRecord(IDD_DLGMULTICOPY, &para, GetDlgParaSize());
    if (loaded) {
        m_fGapX = para.fGapX;
        m_nCountX = para.nCountX;
        m_fGapY = para.fGapY;
        m_nCountY = para.nCountY;
        m_nChoice = para.nChoice;
    }
    // Cleared whether or not the record was read. OnInitDialog does not disable the count edits,
    // so a box that came back ticked would stand beside a count that can still be typed over.
    m_bFillX = 0;
    m_bFillY = 0;
    return loaded;
}

void CDlgMultiCopy::SaveDlgPara() {
    // The record holds gap, count and fill flag for X, then the same three for Y, then the choice.
    // The initialisers follow that order by position, and the neighbouring integers could be
    // swapped without a compile error.
    const tagDLGMULTICOPY para{m_fGapX, m_nCountX, m_bFillX, m_fGapY, m_nCountY, m_bFillY, m_nChoice};
    WriteDlgParaRecord(IDD_DLGMULTICOPY, &para, GetDlgParaSize());
}

void CDlgMultiCopy::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MULTICOPY_GAPY, m_editGapY);
    DDX_Control(pDX, IDC_MULTICOPY_GAPX, m_editGapX);
    DDX_TextMetric(pDX, IDC_MULTICOPY_GAPX, m_fGapX);
    DDX_Text(pDX, IDC_MULTICOPY_COUNTX, m_nCountX);
    DDX_Check(pDX, IDC_MULTICOPY_FILLX, m_bFillX);
    DDX_TextMetric(pDX, IDC_MULTICOPY_GAPY, m_fGapY);
    DDX_Text(pDX, IDC_MULTICOPY_COUNTY, m_nCountY);
    DDX_Check(pDX, IDC_MULTICOPY_FILLY, m_bFillY);
    // DDX_Radio stores the index of the checked button within its group, counted from 0, or -1
    // when none is checked.
    DDX_Radio(pDX, IDC_MULTICOPY_CHOICE, m_nChoice);
}

BOOL CDlgMultiCopy::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editGapY.CreateSpin();
    m_editGapX.CreateSpin();
    return TRUE;
}

void CDlgMultiCopy::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

namespace {
// The copies spins: a count of 0 counts as 1, and a step that lands on 0 gives 1.
void StepCopies(CDialog& dlg, NMHDR* pNMHDR, LRESULT* pResult, int& count) {
    *pResult = 0;
    // The typed texts are taken first, as the UpdateData(FALSE) at the end rewrites the edits and
    // would otherwise discard what was typed in the other fields. A text that is refused stops the
    // step.
    if (!dlg.UpdateData(TRUE))
        return;
    // Done before the step, so that a typed 0 stepped up by one gives 2, the same as a typed 1.
    if (count == 0)
        count = 1;
    count = SpinWithin(count, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    if (count == 0)
        count = 1;
    dlg.UpdateData(FALSE);
}
} // namespace

void CDlgMultiCopy::OnDeltaposCountX(NMHDR* pNMHDR, LRESULT* pResult) {
    StepCopies(*this, pNMHDR, pResult, m_nCountX);
}

void CDlgMultiCopy::OnDeltaposCountY(NMHDR* pNMHDR, LRESULT* pResult) {
    StepCopies(*this, pNMHDR, pResult, m_nCountY);
}

// Handles both ticking and clearing the box. The exchange brings in the new state of the box
// together with the gap the count depends on, then the count controls are locked or released, and
// the last exchange shows the result.
void CDlgMultiCopy::OnFillX() {
    if (!UpdateData(TRUE))
        return;
    Enable(*this, IDC_MULTICOPY_COUNTX, !m_bFillX);
    Enable(*this, IDC_SPINMULTICOPYX, !m_bFillX);
    // The page is the space and the selection is the size: a page from 0 to 300, a selection from
    // 20 to 80 and a gap of 10 give 310 / 70 = 4.43, thus 4 copies. Clearing the box keeps the
    // last count as a starting point for typing.
    if (m_bFillX)
        m_nCountX =
            CopiesBetween(m_rectPage.left, m_rectPage.right, m_rectSelect.left, m_rectSelect.right, m_fGapX);
    UpdateData(FALSE);
}

// The vertical twin of OnFillX. It takes top as the smaller coordinate: with rectangles stored the
// other way round, a selection height of -60 and a gap of 10 would give a pitch of -50, and
// CopiesBetween would answer 1.
void CDlgMultiCopy::OnFillY() {
    if (!UpdateData(TRUE))
        return;
    Enable(*this, IDC_MULTICOPY_COUNTY, !m_bFillY);
    Enable(*this, IDC_SPINMULTICOPYY, !m_bFillY);
    if (m_bFillY)
        m_nCountY =
            CopiesBetween(m_rectPage.top, m_rectPage.bottom, m_rectSelect.top, m_rectSelect.bottom, m_fGapY);
    UpdateData(FALSE);
}

// ---- outline offset

IMPLEMENT_DYNAMIC(CDlgOffsetGraphics, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgOffsetGraphics, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINOFFSETCOUNT, &CDlgOffsetGraphics::OnDeltaposCount)
ON_CONTROL_RANGE(BN_CLICKED, IDC_OFFSET_MODE0, IDC_OFFSET_MODE3, &CDlgOffsetGraphics::OnPictureClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgOffsetGraphics::CDlgOffsetGraphics(CWnd* pParent) : CDlgUnit(IDD_DLGOFFSETGRAPHICS, pParent) {
    LoadDlgPara();
}

BOOL CDlgOffsetGraphics::LoadDlgPara() {
    tagDLGOFFSETGRAPHICS para;
    if (!ReadDlgParaRecord(IDD_DLGOFFSETGRAPHICS, &para, GetDlgParaSize()))
        return FALSE;
    m_fDistance = para.fDistance;
    m_nCount = para.nCount;
    m_nMode = para.nMode;
    m_nStyle = para.nStyle;
    return TRUE;
}

void CDlgOffsetGraphics::SaveDlgPara() {
    const tagDLGOFFSETGRAPHICS para{m_fDistance, m_nCount, m_nMode, m_nStyle};
    WriteDlgParaRecord(IDD_DLGOFFSETGRAPHICS, &para, GetDlgParaSize());
}

void CDlgOffsetGraphics::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OFFSET_DISTANCE, m_editDistance);
    DDX_TextMetric(pDX, IDC_OFFSET_DISTANCE, m_fDistance);
    // Only the distance and the count pass through the exchange. The mode and the style live in
    // their members, set by OnPictureClicked, so an UpdateData in either direction leaves them
    // alone.
    DDX_Text(pDX, IDC_OFFSET_COUNT, m_nCount);
}

BOOL CDlgOffsetGraphics::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editDistance.CreateSpin();
    // AutoLoad attaches the button objects to controls that must already exist, so it follows the
    // base call. The states are applied after it, from the mode and style the constructor loaded.
    for (int i = 0; i < 4; ++i)
        m_btnMode[i].AutoLoad(kOffsetModes[i], this);
    for (int i = 0; i < 2; ++i)
        m_btnStyle[i].AutoLoad(kOffsetStyles[i], this);
    ApplyButtonStates();
    return TRUE;
}

void CDlgOffsetGraphics::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgOffsetGraphics::ApplyButtonStates() {
    ShowChoice(*this, kOffsetModes, 4, m_nMode);
    ShowChoice(*this, kOffsetStyles, 2, m_nStyle);
}

// Stepping down stops at 1, also for a step of several at once; a count typed below 1 is kept until it is
// stepped up.
void CDlgOffsetGraphics::OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    // A negative iDelta steps up. From 3, an iDelta of 5 would reach -2 and is held at 1; a typed
    // 0 stays 0 on a step down and becomes 1 on a single step up.
    const int delta = reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    if (delta < 0)
        m_nCount = SpinWithin(m_nCount, delta);
    else if (m_nCount > 1)
        m_nCount = SpinWithin(m_nCount, delta, 1);
    UpdateData(FALSE);
}

void CDlgOffsetGraphics::OnPictureClicked(UINT nID) {
    // The id is looked up in both tables, and a group without a match keeps its choice, so one
    // handler can serve modes and styles.
    for (int i = 0; i < 4; ++i)
        if ((int)nID == kOffsetModes[i])
            m_nMode = i;
    for (int i = 0; i < 2; ++i)
        if ((int)nID == kOffsetStyles[i])
            m_nStyle = i;
    // A push button drops its pressed look when the mouse is released, so the state is set again
    // even when the current choice was clicked.
    ApplyButtonStates();
}

// ---- paste along a line

IMPLEMENT_DYNAMIC(CDlgPasteByLine, CDialog)

BEGIN_MESSAGE_MAP(CDlgPasteByLine, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINPASTELINECOUNT, &CDlgPasteByLine::OnDeltaposCount)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINPASTELINEVALUE, &CDlgPasteByLine::OnDeltaposValue)
ON_BN_CLICKED(IDC_PASTELINE_FLAG, &CDlgPasteByLine::OnFlag)
END_MESSAGE_MAP()

CDlgPasteByLine::CDlgPasteByLine(CWnd* pParent) : CDialog(IDD_DLGPASTEBYLINE, pParent) {
    LoadDlgPara();
}

BOOL CDlgPasteByLine::LoadDlgPara() {
    tagDLGPASTEBYLINE para;
    if (!ReadDlgParaRecord(IDD_DLGPASTEBYLINE, &para, GetDlgParaSize()))
        return FALSE;
    m_bFlag = para.bFlag;
    m_bFlag2 = para.bFlag2;
    m_fValue = para.fValue;
    m_nCount = para.nCount;
    return TRUE;
}

void CDlgPasteByLine::SaveDlgPara() {
    // The two flags stand side by side and have the same type, so their order here is what keeps
    // them apart in the record.
    const tagDLGPASTEBYLINE para{m_bFlag, m_bFlag2, m_fValue, m_nCount};
    WriteDlgParaRecord(IDD_DLGPASTEBYLINE, &para, GetDlgParaSize());
}

void CDlgPasteByLine::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PASTELINE_FLAG, m_bFlag);
    DDX_Check(pDX, IDC_PASTELINE_FLAG2, m_bFlag2);
    // The value goes through plain DDX_Text, not DDX_TextMetric as in the CDlgUnit dialogs, so the
    // number shown is the number stored.
    DDX_Text(pDX, IDC_PASTELINE_VALUE, m_fValue);
    DDX_Text(pDX, IDC_PASTELINE_COUNT, m_nCount);
}

BOOL CDlgPasteByLine::OnInitDialog() {
    CDialog::OnInitDialog();
    // The flag was loaded by the constructor, so the value edit and its spin open in the state
    // that belongs to it.
    ApplyEnabling();
    return TRUE;
}

void CDlgPasteByLine::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgPasteByLine::ApplyEnabling() {
    Enable(*this, IDC_PASTELINE_VALUE, m_bFlag);
    Enable(*this, IDC_SPINPASTELINEVALUE, m_bFlag);
}

void CDlgPasteByLine::OnFlag() {
    // The click has changed only the check box so far; without this exchange ApplyEnabling would
    // still see the old flag.
    if (!UpdateData(TRUE))
        return;
    ApplyEnabling();
}

void CDlgPasteByLine::OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult) {
    // No bound function is passed, so this handler adds no limit of its own to the count.
    StepIntSpin(*this, pNMHDR, pResult, m_nCount, nullptr);
}

void CDlgPasteByLine::OnDeltaposValue(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    // One spin step is a tenth: 1.5 with an iDelta of -1 becomes 1.6. No limit is applied, so
    // stepping down from 0 gives negative values.
    m_fValue -= reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta * 0.1f;
    UpdateData(FALSE);
}

// ---- quick intersection

IMPLEMENT_DYNAMIC(CDlgQuickIntersect, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgQuickIntersect, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgQuickIntersect::CDlgQuickIntersect(CWnd* pParent) : CDlgUnit(IDD_DLGQUICKINTERSECT, pParent) {
    LoadDlgPara();
}

BOOL CDlgQuickIntersect::LoadDlgPara() {
    tagDLGQUICKINTERSECT para;
    if (!ReadDlgParaRecord(IDD_DLGQUICKINTERSECT, &para, GetDlgParaSize()))
        return FALSE;
    m_fFirst = para.fFirst;
    m_fSecond = para.fSecond;
    return TRUE;
}

void CDlgQuickIntersect::SaveDlgPara() {
    // First and second have the same type, so the initialisers must keep the record's order, the
    // one LoadDlgPara reads back.
    const tagDLGQUICKINTERSECT para{m_fFirst, m_fSecond};
    WriteDlgParaRecord(IDD_DLGQUICKINTERSECT, &para, GetDlgParaSize());
}

void CDlgQuickIntersect::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INTERSECT_FIRST, m_editFirst);
    DDX_Control(pDX, IDC_INTERSECT_SECOND, m_editSecond);
    DDX_TextMetric(pDX, IDC_INTERSECT_FIRST, m_fFirst);
    DDX_TextMetric(pDX, IDC_INTERSECT_SECOND, m_fSecond);
}

BOOL CDlgQuickIntersect::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editFirst.CreateSpin();
    m_editSecond.CreateSpin();
    return TRUE;
}

void CDlgQuickIntersect::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

// ---- corner smoothing

IMPLEMENT_DYNAMIC(CDlgAngleSmooth, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgAngleSmooth, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgAngleSmooth::CDlgAngleSmooth(CWnd* pParent) : CDlgUnit(IDD_DLGANGLESMOOTH, pParent) {
    LoadDlgPara();
}

BOOL CDlgAngleSmooth::LoadDlgPara() {
    tagDLGANGLESMOOTH para;
    if (!ReadDlgParaRecord(IDD_DLGANGLESMOOTH, &para, GetDlgParaSize()))
        return FALSE;
    m_bFlag1 = para.bFlag1;
    m_bFlag2 = para.bFlag2;
    m_bFlag3 = para.bFlag3;
    m_fValue = para.fValue;
    return TRUE;
}

void CDlgAngleSmooth::SaveDlgPara() {
    const tagDLGANGLESMOOTH para{m_bFlag1, m_bFlag2, m_bFlag3, m_fValue};
    WriteDlgParaRecord(IDD_DLGANGLESMOOTH, &para, GetDlgParaSize());
}

void CDlgAngleSmooth::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SMOOTH_VALUE, m_editValue);
    DDX_Check(pDX, IDC_SMOOTH_FLAG1, m_bFlag1);
    DDX_Check(pDX, IDC_SMOOTH_FLAG2, m_bFlag2);
    DDX_Check(pDX, IDC_SMOOTH_FLAG3, m_bFlag3);
    // The value is exchanged whatever the three flags hold; no flag disables its edit.
    DDX_TextMetric(pDX, IDC_SMOOTH_VALUE, m_fValue);
}

BOOL CDlgAngleSmooth::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editValue.CreateSpin();
    return TRUE;
}

void CDlgAngleSmooth::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

// ---- table line style

IMPLEMENT_DYNAMIC(CDlgTableLineStyle, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgTableLineStyle, CDlgUnit)
ON_WM_PAINT()
ON_CONTROL_RANGE(BN_CLICKED, IDC_TABLELINE_CHOICE, IDC_TABLELINE_CHOICE_LAST, &CDlgTableLineStyle::OnChoiceClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgTableLineStyle::CDlgTableLineStyle(CWnd* pParent) : CDlgUnit(IDD_DLGTABLELINESTYLE, pParent) {
    LoadDlgPara();
}

BOOL CDlgTableLineStyle::LoadDlgPara() {
    tagDLGTABLELINESTYLE para;
    if (!ReadDlgParaRecord(IDD_DLGTABLELINESTYLE, &para, GetDlgParaSize()))
        return FALSE;
    m_fWidth = para.fWidth;
    m_nChoice = para.nChoice;
    return TRUE;
}

void CDlgTableLineStyle::SaveDlgPara() {
    const tagDLGTABLELINESTYLE para{m_fWidth, m_nChoice};
    WriteDlgParaRecord(IDD_DLGTABLELINESTYLE, &para, GetDlgParaSize());
}

void CDlgTableLineStyle::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TABLELINE_WIDTH, m_editWidth);
    DDX_TextMetric(pDX, IDC_TABLELINE_WIDTH, m_fWidth);
    // The index of the checked button is compared with the TABLELINE constants in OnPaint, so the
    // order of the radio buttons must match their values.
    DDX_Radio(pDX, IDC_TABLELINE_CHOICE, m_nChoice);
}

BOOL CDlgTableLineStyle::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editWidth.CreateSpin();
    return TRUE;
}

void CDlgTableLineStyle::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgTableLineStyle::OnChoiceClicked(UINT) {
    // OnPaint draws from m_nChoice, so the member is refreshed before the repaint is asked for.
    // Invalidate also erases the background, which removes the bold lines of the previous choice.
    UpdateData(TRUE);
    Invalidate();
}

// A block of two columns and three rows in light grey, then the lines of the choice in black, 3 pixels.
void CDlgTableLineStyle::OnPaint() {
    // Constructing CPaintDC validates the update region; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
    // The sketch takes the free area below the width edit, left of the choices and above OK. Its
    // edges come from those controls, so it follows a change of the dialog's layout.
    CRect box(0, ControlRect(*this, IDC_TABLELINE_WIDTH).bottom, ControlRect(*this, IDC_TABLELINE_CHOICE).left,
              ControlRect(*this, IDOK).top);
    box.DeflateRect(10, 10);
    int ys[4], xs[3];
    // Multiplying before dividing keeps the rounding from adding up and puts the last line exactly
    // on the edge: a height of 100 gives offsets 0, 33, 66 and 100, where 100 / 3 * 3 would stop
    // at 99.
    for (int i = 0; i < 4; ++i)
        ys[i] = box.top + box.Height() * i / 3;
    for (int i = 0; i < 3; ++i)
        xs[i] = box.left + box.Width() * i / 2;
    auto horizontal = [&](int i) {
        dc.MoveTo(box.left, ys[i]);
        dc.LineTo(box.right, ys[i]);
    };
    auto vertical = [&](int i) {
        dc.MoveTo(xs[i], box.top);
        dc.LineTo(xs[i], box.bottom);
    };
    {
        // The inner block ends the grey pen's life before the black pen is selected. Grey goes
        // first so that the bold lines lie over it.
        SketchPen grey(&dc, PS_SOLID, RGB(192, 192, 192));
        for (int i = 0; i < 4; ++i)
            horizontal(i);
        for (int i = 0; i < 3; ++i)
            vertical(i);
    }
    CPen bold(PS_SOLID, 3, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&bold);
    const int c = m_nChoice;
    const auto any = [c](std::initializer_list<int> choices) {
        for (int k : choices)
            if (k == c)
                return true;
        return false;
    };
    if (any({TABLELINE_ALL, TABLELINE_OUTER, TABLELINE_TOP}))
        horizontal(0);
    if (any({TABLELINE_ALL, TABLELINE_INNER, TABLELINE_INNER_HORZ})) {
        horizontal(1);
        horizontal(2);
    }
    if (any({TABLELINE_ALL, TABLELINE_OUTER, TABLELINE_BOTTOM}))
        horizontal(3);
    if (any({TABLELINE_ALL, TABLELINE_OUTER, TABLELINE_LEFT}))
        vertical(0);
    if (any({TABLELINE_ALL, TABLELINE_INNER, TABLELINE_INNER_VERT}))
        vertical(1);
    if (any({TABLELINE_ALL, TABLELINE_OUTER, TABLELINE_RIGHT}))
        vertical(2);
    // The old pen goes back before bold is destroyed at the end of the function, since GDI does
    // not delete a pen that is still selected into a device context.
    dc.SelectObject(old);
}

// ---- table split

IMPLEMENT_DYNAMIC(CDlgTableSplit, CDialog)

BEGIN_MESSAGE_MAP(CDlgTableSplit, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINGRIDCOLUMNS, &CDlgTableSplit::OnDeltaposColumns)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINGRIDROWS, &CDlgTableSplit::OnDeltaposRows)
END_MESSAGE_MAP()

CDlgTableSplit::CDlgTableSplit(CWnd* pParent) : CDialog(IDD_DLGTABLESPLIT, pParent) {
    LoadDlgPara();
}

BOOL CDlgTableSplit::LoadDlgPara() {
    tagDLGTABLESPLIT para;
    if (!ReadDlgParaRecord(IDD_DLGTABLESPLIT, &para, GetDlgParaSize()))
        return FALSE;
    m_nColumns = para.nColumns;
    m_nRows = para.nRows;
    return TRUE;
}

void CDlgTableSplit::SaveDlgPara() {
    // Columns come before rows in this record, the reverse of the variable duplication record,
    // though both dialogs use the same grid control ids.
    const tagDLGTABLESPLIT para{m_nColumns, m_nRows};
    WriteDlgParaRecord(IDD_DLGTABLESPLIT, &para, GetDlgParaSize());
}

void CDlgTableSplit::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GRID_COLUMNS, m_nColumns);
    DDX_Text(pDX, IDC_GRID_ROWS, m_nRows);
}

void CDlgTableSplit::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgTableSplit::OnDeltaposColumns(NMHDR* pNMHDR, LRESULT* pResult) {
    // The member is handed over by reference to be stepped, and no bound function is given for it.
    StepIntSpin(*this, pNMHDR, pResult, m_nColumns, nullptr);
}

void CDlgTableSplit::OnDeltaposRows(NMHDR* pNMHDR, LRESULT* pResult) {
    StepIntSpin(*this, pNMHDR, pResult, m_nRows, nullptr);
}

// ---- text block split

IMPLEMENT_DYNAMIC(CDlgTextBlockSplit, CDialog)

BEGIN_MESSAGE_MAP(CDlgTextBlockSplit, CDialog)
ON_BN_CLICKED(IDC_TEXTSPLIT_MODE0, &CDlgTextBlockSplit::OnMode0)
ON_BN_CLICKED(IDC_TEXTSPLIT_MODE1, &CDlgTextBlockSplit::OnMode1)
ON_BN_CLICKED(IDC_TEXTSPLIT_MODE2, &CDlgTextBlockSplit::OnMode2)
END_MESSAGE_MAP()

CDlgTextBlockSplit::CDlgTextBlockSplit(CWnd* pParent) : CDialog(IDD_DLGTEXTBLOCKSPLIT, pParent) {
    LoadDlgPara();
}

BOOL CDlgTextBlockSplit::LoadDlgPara() {
    tagDLGTEXTBLOCKSPLIT para;
    if (!ReadDlgParaRecord(IDD_DLGTEXTBLOCKSPLIT, &para, GetDlgParaSize()))
        return FALSE;
    m_nMode = para.nMode;
    return TRUE;
}

void CDlgTextBlockSplit::SaveDlgPara() {
    const tagDLGTEXTBLOCKSPLIT para{m_nMode};
    WriteDlgParaRecord(IDD_DLGTEXTBLOCKSPLIT, &para, GetDlgParaSize());
}

BOOL CDlgTextBlockSplit::OnInitDialog() {
    CDialog::OnInitDialog();
    // The buttons must be attached before their states are set. The mode has no exchange of its
    // own: the click handlers write m_nMode directly, and that member is what SaveDlgPara stores.
    for (int i = 0; i < 3; ++i)
        m_btnMode[i].AutoLoad(kTextSplitModes[i], this);
    ApplyButtonStates();
    return TRUE;
}

void CDlgTextBlockSplit::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgTextBlockSplit::ApplyButtonStates() {
    // The table position equals the mode, so mode 1 presses the second button and raises the other
    // two.
    ShowChoice(*this, kTextSplitModes, 3, m_nMode);
}

void CDlgTextBlockSplit::OnMode0() {
    // The member changes first because ApplyButtonStates presses whichever button m_nMode names;
    // the other two handlers work the same way.
    m_nMode = 0;
    ApplyButtonStates();
}

void CDlgTextBlockSplit::OnMode1() {
    m_nMode = 1;
    ApplyButtonStates();
}

void CDlgTextBlockSplit::OnMode2() {
    m_nMode = 2;
    ApplyButtonStates();
}

// ---- quick text input

IMPLEMENT_DYNAMIC(CDlgTextQuickInput, CDialog)

CDlgTextQuickInput::CDlgTextQuickInput(CWnd* pParent) : CDialog(IDD_DLGTEXTQUICKINPUT, pParent) {}

// The text travels through m_strText alone: this dialog loads and saves no record, so it opens
// with whatever the member holds when DoModal is called.
void CDlgTextQuickInput::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_QUICKTEXT, m_strText);
}
