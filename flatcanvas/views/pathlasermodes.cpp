// The path design view's laser tables: the engraving parameters with the laser mode table, the layer
// table, the mode reload the mode page asks for, and mode import and export. The sheets work on copies
// that go back to the path manager only on OK; the mode page works on the user's mode file alone.
#include "viewpathdesign.h"

#include "dlgmodeport.h"
#include "flatcanvasmodule.h"
#include "lasermodefile.h"
#include "pagelaserengravepara.h"
#include "pagelasermodeset.h"
#include "pathmanager.h"
#include "sheetlayerinfoset.h"

namespace {

constexpr UINT kEngraveSheetCaption = 40103;
constexpr UINT kLayerSheetCaption = 51045;

} // namespace

CString CViewPathDesign::LaserCaption(UINT id) {
    char text[256] = {};
    LoadString(flatcanvas::GetResourceLibrary(), id, text, sizeof text);
    return CString(text);
}

void CViewPathDesign::ReloadLaserModes() {
    CPathManager* manager = GetPathManager();
    if (!manager)
        return;
    // A file that cannot be read gives an empty table.
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    LoadModeInfoFromFile(LaserModeFileName(), modes);
    manager->SetLaserModeInfo(modes);
}

LRESULT CViewPathDesign::OnWMLaserModeChange(WPARAM, LPARAM) {
    ReloadLaserModes();
    return 1;
}

void CViewPathDesign::OnLaserRoutemathPara() {
    CPathManager* manager = GetPathManager();
    if (!manager)
        return;
    CPropertySheet sheet(LaserCaption(kEngraveSheetCaption));
    CPageLaserEngravePara engrave;
    CPageLaserModeSet modes;
    sheet.AddPage(&engrave);
    sheet.AddPage(&modes);
    // The mode page lists the user's mode file, which it writes on every change: the document's table (a
    // drawing's modes, kept by its paths) is never handed to it.
    if (sheet.DoModal() != IDOK)
        return;
    engrave.SaveToFile();
    manager->SetLaserModeInfo(modes.m_arModes);
}

void CViewPathDesign::OnLaserLayerAttrSet() {
    CPathManager* manager = GetPathManager();
    if (!manager)
        return;
    CSheetLayerInfoSet sheet(LaserCaption(kLayerSheetCaption));
    manager->GetLayerInfo(sheet.m_arLayerInfo);
    sheet.AddPages();
    if (sheet.DoModal() == IDOK)
        manager->SetLayerInfo(sheet.m_arLayerInfo);
}

// The file dialog, then the import dialog on the chosen file; Cancel in the file dialog ends it.
void CViewPathDesign::OnLaserModeImport() {
    RunModeImport(this);
}

void CViewPathDesign::OnLaserModeExport() {
    CDlgModeExport dlg;
    dlg.DoModal();
}
