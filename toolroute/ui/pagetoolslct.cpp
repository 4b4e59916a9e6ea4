// The tool page (pagetoolslct.h).
#include "pagetoolslct.h"

#include "dlgtooledit.h"
#include "layeredpasses.h"
#include "pagepathbase.h"
#include "routerranges.h"
#include "toolparafile.h"

#include <cmath>
#include <cstring>

IMPLEMENT_DYNCREATE(CPageToolSlct, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageToolSlct, CPageUnitSet)
ON_CBN_SELCHANGE(IDC_TOOL_COMBO, &CPageToolSlct::OnSelchangeTool)
ON_BN_CLICKED(IDC_TOOL_LIBRARY, &CPageToolSlct::OnToolLibrary)
END_MESSAGE_MAP()

CPageToolSlct::CPageToolSlct() : CPageUnitSet(IDD_PAGE_TOOLSLCT) {}

void CPageToolSlct::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOOL_COMBO, m_comboTool);
    DDX_Control(pDX, IDC_TOOL_CUTDEPTH, m_editCutDepth);
    DDX_Control(pDX, IDC_TOOL_SECONDLENGTH, m_editSecondLength);
    DDX_Control(pDX, IDC_TOOL_PASSDEPTH, m_editPassDepth);
    // The depths from 0 up to the longest length a router path takes (routerranges.h); a stored depth or
    // depth parameter below 0, which the path keeps and cuts, is taken back as loaded.
    DDX_TextMetric(pDX, IDC_TOOL_CUTDEPTH, m_fCutDepth);
    DDV_KeptPathValue(pDX, m_fCutDepth, ROUTER_DEPTH_RANGE);
    DDX_TextMetric(pDX, IDC_TOOL_SECONDLENGTH, m_fSecondLength);
    DDV_KeptPathValue(pDX, m_fSecondLength, ROUTER_DEPTH_PARA_RANGE);
    DDX_Check(pDX, IDC_TOOL_LAYERED, m_bLayered);
    DDX_TextMetric(pDX, IDC_TOOL_PASSDEPTH, m_fPassDepth);
    if (m_bLayered) { // an unused pass depth is not looked at
        DDV_PathValue(pDX, m_fPassDepth, (float)ROUTER_LENGTH_MOST);
        DDV_PassCount(pDX);
    }
    DDX_Radio(pDX, IDC_TOOL_ORDER, m_nOrder);
}

void CPageToolSlct::DDV_PassCount(CDataExchange* pDX) {
    if (!pDX->m_bSaveAndValidate || LaysNothing(m_fPassDepth))
        return;
    // Counted on the typed decimals, as the job writer counts them (169 mm at 0.0169 mm is 10 000 passes).
    const double depth = DecimalValue(m_fCutDepth);
    const double passes = LayeredPassCount(m_fCutDepth, m_fPassDepth);
    if (passes <= ROUTER_PASSES_MOST)
        return;
    CString text;
    text.Format("The depth per pass cuts the depth of %g mm in %.0f passes; a depth is cut in at most %.0f. "
                "Please enter a depth per pass of at least %g mm.",
                depth, passes, ROUTER_PASSES_MOST, depth / ROUTER_PASSES_MOST);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

BOOL CPageToolSlct::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editCutDepth.CreateSpin();
    m_editSecondLength.CreateSpin();
    m_editPassDepth.CreateSpin();
    FillToolCombo();
    return TRUE;
}

void CPageToolSlct::FillToolCombo() {
    tagTOOLPARA active;
    std::memset(&active, 0, sizeof active);
    active.nID = -1;
    GetActiveToolPara(active);
    CStringArray names;
    CWordArray ids;
    GetAllToolName(names, ids);

    m_comboTool.ResetContent();
    int chosen = -1;
    for (INT_PTR i = 0; i < names.GetSize() && i < ids.GetSize(); ++i) {
        const int item = m_comboTool.AddString(names[i]);
        m_comboTool.SetItemData(item, ids[i]);
        if (chosen < 0 && (int)ids[i] == active.nID)
            chosen = item;
    }
    if (m_comboTool.GetCount() > 0)
        m_comboTool.SetCurSel(chosen >= 0 ? chosen : 0);
}

void CPageToolSlct::OnSelchangeTool() {
    const int item = m_comboTool.GetCurSel();
    if (item < 0)
        return;
    tagTOOLPARA tool;
    std::memset(&tool, 0, sizeof tool);
    GetToolPara((int)m_comboTool.GetItemData(item), tool);
    SetActiveToolPara(tool);
}

// The tool chosen in the library's dialog becomes the active tool, so that the refilled combo shows it.
void CPageToolSlct::OnToolLibrary() {
    const int item = m_comboTool.GetCurSel();
    const int id = item < 0 ? -1 : (int)m_comboTool.GetItemData(item);
    const int chosen = SlctTool(id);
    if (chosen < 0)
        return;
    tagTOOLPARA tool;
    std::memset(&tool, 0, sizeof tool);
    GetToolPara(chosen, tool);
    SetActiveToolPara(tool);
    FillToolCombo();
}
