// The tool-path design view (see viewpathdesign.h): its window life, the path sheet, the path-design
// mode, the context menu, the path list commands and single-path editing.
#include "viewpathdesign.h"
#include "eleset.h"
#include "flatcanvasmodule.h"
#include "imageset.h"
#include "laserimagepath.h"
#include "measureoperators.h"
#include "opermainframe.h"
#include "opersdiframe.h"
#include "pagelaserpathlist.h"
#include "pagelaserpathset.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "patheditoperators.h"
#include "sheetroutemath.h"

IMPLEMENT_DYNCREATE(CViewPathDesign, CEdit2DView)

BEGIN_MESSAGE_MAP(CViewPathDesign, CEdit2DView)
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
// laser path commands
ON_COMMAND(45001, &CViewPathDesign::OnLaserPathCut)
ON_COMMAND(45002, &CViewPathDesign::OnLaserPathSweep)
ON_COMMAND(45020, &CViewPathDesign::OnLaserImageSweep)
ON_COMMAND(45029, &CViewPathDesign::OnLaserPathPointDrill)
ON_COMMAND(45030, &CViewPathDesign::OnLaserPathLineDrill)
ON_COMMAND(45031, &CViewPathDesign::OnLaserPathRegionDrill)
ON_COMMAND(45095, &CViewPathDesign::OnLaserRotateCut)
// the path list, the path sheet and the order numbers
ON_COMMAND(45003, &CViewPathDesign::OnLaserPathEdit)
ON_COMMAND(45004, &CViewPathDesign::OnLaserPathDelete)
ON_COMMAND(45015, &CViewPathDesign::OnCmdShowPropertyPage)
ON_UPDATE_COMMAND_UI(45015, &CViewPathDesign::OnUpdateShowPropertyPage)
ON_COMMAND(45028, &CViewPathDesign::OnCmdShowSortNumber)
ON_UPDATE_COMMAND_UI(45028, &CViewPathDesign::OnUpdateShowSortNumber)
// laser job output and device configuration
ON_COMMAND(45019, &CViewPathDesign::OnLaserCfgDevice)
ON_COMMAND(45034, &CViewPathDesign::OnPathOutToMachine)
ON_COMMAND(45065, &CViewPathDesign::OnPathOutTo2In1Machine)
// commands that do nothing in this view
ON_COMMAND(45036, &CViewPathDesign::OnNoCommand)
ON_COMMAND(45039, &CViewPathDesign::OnNoCommand)
ON_COMMAND(45043, &CViewPathDesign::OnNoCommand)
ON_COMMAND(45045, &CViewPathDesign::OnNoCommand)
ON_COMMAND(45050, &CViewPathDesign::OnNoCommand)
ON_COMMAND(45051, &CViewPathDesign::OnNoCommand)
ON_COMMAND(45066, &CViewPathDesign::OnNoCommand)
// machine-tool paths and output
ON_COMMAND(45037, &CViewPathDesign::OnMachinePathCut)
ON_COMMAND(45038, &CViewPathDesign::OnMachinePathSweep)
ON_COMMAND(45055, &CViewPathDesign::OnMachinePath3DCut)
ON_COMMAND(45040, &CViewPathDesign::OnMachineDrillPoint)
ON_COMMAND(45041, &CViewPathDesign::OnMachineDrillLine)
ON_COMMAND(45042, &CViewPathDesign::OnMachineDrillRegion)
ON_COMMAND(45044, &CViewPathDesign::OnMachineCfgDevice)
ON_COMMAND(45057, &CViewPathDesign::OnMachineOutput)
// letter cut positions, scissor paths, slot and fold output
ON_COMMAND(45048, &CViewPathDesign::OnScissorTop)
ON_COMMAND(45049, &CViewPathDesign::OnScissorBottom)
ON_COMMAND(45070, &CViewPathDesign::OnCutWordSetPoint)
ON_COMMAND(45090, &CViewPathDesign::OnCutWordPathEdit)
ON_COMMAND(41060, &CViewPathDesign::OnCutWordPathAdd)
ON_COMMAND(41061, &CViewPathDesign::OnCutWordPathDelete)
ON_COMMAND(41063, &CViewPathDesign::OnCutWordSetStart)
ON_COMMAND(41064, &CViewPathDesign::OnCutWordReverse)
ON_COMMAND(41065, &CViewPathDesign::OnCutWordInnerChange)
ON_COMMAND(45091, &CViewPathDesign::OnSlotCfg)
ON_COMMAND(45092, &CViewPathDesign::OnSlotOut)
ON_COMMAND(45093, &CViewPathDesign::OnFoldOut)
ON_COMMAND(45094, &CViewPathDesign::OnFoldReboundTest)
// device kinds
ON_COMMAND_EX(ID_PATHDEVICE_1, &CViewPathDesign::OnChangeDevice)
ON_COMMAND_EX(ID_PATHDEVICE_2, &CViewPathDesign::OnChangeDevice)
ON_COMMAND_EX(ID_PATHDEVICE_3, &CViewPathDesign::OnChangeDevice)
ON_UPDATE_COMMAND_UI(ID_PATHDEVICE_1, &CViewPathDesign::OnUpdateChangeDevice)
ON_UPDATE_COMMAND_UI(ID_PATHDEVICE_2, &CViewPathDesign::OnUpdateChangeDevice)
ON_UPDATE_COMMAND_UI(ID_PATHDEVICE_OTHER, &CViewPathDesign::OnUpdateChangeDevice)
ON_UPDATE_COMMAND_UI(ID_PATHDEVICE_3, &CViewPathDesign::OnUpdateChangeDevice)
// template paths, part fill, grid fill and laser cut flags
ON_COMMAND(45058, &CViewPathDesign::OnLaserColorPartFill)
ON_COMMAND(45076, &CViewPathDesign::OnNewLaserColorPartFill)
ON_COMMAND(45067, &CViewPathDesign::OnLaserSetFlag)
// laser modes, layers and light-guide-plate pattern
ON_COMMAND(45059, &CViewPathDesign::OnLaserRoutemathPara)
ON_COMMAND(45060, &CViewPathDesign::OnLaserLayerAttrSet)
ON_COMMAND(45068, &CViewPathDesign::OnLaserLGPDesign)
ON_COMMAND(45087, &CViewPathDesign::OnLaserModeImport)
ON_COMMAND(45088, &CViewPathDesign::OnLaserModeExport)
// single-path editing
ON_COMMAND(41055, &CViewPathDesign::OnPathSetStart)
ON_COMMAND(41056, &CViewPathDesign::OnPathReverse)
ON_COMMAND(41057, &CViewPathDesign::OnPathMovePrev)
ON_COMMAND(41058, &CViewPathDesign::OnPathMovenext)
ON_COMMAND(41059, &CViewPathDesign::OnPathEditFinish)
ON_COMMAND(41062, &CViewPathDesign::OnPathEditFinish)
// messages
ON_MESSAGE(WM_APPLYTEMPLATES, &CViewPathDesign::OnWMRoutemath)
ON_MESSAGE(WM_PARTFILL, &CViewPathDesign::OnWMPartFill)
ON_MESSAGE(WM_VIEWPATHDELETE, &CViewPathDesign::OnWMPathDelete)
ON_MESSAGE(WM_VIEWPATHEDIT, &CViewPathDesign::OnWMPathChange)
ON_MESSAGE(WM_ENTERPATHDESIGN, &CViewPathDesign::OnWMEnterRoutemath)
ON_MESSAGE(WM_CHANGELASERCUTFLAG, &CViewPathDesign::OnWMChangeLaserCutFlag)
ON_MESSAGE(WM_SYMBOLCANBEDOWN, &CViewPathDesign::OnWMSymbolCanBeDown)
ON_MESSAGE(WM_LASERMODECHANGE, &CViewPathDesign::OnWMLaserModeChange)
ON_MESSAGE(WM_PATHCHANGESEQ, &CViewPathDesign::OnWMPathChangeSeq)
ON_MESSAGE(WM_GRIDFILL, &CViewPathDesign::OnWMGridFill)
END_MESSAGE_MAP()

namespace {

bool IsDeviceKind(int kind) {
    return kind >= PATHDEVICE_FIRST && kind <= PATHDEVICE_LAST;
}

// The stored kind; a value outside the kinds (an older or damaged profile) is the first kind, whose
// sub-menu exists.
int ReadDeviceKind() {
    CWinApp* app = AfxGetApp();
    const int kind = app ? (int)app->GetProfileInt(PATHDEVICE_SECTION, PATHDEVICE_KEY, PATHDEVICE_FIRST)
                         : PATHDEVICE_FIRST;
    return IsDeviceKind(kind) ? kind : PATHDEVICE_FIRST;
}

int DeviceKindOf(UINT id) {
    switch (id) {
    case ID_PATHDEVICE_1:
        return 1;
    case ID_PATHDEVICE_2:
        return 2;
    case ID_PATHDEVICE_3:
        return 3;
    default:
        return 0;
    }
}

bool IsPathEditName(COperator* op) {
    if (!op)
        return false;
    CString name;
    op->GetOperName(name);
    return name == PATHEDIT_NAME;
}

} // namespace

CViewPathDesign::CViewPathDesign() : lastDeviceKind(ReadDeviceKind()) {}

CViewPathDesign::~CViewPathDesign() {
    delete pathSheet;
    pathMenu.DestroyMenu();
}

CPathManager* CViewPathDesign::GetPathManager() const {
    CEdit2DDoc* doc = GetEditDoc();
    return doc ? doc->m_EleSet.GetPathManager() : nullptr;
}

void CViewPathDesign::SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* main = AfxGetMainWnd();
    if (main && ::IsWindow(main->GetSafeHwnd()))
        main->SendMessage(message, wParam, lParam);
}

// ---- window life and the path sheet

void CViewPathDesign::OnInitialUpdate() {
    CEdit2DView::OnInitialUpdate();
    if (!pathMenu.m_hMenu)
        pathMenu.LoadMenu(IDR_PATHDESIGN_MENU);
    CreatePathProperty();
}

void CViewPathDesign::CreatePathProperty() {
    if (pathSheet)
        return;
    // The caption is the resource library's, which holds this library's strings.
    char caption[256] = {};
    LoadString(flatcanvas::GetResourceLibrary(), IDS_PATHSHEET_CAPTION, caption, sizeof caption);
    auto* sheet = new CSheetRoutemath(caption, nullptr);
    auto* templates = new CPageLaserPathSet;
    auto* list = new CPageLaserPathList;
    sheet->AddPage(templates);
    sheet->AddPage(list);
    // The sheet owns its pages from here: deleting it deletes them.
    if (!sheet->Create(this)) {
        delete sheet;
        return;
    }
    // The sheet's size for a tab display area of the pages' size, placed beside the view's frame.
    CRect area(0, 0, PATHSHEET_AREA_WIDTH, PATHSHEET_AREA_HEIGHT);
    CTabCtrl* tab = sheet->GetTabControl();
    if (tab)
        tab->AdjustRect(TRUE, &area);
    area.OffsetRect(-area.left, -area.top);
    CRect frameRect;
    if (CWnd* frame = GetParentFrame())
        frame->GetWindowRect(frameRect);
    else
        GetWindowRect(frameRect);
    const int width = area.Width();
    const int height = area.Height() + PATHSHEET_EXTRA_HEIGHT;
    sheet->MoveWindow(frameRect.right - PATHSHEET_RIGHT_GAP - width, frameRect.top + PATHSHEET_TOP_GAP, width,
                      height);
    if (tab) {
        tab->MoveWindow(area);
        tab->Invalidate();
    }
    sheet->Invalidate();
    // Both pages' windows exist from here on.
    sheet->SetActivePage(0);
    sheet->SetActivePage(1);
    sheet->SetActivePage(0);
    CPathManager* manager = GetPathManager();
    templates->SetRelPathmanager(manager);
    list->SetRelPathmanager(manager);
    if (manager)
        manager->SetRelListPage(list);
    SendToMainWindow(WM_PATHSHEETCREATED, 0, 0);
    pathSheet = sheet;
    pathSheet->ShowWindow(SW_HIDE);
}

// The sheet goes with the view: deleting it destroys its window and deletes its pages.
void CViewPathDesign::OnDestroy() {
    CEdit2DView::OnDestroy();
    if (CPathManager* manager = GetPathManager())
        manager->SetRelListPage(nullptr);
    pathMenu.DestroyMenu();
    delete pathSheet;
    pathSheet = nullptr;
}

void CViewPathDesign::OnCmdShowPropertyPage() {
    if (!pathSheet || !::IsWindow(pathSheet->GetSafeHwnd()))
        return;
    pathSheet->ShowWindow((pathSheet->GetStyle() & WS_VISIBLE) ? SW_HIDE : SW_SHOW);
}

void CViewPathDesign::OnUpdateShowPropertyPage(CCmdUI* pCmdUI) {
    if (!pathSheet || !::IsWindow(pathSheet->GetSafeHwnd()))
        return;
    pCmdUI->SetCheck((pathSheet->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

// ---- overrides of the edit view

int CViewPathDesign::GetSubMenuIndex(int) {
    return 0;
}

int CViewPathDesign::GetNearPathID(CDPoint& point, CRingArray& rings, int& ring, CDPoint& nearPt) {
    CPathManager* manager = GetPathManager();
    return manager ? manager->GetNearPathID(point, rings, ring, nearPt, GetSnapDist()) : -1;
}

int CViewPathDesign::GetRectSlctPoints(int path, CDRect& rect, CArray<CDPoint, CDPoint>& points) {
    CPathManager* manager = GetPathManager();
    return manager ? manager->GetRectSlctPoints(path, rect, points) : 0;
}

// ---- path-design mode

void CViewPathDesign::OnRoutemath() {
    WPARAM on = 0;
    if (deviceKind != 0) {
        lastDeviceKind = deviceKind;
        deviceKind = 0;
    } else {
        deviceKind = lastDeviceKind;
        on = 1;
    }
    if (pathSheet && ::IsWindow(pathSheet->GetSafeHwnd()))
        pathSheet->ShowWindow(SW_HIDE);
    SendToMainWindow(WM_PATHDESIGNMODE, on, 0);
}

void CViewPathDesign::OnUpdateRoutemath(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(deviceKind != 0 ? 1 : 0);
}

LRESULT CViewPathDesign::OnWMEnterRoutemath(WPARAM wParam, LPARAM) {
    if (wParam) {
        deviceKind = lastDeviceKind;
    } else if (deviceKind != 0) {
        lastDeviceKind = deviceKind;
        deviceKind = 0;
    }
    return 1;
}

// The kind alone: while the mode is off it stays off and comes back with the chosen kind.
BOOL CViewPathDesign::OnChangeDevice(UINT nID) {
    const int kind = DeviceKindOf(nID);
    if (!kind)
        return FALSE;
    if (deviceKind != 0)
        deviceKind = kind;
    lastDeviceKind = kind;
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(PATHDEVICE_SECTION, PATHDEVICE_KEY, kind);
    return TRUE;
}

void CViewPathDesign::OnUpdateChangeDevice(CCmdUI* pCmdUI) {
    const int kind = DeviceKindOf(pCmdUI->m_nID);
    pCmdUI->SetCheck(kind != 0 && kind == deviceKind ? 1 : 0);
}

void CViewPathDesign::OnContextMenu(CWnd* pWnd, CPoint point) {
    if (deviceKind != 0 && !IsPathEditName(GetFrameNormalOperator())) {
        if (CMenu* sub = pathMenu.m_hMenu ? pathMenu.GetSubMenu(deviceKind - 1) : nullptr)
            sub->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
        return;
    }
    CEdit2DView::OnContextMenu(pWnd, point);
}

LRESULT CViewPathDesign::OnWMSymbolCanBeDown(WPARAM, LPARAM) {
    return 1;
}

void CViewPathDesign::OnNoCommand() {}

// ---- order numbers and the path list

void CViewPathDesign::OnCmdShowSortNumber() {
    CPathManager* manager = GetPathManager();
    if (!manager)
        return;
    CDRect page = GetPageOutRect();
    const int state = manager->ResetShowSort(page);
    Invalidate();
    SendToMainWindow(WM_SHOWSORTCHANGED, (WPARAM)state, 0);
}

void CViewPathDesign::OnUpdateShowSortNumber(CCmdUI* pCmdUI) {
    CPathManager* manager = GetPathManager();
    pCmdUI->SetCheck(manager && manager->IsShowSort() ? 1 : 0);
}

void CViewPathDesign::OnLaserPathEdit() {
    CPathManager* manager = GetPathManager();
    if (!manager)
        return;
    if (!manager->IsShowSort()) {
        CDRect page = GetPageOutRect();
        manager->ResetShowSort(page);
        Invalidate();
    }
    SendToMainWindow(WM_STARTPATHEDIT, 0, 0);
}

void CViewPathDesign::OnLaserPathDelete() {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    CEleSet& set = doc->m_EleSet;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i)
        manager->DeletePath(set.GetSelEleID(i));
    Invalidate();
}

LRESULT CViewPathDesign::OnWMPathDelete(WPARAM wParam, LPARAM lParam) {
    if (CPathManager* manager = GetPathManager()) {
        if (lParam)
            manager->DeletePath(reinterpret_cast<CBasePath*>(lParam));
        else
            manager->DeletePath((int)wParam);
    }
    Invalidate();
    return 1;
}

// The path edits its own parameters; once confirmed it is worked out again from its element: an image
// path from the element's picture and rectangle, every other kind from the element's outline. An image path
// whose picture depends on nothing that changed (its power or speed edited) keeps it as it is. One carried
// onto a shape (a picture combined with shapes) has no picture element to be made from: it keeps its
// picture, and picture settings that picture was not made with go back (the user is told).
LRESULT CViewPathDesign::OnWMPathChange(WPARAM, LPARAM lParam) {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    auto* path = reinterpret_cast<CBasePath*>(lParam);
    if (!doc || !manager || !path)
        return 1;
    CString name;
    // What the path lacked before the edit was told already (when it was made, or when its drawing was
    // opened); an edit that leaves it laying nothing, or lacking something else, is told.
    const CString lackedBefore = LaidNothingLine(path);
    if (!path->EditPara(name, manager))
        return 1;
    CEleSet& set = doc->m_EleSet;
    const int id = path->GetSrcEleID();
    // A path whose element is gone keeps what it has.
    if (set.IsEleValid(id)) {
        if (path->GetDesignPathType() == DESIGN_PATH_LASER_IMAGE) {
            CImageSet* images = MorGetImageSet(&set);
            CImageItem* image = images && set.GetEleSetIndex(id) == ELESET_IMAGE
                                    ? images->GetItem(set.GetEleTypeID(id))
                                    : nullptr;
            auto* engraving = dynamic_cast<CLaserImagePath*>(path);
            const CDRect place = set.GetEleRect(id);
            if (image && image->dib) {
                if (!engraving || !engraving->HoldsPictureFor(place))
                    path->Calc(id, image->dib, place);
            } else if (engraving && !image) {
                engraving->KeepPictureSettings();
            }
        } else {
            CRingArray scratch;
            path->CalcOnCover(id, *set.ReadPureGraphRing(id, scratch));
        }
        if (const CString lacked = LaidNothingLine(path); lacked != lackedBefore)
            TellLaidNothing(lacked);
    }
    Invalidate();
    return 1;
}

CString CViewPathDesign::LaidNothingLine(CBasePath* path) {
    return path ? PathsMissingOutput({path}) : CString();
}

void CViewPathDesign::TellLaidNothing(const CString& lines) {
    if (lines.IsEmpty())
        return;
    AfxMessageBox("These paths lay nothing, and a job with them is refused until they are changed:\n" + lines,
                  MB_OK | MB_ICONWARNING);
}

LRESULT CViewPathDesign::OnWMPathChangeSeq(WPARAM wParam, LPARAM lParam) {
    CPathManager* manager = GetPathManager();
    CDRect first, second;
    if (!manager || !manager->ExChangeSort((int)wParam, (int)lParam, first, second))
        return 0;
    Invalidate();
    return 1;
}

// ---- single-path editing

CToolPathEditOperator* CViewPathDesign::GetPathEditTool() {
    COperator* op = GetFrameNormalOperator();
    return IsPathEditName(op) ? dynamic_cast<CToolPathEditOperator*>(op) : nullptr;
}

CToolPathEditOperator* CViewPathDesign::GetPathEditPick(int& path, int& ring, CDPoint& point) {
    CToolPathEditOperator* tool = GetPathEditTool();
    if (!tool || !GetPathManager() || !tool->GetPathEditInfo(path, ring, point))
        return nullptr;
    return tool;
}

void CViewPathDesign::OnPathSetStart() {
    int path = -1, ring = -1;
    CDPoint point;
    if (GetPathEditPick(path, ring, point) && GetPathManager()->SetPathStart(path, ring, point))
        Invalidate();
}

void CViewPathDesign::OnPathReverse() {
    int path = -1, ring = -1;
    CDPoint point;
    if (GetPathEditPick(path, ring, point) && GetPathManager()->ReversePathRing(path, ring))
        Invalidate();
}

// Moves the picked ring one place in the path's output order; the tool follows it to its new index.
void CViewPathDesign::MovePickedRing(int (CPathManager::*move)(int, int)) {
    int path = -1, ring = -1;
    CDPoint point;
    CToolPathEditOperator* tool = GetPathEditPick(path, ring, point);
    if (!tool)
        return;
    const int moved = (GetPathManager()->*move)(path, ring);
    if (moved < 0)
        return;
    tool->SetNewRing(moved);
    Invalidate();
}

void CViewPathDesign::OnPathMovePrev() {
    MovePickedRing(&CPathManager::MovePathRingPrev);
}

void CViewPathDesign::OnPathMovenext() {
    MovePickedRing(&CPathManager::MovePathRingNext);
}

void CViewPathDesign::OnPathEditFinish() {
    CWnd* main = AfxGetMainWnd();
    if (auto* mdi = dynamic_cast<COperMainFrame*>(main))
        mdi->StopCurrNormalOperator();
    else if (auto* sdi = dynamic_cast<COperSDIFrame*>(main))
        sdi->StopCurrNormalOperator();
}
