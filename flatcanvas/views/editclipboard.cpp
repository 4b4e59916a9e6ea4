// The edit view's clipboard commands and duplications.
//
// The clipboard is an element set of the main frame, shared by its edit views: copy empties it and puts
// copies of the selected elements (or the selected text) into it, and it keeps them until the next copy.
// Every command that changes the document marks it modified and records one undo group opened with the
// view's origin and scale: each new element as added, each move before it is made; transforms are
// recorded by the element set itself.
//
// Duplications:
// - paste along a path: copies of the clipboard's first selected element, centred on points spread along
//   the first ring of the document's first selected element, turned with the path where asked, and
//   growing by a factor from one copy to the next where asked;
// - multiple copy: the selection repeated in columns (towards larger x) and rows (towards larger or
//   smaller y), spaced by the selection's size plus a gap, after an optional move to the page's edge;
// - circular duplication: copies round a centre at equal parts of a turn; quarter turns are exact;
// - variable duplication: the whole page repeated once per row of a table whose cells replace the
//   selected texts. The table file is outside input: its first line gives the number of copies (a
//   negative or unreadable number makes none), and the copies stop where its rows end.
#include "dlgduplivariable.h"
#include "decimalword.h"
#include "dlgeditcmd.h"
#include "edit2dview.h"
#include "opermainframe.h"
#include "operator.h"
#include "pathposition.h"
#include "progressdlg.h"
#include "quarterturn.h"
#include "textset.h"
#include "winport/openfile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr double kFullTurn = 6.2831853;

// The matrix that turns counter-clockwise (as CDPoint::GetRotate turns) by a about the origin.
CMatric TurnMatric(double a) {
    double c, s;
    GetTurnCosSin(a, c, s);
    const double values[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    return CMatric(values, 3);
}

} // namespace

CEleSet* CEdit2DView::GetClipEleSet() {
    CWnd* main = AfxGetMainWnd();
    if (auto* mdi = dynamic_cast<COperFrameT<CMDIFrameWnd>*>(main))
        return mdi->GetClipEleSet();
    if (auto* sdi = dynamic_cast<COperFrameT<CFrameWnd>*>(main))
        return sdi->GetClipEleSet();
    return nullptr;
}

BOOL CEdit2DView::IsTextMode() {
    CEdit2DDoc* doc = GetEditDoc();
    CTextSet* texts = doc ? MorGetTextSet(&doc->m_EleSet) : nullptr;
    return texts && texts->IsEditMode() ? TRUE : FALSE;
}

// ---- copy, cut, delete, paste

void CEdit2DView::OnEditCopy() {
    CopyToClipboard();
}

bool CEdit2DView::CopyToClipboard() {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet* clip = GetClipEleSet();
    if (!doc || !clip)
        return false;
    clip->ClearMyself();
    clip->ClearSelElements();
    CEleSet& set = doc->m_EleSet;
    CTextSet* texts = MorGetTextSet(&set);
    if (texts && texts->HasSelText()) {
        texts->CopySelWordTo(MorGetTextSet(clip));
        return true;
    }
    const int page = GetCurrPage();
    for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
        const int copy = set.CopyEleToDest(clip, set.GetSelEleID(i), page, 1);
        if (copy >= 0) {
            clip->AppendNewSelEleID(copy);
            continue;
        }
        // A clipboard that lacks one of the elements would paste less than was copied, unseen.
        if (set.IsEleValid(set.GetSelEleID(i))) {
            clip->ClearMyself();
            clip->ClearSelElements();
            CString text;
            text.Format("Nothing was copied: %s.", (LPCTSTR)set.GetCopyFailure());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

void CEdit2DView::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc) {
        pCmdUI->Enable(FALSE);
        return;
    }
    if (IsTextMode())
        pCmdUI->Enable(MorGetTextSet(&doc->m_EleSet)->HasSelText() != 0);
    else
        pCmdUI->Enable(doc->m_EleSet.GetSelEleNumbers() > 0);
}

void CEdit2DView::OnEditCut() {
    // What could not be put on the clipboard is not removed.
    if (CopyToClipboard())
        OnEditDel();
}

void CEdit2DView::OnEditDel() {
    if (COperator* op = GetFrameOperator(); op && op->ProcessDeleteKey()) {
        op->OnKeyDown(this, VK_DELETE, 0);
        return;
    }
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    StartUndo();
    bool changed = false;
    if (IsTextMode())
        changed = MorGetTextSet(&set)->OnKeyDown(this, &m_DrawOutput, VK_DELETE, 0, 0, GetCurrPage()) != 0;
    else if (set.GetSelEleNumbers() > 0)
        changed = set.RemoveAllSlct() > 0;
    EndUndo();
    if (!changed)
        return;
    doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViews(nullptr);
}

void CEdit2DView::OnEditPaste() {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet* clip = GetClipEleSet();
    if (!doc || !clip)
        return;
    CEleSet& set = doc->m_EleSet;
    const int page = GetCurrPage();
    if (IsTextMode()) {
        StartUndo();
        const int changed = MorGetTextSet(&set)->PasteFrom(this, &m_DrawOutput, MorGetTextSet(clip), page);
        EndUndo();
        if (changed) {
            doc->SetModifiedFlag(TRUE);
            doc->UpdateAllViews(nullptr);
        }
        return;
    }
    if (clip->GetSelEleNumbers() == 0)
        return;
    CDPoint offset;
    if (!AskMoveOffset(clip->GetAllSlctExtent(), false, offset))
        return;

    doc->SetModifiedFlag(TRUE);
    StartUndo();
    for (int i = 0; i < clip->GetSelEleNumbers(); ++i) {
        const int copy = clip->CopyEleToDest(&set, clip->GetSelEleID(i), page, 1);
        if (copy < 0)
            continue;
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, copy, page);
        doc->m_UndoRedo.AddMoveUndo(copy, offset.x, offset.y);
        set.MoveEle(copy, offset);
    }
    EndUndo();
    doc->UpdateAllViews(nullptr);
}

void CEdit2DView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    CEleSet* clip = GetClipEleSet();
    if (!clip || !GetEditDoc()) {
        pCmdUI->Enable(FALSE);
        return;
    }
    if (MorGetTextSet(clip)->HasCopiedText())
        pCmdUI->Enable(IsTextMode());
    else
        pCmdUI->Enable(clip->GetSelEleNumbers() > 0);
}

// ---- paste along a path

void CEdit2DView::OnEditPasteByLine() {
    CDlgPasteByLine dlg(this);
    if (dlg.DoModal() == IDCANCEL)
        return;
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet* clip = GetClipEleSet();
    // The host may call the command without asking its update handler first.
    if (!doc || !clip || clip->GetSelEleNumbers() == 0 || doc->m_EleSet.GetSelEleNumbers() == 0)
        return;
    CEleSet& set = doc->m_EleSet;
    CRingArray scratch;
    const CRingArray& rings = *set.ReadPureGraphRing(set.GetSelEleID(0), scratch);
    if (rings.GetRingNumbers() == 0)
        return;
    CFigureArray path;
    rings.GetRing(path, 0); // the outline is not read after this: the set changes below
    const int source = clip->GetSelEleID(0);
    const CDRect box = clip->GetEleExtent(source);
    const CDPoint centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    const int page = GetCurrPage();

    doc->SetModifiedFlag(TRUE);
    StartUndo();
    CDPointArray positions, directions;
    positions.SetSize(0, 128);
    directions.SetSize(0, 128);
    const bool grow = dlg.m_bFlag != 0;
    if (!grow)
        GetPastebyLineParas(path, positions, directions, dlg.m_nCount, dlg.m_bFlag2, 0);
    else
        GetPastebyGLineParas(path, positions, directions, dlg.m_nCount, dlg.m_bFlag2, 0, box,
                             DecimalValue(dlg.m_fValue), 1);
    double scale = 1.0;
    for (INT_PTR i = 0; i < positions.GetSize() && i < directions.GetSize(); ++i) {
        const int copy = clip->CopyEleToDest(&set, source, page, 1);
        if (copy < 0)
            break;
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, copy, page);
        const CDPoint at = positions[i], way = directions[i];
        CMatric m = GetOffsetMatric(at - centre);
        if (grow)
            m *= GetStretchMatric(at, scale, scale);
        m *= GetRotateMatric(at, -std::atan2(way.y, way.x));
        set.Trans2DimEle(&m, copy);
        if (grow)
            scale *= DecimalValue(dlg.m_fValue);
    }
    EndUndo();
    doc->UpdateAllViews(nullptr);
}

void CEdit2DView::OnUpdateEditPasteByLine(CCmdUI* pCmdUI) {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet* clip = GetClipEleSet();
    pCmdUI->Enable(doc && clip && !IsTextMode() && clip->GetSelEleNumbers() > 0 &&
                   doc->m_EleSet.GetSelEleNumbers() > 0);
}

// ---- multiple copy

void CEdit2DView::OnEditMulticopy() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    const CDRect page = GetPageOutRect();
    // The copies are sized and spaced by the drawing's own extent: the selection's rectangle gives an upright
    // or level line room for picking, which would count and step the copies by more than was drawn.
    CDRect sel = set.GetAllSlctExtent();
    sel.NormalizeRect();
    CDlgMultiCopy dlg(this);
    dlg.m_rectPage = page;
    dlg.m_rectSelect = sel;
    if (dlg.DoModal() != IDOK)
        return;
    const double width = sel.right - sel.left, height = sel.bottom - sel.top;
    // The gaps on the decimals typed (0.1 for 0.1f): copies stepped by them end where the typed digits put
    // them, not a float's error further on at every step.
    const double gapX = DecimalValue(dlg.m_fGapX), gapY = DecimalValue(dlg.m_fGapY);
    const bool upwards = dlg.m_nChoice != 0;
    const CDWordArray ids = SelectedIds();
    const int pageNo = GetCurrPage();
    // The copies asked for (a count the fill works out from the selection's size can reach the int's end)
    // against the ids the drawing has left: more than it can hold is refused before a copy is made.
    const int countX = std::max(dlg.m_nCountX, 1), countY = std::max(dlg.m_nCountY, 1);
    const double copies = (double(countX) * countY - 1) * double(ids.GetSize());
    const double room = double(ELESET_ID_LIMIT) - set.GetEleNumber();
    if (copies > room) {
        CString text;
        text.Format("No copies were made: %d by %d places of %d elements make %.0f copies, more than the %.0f "
                    "elements the drawing has room for.",
                    countX, countY, (int)ids.GetSize(), copies, room);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    doc->SetModifiedFlag(TRUE);
    StartUndo();
    // A copy that cannot be made refuses the undo group (CEleSet::CopyEleToDest): the duplication is taken
    // back whole, so no further copy is tried.
    bool failed = false;
    auto moveOrCopy = [&](int id, CDPoint offset, bool copy) {
        const int target = copy ? set.CopyEleToDest(&set, id, pageNo, 1) : id;
        failed = failed || (copy && target < 0 && set.IsEleValid(id));
        if (target < 0)
            return;
        if (copy)
            doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, target, pageNo);
        doc->m_UndoRedo.AddMoveUndo(target, offset.x, offset.y);
        set.MoveEle(target, offset);
    };
    if (dlg.m_bFillX || dlg.m_bFillY) {
        CDPoint first(0, 0);
        if (dlg.m_bFillX)
            first.x = page.left - sel.left;
        if (dlg.m_bFillY)
            first.y = upwards ? page.bottom - sel.bottom : page.top - sel.top;
        for (INT_PTR k = 0; k < ids.GetSize(); ++k)
            moveOrCopy((int)ids[k], first, false);
    }
    for (int i = 0; i < dlg.m_nCountX && !failed; ++i)
        for (int j = 0; j < dlg.m_nCountY && !failed; ++j) {
            if (i == 0 && j == 0)
                continue;
            const CDPoint offset((width + gapX) * i, (height + gapY) * (upwards ? -j : j));
            for (INT_PTR k = 0; k < ids.GetSize() && !failed; ++k)
                moveOrCopy((int)ids[k], offset, true);
        }
    EndUndo();
    doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViews(nullptr);
}

void CEdit2DView::OnUpdateEditMulticopy(CCmdUI* pCmdUI) {
    CEdit2DDoc* doc = GetEditDoc();
    pCmdUI->Enable(doc && !IsTextMode() && doc->m_EleSet.GetSelEleNumbers() > 0);
}

// ---- circular duplication

void CEdit2DView::DupliEleByCircle(CDPoint& reference, CDPoint& centre, int count, int rotate) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc || count <= 1)
        return;
    CEleSet& set = doc->m_EleSet;
    const CDWordArray ids = SelectedIds(); // the copies are not copied again
    const int page = GetCurrPage();
    const CDPoint v = reference - centre;
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    for (int r = 1; r < count; ++r) {
        const double a = r * kFullTurn / count;
        double c, s;
        GetTurnCosSin(a, c, s);
        const CDPoint target = centre + CDPoint(c * v.x - s * v.y, c * v.y + s * v.x);
        CMatric m = GetOffsetMatric(-reference.x, -reference.y);
        if (rotate)
            m *= TurnMatric(a);
        m *= GetOffsetMatric(target);
        for (INT_PTR k = 0; k < ids.GetSize(); ++k) {
            const int copy = set.CopyEleToDest(&set, (int)ids[k], page, 1);
            if (copy < 0)
                continue;
            doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, copy, page);
            set.Trans2DimEle(&m, copy);
        }
    }
    EndUndo();
    doc->UpdateAllViews(nullptr);
}

// ---- variable duplication

namespace {
// The most bytes of a variable duplication table (a count line, then one line per cell).
constexpr ULONGLONG DUPLI_TABLE_MAX_BYTES = 4ull << 20;
} // namespace

BOOL CEdit2DView::ReadTableRow(CStdioFile& file, int columns, CStringArray& cells) {
    cells.RemoveAll();
    CString line;
    for (int c = 0; c < columns; ++c) {
        if (!file.ReadString(line))
            return FALSE;
        if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r')
            line = line.Left(line.GetLength() - 1);
        cells.Add(line);
    }
    return TRUE;
}

void CEdit2DView::OnEditDupliVarible() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    CTextSet* texts = MorGetTextSet(&set);
    CWordArray blocks;
    if (set.GetSelTextIDArray(blocks) == 0)
        return;
    CDlgDupliVariable dlg(this);
    CDWordArray lengths;
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
        CString text;
        texts->GetTextPara(blocks[i], text);
        dlg.m_listTable.m_arrCaption.Add(text);
        lengths.Add((DWORD)CTextSet::GetWordLength(text));
    }
    const int page = GetCurrPage();
    CDWordArray ids;
    set.GetAllEleID(ids, page);
    // Each copy is stepped by the page's drawing as drawn (its elements' extents) and the typed gap.
    CDRect unit = set.GetAllExtent(page);
    unit.NormalizeRect();
    const double width = unit.right - unit.left, height = unit.bottom - unit.top;
    if (dlg.DoModal() != IDOK)
        return;
    // The table is read line by line into copies: a name that is no file, or a table beyond
    // DUPLI_TABLE_MAX_BYTES, is refused with the reason before anything changes.
    if (const winport::WholeFile check = winport::CheckFileToRead(dlg.m_strFilePath, DUPLI_TABLE_MAX_BYTES);
        check == winport::WholeFile::NotAFile || check == winport::WholeFile::TooLarge) {
        CString text;
        text.Format("%s was not read: %s.", (LPCTSTR)dlg.m_strFilePath,
                    (LPCTSTR)winport::WholeFileRefusal(check, DUPLI_TABLE_MAX_BYTES, "a duplication table"));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    StartUndo();
    BeginWaitCursor();
    auto progress = std::make_unique<CDlgProgress>(this);
    progress->CenterWindow();
    progress->ShowWindow(SW_SHOW);

    CStdioFile file;
    long copies = 0;
    const bool opened = file.Open(dlg.m_strFilePath, CFile::modeRead | CFile::typeText) != 0;
    if (opened) {
        CString first;
        if (file.ReadString(first))
            copies = std::clamp<long>(std::atol(first), 0, INT_MAX);
    }
    // A count of 0 lays the copies out as 1 does.
    const long across = std::max<long>(1, (long)dlg.m_nColumns), down = std::max<long>(1, (long)dlg.m_nRows);
    const bool acrossFixed = dlg.m_nFixed != 0;
    const long columns = acrossFixed ? across : (copies + down) / down;
    const long rows = acrossFixed ? (copies + across) / across : down;
    const bool upwards = dlg.m_nOrder != 0;
    const long outer = acrossFixed ? rows : columns, inner = acrossFixed ? columns : rows;
    long made = 0;
    CStringArray cells;
    bool more = copies > 0;
    for (long p = 0; more && p < outer; ++p)
        for (long q = 0; more && q < inner; ++q) {
            const long i = acrossFixed ? q : p, j = acrossFixed ? p : q;
            if (i == 0 && j == 0)
                continue;
            if (!ReadTableRow(file, (int)blocks.GetSize(), cells)) {
                more = false;
                break;
            }
            const double dx = (width + DecimalValue(dlg.m_fGapX)) * i;
            const double dy = (height + DecimalValue(dlg.m_fGapY)) * (upwards ? -j : j);
            set.ReplaceCopy(this, progress.get(), ids, blocks, cells, lengths, dx, dy, page);
            ++made;
            // The progress dialog answers 0 once the user has cancelled.
            const LRESULT go = progress->SendMessage(WM_GETPROGRESS, 0, (LPARAM)(made * 100 / copies));
            more = made < copies && go != 0;
        }
    if (opened) {
        file.Close();
        // The file was made for this command alone; left behind, such files would use up the
        // temporary names.
        ::DeleteFile(dlg.m_strFilePath);
    }
    if (made > 0)
        doc->SetModifiedFlag(TRUE);
    SetSplcScaleTypePara(1);
    progress->DestroyWindow();
    progress.reset();
    EndWaitCursor();
    EndUndo();
    doc->UpdateAllViews(nullptr);
}

void CEdit2DView::OnUpdateEditDupliVarible(CCmdUI* pCmdUI) {
    CEdit2DDoc* doc = GetEditDoc();
    CWordArray blocks;
    pCmdUI->Enable(doc && doc->m_EleSet.GetSelTextIDArray(blocks) > 0);
}
