/*
 * Turns a view's mouse messages into a drag cycle, leaving the data and the drawing to hooks that
 * derived tools override. The handlers share the bound view, the drag flags that StartTrack sets
 * and EndTrack clears, and m_nStep, which is never raised here: a tool that wants a result
 * delivered must raise it itself. Because OnDraw toggles, each erase has to run before the data it
 * draws from changes. EndOperator collects the rings through GetLastResult and passes them to the
 * view.
 */
#include "operator.h"
#include "zoom2dview.h"

namespace {

HCURSOR LoadNamedCursor(const CString& name) {
    if (name.IsEmpty())
        return nullptr;
    return LoadCursor(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
}

} // namespace

COperator::COperator(const CString& name) : m_hCursor(LoadNamedCursor(name)), m_strName(name) {}

COperator::COperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : m_pView(pView), m_nOperator(nOperator), m_hCursor(LoadNamedCursor(name)), m_strName(name) {}

// Name and cursor are set first because the assignment reads both. It then finds equal names and
// keeps the cursor just loaded.
COperator::COperator(const COperator& other)
    : m_hCursor(LoadNamedCursor(other.m_strName)), m_strName(other.m_strName) {
    *this = other;
}

COperator& COperator::operator=(const COperator& other) {
    if (this == &other)
        return *this;
    // Must run while m_strName still holds the old name; after the member copies below, the names
    // would compare equal and the old cursor would stay.
    if (m_strName != other.m_strName) {
        if (m_hCursor)
            DestroyCursor(m_hCursor);
        m_hCursor = LoadNamedCursor(other.m_strName);
    }
    m_pView = other.m_pView;
    m_nOperator = other.m_nOperator;
    m_bTracking = other.m_bTracking;
    m_bTrackDone = other.m_bTrackDone;
    m_bButtonDown = other.m_bButtonDown;
    m_nStep = other.m_nStep;
    m_bStepChanged = other.m_bStepChanged;
    m_nFlags = other.m_nFlags;
    m_nRotateStyle = other.m_nRotateStyle;
    m_clrNeutral = other.m_clrNeutral;
    m_strName = other.m_strName;
    m_bMoved = other.m_bMoved;
    return *this;
}

COperator::~COperator() {
    m_bTracking = 0;
    if (m_hCursor)
        DestroyCursor(m_hCursor);
}

// EndOperator runs before the pointer changes, so feedback and result go to the old view. A null
// pView unbinds the tool and keeps the last colour.
void COperator::SetView(CZoom2DView* pView) {
    if (m_pView && m_pView != pView)
        EndOperator(1);
    m_pView = pView;
    if (m_pView)
        m_clrNeutral = m_pView->GetNeutralColor();
}

int COperator::SetRotateStyle(int style) {
    m_nRotateStyle = style;
    return 1;
}

void COperator::OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (m_bButtonDown)
        return;
    m_nFlags = nFlags;
    if (!m_pView) {
        m_pView = pView;
    } else if (m_pView != pView) {
        EndOperator(1);
        m_pView = pView;
        StartOperator();
    }
    if (m_nStep == 0)
        StartOperator();
    CClientDC dc(m_pView);
    StartTrack();
    m_bMoved = 0;
    SaveDownData(point);
    // At a later step the feedback of the previous click is already on screen, and another OnDraw
    // would toggle it.
    if (m_nStep == 0)
        OnDraw(&dc);
}

void COperator::OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    // Runs on every move, dragging or not. The point goes by reference, so an override can change
    // what SaveMoveData receives.
    DrawMoveFlags(pView, point);
    if (!m_bTracking || !m_bButtonDown || !m_pView)
        return;
    m_bMoved = 1;
    CClientDC dc(m_pView);
    // The erase must see the same data and flags as the last drawing, hence m_nFlags changes only
    // afterwards.
    OnDraw(&dc);
    m_nFlags = nFlags;
    SaveMoveData(point);
    OnDraw(&dc);
}

void COperator::OnLButtonUp(CZoom2DView*, UINT nFlags, CDPoint point) {
    if (!m_bButtonDown)
        return;
    m_bButtonDown = 0;
    if (!m_bTracking || !m_pView)
        return;
    CClientDC dc(m_pView);
    OnDraw(&dc);
    m_nFlags = nFlags;
    SaveUpData(point);
    OnDraw(&dc);
    m_bTrackDone = 1;
    EndTrack();
}

void COperator::OnMButtonDown(CZoom2DView*, UINT, CDPoint) {}

// JumpTrack is called on both press and release, so an override of it runs twice per right click.
int COperator::OnRButtonDown(CZoom2DView*, UINT, CDPoint) {
    JumpTrack();
    return 1;
}

int COperator::OnRButtonUp(CZoom2DView*, UINT, CDPoint) {
    JumpTrack();
    return 1;
}

int COperator::OnMouseWheel(CZoom2DView*, UINT, short, CDPoint) {
    return 0;
}
void COperator::OnKeyDown(CZoom2DView*, UINT, UINT) {}
int COperator::SetInitParas() {
    return 1;
}
void COperator::SetParas() {}

int COperator::GetContextSubMenuIndex(int& menuChoice) {
    menuChoice = 1;
    return m_pView ? m_pView->GetSubMenuIndex((int)m_nOperator) : -1;
}

int COperator::SaveTempFile() {
    return -1;
}
int COperator::NeedResetCurrOper() {
    return 0;
}
int COperator::NeedStopCurrOper() {
    return 0;
}
int COperator::ProcessDeleteKey() {
    return 0;
}
void COperator::SaveDownData(CDPoint) {}
void COperator::SaveUpData(CDPoint) {}
void COperator::SaveMoveData(CDPoint) {}
int COperator::CanBeUndo() {
    return 0;
}
int COperator::CanBeRedo() {
    return 0;
}
void COperator::DoUndo() {}
void COperator::DoRedo() {}
void COperator::OnDraw(CDC*) {}

// Draws once, without an erase, because repainting has already wiped the feedback.
void COperator::OnPaint(CDC* pDC, CDRect) {
    if (m_nStep || m_bButtonDown)
        OnDraw(pDC);
}

int COperator::CanbeChangeView() {
    return 1;
}
void COperator::DrawMoveFlags(CZoom2DView*, CDPoint&) {}

void COperator::EndOperator(int) {
    // An idle tool has no feedback to remove, and an OnDraw here would leave some behind.
    if (!m_pView || (m_nStep == 0 && !m_bButtonDown))
        return;
    {
        CClientDC dc(m_pView);
        OnDraw(&dc);
    }
    // Ending in mid-drag discards the unfinished shape.
    if (!m_bButtonDown) {
        CRingArray rings;
        int kind = 0;
        GetLastResult(rings, kind);
        if (rings.GetRingNumbers() > 0)
            m_pView->AppendNewGraphEle(rings, kind, (int)m_nOperator);
    }
    m_nStep = 0;
}

void COperator::GetLastResult(CRingArray&, int&) {}
void COperator::StartOperator() {
    m_bTrackDone = 0;
}

void COperator::StartTrack() {
    m_bTracking = 1;
    m_bButtonDown = 1;
    m_bTrackDone = 0;
}

void COperator::EndTrack() {
    m_bTracking = 0;
    m_bButtonDown = 0;
}

void COperator::JumpTrack() {}
void COperator::SetCursorByPosition(CDPoint) {}
HCURSOR COperator::GetCursorHandle(CDPoint&) {
    return m_hCursor;
}
