// The bitmap trace wizard (tracesheet.h).
#include "tracesheet.h"
#include "decimalword.h"

#include "unitedit.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace flatcanvas;

namespace flatcanvas {

CRect TracePreviewRect(const CRect& client, int w, int h) {
    if (w <= 0 || h <= 0)
        return CRect(0, 0, 0, 0);
    // The smaller of the two ratios makes both sides fit. A 400 x 100 picture in a 200 x 100
    // client gets min(1, 0.5) = 0.5, so it becomes 200 x 50 at left 0, top 25. The right and
    // bottom edges serve as width and height, so the client rectangle must start at (0, 0).
    const double scale = std::min((double)client.bottom / h, (double)client.right / w);
    const int dw = WholeWithin<int>(w * scale, WHOLE_TRUNCATE, 0);
    const int dh = WholeWithin<int>(h * scale, WHOLE_TRUNCATE, 0);
    const int left = (client.right - dw) / 2;
    const int top = (client.bottom - dh) / 2;
    return CRect(left, top, left + dw, top + dh);
}

float TraceSizeInUnit(int pixels, int resolution, int unit) {
    // This test also guards the divisions below against a resolution of zero.
    if (resolution <= 0 || unit == 0)
        return (float)pixels;
    // Rounds to the nearest thousandth by scaling up, adding a half and taking the floor: 100
    // pixels at 300 dots per inch give 333.33, then 333, then 0.333 inches.
    if (unit == 1)
        return (float)(std::floor(pixels * 1000.0 / resolution + 0.5) * 0.001);
    // The same in hundredths of a millimetre, with 25.4 mm to the inch: 100 pixels at 300 dots per
    // inch give 846.67, then 847, then 8.47 mm.
    return (float)(std::floor(pixels * 100.0 * 25.4 / resolution + 0.5) * 0.01);
}

} // namespace flatcanvas

// ---- preview

IMPLEMENT_DYNAMIC(CTracePreviewButton, CButton)

BEGIN_MESSAGE_MAP(CTracePreviewButton, CButton)
END_MESSAGE_MAP()

BOOL CTracePreviewButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Windows sends WM_DRAWITEM to the button's parent, and MFC reflects it to the button through
    // this method. Returning TRUE marks it as handled; other messages go on to the base class.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CButton::OnChildNotify(message, wParam, lParam, pResult);
}

void CTracePreviewButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // The whole button is cleared first, so that nothing of a picture shown before stays in the bands.
    CDC::FromHandle(lpDrawItemStruct->hDC)->FillSolidRect(&lpDrawItemStruct->rcItem, ::GetSysColor(COLOR_BTNFACE));
    if (!m_hDIB)
        return;
    LPVOID bits = ::GlobalLock(m_hDIB);
    if (!bits)
        return;
    // The size is copied out while the block is locked, because the pointer must not be used after
    // the unlock.
    const int w = (int)DIBWidth(bits);
    const int h = (int)DIBHeight(bits);
    ::GlobalUnlock(m_hDIB);
    // A picture of no width or height has nothing to scale.
    if (w <= 0 || h <= 0)
        return;
    CPalette* palette = new (std::nothrow) CPalette;
    if (!palette) {
        AfxMessageBox("Mem Alloc Error");
        return;
    }
    const BOOL hasPalette = CreateDIBPalette(m_hDIB, palette);
    CRect client;
    GetClientRect(&client);
    CRect destination = TracePreviewRect(client, w, h);
    CRect source(0, 0, w, h);
    // Without a palette of its own the picture is painted with a null palette; the CPalette object
    // exists in either case and is deleted below.
    PaintDIB(lpDrawItemStruct->hDC, &destination, m_hDIB, &source, hasPalette ? palette : nullptr);
    delete palette;
}

// ---- sheet

IMPLEMENT_DYNAMIC(CTraceSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CTraceSheet, CPropertySheet)
ON_WM_PAINT()
ON_MESSAGE(WM_TRACESETDIB, &CTraceSheet::OnTraceSetDib)
ON_MESSAGE(WM_TRACEGETDIB, &CTraceSheet::OnTraceGetDib)
END_MESSAGE_MAP()

CTraceSheet::CTraceSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}

BOOL CTraceSheet::OnInitDialog() {
    // The base call has to come first: it creates the sheet's controls and the first page's
    // window, whose position is measured next.
    const BOOL result = CPropertySheet::OnInitDialog();
    // The preview covers the left half of the pages' area.
    CRect area(0, 0, 0, 0);
    // If the first page has no window, the area stays empty and the preview is created with no
    // size.
    if (CPropertyPage* first = GetPage(0); first && first->m_hWnd) {
        first->GetWindowRect(&area);
        ScreenToClient(&area);
    }
    area.right = area.left + area.Width() / 2;
    m_btnPreview.CreateEx(WS_EX_CLIENTEDGE, "BUTTON", "",
                          WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | BS_OWNERDRAW, area, this,
                          IDC_TRACE_PREVIEW);
    // The button keeps its own copy of the handle, so a picture assigned to the sheet before it
    // opened has to be passed on here.
    m_btnPreview.m_hDIB = m_hDIB;
    CenterWindow();
    return result;
}

void CTraceSheet::OnPaint() {
    // Nothing is drawn here, but the CPaintDC must be constructed: its BeginPaint and EndPaint
    // validate the update region, and without them Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
}

LRESULT CTraceSheet::OnTraceSetDib(WPARAM wParam, LPARAM) {
    // Both copies of the handle change together, so that OnTraceGetDib, which answers from the
    // button, returns the picture set last. The former handle is not freed, as the sheet does not
    // own it.
    m_hDIB = reinterpret_cast<HDIB>(wParam);
    m_btnPreview.m_hDIB = m_hDIB;
    Invalidate();
    // The button's window is created only after the base part of OnInitDialog, so a message that
    // arrives earlier just stores the handle.
    if (m_btnPreview.m_hWnd)
        m_btnPreview.Invalidate();
    return 1;
}

LRESULT CTraceSheet::OnTraceGetDib(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(m_btnPreview.m_hDIB);
}

namespace {
// A page asks its sheet for the wizard buttons by a posted PSM_SETWIZBUTTONS.
void PostWizardButtons(CPropertyPage& page, DWORD buttons) {
    // Falls back to the parent window when the sheet is not known or has no window yet. The
    // message is posted, not sent, so the sheet handles it after the page's activation code has
    // returned.
    CWnd* sheet = page.GetSheet();
    if (!sheet || !sheet->m_hWnd)
        sheet = page.GetParent();
    if (sheet && sheet->m_hWnd)
        sheet->PostMessage(PSM_SETWIZBUTTONS, 0, (LPARAM)buttons);
}
} // namespace

// ---- picture information

IMPLEMENT_DYNCREATE(CPageImageInfo, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageImageInfo, CPropertyPage)
ON_BN_CLICKED(IDC_IMAGE_UNIT, &CPageImageInfo::OnRadioPixel)
ON_BN_CLICKED(IDC_IMAGE_UNIT_INCH, &CPageImageInfo::OnRadioInch)
ON_BN_CLICKED(IDC_IMAGE_UNIT_MM, &CPageImageInfo::OnRadioMillimetre)
END_MESSAGE_MAP()

CPageImageInfo::CPageImageInfo() : CPropertyPage(IDD_PAGEIMAGEINFO) {}

void CPageImageInfo::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_IMAGE_COLORS, m_nColors);
    DDX_Text(pDX, IDC_IMAGE_SIZEY, m_fSizeY);
    DDX_Text(pDX, IDC_IMAGE_RESOLUTION, m_nResolution);
    DDX_Text(pDX, IDC_IMAGE_SIZEX, m_fSizeX);
    // The radio value is the zero-based position in the group that starts at this id, which must
    // match the unit numbers TraceSizeInUnit expects.
    DDX_Radio(pDX, IDC_IMAGE_UNIT, m_nUnit);
}

BOOL CPageImageInfo::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Without a resolution the picture has no size in inches or millimetres.
    const BOOL measurable = m_nResolution > 0;
    for (int id : {IDC_IMAGE_UNIT_INCH, IDC_IMAGE_UNIT_MM})
        if (CWnd* radio = GetDlgItem(id))
            radio->EnableWindow(measurable);
    return TRUE;
}

void CPageImageInfo::SetUnit(int unit) {
    // Without a resolution the unit falls back to pixels, whichever button was asked for.
    m_nUnit = m_nResolution > 0 ? unit : 0;
    // Both sizes are worked out from the stored pixel counts, not from the size on display, so
    // switching units back and forth adds up no rounding error. Going back from 0.333 inches at
    // 300 dots per inch would give 99.9 pixels instead of 100.
    m_fSizeX = TraceSizeInUnit(m_nWidth, m_nResolution, m_nUnit);
    m_fSizeY = TraceSizeInUnit(m_nHeight, m_nResolution, m_nUnit);
    UpdateData(FALSE);
}

void CPageImageInfo::OnRadioPixel() { SetUnit(0); }
void CPageImageInfo::OnRadioInch() { SetUnit(1); }
void CPageImageInfo::OnRadioMillimetre() { SetUnit(2); }

BOOL CPageImageInfo::OnSetActive() {
    PostWizardButtons(*this, PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

// ---- outline tracing parameters

IMPLEMENT_DYNCREATE(CPageCurvePara, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageCurvePara, CPropertyPage)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINCURVEVALUE1, &CPageCurvePara::OnDeltaposSpinvalue1)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINCURVEVALUE2, &CPageCurvePara::OnDeltaposSpinvalue2)
END_MESSAGE_MAP()

CPageCurvePara::CPageCurvePara() : CPageCurvePara(IDD_PAGECURVEPARA) {}

CPageCurvePara::CPageCurvePara(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {
    // Runs the record 188 reader, also for a derived page, which then reads its own record.
    CPageCurvePara::LoadDlgPara();
}

BOOL CPageCurvePara::LoadDlgPara() {
    tagPAGECURVEPARA para;
    // The record is read into a local first, so a failed read leaves the members at their
    // defaults.
    if (!ReadDlgParaRecord(IDD_PAGECURVEPARA, &para, sizeof para))
        return FALSE;
    m_bCheck = para.bCheck;
    m_fValue1 = para.fValue1;
    m_fValue2 = para.fValue2;
    return TRUE;
}

void CPageCurvePara::SaveDlgPara() {
    const tagPAGECURVEPARA para{m_bCheck, m_fValue1, m_fValue2};
    WriteDlgParaRecord(IDD_PAGECURVEPARA, &para, sizeof para);
}

void CPageCurvePara::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CURVE_CHECK, m_bCheck);
    DDX_Text(pDX, IDC_CURVE_VALUE1, m_fValue1);
    // Each check directly follows the exchange of its own edit, since MFC validation reports a bad
    // value on the control exchanged last.
    DDV_PositiveFloat(pDX, m_fValue1);
    DDX_Text(pDX, IDC_CURVE_VALUE2, m_fValue2);
    DDV_PositiveFloat(pDX, m_fValue2);
}

void CPageCurvePara::StepValue(NMHDR* pNMHDR, LRESULT* pResult, float& value) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    // A tenth a step on the decimal shown: 2.1 less a tenth is 2, where 2.1f - 0.1 in binary is 1.9999999.
    const int64_t steps = reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    value = (float)DecimalSum({value, DecimalMultiple(0.1, -steps)});
    // A step that reaches zero or less ends at 0.1, so the spin never leaves a value the positive
    // check would refuse: 0.1 stepped down once gives 0 and becomes 0.1 again.
    if (value < 0.00001f)
        value = 0.1f;
    UpdateData(FALSE);
}

void CPageCurvePara::OnDeltaposSpinvalue1(NMHDR* pNMHDR, LRESULT* pResult) {
    StepValue(pNMHDR, pResult, m_fValue1);
}

void CPageCurvePara::OnDeltaposSpinvalue2(NMHDR* pNMHDR, LRESULT* pResult) {
    StepValue(pNMHDR, pResult, m_fValue2);
}

BOOL CPageCurvePara::OnSetActive() {
    // This is the last step of the wizard, so Finish takes the place of Next.
    PostWizardButtons(*this, PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

BOOL CPageCurvePara::OnWizardFinish() {
    UpdateData(TRUE);
    return CPropertyPage::OnWizardFinish();
}

// ---- thinning parameters

IMPLEMENT_DYNCREATE(CPageTraceThinning, CPageCurvePara)

BEGIN_MESSAGE_MAP(CPageTraceThinning, CPageCurvePara)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINTHINNINGCOUNT, &CPageTraceThinning::OnDeltaposSpincount)
END_MESSAGE_MAP()

CPageTraceThinning::CPageTraceThinning() : CPageCurvePara(IDD_PAGETRACETHINNING) {
    // The base constructor has already loaded record 188, so when record 1539 was never stored the
    // page opens with the outline tracing values and a count of 0.
    LoadDlgPara();
}

BOOL CPageTraceThinning::LoadDlgPara() {
    tagPAGETRACETHINNING para;
    if (!ReadDlgParaRecord(IDD_PAGETRACETHINNING, &para, sizeof para))
        return FALSE;
    m_bCheck = para.curve.bCheck;
    m_fValue1 = para.curve.fValue1;
    m_fValue2 = para.curve.fValue2;
    m_nCount = para.nCount;
    return TRUE;
}

void CPageTraceThinning::SaveDlgPara() {
    // The inner braces fill the shared outline fields in the order the struct declares them; the
    // count follows.
    const tagPAGETRACETHINNING para{{m_bCheck, m_fValue1, m_fValue2}, m_nCount};
    WriteDlgParaRecord(IDD_PAGETRACETHINNING, &para, sizeof para);
}

void CPageTraceThinning::DoDataExchange(CDataExchange* pDX) {
    // The base exchange handles the check box and both values, so this page's template must
    // contain those controls under the same ids.
    CPageCurvePara::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_THINNING_COUNT, m_nCount);
}

void CPageTraceThinning::OnDeltaposSpincount(NMHDR* pNMHDR, LRESULT* pResult) {
    static const int lowest = 0;
    // Stepping down from 0 gives -1, which the lower bound turns back into 0.
    StepIntSpin(*this, pNMHDR, pResult, m_nCount, &lowest);
}
