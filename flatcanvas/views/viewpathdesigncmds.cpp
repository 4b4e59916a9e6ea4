// The path design view's commands and messages whose work is not part of this library yet: each is
// bound, enabled and does nothing, and a message is answered with 0. A subject that gets its own source
// file takes its handlers out of this one.
#include "viewpathdesign.h"

// ---- laser path commands
void CViewPathDesign::OnLaserPathCut() {}
void CViewPathDesign::OnLaserPathSweep() {}
void CViewPathDesign::OnLaserImageSweep() {}
void CViewPathDesign::OnLaserPathPointDrill() {}
void CViewPathDesign::OnLaserPathLineDrill() {}
void CViewPathDesign::OnLaserPathRegionDrill() {}
void CViewPathDesign::OnLaserRotateCut() {}
void CViewPathDesign::OnPathDesign() {}
void CViewPathDesign::OnPathEdgeExtend() {}

// ---- laser modes, layer settings and light-guide-plate pattern
void CViewPathDesign::OnLaserRoutemathPara() {}
void CViewPathDesign::OnLaserLayerAttrSet() {}
void CViewPathDesign::OnLaserLGPDesign() {}
void CViewPathDesign::OnLaserModeImport() {}
void CViewPathDesign::OnLaserModeExport() {}
LRESULT CViewPathDesign::OnWMLaserModeChange(WPARAM, LPARAM) {
    return 0;
}

// ---- letter cut positions, scissor paths, slot and fold output
void CViewPathDesign::OnScissorTop() {}
void CViewPathDesign::OnScissorBottom() {}
void CViewPathDesign::OnCutWordSetPoint() {}
void CViewPathDesign::OnCutWordPathEdit() {}
void CViewPathDesign::OnCutWordPathAdd() {}
void CViewPathDesign::OnCutWordPathDelete() {}
void CViewPathDesign::OnCutWordSetStart() {}
void CViewPathDesign::OnCutWordReverse() {}
void CViewPathDesign::OnCutWordInnerChange() {}
void CViewPathDesign::OnSlotCfg() {}
void CViewPathDesign::OnSlotOut() {}
void CViewPathDesign::OnFoldOut() {}
void CViewPathDesign::OnFoldReboundTest() {}
