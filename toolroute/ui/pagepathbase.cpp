// The base of the path parameter pages (pagepathbase.h).
#include "pagepathbase.h"

#include "decimalword.h"
#include "laserdrillpath.h"
#include "lasercutpath.h"
#include "lasersweeppath.h"
#include "templatesettle.h"

// Gives the path parameter pages their empty default exchanges and a way to enable controls, and
// adds two helpers for values that a path cannot use as stored. TellSpacingRaised reports one
// raised spacing at once, while SettleTemplatePath corrects a whole path in place by its type and
// returns the raised spacings as text for its caller.
IMPLEMENT_DYNCREATE(CPagePathBase, CPropertyPage)

BEGIN_MESSAGE_MAP(CPagePathBase, CPageUnitSet)
END_MESSAGE_MAP()

CPagePathBase::CPagePathBase() : CPageUnitSet(IDD_PAGE_PATHBASE) {}

CPagePathBase::CPagePathBase(UINT nIDTemplate) : CPageUnitSet(nIDTemplate) {}

void CPagePathBase::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
}

void CPagePathBase::GetPathPara(CBasePath*) {}

void CPagePathBase::SetPathPara(CBasePath*) {}

void CPagePathBase::EnableItem(int id, BOOL enable) {
    // Pages may call this before they are shown; an id the page's template lacks is passed over.
    if (!GetSafeHwnd())
        return;
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable);
}

void TellSpacingRaised(const tagPATHFLOOR& floor, float typed) {
    CString text;
    text.Format("A %s of %g mm lays nothing. It is raised to the least %s, %g mm.", floor.name,
                DecimalValue(typed), floor.name, DecimalValue(floor.least));
    AfxMessageBox(text, MB_ICONINFORMATION);
}

namespace {

// The spacing raised to its field's least value when it lays nothing, noted in raised.
void RaiseSpacing(float& spacing, const tagPATHFLOOR& floor, CString& raised) {
    if (!RaiseToFloor(spacing, floor))
        return;
    CString line;
    // One line per field, so a region path with both spacings raised returns two lines.
    line.Format("%s: %g mm\n", floor.name, DecimalValue(floor.least));
    raised += line;
}

} // namespace

CString SettleTemplatePath(CBasePath& path) {
    CString raised;
    if (auto* cut = dynamic_cast<CLaserCutPath*>(&path)) {
        tagLASERCUTPARA block;
        cut->GetParaBlock(block);
        // Side 3 is exempt here because SettleCutSide would turn it into 2. The block is written
        // back only when something changed.
        if (block.nCutPos != CUT_SIDE_ROTARY && SettleCutSide(block.nCutPos, block.bCompensate))
            cut->SetParaBlock(block);
    } else if (auto* sweep = dynamic_cast<CLaserSweepPath*>(&path)) { // the image path is one too
        RaiseSpacing(sweep->m_fLineSpace, SWEEP_LINE_SPACING_FLOOR, raised);
    } else if (auto* line = dynamic_cast<CLaserDrillLinePath*>(&path)) {
        if (line->m_nMode == 0) // the holes are laid at the spacing; otherwise at the nodes
            RaiseSpacing(line->m_fSpacing, LINE_DRILL_SPACING_FLOOR, raised);
    } else if (auto* region = dynamic_cast<CLaserDrillRegionPath*>(&path)) {
        RaiseSpacing(region->m_fSpacingX, REGION_COLUMN_SPACING_FLOOR, raised);
        RaiseSpacing(region->m_fSpacingY, REGION_ROW_SPACING_FLOOR, raised);
    }
    // Empty means that no spacing was raised; a changed cut side is not reported.
    return raised;
}
