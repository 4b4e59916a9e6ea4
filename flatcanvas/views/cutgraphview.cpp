// The cutter output view (see cutgraphview.h).
#include "cutgraphview.h"

#include "devicebars.h"
#include "dlghintedit.h"
#include "edit2ddoc.h"
#include "opermainframe.h"
#include "opersdiframe.h"
#include "outputpanels.h"
#include "savereport.h"
#include "syspara.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CCutGraphView, CSDIZoomView)

BEGIN_MESSAGE_MAP(CCutGraphView, CSDIZoomView)
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_COLORCHANGE, &CCutGraphView::OnWMColorChange)
ON_MESSAGE(WM_CUTDATAPARACHANGE, &CCutGraphView::OnWMCutDataParaChange)
ON_MESSAGE(WM_HINTLINEDRAW, &CCutGraphView::OnHintLineDraw)
ON_MESSAGE(WM_HINTLINEDOWN, &CCutGraphView::OnHintLineDown)
ON_MESSAGE(WM_HINTLINEPOSEDIT, &CCutGraphView::OnWMHintLinePosEdit)
// job files
ON_MESSAGE(WM_PREPARECUTDATA, &CCutGraphView::OnWMPrepareCutData)
END_MESSAGE_MAP()

namespace {

// The view's clip rectangle cut to a rectangle; empty when they do not meet.
CDRect Visible(const CDRect& clip, const CDRect& rect) {
    CDRect r;
    if (!r.IntersectRect(clip, rect))
        r = CDRect(rect.left, rect.top, rect.left, rect.top);
    return r;
}

// Runs f on the application's main window when it is one of the operation frames.
template <class F> void WithMainFrame(F f) {
    // The two frame classes are tried in turn and f is instantiated for both, so it must be a
    // generic callable and each frame type must have the methods it calls. With no main window, or
    // one of another type, nothing runs.
    CWnd* main = AfxGetMainWnd();
    if (auto* mdi = dynamic_cast<COperMainFrame*>(main))
        f(*mdi);
    else if (auto* sdi = dynamic_cast<COperSDIFrame*>(main))
        f(*sdi);
}

} // namespace

CCutGraphView::CCutGraphView() {
    m_DrawOutput.SetYAxisDrct(1);
    CString path;
    // The block is cleared again when the path or the read fails, so nothing a failed read left
    // behind is used. Zeros mean colour index 0, which is a choice of one colour; only a negative
    // index stands for all colours.
    if (!GetSystemParaFileName(path) || !ReadSystemPara(path, CUTVIEW_PARA_BLOCK, &m_OutPara))
        m_OutPara = tagNEW2DCUTOUTPARA{};
}

CCutGraphView::~CCutGraphView() {
    CString path;
    // A file that could not be read is not written over: the settings are lost, and the user is told so.
    if (GetSystemParaFileName(path) && !WriteSystemPara(path, CUTVIEW_PARA_BLOCK, &m_OutPara))
        ReportSaveFailed(path);
}

BOOL CCutGraphView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CSDIZoomView::PreCreateWindow(cs))
        return FALSE;
    WNDCLASS wc{};
    // The class is registered once per module, so every further view finds it here and just takes
    // its name.
    if (GetClassInfo(AfxGetInstanceHandle(), ViewClassName(), &wc)) {
        cs.lpszClass = ViewClassName();
        return TRUE;
    }
    if (!GetClassInfo(AfxGetInstanceHandle(), cs.lpszClass, &wc))
        return TRUE;
    // The base class's record is copied so that its window procedure and styles stay, and only
    // background, cursor and name change. The background must be CUTVIEW_BACKGROUND because every
    // XOR pen is computed against that colour. After a successful registration the brush belongs
    // to the window class and must not be deleted here.
    wc.hbrBackground = CreateSolidBrush(CUTVIEW_BACKGROUND);
    // Without a class cursor the system does not put its own shape back on each mouse move, so a
    // cursor set by code stays.
    wc.hCursor = nullptr;
    wc.lpszClassName = ViewClassName();
    if (AfxRegisterClass(&wc))
        cs.lpszClass = ViewClassName();
    // When the registration fails the window is still created, under the base view's class.
    return TRUE;
}

// Null when no document is attached or it is of another type; callers in this view test for that
// before they use it.
CEdit2DDoc* CCutGraphView::GetDocument() const { return dynamic_cast<CEdit2DDoc*>(m_pDocument); }

void CCutGraphView::RefreshColorChoice() {
    // A negative index means output in all colours and must survive, so only a choice of 0 or more
    // follows the main window's current colour.
    if (m_OutPara.nColorIndex < 0)
        return;
    if (CWnd* main = AfxGetMainWnd())
        m_OutPara.nColorIndex = (INT32)main->SendMessage(WM_GETCURRCOLOR, 0, 0);
}

void CCutGraphView::OnInitialUpdate() {
    CSDIZoomView::OnInitialUpdate();
    RefreshColorChoice();
}

void CCutGraphView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    // Tool window 0 is the device bar, so there is nothing to announce until CreateAndShowToolBar
    // has run.
    if (bActivate && GetToolWndCount() > 0) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_SHOWDEVICEBAR, DeviceBarKind(), (LPARAM)GetToolWnd(0));
        CRect client;
        GetClientRect(&client);
        SendMessage(WM_MAINRESETSIZE, client.Width(), client.Height());
    }
    CSDIZoomView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

CDRect CCutGraphView::GetPageOutRect() {
    // The page the edit view shows and the output is laid on: the stored one, or the default page of a
    // drawing that has none (CEdit2DDoc::OutputPageRect).
    CEdit2DDoc* doc = GetDocument();
    if (!doc)
        return CDRect();
    return doc->OutputPageRect(GetCurrPage());
}

CDRect CCutGraphView::GetRealOutputRect() {
    CEdit2DDoc* doc = GetDocument();
    if (!doc)
        return CDRect();
    const CDRect ele =
        doc->m_EleSet.GetOutputEleExtent(GetCurrPage(), m_OutPara.bCheck1297, m_OutPara.nColorIndex);
    // Within the page the drawing is output on: a drawing an earlier import left a hair beyond the stored
    // page is cut whole, from the page's edges as a drawing imported today is.
    CDRect out;
    // When the elements and the page do not meet, the result is reset to a default rectangle so
    // that no leftover of the intersection is used.
    if (!out.IntersectRect(ele, doc->OutputPageRect(GetCurrPage())))
        out = CDRect();
    // With the flag off, the output starts at the page origin and the blank margin before the
    // drawing counts too: elements from (30, 20) to (400, 300) give (0, 0) to (400, 300). Sheet
    // count, split lines and page numbers all follow from this rectangle.
    if (m_OutPara.bCheck1289 == 0)
        out.left = out.top = 0;
    return out;
}

BOOL CCutGraphView::IsNeedMorePage() { return CutNeedMorePage(GetRealOutputRect(), GetSteps()); }

int CCutGraphView::GetAllPageSize(CArray<CDRect, CDRect>& pages, CWordArray& oversize) {
    return CutAllPageSize(GetRealOutputRect(), GetSteps(), GetCutOverlap(m_OutPara), m_OutPara.bCheck1280,
                          m_HintLines, pages, oversize);
}

int CCutGraphView::GetPageAt(CDPoint point) {
    const CDRect out = GetRealOutputRect();
    if (!GetSteps().Usable() || !CutNeedMorePage(out, GetSteps()))
        return 0;
    // Page numbers shown to the user start at 1 and 0 is kept for no page, hence the added 1:
    // position 4 is shown as page 5.
    if (m_OutPara.bCheck1280)
        return m_HintLines.GetPagePos(point, out) + 1;
    return CutAutoPageAt(out, GetSteps(), point);
}

void CCutGraphView::ResetAllPageNumber() {
    const int pages = m_HintLines.GetSplitNumber(GetRealOutputRect());
    // Index 1 is the settings panel. ShowPanel appends it even when its window could not be
    // created, so the handle is tested as well as the count.
    if (GetToolWndCount() > 1 && GetToolWnd(1)->m_hWnd)
        GetToolWnd(1)->SendMessage(WM_PAGENUMBER, pages, 0);
}

COLORREF CCutGraphView::XorColor(int entry) {
    CEdit2DDoc* doc = GetDocument();
    const tagCOLORSET* set = doc ? doc->GetColorSet() : nullptr;
    // XOR with the background makes the pen give the wanted colour on that background. For red
    // (255, 0, 0) the pen is (31, 224, 224); drawn on (224, 224, 224) it gives (255, 0, 0), and
    // drawn a second time it gives (224, 224, 224) again, which erases it.
    return (set ? set->crColor[entry] : 0) ^ CUTVIEW_BACKGROUND;
}

void CCutGraphView::OnDraw(CDC* pDC) {
    DrawFramePage(pDC);
    DrawAll(pDC);
}

void CCutGraphView::DrawPageOutFrame(CDC* pDC, const CDRect& visible) {
    // The pen colour is right only in XOR mode, which the caller has to set beforehand, as
    // DrawFramePage does.
    CPen pen(PS_DOT, 1, XorColor(CUTVIEW_PAGE_COLOR));
    CPen* old = pDC->SelectObject(&pen);
    m_DrawOutput.DrawRectangle(pDC, visible, GetPageOutRect());
    // The old pen goes back before the local one is destroyed, since a GDI object must not be
    // deleted while it is selected in a device context.
    pDC->SelectObject(old);
}

void CCutGraphView::DrawFramePage(CDC* pDC) {
    // The mode is set once here for the split-line and frame helpers below, which do not set it
    // themselves.
    const int rop = pDC->SetROP2(R2_XORPEN);
    const int bk = pDC->SetBkMode(TRANSPARENT);
    const CDRect visible = GetClientPageRect();
    if (!IsNeedMorePage())
        DrawOutBorder(pDC, visible);
    else if (m_OutPara.bCheck1280)
        DrawManuSplitLine(pDC, visible);
    else
        DrawAutoSplitLine(pDC, visible);
    DrawPageOutFrame(pDC, visible);
    pDC->SetBkMode(bk);
    pDC->SetROP2(rop);
}

void CCutGraphView::DrawOutBorder(CDC*, CDRect) {}

void CCutGraphView::DrawManuSplitLine(CDC* pDC, CDRect clip) {
    // The clip is cut to the output rectangle, so hint lines end at its edges. The drawing mode is
    // the caller's business: both DrawFramePage and ApplyHintLines set XOR first.
    m_HintLines.Draw(pDC, &m_DrawOutput, Visible(clip, GetRealOutputRect()), XorColor(CUTVIEW_SPLIT_COLOR));
}

void CCutGraphView::DrawAutoSplitLine(CDC* pDC, CDRect clip) {
    const CDRect out = GetRealOutputRect();
    const CutSheetSteps steps = GetSteps();
    if (CutAutoPageCount(out, steps) <= 0)
        return;
    const double overlap = GetCutOverlap(m_OutPara);
    CPen pen(PS_SOLID, 1, XorColor(CUTVIEW_SPLIT_COLOR));
    CPen* old = pDC->SelectObject(&pen);
    for (double x : CutSplitLines(out.left, out.right, steps.x, overlap))
        m_DrawOutput.DrawLine(pDC, clip, CDPoint(x, out.top), CDPoint(x, out.bottom));
    for (double y : CutSplitLines(out.top, out.bottom, steps.y, overlap))
        m_DrawOutput.DrawLine(pDC, clip, CDPoint(out.left, y), CDPoint(out.right, y));
    pDC->SelectObject(old);
}

void CCutGraphView::DrawOutputEles(CDC* pDC, bool colourPen) {
    CEdit2DDoc* doc = GetDocument();
    if (!doc)
        return;
    // XOR is set again because DrawFramePage has already restored the old mode by the time OnDraw
    // gets to the elements.
    const int rop = pDC->SetROP2(R2_XORPEN);
    const int bk = pDC->SetBkMode(TRANSPARENT);
    CDRect visible = Visible(GetClientPageRect(), GetPageOutRect());
    const int page = GetCurrPage();
    const int colour = m_OutPara.nColorIndex;
    if (colour >= 0) {
        // The pen is declared outside the inner block because it has to live until DrawColorEle is
        // done. Without colourPen the pen already selected in the device context is used.
        CPen pen;
        CPen* old = nullptr;
        if (colourPen) {
            pen.CreatePen(PS_SOLID, 1, doc->m_EleSet.GetColorManage()->GetRGBColor(pDC, colour) ^ CUTVIEW_BACKGROUND);
            old = pDC->SelectObject(&pen);
        }
        doc->m_EleSet.DrawColorEle(pDC, &m_DrawOutput, visible, page, colour, m_OutPara.bCheck1297);
        if (old)
            pDC->SelectObject(old);
    } else {
        CDWordArray ids;
        doc->m_EleSet.GetAllEleID(ids, page);
        // With the selection-only flag, elements that are not selected are skipped; otherwise all
        // elements of the current page are drawn.
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            if (!m_OutPara.bCheck1297 || doc->m_EleSet.IsEleSelected((int)ids[i]))
                doc->m_EleSet.DrawEle(pDC, &m_DrawOutput, visible, (int)ids[i]);
    }
    pDC->SetBkMode(bk);
    pDC->SetROP2(rop);
}

void CCutGraphView::DrawAll(CDC* pDC) { DrawOutputEles(pDC, true); }

CControlBar* CCutGraphView::CreateDeviceBar(int machineType) {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    auto* bar = new CTBarDeviceSet;
    // The bar gets pointers into this view's own buffers, not copies, so the view must outlive any
    // use the bar makes of them.
    bar->m_pBlock1 = m_BarBlock1;
    bar->m_nBlock1Size = (int)sizeof m_BarBlock1;
    bar->m_pBlock2 = m_BarBlock2;
    bar->m_nBlock2Size = (int)sizeof m_BarBlock2;
    bar->SetMachineType(machineType);
    if (frame && bar->CreateOwn(frame)) {
        bar->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
        frame->ShowControlBar(bar, TRUE, FALSE);
    }
    // The bar is appended even if it could not be created or docked, so the panel added after it
    // still gets index 1.
    AddToolWnd(bar);
    return bar;
}

void CCutGraphView::ShowPanel(CDialog* pDlg, UINT nIDTemplate, CPoint pos) {
    if (pDlg->Create(nIDTemplate, this)) {
        pDlg->ShowWindow(SW_SHOW);
        CRect r;
        pDlg->GetWindowRect(&r);
        // Only the position changes; the size stays the one the dialog template produced.
        pDlg->MoveWindow(pos.x, pos.y, r.Width(), r.Height());
    }
    AddToolWnd(pDlg);
}

void CCutGraphView::CreateAndShowToolBar() {
    // The bar must come before the panel: other code finds the device bar at tool window 0 and the
    // settings panel at 1.
    CControlBar* bar = CreateDeviceBar(CUTVIEW_MACHINE_CUTTER);
    auto* dlg = new CDlg2DOutSet(this);
    // The panel works on the view's own parameter block through this pointer, whereas the extent
    // below is a copy taken now. OnWMCutDataParaChange hands out a current one on request.
    dlg->m_pPara = &m_OutPara;
    dlg->m_rcExtent = GetRealOutputRect();
    dlg->m_pOwner = this;
    CRect view;
    GetWindowRect(&view);
    ShowPanel(dlg, IDD_2D_OUT_SET, CPoint(view.left + 24, view.top + 48));
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_SHOWDEVICEBAR, DeviceBarKind(), (LPARAM)bar);
}

void CCutGraphView::OnSize(UINT nType, int cx, int cy) { CSDIZoomView::OnSize(nType, cx, cy); }

void CCutGraphView::OnMouseMove(UINT nFlags, CPoint point) {
    const CDPoint p = m_DrawOutput.CPtoPP(point);
    // Without usable sheet lengths there is no page to show.
    if (GetSteps().Usable() && IsNeedMorePage()) {
        const int page = GetPageAt(p);
        WithMainFrame([page](auto& frame) { frame.ShowCurrPage(page); });
    }
    CSDIZoomView::OnMouseMove(nFlags, point);
}

LRESULT CCutGraphView::OnWMColorChange(WPARAM wParam, LPARAM) {
    bool redraw = false;
    m_OutPara.nColorIndex = CutColorChoice(m_OutPara.nColorIndex, (int)wParam, redraw);
    if (redraw)
        Invalidate();
    return 1;
}

LRESULT CCutGraphView::OnWMCutDataParaChange(WPARAM, LPARAM lParam) {
    // The colour is refreshed first because the output rectangle returned below depends on it. As
    // lParam points to the caller's rectangle, the message has to be sent, not posted.
    RefreshColorChoice();
    if (lParam)
        *reinterpret_cast<CDRect*>(lParam) = GetRealOutputRect();
    Invalidate();
    return 1;
}

void CCutGraphView::DrawHintLine(CDC* pDC, int direction, double position) {
    const CDRect out = GetRealOutputRect();
    const CDRect clip = Visible(GetClientPageRect(), out);
    const int rop = pDC->SetROP2(R2_XORPEN);
    CPen pen(PS_DOT, 1, XorColor(CUTVIEW_SPLIT_COLOR));
    CPen* old = pDC->SelectObject(&pen);
    // Direction 0 is a vertical line, placed by x; direction 1 is a horizontal one, placed by y.
    // Calling this twice with the same position and output rectangle removes the line again.
    if (direction == 0)
        m_DrawOutput.DrawLine(pDC, clip, CDPoint(position, out.top), CDPoint(position, out.bottom));
    else
        m_DrawOutput.DrawLine(pDC, clip, CDPoint(out.left, position), CDPoint(out.right, position));
    pDC->SelectObject(old);
    pDC->SetROP2(rop);
}

LRESULT CCutGraphView::OnHintLineDraw(WPARAM wParam, LPARAM lParam) {
    if (!m_OutPara.bCheck1280)
        return 0;
    // The casts to short keep the sign, since a drag can lie left of or above the client area: a
    // low word of 65531 means -5.
    const CPoint client((short)LOWORD(lParam), (short)HIWORD(lParam));
    CDPoint p = m_DrawOutput.CPtoPP(client);
    CClientDC dc(this);
    const int direction = wParam == CUTVIEW_RULER_VERT ? 0 : 1;
    DrawHintLine(&dc, direction, direction == 0 ? p.x : p.y);
    const CDPoint user = PPtoUP(p);
    WithMainFrame([&user](auto& frame) { frame.ShowCurrCoordinate(user.x, user.y); });
    SetCurrCoordinate(user);
    return 1;
}

LRESULT CCutGraphView::OnHintLineDown(WPARAM wParam, LPARAM lParam) {
    if (!m_OutPara.bCheck1280)
        return 0;
    const CPoint client((short)LOWORD(lParam), (short)HIWORD(lParam));
    const CDPoint p = m_DrawOutput.CPtoPP(client);
    // The vertical ruler yields vertical lines, so the x coordinate is stored under direction 0;
    // any other ruler kind stores y under direction 1.
    if (wParam == CUTVIEW_RULER_VERT)
        m_HintLines.AddNewHintLine(p.x, 0, 0);
    else
        m_HintLines.AddNewHintLine(p.y, 1, 0);
    ResetAllPageNumber();
    return 1;
}

int CCutGraphView::GetCursorPosition(CDPoint point, CDRect& rect, int& index) {
    int direction = 0, line = 0, locked = 0;
    // A locked line counts as no hit, so it cannot be picked up with the mouse.
    if (!m_HintLines.GetHintLinePos(point, direction, line, locked, GetSnapDist()) || locked)
        return 0;
    const double pos = m_HintLines.GetHintLinePos(line, direction);
    index = line;
    // Only the two sides that carry the line's position are set: top and bottom for a horizontal
    // line, left and right for a vertical one. The other two keep the caller's values.
    if (direction == 1) {
        rect.top = rect.bottom = pos;
        return CUTVIEW_HIT_HORZ;
    }
    rect.left = rect.right = pos;
    return CUTVIEW_HIT_VERT;
}

void CCutGraphView::ChangeHintLinePos(int direction, int index, double position) {
    const CDRect out = GetRealOutputRect();
    CClientDC dc(this);
    // The line is drawn over at its old position first, while the set still holds that position.
    if (m_hWnd)
        DrawHintLine(&dc, direction, m_HintLines.GetHintLinePos(index, direction));
    // Both edges count as inside. With an output from 0 to 500, a line dropped at 500 stays, while
    // one at 500.1 is removed, which is how a line is dragged away.
    const bool inside = direction == 1 ? position >= out.top && position <= out.bottom
                                       : position >= out.left && position <= out.right;
    if (inside) {
        m_HintLines.SetHintLinePos(position, index, direction);
        if (m_hWnd)
            DrawHintLine(&dc, direction, position);
    } else {
        m_HintLines.RemoveHintLine(index, direction);
    }
    ResetAllPageNumber();
}

void CCutGraphView::ApplyHintLines(int direction, const CArray<double, double>& positions, const CWordArray& flags) {
    const bool drawn = m_hWnd != nullptr;
    CClientDC dc(this);
    const CDRect clip = GetClientPageRect();
    if (drawn) {
        const int rop = dc.SetROP2(R2_XORPEN);
        // The old lines are drawn once more to erase them before the set changes; the new ones are
        // drawn afterwards with the same clip. XOR is set around each call because
        // DrawManuSplitLine relies on it.
        DrawManuSplitLine(&dc, clip);
        dc.SetROP2(rop);
    }
    m_HintLines.SetHintLinePos(positions, flags, direction);
    if (drawn) {
        const int rop = dc.SetROP2(R2_XORPEN);
        DrawManuSplitLine(&dc, clip);
        dc.SetROP2(rop);
    }
    ResetAllPageNumber();
}

LRESULT CCutGraphView::OnWMHintLinePosEdit(WPARAM wParam, LPARAM) {
    if (!IsNeedMorePage() && !m_OutPara.bCheck1280)
        return 0;
    // Ruler kind 1 edits the vertical lines (x positions), any other kind the horizontal ones.
    const int direction = wParam == CUTVIEW_RULER_HORZ ? 0 : 1;
    CDlgHintEdit dlg(this);
    // The dialog numbers directions the other way round: 1 for vertical lines, 0 for horizontal
    // ones.
    dlg.m_nDirection = direction == 0 ? 1 : 0;
    m_HintLines.GetHintLinePos(dlg.m_arrPos, dlg.m_arrFlag, direction);
    for (INT_PTR i = 0; i < dlg.m_arrPos.GetSize(); ++i) {
        // The conversion takes points, so the single value is put into both coordinates and only
        // the one for this direction is read back: 120 becomes (120, 120), of which a vertical
        // line uses x.
        CDPoint p(dlg.m_arrPos[i], dlg.m_arrPos[i]);
        const CDPoint u = PPtoUP(p);
        dlg.m_arrPos[i] = direction == 0 ? u.x : u.y;
    }
    // Sorting comes after the conversion because a user axis that runs against the page axis
    // reverses the order. The flags are passed along so that they stay with their lines.
    CHintLineSet::Sort(dlg.m_arrPos, dlg.m_arrFlag);
    // The dialog edits its own arrays, so cancelling leaves the hint lines as they were.
    if (dlg.DoModal() != IDOK)
        return 1;
    // The edited values are user coordinates and must be turned back into page coordinates, in
    // which the hint-line set keeps its positions.
    for (INT_PTR i = 0; i < dlg.m_arrPos.GetSize(); ++i) {
        CDPoint u(dlg.m_arrPos[i], dlg.m_arrPos[i]);
        const CDPoint p = UPtoPP(u);
        dlg.m_arrPos[i] = direction == 0 ? p.x : p.y;
    }
    ApplyHintLines(direction, dlg.m_arrPos, dlg.m_arrFlag);
    return 1;
}
