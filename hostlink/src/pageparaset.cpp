/*
 * Shows a table of device parameters in a list, edits the selected one and keeps the table in step
 * with what the connection holds. SetMachineType picks one of two global tables. The plus, minus
 * and spin controls or a typed value followed by Enter change a raw integer, which ResetPara hands
 * to the connection before ShowSelected and CheckDevParas run. CheckDevParas starts a worker
 * thread that asks the device for the values, and the refresh timer later compares them with the
 * table and refills the list on a difference. The page and the thread share m_query: while
 * bRunning is set, the page writes nothing in it but bCancel, and WaitQueryEnd must run before the
 * block is reused or destroyed.
 */
#include "pageparaset.h"

#include "decimalword.h"
#include "devcommand.h"
#include "hostlinkres.h"
#include "movectrlshared.h"
#include "stepword.h"
#include "wholenumber.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kStepTimer = 1, kStepMs = 100;
constexpr UINT kRefreshTimer = 2, kRefreshMs = 300;
constexpr DWORD kOpenQueryWaitMs = 20;
constexpr int kPictureInset = 8;
constexpr int kPictureFontHeight = -24;
constexpr COLORREF kPictureFrame = 0xFF0000;
constexpr COLORREF kPictureText = 255;

constexpr tagDEVPARASET kEngraverStart[DEVPARA_ENGRAVER_COUNT] = {
    {1, PARA_KIND_INT, 1.0f, 100, IDS_PARA_SPEED, 0, 0},
    {2, PARA_KIND_INT, 1.0f, 40, IDS_PARA_ENGRAVER_ACCEL, 0, 0},
    {6, PARA_KIND_INT, 1.0f, 3, IDS_PARA_ENGRAVER_CORNER, 0, 0},
    {11, PARA_KIND_CHOICE, 1.0f, 0, IDS_PARA_ENGRAVER_MODE, IDS_PARA_CHOICE_OFF, 0},
    {13, PARA_KIND_CHOICE, 1.0f, 0, IDS_PARA_ENGRAVER_SPINDLE, IDS_PARA_CHOICE_OFF, 0},
    {14, PARA_KIND_CHOICE, 1.0f, 0, IDS_PARA_ENGRAVER_COOL, IDS_PARA_CHOICE_OFF, 0},
};
constexpr tagDEVPARASET kOtherStart[DEVPARA_OTHER_COUNT] = {
    {1, PARA_KIND_INT, 1.0f, 100, IDS_PARA_SPEED, 0, 0},
    {4, PARA_KIND_INT, 1.0f, 40, IDS_PARA_ACCEL, 0, 0},
    {5, PARA_KIND_INT, 1.0f, 200, IDS_PARA_JUMP_SPEED, 0, 0},
    {3, PARA_KIND_INT, 1.0f, 100, IDS_PARA_START_SPEED, 0, 0},
    {6, PARA_KIND_INT, 1.0f, 100, IDS_PARA_CORNER, 0, 0},
    {11, PARA_KIND_CHOICE, 1.0f, 0, IDS_PARA_MODE, IDS_PARA_CHOICE_OFF, 0},
    {PARA_ID_FREQUENCY, PARA_KIND_INT, 1.0f, 100, IDS_PARA_FREQUENCY, 0, 0},
};

// The strings of a choice need consecutive resource ids: value 0 loads nChoices itself and value 1
// the id after it.
CString ChoiceText(const tagDEVPARASET& entry) {
    CString text;
    text.LoadString((UINT)(entry.nChoices + entry.nValue));
    return text;
}

// One query round (see the header).
UINT QueryDevParas(LPVOID param) {
    // The block belongs to the page, so the page has to outlive this thread; its destructor and
    // OnDestroy wait for that.
    PARAQUERYBLOCK& query = *static_cast<PARAQUERYBLOCK*>(param);
    CUSBDevCnnt& cnnt = *query.pCnnt;
    tagCMDPARA cmd = MakeCmd(CMD_QUERY_PARA);
    // Clearing the flags makes the round ask for each id afresh. A set bit marks an id that needs
    // no further request, and the loop repeats until a pass finds nothing left to send.
    cnnt.SetParaFlag(0);
    for (;;) {
        // A cancel is noticed here, between passes; a pass that is already sending goes through
        // its remaining rows first.
        if (query.bCancel.load() || cnnt.m_bBusy.load() || cnnt.m_bStop.load())
            break;
        // While commands are still open nothing new is sent. The continue leads back to the checks
        // above, so a cancel also ends this wait.
        if (cnnt.m_nOpenCmdCount.load() > 0) {
            Sleep(kOpenQueryWaitMs);
            continue;
        }
        if (query.nCount == 0)
            break;
        bool sent = false, failed = false;
        for (int i = 0; i < query.nCount && !failed; ++i) {
            // Only nID is read from the shared rows. The page may change nValue and bValid in them
            // during the round.
            const int id = query.pTable[i].nID;
            // Id 11 tests bit 11, mask 0x800. Ids that differ by a multiple of 32 would share a
            // bit, so a table must not hold two such ids.
            if (cnnt.GetParaFlag() & (1u << (id % 32)))
                continue;
            cmd.bSubCmd = (uint8_t)(id & 0xFF);
            failed = !cnnt.SendDeviceCommand(static_cast<HWND>(nullptr), cmd);
            sent = true;
        }
        // With nothing sent, each id has its bit set and the round is complete. A failed send also
        // ends it, and the refresh timer can start another.
        if (!sent || failed)
            break;
    }
    // This has to stay the last access to the block: once it reads 0, the page may refill the
    // block for a new round.
    query.bRunning = 0;
    return 0;
}

} // namespace

// Working copies that the pages edit in place. Being global, they keep their values when a page
// closes and stay valid for a query thread that points at them.
tagDEVPARASET g_DevParaEngraver[DEVPARA_ENGRAVER_COUNT] = {kEngraverStart[0], kEngraverStart[1],
                                                           kEngraverStart[2], kEngraverStart[3],
                                                           kEngraverStart[4], kEngraverStart[5]};
tagDEVPARASET g_DevParaOther[DEVPARA_OTHER_COUNT] = {kOtherStart[0], kOtherStart[1], kOtherStart[2],
                                                     kOtherStart[3], kOtherStart[4], kOtherStart[5],
                                                     kOtherStart[6]};

// Restores the tables only; nothing is sent to the device and no list is redrawn here.
void ResetDevParaTables() {
    for (int i = 0; i < DEVPARA_ENGRAVER_COUNT; ++i)
        g_DevParaEngraver[i] = kEngraverStart[i];
    for (int i = 0; i < DEVPARA_OTHER_COUNT; ++i)
        g_DevParaOther[i] = kOtherStart[i];
}

IMPLEMENT_DYNAMIC(CPageparaSet, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageparaSet, CPropertyPage)
ON_LBN_SELCHANGE(IDC_PARA_LIST, &CPageparaSet::OnSelChangeList)
ON_BN_CLICKED(IDC_PARA_PLUS, &CPageparaSet::OnPlus)
ON_BN_CLICKED(IDC_PARA_MINUS, &CPageparaSet::OnMinus)
ON_NOTIFY(UDN_DELTAPOS, IDC_PARA_SPIN, &CPageparaSet::OnDeltaposSpin)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageparaSet::CPageparaSet() : CPropertyPage(IDD_PAGE_PARASET) {}

// The thread works on m_query, a member of this object, so it must have ended before the members
// go. After OnDestroy has waited, this returns at once.
CPageparaSet::~CPageparaSet() {
    WaitQueryEnd(TRUE);
}

void CPageparaSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PARA_LIST, m_listPara);
    DDX_Text(pDX, IDC_PARA_VALUE, m_fEditValue);
}

BOOL CPageparaSet::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_btnMinus.AutoLoad(IDC_PARA_MINUS, this);
    m_btnPlus.AutoLoad(IDC_PARA_PLUS, this);
    // The wait comes before bRunning is cleared, since a thread still at work would otherwise
    // share the block with the round started below.
    WaitQueryEnd(TRUE);
    m_query.bRunning = 0;
    SetTimer(kStepTimer, kStepMs, nullptr);
    SetTimer(kRefreshTimer, kRefreshMs, nullptr);
    if (m_pParaTable)
        FillList();
    CheckDevParas();
    return TRUE;
}

// Type 0 selects the engraver table and any other type the second one. It may be called before the
// window exists, as FillList and ShowSelected then return early. A round already running keeps the
// table and count it was started with.
void CPageparaSet::SetMachineType(int type) {
    m_nMachineType = type;
    m_pParaTable = type == 0 ? g_DevParaEngraver : g_DevParaOther;
    m_nParaCount = type == 0 ? DEVPARA_ENGRAVER_COUNT : DEVPARA_OTHER_COUNT;
    m_nSelRow = 0;
    // A table that already holds the device's values would leave the list as it was: it is filled anew
    // whenever a table is chosen.
    FillList();
    ShowSelected();
}

namespace {

// A scaled value with two decimals: the raw value times the factor's decimal, rounded half away from zero
// (3 at a factor of 0.005 shows 0.02, where 3 x 0.005f in binary is 0.0149999 and prints 0.01).
CString ScaledText(const tagDEVPARASET& entry) {
    const double hundredths = DecimalRatio(entry.nValue, entry.fFactor, 0.01, DECIMAL_ROUND);
    CString value;
    // DecimalRatio counts in steps of 0.01, so 2 hundredths print as 0.02. A result that is not
    // finite is printed as it is.
    value.Format("%.2f", std::isfinite(hundredths) ? hundredths / 100 : hundredths);
    return value;
}

} // namespace

// Builds a list row as name, tab and value. The value stays blank until the connection has
// supplied one, so a start value is not shown as the device's.
CString CPageparaSet::GetParaStr(const tagDEVPARASET* pTable, int row) {
    const tagDEVPARASET& entry = pTable[row];
    CString text;
    text.LoadString((UINT)entry.nName);
    text += " \t";
    if (!entry.bValid)
        return text;
    CString value;
    // The raw value divides the base, so a larger value means a lower frequency; zero skips the
    // division and is shown as a plain number. A result of 20000 reads "20.00kHz", while exactly
    // 1000 still reads "1000Hz".
    if (entry.nID == PARA_ID_FREQUENCY && entry.nValue > 0) {
        const double frequency = PARA_FREQUENCY_BASE / entry.nValue;
        if (frequency > 1000)
            value.Format("%.2fkHz", frequency / 1000);
        else
            value.Format("%dHz", WholeWithin<int>(frequency, WHOLE_TRUNCATE, 0));
    } else if (entry.nKind == PARA_KIND_SCALED) {
        value = ScaledText(entry);
    } else if (entry.nKind == PARA_KIND_CHOICE) {
        value = ChoiceText(entry);
    } else {
        value.Format("%d", entry.nValue);
    }
    return text + value;
}

// Copies the connection's values into the table while building the rows, so a local nValue gives
// way to the one GetPara supplies. A row whose GetPara fails is marked not valid.
void CPageparaSet::FillList() {
    if (m_listPara.GetSafeHwnd() == nullptr || m_pParaTable == nullptr || m_nParaCount <= 0)
        return;
    m_listPara.ResetContent();
    for (int i = 0; i < m_nParaCount; ++i) {
        tagDEVPARASET& entry = m_pParaTable[i];
        entry.bValid = m_pUSBCnnt && m_pUSBCnnt->GetPara(entry.nID, &entry.nValue) ? 1 : 0;
        m_listPara.AddString(GetParaStr(m_pParaTable, i));
    }
    // ResetContent dropped the selection. SetCurSel sends no selection notice, so OnSelChangeList
    // does not run from here.
    if (m_nSelRow >= 0 && m_nSelRow < m_nParaCount)
        m_listPara.SetCurSel(m_nSelRow);
}

// Refills the list only when a value differs, which spares an unchanged list the loss of its
// scroll position. A row that was blank and now has a value counts as a difference even if the
// numbers match; an id without a value does not.
void CPageparaSet::ResetParaList(tagDEVPARASET* pTable, int nCount) {
    if (m_listPara.GetSafeHwnd() == nullptr || pTable == nullptr || nCount <= 0 || m_pUSBCnnt == nullptr)
        return;
    bool differs = false;
    for (int i = 0; i < nCount && !differs; ++i) {
        int value = 0;
        differs =
            m_pUSBCnnt->GetPara(pTable[i].nID, &value) && (value != pTable[i].nValue || !pTable[i].bValid);
    }
    if (differs && pTable == m_pParaTable && nCount == m_nParaCount)
        FillList();
}

// Guards each use of m_nSelRow as an index: the row is -1 when nothing is selected, and the list
// may be missing or hold fewer rows than the table.
bool CPageparaSet::RowInList() const {
    return m_pParaTable != nullptr && m_nSelRow >= 0 && m_nSelRow < m_nParaCount &&
           m_listPara.GetSafeHwnd() != nullptr && m_nSelRow < m_listPara.GetCount();
}

// Passes the row's value to the connection and redraws its text. A list box cannot change a string
// in place, so the row is deleted and inserted again, which loses the selection and makes the
// SetCurSel necessary.
void CPageparaSet::ResetPara(int row) {
    if (m_pParaTable == nullptr || row < 0 || row >= m_nParaCount)
        return;
    tagDEVPARASET& entry = m_pParaTable[row];
    if (m_pUSBCnnt)
        m_pUSBCnnt->SetPara(entry.nID, &entry.nValue);
    if (m_listPara.GetSafeHwnd() && row < m_listPara.GetCount()) {
        m_listPara.DeleteString((UINT)row);
        m_listPara.InsertString(row, GetParaStr(m_pParaTable, row));
        m_listPara.SetCurSel(m_nSelRow);
    }
}

// Brings the edit, the spin control and the picture in line with the selected row. A choice has no
// number to type, so both controls are disabled for it and only plus and minus change it.
void CPageparaSet::ShowSelected() {
    if (m_hWnd == nullptr || !RowInList())
        return;
    const tagDEVPARASET& entry = m_pParaTable[m_nSelRow];
    const BOOL editable = entry.nKind != PARA_KIND_CHOICE && PageIdle();
    if (CWnd* edit = GetDlgItem(IDC_PARA_VALUE))
        edit->EnableWindow(editable);
    if (CWnd* spin = GetDlgItem(IDC_PARA_SPIN))
        spin->EnableWindow(editable);
    if (entry.nKind != PARA_KIND_CHOICE) {
        // The float nearest the raw value times the factor's decimal, not their product in float.
        m_fEditValue = entry.nKind == PARA_KIND_SCALED ? (float)DecimalMultiple(entry.fFactor, entry.nValue)
                                                       : (float)entry.nValue;
        UpdateData(FALSE);
        // Keeps the text exactly as the edit displays it, so that Enter on an untouched field can
        // be told from a new entry.
        GetDlgItemText(IDC_PARA_VALUE, m_strShownValue);
    }
    Invalidate();
}

void CPageparaSet::OnSelChangeList() {
    m_nSelRow = m_listPara.GetCurSel();
    if (m_nSelRow < 0)
        return;
    ShowSelected();
}

// Steps the raw integer, not the scaled value: at a factor of 0.005 one step changes the shown
// quantity by 0.005. A choice flips between 0 and 1 for either button. The spin delta is negated,
// so -1 raises the value by 1, and it is widened first so that even the lowest int can be negated.
void CPageparaSet::ChangeValue(Step step, int delta) {
    if (!RowInList())
        return;
    tagDEVPARASET& entry = m_pParaTable[m_nSelRow];
    if (entry.nKind == PARA_KIND_CHOICE) {
        if (step == Step::Spin)
            return;
        entry.nValue = 1 - entry.nValue;
    } else {
        // The controller keeps a 32-bit integer: a step past its end is refused as a typed value past it
        // is, and the value stays at the end; it is never sent wrapped to the other end. A hold ends
        // there, and a press and its click are told once.
        const int64_t by = step == Step::Up ? 1 : step == Step::Down ? -1 : -static_cast<int64_t>(delta);
        int next = 0;
        if (!StepFits<int>(entry.nValue, by, next)) {
            // The hold ends before the message box opens, because the box runs its own message
            // loop, in which the step timer would go on stepping.
            m_bPlusHeld = m_bMinusHeld = 0;
            if (!m_bEndTold)
                AfxMessageBox(IDS_PARA_OUT_OF_RANGE, MB_OK | MB_ICONEXCLAMATION);
            m_bEndTold = 1;
            ShowSelected();
            return;
        }
        entry.nValue = next;
    }
    // The new value goes to the connection first; the query started afterwards then asks the
    // device for its values again, unless a round is already running.
    ResetPara(m_nSelRow);
    ShowSelected();
    CheckDevParas();
}

// The click ends a press: the press's refusal at the end of the range was told, the next press is told
// again.
void CPageparaSet::OnPlus() {
    ChangeValue(Step::Up);
    m_bEndTold = 0;
}

void CPageparaSet::OnMinus() {
    ChangeValue(Step::Down);
    m_bEndTold = 0;
}

// Each spin notice counts as a press of its own, so a refusal is told again. The zero result lets
// the control carry out its own position change.
void CPageparaSet::OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    m_bEndTold = 0;
    ChangeValue(Step::Spin, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    *pResult = 0;
}

// Starts a round unless one is running, so at most one thread uses the block. The timer can
// therefore call this freely.
void CPageparaSet::CheckDevParas() {
    if (m_query.bRunning.load() || m_pParaTable == nullptr || m_pUSBCnnt == nullptr)
        return;
    WaitQueryEnd(FALSE); // the object of the round before, whose thread has ended
    m_query.pCnnt = m_pUSBCnnt;
    m_query.nCount = m_nParaCount;
    m_query.pTable = m_pParaTable;
    m_query.bCancel = 0;
    // Set before the thread exists, so the thread's own clearing at its end cannot be overwritten
    // by a late 1.
    m_query.bRunning = 1;
    // The thread starts suspended so that m_bAutoDelete is cleared before it can finish. Otherwise
    // MFC would delete the object at the thread's end and WaitQueryEnd would use a dangling
    // pointer.
    m_pQueryThread = AfxBeginThread(QueryDevParas, &m_query, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (m_pQueryThread == nullptr) {
        m_query.bRunning = 0;
        return;
    }
    m_pQueryThread->m_bAutoDelete = FALSE;
    m_pQueryThread->ResumeThread();
}

// Blocks the calling thread until the round has ended, then frees the thread object. Without
// cancel it is meant for a round that has already cleared bRunning; with cancel it still waits for
// a send in progress.
void CPageparaSet::WaitQueryEnd(BOOL cancel) {
    if (m_pQueryThread == nullptr)
        return;
    if (cancel)
        m_query.bCancel = 1;
    WaitForSingleObject(m_pQueryThread->m_hThread, INFINITE);
    delete m_pQueryThread;
    m_pQueryThread = nullptr;
}

// The picture fills the space left of the plus button and above the edit, less a margin of 8, so
// moving either control in the dialog resizes it.
CRect CPageparaSet::GetDrawRect() {
    CRect rect(0, 0, hostlink::ItemRect(this, IDC_PARA_PLUS).left,
               hostlink::ItemRect(this, IDC_PARA_VALUE).top);
    rect.DeflateRect(kPictureInset, kPictureInset);
    return rect;
}

void CPageparaSet::OnPaint() {
    // Constructed before the early return because it validates the update region; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!RowInList())
        return;
    const tagDEVPARASET& entry = m_pParaTable[m_nSelRow];
    CRect rect = GetDrawRect();
    CPen frame(PS_SOLID, 3, kPictureFrame);
    CPen* oldPen = dc.SelectObject(&frame);
    CBrush* oldBrush = (CBrush*)dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(rect);
    // The pen and the font further down are selected out before their objects are destroyed, since
    // GDI does not delete an object still selected into a device context.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    rect.DeflateRect(kPictureInset, kPictureInset);
    dc.FillSolidRect(rect, ::GetSysColor(COLOR_WINDOW));

    CString name, value;
    name.LoadString((UINT)entry.nName);
    // The frequency has no case of its own here: the picture shows its raw number, where the list
    // row shows Hz or kHz.
    if (entry.nKind == PARA_KIND_SCALED)
        value = ScaledText(entry);
    else if (entry.nKind == PARA_KIND_CHOICE)
        value = ChoiceText(entry);
    else
        value.Format("%ld", (long)entry.nValue);
    LOGFONT lf{};
    lf.lfHeight = kPictureFontHeight;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetTextColor(kPictureText);
    dc.SetBkMode(TRANSPARENT);
    CRect upper = rect, lower = rect;
    // The name takes the upper half and the value the lower; a height of 101 splits into 50 and
    // 51.
    upper.bottom = lower.top = rect.top + rect.Height() / 2;
    dc.DrawText(name, upper, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.DrawText(value, lower, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(oldFont);
}

// Sees mouse and key messages before the controls do. A button press has to be caught here because
// BN_CLICKED arrives only on release, too late to start a hold. Mouse messages still go on to the
// base class, so the buttons work as usual.
BOOL CPageparaSet::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_LBUTTONDOWN) {
        const int id = ::GetDlgCtrlID(pMsg->hwnd);
        if (::GetParent(pMsg->hwnd) == m_hWnd && ::IsWindowEnabled(pMsg->hwnd)) {
            m_bEndTold = 0;
            if (id == IDC_PARA_PLUS) {
                m_bPlusHeld = 1;
                ChangeValue(Step::Up);
            } else if (id == IDC_PARA_MINUS) {
                m_bMinusHeld = 1;
                ChangeValue(Step::Down);
            }
        }
    } else if (pMsg->message == WM_LBUTTONUP) {
        m_bPlusHeld = m_bMinusHeld = 0;
    } else if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
               (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        const HWND edit = ::GetDlgItem(m_hWnd, IDC_PARA_VALUE);
        // Enter is swallowed even outside the edit, so it does not reach the property sheet as a
        // press of its default button.
        if (::GetFocus() != edit || !RowInList())
            return TRUE;
        char text[64] = {};
        ::GetWindowText(edit, text, sizeof text);
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
        // would reject a good number.
        errno = 0;
        const double typed = std::strtod(text, &end);
        tagDEVPARASET& entry = m_pParaTable[m_nSelRow];
        // Empty or non-numeric text leaves end at the start of the buffer, and the entry is
        // refused with a beep and no change.
        if (end == text || errno == ERANGE || entry.nKind == PARA_KIND_CHOICE) {
            MessageBeep(MB_ICONEXCLAMATION);
            return TRUE;
        }
        // The text as shown keeps the value: its six digits may not carry every digit of the raw value.
        if (m_strShownValue == text) {
            ShowSelected();
            return TRUE;
        }
        // The raw value of the typed decimal, truncated: 0.3 at a factor of 0.1 is 3 (not the 2 of
        // 0.3 / 0.1f in binary). The controller keeps a 32-bit integer: a value that does not fit is
        // refused, not sent wrapped.
        const double raw = entry.nKind == PARA_KIND_SCALED
                               ? DecimalRatio(typed, 1.0, entry.fFactor, DECIMAL_TRUNCATE)
                               : DecimalWord(typed, 0, DECIMAL_TRUNCATE);
        int32_t word = 0;
        // Typing 3000000000 in an integer row exceeds 2147483647: the message appears, the table
        // keeps its value and ShowSelected puts the old text back.
        if (!WholeFits<int32_t>(raw, WHOLE_TRUNCATE, word)) {
            AfxMessageBox(IDS_PARA_OUT_OF_RANGE, MB_OK | MB_ICONEXCLAMATION);
            ShowSelected();
            return TRUE;
        }
        entry.nValue = word;
        ResetPara(m_nSelRow);
        ShowSelected();
        CheckDevParas();
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CPageparaSet::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kStepTimer) {
        // A hold whose button lost the mouse ends with it.
        if ((m_bPlusHeld && GetCapture() != &m_btnPlus) || (m_bMinusHeld && GetCapture() != &m_btnMinus))
            m_bPlusHeld = m_bMinusHeld = 0;
        // The press itself made the first step; a hold then adds one every 100 ms, about ten a
        // second.
        if (m_bPlusHeld)
            ChangeValue(Step::Up);
        if (m_bMinusHeld)
            ChangeValue(Step::Down);
        const int state = m_pUSBCnnt ? m_pUSBCnnt->m_nWorkState.load() : 0;
        // Paused counts as idle, so parameters stay editable during a pause, and a change between
        // the two states leaves the controls alone.
        const int compared = state == DEV_WORK_PAUSED ? DEV_WORK_IDLE : state;
        if (compared != m_nLastWorkState) {
            m_nLastWorkState = compared;
            const BOOL idle = compared == DEV_WORK_IDLE;
            m_btnPlus.EnableWindow(idle);
            m_btnMinus.EnableWindow(idle);
            ShowSelected();
            // ShowSelected returns early when no row is selected, so the edit and spin control
            // have to follow the work state here.
            if (!RowInList()) {
                if (CWnd* edit = GetDlgItem(IDC_PARA_VALUE))
                    edit->EnableWindow(idle);
                if (CWnd* spin = GetDlgItem(IDC_PARA_SPIN))
                    spin->EnableWindow(idle);
            }
        }
    } else if (nIDEvent == kRefreshTimer) {
        // A hidden page sends no queries. The comparison comes first to show what the finished
        // round brought in, and only then does the next round start.
        if (IsWindowVisible() && !m_query.bRunning.load()) {
            ResetParaList(m_pParaTable, m_nParaCount);
            CheckDevParas();
        }
    } else {
        CPropertyPage::OnTimer(nIDEvent);
    }
}

// The timers stop first so that no new round is started, then the running one is cancelled and
// awaited while the page still exists.
void CPageparaSet::OnDestroy() {
    KillTimer(kStepTimer);
    KillTimer(kRefreshTimer);
    WaitQueryEnd(TRUE);
    CPropertyPage::OnDestroy();
}
