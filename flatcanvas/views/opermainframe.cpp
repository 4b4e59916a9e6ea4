// The operation main frame (see opermainframe.h).
#include "opermainframe.h"
#include "opersdiframe.h"
#include "eleset.h"
#include "flatcanvasmodule.h"
#include "flatcanvasres_ids.h"
#include "logownd.h"
#include "operator.h"
#include "palettebar.h"
#include "rulerscrllframe.h"
#include "scanacquire.h"
#include "shareduibase.h"
#include "syspara.h"
#include "tableeditoperator.h"
#include "trans2doperator.h"
#include "zoom2dview.h"
#include "zoomoperators.h"

#include <cmath>
#include <cstring>

// Runs the shared body of both main frames: window messages arrive through the message map and end
// in a status pane, a tool change, a layout change or a message to the active view. The zoom tool
// and the normal tool are two owned pointers; making a new one first ends and deletes the one in
// its slot, and a live zoom tool hides the normal tool without removing it. The unit record, read
// at construction and again on WM_SYSPARACHANGE, governs how sizes and coordinates are written.
// The status bar exists from OnCreate on, and text set while it has no window is dropped. The
// single-document frame at the end replaces a few handlers and inherits the rest.
IMPLEMENT_DYNCREATE(COperMainFrame, CMDIFrameWnd)

template <class TBase> int COperFrameT<TBase>::s_nFloatBarCount = 7;

namespace {

// The first four entries are plain text panes and must stay in the order of PANE_PROGRESS to
// PANE_WORDSIZE, since SetPane addresses them by index. The lock-key indicators follow them, so a
// new text pane belongs before those and needs its own constant.
constexpr UINT kIndicators[] = {ID_SEPARATOR,           ID_SEPARATOR,          ID_SEPARATOR, ID_SEPARATOR,
                                0xE701 /* Caps Lock */, 0xE702 /* Num Lock */, 0xE703 /* Scroll Lock */};
constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP; // 0x50008200
// Tooltips and fly-by text are on. CBRS_ALIGN_TOP serves only for creation: CreateFloatToolBar
// then allows docking at the left and right and floats the bar.
constexpr DWORD kFloatBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_FLYBY |
                                 CBRS_TOOLTIPS | CBRS_SIZE_FIXED; // 0x50002832
// The 27 ids give the remainders 0 (59392) to 26 (59418) when divided by 32, so each bar has its
// own bit in the DWORD that SetVisibleStandCtrlBars keeps. A range of more than 32 ids would make
// bars share bits.
constexpr UINT kStandBarFirst = 59392, kStandBarLast = 59418;     // AFX_IDW_CONTROLBAR_FIRST .. the dock bars
constexpr UINT kDockBarFirst = 59419, kDockBarLast = 59423;
constexpr UINT kLogoWndId = 222;

// The unit label as text: it fills the 16 bytes without a terminator when it is that long.
CString UnitLabel(const tagLENGTHUNIT& unit) {
    return CString(unit.szLabel, (int)strnlen(unit.szLabel, sizeof unit.szLabel));
}

// A number in the unit: value ÷ factor with the unit's decimals.
CString UnitNumber(double value, const tagLENGTHUNIT& unit) {
    // The format is built first: 2 decimals turn "%%.%df" into "%.2f". With a factor of 10 the
    // value 125 then gives "12.50". The factor must not be zero; callers use a record that
    // ReadUnitRecord accepted or the millimetre unit.
    CString format, text;
    format.Format("%%.%df", unit.nDecimals);
    text.Format(format, value / unit.dFactor);
    return text;
}

// A text of the resource library (empty when it is missing).
CString ResString(UINT id) {
    // The buffer starts zeroed, so a failed load gives an empty string. A text longer than 255
    // characters is cut to fit.
    char text[256] = {};
    LoadString(flatcanvas::GetResourceLibrary(), id, text, sizeof text);
    return text;
}

// Messages can arrive before OnCreate has made the bar or after its window is gone; the text is
// then dropped.
void SetPane(CStatusBar& bar, int pane, const CString& text) {
    if (bar.m_hWnd)
        bar.SetPaneText(pane, text);
}

} // namespace

// The template form of the map is needed because the class itself is a template. OnUpdateOperator,
// OnTransCmd and OnTransMsg2ActiveView have no entry here, as their command ids and messages are
// not fixed by this class; a derived frame that wants them routed has to map them.
BEGIN_TEMPLATE_MESSAGE_MAP(COperFrameT, TBase, TBase)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_MESSAGE(WM_COPYDATA, &ThisClass::OnWMCopyData)
ON_COMMAND(ID_VIEW_ZOOMRECT, &ThisClass::OnViewZoom)
ON_COMMAND(ID_VIEW_ZOOMMOVE, &ThisClass::OnViewZoomMove)
ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOMRECT, &ThisClass::OnUpdateZoomIn)
ON_MESSAGE(WM_SETNEWWORDSIZE, &ThisClass::OnSetNewWordSize)
ON_MESSAGE(WM_SETCOORDINATE, &ThisClass::OnWMSetCoordinate)
ON_MESSAGE(WM_SYSPARACHANGE, &ThisClass::OnWMSysParaChange)
ON_MESSAGE(WM_SETPROCESSSTART, &ThisClass::OnWMSetProcessStart)
ON_MESSAGE(WM_SETPROCESS, &ThisClass::OnWMSetProcess)
ON_MESSAGE(WM_SETPROCESSEND, &ThisClass::OnWMSetProcessEnd)
ON_MESSAGE(WM_CREATETEMPOPER, &ThisClass::OnWMCreateTempOper)
ON_MESSAGE(WM_GETOPERATOR, &ThisClass::OnWMGetOperator)
ON_MESSAGE(WM_GETNORMALOPERATOR, &ThisClass::OnWMGetNormalOperator)
ON_MESSAGE(WM_PROCESSCMDINFO, &ThisClass::OnMsgProcessCmdInfo)
END_MESSAGE_MAP()

template <class TBase>
COperFrameT<TBase>::COperFrameT() : m_pClipSet(std::make_unique<CEleSet>(CColorManage())) {
    // The record is read before any window exists, so the first coordinate or size message already
    // finds the unit settled.
    ReadUnitRecord();
}

template <class TBase>
COperFrameT<TBase>::~COperFrameT() {
    // Both tools are deleted without EndOperator, so no view is called while the frame is being
    // torn down.
    ClearCurrZoomOperator();
    ClearCurrNormalOperator();
}

template <class TBase>
void COperFrameT<TBase>::ReadUnitRecord() {
    CString file;
    tagLENGTHUNIT unit{};
    const bool read = GetSystemParaFileName(file) && ReadSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit);
    // The factor is a divisor in UnitNumber, so zero, negative, infinite and NaN values make the
    // record unusable, as does a failed read.
    m_bUnitValid = read && std::isfinite(unit.dFactor) && unit.dFactor > 0.0;
    if (m_bUnitValid)
        MendLengthUnit(unit, true, SYSPARA_LENGTH_UNIT_BLOCK);
    // The record is stored even when it is unusable, so code that divides by its factor must test
    // m_bUnitValid first.
    m_unit = unit;
}

template <class TBase>
int COperFrameT<TBase>::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Returning -1 from here makes the window creation fail, so a frame without its status bar
    // does not come up.
    if (TBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndStatusBar.CreateEx(this, SBARS_SIZEGRIP, kStatusBarStyle, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, (int)std::size(kIndicators)))
        return -1;
    for (int pane : {PANE_COORDINATE, PANE_PAGE, PANE_WORDSIZE}) {
        UINT id, style;
        int width;
        // The pane's id and style are read back first because SetPaneInfo sets all three values;
        // only the width is meant to change. The progress pane is left out and keeps the settings
        // that SetIndicators gave it.
        m_wndStatusBar.GetPaneInfo(pane, id, style, width);
        m_wndStatusBar.SetPaneInfo(pane, id, style, PANE_INFO_WIDTH);
    }

    // The identity by which TWAIN knows this application. It is handed over here and not in the
    // constructor because it goes with the frame's window handle. The texts are copied unchecked
    // into fixed-size TWAIN strings, so a longer name must still fit its field with the
    // terminating zero.
    TW_IDENTITY identity{};
    identity.Id = 0;
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = 13; // USA English
    identity.Version.Country = 1;   // USA
    strcpy(identity.Version.Info, "V10");
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 0;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    strcpy(identity.Manufacturer, "Cutting machine suite");
    strcpy(identity.ProductFamily, "2D design");
    strcpy(identity.ProductName, "Design frame");
    DCSetAppIdentity(&identity, this->m_hWnd);
    return 0;
}

// ---- operators

template <class TBase>
COperator* COperFrameT<TBase>::GetOperator() {
    // Views that ask for the tool get the zoom tool for as long as it lives; once it is deleted
    // the same call gives the normal tool again, with its state untouched.
    return m_pZoomOperator ? m_pZoomOperator : m_pCurrOperator;
}

template <class TBase>
COperator* COperFrameT<TBase>::GetNormalOperator() {
    return m_pCurrOperator;
}

namespace {

// Ends the tool in its view, but only while that view's window is still there.
void EndInLiveView(COperator* oper) {
    // Without a view, or when its window is gone, EndOperator is skipped; the callers delete the
    // tool in either case.
    CZoom2DView* view = oper->GetView();
    if (view && view->m_hWnd && ::IsWindow(view->m_hWnd))
        oper->EndOperator(1);
}

} // namespace

template <class TBase>
void COperFrameT<TBase>::StopCurrNormalOperator() {
    // EndOperator has to run before the tool is deleted. The clearing runs even without a tool, so
    // the state and the saved command are reset in any case.
    if (m_pCurrOperator)
        EndInLiveView(m_pCurrOperator);
    ClearCurrNormalOperator();
}

template <class TBase>
void COperFrameT<TBase>::ClearCurrNormalOperator() {
    // The pointer is set to null at once, as GetOperator and the update handlers test it to learn
    // whether a tool exists. The state goes back to 2, its initial value.
    delete m_pCurrOperator;
    m_pCurrOperator = nullptr;
    m_nOperState = 2;
    m_nSavedCmdId = 0;
}

template <class TBase>
void COperFrameT<TBase>::StopCurrZoomOperator() {
    // Without a zoom tool nothing changes, not even the saved command id.
    if (!m_pZoomOperator)
        return;
    EndInLiveView(m_pZoomOperator);
    ClearCurrZoomOperator();
    // The normal tool is in charge again, so the saved command becomes its command, or 0 when
    // there is none.
    m_nSavedCmdId = m_pCurrOperator ? m_pCurrOperator->GetOperator() : 0;
}

template <class TBase>
void COperFrameT<TBase>::ClearCurrZoomOperator() {
    delete m_pZoomOperator;
    m_pZoomOperator = nullptr;
}

template <class TBase>
void COperFrameT<TBase>::OnViewZoom() {
    // The old zoom tool must go before the pointer is overwritten, or it would leak. Choosing the
    // command again therefore restarts the tool and does not switch it off. The normal tool stays
    // and takes over again afterwards.
    StopCurrZoomOperator();
    m_pZoomOperator = new CZoomRectOperator(nullptr, ID_VIEW_ZOOMRECT);
}

template <class TBase>
void COperFrameT<TBase>::OnViewZoomMove() {
    StopCurrZoomOperator();
    m_pZoomOperator = new CZoomMoveOperator(nullptr, ID_VIEW_ZOOMMOVE);
}

template <class TBase>
void COperFrameT<TBase>::OnUpdateZoomIn(CCmdUI* pCmdUI) {
    // The check mark follows the live tool, so it goes away when the tool is stopped or replaced
    // by the zoom-move tool.
    pCmdUI->SetCheck(m_pZoomOperator && m_pZoomOperator->GetOperator() == ID_VIEW_ZOOMRECT);
}

template <class TBase>
void COperFrameT<TBase>::OnUpdateOperator(CCmdUI* pCmdUI) {
    // One handler serves many menu items, as each item is compared by its own id with the command
    // of the current tool.
    pCmdUI->SetCheck(m_pCurrOperator && m_pCurrOperator->GetOperator() == pCmdUI->m_nID);
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMCreateTempOper(WPARAM wParam, LPARAM lParam) {
    // Only the normal tool is replaced; a live zoom tool still goes ahead of the new one. An
    // unknown code leaves the current tool running, and the answer is 1 all the same, so the
    // sender cannot tell from it whether a tool was made.
    const int code = (int)wParam;
    if (code == TEMPOPER_TRANS2D) {
        StopCurrNormalOperator();
        // When memory runs out the pointer is null, which the rest of the frame treats as no tool.
        // The old tool has gone by then.
        m_pCurrOperator = new (std::nothrow) CTrans2DOperator(nullptr, 0, (int)lParam);
    } else if (code == TEMPOPER_TABLE_ROW || code == TEMPOPER_TABLE_COLUMN || code == TEMPOPER_TABLE_CELL) {
        StopCurrNormalOperator();
        m_pCurrOperator = new (std::nothrow) CTableEditOperator(nullptr, 0, code, (int)lParam);
    }
    return 1;
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMGetOperator(WPARAM, LPARAM lParam) {
    // The sender passes the address of its own pointer variable. What it receives still belongs to
    // the frame: it must not be deleted, and it is no longer valid once the tool is stopped or
    // replaced.
    if (lParam)
        *reinterpret_cast<COperator**>(lParam) = GetOperator();
    return 1;
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMGetNormalOperator(WPARAM, LPARAM lParam) {
    if (lParam)
        *reinterpret_cast<COperator**>(lParam) = m_pCurrOperator;
    return 1;
}

// ---- commands and messages to the view

template <class TBase>
BOOL COperFrameT<TBase>::OnTransCmd(UINT nID) {
    // In a multiple-document frame this is the active child, or the frame itself when there is
    // none; in a single-document frame it is the frame. Without an active view the command is
    // dropped and TRUE is returned all the same.
    CFrameWnd* frame = this->GetActiveFrame();
    if (CView* view = frame ? frame->GetActiveView() : nullptr)
        view->SendMessage(WM_COMMAND, nID, 0);
    return TRUE;
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnTransMsg2ActiveView(WPARAM wParam, LPARAM lParam) {
    // The parameters do not carry the message number, so it is taken from the message now being
    // handled. That lets one function forward different messages, but it must be called from
    // within a message handler.
    const MSG* msg = this->GetCurrentMessage();
    CFrameWnd* frame = this->GetActiveFrame();
    if (CView* view = frame ? frame->GetActiveView() : nullptr; view && msg)
        view->SendMessage(msg->message, wParam, lParam);
    return 1;
}

// ---- status panes

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMSetProcessStart(WPARAM wParam, LPARAM) {
    // The text is copied into m_strProcess because OnWMSetProcess puts it before every percentage.
    // The pointer must be valid in this process; null selects the standard text from the
    // resources.
    if (wParam)
        m_strProcess = reinterpret_cast<LPCTSTR>(wParam);
    else
        m_strProcess = ResString(IDS_FC_PROCESSING);
    SetPane(m_wndStatusBar, PANE_PROGRESS, m_strProcess);
    return 1;
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMSetProcess(WPARAM wParam, LPARAM) {
    CString text;
    // With the text "Sorting" and a wParam of 40 the pane shows "Sorting 40%". The value is shown
    // as it comes, without a range check.
    text.Format("%s %d%%", (LPCTSTR)m_strProcess, (int)wParam);
    SetPane(m_wndStatusBar, PANE_PROGRESS, text);
    return 1;
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMSetProcessEnd(WPARAM wParam, LPARAM) {
    // A final text stays in the pane until the next progress message; null empties the pane and
    // the kept text.
    m_strProcess = wParam ? reinterpret_cast<LPCTSTR>(wParam) : "";
    SetPane(m_wndStatusBar, PANE_PROGRESS, m_strProcess);
    return 1;
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMSetCoordinate(WPARAM wParam, LPARAM) {
    // A null pointer leaves the last coordinates standing.
    if (const auto* point = reinterpret_cast<const CDPoint*>(wParam))
        ShowCurrCoordinate(point->x, point->y);
    return 1;
}

template <class TBase>
void COperFrameT<TBase>::ShowCurrCoordinate(double x, double y) {
    // For a factor of 10, two decimals and the label "cm", the point 125, 40 is shown as
    // "(12.50,4.00)cm". Without a usable record it is shown as "125.00,40.00", in millimetres with
    // no brackets or label.
    CString text;
    if (m_bUnitValid)
        text = "(" + UnitNumber(x, m_unit) + "," + UnitNumber(y, m_unit) + ")" + UnitLabel(m_unit);
    else
        text.Format("%.2f,%.2f", x, y);
    SetPane(m_wndStatusBar, PANE_COORDINATE, text);
}

template <class TBase>
void COperFrameT<TBase>::ShowCurrPage(int page) {
    CString text;
    // The resource text is the format, so a translation must keep exactly one integer placeholder.
    // A missing text leaves the pane empty.
    text.Format(ResString(IDS_FC_CURRPAGE), page);
    SetPane(m_wndStatusBar, PANE_PAGE, text);
}

template <class TBase>
CString COperFrameT<TBase>::WordText(WPARAM code) {
    // A set top bit in the high byte marks a two-byte character, kept in the order high, low:
    // 0xB0A1 gives the bytes B0 A1. Otherwise only the low byte counts: 0x41 gives "A", 0x0D gives
    // "(0d)", and 0 gives an empty text, which makes SetCurrWordSize use the wording without a
    // character.
    const BYTE high = (BYTE)((code >> 8) & 0xFF), low = (BYTE)(code & 0xFF);
    CString text;
    if (high & 0x80) {
        const char bytes[3] = {(char)high, (char)low, 0};
        text = CString(bytes, 2);
    } else if (low >= 32 && low <= 127) {
        text = CString((char)low, 1);
    } else if (low != 0) {
        text.Format("(%02x)", (unsigned)low);
    }
    return text;
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnSetNewWordSize(WPARAM wParam, LPARAM lParam) {
    // A message without a box is shown with width and height 0.
    const auto* box = reinterpret_cast<const CDRect*>(lParam);
    const CString text = WordText(wParam);
    SetCurrWordSize(box ? box->Width() : 0.0, box ? box->Height() : 0.0, text);
    return 1;
}

template <class TBase>
void COperFrameT<TBase>::SetCurrWordSize(double width, double height, const char* text) {
    // Without a usable unit record the sizes are shown in millimetres, as the coordinates are.
    const tagLENGTHUNIT unit = m_bUnitValid ? m_unit : MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
    const CString w = UnitNumber(width, unit), h = UnitNumber(height, unit), label = UnitLabel(unit);
    // The two resource texts take different arguments: the character, width, height and label, or
    // the last three alone. All of them are passed as strings, so the placeholders must be string
    // ones in that order.
    CString shown;
    if (text && *text)
        shown.Format(ResString(IDS_FC_WORDSIZE), text, (LPCTSTR)w, (LPCTSTR)h, (LPCTSTR)label);
    else
        shown.Format(ResString(IDS_FC_ELESIZE), (LPCTSTR)w, (LPCTSTR)h, (LPCTSTR)label);
    SetPane(m_wndStatusBar, PANE_WORDSIZE, shown);
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMSysParaChange(WPARAM, LPARAM) {
    // Text already in the panes stays as it was; the new unit shows with the next coordinate or
    // size message.
    ReadUnitRecord();
    return 1;
}

// ---- layout and full screen

template <class TBase>
void COperFrameT<TBase>::OnSize(UINT nType, int cx, int cy) {
    CView* view = MorGetActiveView();
    // The base class lays out the bars and the client area first, so the view hears of the new
    // size when its own place is settled. Width and height travel in separate parameters, not
    // packed into one as in WM_SIZE.
    TBase::OnSize(nType, cx, cy);
    if (view)
        view->SendMessage(WM_MAINRESETSIZE, (WPARAM)cx, (LPARAM)cy);
}

template <class TBase>
void COperFrameT<TBase>::OnFullScreen() {
    // A second call would save the full-screen placement over the real one, and EndFullScreen
    // could then not bring the old window back.
    if (m_bFullScreen)
        return;
    m_wpPrev.length = sizeof m_wpPrev;
    this->GetWindowPlacement(&m_wpPrev);
    CRect window, view;
    this->GetWindowRect(&window);
    // The query form only computes the area the bars leave free and moves nothing. The result is
    // in client coordinates, hence the conversion before it is compared with the window rectangle.
    this->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &view);
    this->ClientToScreen(&view);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The window is made larger than the screen by its own borders and bars, so that these fall
    // outside. If the view area begins 60 pixels below the window's top, the top becomes -60; if
    // it ends 25 pixels above the window's bottom on a screen 1080 high, the bottom becomes 1105.
    m_rcFullScreen.left = window.left - view.left;
    m_rcFullScreen.top = window.top - view.top;
    m_rcFullScreen.right = window.right - view.right + cx;
    m_rcFullScreen.bottom = window.bottom - view.bottom + cy;
    // Set before the window is resized, because OnGetMinMaxInfo lifts the size limit only while
    // this flag is on.
    m_bFullScreen = TRUE;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = 0;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = m_rcFullScreen;
    this->SetWindowPlacement(&wp);
    this->RecalcLayout();
}

template <class TBase>
void COperFrameT<TBase>::EndFullScreen() {
    if (!m_bFullScreen)
        return;
    // Cleared before the placement is restored, so the ordinary size limits apply again to the
    // resize.
    m_bFullScreen = FALSE;
    this->SetWindowPlacement(&m_wpPrev);
    this->RecalcLayout();
}

template <class TBase>
void COperFrameT<TBase>::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    if (m_bFullScreen && lpMMI) {
        const POINT size = {m_rcFullScreen.Width(), m_rcFullScreen.Height()};
        lpMMI->ptMaxSize = size;
        lpMMI->ptMaxPosition = size;
        // By default Windows limits a sizable window to roughly the size of the screen; the
        // full-screen rectangle is larger, so the tracking limit is raised to it.
        lpMMI->ptMaxTrackSize = size;
    }
    TBase::OnGetMinMaxInfo(lpMMI);
}

// ---- copy data and command lines

template <class TBase>
LRESULT COperFrameT<TBase>::OnWMCopyData(WPARAM wParam, LPARAM lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!data)
        return 0;
    // The original parameters are passed on while the sender still waits, as the data is valid
    // only during this message. The answer is 1 even when there was no view to take it.
    if (data->dwData == COPYDATA_TOVIEW) {
        CFrameWnd* frame = this->GetActiveFrame();
        if (CView* view = frame ? frame->GetActiveView() : nullptr)
            view->SendMessage(WM_COPYDATA, wParam, lParam);
        return 1;
    }
    if (data->dwData != COPYDATA_COMMANDLINE)
        return 0;
    // Only cbData bytes are read; they need not end with a zero byte, and a line that would not fit the
    // 256-byte buffer is refused.
    if (data->cbData >= COPYDATA_COMMANDLINE_LIMIT || (data->cbData && !data->lpData))
        return 0;
    // At most 255 bytes are copied into 256 zeroed ones, so the text ends with a zero whatever the
    // sender supplied. A zero byte inside the data ends the line there.
    char buffer[COPYDATA_COMMANDLINE_LIMIT] = {};
    if (data->cbData)
        memcpy(buffer, data->lpData, data->cbData);
    CString line(buffer);
    if (line.IsEmpty())
        return 0;
    // The program name goes; everything after the first blank, blanks included, is one parameter.
    if (const int blank = line.Find(' ', 1); blank > 0)
        line = line.Mid(blank + 1);
    // The rest of the line is given as the last parameter, which lets the class library settle the
    // command. "app C:\My jobs\a.dat" thus opens "C:\My jobs\a.dat", blank included, while a
    // leading '-' or '/' is removed and the rest taken as a switch.
    CCommandLineInfo info;
    if (!line.IsEmpty() && (line[0] == '-' || line[0] == '/'))
        info.ParseParam(line.Mid(1), TRUE, TRUE);
    else
        info.ParseParam(line, FALSE, TRUE);
    if (CWinApp* app = AfxGetApp())
        app->ProcessShellCommand(info);
    return 1;
}

template <class TBase>
LRESULT COperFrameT<TBase>::OnMsgProcessCmdInfo(WPARAM, LPARAM lParam) {
    auto* info = reinterpret_cast<CCommandLineInfo*>(lParam);
    if (!info)
        return 1;
    CString text;
    text.Format("%d%s", info->m_nShellCommand, (LPCTSTR)info->m_strFileName);
    AfxMessageBox(text);
    if (CWinApp* app = AfxGetApp())
        app->ProcessShellCommand(*info);
    return 1;
}

// ---- bars

template <class TBase>
void COperFrameT<TBase>::DockControlBarLeftOf(CControlBar* pBar, CControlBar* pLeftOf) {
    if (!pBar || !pLeftOf)
        return;
    // The layout is brought up to date first, since the new place is computed from the window
    // rectangles of both bars.
    this->RecalcLayout();
    CRect left, bar;
    pLeftOf->GetWindowRect(&left);
    pBar->GetWindowRect(&bar);
    const int width = bar.Width();
    // By this arithmetic pBar goes to the right of pLeftOf: if that bar ends at 300 and pBar is
    // 120 wide, pBar gets 301 to 421. It takes the other bar's top and bottom, which puts both in
    // one row.
    bar.left = left.right + 1;
    bar.right = bar.left + width;
    bar.top = left.top;
    bar.bottom = left.bottom;
    const DWORD style = pLeftOf->GetBarStyle();
    // With no alignment bit set the side stays 0, and the class library chooses among the sides
    // enabled for docking.
    UINT side = 0;
    if (style & CBRS_ALIGN_TOP)
        side = AFX_IDW_DOCKBAR_TOP;
    else if (style & CBRS_ALIGN_BOTTOM)
        side = AFX_IDW_DOCKBAR_BOTTOM;
    else if (style & CBRS_ALIGN_LEFT)
        side = AFX_IDW_DOCKBAR_LEFT;
    else if (style & CBRS_ALIGN_RIGHT)
        side = AFX_IDW_DOCKBAR_RIGHT;
    this->DockControlBar(pBar, side, &bar);
}

template <class TBase>
BOOL COperFrameT<TBase>::CreateFloatToolBar(CPaletteBar* pBar, UINT nIDResource, UINT nColumns) {
    if (!pBar)
        return FALSE;
    // The counter is read here but raised only after success, so a failed attempt leaves its
    // number free for the next palette.
    if (!pBar->Create(this, kFloatBarStyle, 0xE800 + s_nFloatBarCount) || !pBar->LoadToolBar(nIDResource)) {
        // A bar that could not be loaded leaves no window behind to hold its number.
        if (pBar->m_hWnd)
            pBar->DestroyWindow();
        return FALSE;
    }
    // The caption is written after the increment and is one above the id's offset: the first
    // palette has the id 0xE807 and the caption "8".
    ++s_nFloatBarCount;
    CString text;
    text.Format("%d", s_nFloatBarCount);
    pBar->SetWindowText(text);
    pBar->SetColumns(nColumns);
    pBar->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    CRect client;
    this->GetClientRect(&client);
    this->ClientToScreen(&client);
    // Floating needs a point in screen coordinates, hence the conversion above. The frame must
    // have had EnableDocking called before, as that sets up the class library's floating frames.
    this->FloatControlBar(pBar, client.TopLeft(), CBRS_ALIGN_LEFT);
    // The palette starts hidden; whoever wants it calls ShowControlBar.
    this->ShowControlBar(pBar, FALSE, FALSE);
    return TRUE;
}

template <class TBase>
BOOL COperFrameT<TBase>::CreateSnapBar(CPaletteBar* pBar, UINT nColumns) {
    return CreateFloatToolBar(pBar, IDR_FC_SNAPBAR, nColumns);
}

template <class TBase>
BOOL COperFrameT<TBase>::CreateTableEditBar(CPaletteBar* pBar, UINT nColumns) {
    return CreateFloatToolBar(pBar, IDR_FC_TABLEEDITBAR, nColumns);
}

template <class TBase>
void COperFrameT<TBase>::SetVisibleStandCtrlBars() {
    // The call works as a switch. First call: the mask is 0, so each bar found is hidden and the
    // visible ones are noted. Second call: the noted bars are shown, and as none was visible the
    // mask returns to 0. Bars that were hidden before the first call thus stay hidden.
    DWORD visible = 0;
    for (HWND h = ::GetWindow(this->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // Only windows that already have a permanent class-library object are considered; for
        // others the lookup gives null and they are skipped.
        auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h));
        const UINT id = (UINT)::GetDlgCtrlID(h);
        if (!bar || id < kStandBarFirst || id > kStandBarLast)
            continue;
        const DWORD bit = 1u << (id % 32);
        if (bar->IsWindowVisible())
            visible |= bit;
        this->ShowControlBar(bar, (m_dwHiddenBars & bit) != 0, TRUE);
    }
    m_dwHiddenBars = visible;
}

template <class TBase>
void COperFrameT<TBase>::ShowDockFloatBar() {
    for (HWND h = ::GetWindow(this->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h));
        const UINT id = (UINT)::GetDlgCtrlID(h);
        if (!bar || id < kDockBarFirst || id > kDockBarLast)
            continue;
        // The floating dock bar has the last id of the range, 59423, and belongs to floating
        // palettes, so it is left as it is.
        if (id == AFX_IDW_DOCKBAR_FLOAT && DYNAMIC_DOWNCAST(CDockBar, bar))
            continue;
        this->ShowControlBar(bar, TRUE, TRUE);
    }
}

// ---- splash window

template <class TBase>
void COperFrameT<TBase>::ShowLogoWnd(CWnd*, CString picture, CString sound, CString text1, CString text2,
                                 int duration, int animate) {
    auto* logo = new CLogoWnd(picture, duration);
    logo->m_strSound = sound;
    logo->m_strText1 = text1;
    logo->m_strText2 = text2;
    logo->m_bAnimate = animate;
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The middle half of the screen in each direction: 1920 by 1080 gives 480, 270 to 1440, 810. A
    // child window is placed in client coordinates, so the rectangle is converted next.
    CRect rect(cx / 4, cy / 4, cx * 3 / 4, cy * 3 / 4);
    this->ScreenToClient(&rect);
    if (!logo->CreateEx(WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_SAVEBITS),
                        "", WS_CHILD | WS_VISIBLE | WS_MAXIMIZE, rect, this, kLogoWndId)) {
        delete logo; // a window that was never made does not delete itself
        return;
    }
    logo->ShowWindow(SW_SHOW);
}

// ---- views of the MDI children

CView* COperMainFrame::ChangeSpecWndBase(CRuntimeClass* pViewClass) {
    CMDIChildWnd* first = MDIGetActive();
    if (!first)
        return nullptr;
    int children = 0;
    for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        ++children;
    CView* found = nullptr;
    // Round the children once, back to the first; the first child is the one asking.
    for (int step = 0; step < children; ++step) {
        SendMessage(WM_MDINEXT);
        CMDIChildWnd* child = MDIGetActive();
        if (!child || child == first)
            break;
        if (auto* ruler = DYNAMIC_DOWNCAST(CRulerScrllFrame, child); ruler && !found)
            found = ruler->ChangeSpecWndBase(pViewClass);
    }
    // The child that was active on entry is brought back, so the user does not see another window
    // in front after the search.
    if (MDIGetActive() != first)
        MDIActivate(first);
    return found;
}

// ---- scanner

template <class TBase>
void COperFrameT<TBase>::Slctscanner() {
    // The source manager is closed only if it was opened; the choice is made between the two
    // calls.
    if (DCOpenDSM() == 1) {
        DCSelectDS();
        DCCloseDSM();
    }
}

template <class TBase>
BOOL COperFrameT<TBase>::CanbeSlctscanner() {
    // Another scanner cannot be chosen while the present source is enabled, that is, during an
    // acquisition.
    return !DCIsDSEnabled();
}

template <class TBase>
void COperFrameT<TBase>::ScanImage() {
    DCAcquire();
}

// ---- related programs

template <class TBase>
void COperFrameT<TBase>::CloseRelModule(LPCTSTR propertyName) {
    HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD);
    while (h && ::IsWindow(h)) {
        // The next window is fetched before the close, because the close may destroy this one and
        // the walk could not go on from it. SendMessage waits for the other program, so a question
        // it asks the user holds up this loop.
        HWND next = ::GetWindow(h, GW_HWNDNEXT);
        if (::GetProp(h, propertyName))
            ::SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        h = next;
    }
}

// The member bodies are in this source file and the header declares these two instances extern, so
// both must be instantiated here. A frame on another base class needs a line in both places.
template class COperFrameT<CMDIFrameWnd>;
template class COperFrameT<CFrameWnd>;

// ---- the single-document frame (opersdiframe.h)

IMPLEMENT_DYNCREATE(COperSDIFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(COperSDIFrame, COperFrameT<CFrameWnd>)
ON_MESSAGE(WM_SETPROCESSSTART, &COperSDIFrame::OnWMSetProcessStartEnd)
ON_MESSAGE(WM_SETPROCESSEND, &COperSDIFrame::OnWMSetProcessStartEnd)
ON_MESSAGE(WM_SETNEWWORDSIZE, &COperSDIFrame::OnSDISetNewWordSize)
END_MESSAGE_MAP()

LRESULT COperSDIFrame::OnWMSetProcessStartEnd(WPARAM wParam, LPARAM) {
    // Serves the start and the end of a pass alike: a null text empties the pane at the start too,
    // where the shared handler would show the standard text. The percentages in between still go
    // through the shared OnWMSetProcess.
    m_strProcess = wParam ? reinterpret_cast<LPCTSTR>(wParam) : "";
    SetPane(m_wndStatusBar, PANE_PROGRESS, m_strProcess);
    return 1;
}

// Differs from WordText for a zero low byte, which is shown as "(00)" and not as an empty text.
CString COperSDIFrame::SDIWordText(WPARAM code) {
    const BYTE high = (BYTE)((code >> 8) & 0xFF), low = (BYTE)(code & 0xFF);
    if (high & 0x80)
        return WordText(code);
    CString text;
    if (low < 32 || low >= 128)
        text.Format("(%02x)", (unsigned)low);
    else
        text = CString((char)low, 1);
    return text;
}

LRESULT COperSDIFrame::OnSDISetNewWordSize(WPARAM wParam, LPARAM lParam) {
    const auto* box = reinterpret_cast<const CDRect*>(lParam);
    // SetCurrWordSize is not virtual in the shared class, so the inherited handler would call the
    // shared version; this handler exists to reach the one below and SDIWordText.
    SetCurrWordSize(box ? box->Width() : 0.0, box ? box->Height() : 0.0, SDIWordText(wParam));
    return 1;
}

void COperSDIFrame::SetCurrWordSize(double width, double height, const char* text) {
    const tagLENGTHUNIT unit = m_bUnitValid ? m_unit : MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
    CString shown;
    // Uses the wording with a character in every case, with an empty text for null, so there is no
    // switch to the element wording. The temporary strings live until Format returns.
    shown.Format(ResString(IDS_FC_WORDSIZE), text ? text : "", (LPCTSTR)UnitNumber(width, unit),
                 (LPCTSTR)UnitNumber(height, unit), (LPCTSTR)UnitLabel(unit));
    SetPane(m_wndStatusBar, PANE_WORDSIZE, shown);
}

// Hides the shared function and does not override it: a call through the shared class type would
// load the other palette resource. The same holds for CreateTableEditBar.
BOOL COperSDIFrame::CreateSnapBar(CPaletteBar* pBar, UINT nColumns) {
    return CreateFloatToolBar(pBar, IDR_FC_SDI_SNAPBAR, nColumns);
}

BOOL COperSDIFrame::CreateTableEditBar(CPaletteBar* pBar, UINT nColumns) {
    return CreateFloatToolBar(pBar, IDR_FC_SDI_TABLEEDITBAR, nColumns);
}
