// The edit view's text input: typing and input-method results into the text block being edited, the
// caret that the text set places through the view, attribute, arrangement and colour changes from the
// text and colour bars, quick text input and block split; and the small queries through which tools and
// bars reach the view's page and coordinate services.
//
// The text set has an active block (a current block exists) and an edit mode (typing into it). Font
// name and attribute changes test the active block, arrangement and colour changes the edit mode; where
// the state holds a change goes to the current block, otherwise to every selected text block.
//
// The caret is kept CARET_MARGIN pixels inside the client area: a caret point closer to an edge scrolls
// the view by what is missing.
#include "dlgeditcmd.h"
#include "edit2dview.h"
#include "opermainframe.h"
#include "opersdiframe.h"
#include "textset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int CARET_MARGIN = 24;
// Entries of one attribute change list.
constexpr int kWordInfoEntries = 6;

// The MDI frame is tried first, then the SDI frame. With no main window, or one of another class,
// both casts give null and the coordinates are simply not shown.
void ShowCoordinate(CDPoint user) {
    CWnd* main = AfxGetMainWnd();
    if (auto* mdi = dynamic_cast<COperMainFrame*>(main))
        mdi->ShowCurrCoordinate(user.x, user.y);
    else if (auto* sdi = dynamic_cast<COperSDIFrame*>(main))
        sdi->ShowCurrCoordinate(user.x, user.y);
}

// How far a caret coordinate lies outside [margin, size - margin].
int CaretScroll(int at, int size, bool leftInclusive) {
    // The result is signed: with a size of 800, a coordinate of 10 gives 10 - 24 = -14, 790 gives
    // 790 - 776 = 14 and 400 gives 0. In a client area narrower than two margins the ranges
    // overlap and the low edge wins, because it is tested first.
    if (leftInclusive ? at <= CARET_MARGIN - 1 : at < CARET_MARGIN)
        return at - CARET_MARGIN;
    if (at > size - CARET_MARGIN)
        return at - (size - CARET_MARGIN);
    return 0;
}

// The block's contents kept in the open undo group before a change of a selected block, so that undo
// gives them back.
void KeepBlock(CEdit2DDoc* doc, int block, int page) {
    // A block that belongs to no element gives a negative id, and then nothing is recorded.
    const int element = doc->m_EleSet.GetTextRelEleID(block);
    if (element >= 0)
        doc->m_UndoRedo.AddTextArrangeChangeUndo(element, page);
}

// The text in edit and every selected text change their letters in place: their paths are worked out
// again over the new outline, so that a job written next cuts where the letters now are.
void ReworkTextPaths(CEdit2DDoc* doc) {
    CEleSet& set = doc->m_EleSet;
    CTextSet* texts = MorGetTextSet(&set);
    // The current block is handled apart from the selection because it need not be among the
    // selected texts. The caller must have changed the letters already, since the paths are worked
    // out from the outline as it stands now.
    if (texts->IsActive()) {
        const int element = set.GetTextRelEleID(texts->GetCurrBlock());
        if (element >= 0)
            set.RecalcElePaths(element);
    }
    CWordArray blocks;
    set.GetSelTextIDArray(blocks);
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
        const int element = set.GetTextRelEleID(blocks[i]);
        if (element >= 0)
            set.RecalcElePaths(element);
    }
}

} // namespace

// ---- input method and keys

LRESULT CEdit2DView::OnImeComposition(WPARAM wParam, LPARAM lParam) {
    // Messages without a finished result go to the default procedure, which keeps the composition
    // display working. A result is consumed here instead: the default handling would turn it into
    // character messages, and OnChar would enter the same text a second time.
    if (!(lParam & GCS_RESULTSTR))
        return DefWindowProc(WM_IME_COMPOSITION, wParam, lParam);
    HIMC context = ImmGetContext(m_hWnd);
    // With no buffer the call returns the size needed, in bytes and not in characters. Errors come
    // back as negative numbers, so testing for more than zero covers both an error and an empty
    // result.
    const LONG length = ImmGetCompositionStringA(context, GCS_RESULTSTR, nullptr, 0);
    CEdit2DDoc* doc = GetEditDoc();
    if (length > 0 && doc) {
        // The input method does not terminate the string it copies. The two extra zero bytes do
        // that, and the true length goes along separately as the byte count read.
        std::vector<char> buffer((size_t)length + 2, 0);
        const LONG read = ImmGetCompositionStringA(context, GCS_RESULTSTR, buffer.data(), (DWORD)length);
        if (read > 0)
            InUndoGroup(true, [&] {
                MorGetTextSet(&doc->m_EleSet)->InputString(this, &m_DrawOutput, buffer.data(), (int)read,
                                                            GetCurrPage());
            });
    }
    // Reached whether or not any text was entered, so that each context fetched above is given
    // back.
    ImmReleaseContext(m_hWnd, context);
    return 1;
}

LRESULT CEdit2DView::OnWMInputLangChange(WPARAM wParam, LPARAM) {
    // The main window is told synchronously and gets the character set from wParam; the keyboard
    // layout in the message's other parameter is not passed on.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_INPUTLANGNOTIFY, wParam, 0);
    return 1;
}

LRESULT CEdit2DView::OnWMInputLangChangeRequest(WPARAM wParam, LPARAM lParam) {
    // The default procedure is what accepts the new input language. Returning without calling it
    // would refuse the switch.
    return DefWindowProc(WM_INPUTLANGCHANGEREQUEST, wParam, lParam);
}

void CEdit2DView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (CEdit2DDoc* doc = GetEditDoc())
        InUndoGroup(true, [&] {
            MorGetTextSet(&doc->m_EleSet)->InputChar(this, &m_DrawOutput, nChar, nRepCnt, nFlags, GetCurrPage());
        });
    // MFC has split the message's lParam into repeat count and flags; they are packed together
    // again here, count in the low word and flags in the high word.
    DefWindowProc(WM_CHAR, nChar, MAKELPARAM(nRepCnt, nFlags));
}

// ---- queries

LRESULT CEdit2DView::OnGetPageInfo(WPARAM, LPARAM rect) {
    // The sender passes the address of its own CDRect, which must stay valid during the call. The
    // answer is 1 even when the address is null and nothing was written, so the return value does
    // not tell whether the rectangle was filled.
    if (rect)
        *reinterpret_cast<CDRect*>(rect) = GetPageOutRect();
    return 1;
}

LRESULT CEdit2DView::OnGetCurrPage(WPARAM, LPARAM) {
    return GetCurrPage();
}

LRESULT CEdit2DView::OnPPtoCPRect(WPARAM clientRect, LPARAM pageRect) {
    // The page rectangle in lParam is read and the client rectangle in wParam is written. If
    // either address is null, neither is touched.
    if (clientRect && pageRect)
        *reinterpret_cast<CRect*>(clientRect) = m_DrawOutput.PPtoCP(*reinterpret_cast<const CDRect*>(pageRect));
    return 1;
}

LRESULT CEdit2DView::OnCPtoPPRect(WPARAM clientRect, LPARAM pageRect) {
    // The parameters keep the places they have in OnPPtoCPRect, client in wParam and page in
    // lParam, but the direction is reversed: here lParam is the one written.
    if (clientRect && pageRect)
        *reinterpret_cast<CDRect*>(pageRect) = m_DrawOutput.CPtoPP(*reinterpret_cast<const CRect*>(clientRect));
    return 1;
}

LRESULT CEdit2DView::OnInvertRgn(WPARAM, LPARAM region) {
    if (region && m_hWnd) {
        // The region is a CRgn object, not a handle, in client pixels. Inverting the same region
        // twice restores the screen, so a sender can remove its highlight by sending the message
        // again.
        CClientDC dc(this);
        dc.InvertRgn(reinterpret_cast<CRgn*>(region));
    }
    return 1;
}

LRESULT CEdit2DView::OnGetDrawOutput(WPARAM, LPARAM output) {
    // The sender gets the address of the view's own member, not a copy. It must not delete it or
    // keep it beyond the life of the view.
    if (output)
        *reinterpret_cast<CDrawOutput**>(output) = &m_DrawOutput;
    return 1;
}

LRESULT CEdit2DView::OnAllRedraw(WPARAM, LPARAM) {
    Invalidate(TRUE);
    return 0;
}

// ---- the caret

LRESULT CEdit2DView::OnChangeCaretHeight(WPARAM, LPARAM height) {
    // The height arrives as the address of a page length and becomes pixels at the current scale,
    // so the caret has to be created again when the scale changes. A new caret replaces the old
    // one and starts hidden; OnChangeCaretPos shows it.
    if (height)
        ::CreateCaret(m_hWnd, nullptr, GetSystemMetrics(SM_CYBORDER),
                      m_DrawOutput.PPtoCP(*reinterpret_cast<const double*>(height)));
    return 1;
}

LRESULT CEdit2DView::OnChangeCaretWidth(WPARAM, LPARAM width) {
    // The counterpart of OnChangeCaretHeight for a flat caret: the given length is its width, and
    // its height is one system border.
    if (width)
        ::CreateCaret(m_hWnd, nullptr, m_DrawOutput.PPtoCP(*reinterpret_cast<const double*>(width)),
                      GetSystemMetrics(SM_CYBORDER));
    return 1;
}

LRESULT CEdit2DView::OnChangeCaretPos(WPARAM, LPARAM point) {
    if (!point)
        return 1;
    CDPoint page = *reinterpret_cast<const CDPoint*>(point);
    ShowCoordinate(PPtoUP(page));
    CPoint at = m_DrawOutput.PPtoCP(page);
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    // Both distances come from the position before any scrolling and may be non-zero together, so
    // a caret beyond a corner is brought back in one move.
    const int dx = CaretScroll(at.x, w, true);
    const int dy = CaretScroll(at.y, h, false);
    if (dx != 0 || dy != 0) {
        // The view is centred anew on the point that lies dx, dy from the present centre. With a
        // width of 800 and the caret at 790, dx is 14, client x 414 becomes the centre and the
        // caret lands on 776, exactly on the margin.
        ResetbyPointToCenter(m_DrawOutput.CPtoPP(CPoint(dx + w / 2, dy + h / 2)));
        // The scroll changed the mapping from page to client, so the pixel position worked out
        // before it is stale.
        at = m_DrawOutput.PPtoCP(page);
    }
    ::SetCaretPos(at.x, at.y);
    ::ShowCaret(m_hWnd);
    return 1;
}

// The system caret is hidden but not destroyed; the next CreateCaret replaces it.
LRESULT CEdit2DView::OnDestroyCaret(WPARAM, LPARAM) {
    ::HideCaret(m_hWnd);
    return 1;
}

void CEdit2DView::RebuildCaret() {
    // Used after a change that alters the size or place of the letters. The text set drops its
    // caret and builds it again, then the selected region is drawn straight onto the client area.
    // A document must exist; the handlers that lead here have checked that.
    CTextSet* texts = MorGetTextSet(&GetEditDoc()->m_EleSet);
    texts->DestroyCaret(this);
    texts->CreateCaret(this);
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    texts->DrawSlctRegion(&dc, this, client, GetCurrPage());
}

// ---- fonts, attributes and arrangement

void CEdit2DView::ChangeCurrentOrSelectedBlocks(const std::function<int()>& current,
                                                const std::function<int(int block)>& each) {
    // Must run inside an open undo group, because KeepBlock records into it. Both callbacks return
    // non-zero when they changed something, and that alone decides whether paths, screen and
    // modified flag are touched.
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet& set = doc->m_EleSet;
    if (MorGetTextSet(&set)->IsActive()) {
        if (current()) {
            ReworkTextPaths(doc);
            RebuildCaret();
            doc->SetModifiedFlag(TRUE);
        }
        // An active block ends the matter even if it did not change: the selected blocks are never
        // a fallback for it.
        return;
    }
    CWordArray blocks;
    blocks.SetSize(0, 8);
    set.GetSelTextIDArray(blocks);
    bool changed = false;
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
        KeepBlock(doc, blocks[i], GetCurrPage());
        // The callback stands on the right of the |= so that it runs for every block. A logical or
        // with the flag first would stop calling it after the first success.
        changed |= each(blocks[i]) != 0;
    }
    if (changed) {
        ReworkTextPaths(doc);
        doc->SetModifiedFlag(TRUE);
        doc->UpdateAllViews(nullptr);
    }
}

LRESULT CEdit2DView::OnWMFontNameChange(WPARAM, LPARAM font) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc || !font)
        return 1;
    const FONTSTRUCT& face = *reinterpret_cast<const FONTSTRUCT*>(font);
    CTextSet* texts = MorGetTextSet(&doc->m_EleSet);
    // The face is taken by reference from the sender's structure. That holds because the callbacks
    // run before this handler returns.
    InUndoGroup(true, [&] {
        ChangeCurrentOrSelectedBlocks([&] { return texts->ChangeFontType(this, face); },
                                      [&](int block) { return texts->ChangeFontType(this, face, block); });
    });
    return 1;
}

LRESULT CEdit2DView::OnFontAttrChange(WPARAM code, LPARAM value) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 1;
    // Six entries of 20 bytes, as the text set's list takes them; a message fills one or two.
    std::array<tagWORDINFO, kWordInfoEntries> list{};
    int count = 1;
    list[0].wCode = (WORD)code;
    // Depending on the code, the message value is either a plain number or the address of a
    // double. This pointer may be read only in the cases below that expect an address; for the
    // others it is merely a number.
    const auto* number = reinterpret_cast<const double*>(value);
    switch (code) {
    case WORDATTR_LINEALIGN:
    case WORDATTR_ABSSIZE:
        list[0].value.w = (WORD)value;
        break;
    case WORDATTR_WORDSPACE:
    case WORDATTR_LINESPACE:
    case WORDATTR_SLANT:
    case WORDATTR_BORDER:
    case WORDATTR_BASELINE:
    case WORDATTR_HEIGHT:
    case WORDATTR_WIDTH:
        if (number)
            list[0].value.d = *number;
        else
            count = 0;
        break;
    case WORDATTR_LETTERCASE:
        list[0].value.n = (INT32)value;
        break;
    // One length sets both dimensions. A value of 5.0 becomes two entries, height 5.0 and width
    // 5.0, and the combined code written into the first entry above is replaced.
    case FONTATTR_HEIGHT_WIDTH:
        if (number) {
            list[0].wCode = WORDATTR_HEIGHT;
            list[0].value.d = *number;
            list[1].wCode = WORDATTR_WIDTH;
            list[1].value.d = *number;
            count = 2;
        } else {
            count = 0;
        }
        break;
    // An unknown code, like a missing number, leaves the count at zero: no text is touched, but
    // the focus still returns to the view.
    default:
        count = 0;
        break;
    }
    CTextSet* texts = MorGetTextSet(&doc->m_EleSet);
    InUndoGroup(true, [&] {
        if (count > 0)
            ChangeCurrentOrSelectedBlocks(
                [&] { return texts->ChangeFontInfo(this, list.data(), count); },
                [&](int block) { return texts->ChangeFontInfo(this, block, list.data(), count); });
    });
    // The bar's control that sent the change may hold the keyboard focus; taking it back lets
    // typing continue in the text.
    if (m_hWnd)
        SetFocus();
    return 1;
}

LRESULT CEdit2DView::OnTextArrangeChange(WPARAM kind, LPARAM value) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 1;
    CEleSet& set = doc->m_EleSet;
    CUndoRedo& undo = doc->m_UndoRedo;
    CTextSet* texts = MorGetTextSet(&set);
    const int page = GetCurrPage();
    bool changed = false;
    InUndoGroup(false, [&] {
        int element = -1;
        // The active block is recorded before the switch, since by the end of a case its former
        // arrangement would be gone.
        if (texts->IsActive()) {
            element = set.GetTextRelEleID(texts->GetCurrBlock());
            if (element >= 0)
                undo.AddTextArrangeChangeUndo(element, page);
        }
        const bool edit = texts->IsEditMode() != 0;
        CWordArray blocks;
        blocks.SetSize(0, 8);
        if (!edit)
            set.GetSelTextIDArray(blocks);
        // In edit mode both lists stay empty, so cases 1, 2, 3 and 5 act on the current text
        // alone. Directions and arcs go by selected element, alignment and size by selected text
        // block.
        const CDWordArray selected = edit ? CDWordArray() : RealSelection();
        switch (kind) {
        case 1:
            // The four directions are 0 to 3; anything else is ignored.
            if (value < 0 || value >= 4)
                break;
            if (edit) {
                changed = texts->SetCurrAdvDrct(element, (int)value) != 0;
                break;
            }
            for (INT_PTR k = 0; k < selected.GetSize(); ++k) {
                const int ele = (int)selected[k];
                CWordArray own;
                // Elements without text are passed over. For the others, all blocks of the element
                // are recorded before the first one changes.
                if (set.GetSelTextIDArray(ele, own) <= 0)
                    continue;
                // The blocks' contents kept, so that undo gives the old direction back.
                for (INT_PTR i = 0; i < own.GetSize(); ++i)
                    KeepBlock(doc, own[i], page);
                for (INT_PTR i = 0; i < own.GetSize(); ++i)
                    changed |= texts->SetBlockAdvDrct(ele, own[i], (int)value) != 0;
            }
            break;
        case 2: {
            auto* arc = reinterpret_cast<tagSTRINGINPUT*>(value);
            if (!arc)
                break;
            if (edit) {
                changed = texts->SetCurrAdvToArc(arc) != 0;
                break;
            }
            for (INT_PTR k = 0; k < selected.GetSize(); ++k) {
                const int ele = (int)selected[k];
                const int block = set.GetRelTextID(ele);
                if (block < 0)
                    continue;
                KeepBlock(doc, block, page); // undo gives the old arrangement back
                // The arrangement may leave the text in another element. The variable starts as
                // the present one, and whatever id it holds after the call becomes the sole
                // selection.
                int made = ele;
                changed = texts->SetBlockAdvToArc(block, arc, made) != 0;
                set.ClearSelElements();
                set.AppendNewSelEleID(made);
                // Ends the loop over the selection: just the first selected element with a text is
                // bent to the arc.
                break;
            }
            break;
        }
        case 3:
            if (edit) {
                changed = texts->SetCurrAlignStyle((int)value) != 0;
                if (changed)
                    RebuildCaret();
                break;
            }
            for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
                KeepBlock(doc, blocks[i], page);
                changed |= texts->SetBlockAlignStyle(blocks[i], (int)value) != 0;
            }
            break;
        case 5: {
            if (!value)
                break;
            // The sender's structure is read by offset: width in bytes 24 to 31, height in bytes
            // 32 to 39, so it must be at least 40 bytes long. Copying the bytes avoids any demand
            // on its alignment.
            double width = 0, height = 0;
            memcpy(&width, reinterpret_cast<const BYTE*>(value) + 24, sizeof width);
            memcpy(&height, reinterpret_cast<const BYTE*>(value) + 32, sizeof height);
            if (edit) {
                changed = texts->SetCurrSize(width, height) != 0;
                if (changed)
                    RebuildCaret();
                break;
            }
            for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
                KeepBlock(doc, blocks[i], page);
                changed |= texts->SetBlockSize(blocks[i], width, height) != 0;
            }
            break;
        }
        case 7:
            // Unlike the other cases this one does not look at the edit mode; it works on the
            // selected texts either way.
            if (value)
                changed = set.ChangeSelTextToCurve(reinterpret_cast<tagCURVELAYOUTPARA*>(value)) != 0;
            break;
        }
        // Common end of all cases. The paths are reworked before the views redraw, so that they
        // show the new ones.
        if (changed) {
            ReworkTextPaths(doc);
            doc->UpdateAllViews(nullptr);
            doc->SetModifiedFlag(TRUE);
        }
    });
    if (m_hWnd)
        SetFocus();
    return 1;
}

// ---- colour

LRESULT CEdit2DView::OnWMColorChange(WPARAM index, LPARAM) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    const int colour = (int)index;
    // The colour becomes the palette's current one even when nothing is selected. A negative index
    // is stored too, but stops before any text or element is recoloured.
    doc->GetDesignPalette()->nCurrIndex = colour;
    doc->SetModifiedFlag(TRUE);
    if (colour < 0)
        return 0;
    CEleSet& set = doc->m_EleSet;
    CTextSet* texts = MorGetTextSet(&set);
    InUndoGroup(true, [&] {
        if (texts->IsEditMode()) {
            texts->ChangeColor(this, colour, 0xFFFFFF);
            // Leaves the lambda, not the handler: the undo group is still closed and the handler
            // returns 1.
            return;
        }
        // The rectangle is taken before the change and passed to the views by address.
        // UpdateAllViews calls them directly, so the local variable outlives its use.
        CDRect area = set.GetAllSlctRectOut();
        set.ChangeSelColorIndex(colour);
        doc->UpdateAllViews(nullptr, reinterpret_cast<LPARAM>(&area));
    });
    return 1;
}

// ---- quick input, overlaps, split

void CEdit2DView::OnCmdTextQuickInput() {
    SendMessage(WM_TEXTQUICKINPUT, 0, 0);
}

LRESULT CEdit2DView::OnTextQuickInput(WPARAM, LPARAM) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 1;
    CEleSet& set = doc->m_EleSet;
    CTextSet* texts = MorGetTextSet(&set);
    CWordArray blocks;
    set.GetSelTextIDArray(blocks);
    // Of several selected texts the first is the one edited. With none selected, -1 leads to a new
    // block at the page point (0, 0).
    const int block = blocks.GetSize() > 0 ? (int)blocks[0] : -1;
    CDlgTextQuickInput dlg(this);
    int before = 0;
    if (block >= 0) {
        texts->GetTextPara(block, dlg.m_strText);
        before = CTextSet::GetWordLength(dlg.m_strText);
    }
    // An empty text counts as a cancel, so a block cannot be emptied this way.
    if (dlg.DoModal() != IDOK || dlg.m_strText.IsEmpty())
        return 1;
    const CString text = dlg.m_strText;
    InUndoGroup(true, [&] {
        if (block >= 0) {
            KeepBlock(doc, block, GetCurrPage());
            // The last argument is 1 when the new text has the same word length as the old one,
            // measured before the dialog opened, and 0 otherwise.
            texts->ReplaceTextContent(this, block, text, CTextSet::GetWordLength(text) == before ? 1 : 0);
            ReworkTextPaths(doc);
        } else {
            texts->AddNewTextBlock(this, &m_DrawOutput, GetCurrPage(), CDPoint(0, 0), text);
        }
    });
    doc->UpdateAllViews(nullptr);
    return 1;
}

LRESULT CEdit2DView::OnTextDelInterSect(WPARAM, LPARAM) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 1;
    BeginWaitCursor();
    InUndoGroup(true, [&] { doc->m_EleSet.DelIntersect(); });
    EndWaitCursor();
    doc->UpdateAllViews(nullptr);
    return 1;
}

LRESULT CEdit2DView::OnTextBlockSplit(WPARAM, LPARAM) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    CEleSet& set = doc->m_EleSet;
    CTextSet* texts = MorGetTextSet(&set);
    CWordArray blocks;
    set.GetSelTextIDArray(blocks);
    if (blocks.GetSize() == 0)
        return 0;
    CDlgTextBlockSplit dlg(this);
    if (dlg.DoModal() != IDOK)
        return 0;
    const int page = GetCurrPage();
    InUndoGroup(true, [&] {
        for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
            const int block = blocks[i];
            const CTextBlock* b = texts->GetBlock(block);
            const bool alongGraph = b && b->info.nAdvDrct == TEXT_ADV_GRAPH;
            // The element that the pieces will replace. For a text running along a graph it is the
            // graph's element, provided a related graph is found; otherwise it is the text's own.
            // It is looked up before the split, while the block still exists.
            int remove = set.GetTextRelEleID(block);
            if (alongGraph) {
                const int graph = texts->GetRelativeGraphID(block);
                if (graph >= 0)
                    remove = set.GetEleIDbyTypeID(MorGetGraphSetIndex(&set), graph);
            }
            const int blockPage = b ? b->page : page;
            CDWordArray before, after;
            // The split does not report which elements it made, so they are found by comparing the
            // page before and after. With 4 and 7 before and 4, 7, 9 and 10 after, the pieces are
            // 9 and 10.
            set.GetAllEleID(before, blockPage);
            // A block that was not split keeps its element and its paths, and the loop goes on
            // with the next one.
            if (texts->SpltTextBlock(this, block, dlg.m_nMode) <= 0)
                continue;
            // The pieces are recorded, so that undo takes them away again, and get the text's paths: each
            // the paths of the letters it holds, an engraving one piece alone. Where they cannot all be given
            // the group is refused and taken back.
            set.GetAllEleID(after, blockPage);
            const DWORD* old = before.GetData();
            std::vector<int> pieces;
            for (INT_PTR k = 0; k < after.GetSize(); ++k) {
                const int piece = (int)after[k];
                if (std::find(old, old + before.GetSize(), after[k]) != old + before.GetSize())
                    continue;
                doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, piece, blockPage);
                pieces.push_back(piece);
            }
            if (remove < 0)
                continue;
            // The old element must still exist here, because the paths are carried over from it. A
            // refusal leaves the whole lambda, so later blocks are not split and the selection is
            // not cleared.
            if (set.CarryPaths(remove, pieces, CEleSet::RingMatch::ByShape) < 0)
                return;
            // Recorded before the removal, while the element is still there to be kept.
            doc->m_UndoRedo.AddUndo(UNDO_REMOVED, 0, remove, page);
            set.RemoveEle(remove);
        }
        // The selection still names elements that the loop has removed.
        set.ClearSelElements();
    });
    doc->UpdateAllViews(nullptr);
    return 0;
}
