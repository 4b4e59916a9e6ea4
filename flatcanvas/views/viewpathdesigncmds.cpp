// The path design view's commands and messages whose work is not part of this library yet: each is
// bound, enabled and does nothing, and a message is answered with 0. A subject that gets its own source
// file takes its handlers out of this one.
#include "viewpathdesign.h"

// ---- template paths, part fill, grid fill and laser cut flags
void CViewPathDesign::OnLaserColorPartFill() {}
void CViewPathDesign::OnNewLaserColorPartFill() {}
void CViewPathDesign::OnLaserSetFlag() {}
LRESULT CViewPathDesign::OnWMRoutemath(WPARAM, LPARAM) {
    return 0;
}
LRESULT CViewPathDesign::OnWMPartFill(WPARAM, LPARAM) {
    return 0;
}
LRESULT CViewPathDesign::OnWMChangeLaserCutFlag(WPARAM, LPARAM) {
    return 0;
}
LRESULT CViewPathDesign::OnWMGridFill(WPARAM, LPARAM) {
    return 0;
}
