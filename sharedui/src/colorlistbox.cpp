// The owner-drawn colour controls. Every drawing saves and restores the DC it was given, so the pens,
// brushes, colours and modes it selects do not leak into the control's next item.
#include "colorlistbox.h"
#include "ownstrings.h"
#include "syspara.h"

#include <algorithm>

namespace {

// Draws combo boxes and list boxes whose items are colour swatches, pen lines or text beside a
// colour. Except in the tool colour list, which looks up pen style and colour by item index in its
// own arrays, the colour travels in the item data and is read back at drawing. Every DrawItem
// reaches its DC through WithItemDC, which brackets the drawing with a save and a restore. The
// MeasureItem methods supply the fixed sizes that the insets in the drawing code count on.
constexpr int SMALL_ITEM = 18; // height of every colour item but the big swatches, pixels
constexpr int BIG_ITEM = 32;   // height and width of a big swatch
constexpr COLORREF TEXT_SELECTED = RGB(255, 0, 0);
constexpr COLORREF TEXT_NORMAL = RGB(0, 0, 0);

// The mask clears the top byte that the complement sets, so the result is again a plain RGB value:
// red 0x000000FF becomes 0x00FFFF00, cyan.
COLORREF Inverted(COLORREF c) {
    return ~c & 0x00FFFFFF;
}

CRect Inset(const RECT& r, int n) {
    CRect inset(r);
    inset.DeflateRect(n, n);
    return inset;
}

bool Selected(const DRAWITEMSTRUCT* item) {
    return (item->itemState & ODS_SELECTED) != 0;
}

// A rectangle filled with fill and, when outlined, framed with a 1-pixel pen of frame.
void DrawSwatch(CDC* dc, const CRect& r, COLORREF fill, bool outlined, COLORREF frame) {
    CBrush brush(fill);
    // With PS_NULL the rectangle has no border, and GDI then fills one pixel less in width and
    // height than with the solid pen.
    CPen pen(outlined ? PS_SOLID : PS_NULL, 1, frame);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Rectangle(r);
    // The old objects go back before pen and brush are destroyed at the end of the scope, because
    // GDI does not delete an object still selected into a DC.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// The one measure of the small colour items.
void MeasureSmall(LPMEASUREITEMSTRUCT measure) {
    measure->itemHeight = SMALL_ITEM;
}

// Runs draw with the item's DC, restoring the DC's state afterwards; nothing for an item without a DC.
template <class Draw> void WithItemDC(LPDRAWITEMSTRUCT item, Draw draw) {
    if (!item || !item->hDC)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    // The saved level also undoes stock objects, text colours and background modes, so a draw
    // lambda need not put those back itself. A return inside the lambda leaves only the lambda,
    // and the restore still runs.
    const int saved = dc->SaveDC();
    draw(dc);
    dc->RestoreDC(saved);
}

// The hint lists: a square of the item's colour and the item's text after it.
void DrawHintItem(CListBox* list, LPDRAWITEMSTRUCT item) {
    // Windows passes item id -1 for an empty list; the id is unsigned, so the cast is what makes
    // this test work.
    if (list->GetCount() <= 0 || (int)item->itemID < 0)
        return;
    WithItemDC(item, [&](CDC* dc) {
        const CRect r(item->rcItem);
        // The item height sets the layout: at 18 pixels the square is 14 by 14, from left + 2 to
        // left + 16, and the text starts at left + 18.
        const int h = r.Height();
        dc->FillSolidRect(CRect(r.left + 2, r.top + 2, r.left + h - 2, r.bottom - 2),
                          (COLORREF)item->itemData);
        CString text;
        list->GetText((int)item->itemID, text);
        dc->SetTextColor(Selected(item) ? TEXT_SELECTED : TEXT_NORMAL);
        dc->TextOut(r.left + h, r.top + 2, text);
    });
}

} // namespace

// ---- combo boxes

IMPLEMENT_DYNAMIC(CCMBColorSlct, CComboBox)
BEGIN_MESSAGE_MAP(CCMBColorSlct, CComboBox)
END_MESSAGE_MAP()

void CCMBColorSlct::SetInitData(const COLORREF* colors) {
    // The caller's array must hold at least 16 colours, unless the pointer is null.
    SetInitData(16, colors);
}

void CCMBColorSlct::SetInitData(int count, const COLORREF* colors) {
    ResetContent();
    // A null array or a count of 0 or less leaves the list emptied. The text "A" is only a
    // placeholder that DrawItem does not show; the colour lives in the item data.
    for (int i = 0; colors && i < count; ++i) {
        const int index = AddString("A");
        SetItemData(index, (DWORD_PTR)colors[i]);
    }
}

void CCMBColorSlct::DrawItem(LPDRAWITEMSTRUCT item) {
    WithItemDC(item, [&](CDC* dc) {
        const CRect r(item->rcItem);
        // The swatch shows the common background m_crBack, so the outline of the selected item is
        // the inverse of that and not of the item's line colour.
        DrawSwatch(dc, Inset(r, 1), m_crBack, Selected(item), Inverted(m_crBack));
        CPen line(PS_SOLID, 2, (COLORREF)item->itemData);
        CPen* old = dc->SelectObject(&line);
        const int y = (r.top + r.bottom) / 2;
        dc->MoveTo(r.left + 4, y);
        dc->LineTo(r.right - 4, y);
        dc->SelectObject(old);
    });
}

void CCMBColorSlct::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    MeasureSmall(measure);
}

IMPLEMENT_DYNAMIC(CCMBBrushColor, CComboBox)
BEGIN_MESSAGE_MAP(CCMBBrushColor, CComboBox)
END_MESSAGE_MAP()

void CCMBBrushColor::DrawItem(LPDRAWITEMSTRUCT item) {
    WithItemDC(item, [&](CDC* dc) {
        const COLORREF color = (COLORREF)item->itemData;
        // The outline inverts the item's own colour, so a selected black item gets a white frame
        // and a white one a black frame.
        DrawSwatch(dc, Inset(item->rcItem, 1), color, Selected(item), Inverted(color));
    });
}

void CCMBBrushColor::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    MeasureSmall(measure);
}

// ---- design palette lists

IMPLEMENT_DYNCREATE(CColorListBox, CListBox)
BEGIN_MESSAGE_MAP(CColorListBox, CListBox)
END_MESSAGE_MAP()

void CColorListBox::ResetColorList() {
    CString file;
    GetSystemParaFileName(file);
    ReadSystemPara(file, DESIGN_PALETTE_BLOCK, &m_palette);
    // The count limits both the filling loop and the selection test below, so it is brought into 0
    // to DESIGN_PALETTE_MAX before either uses it.
    m_palette.nColorNum = std::clamp<int32_t>(m_palette.nColorNum, 0, DESIGN_PALETTE_MAX);
    ResetContent();
    for (int i = 0; i < m_palette.nColorNum; ++i) {
        const int index = AddString("A");
        SetItemData(index, (DWORD_PTR)m_palette.crColor[i]);
    }
    const int current = m_palette.nCurrIndex;
    // An index outside the list clears the selection: with 5 colours, 4 selects the last item and
    // 5 gives -1.
    SetCurSel(current >= 0 && current < m_palette.nColorNum ? current : -1);
}

void CColorListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    if ((int)item->itemID < 0)
        return;
    // The item state is not looked at, so a selected item looks like the others; CBigColorListBox
    // adds a frame for it.
    WithItemDC(item, [&](CDC* dc) { dc->FillSolidRect(Inset(item->rcItem, 2), (COLORREF)item->itemData); });
}

void CColorListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    measure->itemWidth = SMALL_ITEM;
    measure->itemHeight = SMALL_ITEM;
}

IMPLEMENT_DYNCREATE(CBigColorListBox, CColorListBox)
BEGIN_MESSAGE_MAP(CBigColorListBox, CColorListBox)
END_MESSAGE_MAP()

void CBigColorListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    if ((int)item->itemID < 0)
        return;
    WithItemDC(item, [&](CDC* dc) {
        // The white pen matters as much as the black one: it paints over the black frame left when
        // an item loses the selection.
        dc->SelectStockObject(Selected(item) ? BLACK_PEN : WHITE_PEN);
        dc->SelectStockObject(NULL_BRUSH);
        // In a 32-pixel item the frame is 28 pixels square and the swatch 24, which leaves a
        // one-pixel gap between them. The null brush keeps the rectangle from filling.
        dc->Rectangle(Inset(item->rcItem, 2));
        dc->FillSolidRect(Inset(item->rcItem, 4), (COLORREF)item->itemData);
    });
}

void CBigColorListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    measure->itemWidth = BIG_ITEM;
    measure->itemHeight = BIG_ITEM;
}

// ---- tool colour list

IMPLEMENT_DYNCREATE(CToolColorListBox, CListBox)
BEGIN_MESSAGE_MAP(CToolColorListBox, CListBox)
END_MESSAGE_MAP()

void CToolColorListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    const int index = (int)item->itemID;
    if (index < 0)
        return;
    WithItemDC(item, [&](CDC* dc) {
        const CRect r(item->rcItem);
        CString text;
        GetText(index, text);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(Selected(item) ? TEXT_SELECTED : TEXT_NORMAL);
        dc->TextOut(r.left, r.top + 2, text);
        // Items past TOOL_COLOR_ITEMS have no pen entry to look up, so they show their text alone,
        // without line or frame.
        if (index >= TOOL_COLOR_ITEMS)
            return;
        if (m_nPenStyle[index] == PS_NULL) {
            CString none;
            // The library's strings are registered only after a first load fails, so a text the
            // program already provides under this id wins.
            if (!none.LoadString(IDS_TOOLCOLOR_NULLPEN)) { // the library's own text, where none is loaded
                sharedui::RegisterOwnStrings();
                none.LoadString(IDS_TOOLCOLOR_NULLPEN);
            }
            dc->TextOut(r.left + 12, r.top + 2, none);
        } else {
            // The width stays 1 because GDI draws the dashed and dotted styles of such a pen only
            // at that width.
            CPen pen(m_nPenStyle[index], 1, m_crColor[index]);
            CPen* old = dc->SelectObject(&pen);
            const int y = (r.top + r.bottom) / 2;
            dc->MoveTo(r.left + 12, y);
            dc->LineTo(r.right, y);
            dc->SelectObject(old);
        }
        // The black frame goes around selected and unselected items alike; only the text colour
        // marks the selection. The null brush keeps the text and line already drawn.
        dc->SelectStockObject(BLACK_PEN);
        dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(r);
    });
}

void CToolColorListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    MeasureSmall(measure);
}

// ---- hint lists

IMPLEMENT_DYNCREATE(CColorHintListBox, CListBox)
BEGIN_MESSAGE_MAP(CColorHintListBox, CListBox)
END_MESSAGE_MAP()

void CColorHintListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    DrawHintItem(this, item);
}
void CColorHintListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    MeasureSmall(measure);
}

IMPLEMENT_DYNCREATE(CColorHintCheckListBox, CCheckListBox)
BEGIN_MESSAGE_MAP(CColorHintCheckListBox, CCheckListBox)
END_MESSAGE_MAP()

void CColorHintCheckListBox::DrawItem(LPDRAWITEMSTRUCT item) {
    // CCheckListBox is a CListBox, so the same helper serves both hint lists through the base
    // pointer.
    DrawHintItem(this, item);
}
void CColorHintCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
    MeasureSmall(measure);
}
