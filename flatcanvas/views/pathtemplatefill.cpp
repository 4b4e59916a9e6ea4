// The path design view's template paths, colour part fill, part fill, grid fill and laser cut flags.
#include "edit2ddoc.h"
#include "eleset.h"
#include "dlgcolorlist.h"
#include "graphset.h"
#include "graveringarray.h"
#include "lasermodefile.h"
#include "measureoperators.h"
#include "pagelasermodeset.h"
#include "pagelasernewcutall.h"
#include "pagelasernewsweepall.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "pathtemplates.h"
#include "ringnest.h"
#include "sheetpartcolorfill.h"
#include "savereport.h"
#include "sheetroutemath.h"
#include "templatesettle.h"
#include "shapemerge.h"
#include "undoredo.h"
#include "viewpathdesign.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDS_COLORFILL_CAPTION = 51036;
constexpr int kFillGraphKind = 14;
// The least spacing BoundGridFillPara lets through.
constexpr double kGridMinSpacing = 0.001;
// From this line width on GridFill cuts bars out of the region; below it the fill consists of
// plain lines.
constexpr double kGridMinWidth = 0.00001;

// The hatch lines of the region at the angle, each run of points an open ring of lines.
void AppendHatch(CRingArray& out, CRingArray& region, double angle, double spacing) {
    // The engraving set turns the rings by its angle, which lays its lines at minus the angle: the grid's
    // angle is counted counter-clockwise in the drawing.
    CGraveRingArray grave(0);
    grave.SetGraveAngle(-angle);
    grave.Add(region);
    CDPointArray points;
    CWordArray counts;
    if (!grave.GetDrawLines(nullptr, points, counts, 0.0, spacing, 0, 1))
        return;
    // The points of all runs lie in one list and counts holds the length of each run: with counts
    // 2 and 3 the first ring takes points 0 and 1, the second points 2 to 4. The index runs on
    // across the runs, and the test against the size stops it when the counts ask for more points
    // than there are.
    INT_PTR at = 0;
    for (INT_PTR i = 0; i < counts.GetSize(); ++i) {
        CDPointArray run;
        for (int k = 0; k < (int)counts[i] && at < points.GetSize(); ++k)
            run.Add(points[at++]);
        out.AddNewRing(run);
    }
}

// The templates whose paths were made with a spacing raised, told once when all paths are made.
class RaisedTemplates {
public:
    // The template's address is the key, so a template applied to many elements is told once, with
    // the text of its first raised path. An empty raised text means that nothing was changed.
    void Note(const CBasePath* tmpl, const CString& name, const CString& raised) {
        if (raised.IsEmpty() || std::find(m_seen.begin(), m_seen.end(), tmpl) != m_seen.end())
            return;
        m_seen.push_back(tmpl);
        m_text += "\n" + name + "\n" + raised;
    }
    void Tell() const {
        if (m_text.IsEmpty())
            return;
        CString text("These templates hold a spacing that would make a job that does nothing. Their paths "
                     "were made with the least spacing the path sheet allows; the templates are unchanged. "
                     "Set the spacing in the template to keep another.\n");
        AfxMessageBox(text + m_text, MB_OK | MB_ICONEXCLAMATION);
    }

private:
    // Kept for comparison alone: the templates are neither owned nor read through these pointers.
    std::vector<const CBasePath*> m_seen;
    CString m_text;
};

// The name a template of the path set tree is told by: its kind and its place among those applied.
CString TreeTemplateName(CBasePath* tmpl, int at) {
    CString name;
    // at counts from 0 and the text from 1, so the first template is told as "template 1".
    name.Format("%s (template %d)", (LPCTSTR)tmpl->GetPathName(), at + 1);
    return name;
}

} // namespace

// ---- templates

int CViewPathDesign::GetDesignTemplates(tagDESIGNTEMPLATES& answer) {
    // Reset first, so that the caller gets an empty record together with the count 0 when there is
    // no page to ask.
    answer = tagDESIGNTEMPLATES{};
    CPropertyPage* page = pathSheet ? pathSheet->GetPage(0) : nullptr;
    // A property page has no window until it has been shown, and without one there is nothing to
    // send the message to.
    if (!page || !::IsWindow(page->m_hWnd))
        return 0;
    ::SendMessage(page->m_hWnd, WM_GETDESIGNTEMPLATES, 0, (LPARAM)&answer);
    // The record holds 16 slots whatever the page says it gave.
    return std::clamp<int>(answer.nCount, 0, DESIGN_TEMPLATES_MAX);
}

// Makes one path from a copy of the template and gives it to the path manager. A negative colour
// and a null seed leave the copy's own calculation type. Returns the text on what was raised,
// empty when nothing was or no path could be made.
CString CViewPathDesign::AddPathFromTemplate(CBasePath* tmpl, int id, CRingArray& rings, int colour,
                                             CDPoint* seed) {
    CPathManager* manager = GetPathManager();
    CBasePath* path = tmpl && manager ? tmpl->CreateNew() : nullptr;
    if (!path)
        return CString();
    // A template saved by an earlier version may hold what no page lets through (a spacing of 0, a cut
    // side none offers): the path is made as the pages would make it; the template keeps its bytes.
    const CString raised = SettleTemplatePath(*path);
    // Colour 0 is a valid index, hence the test for 0 and above. Colour and seed have to be set
    // before Calc, which computes the path from them.
    if (colour >= 0)
        path->SetCalcTypeSlctColor(colour);
    if (seed)
        path->SetCalcTypePtFill(*seed);
    path->Calc(id, rings);
    // Collected over the calls of one command; the command shows it once at its end and empties
    // it.
    laidNothing += LaidNothingLine(path);
    const int index = manager->AddNewPath(path);
    // The new path is drawn straight away and by itself, which needs both a place in the manager
    // and a window.
    if (index >= 0 && m_hWnd) {
        CClientDC dc(this);
        manager->DrawSinglePath(&dc, &m_DrawOutput, GetClientPageRect(), index);
    }
    return raised;
}

void CViewPathDesign::GroupPathApply() {
    CEdit2DDoc* doc = GetEditDoc();
    tagDESIGNTEMPLATES answer;
    const int count = GetDesignTemplates(answer);
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    RaisedTemplates raised;
    for (int t = 0; t < count; ++t)
        for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
            const int id = set.GetSelEleID(i);
            // A new array for each element; it has to live until AddPathFromTemplate has used the
            // rings that ReadPureGraphRing returns.
            CRingArray scratch;
            CBasePath* tmpl = answer.pPaths[t];
            raised.Note(tmpl, TreeTemplateName(tmpl, t),
                        AddPathFromTemplate(tmpl, id, *set.ReadPureGraphRing(id, scratch), -1, nullptr));
        }
    raised.Tell();
    // The exchange empties the member while passing its text on, so the next command does not tell
    // the same lines again.
    TellLaidNothing(std::exchange(laidNothing, CString()));
}

// Adds to out without clearing it, and leaves it alone when the element has no rings to give.
// ColorPartFill asks for carryingOnly with cut templates; ColorPathApply does not use it.
void CViewPathDesign::RingsOfColour(CRingArray& out, int id, int colour, bool carryingOnly) {
    CEdit2DDoc* doc = GetEditDoc();
    CRingArray rings, coloured;
    // The element's own rings carry their colours; the pure copy would give them the element's.
    if (!doc || !doc->m_EleSet.GetRealGraphRing(rings, id))
        return;
    if (carryingOnly)
        rings.GetAttrSmplRing(coloured, colour);
    else
        rings.GetAttrAllRing(coloured, colour, 0, 3);
    out.AddPure(coloured);
}

void CViewPathDesign::ColorPathApply() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CDlgSlctColor dialog(this);
    // A closed dialog and an OK without a chosen colour both end here, before any path is made.
    if (dialog.DoModal() != IDOK || dialog.m_nSlctIndex < 0)
        return;
    const int colour = dialog.m_nSlctIndex;
    tagDESIGNTEMPLATES answer;
    const int count = GetDesignTemplates(answer);
    CEleSet& set = doc->m_EleSet;
    RaisedTemplates raised;
    for (int t = 0; t < count; ++t)
        for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
            const int id = set.GetSelEleID(i);
            CRingArray coloured;
            RingsOfColour(coloured, id, colour, false);
            CBasePath* tmpl = answer.pPaths[t];
            raised.Note(tmpl, TreeTemplateName(tmpl, t),
                        AddPathFromTemplate(tmpl, id, coloured, colour, nullptr));
        }
    raised.Tell();
    TellLaidNothing(std::exchange(laidNothing, CString()));
}

LRESULT CViewPathDesign::OnWMRoutemath(WPARAM wParam, LPARAM) {
    switch (wParam) {
    case 1:
        GroupPathApply();
        break;
    case 2:
        // Part fill needs a point in the drawing, which this message does not carry, so the
        // request goes to the main window instead of being carried out here.
        SendToMainWindow(WM_PARTFILL, 2, 0);
        break;
    case 3:
        ColorPathApply();
        break;
    default:
        break;
    }
    return 1;
}

// ---- colour part fill

int CViewPathDesign::GetSlctColorList(CWordArray& colours) {
    colours.RemoveAll();
    colours.SetSize(0, 32);
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    CEleSet& set = doc->m_EleSet;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
        CRingArray rings;
        set.GetRealGraphRing(rings, set.GetSelEleID(i));
        for (int r = 0; r < rings.GetRingNumbers(); ++r) {
            const WORD colour = (WORD)rings.GetRingAttr(r);
            bool seen = false;
            for (INT_PTR k = 0; k < colours.GetSize() && !seen; ++k)
                seen = colours[k] == colour;
            if (!seen)
                colours.Add(colour);
        }
    }
    return (int)colours.GetSize();
}

void CViewPathDesign::ColorPartFill(CSheetColorFillBase& sheet) {
    CEdit2DDoc* doc = GetEditDoc();
    CPathManager* manager = GetPathManager();
    if (!doc || !manager)
        return;
    CWordArray colours;
    if (GetSlctColorList(colours) == 0)
        return;
    sheet.SetInitColorList(colours);
    if (sheet.DoModal() != IDOK)
        return;
    if (!sheet.SaveTmplToFile()) // the paths are still made from what the user chose
        ReportSaveFailed(CSheetColorFillBase::TmplFileName());

    // The sheet may have changed the laser modes: the manager takes the stored table again (a file that
    // cannot be read leaves the table as it is).
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    // The present table is fetched first because a load that fails leaves the array as it is: the
    // manager then gets its own modes back and not an empty table.
    manager->GetLaserModeInfo(modes);
    LoadModeInfoFromFile(LaserModeFileName(), modes);
    manager->SetLaserModeInfo(modes);

    CEleSet& set = doc->m_EleSet;
    std::vector<int> ids;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i)
        ids.push_back(set.GetSelEleID(i));
    // The old paths go before the first new one is added. The new paths are made under the same
    // element ids, so deleting later would take them as well.
    for (int id : ids)
        manager->DeletePath(id);

    RaisedTemplates raised;
    for (INT_PTR t = 0; t < sheet.m_arPaths.GetSize(); ++t) {
        CBasePath* tmpl = sheet.m_arPaths[t];
        if (!tmpl)
            continue;
        // The item text of the sheet is the name when there is one for this place; the template's
        // own path name stands in for it.
        const CString name = t < sheet.m_arItemText.GetSize() ? sheet.m_arItemText[t] : tmpl->GetPathName();
        const int colour = tmpl->GetCalcTypeSlctColor();
        const bool cut = tmpl->GetDesignPathType() == DESIGN_PATH_LASER_CUT;
        CRingArray gathered;
        int firstId = -1;
        for (int id : ids) {
            CRingArray coloured;
            RingsOfColour(coloured, id, colour, cut);
            if (coloured.GetRingNumbers() == 0)
                continue;
            // Without combining, each element gets a path of its own and firstId stays -1, which
            // skips the joint path below.
            if (!sheet.m_bAutoCombine) {
                raised.Note(tmpl, name, AddPathFromTemplate(tmpl, id, coloured, colour, nullptr));
                continue;
            }
            // The joint path is filed under the first element that holds the colour. With elements
            // 4, 7 and 9, of which 7 and 9 hold it, one path is made for 7 from the rings of both.
            if (firstId < 0)
                firstId = id;
            gathered.Add(coloured);
        }
        if (firstId >= 0)
            raised.Note(tmpl, name, AddPathFromTemplate(tmpl, firstId, gathered, colour, nullptr));
    }
    raised.Tell();
    TellLaidNothing(std::exchange(laidNothing, CString()));
    // Runs after the paths are made, since the job is written from them. The list is not empty, so
    // PathOutToMachine leaves out the scope page and takes the selected elements.
    if (sheet.m_arSlctColors.GetSize() > 0) {
        CWordArray out;
        out.Copy(sheet.m_arSlctColors);
        PathOutToMachine(out);
    }
}

void CViewPathDesign::OnLaserColorPartFill() {
    CSheetPartColorFill sheet(IDS_COLORFILL_CAPTION, nullptr);
    sheet.m_pPathManager = GetPathManager();
    sheet.AddcutPages();
    ColorPartFill(sheet);
}

void CViewPathDesign::OnNewLaserColorPartFill() {
    CSheetNewPartColorFill sheet(IDS_COLORFILL_CAPTION, nullptr);
    // The sheet holds pointers to its pages, so they have to live until ColorPartFill has
    // returned.
    CPageLaserNewCutAll cutPage;
    CPageLaserNewSweepAll sweepPage;
    sheet.AddPage(&cutPage);
    sheet.AddPage(&sweepPage);
    ColorPartFill(sheet);
}

// ---- part fill

void CViewPathDesign::KeepRingsAround(CRingArray& out, CRingArray& rings, CDPoint& point) {
    // The old ring attributes are wiped so that 1 marks just the rings found at the point. The
    // caller's rings lose their colours by this; when the point lies in no ring, out stays as it
    // was.
    rings.SetInitRingAttr(0);
    if (rings.SetRingAttr(1, point))
        rings.GetAttrAllRing(out, 1, 0, 3);
}

// Adds the rings as one element within a single undo step. A removedId of 0 or more names the
// element it replaces, -1 means a plain addition. The caller has to have checked that there is a
// document. Returns the new id, or -1 when the edit was refused.
int CViewPathDesign::AddFillElement(CRingArray& rings, tagELEATTRIBUTE& attr, int removedId) {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet& set = doc->m_EleSet;
    const int page = GetCurrPage();
    doc->SetModifiedFlag(TRUE);
    CDPoint origin = m_DrawOutput.GetClientOrg();
    doc->m_UndoRedo.StartANewUndo(origin, m_DrawOutput.GetShowScale());
    if (removedId >= 0) {
        if (m_hWnd) {
            CClientDC dc(this);
            // Drawing in XOR mode over the same pixels wipes the element from the screen. This has
            // to happen while the element still exists.
            const int oldRop = dc.SetROP2(R2_XORPEN);
            DrawSingleEle(&dc, GetClientPageRect(), removedId);
            dc.SetROP2(oldRop);
        }
        // The removal is part of the step, so that undoing it gives the element back.
        doc->m_UndoRedo.AddUndo(UNDO_REMOVED, 0, removedId, page);
        set.RemoveEle(removedId);
    }
    CDRect rect = rings.GetOutRect();
    const int index = set.GetGraphSet()->AddRingArray(page, rings, rect, &attr, 1, kFillGraphKind);
    const int id = set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
    if (m_hWnd && id >= 0) {
        CClientDC dc(this);
        const int oldRop = dc.SetROP2(R2_XORPEN);
        const int oldBk = dc.SetBkMode(TRANSPARENT);
        DrawSingleEle(&dc, GetClientPageRect(), id);
        dc.SetBkMode(oldBk);
        dc.SetROP2(oldRop);
    }
    doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, id, page);
    // A recoloured element keeps its paths, ring for ring.
    if (removedId >= 0 && id >= 0)
        set.CarryPaths(removedId, id);
    doc->m_UndoRedo.EndANewUndo();
    return TellRefusedEdit() ? -1 : id;
}

// Mode 0 drops the selection and fills, mode 1 recolours the rings at the point, and other modes
// fill with the selection kept. The result is 1 when no element was found at the point, 0 once one
// was.
LRESULT CViewPathDesign::OnWMPartFill(WPARAM wParam, LPARAM lParam) {
    CEdit2DDoc* doc = GetEditDoc();
    auto* at = reinterpret_cast<CDPoint*>(lParam);
    if (!doc || !at)
        return 1;
    CDPoint point = *at;
    const int mode = (int)LOWORD(wParam);
    CEleSet& set = doc->m_EleSet;
    if (mode == 0) {
        if (m_hWnd) {
            CClientDC dc(this);
            CDRect visible = GetClientPageRect();
            // Has to run before the selection is cleared, because it works from the selected
            // elements.
            set.DrawSlctFlag(&dc, &m_DrawOutput, visible, GetCurrPage());
        }
        set.ClearSelElements();
    }
    CRingArray rings;
    const int id = GetNearEleGraph(point, rings);
    if (id < 0)
        return 1;

    if (mode == 1) {
        // No ring around the point: nothing to recolour.
        if (!rings.SetRingAttr(doc->GetDesignPalette()->nCurrIndex, point))
            return 0;
        // Read before AddFillElement removes the old element, so that the new one takes over its
        // attributes.
        tagELEATTRIBUTE attr = set.GetGraphSet()->GetEleAttr(set.GetEleTypeID(id));
        AddFillElement(rings, attr, id);
        return 0;
    }

    CRingArray kept;
    KeepRingsAround(kept, rings, point);
    if (kept.GetRingNumbers() == 0)
        return 0;
    tagDESIGNTEMPLATES answer;
    const int count = GetDesignTemplates(answer);
    RaisedTemplates raised;
    for (int t = 0; t < count; ++t)
        raised.Note(answer.pPaths[t], TreeTemplateName(answer.pPaths[t], t),
                    AddPathFromTemplate(answer.pPaths[t], id, kept, -1, &point));
    raised.Tell();
    TellLaidNothing(std::exchange(laidNothing, CString()));
    return 0;
}

// ---- grid fill

tagGRIDFILLPARA CViewPathDesign::BoundGridFillPara(const tagGRIDFILLPARA& para) {
    tagGRIDFILLPARA out = para;
    // Written as a negated comparison so that a NaN, which fails every comparison, is caught too.
    // An infinite spacing passes the first test and is caught by the second; both get the least
    // spacing.
    if (!(out.dSpacing >= kGridMinSpacing) || !std::isfinite(out.dSpacing))
        out.dSpacing = kGridMinSpacing;
    if (!(out.dLineWidth >= 0.0))
        out.dLineWidth = 0.0;
    // Needs the spacing already bounded. A bar takes at most a third of the spacing: width 2 at
    // spacing 3 becomes 1, so two thirds of the region stay between parallel bars.
    out.dLineWidth = std::min(out.dLineWidth, out.dSpacing / 3.0);
    if (!std::isfinite(out.dAngle))
        out.dAngle = 0.0;
    // fmod keeps the sign, so a negative rest is turned once more: -450 gives -90 and then 270.
    out.dAngle = std::fmod(out.dAngle, 360.0);
    if (out.dAngle < 0.0)
        out.dAngle += 360.0;
    return out;
}

// Adds its fill to result, which OnWMGridFill collects over several regions. Mode 1 crosses the
// hatch with a second one; the other modes lay a single direction.
void CViewPathDesign::GridFill(CRingArray& result, CRingArray& rings, int mode, int, double width, double angle,
                               double spacing) {
    if (width >= kGridMinWidth) {
        // The region less the bars of its hatch in one pass: the hatch is scanned on the flattened region
        // that the bars are taken from, and crossing bars are not joined first.
        SubtractHatchBars(result, rings, angle, spacing, width, mode == 1);
        return;
    }
    CRingArray hatch;
    AppendHatch(hatch, rings, angle, spacing);
    // The second hatch is the same one turned by a right angle: a grid at 30 degrees gets its
    // other lines at 120.
    if (mode == 1)
        AppendHatch(hatch, rings, angle + 90.0, spacing);
    result.Add(hatch);
}

LRESULT CViewPathDesign::OnWMGridFill(WPARAM wParam, LPARAM lParam) {
    auto* given = reinterpret_cast<tagGRIDFILLPARA*>(wParam);
    auto* at = reinterpret_cast<CDPoint*>(lParam);
    if (!GetEditDoc() || !given || !at)
        return 1;
    // Any window may send the record: it is brought into the tool's bounds first.
    const tagGRIDFILLPARA para = BoundGridFillPara(*given);
    CDPoint point = *at;
    CRingArray rings;
    const int id = GetNearEleGraph(point, rings);
    if (id < 0)
        return 1;
    CRingArray regionOnly;
    if (para.nRegionOnly)
        KeepRingsAround(regionOnly, rings, point);
    // With the region option, just the rings around the point are filled; otherwise the whole
    // element is.
    CRingArray& kept = para.nRegionOnly ? regionOnly : rings;
    const int n = kept.GetRingNumbers();
    if (n == 0)
        return 0;

    // levels holds how deep each ring is nested and parents the index of the ring directly around
    // it, -1 for none. A square with a hole and an island in the hole has the levels 0, 1 and 2.
    CWordArray levels;
    std::vector<int> parents((size_t)n, -1);
    GetPropInOut(kept, levels, parents.data());
    CRingArray result;
    for (int r = 0; r < n; ++r) {
        // Even levels bound material and odd ones are holes, which are taken in with their parent
        // below. In the example the square is filled with its hole and the island as a region of
        // its own.
        if (levels[r] % 2 != 0)
            continue;
        CRingArray region;
        CFigureArray figures;
        kept.GetRing(figures, r);
        region.AddNewRing(figures);
        // Direct children alone belong to the region: a ring two levels down starts a new region
        // in the outer loop.
        for (int h = 0; h < n; ++h)
            if (parents[(size_t)h] == r) {
                kept.GetRing(figures, h);
                region.AddNewRing(figures);
            }
        GridFill(result, region, para.nMode, para.nColor, para.dLineWidth, para.dAngle, para.dSpacing);
    }
    if (result.GetRingNumbers() == 0)
        return 0;
    tagELEATTRIBUTE attr;
    attr.color = para.nColor;
    // With -1 nothing is removed: the fill becomes a new element beside the one it was made from.
    AddFillElement(result, attr, -1);
    return 0;
}

// ---- laser cut flags

LRESULT CViewPathDesign::OnWMChangeLaserCutFlag(WPARAM, LPARAM lParam) {
    auto* at = reinterpret_cast<CDPoint*>(lParam);
    CPathManager* manager = GetPathManager();
    if (!at || !manager)
        return 1;
    CDPoint point = *at;
    CRingArray rings;
    const int id = GetNearEleGraph(point, rings);
    // The manager is given a device context to draw with, so without a window the flag is not
    // changed either.
    if (id < 0 || !m_hWnd)
        return 1;
    CClientDC dc(this);
    manager->ChangeLaserCutFlag(&dc, &m_DrawOutput, GetClientPageRect(), id, point, GetSnapDist());
    return 1;
}

void CViewPathDesign::OnLaserSetFlag() {
    // No flag is changed here: the main window is told, and the change itself is made in
    // OnWMChangeLaserCutFlag, which needs a point.
    SendToMainWindow(WM_CHANGELASERCUTFLAG, 0, 0);
}
