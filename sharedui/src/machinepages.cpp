// The machine pages of a two-dimensional machine, the USB compensation page and the slotting-machine page.
#include "machinepages.h"
#include "decimalword.h"
#include "machinepageresources.h"
#include "devicelistfile.h"
#include "dlglmtset.h"
#include "fieldexchange.h"
#include "realequal.h"
#include "stepword.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The threshold above which a USB speed record's compensation counts as set.
constexpr float USB_COMPENSATION_TOLERANCE = 0.00001f;

// Null when the page has no sheet or sits in a sheet of another class; callers test for it and
// then leave out the exchange with the record.
CSheetCfgMachine* MachineSheet(const CPropertyPage* page) {
    return dynamic_cast<CSheetCfgMachine*>(page->GetSheet());
}

// The machine-record pages load from their sheet's record and store into it.
template <class Page> void LoadFromSheet(Page* page) {
    // Outside a machine sheet the page keeps the values its members already have.
    if (const CSheetCfgMachine* sheet = MachineSheet(page))
        page->SetInitData(sheet->m_machine);
}
// A page whose exchange is refused stores nothing (false): the sheet's record keeps what it held.
template <class Page> bool StoreIntoSheet(Page* page) {
    // The controls have to reach the members first, since GetLastData reads members and not
    // controls.
    if (!page->UpdateData(TRUE))
        return false;
    if (CSheetCfgMachine* sheet = MachineSheet(page))
        page->GetLastData(sheet->m_machine);
    // Also true without a machine sheet: nothing is stored, but the page may still be left.
    return true;
}

// The message is posted, not sent, so the sheet handles it from its queue after the current page
// call rather than in the middle of it.
void PostWizardButtons(const CPropertyPage* page, LPARAM buttons) {
    if (CPropertySheet* sheet = page->GetSheet())
        sheet->PostMessage(WM_MACHINE_WIZARD_BUTTONS, 0, buttons);
}

// The signed stored form of a shown compensation: positive when its check is set.
float SignedValue(float value, BOOL check) {
    // The sign typed by the user does not count: -0.2 with the check set gives 0.2, and 0.2 with
    // it clear gives -0.2.
    return check ? std::fabs(value) : -std::fabs(value);
}

// A length typed in a unit edit for a whole-number word of the record (int32, whole millimetres, the
// fraction dropped as the record always took it), checked before the edit's own exchange takes the float:
// a typed number the word cannot hold is refused at the field with the range message, in the unit the
// text is typed in. The whole millimetres are worked out on the typed number in double, not on the float.
// magnitude: the word takes the value's size and the page's check gives its sign.
void CheckWholeLength(CDataExchange* pDX, int nIDC, const float& value, int64_t& whole, bool magnitude) {
    if (!pDX->m_bSaveAndValidate)
        return;
    // Makes this edit the one that a failed exchange returns the focus to.
    HWND edit = pDX->PrepareEditCtrl(nIDC);
    // An edit nobody has touched, still standing for the float the page holds, is skipped. whole
    // then keeps the exact number it was loaded with instead of one worked back from a rounded
    // text.
    double shownFor = 0;
    if (UntouchedValue(edit, SYSPARA_LENGTH_UNIT_BLOCK, shownFor) &&
        Unchanged(shownFor, BinaryWidened(value)))
        return;
    const tagLENGTHUNIT unit = TextUnit(edit, SYSPARA_LENGTH_UNIT_BLOCK);
    float number = 0;
    DDX_Text(pDX, nIDC, number); // refuses what is no number or beyond a float, as the unit exchange does
    double typed = 0;
    // The same text is read a second time in double, because the float above may already have lost
    // digits that decide whether the number fits.
    DDX_Text(pDX, nIDC, typed);
    // Turns a number in the shown unit into millimetres and then into the word. With a factor of
    // 25.4, a typed 1.5 is 38.1 mm and gives 38; with magnitude set, -1.5 gives 38 as well.
    const auto fits = [&](double shown, int32_t& out) {
        const double mm = shown * unit.dFactor;
        return WholeFits<int32_t>(magnitude ? std::fabs(mm) : mm, WHOLE_TRUNCATE, magnitude ? 0 : INT32_MIN,
                                  INT32_MAX, out);
    };
    int32_t taken = 0;
    if (!fits(typed, taken)) {
        // A limit is judged by reading its own text back and putting it through the same test as
        // the typed number, so the message can name limits that the field itself would accept.
        const auto accepts = [&](const CString& limit) {
            int32_t ignored = 0;
            return fits(std::strtod(limit, nullptr), ignored);
        };
        const int decimals = unit.nDecimals;
        // The word's ends are in millimetres, and dividing by the factor brings them to the typed
        // unit: at 25.4 the upper end 2147483647 becomes about 84546600.28. With magnitude the
        // lower limit is 0, as the sign comes from the check.
        sharedui::FailRange(
            pDX, InwardLimitText(magnitude ? 0.0 : INT32_MIN / unit.dFactor, false, decimals, accepts),
            InwardLimitText(INT32_MAX / unit.dFactor, true, decimals, accepts));
    }
    // whole is brought up to date before the caller's exchange replaces the float, so that
    // WholeLengthWord finds the two in agreement.
    whole = taken;
}

// The word of a length the page holds as a float and as whole millimetres: the whole millimetres while
// the float is still theirs (loaded or typed), else the float's, the fraction dropped; nothing where the
// word cannot hold it (the record keeps its word).
bool WholeLengthWord(float value, int64_t whole, BOOL positive, bool magnitude, int32_t& word) {
    // The whole number is rounded to float for the comparison, just as the page's float was. A
    // loaded 16777217 is held as the float 16777216; the two still match, so the word gets
    // 16777217 back and not the rounded number.
    double mm = ExactlyEqual(value, (float)whole) ? (double)whole : BinaryWidened(value);
    // The check decides the sign here whatever sign the value has: 3 with positive false becomes
    // -3.
    if (magnitude)
        mm = positive ? std::fabs(mm) : -std::fabs(mm);
    return WholeFits<int32_t>(mm, WHOLE_TRUNCATE, word);
}

// The hundredths of a value the slotting page took typed within its word's range (checked on the typed
// number): a float near the word's end can round past it, and is laid at the end, the nearest the word
// holds to what was typed.
int32_t TypedHundredths(float value, int32_t kept) {
    // A value of 12.34 gives 1234. The number the record held is handed along as kept.
    return WholeWithin<int32_t>(DecimalWord(value, 2, DECIMAL_ROUND), WHOLE_TRUNCATE, kept);
}

// Returns -1 for a value that is not in the list, and the first position if it occurs twice.
// Callers test for -1 before using the result as an index.
template <size_t N> int IndexOf(const int (&list)[N], int value) {
    const auto* it = std::find(std::begin(list), std::end(list), value);
    return it == std::end(list) ? -1 : (int)(it - std::begin(list));
}

// The command page's words: the field of each of its nine texts.
struct WordField {
    // Byte position and byte length of one text inside tagMACHINE2DPARA.
    size_t offset, size;
};
// Entry i belongs to control kWordIds[i] and to m_strWord[i]. The order is not that of the
// record's fields, so the two tables must be reordered together; otherwise a text would be stored
// in another command's field.
constexpr WordField kWordFields[9] = {
    {offsetof(tagMACHINE2DPARA, szWord4), MACHINE2D_WORD6_LEN},    // 1269
    {offsetof(tagMACHINE2DPARA, szWord5), MACHINE2D_WORD5_LEN},    // 1270
    {offsetof(tagMACHINE2DPARA, szWord6), MACHINE2D_WORD5_LEN},    // 1271
    {offsetof(tagMACHINE2DPARA, szWord3), MACHINE2D_WORD6_LEN},    // 1268
    {offsetof(tagMACHINE2DPARA, szWord7), MACHINE2D_WORD6_LEN},    // 1272
    {offsetof(tagMACHINE2DPARA, szWord8), MACHINE2D_LASTWORD_LEN}, // 1273
    {offsetof(tagMACHINE2DPARA, szWord1), MACHINE2D_WORD6_LEN},    // 1266
    {offsetof(tagMACHINE2DPARA, szWord2), MACHINE2D_WORD6_LEN},    // 1267
    {offsetof(tagMACHINE2DPARA, szText), MACHINE2D_TEXT_LEN},      // 1265
};
constexpr int kWordIds[9] = {1269, 1270, 1271, 1268, 1272, 1273, 1266, 1267, 1265};

} // namespace

// Column 0 of the code table is for the check set and column 1 for it clear: radio 2 with the
// check set reads [2][0]. A radio outside 0 to 4, such as -1 for no button chosen, gives 0, which
// the caller takes as no code.
int OrientationCode(int radio, int check) {
    if (radio < 0 || radio > 4)
        return 0;
    return MACHINE_ORIENTATION_CODES[radio][check ? 0 : 1];
}

// The inverse of OrientationCode, searching row by row and taking the first match.
BOOL OrientationChoice(int code, int& radio, int& check) {
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c)
            if (MACHINE_ORIENTATION_CODES[r][c] == code) {
                // The outputs are written on a match alone, so an unknown code leaves the caller's
                // radio and check as they were.
                radio = r;
                check = c == 0;
                return TRUE;
            }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------
// CPageSlctType

IMPLEMENT_DYNCREATE(CPageSlctType, CPropertyPage)

CPageSlctType::CPageSlctType() : CPropertyPage(IDD_SLCT_TYPE) {
    // The base class has been given just the template's id; the template behind it must be
    // registered before the page's window is created.
    sharedui::RegisterMachinePageResources();
}

void CPageSlctType::SetInitData(int allowedMask, int typeValue) {
    m_nAllowed = allowedMask;
    // The type arrives as a bit and is held as a button index, the lowest set bit winning: 4 gives
    // index 2, and 6 gives index 1. If no button's bit is set, m_nType stays as it was.
    for (int i = 0; i < MACHINE_TYPE_BUTTONS; ++i)
        if ((uint32_t)typeValue & (1u << i)) {
            m_nType = i;
            break;
        }
}

void CPageSlctType::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // The exchange works on a copy because DDX_Radio yields -1 when no button is checked; the
    // former choice then survives.
    int type = m_nType;
    DDX_Radio(pDX, 1256, type);
    if (!pDX->m_bSaveAndValidate || type >= 0)
        m_nType = type;
}

BOOL CPageSlctType::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Bit k of the allowed mask belongs to button 1256 + k, so a mask of 5 enables 1256 and 1258.
    // Enabling does not change which button is checked.
    for (int k = 0; k < MACHINE_TYPE_BUTTONS; ++k)
        if (HWND button = ::GetDlgItem(m_hWnd, 1256 + k); button && ::IsWindow(button))
            ::EnableWindow(button, ((uint32_t)m_nAllowed >> k) & 1);
    return TRUE;
}

BOOL CPageSlctType::OnSetActive() {
    // No Back button is asked for here: this page starts the wizard's choice.
    PostWizardButtons(this, PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

LRESULT CPageSlctType::OnWizardNext() {
    UpdateData(TRUE);
    // The type must be in the sheet before the wizard moves on, since the port page reads it when
    // it becomes active.
    if (CSheetCfgMachine* sheet = MachineSheet(this))
        sheet->m_nTypeValue = GetLastData();
    // Restores the Back button that this page's activation left out.
    PostWizardButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnWizardNext();
}

// ---------------------------------------------------------------------------------------------------------
// CPageSlctPort

IMPLEMENT_DYNCREATE(CPageSlctPort, CPropertyPage)

CPageSlctPort::CPageSlctPort() : CPropertyPage(IDD_SLCT_PORT) {
    sharedui::RegisterMachinePageResources();
}

void CPageSlctPort::SetInitData(int portFlags) {
    m_nPortFlags = portFlags;
    // Bit i belongs to check 1257 + i: flags of 5 set the checks 1257 and 1259.
    for (int i = 0; i < MACHINE_PORT_CHECKS; ++i)
        m_bPort[i] = (portFlags >> i) & 1;
}

int CPageSlctPort::GetLastData() const {
    // Built up from zero, so a bit of the loaded flags that has no check on the page is not
    // carried over.
    int flags = 0;
    for (int i = 0; i < MACHINE_PORT_CHECKS; ++i)
        if (m_bPort[i])
            flags |= 1 << i;
    return flags;
}

void CPageSlctPort::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < MACHINE_PORT_CHECKS; ++i)
        DDX_Check(pDX, 1257 + i, m_bPort[i]);
}

BOOL CPageSlctPort::OnSetActive() {
    // The state of the controls is fetched first, or the UpdateData(FALSE) at the end would
    // overwrite ticks the user has made.
    UpdateData(TRUE);
    // Stored flags add ticks and remove none.
    for (int i = 0; i < MACHINE_PORT_CHECKS; ++i)
        if ((m_nPortFlags >> i) & 1)
            m_bPort[i] = TRUE;
    const CSheetCfgMachine* sheet = MachineSheet(this);
    const int type = sheet ? sheet->m_nTypeValue : 0;
    // The type is a single bit here. Types 1 and 2 go with the first three checks, types 4 and 8
    // with the fourth; another value leaves enabling and ticks as they are.
    if (type == 1 || type == 2) {
        for (int id = 1257; id <= 1259; ++id)
            GetDlgItem(id)->EnableWindow(TRUE);
        GetDlgItem(1260)->EnableWindow(FALSE);
        // A disabled check must not stay ticked, or it would still be counted in the flags. Flags
        // of 9 with type 1 lose bit 3 here and come back as 1.
        m_bPort[3] = FALSE;
    } else if (type == 4 || type == 8) {
        for (int id = 1257; id <= 1259; ++id)
            GetDlgItem(id)->EnableWindow(FALSE);
        GetDlgItem(1260)->EnableWindow(TRUE);
        m_bPort[0] = m_bPort[1] = m_bPort[2] = FALSE;
    }
    UpdateData(FALSE);
    return CPropertyPage::OnSetActive();
}

LRESULT CPageSlctPort::OnWizardNext() {
    UpdateData(TRUE);
    // The next activation of the page starts from m_nPortFlags, so it has to follow what was just
    // chosen.
    m_nPortFlags = GetLastData();
    if (CSheetCfgMachine* sheet = MachineSheet(this)) {
        sheet->m_nPortFlags = m_nPortFlags;
        // The extra page goes with the first port check. It is shown or hidden before the base
        // call, so that the sheet's pages are settled when the wizard advances.
        if (m_bPort[0]) {
            if (sheet->m_pExtraPage)
                sheet->ShowExtraPage(sheet->m_pExtraPage);
        } else {
            sheet->HideExtraPage();
        }
    }
    return CPropertyPage::OnWizardNext();
}

// ---------------------------------------------------------------------------------------------------------
// CPageComSet

IMPLEMENT_DYNCREATE(CPageComSet, CPropertyPage)

CPageComSet::CPageComSet() : CPropertyPage(IDD_COM_SET) {
    sharedui::RegisterMachinePageResources();
}

// Loads the page from the record, despite its name; GetLastData is the way back.
int CPageComSet::SetLastData(tagCOMMPARA& comm) {
    // A baud rate missing from the table leaves the list's former index.
    if (const int baud = IndexOf(COMM_BAUD_RATES, comm.wBaud); baud >= 0)
        m_nBaud = baud;
    // Data bits of 5 to 8 are list positions 0 to 3, so 8 gives position 3.
    m_nDataBits = comm.bDataBits - 5;
    m_bCheck1260 = (comm.bOptions & COMM_OPTION_1) != 0;
    m_bCheck1264 = (comm.bOptions & COMM_OPTION_2) != 0;
    m_bCheck1263 = (comm.bOptions & COMM_OPTION_3) != 0;
    if (const int parity = IndexOf(COMM_PARITY_CODES, comm.bParity); parity >= 0)
        m_nParity = parity;
    // The stored code is itself the list position: 0 shows "1", 1 shows "1.5" and 2 shows "2".
    m_nStopBits = comm.bStopBits;
    return 1;
}

int CPageComSet::GetLastData(tagCOMMPARA& comm) {
    // An index of -1 means nothing is selected in the list; the record then keeps its value, and
    // the same holds for the other lists below.
    if (m_nBaud >= 0 && m_nBaud < (int)std::size(COMM_BAUD_RATES))
        comm.wBaud = (uint16_t)COMM_BAUD_RATES[m_nBaud];
    if (m_nDataBits >= 0)
        comm.bDataBits = (uint8_t)(m_nDataBits + 5);
    // The three option bits are cleared and set anew, while the other bits of the byte pass
    // through unchanged.
    comm.bOptions = (uint8_t)((comm.bOptions & ~(COMM_OPTION_1 | COMM_OPTION_2 | COMM_OPTION_3)) |
                              (m_bCheck1260 ? COMM_OPTION_1 : 0) | (m_bCheck1264 ? COMM_OPTION_2 : 0) |
                              (m_bCheck1263 ? COMM_OPTION_3 : 0));
    if (m_nParity >= 0 && m_nParity < (int)std::size(COMM_PARITY_CODES))
        comm.bParity = (uint8_t)COMM_PARITY_CODES[m_nParity];
    if (m_nStopBits >= 0)
        comm.bStopBits = (uint8_t)m_nStopBits;
    return 1;
}

void CPageComSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, 1260, m_bCheck1260);
    DDX_Check(pDX, 1264, m_bCheck1264);
    DDX_Check(pDX, 1263, m_bCheck1263);
    // These are bare list positions; their meaning rests on the order in which OnInitDialog adds
    // the strings.
    DDX_CBIndex(pDX, 1258, m_nBaud);
    DDX_CBIndex(pDX, 1259, m_nDataBits);
    DDX_CBIndex(pDX, 1262, m_nStopBits);
    DDX_CBIndex(pDX, 1261, m_nParity);
}

BOOL CPageComSet::OnInitDialog() {
    auto fill = [this](int id, std::initializer_list<CString> items) {
        if (CComboBox* list = (CComboBox*)GetDlgItem(id)) {
            // Emptying the list first keeps a second filling from doubling the entries and
            // shifting the positions.
            list->ResetContent();
            for (const CString& item : items)
                list->AddString(item);
        }
    };
    // The texts are made from COMM_BAUD_RATES itself, so a list position is also an index into
    // that table.
    CString baud[std::size(COMM_BAUD_RATES)];
    for (size_t i = 0; i < std::size(COMM_BAUD_RATES); ++i)
        baud[i].Format("%d", COMM_BAUD_RATES[i]);
    if (CComboBox* list = (CComboBox*)GetDlgItem(1258)) {
        list->ResetContent();
        for (const CString& item : baud)
            list->AddString(item);
    }
    fill(1259, {"5", "6", "7", "8"});
    fill(1262, {"1", "1.5", "2"});
    // Position i is stored as COMM_PARITY_CODES[i]; a change of order here needs the same change
    // in that table.
    fill(1261, {"None", "Even", "Odd", "Mark", "Space"});
    // The base call moves the members to the controls, so it must follow the filling: an index
    // cannot be selected in an empty list.
    CPropertyPage::OnInitDialog();
    return TRUE;
}

LRESULT CPageComSet::OnWizardNext() {
    UpdateData(TRUE);
    if (CSheetCfgMachine* sheet = MachineSheet(this))
        GetLastData(sheet->m_comm);
    return CPropertyPage::OnWizardNext();
}

// ---------------------------------------------------------------------------------------------------------
// CPageSet2DSize

IMPLEMENT_DYNCREATE(CPageSet2DSize, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageSet2DSize, CPageUnitSet)
ON_NOTIFY_RANGE(UDN_DELTAPOS, 1263, 1265, &CPageSet2DSize::OnDeltaposCount)
END_MESSAGE_MAP()

CPageSet2DSize::CPageSet2DSize() : CPageUnitSet(IDD_SET2D_SIZE) {
    sharedui::RegisterMachinePageResources();
}

void CPageSet2DSize::SetInitData(const tagMACHINE2DPARA& machine) {
    // Each size is held twice, as a float for the unit edit and as the exact whole number, since a
    // float cannot hold every 32-bit value.
    m_fSize1 = (float)machine.nSize1;
    m_fSize2 = (float)machine.nSize2;
    m_nSize1 = machine.nSize1;
    m_nSize2 = machine.nSize2;
    m_nCount1 = machine.nCount1;
    m_nCount2 = machine.nCount2;
}

void CPageSet2DSize::GetLastData(tagMACHINE2DPARA& machine) const {
    // The typed sign is kept for sizes. A size the word cannot hold leaves the record's former
    // one, and the result is not needed for that.
    WholeLengthWord(m_fSize1, m_nSize1, TRUE, false, machine.nSize1);
    WholeLengthWord(m_fSize2, m_nSize2, TRUE, false, machine.nSize2);
    machine.nCount1 = m_nCount1;
    machine.nCount2 = m_nCount2;
}

void CPageSet2DSize::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, 1015, m_editSize1);
    DDX_Control(pDX, 1014, m_editSize2);
    // The check must precede the unit exchange of the same edit: it compares the shown value with
    // the old float, which DDX_TextMetric then replaces.
    CheckWholeLength(pDX, 1015, m_fSize1, m_nSize1, false);
    DDX_TextMetric(pDX, 1015, m_fSize1);
    CheckWholeLength(pDX, 1014, m_fSize2, m_nSize2, false);
    DDX_TextMetric(pDX, 1014, m_fSize2);
    DDX_Text(pDX, 1264, m_nCount1);
    DDX_Text(pDX, 1262, m_nCount2);
}

BOOL CPageSet2DSize::OnInitDialog() {
    // The range starts at 0 because the counts are unsigned.
    for (int id : {1263, 1265}) {
        CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(id);
        if (spin)
            spin->SetRange32(0, INT_MAX);
    }
    // The record has to be in the members before the base call shows them.
    LoadFromSheet(this);
    CPageUnitSet::OnInitDialog();
    return TRUE;
}

LRESULT CPageSet2DSize::OnWizardNext() {
    if (!StoreIntoSheet(this))
        return -1; // the page stays
    return CPageUnitSet::OnWizardNext();
}

void CPageSet2DSize::OnDeltaposCount(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // The crossing is intended by the exchange above: spin 1263 steps the count in edit 1262, and
    // spin 1265 the one in edit 1264. The message range also covers 1264, which has no count here
    // and is ignored.
    UINT* count = nID == 1263 ? &m_nCount2 : nID == 1265 ? &m_nCount1 : nullptr;
    if (!count)
        return;
    // Text typed but not yet taken becomes the starting point of the step: 7 typed over 3 steps to
    // 8. If the text is refused, no step is made.
    if (!UpdateData(TRUE))
        return;
    *count = SpinWithin<UINT>(*count, ((NMUPDOWN*)pNMHDR)->iDelta); // 0 stepped down stays 0
    UpdateData(FALSE);
}

// ---------------------------------------------------------------------------------------------------------
// CPageSet2DCor

IMPLEMENT_DYNCREATE(CPageSet2DCor, CPropertyPage)

CPageSet2DCor::CPageSet2DCor() : CPropertyPage(IDD_SET2D_COR) {
    sharedui::RegisterMachinePageResources();
}

void CPageSet2DCor::SetInitData(const tagMACHINE2DPARA& machine) {
    // A code missing from the table changes neither member.
    OrientationChoice(machine.nOrientation, m_nRadio, m_nCheck);
}

void CPageSet2DCor::GetLastData(tagMACHINE2DPARA& machine) const {
    // A code of 0 means that no button is chosen, and the record then keeps its orientation.
    if (const int code = OrientationCode(m_nRadio, m_nCheck))
        machine.nOrientation = code;
}

void CPageSet2DCor::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Radio(pDX, 1256, m_nRadio);
    DDX_Check(pDX, 1264, m_nCheck);
}

BOOL CPageSet2DCor::OnInitDialog() {
    LoadFromSheet(this);
    return CPropertyPage::OnInitDialog();
}

LRESULT CPageSet2DCor::OnWizardNext() {
    if (!StoreIntoSheet(this))
        return -1; // the page stays
    return CPropertyPage::OnWizardNext();
}

// ---------------------------------------------------------------------------------------------------------
// CPageSetCompensive

IMPLEMENT_DYNCREATE(CPageSetCompensive, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageSetCompensive, CPageUnitSet)
ON_BN_CLICKED(1270, &CPageSetCompensive::OnCheck)
ON_BN_CLICKED(1272, &CPageSetCompensive::OnCheck)
ON_BN_CLICKED(1271, &CPageSetCompensive::OnCheck)
END_MESSAGE_MAP()

CPageSetCompensive::CPageSetCompensive() : CPageUnitSet(IDD_SET_COMPENSIVE) {
    sharedui::RegisterMachinePageResources();
}

void CPageSetCompensive::SetInitData(const tagMACHINE2DPARA& machine) {
    // The record holds size and check in one signed number: -0.2 is shown as 0.2 with the check
    // clear. A stored 0 also loads as clear.
    m_fComp1 = std::fabs(machine.fCompensation1);
    m_bCheck1 = machine.fCompensation1 > 0;
    m_fComp2 = std::fabs(machine.fCompensation2);
    m_bCheck2 = machine.fCompensation2 > 0;
}

void CPageSetCompensive::GetLastData(tagMACHINE2DPARA& machine) const {
    // The value is stored even when its check is clear, as a negative number, so it is there again
    // on the next load.
    machine.fCompensation1 = SignedValue(m_fComp1, m_bCheck1);
    machine.fCompensation2 = SignedValue(m_fComp2, m_bCheck2);
}

void CPageSetCompensive::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, 1267, m_editComp1);
    DDX_Control(pDX, 1268, m_editComp2);
    DDX_Control(pDX, 1269, m_editComp3);
    DDX_Check(pDX, 1270, m_bCheck1);
    DDX_Check(pDX, 1272, m_bCheck2);
    DDX_Check(pDX, 1271, m_bCheck3);
    DDX_TextMetric(pDX, 1267, m_fComp1);
    DDX_TextMetric(pDX, 1268, m_fComp2);
    DDX_TextMetric(pDX, 1269, m_fComp3);
}

// Works from the members, so they must have been exchanged before. A disabled edit keeps its
// number.
void CPageSetCompensive::ApplyEnabling() {
    GetDlgItem(1267)->EnableWindow(m_bCheck1);
    GetDlgItem(1268)->EnableWindow(m_bCheck2);
    GetDlgItem(1269)->EnableWindow(m_bCheck3);
}

BOOL CPageSetCompensive::OnInitDialog() {
    // The third value is not part of the machine record; it starts at 0 each time.
    m_fComp3 = 0;
    LoadFromSheet(this);
    CPageUnitSet::OnInitDialog();
    // The spins need edits that are already attached to their windows, which the exchange inside
    // the base call does.
    m_editComp1.CreateSpin();
    m_editComp2.CreateSpin();
    ApplyEnabling();
    return TRUE;
}

LRESULT CPageSetCompensive::OnWizardNext() {
    if (!StoreIntoSheet(this))
        return -1; // the page stays
    return CPageUnitSet::OnWizardNext();
}

void CPageSetCompensive::OnCheck() {
    // Brings the new state of the clicked check into the members that ApplyEnabling reads.
    UpdateData(TRUE);
    ApplyEnabling();
}

// ---------------------------------------------------------------------------------------------------------
// CPageUSBSetCompensive

IMPLEMENT_DYNCREATE(CPageUSBSetCompensive, CPageSetCompensive)

CPageUSBSetCompensive::CPageUSBSetCompensive() = default;

void CPageUSBSetCompensive::SetInitData(const tagSPEEDPARA& speed) {
    // The page's first field belongs to fCompensation2 and its second to fCompensation1;
    // GetLastData crosses them back in the same way.
    m_fComp1 = std::fabs(speed.fCompensation2);
    m_bCheck1 = speed.fCompensation2 > USB_COMPENSATION_TOLERANCE;
    m_fComp2 = std::fabs(speed.fCompensation1);
    m_bCheck2 = speed.fCompensation1 > USB_COMPENSATION_TOLERANCE;
    // Widened before taking the size, because the size of the smallest 32-bit number, 2147483648,
    // does not fit in 32 bits.
    m_nComp3 = std::abs((int64_t)speed.nCompensation3);
    m_fComp3 = (float)m_nComp3;
    // For this whole number the threshold amounts to 1 or more.
    m_bCheck3 = speed.nCompensation3 > USB_COMPENSATION_TOLERANCE;
}

void CPageUSBSetCompensive::GetLastData(tagSPEEDPARA& speed) const {
    speed.fCompensation2 = SignedValue(m_fComp1, m_bCheck1);
    speed.fCompensation1 = SignedValue(m_fComp2, m_bCheck2);
    // The check supplies the sign: a length of 3 mm with the check clear is stored as -3.
    WholeLengthWord(m_fComp3, m_nComp3, m_bCheck3, true, speed.nCompensation3);
}

void CPageUSBSetCompensive::DoDataExchange(CDataExchange* pDX) {
    // The third value goes to a whole-number word: checked before the page's exchange takes it.
    CheckWholeLength(pDX, 1269, m_fComp3, m_nComp3, true);
    CPageSetCompensive::DoDataExchange(pDX);
}

BOOL CPageUSBSetCompensive::OnInitDialog() {
    if (const CSheetCfgMachine* sheet = MachineSheet(this))
        SetInitData(sheet->m_speed);
    // The direct base class is passed over on purpose: its version would set the third value to 0
    // and load the first two from the machine record instead of the speed record.
    CPageUnitSet::OnInitDialog();
    m_editComp1.CreateSpin();
    m_editComp2.CreateSpin();
    m_editComp3.CreateSpin();
    UpdateData(FALSE);
    ApplyEnabling();
    return TRUE;
}

void CPageUSBSetCompensive::OnOK() {
    // The base handles OK first; the members are then written to the sheet's speed record.
    CPageUnitSet::OnOK();
    if (CSheetCfgMachine* sheet = MachineSheet(this))
        GetLastData(sheet->m_speed);
}

// ---------------------------------------------------------------------------------------------------------
// CPageSet2DCommand

IMPLEMENT_DYNCREATE(CPageSet2DCommand, CPropertyPage)

CPageSet2DCommand::CPageSet2DCommand() : CPropertyPage(IDD_SET2D_COMMAND) {
    sharedui::RegisterMachinePageResources();
}

void CPageSet2DCommand::SetInitData(const tagMACHINE2DPARA& machine) {
    // The fields are reached by byte offset, which lets one loop serve nine fields of different
    // lengths.
    const char* base = (const char*)&machine;
    for (int i = 0; i < 9; ++i) {
        // A field that was filled to its end without a zero still ends at the field's end.
        char field[MACHINE2D_LASTWORD_LEN + 1] = {};
        // The spare last byte stays zero and ends a full field. The buffer takes
        // MACHINE2D_LASTWORD_LEN bytes, so no size in kWordFields may be greater.
        std::memcpy(field, base + kWordFields[i].offset, kWordFields[i].size);
        m_strWord[i] = GetEditableWord(field);
    }
}

void CPageSet2DCommand::GetLastData(tagMACHINE2DPARA& machine) const {
    char* base = (char*)&machine;
    // The field's own size goes along as the limit for writing the text back.
    for (int i = 0; i < 9; ++i)
        GetRealOutWord(base + kWordFields[i].offset, m_strWord[i], (int)kWordFields[i].size);
}

void CPageSet2DCommand::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < 9; ++i)
        DDX_Text(pDX, kWordIds[i], m_strWord[i]);
}

BOOL CPageSet2DCommand::OnInitDialog() {
    LoadFromSheet(this);
    return CPropertyPage::OnInitDialog();
}

BOOL CPageSet2DCommand::OnSetActive() {
    // As the wizard's last page it offers Finish in place of Next; OnWizardBack asks for Next
    // again.
    PostWizardButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

LRESULT CPageSet2DCommand::OnWizardBack() {
    PostWizardButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnWizardBack();
}

BOOL CPageSet2DCommand::OnWizardFinish() {
    // Returning FALSE keeps the wizard open, so the refused text can be corrected.
    if (!StoreIntoSheet(this))
        return FALSE;
    return CPropertyPage::OnWizardFinish();
}

// ---------------------------------------------------------------------------------------------------------
// CPageSlotMoreSet

IMPLEMENT_DYNCREATE(CPageSlotMoreSet, CPropertyPage)

CPageSlotMoreSet::CPageSlotMoreSet() : CPropertyPage(IDD_SLOT_MORE_SET) {
    sharedui::RegisterMachinePageResources();
}

void CPageSlotMoreSet::SetInitData(tagDEVICEPARA& device) {
    m_bNetForm = FALSE;
    // The record as loaded is kept, because GetData compares against it to tell changed values
    // from untouched ones. SetInitData therefore has to come before GetData.
    m_device = device;
    m_nRadio = device.nOutputMode;
    m_n1396 = device.nPulseWidth;
    // The signed word is read as unsigned: a stored -1 is shown as 65535, and the cast in GetData
    // turns it back.
    m_n1395 = (uint16_t)device.nPulseFreqChoice2;
    m_n1397 = (uint16_t)device.nBaseCount;
    m_f1400 = device.nPulseFreqChoice / 100.0f;
    m_f1394 = (uint16_t)device.nLength1 / 100.0f;
    // Whole units are shown and the remainder is dropped: 1234 appears as 12.
    m_n1393 = (uint16_t)device.nLength2 / 100;
}

// The values in hundredths are written only when the page changed them, rounded; a value left as it was
// loaded keeps its stored hundredths (the whole-unit one its remainder too).
void CPageSlotMoreSet::GetData(tagDEVICEPARA& device) {
    const tagDEVICEPARA& kept = m_device;
    device.nOutputMode = m_nRadio;
    device.nPulseWidth = m_n1396;
    device.nPulseFreqChoice2 = (int16_t)m_n1395;
    device.nBaseCount = (int16_t)m_n1397;
    // The comparison repeats the division made at loading, so an untouched value gives the same
    // float and its stored number is returned as it was.
    device.nPulseFreqChoice = Unchanged(m_f1400, kept.nPulseFreqChoice / 100.0f)
                                  ? kept.nPulseFreqChoice
                                  : TypedHundredths(m_f1400, kept.nPulseFreqChoice);
    device.nLength1 = Unchanged(m_f1394, (uint16_t)kept.nLength1 / 100.0f)
                          ? kept.nLength1
                          : (int16_t)(uint16_t)TypedHundredths(m_f1394, kept.nLength1);
    // With 1234 loaded, an unchanged 12 keeps 1234, while a typed 13 stores 1300. The largest
    // entry, 655, gives 65500, which fits the word when it is read unsigned.
    device.nLength2 = m_n1393 == (uint16_t)kept.nLength2 / 100 ? kept.nLength2 : (int16_t)(m_n1393 * 100);
}

void CPageSlotMoreSet::SetNetInitData(tagNETSLOTPARA& slot) {
    // The form chosen here sets the ranges that DoDataExchange applies to 1393 and 1394.
    m_bNetForm = TRUE;
    m_slot = slot;
    m_nRadio = slot.wMode;
    m_n1396 = slot.wValue1;
    m_n1395 = slot.wValue2;
    m_n1397 = slot.wValue3;
    m_f1400 = slot.nGap / 100.0f;
    m_f1394 = slot.nCutOff / 100.0f;
    m_n1393 = slot.nValue4 / 100;
    m_bCheck = slot.nCheck != 0;
}

void CPageSlotMoreSet::GetNetLastData(tagNETSLOTPARA& slot) {
    const tagNETSLOTPARA& kept = m_slot;
    slot.wMode = (uint16_t)m_nRadio;
    slot.wValue1 = (uint16_t)m_n1396;
    slot.wValue2 = (uint16_t)m_n1395;
    slot.wValue3 = (uint16_t)m_n1397;
    slot.nGap = Unchanged(m_f1400, kept.nGap / 100.0f) ? kept.nGap : TypedHundredths(m_f1400, kept.nGap);
    slot.nCutOff =
        Unchanged(m_f1394, kept.nCutOff / 100.0f) ? kept.nCutOff : TypedHundredths(m_f1394, kept.nCutOff);
    slot.nValue4 = m_n1393 == kept.nValue4 / 100 ? kept.nValue4 : m_n1393 * 100;
    // A check left as it was keeps the stored number, so a loaded 5 stays 5; a changed one is
    // written as 1 or 0.
    slot.nCheck = (m_bCheck != 0) == (kept.nCheck != 0) ? kept.nCheck : (m_bCheck ? 1 : 0);
}

void CPageSlotMoreSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // A group without a checked button keeps the stored choice.
    int radio = m_nRadio;
    DDX_Radio(pDX, 1398, radio);
    if (!pDX->m_bSaveAndValidate || radio >= 0)
        m_nRadio = radio;
    // The whole numbers are 16-bit words in both records; the values in hundredths are 32-bit in the
    // network record and 16-bit words (read unsigned) in the USB record, where the whole-unit value of
    // 1393 also goes in hundredths.
    using sharedui::ExchangeField;
    using sharedui::FieldRule;
    ExchangeField(pDX, 1397, m_n1397, 0, UINT16_MAX);
    ExchangeField(pDX, 1395, m_n1395, 0, UINT16_MAX);
    ExchangeField(pDX, 1396, m_n1396, 0, UINT16_MAX);
    // The limits are divided by 100 because the entry is multiplied by 100 when stored; a greater
    // number would overflow its word.
    ExchangeField(pDX, 1393, m_n1393, m_bNetForm ? INT32_MIN / 100 : 0,
                  m_bNetForm ? INT32_MAX / 100 : UINT16_MAX / 100);
    // Hundredths shown with their two decimals, so a value left alone keeps its stored hundredths.
    const FieldRule wide{INT32_MIN, INT32_MAX, 0.01, 0};
    const FieldRule word{0, UINT16_MAX, 0.01, 0};
    ExchangeField(pDX, 1394, m_f1394, m_bNetForm ? wide : word);
    // This one takes the wide range in both forms, since GetData stores it without narrowing it to
    // 16 bits as it does with 1394.
    ExchangeField(pDX, 1400, m_f1400, wide);
    DDX_Check(pDX, 1402, m_bCheck);
}
