// The power curve table dialog (dlgpowertable.h).
#include "dlgpowertable.h"

#include "decimalword.h"
#include "dlgbaseroutemath.h"
#include "dlgpararecord.h"
#include "recfile.h"
#include "savereport.h"
#include "wholenumber.h"

#include <algorithm>
#include <cstring>

namespace {

// Edits one working curve, m_Curve, which the list, the two value fields, the spins and the
// painting share. Picking a row copies its point into m_nX and m_fY; a spin step or Enter clamps
// these fields, and RefreshRow puts them back into the curve and the list and asks for a repaint.
// A curve given by the opener or read from the record file goes through ShowCurve, which replaces
// it by the default when a point is out of range. The named records are reached by the record
// index held as item data in the combo box, not by the position there.
constexpr float kRangeSlack = 0.00001f;
constexpr int kLeft = 24;      // curve area: left edge
constexpr int kTop = 10;       // top edge
constexpr int kListGap = 10;   // gap left of the list box
constexpr int kMargin = 20;    // room for the arrow heads
constexpr int kTick = 5;
constexpr int kArrow = 5;
constexpr int kXTicks = 16;
constexpr int kYTicks = 10;
constexpr int kSquare = 3; // half the side of a point's square
constexpr int kFallbackHeight = 8;
constexpr const char* kFallbackFace = "MS Sans Serif"; // mapped to an installed face

int ClampX(int x) {
    return std::clamp(x, 0, POWER_X_MAX);
}

float ClampY(float y) {
    return std::clamp(y, 0.0f, POWER_Y_MAX);
}

} // namespace

void SetPowerTableDefault(tagLASERPOWERCURVE& curve) {
    for (int i = 0; i < LASER_CURVE_POINTS; ++i) {
        // With 16 points the last one comes to 15 + 16 * 15 = 255 and 6.25 * 16 = 100, exactly the
        // upper limits, so the default itself passes PowerCurveInRange.
        curve.nLevel[i] = 15 + 16 * i;
        curve.fPercent[i] = 6.25f * (float)(i + 1);
    }
}

bool PowerCurveInRange(const tagLASERPOWERCURVE& curve) {
    for (int i = 0; i < LASER_CURVE_POINTS; ++i) {
        if (curve.nLevel[i] < 0 || curve.nLevel[i] > POWER_X_MAX)
            return false;
        // The test is written as a negated "inside" so that NaN is refused too: each comparison
        // with NaN is false. The slack lets rounding remains such as -0.000005 pass, while -0.001
        // fails.
        if (!(curve.fPercent[i] >= -kRangeSlack && curve.fPercent[i] <= POWER_Y_MAX + kRangeSlack))
            return false;
    }
    return true;
}

CString PowerRowText(int row, const tagLASERPOWERCURVE& curve) {
    CString text;
    // The first row of the default curve reads "1.(15,6.25%)". The row is not checked here, so the
    // caller must pass an index within the curve.
    text.Format("%d.(%d,%.2f%%)", row + 1, curve.nLevel[row], DecimalValue(curve.fPercent[row]));
    return text;
}

BEGIN_MESSAGE_MAP(CDlgPowerTable, CDialog)
ON_WM_PAINT()
ON_LBN_SELCHANGE(IDC_PTABLE_LIST, &CDlgPowerTable::OnSelchangeList)
ON_CBN_SELCHANGE(IDC_PTABLE_RECORD, &CDlgPowerTable::OnSelchangeRecord)
ON_BN_CLICKED(IDC_PTABLE_SAVE, &CDlgPowerTable::OnBttnSave)
ON_BN_CLICKED(IDC_PTABLE_SAVENEW, &CDlgPowerTable::OnBttnSaveNew)
ON_NOTIFY(UDN_DELTAPOS, IDC_PTABLE_XSPIN, &CDlgPowerTable::OnDeltaposX)
ON_NOTIFY(UDN_DELTAPOS, IDC_PTABLE_YSPIN, &CDlgPowerTable::OnDeltaposY)
END_MESSAGE_MAP()

CDlgPowerTable::CDlgPowerTable(CWnd* pParent) : CDialog(IDD_DLG_POWERTABLE, pParent) {
    // The constructor settles the starting curve, so a SetCurve call between construction and
    // DoModal takes precedence over the stored one. The range of a stored curve is checked later,
    // by ShowCurve.
    if (!sharedui::ReadDlgParaRecord(IDD_DLG_POWERTABLE, &m_Curve, sizeof m_Curve))
        SetPowerTableDefault(m_Curve);
}

CString CDlgPowerTable::TableFileName() {
    CString name = POWER_TABLE_FILE_NAME;
    GetUserRecFileName(name);
    return name;
}

void CDlgPowerTable::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PTABLE_LIST, m_list);
    DDX_Control(pDX, IDC_PTABLE_RECORD, m_comboRecord);
    // The exchange sets no limits on the two values, so each handler that stores them in the curve
    // has to clamp them first.
    DDX_Text(pDX, IDC_PTABLE_X, m_nX);
    DDX_Text(pDX, IDC_PTABLE_Y, m_fY);
}

BOOL CDlgPowerTable::OnInitDialog() {
    CDialog::OnInitDialog();
    CFileRecPara rec;
    rec.SetRecParaFileName(TableFileName());
    rec.SetRecParaLength(sizeof(tagLASERPOWERCURVE));
    FillRecordNames(m_comboRecord, rec);
    ShowCurve();
    return TRUE;
}

void CDlgPowerTable::ShowCurve() {
    // This is the gate for curves from outside: one bad point replaces the whole curve, not just
    // that point.
    if (!PowerCurveInRange(m_Curve))
        SetPowerTableDefault(m_Curve);
    m_list.ResetContent();
    // The position in the list serves as the point's index everywhere, so the list box must keep
    // the order of adding. Sorted by text, "10." would come before "2.".
    for (int i = 0; i < LASER_CURVE_POINTS; ++i)
        m_list.AddString(PowerRowText(i, m_Curve));
    // The chosen point stays chosen, and its fields show its value in the curve now shown: a spin or an
    // Enter then changes that point from that value, never from the one of the curve shown before.
    if (m_nRow >= 0 && m_nRow < LASER_CURVE_POINTS) {
        m_list.SetCurSel(m_nRow);
        m_nX = m_Curve.nLevel[m_nRow];
        m_fY = m_Curve.fPercent[m_nRow];
        UpdateData(FALSE);
    }
    Invalidate();
}

// Stores the fields as they are, so callers clamp them first. A list box cannot change an entry's
// text in place: the row is deleted and inserted again at its position, which drops the selection,
// so that is set again. Without a chosen row nothing changes.
void CDlgPowerTable::RefreshRow() {
    if (m_nRow < 0 || m_nRow >= LASER_CURVE_POINTS)
        return;
    m_Curve.nLevel[m_nRow] = m_nX;
    m_Curve.fPercent[m_nRow] = m_fY;
    m_list.DeleteString(m_nRow);
    m_list.InsertString(m_nRow, PowerRowText(m_nRow, m_Curve));
    m_list.SetCurSel(m_nRow);
    Invalidate();
}

void CDlgPowerTable::OnSelchangeList() {
    // Without a selection GetCurSel gives -1, and m_nRow keeps that, which makes RefreshRow ignore
    // later edits.
    m_nRow = m_list.GetCurSel();
    if (m_nRow < 0 || m_nRow >= LASER_CURVE_POINTS)
        return;
    m_nX = m_Curve.nLevel[m_nRow];
    m_fY = m_Curve.fPercent[m_nRow];
    UpdateData(FALSE);
}

void CDlgPowerTable::OnDeltaposX(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Reading the fields first makes the step start from what was typed, even when it was not
    // confirmed with Enter. Text that is no number stops the step.
    if (!UpdateData(TRUE))
        return;
    // The delta is subtracted, so a negative one raises the value: 254 with -5 gives 259, cut to
    // 255. The sum is done in 64 bits because a typed value near the end of int would overflow
    // before ClampX sees it.
    m_nX = ClampX((int)std::clamp<long long>((long long)m_nX - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta,
                                             INT_MIN, INT_MAX));
    UpdateData(FALSE);
    RefreshRow();
}

void CDlgPowerTable::OnDeltaposY(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    m_fY = ClampY(m_fY - (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    UpdateData(FALSE);
    RefreshRow();
}

BOOL CDlgPowerTable::PreTranslateMessage(MSG* pMsg) {
    // Enter in a value field confirms the point. Passed on, the key would press the dialog's
    // default button, so it is swallowed even when the field's text is refused.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* focus = GetFocus();
        const int id = focus ? focus->GetDlgCtrlID() : 0;
        if (id == IDC_PTABLE_X || id == IDC_PTABLE_Y) {
            if (UpdateData(TRUE)) {
                m_nX = ClampX(m_nX);
                m_fY = ClampY(m_fY);
                UpdateData(FALSE);
                RefreshRow();
            }
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgPowerTable::OnSelchangeRecord() {
    m_nRecord = m_comboRecord.GetCurSel();
    if (m_nRecord < 0)
        return;
    CFileRecPara rec;
    rec.SetRecParaFileName(TableFileName());
    rec.SetRecParaLength(sizeof(tagLASERPOWERCURVE));
    CFile file;
    if (!rec.OpenRecParaFile(file))
        return;
    if (!rec.MoveToCurrRec(file, (int)m_comboRecord.GetItemData(m_nRecord)))
        return;
    tagRECPARAHEAD head{};
    tagLASERPOWERCURVE curve{};
    // Head and curve are read into locals, so a short record leaves the curve on show untouched.
    if (file.Read(&head, sizeof head) != sizeof head || file.Read(&curve, sizeof curve) != sizeof curve)
        return;
    m_Curve = curve;
    ShowCurve();
}

namespace {

// Writes a record head with the name (at most 63 characters, zero-padded) and the curve at the position,
// and closes the file, which saves it; FALSE when a step failed.
bool SaveCurveRecord(CFile& file, int index, const CString& name, const tagLASERPOWERCURVE& curve) {
    // The zeroed head together with the limit of one less than the field keeps the name
    // terminated, however long the typed text is.
    tagRECPARAHEAD head{};
    head.nIndex = index;
    strncpy(head.szName, name, RECPARA_NAME_LENGTH - 1);
    try {
        file.Write(&head, sizeof head);
        file.Write(&curve, sizeof curve);
        // Close stands inside the try because the save counts as done only once it succeeds.
        file.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

void CDlgPowerTable::OnBttnSave() {
    if (!UpdateData(TRUE) || m_nRecord < 0 || m_nRecord >= m_comboRecord.GetCount())
        return;
    CString name;
    // The name comes from the combo's text, so saving under an edited text also renames the
    // record.
    m_comboRecord.GetWindowText(name);
    const int index = (int)m_comboRecord.GetItemData(m_nRecord);
    CFileRecPara rec;
    rec.SetRecParaFileName(TableFileName());
    rec.SetRecParaLength(sizeof(tagLASERPOWERCURVE));
    CSaveFile file;
    if (!rec.OpenRecParaFile(file) || !rec.MoveToCurrRec(file, index) ||
        !SaveCurveRecord(file, index, name, m_Curve)) {
        file.Abort(); // the copy goes, and the folder is let go before the message is read
        ReportSaveFailed(rec.GetRecParaFileName());
        return;
    }
    m_comboRecord.DeleteString(m_nRecord);
    m_comboRecord.InsertString(m_nRecord, name.Left(RECPARA_NAME_LENGTH - 1));
    // The inserted entry is a new one without item data. The record index must be set again, or
    // the next load or save of this entry would go to another record.
    m_comboRecord.SetItemData(m_nRecord, index);
    m_comboRecord.SetCurSel(m_nRecord);
}

void CDlgPowerTable::OnBttnSaveNew() {
    if (!UpdateData(TRUE))
        return;
    CString name;
    m_comboRecord.GetWindowText(name);
    CFileRecPara rec;
    rec.SetRecParaFileName(TableFileName());
    rec.SetRecParaLength(sizeof(tagLASERPOWERCURVE));
    CSaveFile file;
    rec.OpenRecParaFile(file);
    // The new index goes both into the record head and into the combo entry; a negative one ends
    // as a failed save.
    const int index = rec.AddNewRec(file);
    if (index < 0 || !SaveCurveRecord(file, index, name, m_Curve)) {
        file.Abort(); // the copy goes, and the folder is let go before the message is read
        ReportSaveFailed(rec.GetRecParaFileName());
        return;
    }
    const int at = m_comboRecord.AddString(name.Left(RECPARA_NAME_LENGTH - 1));
    m_comboRecord.SetItemData(at, index);
}

void CDlgPowerTable::OnOK() {
    // The base call reads the fields and ends the dialog window; m_Curve is a plain member and can
    // still be written afterwards.
    CDialog::OnOK();
    sharedui::WriteDlgParaRecord(IDD_DLG_POWERTABLE, &m_Curve, sizeof m_Curve);
}

CRect CDlgPowerTable::CurveArea() {
    CRect list;
    // GetWindowRect gives screen coordinates, so they are turned into client ones before the area
    // is laid out. A list starting at x = 300 leaves a curve area from 24 to 290.
    m_list.GetWindowRect(&list);
    ScreenToClient(&list);
    return CRect(kLeft, kTop, list.left - kListGap, list.bottom);
}

void CDlgPowerTable::OnPaint() {
    CPaintDC dc(this);
    DrawCurve(dc, CurveArea());
}

void CDlgPowerTable::DrawCurve(CDC& dc, const CRect& area) {
    const int a = area.left, b = area.top, c = area.right, d = area.bottom;
    // The scale ends 20 pixels before the arrow tips. An area from 24 to 290 gives w = 246, which
    // puts level 255 at 24 + 255 * 246 / 256 = 269.
    const int w = c - a - kMargin, h = d - b - kMargin;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&black);
    LOGFONT lf{};
    if (!SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0)) {
        lf = LOGFONT{};
        lf.lfHeight = kFallbackHeight;
        const CString face = winport::InstalledFaceFor(kFallbackFace);
        strncpy(lf.lfFaceName, face.IsEmpty() ? kFallbackFace : (LPCTSTR)face, LF_FACESIZE - 1);
    }
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);

    // Axes with their arrow heads.
    dc.MoveTo(a, d);
    dc.LineTo(c, d);
    dc.MoveTo(c - kArrow, d - kArrow);
    dc.LineTo(c, d);
    dc.LineTo(c - kArrow, d + kArrow);
    dc.MoveTo(a, d);
    dc.LineTo(a, b);
    dc.MoveTo(a - kArrow, b + kArrow);
    dc.LineTo(a, b);
    dc.LineTo(a + kArrow, b + kArrow);

    CString label;
    for (int k = 1; k <= kXTicks; ++k) {
        // Multiplying before dividing keeps the integer loss below one pixel at each tick instead
        // of adding it up along the axis. One tick stands for 16 levels, and every second one is
        // labelled, from 32 to 256.
        const int x = a + k * w / kXTicks;
        dc.MoveTo(x, d);
        dc.LineTo(x, d - kTick);
        if (k % 2 == 0) {
            label.Format("%d", 16 * k);
            dc.TextOut(x - 8, d + 2, label);
        }
    }
    for (int k = 1; k <= kYTicks; ++k) {
        const int y = d - k * h / kYTicks;
        dc.MoveTo(a, y);
        dc.LineTo(a + kTick, y);
        label.Format("%d", 10 * k);
        dc.TextOut(a - 20, y - 6, label);
    }

    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    dc.SelectObject(&blue);
    dc.MoveTo(a, d);
    auto point = [&](int i) {
        // Levels are scaled by 256, like the ticks, so 255 lies just before the last tick. For the
        // height, 6.25 percent of h = 200 is 12.5, cut to 12 pixels above the axis.
        return CPoint(a + m_Curve.nLevel[i] * w / 256,
                      d - WholeWithin<int>((float)h * m_Curve.fPercent[i] / 100.0f, WHOLE_TRUNCATE, 0));
    };
    for (int i = 0; i < LASER_CURVE_POINTS; ++i) {
        const CPoint p = point(i);
        dc.LineTo(p.x, p.y);
    }
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush redBrush(RGB(255, 0, 0));
    dc.SelectObject(&red);
    CBrush* oldBrush = dc.SelectObject(&redBrush);
    dc.Rectangle(a - kSquare, d - kSquare, a + kSquare, d + kSquare);
    for (int i = 0; i < LASER_CURVE_POINTS; ++i) {
        const CPoint p = point(i);
        dc.Rectangle(p.x - kSquare, p.y - kSquare, p.x + kSquare, p.y + kSquare);
    }
    // The old objects go back before the local pens, brush and font are destroyed: GDI does not
    // delete a pen or brush that is still selected.
    dc.SelectObject(oldBrush);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
}
