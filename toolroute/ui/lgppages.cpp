// The light-guide-plate wizard pages (lgppages.h).
#include "lgppages.h"

#include "decimalword.h"
#include "outsetpages.h"

#include <algorithm>

namespace {

// Lets the user describe a light-guide plate on three wizard pages and hands the result on in two
// forms. Each page keeps its values in members that DoDataExchange moves to and from the controls;
// SavePara and LoadPara carry them to and from a fixed-size block in the settings file, and
// GetLastData copies them into the shared tahLGPSET. The blocks have no tags, so the pages must be
// saved and loaded in the same order. Finish on a page reads its controls and then asks the
// optional check.
constexpr int kEdgeIds[4] = {IDC_LIGHT_EDGE0, IDC_LIGHT_EDGE1, IDC_LIGHT_EDGE2, IDC_LIGHT_EDGE3};
constexpr int kGraphLenIds[4] = {IDC_LIGHT_GRAPHLEN1, IDC_LIGHT_GRAPHLEN2, IDC_LIGHT_GRAPHLEN3,
                                 IDC_LIGHT_GRAPHLEN4};
constexpr int kArrangeLenIds[4] = {IDC_LIGHT_ARRLEN1, IDC_LIGHT_ARRLEN2, IDC_LIGHT_ARRLEN3, IDC_LIGHT_ARRLEN4};

// Fills the combo with count strings from first and selects the choice, clamped into the list.
void FillChoices(CWnd* page, int id, UINT first, int count, int& choice) {
    CComboBox* combo = (CComboBox*)page->GetDlgItem(id);
    for (int i = 0; i < count; ++i) {
        CString text;
        text.LoadString(first + i);
        combo->AddString(text);
    }
    // choice is a reference, so the page's member is corrected too: with four strings, a loaded 7
    // becomes 3 and the later DDX_CBIndex exchange agrees with the list.
    choice = std::clamp(choice, 0, count - 1);
    combo->SetCurSel(choice);
}

// Reads the controls of the page whose Finish was pressed, then lets the wizard end when the check agrees.
BOOL FinishPage(CPropertyPage& page, const LgpFinishCheck& check) {
    // The controls are read first so that the check sees current values. An empty std::function
    // would throw when called, hence the test before it.
    return page.UpdateData(TRUE) && (!check || check());
}

} // namespace

// ---- light sources

IMPLEMENT_DYNCREATE(CPageLightSrc, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLightSrc, CPropertyPage)
ON_BN_CLICKED(IDC_LIGHT_SRCTYPE, &CPageLightSrc::OnSourceType)
ON_BN_CLICKED(IDC_LIGHT_SRCEDGES, &CPageLightSrc::OnSourceType)
END_MESSAGE_MAP()

CPageLightSrc::CPageLightSrc() : CPropertyPage(IDD_PAGE_LIGHTSRC) {}

void CPageLightSrc::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // The points button comes first in the template; the edges button follows it.
    int edges = m_nSourceType == LGP_SOURCE_EDGES;
    // The exchange goes through a local button index, 0 for points and 1 for edges. DDX_Radio
    // yields -1 when neither button is checked, which then counts as points.
    DDX_Radio(pDX, IDC_LIGHT_SRCTYPE, edges);
    if (pDX->m_bSaveAndValidate)
        m_nSourceType = edges == 1 ? LGP_SOURCE_EDGES : LGP_SOURCE_POINTS;
    for (int i = 0; i < 4; ++i)
        DDX_Check(pDX, kEdgeIds[i], m_bEdge[i]);
    for (int k = 0; k < 9; ++k)
        DDX_Check(pDX, IDC_LIGHT_POINT0 + k, m_bPoint[k]);
}

void CPageLightSrc::EnableChecks() {
    // The checks of the other source type are only greyed, not cleared, so they come back when the
    // user switches again, and GetLightSrcPos still reports both sets.
    for (int id : kEdgeIds)
        GetDlgItem(id)->EnableWindow(m_nSourceType == LGP_SOURCE_EDGES);
    for (int k = 0; k < 9; ++k)
        GetDlgItem(IDC_LIGHT_POINT0 + k)->EnableWindow(m_nSourceType == LGP_SOURCE_POINTS);
}

BOOL CPageLightSrc::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    EnableChecks();
    return TRUE;
}

void CPageLightSrc::OnSourceType() {
    // EnableChecks goes by m_nSourceType, so the clicked button must be read into it first.
    UpdateData(TRUE);
    EnableChecks();
}

BOOL CPageLightSrc::OnWizardFinish() { return FinishPage(*this, m_finishCheck); }

void CPageLightSrc::GetLightSrcPos(int& pointSet, int& edgeSet) {
    pointSet = 0;
    edgeSet = 0;
    // The nine checks do not map to consecutive bits: k = 5 gives 4 * 2 + 1, bit 9, and bits 3 and
    // 7 stay unused. Edges map directly, so edges 0 and 2 give 5.
    for (int k = 0; k < 9; ++k)
        if (m_bPoint[k])
            pointSet |= 1 << LgpPointBit(k);
    for (int i = 0; i < 4; ++i)
        if (m_bEdge[i])
            edgeSet |= 1 << i;
}

void CPageLightSrc::SavePara(CFile& file) {
    tagLGPSRCBLOCK block{m_nSourceType, 0, 0};
    GetLightSrcPos(block.nPointSet, block.nEdgeSet);
    file.Write(&block, sizeof block);
}

void CPageLightSrc::LoadPara(CFile& file) {
    tagLGPSRCBLOCK block;
    // On a failed read the page keeps the values it had; no member is touched before this test.
    if (!ReadWholeBlock(file, &block, sizeof block))
        return;
    m_nSourceType = block.nSourceType;
    for (int i = 0; i < 4; ++i)
        m_bEdge[i] = (block.nEdgeSet >> i) & 1;
    // Must use the same LgpPointBit mapping as GetLightSrcPos, or a saved pattern would return on
    // other checks.
    for (int k = 0; k < 9; ++k)
        m_bPoint[k] = (block.nPointSet >> LgpPointBit(k)) & 1;
}

void CPageLightSrc::GetLastData(tahLGPSET& set) {
    // Takes the members, not the controls, so the values are those of the last UpdateData(TRUE),
    // or the loaded or initial ones if the page was never shown.
    set.nSourceType = m_nSourceType;
    GetLightSrcPos(set.nPointSet, set.nEdgeSet);
}

// ---- base graph

IMPLEMENT_DYNCREATE(CPageLightBaseGraph, CPageUnitSet)

CPageLightBaseGraph::CPageLightBaseGraph() : CPageUnitSet(IDD_PAGE_LIGHTBASEGRAPH) {}

void CPageLightBaseGraph::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, kGraphLenIds[i], m_edit[i]);
    DDX_CBIndex(pDX, IDC_LIGHT_GRAPH, m_nGraph);
    DDX_Check(pDX, IDC_LIGHT_GRAPHOPTION, m_bOption);
    DDX_Text(pDX, IDC_LIGHT_GRAPHVALUE, m_nValue);
    for (int i = 0; i < 4; ++i)
        DDX_TextMetric(pDX, kGraphLenIds[i], m_fLen[i]);
}

BOOL CPageLightBaseGraph::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    // The edits get their windows from DDX_Control during the base class's first exchange, so the
    // spins can only be made after that call.
    for (CEditMetric& e : m_edit)
        e.CreateSpin();
    // That first exchange ran while the strings were not yet added, so the choice is selected
    // again once they are.
    FillChoices(this, IDC_LIGHT_GRAPH, IDS_LIGHT_GRAPH_FIRST, LGP_GRAPH_CHOICES, m_nGraph);
    return TRUE;
}

BOOL CPageLightBaseGraph::OnSetActive() {
    // The buttons belong to the sheet and stay as the previous page left them; coming back from
    // the arrangement page, Finish has to give way to Next here.
    if (CPropertySheet* sheet = (CPropertySheet*)GetParent())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPageUnitSet::OnSetActive();
}

BOOL CPageLightBaseGraph::OnWizardFinish() { return FinishPage(*this, m_finishCheck); }

void CPageLightBaseGraph::SavePara(CFile& file) {
    // The file holds the lengths in the order 4, 2, 3, 1: the initial 1, 1, 2, 2 are written as 2,
    // 1, 2, 1. LoadPara undoes this by field name.
    const tagLGPGRAPHBLOCK block{m_nGraph, m_bOption, m_nValue, m_fLen[3], m_fLen[1], m_fLen[2], m_fLen[0]};
    file.Write(&block, sizeof block);
}

void CPageLightBaseGraph::LoadPara(CFile& file) {
    tagLGPGRAPHBLOCK block;
    if (!ReadWholeBlock(file, &block, sizeof block))
        return;
    m_nGraph = block.nGraph;
    m_bOption = block.bOption;
    m_nValue = block.nValue;
    m_fLen[0] = block.fLen1;
    m_fLen[1] = block.fLen2;
    m_fLen[2] = block.fLen3;
    m_fLen[3] = block.fLen4;
}

void CPageLightBaseGraph::GetLastData(tahLGPSET& set) {
    set.nShape = m_nGraph;
    set.bSizeGrow = m_bOption;
    set.nSizePercent = m_nValue;
    // These indexes follow the edits, not the file: the block's first length, fLen4, ends up as
    // dMaxHeight.
    set.dWidth = DecimalValue(m_fLen[0]);
    set.dHeight = DecimalValue(m_fLen[1]);
    set.dMaxWidth = DecimalValue(m_fLen[2]);
    set.dMaxHeight = DecimalValue(m_fLen[3]);
}

// ---- arrangement

IMPLEMENT_DYNCREATE(CPageLightArrange, CPageUnitSet)

CPageLightArrange::CPageLightArrange() : CPageUnitSet(IDD_PAGE_LIGHTARRANGE) {}

void CPageLightArrange::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, kArrangeLenIds[i], m_edit[i]);
    DDX_Check(pDX, IDC_LIGHT_ARROPTION, m_bOption);
    DDX_CBIndex(pDX, IDC_LIGHT_ARRANGE, m_nArrange);
    DDX_Text(pDX, IDC_LIGHT_ARRVALUE, m_nValue);
    for (int i = 0; i < 4; ++i)
        DDX_TextMetric(pDX, kArrangeLenIds[i], m_fLen[i]);
}

BOOL CPageLightArrange::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    for (CEditMetric& e : m_edit)
        e.CreateSpin();
    FillChoices(this, IDC_LIGHT_ARRANGE, IDS_LIGHT_ARRANGE_FIRST, LGP_ARRANGE_CHOICES, m_nArrange);
    return TRUE;
}

BOOL CPageLightArrange::OnSetActive() {
    // The last page offers Finish in place of Next.
    if (CPropertySheet* sheet = (CPropertySheet*)GetParent())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPageUnitSet::OnSetActive();
}

BOOL CPageLightArrange::OnWizardFinish() { return FinishPage(*this, m_finishCheck); }

void CPageLightArrange::SavePara(CFile& file) {
    // Here the option comes before the choice, unlike in the graph block, and the lengths keep the
    // member's order, so LoadPara can copy them straight across.
    const tagLGPARRANGEBLOCK block{m_bOption, m_nArrange, m_nValue, {m_fLen[0], m_fLen[1], m_fLen[2], m_fLen[3]}};
    file.Write(&block, sizeof block);
}

void CPageLightArrange::LoadPara(CFile& file) {
    tagLGPARRANGEBLOCK block;
    if (!ReadWholeBlock(file, &block, sizeof block))
        return;
    m_bOption = block.bOption;
    m_nArrange = block.nArrange;
    m_nValue = block.nValue;
    std::copy(std::begin(block.fLen), std::end(block.fLen), m_fLen);
}

void CPageLightArrange::GetLastData(tahLGPSET& set) {
    set.bSpaceChange = m_bOption;
    set.nArrangeOption = m_nArrange;
    set.nSpacePercent = m_nValue;
    // The lengths come in pairs, minimum before normal spacing: the initial 1, 2, 1, 2 mean at
    // least 1 mm and normally 2 mm for both A and B.
    set.dMinSpaceA = DecimalValue(m_fLen[0]);
    set.dSpaceA = DecimalValue(m_fLen[1]);
    set.dMinSpaceB = DecimalValue(m_fLen[2]);
    set.dSpaceB = DecimalValue(m_fLen[3]);
}
