/*
 * Hosts a set of property pages in a small frame window that works modelessly. The frame creates
 * the sheet as its child, keeps the device connection, and forwards connection, machine type and
 * job files to it; the sheet hands them on to its pages. Which pages are present follows the
 * machine type and the port, with the file page as the constant first one. The frame holds the
 * pointer to the sheet, but the sheet deletes itself once its window is gone and clears that
 * pointer.
 */
#include "movectrlsheet.h"

#include "devselect.h"
#include "hostlinkres.h"
#include "movectrlshared.h"

IMPLEMENT_DYNAMIC(CModelessMoveCtrlPropSheet, CPropertySheet)
IMPLEMENT_DYNAMIC(CMoveCtrlPropSheetFrame, CMiniFrameWnd)

namespace {

constexpr UINT kFrameTimer = 1;
constexpr UINT kFrameTimerMs = 500;
constexpr int kSlotMachine = 4;
// Both ends belong to the range in the message map; a control whose ID lies outside it gets no tip
// text from this handler.
constexpr UINT kFirstTipId = 1000;
constexpr UINT kLastTipId = 1011;

} // namespace

// ---- the sheet

BEGIN_MESSAGE_MAP(CModelessMoveCtrlPropSheet, CPropertySheet)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, kFirstTipId, kLastTipId, &CModelessMoveCtrlPropSheet::OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, kFirstTipId, kLastTipId, &CModelessMoveCtrlPropSheet::OnToolTipText)
END_MESSAGE_MAP()

CModelessMoveCtrlPropSheet::CModelessMoveCtrlPropSheet(CWnd* pParentWnd)
    : CPropertySheet(IDS_MOVECTRL_CAPTION, pParentWnd, 0) {
    // Page 0 for the sheet's whole life; the other pages join in SetMachineNameType once the port
    // is known.
    AddPage(&m_pageFileman);
}

CModelessMoveCtrlPropSheet::~CModelessMoveCtrlPropSheet() = default;

// The sheet must come from new, and nothing may touch it after this call. The owner's pointer is
// cleared first, while the member that leads to it still exists.
void CModelessMoveCtrlPropSheet::PostNcDestroy() {
    CPropertySheet::PostNcDestroy();
    if (m_ppOwner != nullptr)
        *m_ppOwner = nullptr;
    delete this;
}

BOOL CModelessMoveCtrlPropSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Enter and Esc arrive as these two IDs; TRUE marks them handled, so the default sheet
    // handling never sees them.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        return TRUE;
    return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CModelessMoveCtrlPropSheet::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return hostlink::FillToolTipText(pNMHDR, pResult);
}

// Pages not in the sheet at the moment get the connection too, so one added later by
// SetMachineNameType already has it.
void CModelessMoveCtrlPropSheet::SetActiveUSBCnnt(CUSBDevCnnt* pCnnt) {
    m_pageMoveAxis.SetActiveUSBCnnt(pCnnt);
    m_pageParaSet.SetActiveUSBCnnt(pCnnt);
    m_pageTest.SetActiveUSBCnnt(pCnnt);
    m_pageSlotCtrl.SetActiveUSBCnnt(pCnnt);
    m_pageFileman.SetActiveUSBCnnt(pCnnt);
    m_pUSBCnnt = pCnnt;
}

void CModelessMoveCtrlPropSheet::TransDataToDst(char* src, char* dst, int a, int b, int c) {
    // Activating the page first creates its window if need be: the page passes its handle to the
    // transfer, and without a window it cannot ask whether a job may be replaced and refuses it.
    SetActivePage(&m_pageFileman);
    // Here a is the job flag, and a nonzero b sends the job at once instead of queueing it.
    m_pageFileman.TransDataToDst(src, dst, a, 0, 1, b, c);
}

void CModelessMoveCtrlPropSheet::ShowNetFileList() {
    m_pageFileman.ShowNetFileList();
}

// Pages 1 to n - 1 in turn, then page 0, so that every page window exists.
void CModelessMoveCtrlPropSheet::ActivateAll() {
    if (GetSafeHwnd() == nullptr)
        return;
    for (int i = 1; i < GetPageCount(); ++i)
        SetActivePage(i);
    SetActivePage(0);
}

void CModelessMoveCtrlPropSheet::SetMachineNameType(CString, int type, int port) {
    m_nMachineType = type;
    // The set is rebuilt from the file page up. Type 4 on USB or network gives two pages, another
    // type there gives four, and a drive keeps the file page alone. A port outside these three
    // leaves the present pages as they are.
    if (port == DEV_PORT_USB || port == DEV_PORT_NET || port == DEV_PORT_DRIVE) {
        while (GetPageCount() > 1)
            RemovePage(GetPageCount() - 1);
    }
    if ((port == DEV_PORT_USB || port == DEV_PORT_NET) && GetPageCount() == 1) {
        if (type == kSlotMachine) {
            AddPage(&m_pageSlotCtrl);
        } else {
            AddPage(&m_pageMoveAxis);
            AddPage(&m_pageParaSet);
            AddPage(&m_pageTest);
        }
        ActivateAll();
    }
    if (GetPageCount() > 1 && type != kSlotMachine) {
        m_pageMoveAxis.SetMachineType(type);
        m_pageParaSet.SetMachineType(type);
    }
    m_pageFileman.SetMachineType(type);
    m_pageTest.SetMachineType(type);
}

// ---- the frame

BEGIN_MESSAGE_MAP(CMoveCtrlPropSheetFrame, CMiniFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_ERROR_REPORT, &CMoveCtrlPropSheetFrame::OnErrorReport)
END_MESSAGE_MAP()

CMoveCtrlPropSheetFrame::CMoveCtrlPropSheetFrame() = default;

CMoveCtrlPropSheetFrame::~CMoveCtrlPropSheetFrame() {
    // Destroyed here while the object is still of this class; in a base destructor the message map
    // of this class would no longer apply and OnDestroy would not run.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

int CMoveCtrlPropSheetFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CMiniFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pModelessPropSheet = new CModelessMoveCtrlPropSheet(this);
    if (!m_pModelessPropSheet->Create(this, WS_CHILD | WS_VISIBLE, 0)) {
        delete m_pModelessPropSheet;
        m_pModelessPropSheet = nullptr;
        return -1;
    }
    m_pModelessPropSheet->SetOwnerPointer(&m_pModelessPropSheet);
    // SetActiveUSBCnnt may have been called before the window existed; the connection kept then
    // reaches the pages now.
    if (m_pUSBCnnt != nullptr)
        m_pModelessPropSheet->SetActiveUSBCnnt(m_pUSBCnnt);
    CRect rect;
    m_pModelessPropSheet->GetWindowRect(rect);
    // Grows the sheet's rectangle by the frame's borders and caption, so that the sheet fits in
    // the client area.
    CalcWindowRect(rect);
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_pModelessPropSheet->SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    for (int i = 0; i < m_pModelessPropSheet->GetPageCount(); ++i)
        m_pModelessPropSheet->SetActivePage(i);
    m_pModelessPropSheet->SetActivePage(0);
    SetTimer(kFrameTimer, kFrameTimerMs, nullptr);
    return 0;
}

void CMoveCtrlPropSheetFrame::SetActiveUSBCnnt(CUSBDevCnnt* pCnnt) {
    if (m_pModelessPropSheet != nullptr)
        m_pModelessPropSheet->SetActiveUSBCnnt(pCnnt);
    m_pUSBCnnt = pCnnt;
}

// Centres the frame horizontally and sets it on the lower edge of the maximized area: with 1936 x
// 1056 and a frame of 600 x 400, x is 668 and y is 656.
void CMoveCtrlPropSheetFrame::MoveToScreenBottom() {
    if (GetSafeHwnd() == nullptr)
        return;
    CRect rect;
    GetWindowRect(rect);
    const int x = (GetSystemMetrics(SM_CXMAXIMIZED) - rect.Width()) / 2;
    const int y = GetSystemMetrics(SM_CYMAXIMIZED) - rect.Height();
    MoveWindow(x, y, rect.Width(), rect.Height(), TRUE);
}

void CMoveCtrlPropSheetFrame::SetMachineNameType(CString name, int type, int port) {
    if (GetSafeHwnd() != nullptr) {
        CString caption;
        GetWindowText(caption);
        // Everything from the first bracket on was added by an earlier call and is cut, so
        // repeated calls replace the suffix instead of piling it up.
        const int bracket = caption.Find('[');
        if (bracket > 0)
            caption = caption.Left(bracket);
        CString typeName;
        // The type names must be string resources with consecutive IDs in the order of the type
        // numbers.
        typeName.LoadString(IDS_MACHINE_TYPE_NAME + type);
        caption += "[" + name + " : " + typeName + "][" + hostlink::PortDisplayName(port) + "]";
        SetWindowText(caption);
    }
    if (m_pModelessPropSheet != nullptr)
        m_pModelessPropSheet->SetMachineNameType(name, type, port);
}

void CMoveCtrlPropSheetFrame::TransDataToDst(char* src, char* dst, int a, int b, int c) {
    if (m_pModelessPropSheet != nullptr)
        m_pModelessPropSheet->TransDataToDst(src, dst, a, b, c);
}

void CMoveCtrlPropSheetFrame::ShowNetFileList() {
    if (m_pModelessPropSheet != nullptr)
        m_pModelessPropSheet->ShowNetFileList();
}

// The base handler is not called, as it would destroy the window: the pages, their timers and
// queued jobs live on while the frame is hidden.
void CMoveCtrlPropSheetFrame::OnClose() {
    ShowWindow(SW_HIDE);
}

void CMoveCtrlPropSheetFrame::OnSetFocus(CWnd*) {
    if (m_pModelessPropSheet != nullptr && m_pModelessPropSheet->GetSafeHwnd() != nullptr)
        m_pModelessPropSheet->SetFocus();
}

void CMoveCtrlPropSheetFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    CMiniFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    if (m_pModelessPropSheet != nullptr && m_pModelessPropSheet->GetSafeHwnd() != nullptr) {
        // The system sends WM_ACTIVATE to top-level windows only, so the child sheet gets a copy
        // with the original parameters.
        const MSG* msg = GetCurrentMessage();
        m_pModelessPropSheet->SendMessage(WM_ACTIVATE, msg->wParam, msg->lParam);
    }
}

void CMoveCtrlPropSheetFrame::OnDestroy() {
    CMiniFrameWnd::OnDestroy();
    KillTimer(kFrameTimer);
    if (m_pModelessPropSheet != nullptr) {
        // DestroyWindow clears m_pModelessPropSheet through the owner pointer while it runs, hence
        // the local copy.
        CModelessMoveCtrlPropSheet* sheet = m_pModelessPropSheet;
        if (sheet->GetSafeHwnd() != nullptr)
            sheet->DestroyWindow(); // the sheet deletes itself after its window
        else
            delete sheet;
        m_pModelessPropSheet = nullptr;
    }
}

void CMoveCtrlPropSheetFrame::OnTimer(UINT_PTR) {
    Default();
}

LRESULT CMoveCtrlPropSheetFrame::OnErrorReport(WPARAM, LPARAM) {
    return 1;
}
