// The edit view's contour rewriting and outline check.
//
// Every command here replaces each selected graph element that has an outline: the element is erased on
// the screen in exclusive-or, its rings are rewritten one by one, and a new graph element of the kept
// rings (in ring order, each with the attribute word of the ring it came from, and the old element's
// colour, measure box and paths, a sweep over the new region) takes its place, drawn in exclusive-or. The
// old elements are then removed.
// All of it is one undo group opened with the view's origin and scale. Pictures, tables and texts in the
// selection stay where they are and stay selected.
//
// The outline check rewrites with the region library's check: it fills the document's error list, splits
// rings that cross themselves, and only an element that changed is erased and drawn; then the main window
// receives the list, positions in user coordinates.
#include "cornerround.h"
#include "decimalword.h"
#include "dlgeditcmd.h"
#include "edit2dview.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "routemath.h"
#include "shapemerge.h"
#include "xorclientdc.h"

#include <vector>

namespace {

// The graph kind of the view's own new elements.
constexpr int kGraphKind = 14;
// Corner-kind bits of the smoothing dialog's three checks.
constexpr int kSmoothBit1 = 1, kSmoothBit2 = 2, kSmoothBit3 = 4;

} // namespace

int CEdit2DView::GetRewriteOutline(int id, CRingArray& rings) {
    CEleSet& set = GetEditDoc()->m_EleSet;
    if (set.GetEleSetIndex(id) != MorGetGraphSetIndex(&set))
        return 0;
    CRingArray stored;
    if (!set.GetRealGraphRing(stored, id))
        return 0;
    CFigureArray figures;
    for (int r = 0; r < stored.GetRingNumbers(); ++r) {
        stored.GetRing(figures, r);
        const int before = rings.GetRingNumbers();
        rings.AddNewPureRing(figures);
        if (rings.GetRingNumbers() > before)
            rings.SetRingAttr(before, stored.GetRingAttr(r));
    }
    return rings.GetRingNumbers() > 0 ? 1 : 0;
}

void CEdit2DView::ReplaceSelectedOutlines(const std::function<int(CRingArray& in, CRingArray& out)>& make) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    CDWordArray ids;
    set.GetRealSelEleArray(ids);
    const int page = GetCurrPage();
    XorClientDC dc(this);
    CDRect visible = GetClientPageRect();
    StartUndo();
    std::vector<int> replaced;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        const int id = (int)ids[i];
        CRingArray in, out;
        if (!GetRewriteOutline(id, in))
            continue;
        const int changed = make(in, out);
        if (out.GetRingNumbers() == 0)
            continue;
        if (changed && dc.get())
            set.DrawEle(dc.get(), &m_DrawOutput, visible, id);
        tagELEATTRIBUTE attr = MorGetGraphSet(&set)->GetItem(set.GetEleTypeID(id))->attr;
        CDRect outer = out.GetOutRect();
        const int index = set.GetGraphSet()->AddRingArray(page, out, outer, &attr, 1, kGraphKind);
        const int newId = set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, newId, page);
        // The paths go with the outline, worked out again from the rewritten one, a sweep over the shape's
        // new region (the shape reshaped by itself); the old element keeps its own for undo.
        set.ReshapePaths(id, newId);
        // The measure box goes with the outline.
        tagELEBORDERPARA border{};
        if (set.GetEleBorderPara(id, border) && border.bOn)
            set.SetEleBorderPara(newId, border);
        if (changed && dc.get())
            set.DrawEle(dc.get(), &m_DrawOutput, visible, newId);
        replaced.push_back(id);
    }
    if (dc.get())
        DrawSelectionMarks(dc.get());
    for (int id : replaced) {
        doc->m_UndoRedo.AddUndo(UNDO_REMOVED, 0, id, page);
        set.RemoveEle(id);
    }
    if (dc.get())
        DrawSelectionMarks(dc.get());
    EndUndo();
    if (!replaced.empty())
        doc->SetModifiedFlag(TRUE);
}

void CEdit2DView::RewriteSelectedRings(const std::function<void(CFigureArray& out, CFigureArray& in)>& rewrite) {
    ReplaceSelectedOutlines([&](CRingArray& in, CRingArray& out) {
        CFigureArray ring, result;
        for (int r = 0; r < in.GetRingNumbers(); ++r) {
            in.GetRing(ring, r);
            result.RemoveAll();
            rewrite(result, ring);
            if (result.GetSizes() == 0)
                continue;
            const int before = out.GetRingNumbers();
            out.AddNewRing(result);
            if (out.GetRingNumbers() > before)
                out.SetRingAttr(before, in.GetRingAttr(r));
        }
        return 1;
    });
}

void CEdit2DView::OnCombineSegment() {
    CDlgPrecision dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    const double precision = DecimalValue(dlg.m_fPrecision); // the tolerance typed
    RewriteSelectedRings([precision](CFigureArray& out, CFigureArray& in) {
        CDPointArray points;
        GetLinePointArray(points, in, precision, 1);
        if (points.GetSize() < 2)
            return;
        CRingArray line;
        line.AddPolyline(points);
        if (line.GetRingNumbers() > 0)
            line.GetRing(out, 0);
    });
}

void CEdit2DView::OnCombineSegmentArc() {
    CDlgPrecision dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    const double precision = DecimalValue(dlg.m_fPrecision);
    RewriteSelectedRings([precision](CFigureArray& out, CFigureArray& in) { ChangeBezierToArc(out, in, precision); });
}

void CEdit2DView::OnCombineAngleSmooth() {
    CDlgAngleSmooth dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // Check 1573 is the first flag, 1574 the third and 1575 the second (the dialog's own naming).
    const int mask = (dlg.m_bFlag1 ? kSmoothBit1 : 0) | (dlg.m_bFlag3 ? kSmoothBit2 : 0) | (dlg.m_bFlag2 ? kSmoothBit3 : 0);
    const double radius = DecimalValue(dlg.m_fValue);
    RewriteSelectedRings([mask, radius](CFigureArray& out, CFigureArray& in) { RoundAngle(out, in, mask, radius, 1); });
}

void CEdit2DView::OnCombineReverse() {
    RewriteSelectedRings([](CFigureArray& out, CFigureArray& in) {
        ReverseFigureArray(in);
        for (int f = 0; f < in.GetSizes(); ++f)
            out.Add(in.GetAt(f));
    });
}

// ---- the outline check

void CEdit2DView::OnCombineCheckInterSection() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CArray<tagERRORSTATUS, tagERRORSTATUS&>& errors = doc->m_ErrorArray;
    errors.RemoveAll();
    errors.SetSize(0, 1024);
    ReplaceSelectedOutlines([doc, &errors](CRingArray& in, CRingArray& out) {
        doc->m_nShowErrorIndex = 0;
        int changed = 0;
        CheckRingErrors(errors, out, in, changed);
        return changed;
    });
    CWnd* main = AfxGetMainWnd();
    if (errors.GetSize() == 0 || !main || !main->m_hWnd)
        return;
    main->SendMessage(WM_OPENERRORLIST, 1, 0);
    for (INT_PTR i = 0; i < errors.GetSize(); ++i) {
        tagERRORSTATUS shown = errors[i];
        CDPoint at(shown.ptError.x, shown.ptError.y);
        at = PPtoUP(at);
        shown.ptError = {at.x, at.y};
        main->SendMessage(WM_ADDERRORLIST, (WPARAM)i, reinterpret_cast<LPARAM>(&shown));
    }
}

LRESULT CEdit2DView::OnWMShowError(WPARAM index, LPARAM) {
    CEdit2DDoc* doc = GetEditDoc();
    // The index comes as an unsigned word: a negative one is far beyond the list.
    if (!doc || index >= (WPARAM)doc->m_ErrorArray.GetSize())
        return 1;
    doc->m_nShowErrorIndex = (int32_t)index;
    const tagERRORSTATUS& error = doc->m_ErrorArray[(INT_PTR)index];
    const CDPoint at(error.ptError.x, error.ptError.y);
    ResetbyPointToCenter(at);
    CPoint cursor = m_DrawOutput.PPtoCP(at);
    ClientToScreen(&cursor);
    SetCursorPos(cursor.x, cursor.y);
    return 1;
}
