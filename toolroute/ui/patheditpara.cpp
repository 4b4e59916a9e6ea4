// Parameter editing of the path kinds. The laser cut, sweep, image and point drill kinds edit their values
// in the path set sheet of their design type; on OK the path takes the pages' values and name, and the
// manager's laser mode table is read again from the mode file, where the laser page keeps the user's modes.
// The laser line and region drills and the router kinds run their own parameter dialog. Cancel changes
// neither the path nor the name.
#include "dlglaserpath.h"
#include "dlgmachinepath.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "lasermodefile.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pagelasermodeset.h"
#include "pathmanager.h"
#include "sheetpathset.h"

namespace {

int EditInPathSetSheet(CBasePath& path, CString& name, CPathManager* manager) {
    CSheetPathSet sheet(path.GetPathName(), nullptr, 0);
    sheet.m_pPathManager = manager;
    sheet.SetPathType(path.GetDesignPathType());
    sheet.m_strPathName = name;
    sheet.LoadPathSet(&path);
    if (sheet.DoModal() != IDOK)
        return 0;
    sheet.GetPathData(&path);
    name = sheet.m_strPathName;
    if (manager) {
        CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
        LoadModeInfoFromFile(LaserModeFileName(), modes);
        manager->SetLaserModeInfo(modes);
    }
    return 1;
}

template <class Dlg, class Path> int EditInDialog(Path& path, CString& name) {
    Dlg dlg;
    dlg.LoadInitPara(&path);
    dlg.m_strPathName = name;
    if (dlg.DoModal() != IDOK)
        return 0;
    dlg.SetLastPara(&path);
    name = dlg.m_strPathName;
    return 1;
}

} // namespace

int CLaserCutPath::EditPara(CString& name, CPathManager* manager) {
    return EditInPathSetSheet(*this, name, manager);
}

// Also the image kind's: the sheet follows the path's design type.
int CLaserSweepPath::EditPara(CString& name, CPathManager* manager) {
    return EditInPathSetSheet(*this, name, manager);
}

int CLaserDrillPointPath::EditPara(CString& name, CPathManager* manager) {
    return EditInPathSetSheet(*this, name, manager);
}

int CLaserDrillLinePath::EditPara(CString& name, CPathManager*) {
    return EditInDialog<CDlgLineDrill>(*this, name);
}

int CLaserDrillRegionPath::EditPara(CString& name, CPathManager*) {
    return EditInDialog<CDlgRegionDrill>(*this, name);
}

int CMachine25CutPath::EditPara(CString& name) {
    return EditInDialog<CDlgMachine25CutPath>(*this, name);
}

int CMachineCutPath::EditPara(CString& name) {
    return EditInDialog<CDlgMachineCut>(*this, name);
}

int CMachineSweepPath::EditPara(CString& name) {
    return EditInDialog<CDlgMachineSweep>(*this, name);
}

int CMachineDrillPointPath::EditPara(CString& name) {
    return EditInDialog<CDlgMachinePointDrill>(*this, name);
}

int CMachineDrillLinePath::EditPara(CString& name) {
    return EditInDialog<CDlgMachineLineDrill>(*this, name);
}

int CMachineDrillRegionPath::EditPara(CString& name) {
    return EditInDialog<CDlgMachineRegionDrill>(*this, name);
}
