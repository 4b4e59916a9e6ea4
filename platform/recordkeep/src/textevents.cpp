// The text set's mouse and key events: picking a block, placing the caret, selecting by dragging, moving
// the caret by keys, and the highlight of the selected stretch.
#include "eleset.h"
#include "textset.h"
#include "undoredo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns mouse and key events into caret and selection changes in the active text block, and
// inverts the selected cells on the view. A press either picks the topmost block under the point
// or leaves a pending place, where the first typed character makes a new block. Caret offsets are
// found against the unframed layout, so points are first taken back through the block's frame,
// while highlight cells are carried out through it. Because the highlight is drawn by inversion,
// it has to be toggled off before the range or active block changes and on again after.
constexpr UINT WM_GETDRAWOUTPUT_ASK = WM_USER + 51; // 0x433: lParam receives the view's converter
constexpr int kPickPixels = 3;

bool IsVertical(const CTextBlock& b) { return b.info.nAdvDrct == TEXT_ADV_DOWN || b.info.nAdvDrct == TEXT_ADV_UP; }
// Relies on the four straight directions having neighbouring values, from TEXT_ADV_RIGHT to
// TEXT_ADV_UP.
bool IsStraightText(const CTextBlock& b) { return b.info.nAdvDrct >= TEXT_ADV_RIGHT && b.info.nAdvDrct <= TEXT_ADV_UP; }

// From the caret's point (the top of a cell) to the middle of the line it stands in.
CDPoint CaretMiddle(const CTextBlock& b) {
    if (!IsStraightText(b))
        return CDPoint(0, 0);
    return IsVertical(b) ? CDPoint(b.info.dCharWidth / 2, 0) : CDPoint(0, b.info.dCharHeight / 2);
}

// The offset must be the start of a character. A byte of 0x80 or more takes the next byte with it,
// except at the end of the text, where it counts alone.
int CharLen(const std::string& s, int i) {
    return (unsigned char)s[(size_t)i] >= 0x80 && (size_t)i + 1 < s.size() ? 2 : 1;
}

} // namespace

CTextBlock CTextSet::NewBlock(int page, CDPoint point) {
    CTextBlock b = m_default;
    b.page = page;
    b.origin = point;
    if (m_pEleSet)
        b.colour = m_pEleSet->GetColorManage()->GetDesignPalette()->nCurrIndex;
    return b;
}

// Typing calls this before it inserts, so a click on an empty place adds no block until a
// character arrives.
void CTextSet::StartPendingBlock(int page) {
    if (!m_pending || !m_editMode || GetItem(m_active))
        return;
    m_pending = false;
    const int id = NewElement(NewBlock(m_pendingPage, m_pendingAt));
    m_active = GetSize() - 1;
    // A lead byte or selection left from an earlier block must not carry over into the new one.
    m_lead = 0;
    m_selFrom = m_selTo = 0;
    if (CUndoRedo* undo = m_pEleSet ? m_pEleSet->GetUndoRedo() : nullptr)
        undo->AddUndo(UNDO_ADDED, 0, id, page);
}

int CTextSet::BlockAt(CDPoint point, int page, double tolerance) {
    auto hit = [&](int index) {
        const CTextBlock* b = GetItem(index);
        if (!b || b->page != page)
            return false;
        CDRect r = GetTextRect(index);
        r.NormalizeRect();
        r.InflateRect(tolerance, tolerance);
        return r.PtInRect(point) != 0;
    };
    // Without an element set there is no drawing order, so the blocks are tried from the last
    // index down.
    if (!m_pEleSet) {
        for (int i = GetSize() - 1; i >= 0; --i)
            if (hit(i))
                return i;
        return -1;
    }
    CDWordArray ids;
    m_pEleSet->GetAllEleID(ids, page);
    for (INT_PTR k = ids.GetSize() - 1; k >= 0; --k) { // the upper first
        const int id = (int)ids[k];
        // Locked elements are passed over, so a click reaches a text block lying beneath them.
        if (m_pEleSet->GetEleSetIndex(id) != ELESET_TEXT || (m_pEleSet->GetEleAttr(id) & ELE_ATTR_LOCKED))
            continue;
        const int index = m_pEleSet->GetEleTypeID(id);
        if (hit(index))
            return index;
    }
    return -1;
}

// Measures from q to the middle of the caret at each place it can stand, and returns the nearest
// offset. On a tie the first one tried stays. q must be in unframed coordinates.
int CTextSet::OffsetAtPlain(int block, CDPoint q) {
    const Kept* k = KeptLayout(block, Outline::Cells);
    if (!k)
        return -1;
    const CTextBlock& b = *GetItem(block);
    const CDPoint mid = CaretMiddle(b);
    const bool vertical = IsVertical(b);
    int best = 0;
    double bestDist = std::numeric_limits<double>::infinity();
    auto consider = [&](int offset, CDPoint at) {
        const double d = std::hypot(q.x - (at.x + mid.x), q.y - (at.y + mid.y));
        if (d < bestDist)
            best = offset, bestDist = d;
    };
    const int size = (int)b.text.size();
    for (const KeptGlyph& g : k->glyphs) {
        consider(g.offset, g.cell);
        const int after = g.offset + g.bytes;
        // Inside a line the next glyph's own cell stands for this boundary. After the last glyph
        // of a line there is no such cell, so the far side of this one is used.
        if (after >= size || b.text[(size_t)after] == '\n')
            consider(after, vertical ? CDPoint(g.cell.x, g.cell.y + g.advance) : CDPoint(g.cell.x + g.advance, g.cell.y));
    }
    // Empty lines hold only their start (the line feeds before them counted on the way).
    for (int at = 0, lines = 0; at <= size; ++at) {
        // In "ab\n\nc" offset 3 starts an empty line: a line feed stands at it and before it, and
        // lines is 1. An empty text gives offset 0 the same way.
        if ((at == size || b.text[(size_t)at] == '\n') && (at == 0 || b.text[(size_t)at - 1] == '\n'))
            consider(at, PlainCaretPoint(b, *k, at, lines));
        lines += at < size && b.text[(size_t)at] == '\n';
    }
    return best;
}

int CTextSet::GetCaretOffsetAt(int block, CDPoint point) {
    CTextBlock* b = GetItem(block);
    if (!b)
        return -1;
    CMatric frame;
    // The glyph cells are kept unframed, so the point goes through the inverse frame. If the frame
    // cannot be reversed, the point is used as it is.
    if (GetFrame(*b, frame) && frame.Reverse())
        point = point * frame;
    return OffsetAtPlain(block, point);
}

// Draws the highlight if it is off and removes it if it is on, so calls belong in pairs around a
// change of the range. It does nothing without a selection.
void CTextSet::ToggleHighlight(CWnd* view, int page) {
    if (!view || !view->GetSafeHwnd() || !HasSelText())
        return;
    CClientDC dc(view);
    CRect client;
    view->GetClientRect(&client);
    DrawSlctRegion(&dc, view, client, page);
}

void CTextSet::DragTo(CWnd* view, int offset, int page) {
    CTextBlock* b = GetItem(m_active);
    if (!b || offset == b->caret)
        return;
    ToggleHighlight(view, page); // the old stretch off
    b->caret = offset;
    // SetSelText puts the two ends in order, so dragging back past the anchor works: anchor 5 and
    // offset 2 select 2 to 5 with the caret at 2.
    SetSelText(m_anchor, offset);
    ToggleHighlight(view, page); // the new one on
    SendCaret(view);
}

int CTextSet::OnLButtonDown(CWnd* view, CDrawOutput* output, UINT, CDPoint* point, int page) {
    if (!point)
        return 0;
    // Kept before the highlight is toggled, because DrawSlctRegion falls back on this converter
    // when the view does not supply one. The window handle ties it to this view.
    m_pOutput = output;
    m_outputView = view ? view->GetSafeHwnd() : nullptr;
    // Must run while m_active and the range still describe the old selection, or the inverted
    // cells would stay on the screen.
    ToggleHighlight(view, page);
    m_selFrom = m_selTo = 0;
    m_lead = 0;
    m_dragging = false;
    const double tolerance = output ? output->CPtoPP(kPickPixels) : 0.5;
    const int block = BlockAt(*point, page, tolerance);
    if (block < 0) {
        // The caret waits at the point for the first character of a new block.
        m_active = -1;
        m_pending = true;
        m_pendingAt = *point;
        m_pendingPage = page;
        // No block exists yet, so the caret takes its size and direction from the defaults the new
        // block will start with.
        const bool vertical = IsVertical(m_default);
        SendCaretAt(view, *point, vertical ? m_default.info.dCharWidth : m_default.info.dCharHeight, vertical);
        return 1;
    }
    m_pending = false;
    m_active = block;
    CTextBlock* b = GetItem(block);
    b->caret = GetCaretOffsetAt(block, *point);
    // The anchor stays here for the whole drag while the caret follows the mouse.
    m_anchor = b->caret;
    m_dragging = true;
    SendCaret(view);
    return 1;
}

int CTextSet::OnMouseMove(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page) {
    if (!point || !m_dragging || !(flags & MK_LBUTTON) || !GetItem(m_active))
        return 0;
    m_pOutput = output;
    m_outputView = view ? view->GetSafeHwnd() : nullptr;
    const int before = GetCaretOffset();
    DragTo(view, GetCaretOffsetAt(m_active, *point), page);
    return GetCaretOffset() != before ? 1 : 0;
}

int CTextSet::OnLButtonUp(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page) {
    if (!m_dragging)
        return 0;
    // A release no longer reports the left button as down, so the flag is added to let the last
    // point count.
    OnMouseMove(view, output, flags | MK_LBUTTON, point, page);
    m_dragging = false;
    return 1;
}

int CTextSet::MoveCaretByKey(CWnd* view, UINT key, int page) {
    CTextBlock* b = GetItem(m_active);
    if (!b)
        return 0;
    const std::string& s = b->text;
    const int size = (int)s.size();
    int to = b->caret;
    switch (key) {
    case VK_LEFT:
        if (to > 0) {
            // Characters cannot be told apart reading backwards, since a trail byte may look like
            // a lead byte, so the text is walked from its start. With a one-byte character and
            // then a two-byte one, the caret goes from 3 to 1.
            int prev = 0;
            for (int i = 0; i < to; i += CharLen(s, i))
                prev = i;
            to = prev;
        }
        break;
    case VK_RIGHT:
        if (to < size)
            to += CharLen(s, to);
        break;
    case VK_HOME:
        // Offset 0 is handled apart because to - 1 would wrap. If no line feed is found, npos
        // turns into -1 and the sum is 0; in "ab\ncd" offset 5 goes to 3.
        to = to == 0 ? 0 : (int)s.rfind('\n', (size_t)to - 1) + 1;
        break;
    case VK_END: {
        // A caret already standing on a line feed is at its line's end and stays there.
        const size_t end = s.find('\n', (size_t)to);
        to = end == std::string::npos ? size : (int)end;
        break;
    }
    case VK_UP:
    case VK_DOWN: {
        // The boundary nearest the caret one line before or after.
        const bool vertical = IsVertical(*b);
        // The same line pitch as the layout uses: a height of 10 with a line space of 0.5 gives
        // 15.
        const double pitch = (vertical ? b->info.dCharWidth : b->info.dCharHeight) * (1 + b->info.dLineSpace);
        const double step = key == VK_UP ? -pitch : pitch;
        // OffsetAtPlain compares with caret middles, so the start point is moved to the middle as
        // well.
        CDPoint q = GetPlainCaretPoint(m_active, b->caret) + CaretMiddle(*b);
        if (!IsStraightText(*b))
            return 0;
        if (vertical)
            q.x += b->info.nAdvDrct == TEXT_ADV_DOWN ? -step : step; // columns run leftwards, or rightwards
        else
            q.y += step;
        // No column is remembered between presses. From the first line, Up takes whichever
        // boundary is nearest to the point above it.
        to = OffsetAtPlain(m_active, q);
        break;
    }
    default:
        return 0;
    }
    const int had = HasSelText();
    // With a selection the key still counts when the caret cannot move, because it clears the
    // selection.
    if (to == b->caret && !had)
        return 0;
    ToggleHighlight(view, page);
    m_selFrom = m_selTo = 0;
    m_lead = 0;
    b->caret = to;
    SendCaret(view);
    return 1;
}

void CTextSet::DrawSlctRegion(CDC* dc, CWnd* view, CRect, int page) {
    CTextBlock* b = GetItem(m_active);
    if (!dc || !b || b->page != page || !HasSelText())
        return;
    CDrawOutput* output = nullptr;
    const HWND hwnd = view ? view->GetSafeHwnd() : nullptr;
    // The view writes its converter through the pointer in lParam. If it does not answer, output
    // stays null and the kept converter is tried, but only for the window it came from.
    if (hwnd)
        view->SendMessage(WM_GETDRAWOUTPUT_ASK, 0, (LPARAM)&output);
    if (!output && hwnd && hwnd == m_outputView)
        output = m_pOutput;
    if (!output)
        return;
    const Kept* kept = KeptLayout(m_active, Outline::Cells);
    CMatric frame;
    const bool framed = GetFrame(*b, frame);
    const bool vertical = IsVertical(*b);
    const double w = b->info.dCharWidth, h = b->info.dCharHeight;
    for (const KeptGlyph& g : kept->glyphs) {
        // The range is half open: with 2 to 5 selected, the glyph starting at 5 is left out.
        if (g.offset < m_selFrom || g.offset >= m_selTo)
            continue;
        CDRect cell;
        if (!IsStraightText(*b)) // on a curve the cell stands on its foot
            cell = CDRect(g.cell.x - g.advance / 2, g.cell.y - h, g.cell.x + g.advance / 2, g.cell.y);
        else
            cell = vertical ? CDRect(g.cell.x, g.cell.y, g.cell.x + w, g.cell.y + g.advance)
                            : CDRect(g.cell.x, g.cell.y, g.cell.x + g.advance, g.cell.y + h);
        if (framed) {
            const CDPoint c[4] = {CDPoint(cell.left, cell.top) * frame, CDPoint(cell.right, cell.top) * frame,
                                  CDPoint(cell.left, cell.bottom) * frame, CDPoint(cell.right, cell.bottom) * frame};
            // InvertRect takes upright rectangles only, so a turned or slanted cell is shown by
            // the box around its four framed corners.
            cell = CDRect(c[0].x, c[0].y, c[0].x, c[0].y);
            for (const CDPoint& p : c)
                cell = CDRect(std::min(cell.left, p.x), std::min(cell.top, p.y), std::max(cell.right, p.x),
                              std::max(cell.bottom, p.y));
        }
        const CRect r = output->PPtoCP(cell);
        dc->InvertRect(&r);
    }
    // Flipped only after the cells were inverted; the early returns above leave it unchanged.
    m_slctShown = !m_slctShown;
}
