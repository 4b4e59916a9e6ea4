// The copy page (pagecopyadjustdist.h).
//
// Preview. R is the paths' output extent turned back upright against the reference height H and
// normalised; the preview area A is the client area right of the X-spacing edit, inset on every side. The
// scale s is twice the larger of R's width over A's width and R's height over A's height (A measured in
// millimetres of the screen), so that two copies fit side by side. The drawing context draws at 1/s,
// four times, its client origin moved to (s ox, s oy) with whole numbers ox and oy: the first copy at the
// area's centre, the second the extent's width plus the X spacing to its right, the third the extent's
// height plus the Y spacing below it, the fourth both.
#include "pagecopyadjustdist.h"

#include "decimalword.h"
#include "drawoutput.h"
#include "pathmanager.h"
#include "stepword.h"
#include "wholenumber.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr double kEmptyExtent = 0.00001; // mm

} // namespace

IMPLEMENT_DYNCREATE(CPageCopyAdjustDist, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageCopyAdjustDist, CPageUnitSet)
ON_NOTIFY(UDN_DELTAPOS, IDC_COPY_COUNTSPIN, &CPageCopyAdjustDist::OnDeltaposSpincopynumber)
ON_BN_CLICKED(IDC_COPY_REFRESH, &CPageCopyAdjustDist::OnBttnrefresh)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPageCopyAdjustDist::CPageCopyAdjustDist() : CPageUnitSet(IDD_PAGE_COPYADJUSTDIST) {}

void CPageCopyAdjustDist::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COPY_XSPACING, m_editX);
    DDX_Control(pDX, IDC_COPY_YSPACING, m_editY);
    DDX_Text(pDX, IDC_COPY_COUNT, m_nCopyCount);
    DDX_TextMetric(pDX, IDC_COPY_XSPACING, m_fXSpacing);
    DDX_TextMetric(pDX, IDC_COPY_YSPACING, m_fYSpacing);
}

BOOL CPageCopyAdjustDist::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editX.CreateSpin();
    m_editY.CreateSpin();
    return TRUE;
}

void CPageCopyAdjustDist::SavePara(CFile& file) {
    const tagCOPYADJUSTDIST block{m_nCopyCount, m_fXSpacing, m_fYSpacing};
    file.Write(&block, sizeof block);
}

void CPageCopyAdjustDist::LoadPara(CFile& file) {
    tagCOPYADJUSTDIST block{m_nCopyCount, m_fXSpacing, m_fYSpacing};
    BYTE raw[sizeof block];
    const UINT got = file.Read(raw, sizeof raw);
    // Whole fields only: a field cut short keeps the page's value.
    const UINT whole = got - got % sizeof(float);
    std::memcpy(&block, raw, std::min<UINT>(whole, sizeof block));
    m_fXSpacing = block.fXSpacing;
    m_fYSpacing = block.fYSpacing;
    m_nCopyCount = 0;
}

void CPageCopyAdjustDist::OnDeltaposSpincopynumber(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    m_nCopyCount = SpinWithin(m_nCopyCount, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    if (m_nCopyCount <= 0)
        m_nCopyCount = 1;
    UpdateData(FALSE);
    *pResult = 0;
}

void CPageCopyAdjustDist::OnBttnrefresh() {
    UpdateData(TRUE);
    Invalidate();
    UpdateWindow();
}

void CPageCopyAdjustDist::OnPaint() {
    CPaintDC dc(this);
    DrawPreview(&dc);
}

void CPageCopyAdjustDist::DrawPreview(CDC* dc) {
    if (!m_pPathManager)
        return;
    const double height = m_RefRect.Height();
    CDRect extent = m_pPathManager->GetAllOutRect(m_RefRect);
    extent.top = height - extent.top;
    extent.bottom = height - extent.bottom;
    extent.NormalizeRect();
    if (extent.Width() < kEmptyExtent && extent.Height() < kEmptyExtent)
        return;

    CRect area;
    GetClientRect(&area);
    if (CWnd* edit = GetDlgItem(IDC_COPY_XSPACING)) {
        CRect box;
        edit->GetWindowRect(&box);
        ScreenToClient(&box);
        area.left = box.right;
    }
    area.DeflateRect(COPY_PREVIEW_INSET, COPY_PREVIEW_INSET);
    // The scale divides by the area's sizes: an empty area shows nothing.
    if (area.Width() <= 0 || area.Height() <= 0)
        return;
    const double areaWidth = DPtoLP(area.Width());
    const double areaHeight = DPtoLP(area.Height());
    if (!(areaWidth > 0) || !(areaHeight > 0))
        return;
    const double s = 2 * std::max(extent.Width() / areaWidth, extent.Height() / areaHeight);

    CDrawOutput output;
    output.SetShowScale(1 / s);
    const CPoint centre = area.CenterPoint();
    const double cx = DPtoLP(centre.x);
    const double cy = DPtoLP(centre.y);
    const auto whole = [](double v) { return WholeWithin<int>(v, WHOLE_TRUNCATE, 0); }; // drawn only
    const int ox1 = whole(-(cx - extent.Width() / s));
    const int oy1 = whole(-(cy - (height - extent.Height()) / s));
    const int ox2 = whole(-(cx + DecimalValue(m_fXSpacing) / s));
    const int oy3 = whole(-(cy - height / s - DecimalValue(m_fYSpacing) / s));
    const int origins[4][2] = {{ox1, oy1}, {ox2, oy1}, {ox1, oy3}, {ox2, oy3}};
    for (const auto& o : origins) {
        output.SetClientOrg(CDPoint(s * o[0], s * o[1]));
        m_pPathManager->Draw(dc, &output, extent);
    }
}
