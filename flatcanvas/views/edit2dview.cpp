// The edit view: the element interface through which the tools change the design document.
#include "edit2dview.h"
#include "decimalword.h"
#include "flatcanvasmodule.h"
#include "hintlineset.h"
#include "opermainframe.h"
#include "operator.h"
#include "pathmanager.h"
#include "realequal.h"
#include "rulerwnd.h"
#include "textset.h"
#include "shapelibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

// Changes the design document on behalf of the tools and paints it. An edit generally runs one
// course: get the document, mark it modified, open an undo group with StartUndo, change the
// element set and add the matching journal entries, close the group with EndUndo, then repaint
// either the touched area or all views. EndUndo is also where a refused edit is reported, so
// results are shown only after it. Marks, guide lines and locks are instead updated on screen by
// drawing the old state and then the new one. The later functions paint page, grid, elements and
// guides, and send undo and redo either to the running operator or to the document's journal.
IMPLEMENT_DYNCREATE(CEdit2DView, CZoom2DView)

BEGIN_MESSAGE_MAP(CEdit2DView, CZoom2DView)
ON_MESSAGE(WM_QUERYNEARELE, &CEdit2DView::OnWMQueryNearEle)
// snapping and guide lines from the rulers
ON_COMMAND_EX_RANGE(ID_SNAP_NONE, ID_SNAP_GUIDE, &CEdit2DView::OnSnapStyleChange)
ON_UPDATE_COMMAND_UI_RANGE(ID_SNAP_NONE, ID_SNAP_GUIDE, &CEdit2DView::OnUpdateSnapStyleChange)
ON_MESSAGE(WM_HINTLINEDRAW, &CEdit2DView::OnHintLineDraw)
ON_MESSAGE(WM_HINTLINEDOWN, &CEdit2DView::OnHintLineDown)
// the outline check's error list
ON_MESSAGE(WM_SHOWERROR, &CEdit2DView::OnWMShowError)
// element commands, text input and view services
ON_WM_DESTROY()
ON_WM_CHAR()
ON_MESSAGE(WM_SYSPARACHANGE, &CEdit2DView::OnWMSysParaChange)
ON_MESSAGE(WM_HINTLINEPOSEDIT, &CEdit2DView::OnWMHintLinePosEdit)
ON_MESSAGE(WM_COPYDATA, &CEdit2DView::OnWMCopyData)
ON_MESSAGE(WM_CLOSEFONTFILE, &CEdit2DView::OnWMCloseVecFontFile)
ON_MESSAGE(WM_IME_COMPOSITION, &CEdit2DView::OnImeComposition)
ON_MESSAGE(WM_INPUTLANGCHANGE, &CEdit2DView::OnWMInputLangChange)
ON_MESSAGE(WM_INPUTLANGCHANGEREQUEST, &CEdit2DView::OnWMInputLangChangeRequest)
ON_MESSAGE(WM_GETPAGEINFO, &CEdit2DView::OnGetPageInfo)
ON_MESSAGE(WM_GETCURRPAGE, &CEdit2DView::OnGetCurrPage)
ON_MESSAGE(WM_PPTOCPRECT, &CEdit2DView::OnPPtoCPRect)
ON_MESSAGE(WM_CPTOPPRECT, &CEdit2DView::OnCPtoPPRect)
ON_MESSAGE(WM_INVERTRGN, &CEdit2DView::OnInvertRgn)
ON_MESSAGE(WM_GETDRAWOUTPUT, &CEdit2DView::OnGetDrawOutput)
ON_MESSAGE(WM_CHANGECARETHEIGHT, &CEdit2DView::OnChangeCaretHeight)
ON_MESSAGE(WM_CHANGECARETWIDTH, &CEdit2DView::OnChangeCaretWidth)
ON_MESSAGE(WM_CHANGECARETPOS, &CEdit2DView::OnChangeCaretPos)
ON_MESSAGE(WM_DESTROYCARET, &CEdit2DView::OnDestroyCaret)
ON_MESSAGE(WM_ALLREDRAW, &CEdit2DView::OnAllRedraw)
ON_MESSAGE(WM_FONTNAMECHANGE, &CEdit2DView::OnWMFontNameChange)
ON_MESSAGE(WM_FONTATTRCHANGE, &CEdit2DView::OnFontAttrChange)
ON_MESSAGE(WM_TEXTARRANGECHANGE, &CEdit2DView::OnTextArrangeChange)
ON_MESSAGE(WM_COLORCHANGE, &CEdit2DView::OnWMColorChange)
ON_MESSAGE(WM_TEXTQUICKINPUT, &CEdit2DView::OnTextQuickInput)
ON_MESSAGE(WM_TEXTDELINTERSECT, &CEdit2DView::OnTextDelInterSect)
ON_MESSAGE(WM_TEXTBLOCKSPLIT, &CEdit2DView::OnTextBlockSplit)
END_MESSAGE_MAP()

namespace {

// Pixels added on each side of a redrawn area.
constexpr int kRedrawMargin = 8;
// Colour set entries: background and guide lines.
constexpr int kColorBackground = 7;
constexpr int kColorGuide = 13;
// The graph kind of the view's own new elements.
constexpr int kGraphKind = 14;

// Grows a over b, with any telling whether a holds anything yet. The first rectangle is taken as
// it is, because a default area merged with it could stretch the result to a place where nothing
// was changed. Callers start with any false and chain the calls.
CDRect Union(const CDRect& a, const CDRect& b, bool& any) {
    if (!any) {
        any = true;
        return b;
    }
    CDRect u;
    u.UnionRect(a, b);
    return u;
}

} // namespace

CEdit2DView::CEdit2DView() = default;
CEdit2DView::~CEdit2DView() = default;

// Null when the view has no document or one of another class, which is why the public entries test
// it. StartUndo, EndUndo, ChangeIds and the drawing helpers do not test, so they may be called
// only once a document is known to exist.
CEdit2DDoc* CEdit2DView::GetEditDoc() const {
    return DYNAMIC_DOWNCAST(CEdit2DDoc, m_pDocument);
}

// ---- helpers

void CEdit2DView::StartUndo() {
    // The group is opened with the view's present origin and scale. Each call needs its EndUndo on
    // every way out, so the early returns of the callers come before StartUndo.
    CDPoint origin = m_DrawOutput.GetClientOrg();
    GetEditDoc()->m_UndoRedo.StartANewUndo(origin, m_DrawOutput.GetShowScale());
}

void CEdit2DView::EndUndo() {
    GetEditDoc()->m_UndoRedo.EndANewUndo();
    // Asked only after the group is closed, since an edit is taken back as its group closes.
    // Nothing is returned to the caller, so code behind EndUndo must also work when the change is
    // no longer there.
    TellRefusedEdit();
}

bool CEdit2DView::TellRefusedEdit() {
    // Both texts are fetched before either is looked at. When the edit was refused, the told text
    // is dropped unshown: it speaks of undoing an edit that no longer exists.
    const CString why = GetEditDoc()->m_UndoRedo.TakeRefusal();
    const CString told = GetEditDoc()->m_UndoRedo.TakeTold();
    if (why.IsEmpty()) {
        // Paths the edit could give to none of the shapes it made: told, and undo gives them back.
        if (!told.IsEmpty()) {
            // The told text has to bring its own closing space or line break, as the sentence
            // about undo is put directly behind it.
            CString text;
            text.Format("%sUndo gives them back.", (LPCTSTR)told);
            AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        }
        return false;
    }
    CString text;
    text.Format("The edit was taken back: %s. The drawing is as it was before it.", (LPCTSTR)why);
    // The views are updated before the box opens, so the drawing behind the message can repaint in
    // its restored state.
    GetEditDoc()->UpdateAllViews(nullptr);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// Called in pairs around a change of the selection: the first call takes the old marks off the
// screen, the second puts the new ones on. The selection must not change outside such a pair
// unless the area is repainted anyway.
void CEdit2DView::DrawSelectionMarks(CDC* dc) {
    CEleSet& set = GetEditDoc()->m_EleSet;
    CDRect visible = GetClientPageRect();
    set.DrawSlctFlag(dc, &m_DrawOutput, visible, GetCurrPage());
    set.DrawSlctRect(dc, &m_DrawOutput, visible, GetCurrPage());
}

// Does nothing without a window, so edits can run on a view that was never shown. The page
// rectangle is turned into pixels first and widened afterwards, which keeps the margin at 8 pixels
// at any zoom.
void CEdit2DView::InvalidatePageRect(const CDRect& rect) {
    if (!m_hWnd)
        return;
    CRect r = m_DrawOutput.PPtoCP(rect);
    r.InflateRect(kRedrawMargin, kRedrawMargin);
    InvalidateRect(&r, TRUE);
}

// New elements take the palette's current colour; the other fields keep the defaults of the
// record.
tagELEATTRIBUTE CEdit2DView::NewAttribute() {
    tagELEATTRIBUTE attr;
    attr.color = GetEditDoc()->GetDesignPalette()->nCurrIndex;
    return attr;
}

// A copy of the selection's ids. The edits walk this copy, so a change that alters the selection
// on the way does not disturb the loop.
CDWordArray CEdit2DView::SelectedIds() {
    CDWordArray ids;
    CEleSet& set = GetEditDoc()->m_EleSet;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i)
        ids.Add((DWORD)set.GetSelEleID(i));
    return ids;
}

// The shared frame of moves and stretches. The change callback must both alter the element and add
// its journal entry, as nothing is recorded here. An empty id list still marks the document
// modified and opens and closes a group.
void CEdit2DView::ChangeIds(const CDWordArray& ids, const std::function<void(int)>& change) {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet& set = doc->m_EleSet;
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    CDRect area;
    bool any = false;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        const int id = (int)ids[i];
        // The rectangle is taken before and after the change, so that the place the element leaves
        // is repainted as well as the one it takes. An element going from x 0..10 to x 50..60
        // gives an area of x 0..60.
        area = Union(area, set.GetEleRect(id), any);
        change(id);
        area = Union(area, set.GetEleRect(id), any);
    }
    EndUndo();
    InvalidatePageRect(area);
}

void CEdit2DView::MoveIds(const CDWordArray& ids, CDPoint& offset) {
    CEdit2DDoc* doc = GetEditDoc();
    ChangeIds(ids, [&](int id) {
        doc->m_EleSet.MoveEle(id, offset);
        doc->m_UndoRedo.AddMoveUndo(id, offset.x, offset.y);
    });
}

// The frame for edits whose outcome is not known by id, such as cuts that replace elements: no
// area can be collected, so all views are updated whole. No journal entry is added here; whatever
// change calls runs between StartUndo and EndUndo.
void CEdit2DView::SelectionChange(const std::function<void(CEleSet& set, int page)>& change) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    change(doc->m_EleSet, GetCurrPage());
    EndUndo();
    doc->UpdateAllViews(nullptr);
}

// Puts a just added element on the screen without a repaint. A negative id, the sign that nothing
// was added, is accepted and ignored, so the caller need not test it.
void CEdit2DView::DrawNewEle(int id) {
    if (!m_hWnd || id < 0)
        return;
    CClientDC dc(this);
    const int oldRop = dc.SetROP2(R2_XORPEN);
    CDRect visible = GetClientPageRect();
    GetEditDoc()->m_EleSet.DrawEle(&dc, &m_DrawOutput, visible, id);
    dc.SetROP2(oldRop);
}

// ---- rectangles of the selection

int CEdit2DView::GetSlctRect(CDRect& rect) {
    // Returns 1 with rect filled, or 0 with rect left as the caller had it, so the result must be
    // tested before rect is used. The other rectangle queries below that return 0 or 1 do the
    // same.
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc || doc->m_EleSet.GetSelEleNumbers() == 0)
        return 0;
    rect = doc->m_EleSet.GetAllSlctRectOut();
    return 1;
}

int CEdit2DView::GetActiveRect(CDRect& rect) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc || doc->m_EleSet.GetSelEleNumbers() == 0)
        return 0;
    // The active element is the first of the selection. This takes GetEleRect, whereas
    // GetActiveEleID gives the extent of the same element; the two need not agree.
    rect = doc->m_EleSet.GetEleRect(doc->m_EleSet.GetSelEleID(0));
    return 1;
}

int CEdit2DView::GetAllRect(CDRect& rect) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    // The ids are gathered only to learn whether the page has elements at all, so that no
    // rectangle is reported for an empty page. The growth step of 1024 keeps a large drawing from
    // reallocating the array again and again.
    CWordArray ids;
    ids.SetSize(0, 1024);
    if (doc->m_EleSet.GetAllEleID(ids, GetCurrPage()) <= 0 || ids.GetSize() == 0)
        return 0;
    rect = doc->m_EleSet.GetAllOutRect(GetCurrPage());
    return 1;
}

int CEdit2DView::GetActiveEleID(CDRect& rect) {
    CEdit2DDoc* doc = GetEditDoc();
    // Ids start at 0, so "none" is -1 here and not 0 as in the rectangle queries.
    if (!doc || doc->m_EleSet.GetSelEleNumbers() == 0)
        return -1;
    const int id = doc->m_EleSet.GetSelEleID(0);
    rect = doc->m_EleSet.GetEleExtent(id);
    return id;
}

int CEdit2DView::GetDocSlctRect(CArray<CDRect, CDRect>& rects) {
    // The list ends up empty or with a single rectangle, the union of the selected elements'
    // extents, and the return value is accordingly 0 or 1.
    rects.RemoveAll();
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    CEleSet& set = doc->m_EleSet;
    CDRect area;
    bool any = false;
    for (int i = 0; i < set.GetSelEleNumbers(); ++i)
        area = Union(area, set.GetEleExtent(set.GetSelEleID(i)), any);
    if (any)
        rects.Add(area);
    return (int)rects.GetSize();
}

// ---- selection

void CEdit2DView::SelectEle(int how, CDPoint from, CDPoint to) {
    // The bits of how are the key flags of a mouse message. Selecting is not an edit: it neither
    // marks the document modified nor opens an undo group.
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    const int shift = (how & MK_SHIFT) ? 1 : 0;
    const int ctrl = (how & MK_CONTROL) ? 1 : 0;
    CClientDC dc(this);
    DrawSelectionMarks(&dc);
    // Equal points mean a click, which picks at the point within the snap distance. Otherwise the
    // two points span a frame, and only then does the Control key count.
    if (from == to)
        set.ChangeSlctStatus(from, GetCurrPage(), GetSnapDist(), shift);
    else
        set.ChangeSlctStatus(CDRect(from, to), GetCurrPage(), shift, ctrl);
    DrawSelectionMarks(&dc);
    if (set.GetSelEleNumbers() > 0) {
        // The main window is told the extent of the first selected element. The message carries
        // the address of a local variable, which works because SendMessage returns only after it
        // was handled; it must not become a posted message, and the receiver must not keep the
        // pointer.
        CDRect first = set.GetEleExtent(set.GetSelEleID(0));
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->SendMessage(WM_SETNEWWORDSIZE, 0, reinterpret_cast<LPARAM>(&first));
    }
}

// ---- moves and stretches

void CEdit2DView::MoveAll(CDPoint& offset) {
    if (GetEditDoc())
        MoveIds(SelectedIds(), offset);
}

// Moves the element whose id is key, whether or not it is selected.
void CEdit2DView::MoveKey(int key, CDPoint& offset) {
    if (!GetEditDoc())
        return;
    CDWordArray ids;
    ids.Add((DWORD)key);
    MoveIds(ids, offset);
}

void CEdit2DView::MoveAllCopy(CDPoint& offset) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    const int page = GetCurrPage();
    // The ids are fixed before the loop, so the copies added during it are not copied in their
    // turn.
    const CDWordArray ids = SelectedIds();
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    CDRect area;
    bool any = false;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        // An element that cannot be copied is left out and the others go on. The loop does not use
        // ChangeIds because the originals stay where they are: only the copies need a journal
        // entry and a repaint.
        const int copy = set.CopyEleToDest(&set, (int)ids[i], page, 1);
        if (copy < 0)
            continue;
        set.MoveEle(copy, offset);
        area = Union(area, set.GetEleRect(copy), any);
        // Two entries for each copy, first that it was added, then that it was moved. They belong
        // to one group, so a single undo takes back all copies together.
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, copy, page);
        doc->m_UndoRedo.AddMoveUndo(copy, offset.x, offset.y);
    }
    EndUndo();
    InvalidatePageRect(area);
}

// Stretching the selection marks the document modified as every other edit does: a stretch left unmarked
// would be lost on closing without a prompt.
void CEdit2DView::StretchAll(CDPoint& base, double sx, double sy) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    ChangeIds(SelectedIds(), [&](int id) {
        doc->m_EleSet.StretchEle(id, base, sx, sy);
        doc->m_UndoRedo.AddStretchUndo(id, base, sx, sy);
    });
}

void CEdit2DView::StretchKey(int key, CDPoint& base, double sx, double sy) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CDWordArray ids;
    ids.Add((DWORD)key);
    ChangeIds(ids, [&](int id) {
        doc->m_UndoRedo.AddStretchUndo(id, base, sx, sy);
        doc->m_EleSet.StretchEle(id, base, sx, sy);
    });
}

// ---- hit test and guide lines

int CEdit2DView::GetCursorPosition(CDPoint point, CDRect& rect, int& index) {
    // Guide lines are tried before elements, so a guide lying over an element is the one that gets
    // caught. A locked guide is passed over and the elements are tried instead.
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    const double tolerance = GetSnapDist();
    int direction = 0, line = -1, locked = 0;
    if (doc->m_HintLineSet.GetHintLinePos(point, direction, line, locked, tolerance) && !locked) {
        index = line;
        const double position = doc->m_HintLineSet.GetHintLinePos(line, direction);
        // Direction 1 is a horizontal guide: it has a y only, so just top and bottom are set and
        // the code is 80. A vertical guide sets left and right and gives 81. The other two sides
        // of rect keep what the caller had, and index is the number of the line, not an element
        // id.
        if (direction == 1) {
            rect.top = rect.bottom = position;
            return 80;
        }
        rect.left = rect.right = position;
        return 81;
    }
    const int code = doc->m_EleSet.GetCursorStatus(point, tolerance, GetCurrPage(), index);
    if (code == 0)
        return 0;
    // The hit code comes from the picking frame; the rectangle a drag moves or stretches is the drawing's
    // own extent, so that an edge dragged onto a point lands there.
    rect = index >= 0 ? doc->m_EleSet.GetEleExtent(index) : doc->m_EleSet.GetAllSlctExtent();
    return code;
}

// Guide lines are stored with the document, so moving or removing one marks it modified; it is not an
// undo step.
void CEdit2DView::ChangeHintLinePos(int direction, int index, double position) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CHintLineSet& lines = doc->m_HintLineSet;
    CDRect visible = GetClientPageRect();
    // Ordered so that top is not above bottom in value and left is not beyond right, which the
    // inside test below relies on.
    visible.NormalizeRect();
    const tagCOLORSET* colours = doc->GetColorSet();
    // Exclusive-or with the background makes the guide come out in its own colour on an empty
    // area. With a red guide (0x0000FF) on white (0xFFFFFF) the pen is 0xFFFF00, and drawn over
    // white it gives 0x0000FF again.
    const COLORREF colour = colours->crColor[kColorGuide] ^ colours->crColor[kColorBackground];

    auto drawAt = [&](CDC& dc, double at) {
        if (direction == 1)
            m_DrawOutput.DrawLine(&dc, visible, CDPoint(visible.left, at), CDPoint(visible.right, at));
        else
            m_DrawOutput.DrawLine(&dc, visible, CDPoint(at, visible.top), CDPoint(at, visible.bottom));
    };

    // A line dragged out of the visible area is deleted. With a visible height of 0 to 200,
    // position 200 still moves a horizontal guide, while 210 removes it.
    const bool inside = direction == 1 ? position >= visible.top && position <= visible.bottom
                                       : position >= visible.left && position <= visible.right;
    if (m_hWnd) {
        CClientDC dc(this);
        const int oldBk = dc.SetBkMode(TRANSPARENT);
        const int oldRop = dc.SetROP2(R2_XORPEN);
        CPen pen(PS_DOT, 0, colour);
        CPen* oldPen = dc.SelectObject(&pen);
        // Drawn at the old position, the exclusive-or pen erases the line on the screen. This has
        // to come before the set is changed, as the old position is read from it.
        drawAt(dc, lines.GetHintLinePos(index, direction));
        if (inside)
            lines.SetHintLinePos(position, index, direction);
        else
            lines.RemoveHintLine(index, direction);
        if (inside)
            drawAt(dc, position);
        // The pen is taken out of the device context before it goes out of scope, because a
        // selected pen cannot be deleted.
        dc.SelectObject(oldPen);
        dc.SetROP2(oldRop);
        dc.SetBkMode(oldBk);
    } else if (inside) {
        lines.SetHintLinePos(position, index, direction);
    } else {
        lines.RemoveHintLine(index, direction);
    }
    doc->SetModifiedFlag(TRUE);
}

int CEdit2DView::GetNearGuidePos(CDPoint& point) {
    CEdit2DDoc* doc = GetEditDoc();
    return doc ? doc->m_HintLineSet.GetNearHintPoint(point, GetSnapDist()) : 0;
}

// ---- cuts and split

void CEdit2DView::CutSelByLine(CDPoint from, CDPoint to) {
    SelectionChange([&](CEleSet& set, int page) { set.CutSelByLine(page, from, to); });
}

void CEdit2DView::CutSelByRect(CDPoint from, CDPoint to, double angle) {
    SelectionChange([&](CEleSet& set, int page) { set.CutSelByRect(page, from, to, angle); });
}

void CEdit2DView::CutSelByEllipse(CDPoint center, double rx, double ry, double angle) {
    SelectionChange([&](CEleSet& set, int page) { set.CutSelByEllipse(page, center, rx, ry, angle); });
}

void CEdit2DView::SplitSlctEle(CRingArray& rings) {
    CEdit2DDoc* doc = GetEditDoc();
    // With nothing selected the call ends here; otherwise SelectionChange would mark the document
    // modified and open a group for no change.
    if (!doc || doc->m_EleSet.GetSelEleNumbers() == 0)
        return;
    BeginWaitCursor();
    SelectionChange([&](CEleSet& set, int page) { set.SplitSlctEle(page, rings); });
    EndWaitCursor();
}

// ---- single elements

int CEdit2DView::GetNearEleGraph(CDPoint& point, CRingArray& rings) {
    // The rings are filled only when an element is found within the snap distance. On -1 they are
    // left as passed in.
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return -1;
    const int id = doc->m_EleSet.GetNearEleGraph(point, GetCurrPage(), GetSnapDist());
    if (id >= 0)
        doc->m_EleSet.GetRealGraphRing(rings, id);
    return id;
}

void CEdit2DView::GetNearEleGraph(int id, CRingArray& rings) {
    if (CEdit2DDoc* doc = GetEditDoc())
        doc->m_EleSet.GetRealGraphRing(rings, id);
}

// The new element takes the place of the old one as it was: its attribute record (colour and all), its
// page and its paths, worked out again from the new outline: the shape reshaped by its own knots keeps its
// sweep over its new region (CEleSet::ReshapePaths), a shape cut apart keeps its sweep to the area swept
// before. The old element is removed with its paths, so that undo gives both back.
int CEdit2DView::ChangeEletoNewGraph(int id, CRingArray& rings, bool cutApart) {
    CEdit2DDoc* doc = GetEditDoc();
    if (id < 0 || !doc)
        return -1;
    CEleSet& set = doc->m_EleSet;
    // Cleared before the attribute record is copied below, so that the record is that of an
    // element no longer marked as being edited.
    set.ClearEleAttr(id, ELE_ATTR_EDITING);
    if (m_hWnd) {
        CClientDC dc(this);
        CDRect visible = GetClientPageRect();
        // Takes the marks off the screen while the selection still exists; after ClearSelElements
        // there would be nothing left to draw them from.
        set.DrawSlctFlag(&dc, &m_DrawOutput, visible, GetCurrPage());
    }
    tagELEATTRIBUTE attr = NewAttribute();
    // A graph element hands on its whole record. An element of another set has no such record to
    // give, so only its colour index is taken over; an id that is no longer valid leaves the
    // attributes of a new element.
    if (set.GetEleSetIndex(id) == MorGetGraphSetIndex(&set))
        attr = set.GetGraphSet()->GetEleAttr(set.GetEleTypeID(id));
    else if (set.IsEleValid(id))
        attr.color = set.GetEleColorIndex(id);
    // Page and attributes are read before RemoveEle, which ends the old element. The removal
    // entry, too, is made while the element is still there.
    const int page = set.IsEleValid(id) ? set.GetElePage(id) : GetCurrPage();
    set.ClearSelElements();
    StartUndo();
    doc->m_UndoRedo.AddUndo(UNDO_REMOVED, 0, id, page);
    set.RemoveEle(id);
    int newId = -1;
    // Without rings the element is simply removed and -1 is returned. A result of -1 therefore
    // does not by itself mean that the drawing is unchanged.
    if (rings.GetRingNumbers() > 0) {
        CDRect outer = rings.GetOutRect();
        const int index = set.GetGraphSet()->AddRingArray(page, rings, outer, &attr, 1, kGraphKind);
        newId = set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
        if (newId >= 0) {
            doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, newId, page);
            // The paths are looked up under the old id although its element was removed a few
            // lines above, so this step depends on their still being reachable by that id within
            // the open group.
            if ((cutApart ? set.CarryPaths(id, newId) : set.ReshapePaths(id, newId)) < 0)
                newId = -1; // the edit is taken back as the group closes
        }
    }
    EndUndo();
    doc->SetModifiedFlag(TRUE);
    return newId;
}

// No repaint is made here and no journal entry added; the transform runs inside the group, and the
// caller sees to the screen.
void CEdit2DView::TransEle2D(int id, CMatric& matrix) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    StartUndo();
    doc->m_EleSet.Trans2DimEle(&matrix, id);
    EndUndo();
    doc->SetModifiedFlag(TRUE);
}

// Sets a flag without an undo step and without marking the document modified. A caller that wants
// the change saved has to mark it, as LockChange does.
void CEdit2DView::SetEleAttr(int id, int attr) {
    if (CEdit2DDoc* doc = GetEditDoc())
        doc->m_EleSet.SetEleAttr(id, attr);
}

void CEdit2DView::ClearEleAttr(int id, int attr) {
    if (CEdit2DDoc* doc = GetEditDoc())
        doc->m_EleSet.ClearEleAttr(id, attr);
}

void CEdit2DView::DrawSingleEle(CDC* pDC, CDRect rect, int id) {
    if (CEdit2DDoc* doc = GetEditDoc())
        doc->m_EleSet.DrawEle(pDC, &m_DrawOutput, rect, id);
}

// ---- new elements

void CEdit2DView::AppendNewGraphEle(CRingArray& rings, int kind, int) {
    // The element goes onto page 0 with the graph kind the caller gives, unlike SetNewElePos,
    // which uses the current page and the view's own kind. The last parameter is not used.
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    tagELEATTRIBUTE attr = NewAttribute();
    CDRect outer = rings.GetOutRect();
    const int index = set.GetGraphSet()->AddRingArray(0, rings, outer, &attr, 1, kind);
    const int id = set.AddAnEle(MorGetGraphSetIndex(&set), index, 0, 0);
    doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, id, 0);
    EndUndo();

    if (!m_hWnd)
        return;
    // The new element appears as a repaint draws it: in the view's drawing mode (exclusive-or only in the
    // exclusive-or display), so a later repaint or erase by the same drawing leaves the screen consistent.
    CClientDC dc(this);
    const int oldRop = dc.SetROP2((m_nShowStatus & 2) ? R2_XORPEN : R2_COPYPEN);
    const int oldBk = dc.SetBkMode(TRANSPARENT);
    DrawSingleEle(&dc, GetClientPageRect(), id);
    dc.SetBkMode(oldBk);
    dc.SetROP2(oldRop);
}

// The symbol's rings moved to 0, 0, scaled uniformly so that its larger side (relative to the size)
// takes the size, and moved to the place's smaller corner. A symbol of no extent keeps its size.
static void FitSymbol(CRingArray& rings, double size, CDPoint corner) {
    CDRect outer = rings.GetExtentRect();
    // The smaller of each pair of sides is used, so a symbol whose extent is stored reversed also
    // lands at 0, 0. Stretching about 0, 0 then keeps that corner in place for the final move.
    rings.MoveGraph(-std::min(outer.left, outer.right), -std::min(outer.top, outer.bottom), 0);
    const double width = std::fabs(outer.right - outer.left);
    const double height = std::fabs(outer.bottom - outer.top);
    double factor = 0;
    if (width > 0)
        factor = (double)(float)(size / width);
    // The smaller of the two factors wins, so that neither side exceeds the size. A symbol 10 wide
    // and 20 high fitted to 5 has the factors 0.5 and 0.25; 0.25 is taken and it becomes 2.5 by 5.
    // A side of zero length has no say.
    if (height > 0)
        factor = factor > 0 ? std::min(factor, size / height) : size / height;
    if (factor > 0)
        rings.Stretch(CDPoint(0, 0), factor, factor);
    rings.MoveGraph(corner.x, corner.y, 0);
}

// What data means depends on how: a bitmap handle for a picture, the address of a parameter record
// for a table or a symbol. When data is 0, no branch is taken and no element is made.
void CEdit2DView::SetNewElePos(CDRect rect, int how, LONG_PTR data) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    const int page = GetCurrPage();
    // The smaller x and y, so a rectangle dragged up or to the left gives the same corner as one
    // dragged down to the right.
    const CDPoint corner(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom));
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    int id = -1;
    if (how == NEWELE_PICTURE && data) {
        const int index = set.GetImageSet()->AddAnImage(reinterpret_cast<HDIB>(data), rect, page);
        id = set.AddAnEle(MorGetImageSetIndex(&set), index, page, 0);
    } else if (how == NEWELE_TABLE && data) {
        const auto* table = reinterpret_cast<const tagNEWTABLEPARA*>(data);
        // The cell sizes and the line width as the decimals typed.
        const int index = set.GetTableSet()->AddAnTable(
            corner, CDSize(DecimalValue(table->fXSize), DecimalValue(table->fYSize)), table->nRows,
            table->nCols, DecimalValue(table->fLineWidth), page);
        id = set.AddAnEle(MorGetTableSetIndex(&set), index, page, 0);
    } else if (how == NEWELE_SYMBOL && data) {
        const auto* symbol = reinterpret_cast<const tagNEWSYMBOLPARA*>(data);
        // The length is bounded by the field, because a name that fills it completely has no
        // terminator.
        const CString name(symbol->szFileName, (int)strnlen(symbol->szFileName, sizeof symbol->szFileName));
        CRingArray rings;
        // The file name decides which library reader is used. The search is case-sensitive and
        // matches ".smb" anywhere in the name, not only at its end.
        if (name.Find(".smb") >= 0)
            GetSymbol(name, symbol->nIndex, rings);
        else
            GetTukuData(rings, symbol->nIndex, name, 1, m_strTukuTag);
        // A library that cannot be read gives no rings and no element.
        if (rings.GetRingNumbers() > 0) {
            FitSymbol(rings, DecimalValue(symbol->fSize), corner);
            tagELEATTRIBUTE attr = NewAttribute();
            const int index = set.GetGraphSet()->AddRingArray(page, rings, rect, &attr, 1, kGraphKind);
            id = set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
        }
    }
    // Only an element that really exists gets an entry; an undo entry for id -1 would name
    // nothing.
    if (id >= 0)
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, id, page);
    EndUndo();
    DrawNewEle(id);
}

// ---- messages

LRESULT CEdit2DView::OnWMQueryNearEle(WPARAM setIndex, LPARAM point) {
    // The point arrives as an address in the message, so the message is usable only from within
    // the same process and while the sender waits.
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc || !point)
        return -1;
    CEleSet& set = doc->m_EleSet;
    const int id = set.GetNearEleGraph(*reinterpret_cast<CDPoint*>(point), GetCurrPage(), GetSnapDist());
    if (id < 0)
        return id;
    // Only the nearest element is considered. If it belongs to another set the answer is -1, even
    // when an element of the wanted set lies within reach a little farther away.
    if (set.GetEleSetIndex(id) != (int)setIndex)
        return -1;
    // The answer is the element's index within its own set, not the element id the other functions
    // take.
    return set.GetEleTypeID(id);
}

// ---- drawing

namespace {
// Entries of the colour set the drawing reads.
constexpr int kColorPage = 10;
constexpr int kColorMargin = 11;
constexpr int kColorGrid = 12;
// Grid steps are doubled until they exceed this many pixels.
constexpr int kGridMinPixels = 9;
// A step cannot be doubled more often than a double has exponent range.
constexpr int kGridMaxDoubling = 1100;

// Black stands in when there is no document or colour set, so drawing can go on. The entry is not
// checked against the table; callers pass the constants above.
COLORREF SetColor(CEdit2DDoc* doc, int entry) {
    const tagCOLORSET* set = doc ? doc->GetColorSet() : nullptr;
    return set ? set->crColor[entry] : RGB(0, 0, 0);
}

// The drop shadow: half the page colour, grey for a black page.
COLORREF ShadowColor(COLORREF page) {
    // Half of black would be black again and the shadow would not stand out. Other colours are
    // halved by channel, for instance (200, 100, 50) to (100, 50, 25).
    if (GetRValue(page) == 0 && GetGValue(page) == 0 && GetBValue(page) == 0)
        return RGB(127, 127, 127);
    return RGB(GetRValue(page) / 2, GetGValue(page) / 2, GetBValue(page) / 2);
}
} // namespace

CDRect CEdit2DView::GetPageOutRect() {
    // The page every command lays a drawing against (fill, centre on the page, the host's placing) and
    // every output turns it over on: one number with the exports (CEdit2DDoc::OutputPageRect).
    CEdit2DDoc* doc = GetEditDoc();
    // Not a plain read: the document may settle its page during this call when its stored sizes
    // have changed. Without a document the base view's page is used.
    return doc ? doc->OutputPageRect(GetCurrPage()) : CZoom2DView::GetPageOutRect();
}

void CEdit2DView::GetCurrCoordinate(tagUSER2DCORSYSTEM& system) {
    // The user origin enters with its sign turned, and the axes are given as points one unit along
    // from it. Stored values 12.5 and 30 give the origin (-12.5, -30), the x point (-11.5, -30)
    // and the y point (-12.5, -29).
    const CEdit2DDoc* doc = GetEditDoc();
    // The user origin's float fields as the decimals they hold.
    const double ox = doc ? -DecimalValue(doc->m_UserOrigin.fSize[0]) : 0.0;
    const double oy = doc ? -DecimalValue(doc->m_UserOrigin.fSize[1]) : 0.0;
    system.origin = CDPoint(ox, oy);
    system.xAxis = CDPoint(ox + 1, oy);
    system.yAxis = CDPoint(ox, oy + 1);
}

void CEdit2DView::DrawFramePage(CDC* pDC) {
    CEdit2DDoc* doc = GetEditDoc();
    const COLORREF pageColor = SetColor(doc, kColorPage);
    const CDRect page = GetPageOutRect();
    const CDRect visible = GetClientPageRect();
    {
        CPen pen(PS_SOLID, 0, pageColor);
        CPen* oldPen = pDC->SelectObject(&pen);
        m_DrawOutput.DrawRectangle(pDC, visible, page);
        pDC->SelectObject(oldPen);
    }
    {
        const COLORREF shadow = ShadowColor(pageColor);
        CPen pen(PS_SOLID, 1, shadow);
        CBrush brush(shadow);
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        // The shadow is laid out in pixels, so it stays 5 wide at any zoom. The lower strip runs
        // on to r.right + 5 and so fills the corner between the two strips.
        const CRect r = m_DrawOutput.PPtoCP(page);
        pDC->Rectangle(r.right, r.top, r.right + 5, r.bottom);
        pDC->Rectangle(r.left, r.bottom, r.right + 5, r.bottom + 5);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    if (!doc)
        return;
    // Entries 3 to 6 are the left, right, top and bottom margin, which is why the indexes below do
    // not run in order. Left and top are added, right and bottom subtracted: a page from 0 to 210
    // with side margins of 10 gets the frame 10 to 200.
    const float* m = doc->m_PageSet.fSize;
    // The margins typed, each as its decimal.
    const CDRect margin(page.left + DecimalValue(m[3]), page.top + DecimalValue(m[5]),
                        page.right - DecimalValue(m[4]), page.bottom - DecimalValue(m[6]));
    // With all margins zero the dotted frame would fall on the page outline, so it is left out.
    if (ExactlyEqual(margin.left, page.left) && ExactlyEqual(margin.top, page.top) &&
        ExactlyEqual(margin.right, page.right) && ExactlyEqual(margin.bottom, page.bottom))
        return;
    CPen pen(PS_DOT, 0, SetColor(doc, kColorMargin));
    CPen* oldPen = pDC->SelectObject(&pen);
    const int oldBk = pDC->SetBkMode(TRANSPARENT);
    m_DrawOutput.DrawRectangle(pDC, visible, margin);
    pDC->SetBkMode(oldBk);
    pDC->SelectObject(oldPen);
}

void CEdit2DView::DrawGrid(CDC* pDC) {
    if (!m_GridSet.bCheck1021)
        return;
    // The steps typed, as the snap takes them.
    double dx = DecimalValue(m_GridSet.fValue[0]), dy = DecimalValue(m_GridSet.fValue[1]);
    // A step that is not a positive number has no grid (doubling it would never end).
    if (!(std::isfinite(dx) && dx > 0 && std::isfinite(dy) && dy > 0) || !(m_DrawOutput.GetShowScale() > 0))
        return;
    // The on-screen step is measured as the distance between two converted points, starting from
    // the pixel of 0, 0. A step of 2 pixels goes 2, 4, 8, 16 and stops there, as 8 does not exceed
    // 9. Columns and rows are doubled separately, so their steps can end up different.
    const CPoint p0 = m_DrawOutput.PPtoCP(CDPoint(0, 0));
    for (int n = 0; n < kGridMaxDoubling && std::abs(m_DrawOutput.PPtoCP(CDPoint(dx, dy)).x - p0.x) <= kGridMinPixels;
         ++n)
        dx *= 2;
    for (int n = 0; n < kGridMaxDoubling && std::abs(m_DrawOutput.PPtoCP(CDPoint(dx, dy)).y - p0.y) <= kGridMinPixels;
         ++n)
        dy *= 2;
    // Doubling can run over into infinity at a very small scale; the loops below could not step
    // with that.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    CEdit2DDoc* doc = GetEditDoc();
    const CDPoint g = GetGridPageOrigin();
    const double gx = g.x, gy = g.y;
    CDRect v = GetClientPageRect();
    v.NormalizeRect();
    // Column and row indexes stay doubles: a far grid origin gives indexes beyond an int.
    const double i0 = std::floor((v.left - gx) / dx), j0 = std::floor((v.top - gy) / dy);
    const COLORREF colour = SetColor(doc, kColorGrid);
    // Starts at the grid column at or before the left edge. With origin 0, step 10 and a visible
    // range of 25 to 45, the index starts at 2 and the columns are 20, 30, 40 and 50. The test for
    // the right edge follows the inner loop, so one column past the edge is still drawn before the
    // loop ends.
    for (double i = i0;; i += 1) {
        const double x = gx + i * dx;
        for (double j = j0;; j += 1) {
            const double y = gy + j * dy;
            if (y > v.bottom)
                break;
            pDC->SetPixel(m_DrawOutput.PPtoCP(CDPoint(x, y)), colour);
        }
        if (x > v.right)
            break;
    }
}

void CEdit2DView::DrawAll(CDC* pDC) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    const int page = GetCurrPage();
    // Screen and printer take separate ways. The screen uses the view's own output with its zoom
    // and origin, and adds paths, selected text and selected table cells; the print way below
    // draws the elements alone.
    if (!pDC->IsPrinting()) {
        // Bit 2 of the show status selects the exclusive-or display and bit 1 filled drawing.
        // AppendNewGraphEle reads bit 2 in the same way and has to stay in step with this.
        const int oldRop = pDC->SetROP2((m_nShowStatus & 2) ? R2_XORPEN : R2_COPYPEN);
        m_DrawOutput.SetFillOut((m_nShowStatus & 1) ? 1 : 0);
        pDC->SetBkMode(TRANSPARENT);
        CDRect visible = GetClientPageRect();
        set.DrawAllEle(pDC, &m_DrawOutput, visible, page, 1);
        if (CPathManager* paths = set.GetPathManager())
            paths->Draw(pDC, &m_DrawOutput, visible);
        pDC->SetROP2(oldRop);
        CRect client;
        GetClientRect(&client);
        if (CTextSet* texts = MorGetTextSet(&set))
            texts->DrawSlctRegion(pDC, this, client, page);
        if (CTableSet* tables = MorGetTableSet(&set))
            tables->DrawSelCells(pDC, &m_DrawOutput, page);
        pDC->SetROP2(oldRop);
        pDC->SetBkMode(TRANSPARENT);
        return;
    }
    // Printing has an output object of its own, so the scale, origin and fill of the view on the
    // screen are not disturbed by it.
    CDrawOutput print;
    print.SetDrawStatus(1);
    print.SetShowScale(DecimalValue(m_fPrintScale)); // the scale the sheets are laid out on
    print.SetFillOut(m_bPrintFill);
    // The device's width in millimetres and in pixels, from which the output can work out its
    // resolution.
    print.SetDeviceRes(pDC->GetDeviceCaps(HORZSIZE), pDC->GetDeviceCaps(HORZRES));
    print.SetLineWidth(m_nPrintLineWidth);
    print.SetClientOrg(CDPoint(m_PrintRect.left, m_PrintRect.top));
    CDRect sheet = m_PrintRect;
    if (!m_bPrintOneColor) {
        set.DrawAllEle(pDC, &print, sheet, page, 0);
        return;
    }
    const tagDesignPalette* palette = doc->GetDesignPalette();
    // A colour index outside the palette prints in black rather than reading beyond the table.
    const COLORREF colour = palette && m_nPrintColor >= 0 && m_nPrintColor < DESIGN_PALETTE_MAX
                                ? palette->crColor[m_nPrintColor]
                                : RGB(0, 0, 0);
    set.DrawAllEleOneColor(pDC, &print, sheet, page, 0, colour);
}

void CEdit2DView::DrawGuide(CDC* pDC) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    // The same exclusive-or colour as in ChangeHintLinePos. The two must agree, or a guide dragged
    // there would not be erased cleanly from what was drawn here.
    const COLORREF colour = SetColor(doc, kColorGuide) ^ SetColor(doc, kColorBackground);
    doc->m_HintLineSet.Draw(pDC, &m_DrawOutput, GetClientPageRect(), colour);
    if (m_bKeyLineFound)
        DrawKeyTagentLine(pDC);
}

// ---- undo, lock and layer commands

int CEdit2DView::UndoTarget(bool undo) {
    // Decides who takes the step: 1 for the running operator, 2 for the document's journal, 0 for
    // nobody. The operator comes first. If it can only go the other way, the answer is 0: having
    // undone all of its own states, it still blocks further undo until those states are gone, so
    // the journal does not change beneath them.
    if (COperator* op = GetFrameNormalOperator()) {
        if (undo ? op->CanBeUndo() : op->CanBeRedo())
            return 1;
        // The operator still holds states the other way: the document's history stays untouched.
        if (undo ? op->CanBeRedo() : op->CanBeUndo())
            return 0;
    }
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    return (undo ? doc->m_UndoRedo.CanBeUndo() : doc->m_UndoRedo.CanBeRedo()) ? 2 : 0;
}

void CEdit2DView::TakeHistoryStep(bool undo) {
    // The target is settled once, before the step, because the step itself changes what UndoTarget
    // would answer.
    const int target = UndoTarget(undo);
    if (target == 1) {
        COperator* op = GetFrameNormalOperator();
        undo ? op->DoUndo() : op->DoRedo();
    } else if (target == 2) {
        CUndoRedo& store = GetEditDoc()->m_UndoRedo;
        undo ? store.DoUndo() : store.DoRedo();
    }
    if (target && GetDocument())
        GetDocument()->UpdateAllViews(nullptr);
}

void CEdit2DView::OnEditUndo() {
    TakeHistoryStep(true);
}

void CEdit2DView::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    // Uses the same decision as the command itself, so the menu entry is enabled exactly when a
    // step can be taken.
    pCmdUI->Enable(UndoTarget(true) != 0);
}

void CEdit2DView::OnEditRedo() {
    TakeHistoryStep(false);
}

void CEdit2DView::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(UndoTarget(false) != 0);
}

// Selection and lock marks are drawn before and after the change, which replaces the old marks
// without a repaint. The callback returns whether anything changed, and only then is the document
// marked modified. Locking is not an undo step.
void CEdit2DView::LockChange(const std::function<bool(CEleSet& set)>& change) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    CClientDC dc(this);
    CDRect visible = GetClientPageRect();
    const int page = GetCurrPage();
    set.DrawSlctFlag(&dc, &m_DrawOutput, visible, page);
    set.DrawLockFlag(&dc, &m_DrawOutput, visible, page);
    if (change(set))
        doc->SetModifiedFlag(TRUE);
    set.DrawSlctFlag(&dc, &m_DrawOutput, visible, page);
    set.DrawLockFlag(&dc, &m_DrawOutput, visible, page);
}

void CEdit2DView::OnEditLockObj() {
    LockChange([](CEleSet& set) {
        const int count = set.GetSelEleNumbers();
        for (int i = 0; i < count; ++i)
            set.SetEleAttr(set.GetSelEleID(i), 2);
        // The lock list is filled from the selection, so this must come before ClearSelElements.
        // The count was taken beforehand for the same reason.
        set.AddNewSelLockObj();
        set.ClearSelElements();
        return count > 0;
    });
}

void CEdit2DView::OnEditUnlockObj() {
    LockChange([](CEleSet& set) {
        const int count = set.GetLockObjNumber();
        for (int i = 0; i < count; ++i) {
            const int id = set.GetLockObjID(i);
            set.ClearEleAttr(id, 2);
            // Each unlocked object becomes selected again. The lock list is emptied only after the
            // loop, since the loop reads its ids from that list by index.
            set.AppendNewSelEleID(id);
        }
        set.UnselLockObj();
        return count > 0;
    });
}

void CEdit2DView::OnUpdateEditUnlockObj(CCmdUI* pCmdUI) {
    const CEdit2DDoc* doc = GetEditDoc();
    pCmdUI->Enable(doc && doc->m_EleSet.GetLockObjNumber() > 0);
}

// Moves each selected element in the stacking order: 0 to the top, 1 and 2 by one step, 3 to the
// bottom. Another type changes nothing. The result is 1 in every case, also without a document,
// and no undo group is opened.
int CEdit2DView::OnLayerMove(int type) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 1;
    CEleSet& set = doc->m_EleSet;
    bool changed = false;
    const int count = set.GetSelEleNumbers();
    for (int i = 0; i < count; ++i) {
        const int id = set.GetSelEleID(i);
        const int before = set.GetEleLayer(id);
        switch (type) {
        case 0: set.MoveEleTopLayer(id); break;
        case 1: set.MoveEleNextLayer(id); break;
        case 2: set.MoveElePrevLayer(id); break;
        case 3: set.MoveEleBottomLayer(id); break;
        default: break;
        }
        // The layer is compared with the one before the move, so an element already at the top
        // that is sent to the top leaves the document unmodified. One element that really moved is
        // enough to set changed.
        changed = changed || set.GetEleLayer(id) != before;
    }
    if (changed)
        doc->SetModifiedFlag(TRUE);
    // Only filled drawing shows the stacking order.
    if (changed && m_DrawOutput.IsFillOut())
        Invalidate();
    return 1;
}
