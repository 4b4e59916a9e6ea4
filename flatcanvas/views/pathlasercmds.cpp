// The path design view's laser path commands: the path set sheet commands (cut, rotary cut, the drills,
// sweep), image engraving, the path choice dialog and the 45-degree edge path. Each command asks for the
// parameters once and then makes one path per selected element, which the document's path manager owns
// from then on.
#include "viewpathdesign.h"

#include "dlglaserpath.h"
#include "dlgmodeport.h"
#include "edit2ddoc.h"
#include "edgeextendpath.h"
#include "eleset.h"
#include "imageset.h"
#include "lasercutpath.h"
#include "lasersweeppath.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "rasterdib.h"
#include "sheetpathset.h"

namespace {

// What the view does once the paths are made.
enum class Repaint { Never, WhenSelected, WhenReplaced };

// One sheet command: the sheet's caption string, the path set type, whether each new path is drawn at
// once and when the view repaints at the end.
struct LaserSheetRow {
    UINT caption;
    int pathType;
    bool drawn;
    Repaint repaint;
};

constexpr LaserSheetRow kCutRow{49022, DESIGN_PATH_LASER_CUT, false, Repaint::WhenSelected};
constexpr LaserSheetRow kRotateCutRow{49032, 8, false, Repaint::WhenSelected};
constexpr LaserSheetRow kPointDrillRow{49023, 5, true, Repaint::WhenReplaced};
constexpr LaserSheetRow kLineDrillRow{49025, 6, true, Repaint::WhenReplaced};
constexpr LaserSheetRow kRegionDrillRow{49024, 7, true, Repaint::Never};
constexpr LaserSheetRow kSweepRow{49026, DESIGN_PATH_LASER_SWEEP, true, Repaint::Never};
constexpr UINT kImageSweepCaption = 49027;

// The picture of an image element; null when the element has none.
HDIB PictureOf(CEleSet& set, int id) {
    CImageItem* item = set.GetImageSet()->GetItem(set.GetEleTypeID(id));
    return item ? item->dib : nullptr;
}

// Height of a picture in pixels; 0 when it cannot be read.
DWORD PictureRows(HDIB dib) {
    LPVOID bits = dib ? GlobalLock(dib) : nullptr;
    if (!bits)
        return 0;
    const DWORD rows = DIBHeight(bits);
    GlobalUnlock(dib);
    return rows;
}

// Hands a new path for element id to the manager, its old paths gone first when replace is set, and
// draws it at once when asked.
void AddElementPath(CViewPathDesign& view, CPathManager& manager, CBasePath* path, int id, int replace,
                    bool draw) {
    if (replace == 1)
        manager.DeletePath(id);
    const int index = manager.AddNewPath(path);
    if (!draw || index < 0 || !::IsWindow(view.GetSafeHwnd()))
        return;
    CClientDC dc(&view);
    manager.DrawSinglePath(&dc, view.GetDrawOutput(), view.GetClientPageRect(), index);
}

// Runs one sheet command.
void RunLaserSheet(CViewPathDesign& view, const LaserSheetRow& row) {
    CPathManager* manager = view.GetPathManager();
    if (!manager)
        return;
    CSheetPathSet sheet(CViewPathDesign::LaserCaption(row.caption), &view);
    sheet.m_pPathManager = manager;
    sheet.SetPathType(row.pathType);
    if (sheet.DoModal() != IDOK)
        return;
    sheet.SavePathSet();
    view.ReloadLaserModes();

    CEleSet& set = view.GetEditDoc()->m_EleSet;
    const int selected = set.GetSelEleNumbers();
    // A type the path factory makes no template for makes no path.
    CString laidNothing;
    if (sheet.m_pTmplPath) {
        for (int i = 0; i < selected; ++i) {
            const int id = set.GetSelEleID(i);
            CBasePath* path = sheet.m_pTmplPath->CreateNew();
            if (!path)
                continue;
            path->ResetEleID(id);
            CRingArray scratch;
            path->Calc(id, *set.ReadPureGraphRing(id, scratch));
            laidNothing += CViewPathDesign::LaidNothingLine(path);
            AddElementPath(view, *manager, path, id, sheet.m_nReplace, row.drawn);
        }
    }
    CViewPathDesign::TellLaidNothing(laidNothing);
    const bool repaint = (row.repaint == Repaint::WhenSelected && selected > 0) ||
                         (row.repaint == Repaint::WhenReplaced && sheet.m_nReplace == 1);
    if (repaint)
        view.Invalidate();
}

// Runs the path dialog of OnPathDesign and makes a path of its kind, priority and values per selected
// element.
template <class Dlg, class Path> void RunPathDialog(CViewPathDesign& view, CPathManager& manager) {
    Dlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    CEleSet& set = view.GetEditDoc()->m_EleSet;
    CString laidNothing;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
        const int id = set.GetSelEleID(i);
        auto* path = new Path(id, dlg.m_nPriority);
        dlg.SetLastPara(path);
        CRingArray scratch;
        path->Calc(id, *set.ReadPureGraphRing(id, scratch));
        laidNothing += CViewPathDesign::LaidNothingLine(path);
        AddElementPath(view, manager, path, id, dlg.m_nReplace, true);
    }
    CViewPathDesign::TellLaidNothing(laidNothing);
}

} // namespace

// ---- the sheet commands

void CViewPathDesign::OnLaserPathCut() {
    RunLaserSheet(*this, kCutRow);
}
void CViewPathDesign::OnLaserRotateCut() {
    RunLaserSheet(*this, kRotateCutRow);
}
void CViewPathDesign::OnLaserPathPointDrill() {
    RunLaserSheet(*this, kPointDrillRow);
}
void CViewPathDesign::OnLaserPathLineDrill() {
    RunLaserSheet(*this, kLineDrillRow);
}
void CViewPathDesign::OnLaserPathRegionDrill() {
    RunLaserSheet(*this, kRegionDrillRow);
}
void CViewPathDesign::OnLaserPathSweep() {
    RunLaserSheet(*this, kSweepRow);
}

// Image engraving: one sweep line per pixel row of the first selected picture; only the selected
// pictures get paths.
void CViewPathDesign::OnLaserImageSweep() {
    CPathManager* manager = GetPathManager();
    if (!manager)
        return;
    CEleSet& set = GetEditDoc()->m_EleSet;
    const int imageSet = MorGetImageSetIndex(&set);
    const int selected = set.GetSelEleNumbers();
    int first = 0;
    while (first < selected && set.GetEleSetIndex(set.GetSelEleID(first)) != imageSet)
        ++first;
    if (first == selected)
        return;

    CSheetPathSet sheet(CViewPathDesign::LaserCaption(kImageSweepCaption), this);
    sheet.m_pPathManager = manager;
    const int firstId = set.GetSelEleID(first);
    const DWORD rows = PictureRows(PictureOf(set, firstId));
    if (rows > 0)
        sheet.SetImageSweepDist(set.GetEleRect(firstId).Height() / rows);
    sheet.SetPathType(DESIGN_PATH_LASER_IMAGE);
    if (sheet.DoModal() != IDOK)
        return;
    sheet.SavePathSet();
    ReloadLaserModes();
    if (!sheet.m_pTmplPath)
        return;
    CString laidNothing;
    for (int i = first; i < selected; ++i) {
        const int id = set.GetSelEleID(i);
        if (set.GetEleSetIndex(id) != imageSet)
            continue;
        CBasePath* path = sheet.m_pTmplPath->CreateNew();
        if (!path)
            continue;
        path->ResetEleID(id);
        path->Calc(id, PictureOf(set, id), set.GetEleRect(id));
        laidNothing += LaidNothingLine(path);
        AddElementPath(*this, *manager, path, id, sheet.m_nReplace, true);
    }
    TellLaidNothing(laidNothing);
}

// The path choice, then the sweep or the cut dialog; one path per selected element.
void CViewPathDesign::OnPathDesign() {
    CPathManager* manager = GetPathManager();
    if (!manager)
        return;
    CDlgPathSlct choice;
    if (choice.DoModal() != IDOK)
        return;
    if (choice.m_nKind == CDlgPathSlct::KIND_LASER_SWEEP)
        RunPathDialog<CDlgLaserSweep, CLaserSweepPath>(*this, *manager);
    else
        RunPathDialog<CDlgLaserCut, CLaserCutPath>(*this, *manager);
}

// The 45-degree edge path of every selected element, in place of its paths.
void CViewPathDesign::OnPathEdgeExtend() {
    CPathManager* manager = GetPathManager();
    if (!manager)
        return;
    CEleSet& set = GetEditDoc()->m_EleSet;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
        const int id = set.GetSelEleID(i);
        auto* path = new CEdgeExtendPath(id, 0);
        CRingArray scratch;
        path->Calc(id, *set.ReadPureGraphRing(id, scratch));
        AddElementPath(*this, *manager, path, id, 1, true);
    }
}
