// The path set tree's default template dialog: the kind's own path dialog (see pagelaserpathset.h).
#include "pagelaserpathset.h"

#include "dlglaserpath.h"
#include "lasercutpath.h"
#include "lasersweeppath.h"

namespace {

// Runs the kind's dialog and, on OK or Replace, makes a template path for no element with the dialog's
// priority and values.
template <class Dlg, class Path> CBasePath* RunKindDialog(CString& name) {
    Dlg dlg;
    dlg.m_strPathName = name;
    if (dlg.DoModal() != IDOK)
        return nullptr;
    auto* path = new Path(0, dlg.m_nPriority);
    dlg.SetLastPara(path);
    name = dlg.m_strPathName;
    return path;
}

} // namespace

CBasePath* RunPathTemplateDialog(int designType, CString& name) {
    switch (designType) {
    case DESIGN_PATH_LASER_CUT:
        return RunKindDialog<CDlgLaserCut, CLaserCutPath>(name);
    case DESIGN_PATH_LASER_SWEEP:
        return RunKindDialog<CDlgLaserSweep, CLaserSweepPath>(name);
    default:
        return nullptr;
    }
}
