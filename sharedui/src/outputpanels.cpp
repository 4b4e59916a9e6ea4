// The cutter and platform output panels and their more sheet (outputpanels.h).
#include "outputpanels.h"

#include "decimalword.h"
#include "dlginputpassword.h"
#include "dlglmtset.h"
#include "dlgpararecord.h"
#include "pagetemplates.h"
#include "stepword.h"
#include "syspara.h"
#include "unitrange.h"
#include "wholenumber.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

using namespace sharedui::tmpl;

constexpr int kMultiCheck = 1290;
// The ids from here to kLength2 must stay consecutive: CPageOutMulti::EnableValues walks 1291 to
// 1294 and expects a control on the page for each number. The two length ids are used again by the
// other templates below.
constexpr int kMultiCount = 1291;
constexpr int kMultiSpin = 1292;
constexpr int kLength1 = 1293;
constexpr int kLength2 = 1294;
constexpr int kMoreCheck = 1295;
constexpr int kOutMultiCount = 1330;
constexpr int kOutMultiSpin = 1332;
// These controls matter only when the drawing needs more than one sheet; CDlg2DOutSet::CountPages
// enables or disables them together.
constexpr int kMorePagesControls[] = {IDC_OUT_ALL, IDC_OUT_PAGE_COUNT, IDC_OUT_PAGE_TEXT, 1280};

// Adds the controls both panels have. COutSetPanel maps and exchanges several of them by id for
// either panel, so removing one here breaks the shared code, not just one dialog.
void AddPanelCommon(winport::DialogTemplate& t) {
    t.items.push_back({IDC_OUT_WIDTH, "Edit", "", kEdit | WS_GROUP, 60, 7, 60, 12});
    t.items.push_back({IDC_OUT_HEIGHT, "Edit", "", kEdit, 60, 22, 60, 12});
    t.items.push_back({IDC_OUT_MATERIAL, "Button", "", kPush, 130, 7, 40, 14});
    t.items.push_back({1239, "Button", "", kCheck, 7, 37, 80, 10});
    t.items.push_back({IDC_OUT_ROTATE, "Button", "", kCheck, 7, 50, 80, 10});
    t.items.push_back({1297, "Button", "", kCheck, 7, 63, 80, 10});
    t.items.push_back({IDC_OUT_PROGRESS, "msctls_progress32", "", 0, 7, 160, 160, 10});
    t.items.push_back({IDC_OUT_MORE, "Button", "", kPush, 7, 175, 50, 14});
    t.items.push_back({IDC_OUT_START, "Button", "", kPush, 60, 175, 50, 14});
    t.items.push_back({IDCANCEL, "Button", "", kPush, 113, 175, 50, 14});
}

void RegisterOutputTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<winport::DialogTemplate> all;
        winport::DialogTemplate cut{IDD_2D_OUT_SET, "", WS_POPUP | WS_CAPTION, 0, 0, 180, 200, {}};
        AddPanelCommon(cut);
        cut.items.push_back({1238, "Button", "", kCheck, 90, 37, 80, 10});
        cut.items.push_back({1289, "Button", "", kCheck, 90, 50, 80, 10});
        cut.items.push_back({1280, "Button", "", kCheck, 90, 63, 80, 10});
        cut.items.push_back({IDC_OUT_ALL, "Button", "", kCheck, 7, 76, 80, 10});
        cut.items.push_back({IDC_OUT_PAGE_COUNT, "Edit", "", kEdit | ES_READONLY, 90, 76, 40, 12});
        cut.items.push_back({IDC_OUT_PAGE_TEXT, "Edit", "", kEdit, 7, 91, 160, 12});
        AddRadioGroup(cut, 1233, 2, 108);
        AddRadioGroup(cut, 1273, 2, 121);
        all.push_back(cut);

        winport::DialogTemplate plat{IDD_PLAT_OUT_SET, "", WS_POPUP | WS_CAPTION, 0, 0, 180, 200, {}};
        AddPanelCommon(plat);
        all.push_back(plat);

        winport::DialogTemplate multi{IDD_OUT_MULTI_PAGE, "", WS_CHILD | WS_CAPTION, 0, 0, 200, 80, {}};
        multi.items = {
            {kMultiCheck, "Button", "", kCheck, 7, 7, 80, 10},
            {kMultiCount, "Edit", "", kEdit, 60, 22, 40, 12},
            {kMultiSpin, "msctls_updown32", "", kSpin, 100, 22, 10, 12},
            {kLength1, "Edit", "", kEdit, 60, 37, 60, 12},
            {kLength2, "Edit", "", kEdit, 60, 52, 60, 12},
        };
        all.push_back(multi);

        winport::DialogTemplate more{IDD_2D_OUT_MORE, "", WS_CHILD | WS_CAPTION, 0, 0, 200, 80, {}};
        more.items = {{kMoreCheck, "Button", "", kCheck, 7, 7, 80, 10},
                      {kLength2, "Edit", "", kEdit, 60, 22, 60, 12}};
        all.push_back(more);

        winport::DialogTemplate outMulti{IDD_OUT_MULTI, "", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 200,
                                         100,           {}};
        outMulti.items = {
            {kOutMultiCount, "Edit", "", kEdit, 60, 7, 40, 12},
            {kOutMultiSpin, "msctls_updown32", "", kSpin, 100, 7, 10, 12},
            {kLength1, "Edit", "", kEdit, 60, 22, 60, 12},
            {kLength2, "Edit", "", kEdit, 60, 37, 60, 12},
            {IDOK, "Button", "", kTab | BS_DEFPUSHBUTTON, 90, 79, 50, 14},
            {IDCANCEL, "Button", "", kPush, 143, 79, 50, 14},
        };
        all.push_back(outMulti);

        RegisterMissing(all);
    });
}

// Handing the id through lets a constructor register the templates inside its initializer list,
// before the base class receives the id.
UINT Templates(UINT id) {
    RegisterOutputTemplates();
    return id;
}

// The result of the read is dropped, so callers fill the record first with the values they want to
// start from. The two panel constructors need to know whether a record was found and call
// ReadDlgParaRecord themselves.
template <class T> void ReadRecord(WORD id, T& record) {
    sharedui::ReadDlgParaRecord(id, &record, sizeof record);
}
// The record is passed as its raw bytes with its size, so changing the fields or layout of a
// record type changes what is stored.
template <class T> void WriteRecord(WORD id, const T& record) {
    sharedui::WriteDlgParaRecord(id, &record, sizeof record);
}

// The pieces along one side; UINT_MAX for more than CUTPAGE_MAX_PAGES.
UINT Pieces(double length, double piece) {
    const double whole = std::floor(length / piece);
    // The negated comparison also catches a quotient that is not a number, which a plain "greater
    // than" would let through to the conversion.
    if (!(whole <= CUTPAGE_MAX_PAGES))
        return UINT_MAX;
    // A leftover strip costs one more piece only if it is wider than the fit tolerance. A length
    // of 2500 on pieces of 1000 gives 2 whole and 500 left, so 3; a length of 2000 leaves nothing
    // and gives 2.
    return WholeWithin<UINT>(whole, WHOLE_TRUNCATE, 0u) +
           (length - whole * piece > CutSheetFitTolerance(piece) ? 1u : 0u);
}

// A text used inside a format as plain text: every '%' doubled.
CString FormatLiteral(const char* text) {
    CString out;
    for (const char* p = text; *p; ++p) {
        out += *p;
        if (*p == '%')
            out += '%';
    }
    return out;
}

} // namespace

// Returns the number of sheets in a plain grid, or 0 when there is no material or the grid exceeds
// CUTPAGE_MAX_PAGES. Turning swaps which drawing side each material side divides: a 3000 by 1000
// drawing on 1000 by 1500 material takes 3 x 1 = 3 sheets straight, but 1 x 2 = 2 turned.
UINT CountOutputPages(double W, double H, double mw, double mh, bool turned) {
    if (mw <= OUTSET_EPS || mh <= OUTSET_EPS)
        return 0;
    const UINT a = turned ? Pieces(H, mw) : Pieces(W, mw);
    const UINT b = turned ? Pieces(W, mh) : Pieces(H, mh);
    // The product is formed in 64 bits because two 32-bit counts could wrap around and slip under
    // the limit.
    if (a == UINT_MAX || b == UINT_MAX || (uint64_t)a * b > CUTPAGE_MAX_PAGES)
        return 0;
    return a * b;
}

// ---- multiple output page, third page, multiple output dialog

IMPLEMENT_DYNCREATE(CPageOutMulti, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageOutMulti, CPageUnitSet)
ON_BN_CLICKED(kMultiCheck, &CPageOutMulti::OnMulti)
ON_NOTIFY(UDN_DELTAPOS, kMultiSpin, &CPageOutMulti::OnDeltaposCount)
END_MESSAGE_MAP()

CPageOutMulti::CPageOutMulti() : CPageUnitSet(Templates(IDD_OUT_MULTI_PAGE)) {
    // The record starts with the members' own initial values, so fields the read leaves alone come
    // back unchanged.
    tagOUTMULTIREC record{m_nCount, m_fLength1, m_fLength2};
    ReadRecord(DLGPARA_OUTMULTI_PAGE, record);
    m_nCount = record.nCount;
    m_fLength1 = record.fLength1;
    m_fLength2 = record.fLength2;
}

void CPageOutMulti::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, kLength2, m_editLength2);
    DDX_Control(pDX, kLength1, m_editLength1);
    DDX_Check(pDX, kMultiCheck, m_bMulti);
    DDX_Text(pDX, kMultiCount, m_nCount);
    DDX_TextMetric(pDX, kLength1, m_fLength1);
    DDX_TextMetric(pDX, kLength2, m_fLength2);
}

void CPageOutMulti::EnableValues() {
    for (int id = kMultiCount; id <= kLength2; ++id)
        GetDlgItem(id)->EnableWindow(m_bMulti != 0);
}

BOOL CPageOutMulti::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    // The spins can be made only after the base OnInitDialog, whose first data exchange attaches
    // the edit members to their windows through DDX_Control.
    m_editLength2.CreateSpin();
    m_editLength1.CreateSpin();
    EnableValues();
    return TRUE;
}

void CPageOutMulti::OnMulti() {
    // The check state has to reach m_bMulti before EnableValues looks at it. If some text on the
    // page cannot be read, UpdateData fails and the controls stay as they were.
    if (UpdateData(TRUE))
        EnableValues();
}

void CPageOutMulti::OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // The step starts from the text on screen, not from m_nCount, which may be older than what was
    // typed. Text that is not a number reads as 0 and is raised to 1 before the step; the dialog
    // version further down uses 0 as its floor.
    m_nCount = SpinWithin(std::max((int)GetDlgItemInt(kMultiCount, nullptr, TRUE), 1),
                          reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta, 1);
    SetDlgItemInt(kMultiCount, (UINT)m_nCount, TRUE);
}

void CPageOutMulti::OnOK() {
    UpdateData(TRUE);
    // The braces fill the record by position, so this order must match the fields of
    // tagOUTMULTIREC, where count comes before the two lengths.
    WriteRecord(DLGPARA_OUTMULTI_PAGE, tagOUTMULTIREC{m_nCount, m_fLength1, m_fLength2});
    CPageUnitSet::OnOK();
}

IMPLEMENT_DYNCREATE(CPage2DOutMore, CPageUnitSet)

CPage2DOutMore::CPage2DOutMore() : CPageUnitSet(Templates(IDD_2D_OUT_MORE)) {
    tagOUTMOREREC record{m_bCheck, m_fLength};
    ReadRecord(DLGPARA_OUTMORE_PAGE, record);
    m_bCheck = record.bCheck;
    m_fLength = record.fLength;
}

void CPage2DOutMore::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, kLength2, m_editLength);
    DDX_Check(pDX, kMoreCheck, m_bCheck);
    DDX_TextMetric(pDX, kLength2, m_fLength);
}

BOOL CPage2DOutMore::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editLength.CreateSpin();
    return TRUE;
}

void CPage2DOutMore::OnOK() {
    UpdateData(TRUE);
    WriteRecord(DLGPARA_OUTMORE_PAGE, tagOUTMOREREC{m_bCheck, m_fLength});
    CPageUnitSet::OnOK();
}

IMPLEMENT_DYNAMIC(CDlgOutMulti, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgOutMulti, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, kOutMultiSpin, &CDlgOutMulti::OnDeltaposCount)
END_MESSAGE_MAP()

CDlgOutMulti::CDlgOutMulti(CWnd* pParent) : CDlgUnit(Templates(IDD_OUT_MULTI), pParent) {
    // Unlike the page above, this dialog starts from a zeroed record, not from the members'
    // initial values.
    tagOUTMULTIREC record{};
    ReadRecord(DLGPARA_OUTMULTI, record);
    m_nCount = record.nCount;
    m_fLength1 = record.fLength1;
    m_fLength2 = record.fLength2;
}

void CDlgOutMulti::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, kLength2, m_editLength2);
    DDX_Control(pDX, kLength1, m_editLength1);
    DDX_TextMetric(pDX, kLength1, m_fLength1);
    DDX_Text(pDX, kOutMultiCount, m_nCount);
    DDX_TextMetric(pDX, kLength2, m_fLength2);
}

BOOL CDlgOutMulti::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editLength2.CreateSpin();
    m_editLength1.CreateSpin();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgOutMulti::OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    m_nCount = SpinWithin(std::max((int)GetDlgItemInt(kOutMultiCount, nullptr, TRUE), 0),
                          reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta, 0);
    SetDlgItemInt(kOutMultiCount, (UINT)m_nCount, TRUE);
}

void CDlgOutMulti::OnOK() {
    // The handler does not call UpdateData itself: it relies on the base OnOK having read the
    // controls into the members, so the record is written after it.
    CDlgUnit::OnOK();
    WriteRecord(DLGPARA_OUTMULTI, tagOUTMULTIREC{m_nCount, m_fLength1, m_fLength2});
}

// ---- what both panels share

IMPLEMENT_DYNAMIC(COutSetPanel, CDlgUnit)

BEGIN_MESSAGE_MAP(COutSetPanel, CDlgUnit)
ON_BN_CLICKED(IDC_OUT_START, &COutSetPanel::OnStart)
ON_BN_CLICKED(IDC_OUT_MATERIAL, &COutSetPanel::OnMaterial)
ON_BN_CLICKED(IDC_OUT_MORE, &COutSetPanel::OnMore)
ON_BN_CLICKED(1239, &COutSetPanel::OnUpdateCheck)
ON_BN_CLICKED(IDC_OUT_ROTATE, &COutSetPanel::OnUpdateCheck)
ON_BN_CLICKED(1297, &COutSetPanel::OnUpdateCheck)
ON_EN_KILLFOCUS(IDC_OUT_WIDTH, &COutSetPanel::OnKillfocusSize)
ON_EN_KILLFOCUS(IDC_OUT_HEIGHT, &COutSetPanel::OnKillfocusSize)
END_MESSAGE_MAP()

COutSetPanel::COutSetPanel(UINT nIDTemplate, CWnd* pParent) : CDlgUnit(Templates(nIDTemplate), pParent) {}

void COutSetPanel::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OUT_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_OUT_WIDTH, m_editWidth);
    DDX_Control(pDX, IDC_OUT_HEIGHT, m_editHeight);
    // Height is checked before width. When a refusal throws, the exchange ends there, so with two
    // bad lengths only the height is reported and the width is not read.
    ExchangeSheetLength(pDX, IDC_OUT_HEIGHT, m_fHeight);
    ExchangeSheetLength(pDX, IDC_OUT_WIDTH, m_fWidth);
}

// Moves one sheet length between edit and member. Writing to the control, or reading on a panel
// without size limits, is the ordinary metric exchange; otherwise the text is checked first, and
// value changes only if the length is accepted. What a refusal does depends on the flags its
// callers set: carry on with the old value, fail silently, or show a message and fail.
void COutSetPanel::ExchangeSheetLength(CDataExchange* pDX, int nIDC, float& value) {
    if (!pDX->m_bSaveAndValidate || !LimitsSheetSize()) {
        DDX_TextMetric(pDX, nIDC, value);
        return;
    }
    // Text that is not a number, or a number no float holds, gets the same answer as a number out of
    // range (and only that one).
    CString text;
    GetDlgItemText(nIDC, text);
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // Blanks after the number are allowed, so "12 " passes. "12mm" leaves text behind the number
    // and is refused, and an empty edit is refused because strtod consumed nothing.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // The exchange runs on a copy, so a number that turns out to be out of range does not
    // overwrite the last good length.
    float typed = value;
    if (end != (LPCTSTR)text && end && *end == 0 && std::isfinite(number) &&
        std::fabs(number) <= BinaryWidened(FLT_MAX)) {
        DDX_TextMetric(pDX, nIDC, typed);
        // The length is the decimal the float holds, as the pages are counted on it.
        if (DecimalValue(typed) >= CUTSHEET_MIN_MM && DecimalValue(typed) <= CUTSHEET_MAX_MM) {
            value = typed;
            return;
        }
    } else {
        // DDX_TextMetric was not reached on this branch, so the edit must be named as the last
        // control here: the unit lookup below and the focus set by Fail both depend on it.
        pDX->PrepareEditCtrl(nIDC);
    }
    // OnKillfocusSize reads this flag afterwards, since SizeChanged returns nothing that would
    // tell it of the refusal.
    m_bRefused = true;
    // Returning without Fail lets the rest of the exchange go on, so the other controls are still
    // read while this length keeps its old value.
    if (m_bKeepOnRefusal)
        return;
    if (m_bSilentRefusal)
        pDX->Fail();
    // The limits in the unit the refused text was shown in, each a number the panel takes typed back.
    const tagLENGTHUNIT unit = TextUnit(pDX->m_hWndLastControl, SYSPARA_LENGTH_UNIT_BLOCK);
    const CString label(unit.szLabel, (int)strnlen(unit.szLabel, sizeof unit.szLabel));
    // Sends a limit text down the same path as typed text, because rounding can push it outside
    // the range. If the lower limit were 10 mm and the unit 25.4 mm, "0.39" would mean 9.906 mm
    // and be rejected, while "0.40" means 10.16 mm and passes.
    const auto accepts = [&unit](const CString& limit) {
        const double mm = DecimalValue(TypedUnitValue(std::strtod(limit, nullptr), unit));
        return mm >= CUTSHEET_MIN_MM && mm <= CUTSHEET_MAX_MM;
    };
    text.Format("Please enter a sheet length from %s %s to %s %s.",
                (LPCTSTR)InwardLimitText(CUTSHEET_MIN_MM / unit.dFactor, false, -UNIT_LIMIT_DIGITS, accepts),
                (LPCTSTR)label,
                (LPCTSTR)InwardLimitText(CUTSHEET_MAX_MM / unit.dFactor, true, -UNIT_LIMIT_DIGITS, accepts),
                (LPCTSTR)label);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

BOOL COutSetPanel::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editWidth.CreateSpin();
    m_editHeight.CreateSpin();
    return TRUE;
}

// The panel does not end itself; it asks its parent to close. Without a parent, Cancel does
// nothing.
void COutSetPanel::OnCancel() {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CLOSE);
}

void COutSetPanel::OnStart() {
    // What the panel shows is what is cut: an edit not yet left is read too. A click takes the focus
    // from the edit first; a refusal shown then is not shown twice.
    m_bSilentRefusal = m_bFocusRefused;
    // The flag covers one click only, so a later click on the same bad text shows the message
    // again.
    m_bFocusRefused = false;
    const BOOL read = UpdateData(TRUE);
    m_bSilentRefusal = false;
    if (!read)
        return;
    // The settings must be stored before the message goes out, because SendMessage runs the
    // owner's handler at once, before this call returns.
    StorePanel();
    if (m_pOwner)
        m_pOwner->SendMessage(WM_PREPARECUTDATA, 0, (LPARAM)&m_progress);
}

void COutSetPanel::OnUpdateCheck() {
    // Clicking a check box also takes the focus from a size edit first, so OnKillfocusSize may
    // already have shown the refusal; the read in UpdatePanel then fails without a second message.
    m_bSilentRefusal = m_bFocusRefused;
    m_bFocusRefused = false;
    UpdatePanel();
    m_bSilentRefusal = false;
}

void COutSetPanel::OnKillfocusSize() {
    m_bRefused = false;
    SizeChanged();
    // Set anew each time an edit is left, so a corrected length also clears an earlier refusal.
    m_bFocusRefused = m_bRefused;
}

BOOL COutSetPanel::PreTranslateMessage(MSG* pMsg) {
    // Both halves of the Enter key are swallowed, so it does not press a button or close the
    // panel. The work is done on release: a size edit is applied first, then the focus moves to
    // the next tab stop.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) && pMsg->wParam == VK_RETURN) {
        if (pMsg->message == WM_KEYUP) {
            const int from = ::GetDlgCtrlID(pMsg->hwnd);
            if (from == IDC_OUT_WIDTH || from == IDC_OUT_HEIGHT)
                SizeChanged();
            if (CWnd* next = GetNextDlgTabItem(CWnd::FromHandle(pMsg->hwnd)))
                next->SetFocus();
        }
        return TRUE;
    }
    return CDlgUnit::PreTranslateMessage(pMsg);
}

void COutSetPanel::OnMaterial() {
    CString file;
    GetSystemParaFileName(file);
    // Zeroed so that entries the read does not fill count as unused and stay off the list.
    tagMATERIALSIZELIST sizes{};
    ReadSystemPara(file, SYSPARA_MATERIAL_SIZE_BLOCK, &sizes);
    const tagLENGTHUNIT unit = ReadUnitRecord(SYSPARA_LENGTH_UNIT_BLOCK);
    CString format;
    // The format is built in two passes. With 2 decimals and the label "mm" the first pass gives
    // "%s(%.2f,%.2f)mm", which the loop then fills for each size. A percent sign in the label has
    // to be doubled to survive the second pass.
    format.Format("%%s(%%.%df,%%.%df)%s", unit.nDecimals, unit.nDecimals,
                  (LPCTSTR)FormatLiteral(unit.szLabel));
    CDlgPopupList list(this);
    for (int i = 0; i < MATERIAL_SIZE_COUNT; ++i) {
        const tagMATERIALSIZE& e = sizes.entry[i];
        if (!e.bUsed)
            continue;
        const CString name(e.szName, (int)strnlen(e.szName, sizeof e.szName));
        CString line;
        line.Format(format, (LPCTSTR)name, e.nWidth / unit.dFactor, e.nHeight / unit.dFactor);
        list.m_texts.Add(line);
        // The entry's index travels with its text because unused entries are skipped: with only
        // entries 0 and 2 used, the second row must still lead to entry 2. The two arrays have to
        // grow together.
        list.m_values.Add((WORD)i);
    }
    CRect button;
    GetDlgItem(IDC_OUT_MATERIAL)->GetWindowRect(&button);
    list.m_ptPos = CPoint(button.CenterPoint().x, button.bottom);
    if (list.DoModal() != IDOK)
        return;
    const int chosen = list.m_list.m_nValue;
    if (chosen < 0 || chosen >= MATERIAL_SIZE_COUNT)
        return;
    m_fWidth = (float)sizes.entry[chosen].nWidth;
    m_fHeight = (float)sizes.entry[chosen].nHeight;
    // The chosen size must be in the edits before SizeChanged, which on the cutter panel reads
    // them back and would otherwise restore the old lengths.
    UpdateData(FALSE);
    SizeChanged();
}

void COutSetPanel::OnMore() {
    if (!m_pPara)
        return;
    UpdateData(TRUE);
    CPropertySheet sheet("");
    CPageJumpLength jump;
    CPageOutMulti multi;
    CPage2DOutMore more;
    // The page constructors have loaded stored records; the job's own values replace them here,
    // before the sheet is shown.
    jump.m_fLength1 = m_pPara->fJumpLength1;
    jump.m_fLength2 = m_pPara->fJumpLength2;
    // One number holds both the switch and the count. 3 shows as checked with 3, and -3 as
    // unchecked with 3, so the count survives being switched off. A count of 1 shows as unchecked
    // even if it was stored with the box checked.
    multi.m_bMulti = m_pPara->nMultiCount > 1 ? 1 : 0;
    multi.m_nCount = std::abs(m_pPara->nMultiCount);
    multi.m_fLength1 = m_pPara->fMultiLength1;
    multi.m_fLength2 = m_pPara->fMultiLength2;
    more.m_fLength = m_pPara->fMoreLength;
    more.m_bCheck = m_pPara->bMoreCheck;
    if (HasJumpAndMorePages())
        sheet.AddPage(&jump);
    sheet.AddPage(&multi);
    if (HasJumpAndMorePages())
        sheet.AddPage(&more);
    if (sheet.DoModal() != IDOK)
        return;
    // Pages that were not offered must not write back, so a panel without them leaves those job
    // settings untouched.
    if (HasJumpAndMorePages()) {
        m_pPara->fJumpLength1 = jump.m_fLength1;
        m_pPara->fJumpLength2 = jump.m_fLength2;
        m_pPara->fMoreLength = more.m_fLength;
        m_pPara->bMoreCheck = more.m_bCheck;
    }
    m_pPara->nMultiCount = multi.m_bMulti ? multi.m_nCount : -multi.m_nCount;
    m_pPara->fMultiLength1 = multi.m_fLength1;
    m_pPara->fMultiLength2 = multi.m_fLength2;
}

// ---- the cutter panel

IMPLEMENT_DYNAMIC(CDlg2DOutSet, COutSetPanel)

BEGIN_MESSAGE_MAP(CDlg2DOutSet, COutSetPanel)
ON_BN_CLICKED(1238, &CDlg2DOutSet::OnUpdateCheck)
ON_BN_CLICKED(1280, &CDlg2DOutSet::OnUpdateCheck)
ON_BN_CLICKED(1289, &CDlg2DOutSet::OnUpdateCheck)
ON_BN_CLICKED(IDC_OUT_ALL, &CDlg2DOutSet::OnOutputAll)
ON_MESSAGE(WM_PAGENUMBER, &CDlg2DOutSet::OnPageNumber)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlg2DOutSet::CDlg2DOutSet(CWnd* pParent) : COutSetPanel(IDD_2D_OUT_SET, pParent) {
    // Controls 1289 and 1297 have no field in this record; they keep their initial values unless
    // OnInitDialog takes them from m_pPara.
    tagCUTOUTSETREC r{};
    if (sharedui::ReadDlgParaRecord(DLGPARA_CUTOUTSET, &r, sizeof r)) {
        m_bCheck1280 = r.bCheck1280;
        m_bCheck1239 = r.bCheck1239;
        m_bOutputAll = r.bOutputAll;
        m_bRotate = r.bRotate;
        m_bColor = r.bColor;
        m_nPageCount = (UINT)r.nPageCount;
        m_fHeight = r.fHeight;
        m_fWidth = r.fWidth;
        m_nRadio1233 = r.nRadio1233;
        m_nRadio1273 = r.nRadio1273;
        m_strPageText = CString(r.szPageText, (int)strnlen(r.szPageText, sizeof r.szPageText));
    }
}

void CDlg2DOutSet::DoDataExchange(CDataExchange* pDX) {
    // The base exchange comes first, so a refused length that throws leaves all the members below
    // at their previous values.
    COutSetPanel::DoDataExchange(pDX);
    DDX_Check(pDX, 1280, m_bCheck1280);
    DDX_Check(pDX, 1239, m_bCheck1239);
    DDX_Check(pDX, IDC_OUT_ALL, m_bOutputAll);
    DDX_Check(pDX, IDC_OUT_ROTATE, m_bRotate);
    DDX_Check(pDX, 1238, m_bColor);
    DDX_Text(pDX, IDC_OUT_PAGE_COUNT, m_nPageCount);
    DDX_Text(pDX, IDC_OUT_PAGE_TEXT, m_strPageText);
    DDX_Radio(pDX, 1233, m_nRadio1233);
    DDX_Radio(pDX, 1273, m_nRadio1273);
    DDX_Check(pDX, 1289, m_bCheck1289);
    DDX_Check(pDX, 1297, m_bCheck1297);
}

BOOL CDlg2DOutSet::OnInitDialog() {
    COutSetPanel::OnInitDialog();
    // The job's settings take precedence over the stored record, which counts only when no job is
    // attached.
    if (m_pPara) {
        m_bCheck1297 = m_pPara->bCheck1297;
        m_nRadio1233 = m_pPara->nRadio1233;
        m_nRadio1273 = m_pPara->nRadio1273;
        m_bColor = m_pPara->nColorIndex >= 0 ? 1 : 0;
        m_bCheck1289 = m_pPara->bCheck1289;
        m_bCheck1239 = m_pPara->bCheck1239;
        m_bRotate = m_pPara->bRotate;
        m_fWidth = m_pPara->fMaterialWidth;
        m_fHeight = m_pPara->fMaterialHeight;
        m_bOutputAll = m_pPara->bOutputAll;
        m_strPageText =
            CString(m_pPara->szPageText, (int)strnlen(m_pPara->szPageText, sizeof m_pPara->szPageText));
        m_bCheck1280 = m_pPara->bCheck1280;
    }
    // The stored count belongs to an earlier drawing. If box 1280 is checked and one sheet is not
    // enough, CountPages does not work out a count, and 0 stays until OnPageNumber delivers one.
    m_nPageCount = 0;
    UpdateData(FALSE);
    GetDlgItem(IDC_OUT_PAGE_TEXT)->EnableWindow(!m_bOutputAll);
    CountPages(true);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Finds the sheet count and sets the page controls to match. With allowTurn the panel may check
// the rotate box itself: a 1500 by 900 drawing does not fit 1000 by 2000 material straight but
// does turned, so it becomes one rotated page. Check box clicks pass false, so that the user's own
// choice of rotation stands.
void CDlg2DOutSet::CountPages(bool allowTurn) {
    const double W = m_rcExtent.Width(), H = m_rcExtent.Height();
    // The material's sides are the decimals typed or stored, as the cutter's pages are laid on them.
    const double mw = DecimalValue(m_fWidth), mh = DecimalValue(m_fHeight);
    const double tw = CutSheetFitTolerance(mw), th = CutSheetFitTolerance(mh);
    bool enable = false;
    if (mw <= OUTSET_EPS || mh <= OUTSET_EPS) {
        m_nPageCount = 0; // no material, no pages
    } else if (W <= mw + tw && H <= mh + th) {
        m_nPageCount = 1;
    } else if (W <= mh + th && H <= mw + tw && (allowTurn || m_bRotate)) {
        if (allowTurn) {
            m_bRotate = 1;
            CheckDlgButton(IDC_OUT_ROTATE, BST_CHECKED);
        }
        m_nPageCount = 1;
    } else {
        enable = true;
        // While box 1280 is checked the count is supplied through OnPageNumber, so the grid count
        // must not overwrite it.
        if (!m_bCheck1280)
            m_nPageCount = CountOutputPages(W, H, mw, mh, m_bRotate != 0);
    }
    for (int id : kMorePagesControls)
        GetDlgItem(id)->EnableWindow(enable);
    SetDlgItemInt(IDC_OUT_PAGE_COUNT, m_nPageCount, FALSE);
}

void CDlg2DOutSet::SizeChanged() {
    if (!UpdateData(TRUE))
        return;
    // Only the display is brought up to date here; the new lengths reach the job at the next
    // StorePanel, from a check box or Start.
    CountPages(true);
}

void CDlg2DOutSet::StorePanel() {
    if (!m_pPara)
        return;
    m_pPara->bCheck1297 = m_bCheck1297;
    m_pPara->nRadio1233 = m_nRadio1233;
    m_pPara->nRadio1273 = m_nRadio1273;
    // The sign carries the check box: OnInitDialog takes any index of 0 or more as checked.
    // Unchecking stores -1, and checking again turns that into 1.
    m_pPara->nColorIndex = m_bColor ? std::abs(m_pPara->nColorIndex) : -1;
    m_pPara->bCheck1289 = m_bCheck1289;
    m_pPara->bCheck1239 = m_bCheck1239;
    m_pPara->bRotate = m_bRotate;
    m_pPara->fMaterialWidth = m_fWidth;
    m_pPara->fMaterialHeight = m_fHeight;
    m_pPara->bOutputAll = m_bOutputAll;
    memset(m_pPara->szPageText, 0, sizeof m_pPara->szPageText);
    // One byte is held back so the cleared field always ends in a zero; longer page text is cut
    // off.
    strncpy(m_pPara->szPageText, m_strPageText, sizeof m_pPara->szPageText - 1);
    m_pPara->bCheck1280 = m_bCheck1280;
}

void CDlg2DOutSet::UpdatePanel() {
    if (!UpdateData(TRUE))
        return;
    CountPages(false);
    StorePanel();
    if (m_pOwner)
        m_pOwner->SendMessage(WM_CUTDATAPARACHANGE, 0, (LPARAM)&m_rcExtent);
    // The owner was given the address of m_rcExtent and may have changed it during the message, so
    // the pages are counted again on the current extent.
    CountPages(false);
    if (m_bCheck1280)
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_CUTPAGESCHANGE, 0, 0);
}

void CDlg2DOutSet::OnOutputAll() {
    UpdateData(TRUE);
    GetDlgItem(IDC_OUT_PAGE_TEXT)->EnableWindow(!m_bOutputAll);
}

LRESULT CDlg2DOutSet::OnPageNumber(WPARAM wParam, LPARAM) {
    // Member and edit are set together because the read-only edit is still part of the exchange:
    // the next UpdateData(TRUE) would bring an old number back.
    m_nPageCount = (UINT)wParam;
    SetDlgItemInt(IDC_OUT_PAGE_COUNT, m_nPageCount, FALSE);
    return 1;
}

void CDlg2DOutSet::OnDestroy() {
    // Closing keeps the last good sheet lengths without asking again.
    m_bKeepOnRefusal = true;
    // The child controls still exist while WM_DESTROY is handled, so this is the last chance to
    // read them.
    UpdateData(TRUE);
    m_bKeepOnRefusal = false;
    tagCUTOUTSETREC r{m_bCheck1280, m_bCheck1239, m_bOutputAll, m_bRotate,    m_bColor, (int32_t)m_nPageCount,
                      m_fHeight,    m_fWidth,     m_nRadio1233, m_nRadio1273, {}};
    strncpy(r.szPageText, m_strPageText, sizeof r.szPageText - 1);
    WriteRecord(DLGPARA_CUTOUTSET, r);
    COutSetPanel::OnDestroy();
}

// ---- the platform panel

IMPLEMENT_DYNAMIC(CDlgPlatOutSet, COutSetPanel)

BEGIN_MESSAGE_MAP(CDlgPlatOutSet, COutSetPanel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPlatOutSet::CDlgPlatOutSet(CWnd* pParent) : COutSetPanel(IDD_PLAT_OUT_SET, pParent) {
    tagPLATOUTSETREC r{};
    if (sharedui::ReadDlgParaRecord(DLGPARA_PLATOUTSET, &r, sizeof r)) {
        m_bCheck1239 = r.bCheck1239;
        m_bRotate = r.bRotate;
        m_fHeight = r.fHeight;
        m_fWidth = r.fWidth;
    }
}

void CDlgPlatOutSet::DoDataExchange(CDataExchange* pDX) {
    COutSetPanel::DoDataExchange(pDX);
    DDX_Check(pDX, 1239, m_bCheck1239);
    DDX_Check(pDX, IDC_OUT_ROTATE, m_bRotate);
    DDX_Check(pDX, 1297, m_bCheck1297);
}

BOOL CDlgPlatOutSet::OnInitDialog() {
    COutSetPanel::OnInitDialog();
    if (m_pPara) {
        m_bCheck1239 = m_pPara->bCheck1239;
        m_bRotate = m_pPara->bRotate;
        m_bCheck1297 = m_pPara->bCheck1297;
        m_fWidth = m_pPara->fMaterialWidth;
        m_fHeight = m_pPara->fMaterialHeight;
    }
    UpdateData(FALSE);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// The platform panel has no controls for colour, page choice or the radio groups, so it writes
// fixed values for them. This keeps settings already in the job from carrying over into platform
// output.
void CDlgPlatOutSet::StorePanel() {
    if (!m_pPara)
        return;
    m_pPara->bCheck1297 = m_bCheck1297;
    m_pPara->nRadio1233 = 0;
    m_pPara->nRadio1273 = 0;
    m_pPara->nColorIndex = -1;
    m_pPara->bCheck1289 = 0;
    m_pPara->bCheck1239 = m_bCheck1239;
    m_pPara->bRotate = m_bRotate;
    m_pPara->fMaterialWidth = m_fWidth;
    m_pPara->fMaterialHeight = m_fHeight;
    m_pPara->bOutputAll = 1;
    memset(m_pPara->szPageText, 0, sizeof m_pPara->szPageText);
    m_pPara->bCheck1280 = 0;
}

// No pages are counted here; the settings are stored and the owner is told, in that order, so that
// its handler finds the new values.
void CDlgPlatOutSet::UpdatePanel() {
    if (!UpdateData(TRUE))
        return; // a refused value changes nothing
    StorePanel();
    if (m_pOwner)
        m_pOwner->SendMessage(WM_CUTDATAPARACHANGE, 0, (LPARAM)&m_rcExtent);
}

void CDlgPlatOutSet::OnDestroy() {
    // A refused value stores nothing: the record keeps what it held, not the values read before it.
    if (UpdateData(TRUE))
        WriteRecord(DLGPARA_PLATOUTSET, tagPLATOUTSETREC{m_bCheck1239, m_bRotate, m_fHeight, m_fWidth});
    COutSetPanel::OnDestroy();
}
