// The edit view's commands on the selection as a whole: combining and splitting, outline offsets,
// alignment, size match and even spacing, the output views, the guide-line list editor, and the view's
// construction, colours and refresh from the system parameter file.
//
// Every command that changes the drawing marks the document modified and is one undo group.
//
// Paths: a combined element and the pieces of a break apart get copies of their sources' paths, while the
// removed sources keep their own, so that undo gives them back and redo the new elements' again. Each ring
// keeps the paths of the shape it came from: a piece gets the paths that cut its ring, worked out from it;
// the combined element's cover the rings of their sources (CEleSet::JoinPaths). A picture's engraving
// covers the picture's outline ring in the combined element, so that breaking it apart gives the engraving
// to that ring's piece alone.
//
// Even spacing: the selected rectangles sorted by their lower edge (x or y) are slots; the gap is the
// span from the first slot's lower edge to the last one's upper edge less the slots' sizes, shared
// among the n - 1 gaps. Each element then takes the first free slot whose rectangle equals its own, so
// that elements with identical rectangles are moved once each, to different places.
#include "cutgraphview.h"
#include "decimalword.h"
#include "dlgeditcmd.h"
#include "dlghintedit.h"
#include "edit2dview.h"
#include "flatcanvasmodule.h"
#include "flatcanvasres_ids.h"
#include "opermainframe.h"
#include "opersdiframe.h"
#include "operator.h"
#include "pathmanager.h"
#include "platgraphview.h"
#include "syspara.h"
#include "textset.h"

#include <algorithm>
#include <vector>

HBRUSH CEdit2DView::s_hBackground = nullptr;

namespace {

// The edit views' window class.
constexpr char kEditViewClass[] = "Edit2DView";
// The graph kind of the view's own new elements.
constexpr int kNewGraphKind = 14;
// Sizes below this (mm) are no size: size match leaves such an axis unscaled. Element rectangles carry
// the element set's small margin, so a flat element is a little above 0.
constexpr double kNoSize = 0.001;

double Lo(const CDRect& r, bool vertical) {
    return vertical ? std::min(r.top, r.bottom) : std::min(r.left, r.right);
}
double Hi(const CDRect& r, bool vertical) {
    return vertical ? std::max(r.top, r.bottom) : std::max(r.left, r.right);
}
double Mid(const CDRect& r, bool vertical) {
    return (Lo(r, vertical) + Hi(r, vertical)) / 2;
}
// The scale that makes size into reference; 1 when either has no size.
double MatchFactor(double reference, double size) {
    return reference < kNoSize || size < kNoSize ? 1.0 : reference / size;
}

} // namespace

// ---- construction, colours and the system parameters

BOOL CEdit2DView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CZoom2DView::PreCreateWindow(cs))
        return FALSE;
    WNDCLASS wc{};
    if (!GetClassInfo(AfxGetInstanceHandle(), kEditViewClass, &wc)) {
        wc = WNDCLASS{};
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        wc.lpszClassName = kEditViewClass;
        if (!AfxRegisterClass(&wc))
            return TRUE;
    }
    cs.lpszClass = kEditViewClass;
    return TRUE;
}

void CEdit2DView::OnInitialUpdate() {
    CZoom2DView::OnInitialUpdate();
    OnWMSysParaChange(0, 0);
}

LRESULT CEdit2DView::OnWMSysParaChange(WPARAM wParam, LPARAM) {
    CEdit2DDoc* doc = GetEditDoc();
    CString file;
    GetSystemParaFileName(file);
    if (doc)
        ReadSystemPara(file, SYSPARA_COLORSET_BLOCK, doc->GetColorSet());
    ReadSystemPara(file, SYSPARA_GRID_BLOCK, &m_GridSet);
    if (wParam == 1 && doc) {
        ReadSystemPara(file, SYSPARA_DEFSIZE_BLOCK, &doc->m_PageSet);
        ReadSystemPara(file, SYSPARA_DEFSIZE2_BLOCK, &doc->m_UserOrigin);
    }
    ReadSystemPara(file, SYSPARA_DISPLAY_BLOCK, &m_DisplaySet);
    if (m_hWnd) {
        // The class is shared by every edit view: the brush made last is the class's, the one before freed.
        HBRUSH brush = CreateSolidBrush(GetBkGroundColor());
        const auto before = (HBRUSH)SetClassLongPtr(m_hWnd, GCLP_HBRBACKGROUND, (LONG_PTR)brush);
        if (!before && GetClassLongPtr(m_hWnd, GCLP_HBRBACKGROUND) != (ULONG_PTR)brush) {
            DeleteObject(brush);
        } else {
            if (before && before == s_hBackground)
                DeleteObject(before);
            s_hBackground = brush;
        }
    }
    ResetRulerBar();
    if (wParam == 1)
        SetSplcScaleTypePara(m_nScaleType >= 1 && m_nScaleType <= 3 ? m_nScaleType : 1);
    if (doc)
        doc->UpdateAllViews(nullptr);
    return 1;
}

COLORREF CEdit2DView::GetNeutralColor() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return CZoom2DView::GetNeutralColor();
    const tagCOLORSET* set = doc->GetColorSet();
    return set->crColor[COLORSET_BACKGROUND] ^ set->crColor[COLORSET_FIRST];
}

COLORREF CEdit2DView::GetBkGroundColor() {
    CEdit2DDoc* doc = GetEditDoc();
    return doc ? doc->GetColorSet()->crColor[COLORSET_BACKGROUND] : CZoom2DView::GetBkGroundColor();
}

COLORREF* CEdit2DView::GetDesignPalette(int& count) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return CZoom2DView::GetDesignPalette(count);
    tagDesignPalette* palette = doc->GetDesignPalette();
    count = palette->nColorNum;
    return palette->crColor;
}

// ---- the frame's tool and the update handlers

void CEdit2DView::OnEditParaSet() {
    COperator* op = GetFrameOperator();
    if (!op)
        return;
    if (!op->GetView())
        op->SetView(this);
    op->SetParas();
}

namespace {
int SelectionCount(CEdit2DDoc* doc) {
    return doc ? doc->m_EleSet.GetSelEleNumbers() : 0;
}
} // namespace

void CEdit2DView::OnUpdateMultiSel(CCmdUI* pCmdUI) {
    pCmdUI->Enable(SelectionCount(GetEditDoc()) > 1);
}

void CEdit2DView::OnUpdateEditLockObj(CCmdUI* pCmdUI) {
    pCmdUI->Enable(SelectionCount(GetEditDoc()) >= 1);
}

void CEdit2DView::OnUpdateSingleSel(CCmdUI* pCmdUI) {
    pCmdUI->Enable(SelectionCount(GetEditDoc()) >= 1);
}

void CEdit2DView::OnUpdateSplitOper(CCmdUI* pCmdUI) {
    pCmdUI->Enable(SelectionCount(GetEditDoc()) >= 1);
    COperator* op = GetFrameOperator();
    pCmdUI->SetCheck(op && (UINT)op->GetOperator() == pCmdUI->m_nID ? 1 : 0);
}

void CEdit2DView::OnDestroy() {
    CZoom2DView::OnDestroy();
    CWnd* main = AfxGetMainWnd();
    if (auto* mdi = dynamic_cast<COperMainFrame*>(main)) {
        mdi->StopCurrZoomOperator();
        mdi->StopCurrNormalOperator();
    } else if (auto* sdi = dynamic_cast<COperSDIFrame*>(main)) {
        sdi->StopCurrZoomOperator();
        sdi->StopCurrNormalOperator();
    }
}

// ---- helpers

void CEdit2DView::InUndoGroup(bool markModified, const std::function<void()>& change) {
    CEdit2DDoc* doc = GetEditDoc();
    if (markModified)
        doc->SetModifiedFlag(TRUE);
    StartUndo();
    change();
    EndUndo();
}

CDWordArray CEdit2DView::RealSelection() {
    CDWordArray ids;
    GetEditDoc()->m_EleSet.GetRealSelEleArray(ids);
    return ids;
}

int CEdit2DView::AddRingsElement(CRingArray& rings, const tagELEATTRIBUTE* attr) {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet& set = doc->m_EleSet;
    const int page = GetCurrPage();
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE copy;
    if (attr)
        copy = *attr;
    const int index = MorGetGraphSet(&set)->AddRingArray(page, rings, rect, attr ? &copy : nullptr, 1, kNewGraphKind);
    const int id = set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
    if (id >= 0)
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, id, page);
    return id;
}

void CEdit2DView::EraseSelectionMarks() {
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    const int rop = dc.SetROP2(R2_XORPEN);
    const int bk = dc.SetBkMode(TRANSPARENT);
    CDRect visible = GetClientPageRect();
    GetEditDoc()->m_EleSet.DrawSlctFlag(&dc, &m_DrawOutput, visible, GetCurrPage());
    dc.SetBkMode(bk);
    dc.SetROP2(rop);
}

// ---- combining and splitting

int CEdit2DView::OnOperCombine(UINT) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 1;
    CEleSet& set = doc->m_EleSet;
    CWordArray ids;
    set.GetRealSelEleArray(ids);
    EraseSelectionMarks();
    InUndoGroup(ids.GetSize() > 0, [&] {
        CRingArray rings;
        for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
            CRingArray scratch;
            rings.Add(*set.ReadPureGraphRing(ids[i], scratch));
        }
        // Without any ring nothing can hold the sources: they stay as they are.
        if (rings.GetRingNumbers() == 0)
            return;
        const int id = AddRingsElement(rings, nullptr);
        if (id < 0)
            return;
        // The sources keep their own paths, which leave with them and come back with undo.
        std::vector<int> sources(ids.GetData(), ids.GetData() + ids.GetSize());
        set.JoinPaths(sources, id, false);
        set.RemoveAllSlct();
    });
    doc->UpdateAllViews(nullptr);
    return 1;
}

int CEdit2DView::OnOperUnCombine(UINT) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 1;
    CEleSet& set = doc->m_EleSet;
    EraseSelectionMarks();
    const CDWordArray ids = RealSelection();
    InUndoGroup(true, [&] {
        const int textSet = MorGetTextSetIndex(&set);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
            const int id = (int)ids[i];
            if (set.GetEleSetIndex(id) == textSet) {
                SplitText(id);
                continue;
            }
            CRingArray rings;
            set.GetRealPureGraphRing(rings, id);
            std::vector<int> pieces;
            std::vector<std::vector<int>> origins;
            for (int j = 0; j < rings.GetRingNumbers(); ++j) {
                CFigureArray figures;
                rings.GetRing(figures, j);
                CRingArray one;
                one.AddNewRing(figures);
                one.SetRingAttr(0, rings.GetRingAttr(j));
                tagELEATTRIBUTE attr;
                attr.color = rings.GetRingAttr(j);
                const int piece = AddRingsElement(one, &attr);
                if (piece >= 0) {
                    pieces.push_back(piece);
                    origins.push_back({j});
                }
            }
            // Each piece gets the source's paths that cut its ring, worked out from it; an engraving goes
            // to one piece alone. Where they cannot all be given the group is refused and taken back.
            if (rings.GetRingNumbers() > 0 && set.CarryPaths(id, pieces, origins) < 0)
                return;
        }
        set.RemoveAllSlct();
    });
    doc->UpdateAllViews(nullptr);
    return 1;
}

void CEdit2DView::SplitText(int ID) {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet& set = doc->m_EleSet;
    CTextSet* texts = MorGetTextSet(&set);
    const int setIndex = set.GetEleSetIndex(ID);
    const int graphSet = MorGetGraphSetIndex(&set);
    const bool isText = setIndex == MorGetTextSetIndex(&set);
    bool textMode = isText;
    if (setIndex == graphSet) {
        if (set.GetRelTextID(ID) < 0)
            return;
        textMode = true;
    }
    CRingArray rings;
    set.GetRealPureGraphRing(rings, ID);
    if (rings.GetRingNumbers() == 0)
        return;
    const int page = GetCurrPage();
    if (!textMode) {
        const int id = AddRingsElement(rings, nullptr);
        if (id >= 0)
            set.CarryPaths(ID, id);
    } else {
        CWordArray blocks;
        if (isText)
            blocks.Add((WORD)set.GetEleTypeID(ID));
        else
            set.GetRelBaseSet()->GetRelTextIDs(set.GetEleTypeID(ID), blocks);
        std::vector<int> pieces;
        for (INT_PTR b = 0; b < blocks.GetSize(); ++b) {
            CWordArray graphs;
            texts->ChangeTextToGraph(MorGetGraphSet(&set), blocks[b], graphs);
            for (INT_PTR g = 0; g < graphs.GetSize(); ++g) {
                const int id = set.AddAnEle(graphSet, graphs[g], page, 0);
                if (id >= 0) {
                    doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, id, page);
                    pieces.push_back(id);
                }
            }
        }
        set.CarryPaths(ID, pieces, CEleSet::RingMatch::ByShape);
    }
    doc->m_UndoRedo.AddUndo(UNDO_REMOVED, 0, ID, page);
    set.RemoveEle(ID);
}

int CEdit2DView::CombineGraphics(int mode) {
    SelectionChange([mode](CEleSet& set, int page) {
        if (mode == 3)
            set.CombineSelEles(page);
        else
            set.CombEles(page, mode);
    });
    return 1;
}

// ---- the output views

int CEdit2DView::OpenOutputView(CRuntimeClass* viewClass) {
    auto* state = new CPrintPreviewState;
    if (DoSDIZoomView(this, viewClass, state))
        return 1;
    delete state;
    char text[256] = {};
    LoadString(flatcanvas::GetResourceLibrary(), IDS_FC_OUTVIEW_FAILED, text, sizeof text);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    return 0;
}

int CEdit2DView::OnFileCutOut(UINT) {
    OpenOutputView(RUNTIME_CLASS(CCutGraphView));
    return 1;
}

int CEdit2DView::OnFilePlatOut(UINT) {
    OpenOutputView(RUNTIME_CLASS(CPlatGraphView));
    return 1;
}

// ---- outline offset

void CEdit2DView::OffsetGraphics() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CDlgOffsetGraphics dlg(this);
    if (dlg.DoModal() == IDCANCEL)
        return;
    CEleSet& set = doc->m_EleSet;
    const int colour = doc->GetDesignPalette()->nCurrIndex;
    InUndoGroup(true, [&] {
        CDWordArray ids;
        ids.SetSize(0, 8);
        for (int i = 0; i < set.GetSelEleNumbers(); ++i)
            ids.Add((DWORD)set.GetSelEleID(i));
        BeginWaitCursor();
        // The border functions take the whole border's width: the outline offset is half of it.
        const double distance = DecimalValue(dlg.m_fDistance); // the decimal typed
        for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
            const int id = (int)ids[i];
            switch (dlg.m_nMode) {
            case 0:
            case 1:
                set.ChangeGraphBolder(nullptr, id, 2 * distance, colour, dlg.m_nMode, 1, dlg.m_nCount, dlg.m_nStyle);
                break;
            case 2:
                set.ChangeEleBold(id, distance, colour, 2, 0, dlg.m_nStyle);
                break;
            case 3:
                set.ChangeEleBold(id, distance, colour, 1, 0, dlg.m_nStyle);
                break;
            }
        }
    });
    doc->UpdateAllViews(nullptr);
    EndWaitCursor();
}

// ---- alignment, size match and spacing
//
// Edges, middles and sizes are the elements' own extents (CEleSet::GetEleExtent): a line and a circle
// aligned on their left edges meet there, not where the rectangle picking gives the line begins.

CDPoint CEdit2DView::GetOffset(UINT id, CDRect& reference, CDRect& r) {
    switch (id) {
    case ID_ALIGN_LEFT:
        return CDPoint(reference.left - r.left, 0);
    case ID_ALIGN_RIGHT:
        return CDPoint(reference.right - r.right, 0);
    case ID_ALIGN_TOP:
        return CDPoint(0, Lo(reference, true) - Lo(r, true));
    case ID_ALIGN_BOTTOM:
        return CDPoint(0, Hi(reference, true) - Hi(r, true));
    case ID_ALIGN_HCENTER:
        return CDPoint(Mid(reference, false) - Mid(r, false), 0);
    case ID_ALIGN_VCENTER:
        return CDPoint(0, Mid(reference, true) - Mid(r, true));
    case ID_ALIGN_CENTER:
        return CDPoint(Mid(reference, false) - Mid(r, false), Mid(reference, true) - Mid(r, true));
    }
    return CDPoint(0, 0);
}

int CEdit2DView::OnAlignChange(UINT id) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc || doc->m_EleSet.GetSelEleNumbers() == 0)
        return 0;
    CEleSet& set = doc->m_EleSet;
    CUndoRedo& undo = doc->m_UndoRedo;
    const int n = set.GetSelEleNumbers();
    CDRect reference = set.GetEleExtent(set.GetSelEleID(0));
    auto move = [&](int ele, CDPoint offset) {
        set.MoveEle(ele, offset);
        undo.AddMoveUndo(ele, offset.x, offset.y);
    };
    InUndoGroup(true, [&] {
        switch (id) {
        case ID_ALIGN_LEFT:
        case ID_ALIGN_RIGHT:
        case ID_ALIGN_TOP:
        case ID_ALIGN_BOTTOM:
        case ID_ALIGN_HCENTER:
        case ID_ALIGN_VCENTER:
        case ID_ALIGN_CENTER:
            for (int i = 1; i < n; ++i) {
                const int ele = set.GetSelEleID(i);
                CDRect r = set.GetEleExtent(ele);
                move(ele, GetOffset(id, reference, r));
            }
            break;
        case ID_ALIGN_PAGE_HCENTER:
        case ID_ALIGN_PAGE_VCENTER: {
            const bool vertical = id == ID_ALIGN_PAGE_VCENTER;
            const CDRect page = GetPageOutRect();
            for (int i = 0; i < n; ++i) {
                const int ele = set.GetSelEleID(i);
                const double d = Mid(page, vertical) - Mid(set.GetEleExtent(ele), vertical);
                move(ele, vertical ? CDPoint(0, d) : CDPoint(d, 0));
            }
            break;
        }
        case ID_SPACE_VERT:
            SpaceVert();
            break;
        case ID_SPACE_HORZ:
            SpaceHorz();
            break;
        case ID_SAMESIZE_HEIGHT:
        case ID_SAMESIZE_WIDTH:
        case ID_SAMESIZE_BOTH:
            for (int i = 1; i < n; ++i) {
                const int ele = set.GetSelEleID(i);
                const CDRect r = set.GetEleExtent(ele);
                const double sx = id == ID_SAMESIZE_HEIGHT ? 1.0 : MatchFactor(reference.Width(), r.Width());
                const double sy = id == ID_SAMESIZE_WIDTH ? 1.0 : MatchFactor(reference.Height(), r.Height());
                CDPoint base(Lo(r, false), Lo(r, true));
                undo.AddStretchUndo(ele, base, sx, sy);
                set.StretchEle(ele, base, sx, sy);
            }
            break;
        case ID_ALIGN_RADIUS_CENTER: {
            CDPoint first;
            if (!set.GetRadiusCenter(set.GetSelEleID(0), first))
                break;
            for (int i = 1; i < n; ++i) {
                const int ele = set.GetSelEleID(i);
                CDPoint centre;
                if (set.GetRadiusCenter(ele, centre))
                    move(ele, CDPoint(first.x - centre.x, first.y - centre.y));
            }
            break;
        }
        }
    });
    doc->UpdateAllViews(nullptr);
    return 1;
}

void CEdit2DView::OnUpdateAlignChange(CCmdUI* pCmdUI) {
    const int n = SelectionCount(GetEditDoc());
    const bool onPage = pCmdUI->m_nID == ID_ALIGN_PAGE_HCENTER || pCmdUI->m_nID == ID_ALIGN_PAGE_VCENTER;
    pCmdUI->Enable(n >= (onPage ? 1 : 2));
}

void CEdit2DView::SpaceHorz() {
    SpaceEvenly(false);
}

void CEdit2DView::SpaceVert() {
    SpaceEvenly(true);
}

void CEdit2DView::SpaceEvenly(bool vertical) {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet& set = doc->m_EleSet;
    const int n = set.GetSelEleNumbers();
    if (n < 2)
        return;
    std::vector<CDRect> slots;
    for (int i = 0; i < n; ++i)
        slots.push_back(set.GetEleExtent(set.GetSelEleID(i)));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (Lo(slots[j], vertical) < Lo(slots[i], vertical))
                std::swap(slots[i], slots[j]);
    const double span = Hi(slots[n - 1], vertical) - Lo(slots[0], vertical);
    double sum = 0;
    for (const CDRect& r : slots)
        sum += Hi(r, vertical) - Lo(r, vertical);
    const double gap = (span - sum) / (n - 1);
    std::vector<double> target(n);
    target[0] = Lo(slots[0], vertical);
    for (int k = 1; k < n; ++k)
        target[k] = target[k - 1] + Hi(slots[k - 1], vertical) - Lo(slots[k - 1], vertical) + gap;
    std::vector<bool> taken(n, false);
    for (int i = 0; i < n; ++i) {
        const int ele = set.GetSelEleID(i);
        const CDRect r = set.GetEleExtent(ele);
        for (int k = 0; k < n; ++k) {
            if (taken[k] || !(slots[k] == r))
                continue;
            taken[k] = true;
            const double d = target[k] - Lo(slots[k], vertical);
            const CDPoint offset = vertical ? CDPoint(0, d) : CDPoint(d, 0);
            set.MoveEle(ele, offset);
            doc->m_UndoRedo.AddMoveUndo(ele, offset.x, offset.y);
            break;
        }
    }
}

// ---- guide lines, copied data, font files

LRESULT CEdit2DView::OnWMHintLinePosEdit(WPARAM vertical, LPARAM) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 1;
    const bool x = vertical == 1;
    const int direction = x ? 0 : 1;
    CDlgHintEdit dlg(this);
    dlg.m_nDirection = x ? 1 : 0;
    doc->m_HintLineSet.GetHintLinePos(dlg.m_arrPos, dlg.m_arrFlag, direction);
    std::vector<std::pair<double, WORD>> lines;
    for (INT_PTR i = 0; i < dlg.m_arrPos.GetSize(); ++i) {
        CDPoint p = x ? CDPoint(dlg.m_arrPos[i], 0) : CDPoint(0, dlg.m_arrPos[i]);
        const CDPoint u = PPtoUP(p);
        lines.emplace_back(x ? u.x : u.y, i < dlg.m_arrFlag.GetSize() ? dlg.m_arrFlag[i] : 0);
    }
    std::stable_sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first < b.first; });
    dlg.m_arrPos.RemoveAll();
    dlg.m_arrFlag.RemoveAll();
    for (auto& [position, flag] : lines) {
        dlg.m_arrPos.Add(position);
        dlg.m_arrFlag.Add(flag);
    }
    if (dlg.DoModal() != IDOK)
        return 1;
    auto drawGuides = [this] {
        if (!m_hWnd)
            return;
        CClientDC dc(this);
        const int rop = dc.SetROP2(R2_XORPEN);
        DrawGuide(&dc);
        dc.SetROP2(rop);
    };
    drawGuides();
    CArray<double, double> positions;
    for (INT_PTR i = 0; i < dlg.m_arrPos.GetSize(); ++i) {
        CDPoint u = x ? CDPoint(dlg.m_arrPos[i], 0) : CDPoint(0, dlg.m_arrPos[i]);
        const CDPoint p = UPtoPP(u);
        positions.Add(x ? p.x : p.y);
    }
    doc->m_HintLineSet.SetHintLinePos(positions, dlg.m_arrFlag, direction);
    doc->SetModifiedFlag(TRUE);
    drawGuides();
    return 1;
}

LRESULT CEdit2DView::OnWMCopyData(WPARAM, LPARAM data) {
    const auto* copied = reinterpret_cast<const COPYDATASTRUCT*>(data);
    if (!copied || !copied->lpData || copied->cbData < sizeof(int32_t))
        return 1;
    int32_t first = 0;
    memcpy(&first, copied->lpData, sizeof first);
    if (first == 1)
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_VIEWCOPYDATA, 0, reinterpret_cast<LPARAM>(copied->lpData));
    return 1;
}

LRESULT CEdit2DView::OnWMCloseVecFontFile(WPARAM, LPARAM) {
    if (CEdit2DDoc* doc = GetEditDoc())
        MorGetTextSet(&doc->m_EleSet)->GetFontmetric()->CloseFontFile();
    return 1;
}
