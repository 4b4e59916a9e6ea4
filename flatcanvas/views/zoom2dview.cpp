// The zoom view: scale, origin and margins, the view history, scrolling, wheel and zoom commands, the
// context menu, and its neutral answers to the operators and tools, which the design views override.
#include "zoom2dview.h"
#include "decimalword.h"
#include "defaultpage.h"
#include "intersect.h"
#include "opermainframe.h"
#include "operator.h"
#include "linearcoperator.h" // the line-arc styles
#include "rulerscrllframe.h"
#include "pointdist.h"
#include "sharedui.h"
#include "syspara.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

// Keeps one scale and one client origin in m_DrawOutput and turns commands, scrolling and the
// wheel into changes of them. The fitting and zooming methods work out a new pair and hand it to
// ApplyView, which stores it, renews the margins, records it in the history, reports it to the
// parent window and repaints. Scrolling and stepping through the history set the pair themselves
// and so record nothing. The current operator is fetched from the main window by message whenever
// it is needed; left button, right button, move and key input reaches it only while it is bound to
// this view.
IMPLEMENT_DYNCREATE(CZoom2DView, CView)

BEGIN_MESSAGE_MAP(CZoom2DView, CView)
ON_MESSAGE(WM_VIEWHSCROLL, &CZoom2DView::OnViewHScroll)
ON_MESSAGE(WM_VIEWVSCROLL, &CZoom2DView::OnViewVScroll)
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_MESSAGE(WM_VIEWZOOMRATIO, &CZoom2DView::OnViewZoomRatio)
ON_WM_CONTEXTMENU()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_RESHOWVIEW, &CZoom2DView::OnWMReShowView)
ON_MESSAGE(WM_CHANGESHOWSTATUS, &CZoom2DView::OnWMChangeShowStatus)
ON_MESSAGE(WM_GETSHOWSTATUS, &CZoom2DView::OnWMGetShowStatus)
ON_COMMAND_RANGE(ID_VIEW_ZOOMPAGE, ID_VIEW_ZOOMALL, &CZoom2DView::OnViewZoom)
ON_COMMAND_EX_RANGE(ID_LINEARC_FIRST, ID_LINEARC_LAST, &CZoom2DView::OnLineArcOper)
ON_UPDATE_COMMAND_UI_RANGE(ID_LINEARC_FIRST, ID_LINEARC_LAST, &CZoom2DView::OnUpdateLineArcOper)
ON_WM_LBUTTONDOWN()
ON_WM_MBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
// printing and the SDI zoom preview
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CZoom2DView::OnFilePrintPreview)
ON_MESSAGE(WM_RESTOREORIG, &CZoom2DView::OnRestoreOrig)
END_MESSAGE_MAP()

namespace {

// The page of a view without a document: A4 upright, in millimetres.
// One wheel notch (120) zooms by a tenth.
constexpr double kWheelStep = 1200.0;

// The handler of the message writes the operator through the pointer in lParam. Without a main
// window, or when nobody answers, the result stays null, so callers have to test it.
COperator* AskMainWindow(UINT message) {
    COperator* op = nullptr;
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd)
        main->SendMessage(message, 0, reinterpret_cast<LPARAM>(&op));
    return op;
}

// The lower limit is excluded and the upper one included. A scale that is not a number fails both
// comparisons and is refused.
bool ScaleAllowed(double scale) {
    return scale > VIEW_MIN_SCALE && scale <= VIEW_MAX_SCALE;
}

// The value of the line equation A x + B y = C at p.
double LineSide(CDPoint p, CDPoint a, CDPoint b) {
    double A = 0, B = 0, C = 0;
    GetLineEquation(a, b, A, B, C);
    // Zero on the line, with opposite signs on its two sides; SignedDistance multiplies two such
    // values to compare sides.
    return A * p.x + B * p.y - C;
}

// The distance from p to the line through a and b, negative when p and side lie on different sides of it.
double SignedDistance(CDPoint p, CDPoint a, CDPoint b, CDPoint side) {
    CDPoint foot;
    const double d = GetDistPtToInfineLine(p, a, b, foot);
    // Example: with a = (0,0), b = (0,1) and side = (1,0), the point (-3,0) lies across from side,
    // the product is negative and the result is -3. The tolerance lets a point on the line itself
    // count as positive.
    return LineSide(p, a, b) * LineSide(side, a, b) >= -GEOM_EPS ? d : -d;
}

// The unit vector along an axis; an axis shorter than the tolerance is taken as it is.
CDPoint AxisUnit(CDPoint from, CDPoint to) {
    CDPoint v = to - from;
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    // From (1,1) to (4,5) the vector is (3,4), its length 5 and the result (0.6,0.8). The test
    // keeps a zero length from being divided by.
    return length < GEOM_EPS ? v : v * (1.0 / length);
}

// The display block, or the documented defaults where it cannot be read.
tagDISPLAYSET ReadDisplaySet() {
    // Filled before the read because the result of ReadSystemPara is not looked at: whatever the
    // read leaves alone keeps these values.
    tagDISPLAYSET set{{0, 0, 0, 0}, DISPLAY_DEFAULT_KEY_MOVE, DISPLAY_DEFAULT_SNAP_DISTANCE, 0};
    CString path;
    GetSystemParaFileName(path);
    ReadSystemPara(path, SYSPARA_DISPLAY_BLOCK, &set);
    return set;
}

} // namespace

// The display block is read once, when the view is made. GetSnapDist and GetKeyMoveDist work from
// this copy.
CZoom2DView::CZoom2DView() : m_DisplaySet(ReadDisplaySet()) {
    m_DrawOutput.GetFlagBmp()->LoadBitmap("BMPSLCTLOCK");
}

// The menus go with their members, the history with its own.
CZoom2DView::~CZoom2DView() = default;

// A view made with an empty client area keeps the whole-page type, so that its first real size fits it.
void CZoom2DView::OnInitialUpdate() {
    // SetSplcScaleTypePara stores the type only when it succeeds, so on failure it is set by hand
    // here; OnSize then sees type 1 and fits the page.
    if (SetSplcScaleTypePara(1))
        CView::OnInitialUpdate();
    else
        m_nScaleType = 1;
}

// ---- scale and origin

int CZoom2DView::SetNewScale(double scale) {
    // Stores the scale only: margins, history, rulers and repainting are left to the caller. The
    // result is 1 for a real change and 0 for one within the tolerance.
    if (std::fabs(scale - GetScale()) <= GEOM_EPS)
        return 0;
    m_DrawOutput.SetShowScale(scale);
    return 1;
}

// Like SetNewScale, this changes the stored value and nothing else;
// ResetbyPageCenterToClientCenter shows the steps that follow it.
int CZoom2DView::SetNewClientOrg(CDPoint& origin) {
    if (origin == GetClientOrg())
        return 0;
    m_DrawOutput.SetClientOrg(origin);
    return 1;
}

// Half the client area in millimetres on the screen, not on the page: callers divide it by the
// scale to get page units. The integer halving drops the odd pixel.
CDSize CZoom2DView::HalfClientMM() {
    CRect client;
    GetClientRect(&client);
    return CDSize(m_DrawOutput.DPtoLP(client.Width() / 2), m_DrawOutput.DPtoLP(client.Height() / 2));
}

CDRect CZoom2DView::GetClientPageRect() {
    CRect client;
    GetClientRect(&client);
    return m_DrawOutput.CPtoPP(client);
}

// A negative origin means the page's zero lies inside the window, and the margin grows to that
// distance. An origin of -300 pixels gives 300, provided VIEW_MIN_MARGIN is not larger; an origin
// of 50 gives VIEW_MIN_MARGIN. The scale plays no part, so GetViewSizes and ScrollAxis can convert
// the margins and add them straight to page lengths.
void CZoom2DView::ResetMargins() {
    const auto margin = [this](double origin) {
        const int m = m_DrawOutput.LPtoDP(origin);
        return m <= -VIEW_MIN_MARGIN ? std::abs(m) : VIEW_MIN_MARGIN;
    };
    m_nHMargin = margin(GetClientOrg().x);
    m_nVMargin = margin(GetClientOrg().y);
}

// The order matters: ResetMargins reads the origin just stored, and SetScrollSizesAndPos reports
// sizes that are built from the new margins.
void CZoom2DView::ApplyView(double scale, CDPoint origin) {
    m_DrawOutput.SetShowScale(scale);
    m_DrawOutput.SetClientOrg(origin);
    ResetMargins();
    SetScrollSizesAndPos();
    Invalidate(TRUE);
}

// Type 1 fits the whole page, 3 its height and any other value its width. A result of 0 means that
// nothing was changed, the stored type included.
int CZoom2DView::SetSplcScaleTypePara(int type) {
    CRect client;
    GetClientRect(&client);
    if (client.Width() < 1 || client.Height() < 1)
        return 0;
    const CDRect page = GetPageOutRect();
    // A page of no extent has no scale that fits it.
    if (page.Width() < GEOM_EPS || page.Height() < GEOM_EPS)
        return 0;
    const double wr = std::fabs((m_DrawOutput.DPtoLP(client.Width()) - VIEW_FIT_BORDER) / page.Width());
    const double hr = std::fabs((m_DrawOutput.DPtoLP(client.Height()) - VIEW_FIT_BORDER) / page.Height());
    // With a width ratio of 1.5 and a height ratio of 0.8, types 1 and 3 give 0.8 and type 2 gives
    // 1.5. The smaller ratio is the one at which both directions fit.
    const double scale = type == 1 ? std::min(wr, hr) : type == 3 ? hr : wr;
    // A window as small as the border gives no scale; the fit has no upper limit.
    if (!(scale > VIEW_MIN_SCALE))
        return 0;
    const CDSize half = HalfClientMM();
    // The origin is the page position at the edge of the client area, so half the client, in page
    // units, is taken off the page's centre. For a page from 0 to 210, half a client of 100 mm and
    // a scale of 0.5 this is 105 - 200 = -95, which leaves 95 units free before the page.
    const CDPoint origin((page.left + page.right) * 0.5 - half.cx / scale,
                         (page.top + page.bottom) * 0.5 - half.cy / scale);
    // Stored only once all tests are passed. While it is 1 to 3, OnSize repeats the fit at each
    // new size; ResetbyMaxRect and ResetbyPointFix set it to 0 to end that.
    m_nScaleType = type;
    ApplyView(scale, origin);
    return 1;
}

// Zooms until rect fills the window and sits in its middle. A rect with no width or height, or a
// scale outside the limits, gives 0 and leaves the view as it was.
int CZoom2DView::ResetbyMaxRect(CDRect& rect) {
    const CDRect visible = GetClientPageRect();
    if (std::fabs(rect.Width()) < GEOM_EPS || std::fabs(rect.Height()) < GEOM_EPS)
        return 0;
    // The factor applies to the present scale. If 200 x 100 units are visible and rect is 50 x 50,
    // the ratios are 4 and 2, and 2 is taken so that the height still fits.
    const double f = std::min(visible.Width() / rect.Width(), visible.Height() / rect.Height());
    const double scale = GetScale() * f;
    if (!ScaleAllowed(scale))
        return 0;
    const CDSize half = HalfClientMM();
    m_nScaleType = 0;
    ApplyView(scale, CDPoint((rect.left + rect.right) * 0.5 - half.cx / scale,
                             (rect.top + rect.bottom) * 0.5 - half.cy / scale));
    return 1;
}

// Changes the scale while the given page point stays at the same pixel, as the wheel needs for the
// point under the cursor. A scale outside the limits gives 0 and no change.
int CZoom2DView::ResetbyPointFix(CDPoint point, double scale) {
    if (!ScaleAllowed(scale))
        return 0;
    // The pixel has to be taken before ApplyView, while the old scale and origin still hold. For x
    // = 100 shown 50 mm from the left edge and a new scale of 2, the origin becomes 100 - 25 = 75,
    // and the point is again 50 mm from the edge.
    const CPoint c = m_DrawOutput.PPtoCP(point);
    CDPoint origin(point.x - m_DrawOutput.DPtoLP(c.x) / scale, 0);
    if (m_DrawOutput.GetYAxisDrct()) {
        origin.y = point.y - m_DrawOutput.DPtoLP(c.y) / scale;
    } else {
        // With the Y direction up the origin belongs to the bottom edge, so the distance is
        // measured from there and not from the top.
        CRect client;
        GetClientRect(&client);
        origin.y = point.y - m_DrawOutput.DPtoLP(client.Height() - c.y) / scale;
    }
    m_nScaleType = 0;
    ApplyView(scale, origin);
    return 1;
}

// Moves without zooming and leaves m_nScaleType alone, so a fitted view is fitted again at its
// next change of size.
int CZoom2DView::ResetbyPointToCenter(CDPoint point) {
    const CDSize half = HalfClientMM();
    const double scale = GetScale();
    ApplyView(scale, CDPoint(point.x - half.cx / scale, point.y - half.cy / scale));
    return 1;
}

int CZoom2DView::ResetbyPageCenterToClientCenter() {
    const CDRect page = GetPageOutRect();
    const CDSize half = HalfClientMM();
    const double scale = GetScale();
    CDPoint origin(page.Width() * 0.5 - half.cx / scale, page.Height() * 0.5 - half.cy / scale);
    // Margins, history and reports are renewed even if the origin stays the same. There is no
    // repaint here; the result tells the caller whether the origin moved.
    const int changed = SetNewClientOrg(origin);
    ResetMargins();
    SetScrollSizesAndPos();
    return changed;
}

// The page with a margin on both sides, in page units. ScrollAxis uses the same sum as its scroll
// length, so the two have to change together.
CDSize CZoom2DView::GetViewSizes() {
    const CDRect page = GetPageOutRect();
    return CDSize(page.Width() + m_DrawOutput.DPtoLP(2 * m_nHMargin),
                  page.Height() + m_DrawOutput.DPtoLP(2 * m_nVMargin));
}

// ---- user coordinates

CDPoint CZoom2DView::PPtoUP(CDPoint& point) {
    tagUSER2DCORSYSTEM system;
    GetCurrCoordinate(system);
    // User x is the distance from the Y axis line, positive on the side of the X axis point, and
    // user y the reverse. With origin (10,20) and axis points (11,20) and (10,21), the page point
    // (13,25) becomes (3,5).
    return CDPoint(SignedDistance(point, system.origin, system.yAxis, system.xAxis),
                   SignedDistance(point, system.origin, system.xAxis, system.yAxis));
}

CDPoint CZoom2DView::UPtoPP(CDPoint& point) {
    tagUSER2DCORSYSTEM system;
    GetCurrCoordinate(system);
    // Goes along the unit axes, so the distance of the axis points from the origin does not scale
    // the result: (3,5) in the example of PPtoUP gives (13,25) again. The two undo each other for
    // axes at right angles.
    return system.origin + AxisUnit(system.origin, system.xAxis) * point.x +
           AxisUnit(system.origin, system.yAxis) * point.y;
}

CDPoint CZoom2DView::GetUserCorCenter() {
    tagUSER2DCORSYSTEM system;
    GetCurrCoordinate(system);
    return system.origin;
}

// Only stores the point. OnMouseMove takes the old mark off before this call and draws the new one
// after it.
void CZoom2DView::ResetCursorPoint(CDPoint& point) {
    m_CursorPt = point;
}

// ---- reports to the parent and the history

tagSCROLLSIZEPOS CZoom2DView::GetScrollSizePos() {
    CRect client;
    GetClientRect(&client);
    return tagSCROLLSIZEPOS{GetViewSizes(), m_DrawOutput.CPtoPP(client), m_DrawOutput.GetYAxisDrct()};
}

tagRULERPARA CZoom2DView::GetRulerPara() {
    CRect window;
    // The corner of the window and not of the client area: with a border it lies at negative
    // client coordinates, and the ruler data start from there.
    GetWindowRect(&window);
    ScreenToClient(&window);
    CDPoint corner = m_DrawOutput.CPtoPP(CPoint(window.left, window.top));
    return tagRULERPARA{GetScale(), PPtoUP(corner), GetUserCorType()};
}

// The parent gets a pointer to a local structure. SendMessage returns only after the message is
// handled, so the pointer holds during the handling and must not be kept.
void CZoom2DView::SendScrollSizePos() {
    tagSCROLLSIZEPOS info = GetScrollSizePos();
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_SETSCROLLSIZEPOS, 0, reinterpret_cast<LPARAM>(&info));
}

// This is the place where a view state enters the history. Code that goes back or forth in the
// history must use the two reports below without it, or each step would become a new entry.
void CZoom2DView::SetScrollSizesAndPos() {
    m_UndoViewSize.AddANewViewSize(GetScale(), GetClientOrg());
    SendScrollSizePos();
    ResetRulerBar();
}

void CZoom2DView::ResetRulerBar() {
    tagRULERPARA ruler = GetRulerPara();
    CWnd* parent = GetParent();
    if (!parent)
        return;
    parent->SendMessage(WM_SETRULERPARA, reinterpret_cast<WPARAM>(&ruler), 0);
    // Adding 0.5 before truncating rounds to the nearest percent: a scale of 0.756 gives 76.1 and
    // is reported as 76.
    parent->SendMessage(WM_ZOOMRATIOCHANGE,
                        (WPARAM)WholeWithin<int>(GetScale() * 100 + 0.5, WHOLE_TRUNCATE, 0), 0);
}

// DoUndo and DoRedo write the state into scale and origin by reference. It is stored directly
// because ApplyView would record it again.
void CZoom2DView::StepHistory(bool back) {
    if (back ? !m_UndoViewSize.CanUndo() : !m_UndoViewSize.CanRedo())
        return;
    double scale = GetScale();
    CDPoint origin = GetClientOrg();
    if (back)
        m_UndoViewSize.DoUndo(scale, origin);
    else
        m_UndoViewSize.DoRedo(scale, origin);
    m_DrawOutput.SetShowScale(scale);
    m_DrawOutput.SetClientOrg(origin);
    SendScrollSizePos();
    ResetRulerBar();
    Invalidate(TRUE);
}

void CZoom2DView::OnViewPrevStatus() {
    StepHistory(true);
}

void CZoom2DView::OnViewNextStatus() {
    StepHistory(false);
}

// ---- messages

// Scrolls one axis to where the scroll bar's position puts the page; a short way is gone in whole pixels
// so that the picture moves without blurring its pixel grid. With the Y direction up the vertical
// position counts from the bottom.
LRESULT CZoom2DView::ScrollAxis(bool vertical, WPARAM position, LPARAM range) {
    // The position is a share of range, whatever units the bar uses. The test below also keeps the
    // later division from meeting a zero.
    const long pos = (long)position, count = (long)range;
    if (count <= 0)
        return 0;
    const CDRect page = GetPageOutRect();
    const double margin = m_DrawOutput.DPtoLP(vertical ? m_nVMargin : m_nHMargin);
    const double total = (vertical ? page.Height() : page.Width()) + 2 * margin;
    const double along = vertical && !m_DrawOutput.GetYAxisDrct() ? (double)(count - pos) : (double)pos;
    // For a page 300 high, margins of 20 and position 25 of 100, the total is 340 and the target
    // 340 * 0.25 - 20 = 65. With the Y direction up the share is 75 of 100 and the target 235.
    const double target = total * along / (double)count - margin;
    CRect client;
    GetClientRect(&client);
    CDPoint origin = GetClientOrg();
    double& at = vertical ? origin.y : origin.x;
    // A move longer than the visible extent jumps right to the target. A shorter one is turned
    // into pixels and back, so the origin may miss the target by a fraction of a pixel.
    if (std::fabs(target - at) > m_DrawOutput.CPtoPP(vertical ? client.Height() : client.Width()))
        at = target;
    else
        at -= m_DrawOutput.CPtoPP(m_DrawOutput.PPtoCP(at - target));
    // The margins stay untouched: new ones would change the total and with it the meaning of the
    // bar's position during the scroll.
    m_DrawOutput.SetClientOrg(origin);
    Invalidate(TRUE);
    // Paints at once instead of waiting for the queue, so the page follows a thumb being dragged.
    UpdateWindow();
    ResetRulerBar();
    return 1;
}

LRESULT CZoom2DView::OnViewHScroll(WPARAM position, LPARAM range) {
    return ScrollAxis(false, position, range);
}

LRESULT CZoom2DView::OnViewVScroll(WPARAM position, LPARAM range) {
    return ScrollAxis(true, position, range);
}

BOOL CZoom2DView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    // Unlike the button and move messages, the wheel message brings screen coordinates.
    ScreenToClient(&pt);
    const CDPoint point = m_DrawOutput.CPtoPP(pt);
    COperator* op = GetFrameOperator();
    // While the ID_VIEW_ZOOMMOVE operator is current the wheel belongs to it, and the view does
    // not zoom.
    if (op && op->GetOperator() == ID_VIEW_ZOOMMOVE) {
        op->OnMouseWheel(this, nFlags, zDelta, point);
        return 0;
    }
    const double k = zDelta / kWheelStep;
    // One notch up multiplies the scale by 1.1 and one notch down divides it by 1.1, so equal
    // turns cancel out. At a limit ResetbyPointFix refuses and the view stays.
    ResetbyPointFix(point, zDelta >= 0 ? GetScale() * (1 + k) : GetScale() / (1 - k));
    return 0;
}

BOOL CZoom2DView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // Over borders and scroll bars the base class picks the cursor, such as the sizing arrows.
    if (nHitTest != HTCLIENT)
        return CView::OnSetCursor(pWnd, nHitTest, message);
    CPoint pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    CDPoint point = m_DrawOutput.CPtoPP(pt);
    // The default GetCursorType also binds the current operator to this view, so this is more than
    // a query.
    HCURSOR cursor = GetCursorType(point);
    ::SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_CROSS));
    return TRUE;
}

void CZoom2DView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    // A minimized window reports a size of zero; keeping the old height and scale lets the view
    // come back unchanged.
    if (cx == 0 || cy == 0)
        return;
    // Must come before the fit, whose reports convert client points through m_DrawOutput.
    m_DrawOutput.SetWndHeight(cy);
    if (m_nScaleType >= 1 && m_nScaleType <= 3)
        SetSplcScaleTypePara(m_nScaleType);
}

LRESULT CZoom2DView::OnNcHitTest(CPoint point) {
    const LRESULT hit = CView::OnNcHitTest(point);
    if (hit != HTCLIENT && m_bCursorMark) {
        CClientDC dc(this);
        DrawCursorPoint(&dc);
        m_bCursorMark = 0;
    }
    return hit;
}

LRESULT CZoom2DView::OnViewZoomRatio(WPARAM percent, LPARAM) {
    CRect client;
    GetClientRect(&client);
    const CDPoint centre = m_DrawOutput.CPtoPP(CPoint(client.Width() / 2, client.Height() / 2));
    // A percent of 150 becomes a scale of 1.5 around the middle of the window. A value outside the
    // limits changes nothing, though the answer is still 1.
    ResetbyPointFix(centre, (int)percent * 0.01);
    return 1;
}

void CZoom2DView::OnContextMenu(CWnd*, CPoint point) {
    CMenu* menu = &m_ContextMenu2;
    int index = 1;
    // The operator chooses both the menu and the submenu, and a negative index means no menu at
    // all. Without an operator it is submenu 1 of m_ContextMenu2.
    if (COperator* op = GetFrameOperator()) {
        int useSecond = 0;
        index = op->GetContextSubMenuIndex(useSecond);
        if (index < 0)
            return;
        if (!useSecond)
            menu = &m_ContextMenu;
    }
    // OnCreate loads only m_ContextMenu, so m_ContextMenu2 may have no handle at this point.
    if (!menu->m_hMenu)
        return;
    // The main window owns the popup, so the chosen command arrives there and takes the frame's
    // command routing.
    if (CMenu* sub = menu->GetSubMenu(index))
        sub->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
}

int CZoom2DView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_ContextMenu.LoadMenu(IDR_ZOOMVIEW_MENU);
    return 0;
}

void CZoom2DView::OnDestroy() {
    CView::OnDestroy();
    m_ContextMenu.DestroyMenu();
}

LRESULT CZoom2DView::OnWMReShowView(WPARAM, LPARAM) {
    Invalidate(TRUE);
    return 1;
}

LRESULT CZoom2DView::OnWMChangeShowStatus(WPARAM bits, LPARAM) {
    // Each set bit flips the same bit of the status: 0101 with bits 0011 becomes 0110, and sending
    // the same bits again restores it.
    m_nShowStatus ^= (uint32_t)bits;
    Invalidate(TRUE);
    return 1;
}

LRESULT CZoom2DView::OnWMGetShowStatus(WPARAM status, LPARAM) {
    // The caller passes the address of an int in wParam, and a null address is ignored.
    if (status)
        *reinterpret_cast<int*>(status) = (int)m_nShowStatus;
    return 1;
}

void CZoom2DView::OnViewZoom(UINT nID) {
    // The command may reach a view that is not the active one and is then passed on. If the active
    // view is a zoom view too, it finds itself active and does the work.
    CView* active = MorGetActiveView();
    if (active && active != this) {
        active->SendMessage(WM_COMMAND, nID, 0);
        return;
    }
    CDRect rect;
    switch (nID) {
    case ID_VIEW_ZOOMPAGE:
        SetSplcScaleTypePara(1);
        // This view is left out of the update because ApplyView has already invalidated it.
        if (CDocument* doc = GetDocument())
            doc->UpdateAllViews(this);
        break;
    case ID_VIEW_ZOOMACTIVE:
        // The rectangle is used only for an answer of exactly 1. The defaults in this class answer
        // 0, so the command does nothing until a derived view supplies a rectangle.
        if (GetActiveRect(rect) == 1)
            ResetbyMaxRect(rect);
        break;
    case ID_VIEW_ZOOMSELECT:
        if (GetSlctRect(rect) == 1)
            ResetbyMaxRect(rect);
        break;
    case ID_VIEW_ZOOMALL:
        if (GetAllRect(rect) == 1)
            ResetbyMaxRect(rect);
        break;
    case ID_VIEW_ZOOMPREV:
        OnViewPrevStatus();
        break;
    default:
        break;
    }
}

namespace {
bool IsLineArcOperator(COperator* op) {
    if (!op)
        return false;
    CString name;
    // The tool is recognised by its name first; the callers still cast, and go on only if the
    // object really is a CLineArcOperator.
    op->GetOperName(name);
    return name == LINEARC_OPERATOR_NAME;
}
} // namespace

// The line-arc styles belong to the line-arc tool; without it current the command routes on.
BOOL CZoom2DView::OnLineArcOper(UINT nID) {
    COperator* op = GetFrameOperator();
    if (!IsLineArcOperator(op))
        return FALSE;
    // The style is the command's offset from the first ID. The operator is ended only if
    // SetDrawStyle returns nonzero; the command counts as handled in either case.
    if (auto* lineArc = dynamic_cast<CLineArcOperator*>(op))
        if (lineArc->SetDrawStyle((int)nID - ID_LINEARC_FIRST))
            lineArc->EndOperator(1);
    return TRUE;
}

void CZoom2DView::OnUpdateLineArcOper(CCmdUI* pCmdUI) {
    COperator* op = GetFrameOperator();
    auto* lineArc = IsLineArcOperator(op) ? dynamic_cast<CLineArcOperator*>(op) : nullptr;
    if (!lineArc) {
        pCmdUI->SetCheck(0);
        return;
    }
    // Offsets up to 4 are the drawing styles, of which the current one is checked. The close and
    // open items read the same flag, so one of them is checked and the other is not.
    const int code = (int)pCmdUI->m_nID - ID_LINEARC_FIRST;
    if (code <= 4)
        pCmdUI->SetCheck(lineArc->GetDrawStyle() == code);
    else if (code == LINEARC_CLOSE)
        pCmdUI->SetCheck(lineArc->GetCloseFlag() != 0);
    else if (code == LINEARC_OPEN)
        pCmdUI->SetCheck(lineArc->GetCloseFlag() == 0);
    else
        pCmdUI->SetCheck(0);
}

// ---- painting

void CZoom2DView::OnDraw(CDC* pDC) {
    // Printed output holds the drawing alone, without axes, page frame, grid, guides or operator
    // graphics.
    if (pDC->IsPrinting()) {
        DrawAll(pDC);
        return;
    }
    DrawCoordinate(pDC);
    DrawFramePage(pDC);
    DrawGrid(pDC);
    DrawGuide(pDC);
    DrawAll(pDC);
    if (m_bCursorMark)
        DrawCursorPoint(pDC);
    // The operators' rubber bands go over everything else, each only on the view it is bound to.
    COperator* normal = GetFrameNormalOperator();
    // The current operator can be the normal one itself; the comparison below keeps it from being
    // drawn twice in one paint.
    COperator* current = GetFrameOperator();
    auto boundHere = [this](COperator* op) { return op && op->GetView() && op->GetView()->m_hWnd == m_hWnd; };
    if (current && current != normal && boundHere(current))
        current->OnDraw(pDC);
    if (boundHere(normal))
        normal->OnDraw(pDC);
}

namespace {
// The axis scaled to the length; an axis of (almost) no length is only multiplied.
CDPoint AxisOfLength(CDPoint axis, double length) {
    // The axis (3,4) with length 10 becomes (6,8).
    const double size = std::hypot(axis.x, axis.y);
    if (size < 0.00001)
        return CDPoint(axis.x * length, axis.y * length);
    return CDPoint(axis.x * length / size, axis.y * length / size);
}

CPoint Rotated(CPoint v, double degrees) {
    // The result is rounded to whole pixels: (40,0) turned by 30 degrees is (34.64,20) and comes
    // out as (35,20).
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return CPoint(WholeWithin<int>(v.x * c - v.y * s, WHOLE_ROUND, 0),
                  WholeWithin<int>(v.x * s + v.y * c, WHOLE_ROUND, 0));
}

void Segment(CDC* dc, int x0, int y0, int x1, int y1) {
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}
} // namespace

void CZoom2DView::DrawCoordinate(CDC* pDC) {
    tagUSER2DCORSYSTEM sys;
    GetCurrCoordinate(sys);
    // 40 pixels in page units, so the symbol keeps its size on the screen at every scale.
    const double length = m_DrawOutput.CPtoPP(40);
    const CDPoint ax = AxisOfLength(CDPoint(sys.xAxis.x - sys.origin.x, sys.xAxis.y - sys.origin.y), length);
    const CDPoint ay = AxisOfLength(CDPoint(sys.yAxis.x - sys.origin.x, sys.yAxis.y - sys.origin.y), length);
    // Keep the symbol inside the client area, 10 pixels from the left and the bottom edge.
    const double sx = std::min({0.0, ax.x, ay.x});
    // sx and sy are how far the symbol reaches left of and below its origin; taking them off the
    // anchor moves the origin inward. For axes turned to (0,40) and (-40,0), sx is -40 and the
    // origin lies 40 to the right of the anchor. Below means the larger y when Y points down and
    // the smaller when it points up.
    const double sy = m_DrawOutput.GetYAxisDrct() ? std::max({0.0, ax.y, ay.y}) : std::min({0.0, ax.y, ay.y});
    CRect client;
    GetClientRect(&client);
    const CDPoint anchor = m_DrawOutput.CPtoPP(CPoint(client.left + 10, client.bottom - 10));
    const CDPoint origin(anchor.x - sx, anchor.y - sy);

    CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    const int oldBk = pDC->SetBkMode(TRANSPARENT);
    const CPoint o = m_DrawOutput.PPtoCP(origin);
    for (int axis = 0; axis < 2; ++axis) {
        const CDPoint a = axis == 0 ? ax : ay;
        const CPoint tip = m_DrawOutput.PPtoCP(CDPoint(origin.x + a.x, origin.y + a.y));
        Segment(pDC, o.x, o.y, tip.x, tip.y);
        const CPoint v(tip.x - o.x, tip.y - o.y);
        // The arrowhead is the shaft turned 30 degrees each way, a quarter as long and laid back
        // from the tip. For a shaft from (10,100) to (50,100) the strokes end at (42,95) and
        // (42,105).
        for (double turn : {30.0, -30.0}) {
            const CPoint r = Rotated(v, turn);
            Segment(pDC, tip.x, tip.y, tip.x - r.x / 4, tip.y - r.y / 4);
        }
        const int tx = tip.x, ty = tip.y;
        // The letters X and Y are drawn as plain strokes to the right of the tip, so no font or
        // text setting is involved.
        if (axis == 0) {
            Segment(pDC, tx + 4, ty - 4, tx + 12, ty + 4);
            Segment(pDC, tx + 12, ty - 4, tx + 4, ty + 4);
        } else {
            pDC->MoveTo(tx + 4, ty);
            pDC->LineTo(tx + 8, ty + 4);
            pDC->LineTo(tx + 8, ty + 10);
            Segment(pDC, tx + 8, ty + 4, tx + 12, ty);
        }
    }
    pDC->SetBkMode(oldBk);
    pDC->SetROP2(oldRop);
    // The old pen has to be back in the context before the local pen is destroyed at the end of
    // the method.
    pDC->SelectObject(oldPen);
}

void CZoom2DView::DrawFramePage(CDC* pDC) {
    // A pen of width 0 is one pixel wide under any mapping.
    CPen pen(PS_SOLID, 0, RGB(255, 255, 255));
    CPen* oldPen = pDC->SelectObject(&pen);
    m_DrawOutput.DrawRectangle(pDC, GetClientPageRect(), GetPageOutRect());
    pDC->SelectObject(oldPen);
}

// ---- the neutral answers

void CZoom2DView::DrawAll(CDC*) {}
void CZoom2DView::DrawGrid(CDC*) {}
void CZoom2DView::DrawGuide(CDC*) {}
COLORREF CZoom2DView::GetNeutralColor() {
    // In a COLORREF the low byte is red, so this is pure red.
    return 255;
}
COLORREF CZoom2DView::GetBkGroundColor() {
    return 0;
}
int CZoom2DView::GetSlctRect(CDRect&) {
    return 0;
}

COLORREF* CZoom2DView::GetDesignPalette(int& count) {
    count = 0;
    return nullptr;
}

CDRect CZoom2DView::GetPageOutRect() {
    return CDRect(0, 0, DEFAULT_PAGE_WIDTH, DEFAULT_PAGE_HEIGHT);
}
void CZoom2DView::DrawCursorPoint(CDC*) {}
int CZoom2DView::GetUserCorType() {
    return 0;
}

void CZoom2DView::GetCurrCoordinate(tagUSER2DCORSYSTEM& system) {
    // The axes are given as points and not as directions. With these values user coordinates equal
    // page coordinates.
    system.origin = CDPoint(0, 0);
    system.xAxis = CDPoint(1, 0);
    system.yAxis = CDPoint(0, 1);
}

int CZoom2DView::GetActiveRect(CDRect&) {
    return 0;
}
int CZoom2DView::GetAllRect(CDRect&) {
    return 0;
}
COperator* CZoom2DView::GetFrameOperator() {
    return AskMainWindow(WM_GETOPERATOR);
}
COperator* CZoom2DView::GetFrameNormalOperator() {
    return AskMainWindow(WM_GETNORMALOPERATOR);
}
int CZoom2DView::SaveCurrDownPt(CDPoint&) {
    return 0;
}

HCURSOR CZoom2DView::GetCursorType(CDPoint& point) {
    COperator* op = GetFrameOperator();
    if (!op)
        return nullptr;
    // Merely moving the pointer over the client area binds the operator here, before it is asked
    // for a cursor. The mouse handlers below depend on that binding.
    op->SetView(this);
    return op->GetCursorHandle(point);
}

void CZoom2DView::SelectEle(int, CDPoint, CDPoint) {}
void CZoom2DView::StretchAll(CDPoint&, double, double) {}
void CZoom2DView::StretchKey(int, CDPoint&, double, double) {}
void CZoom2DView::MoveAll(CDPoint&) {}
void CZoom2DView::MoveAllCopy(CDPoint&) {}
void CZoom2DView::MoveKey(int, CDPoint&) {}
int CZoom2DView::GetCursorPosition(CDPoint, CDRect&, int&) {
    return 0;
}
int CZoom2DView::GetDocSlctRect(CArray<CDRect, CDRect>&) {
    return 0;
}
void CZoom2DView::ChangeHintLinePos(int, int, double) {}
void CZoom2DView::CutSelByLine(CDPoint, CDPoint) {}
void CZoom2DView::CutSelByRect(CDPoint, CDPoint, double) {}
void CZoom2DView::CutSelByEllipse(CDPoint, double, double, double) {}
void CZoom2DView::SplitSlctEle(CRingArray&) {}
void CZoom2DView::DupliEleByCircle(CDPoint&, CDPoint&, int, int) {}
int CZoom2DView::GetCurrPage() {
    return 0;
}
double CZoom2DView::GetSnapDist() {
    // Pixels turned into page units, so the snapping range stays the same on the screen and covers
    // less of the page as the view is enlarged.
    return m_DrawOutput.CPtoPP(m_DisplaySet.nSnapDistance);
}
double CZoom2DView::GetKeyMoveDist() {
    return DecimalValue(m_DisplaySet.fLength); // the distance typed
}
int CZoom2DView::GetNearEleGraph(CDPoint&, CRingArray&) {
    return 0;
}
void CZoom2DView::GetNearEleGraph(int, CRingArray&) {}
int CZoom2DView::GetNearPathID(CDPoint&, CRingArray&, int&, CDPoint&) {
    return -1;
}
int CZoom2DView::GetRectSlctPoints(int, CDRect&, CArray<CDPoint, CDPoint>&) {
    return -1;
}
int CZoom2DView::ChangeEletoNewGraph(int, CRingArray&, bool) {
    return 1;
}
void CZoom2DView::TransEle2D(int, CMatric&) {}
void CZoom2DView::SetEleAttr(int, int) {}
void CZoom2DView::ClearEleAttr(int, int) {}
void CZoom2DView::DrawSingleEle(CDC*, CDRect, int) {}
int CZoom2DView::GetNearGuidePos(CDPoint&) {
    return 0;
}
int CZoom2DView::GetSubMenuIndex(int) {
    return -1;
}
void CZoom2DView::AppendNewGraphEle(CRingArray&, int, int) {}
void CZoom2DView::SetNewElePos(CDRect, int, LONG_PTR) {}
CDPoint CZoom2DView::GetSnapPoint(CDPoint point) {
    // The point comes back unchanged, so without an override OnMouseMove finds no snap and draws
    // no mark.
    return point;
}
int CZoom2DView::GetActiveEleID(CDRect&) {
    return -1;
}
double CZoom2DView::GetSystemParas(int) {
    return 0.0;
}

// ---- mouse and key dispatch

namespace {

COperMainFrame* MainOperFrame() {
    // Null when the main window is missing or of another class, so callers test it before use.
    return DYNAMIC_DOWNCAST(COperMainFrame, AfxGetMainWnd());
}

LRESULT SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* main = AfxGetMainWnd();
    return main && main->m_hWnd ? main->SendMessage(message, wParam, lParam) : 0;
}

} // namespace

void CZoom2DView::OnLButtonDown(UINT nFlags, CPoint point) {
    if (CWnd::GetFocus() != this)
        SetFocus();
    CDPoint p = GetSnapPoint(m_DrawOutput.CPtoPP(point));
    // An answer of 1 means the view has used up the click: neither the operator nor the base class
    // sees it.
    if (SaveCurrDownPt(p) == 1)
        return;
    COperator* op = GetFrameOperator();
    // The main window is told what lies under the point, as a code and an element ID, and can put
    // a temporary operator in place. The operator is then fetched again because the earlier
    // pointer may no longer be the current one.
    if (op && op->NeedResetCurrOper()) {
        CDRect rect;
        int id = -1;
        const int code = GetCursorPosition(p, rect, id);
        SendToMain(WM_CREATETEMPOPER, (WPARAM)code, (LPARAM)id);
        op = GetFrameOperator();
    }
    if (op) {
        if (op->GetView() == nullptr)
            op->SetView(this);
        else if (op->GetView() != this && op->CanbeChangeView())
            op->SetView(this); // ends it in the other view first
        // An operator that stays bound to another view, because it does not allow the change, gets
        // no click from here.
        if (op->GetView() == this)
            op->OnLButtonDown(this, nFlags, p);
    }
    CView::OnLButtonDown(nFlags, point);
}

void CZoom2DView::OnMButtonDown(UINT nFlags, CPoint point) {
    const CDPoint p = m_DrawOutput.CPtoPP(point);
    COperator* op = GetFrameOperator();
    // The middle button works as a switch: it stops a running ID_VIEW_ZOOMMOVE operator and
    // otherwise starts one through the main window's command.
    if (op && op->GetOperator() == ID_VIEW_ZOOMMOVE) {
        if (COperMainFrame* frame = MainOperFrame())
            frame->StopCurrZoomOperator();
        return;
    }
    SendToMain(WM_COMMAND, ID_VIEW_ZOOMMOVE, 0);
    // The command may have installed a different operator, so the pointer from before it must not
    // be used.
    op = GetFrameOperator();
    if (!op)
        return;
    if (op->GetView() == nullptr)
        op->SetView(this);
    op->OnMButtonDown(this, nFlags, p);
}

void CZoom2DView::OnLButtonUp(UINT nFlags, CPoint point) {
    const CDPoint p = GetSnapPoint(m_DrawOutput.CPtoPP(point));
    COperator* op = GetFrameOperator();
    if (op && op->GetView() == this)
        op->OnLButtonUp(this, nFlags, p);
    // Fetched again because handling the button may have replaced the operator. If the present one
    // wants to stop, the frame stops it first and the main window is told afterwards.
    op = GetFrameOperator();
    if (op && op->NeedStopCurrOper()) {
        if (COperMainFrame* frame = MainOperFrame())
            frame->StopCurrNormalOperator();
        SendToMain(WM_NORMALOPERSTOPPED, 0, 0);
    }
    CView::OnLButtonUp(nFlags, point);
}

void CZoom2DView::OnMouseMove(UINT nFlags, CPoint point) {
    CDPoint p = m_DrawOutput.CPtoPP(point);
    const CDPoint s = GetSnapPoint(p);
    const bool snapped = s != p;
    p = s;
    if (m_bCursorMark || snapped) {
        CClientDC dc(this);
        const int oldRop = dc.SetROP2(R2_XORPEN);
        // Under exclusive-or, drawing the mark a second time removes it. The old mark must
        // therefore go before ResetCursorPoint replaces its position, and m_bCursorMark has to
        // tell exactly whether one is on the screen.
        if (m_bCursorMark) {
            DrawCursorPoint(&dc);
            m_bCursorMark = 0;
        }
        if (snapped) {
            ResetCursorPoint(p);
            DrawCursorPoint(&dc);
            m_bCursorMark = 1;
        }
        dc.SetROP2(oldRop);
    }
    COperator* op = GetFrameOperator();
    if (op && op->GetView() == this)
        op->OnMouseMove(this, nFlags, p);

    CDPoint user = PPtoUP(p);
    // The receivers get the address of a local point, which is valid only while the message is
    // being handled. The coordinates are those of the snapped point.
    SendToMain(WM_SETCOORDINATE, reinterpret_cast<WPARAM>(&user), 0);
    if (auto* frame = DYNAMIC_DOWNCAST(CRulerScrllFrame, GetParent()))
        frame->SetCurrCoordinate(user.x, user.y);
    // This class has no map entry for the message, so sending it to itself takes effect only where
    // a derived view handles it.
    SendMessage(WM_SETCOORDINATE, reinterpret_cast<WPARAM>(&user), 0);
    CView::OnMouseMove(nFlags, point);
}

void CZoom2DView::OnRButtonUp(UINT nFlags, CPoint point) {
    const CDPoint p = GetSnapPoint(m_DrawOutput.CPtoPP(point));
    COperator* op = GetFrameOperator();
    if (op && op->GetView() == this)
        op->OnRButtonUp(this, nFlags, p);
    CView::OnRButtonUp(nFlags, point);
}

void CZoom2DView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    COperator* op = GetFrameOperator();
    if (op && op->GetView() == this)
        op->OnKeyDown(this, nChar, nFlags);
    CView::OnKeyDown(nChar, nRepCnt, nFlags);
}

int ZoomOperAppendMenu(CMenu* pMenu) {
    if (!pMenu)
        return 1;
    pMenu->AppendMenu(MF_SEPARATOR);
    // The loaded menu is temporary and is destroyed below, so its items are copied by text and ID
    // and do not depend on it. The result is 1 on every path, even if nothing could be loaded.
    CMenu loaded;
    if (!loaded.LoadMenu(IDR_ZOOMOPER_MENU))
        return 1;
    if (CMenu* popup = loaded.GetSubMenu(0)) {
        const int count = (int)popup->GetMenuItemCount();
        for (int i = 0; i < count; ++i) {
            CString text;
            popup->GetMenuString((UINT)i, text, MF_BYPOSITION);
            pMenu->AppendMenu(MF_STRING, popup->GetMenuItemID(i), text);
        }
    }
    loaded.DestroyMenu();
    return 1;
}

int ZoomOperCommand(UINT nID) {
    CString text;
    text.Format("%d", nID);
    AfxMessageBox(text);
    return 1;
}
