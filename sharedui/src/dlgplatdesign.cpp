// The platform design panel and its colour parameter dialogs (dlgplatdesign.h).
#include "dlgplatdesign.h"

#include "decimalword.h"
#include "pagetemplates.h"
#include "platparafile.h"
#include "savereport.h"
#include "stepword.h"

#include <algorithm>
#include <mutex>

namespace {

using namespace sharedui::tmpl;

// Each dialog and page constructor comes through here by way of Templates, and call_once makes the
// registration happen a single time even if several threads get here together.
void RegisterPlatTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<winport::DialogTemplate> all;
        winport::DialogTemplate design{IDD_PLAT_DESIGN, "", WS_POPUP | WS_CAPTION, 0, 0, 160, 220, {}};
        design.items = {
            {IDC_PLAT_TABLE, "ComboBox", "", kTab | CBS_DROPDOWN | WS_VSCROLL, 7, 7, 146, 80},
            {IDC_PLAT_COLOR_LIST, "ListBox", "", kTab | LBS_NOTIFY | LBS_OWNERDRAWFIXED | WS_VSCROLL, 7, 24,
             146, 150},
            {IDC_PLAT_ADD, "Button", "", kPush, 7, 180, 45, 14},
            {IDC_PLAT_CHANGE, "Button", "", kPush, 57, 180, 45, 14},
            {IDC_PLAT_EDIT, "Button", "", kPush, 107, 180, 45, 14},
        };
        all.push_back(design);

        winport::DialogTemplate color{
            IDD_PLAT_COLOR_SET, "", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 220, 150, {}};
        AddConsecutiveRadios(color, IDC_PLAT_MODE, 3, 7);
        // WS_GROUP on the control after the radio buttons ends their group. Without it DDX_Radio
        // would walk on into the controls that follow when it looks for the checked button.
        color.items.push_back({IDC_PLAT_COUNT, "Edit", "", kEdit | WS_GROUP, 60, 22, 50, 12});
        color.items.push_back({IDC_PLAT_COUNT_SPIN, "msctls_updown32", "", kSpin, 110, 22, 10, 12});
        color.items.push_back({IDC_PLAT_HALVING, "Button", "", kCheck, 130, 22, 60, 10});
        color.items.push_back({IDC_PLAT_LENGTH1, "Edit", "", kEdit, 60, 37, 60, 12});
        color.items.push_back({IDC_PLAT_LENGTH2, "Edit", "", kEdit, 60, 52, 60, 12});
        color.items.push_back({IDC_PLAT_VALUE, "Edit", "", kEdit, 60, 67, 60, 12});
        // These three buttons form a second group, closed by the WS_GROUP of the style button
        // below, so their choice is independent of the mode.
        AddConsecutiveRadios(color, IDC_PLAT_CHOICE, 3, 82);
        color.items.push_back({IDC_PLAT_STYLE, "Button", "", kPush | WS_GROUP, 7, 100, 60, 14});
        AddOkCancel(color);
        all.push_back(color);

        // The entry and exit templates are child windows because a property sheet hosts them as
        // pages, while the other two are pop-ups of their own.
        winport::DialogTemplate entry{IDD_PLAT_ENTRY_STYLE, "", WS_CHILD | WS_CAPTION, 0, 0, 200, 80, {}};
        AddConsecutiveRadios(entry, IDC_PLAT_ENTRY_RADIO, 3, 7);
        entry.items.push_back({IDC_PLAT_ENTRY_ANGLE, "Edit", "", kEdit | WS_GROUP, 60, 22, 50, 12});
        entry.items.push_back({IDC_PLAT_ENTRY_LENGTH, "Edit", "", kEdit, 60, 37, 60, 12});
        entry.items.push_back({IDC_PLAT_ENTRY_SPIN, "msctls_updown32", "", kSpin, 110, 22, 10, 12});
        all.push_back(entry);

        winport::DialogTemplate exit{IDD_PLAT_EXIT_STYLE, "", WS_CHILD | WS_CAPTION, 0, 0, 200, 80, {}};
        AddConsecutiveRadios(exit, IDC_PLAT_EXIT_RADIO, 3, 7);
        exit.items.push_back({IDC_PLAT_EXIT_ANGLE, "Edit", "", kEdit | WS_GROUP, 60, 22, 50, 12});
        exit.items.push_back({IDC_PLAT_EXIT_SPIN, "msctls_updown32", "", kSpin, 110, 22, 10, 12});
        exit.items.push_back({IDC_PLAT_EXIT_LENGTH, "Edit", "", kEdit, 60, 37, 60, 12});
        all.push_back(exit);

        RegisterMissing(all);
    });
}

// Passing the id through this function lets the registration run inside a constructor's
// initialiser list, before the base class receives the id.
UINT Templates(UINT id) {
    RegisterPlatTemplates();
    return id;
}

// An angle stepped by a spin, without a limit.
void StepAngle(CWnd* page, int edit, NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // The text is read as a signed number, so negative angles can be stepped. An empty or
    // unreadable text counts as 0.
    const int angle = SpinWithin((int)page->GetDlgItemInt(edit, nullptr, TRUE),
                                 reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    // The cast to UINT does not lose the sign, because the last argument has the value shown as
    // signed: -5 appears as -5.
    page->SetDlgItemInt(edit, (UINT)angle, TRUE);
}

// A length below PLAT_LENGTH_MIN is replaced by 1.0, not by the minimum itself. A length equal to
// the minimum is kept.
float ShownLength(float length) {
    return DecimalValue(length) < PLAT_LENGTH_MIN ? 1.0f : length;
}

// Tells the user that the platform tables could not be saved; the file keeps what it held.
void ReportPlatSaveFailed() {
    CString file;
    GetPlatParaFileName(file);
    ReportSaveFailed(file);
}

} // namespace

// ---- style pages

IMPLEMENT_DYNCREATE(CPagePlatEntryStyle, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPagePlatEntryStyle, CPageUnitSet)
ON_NOTIFY(UDN_DELTAPOS, IDC_PLAT_ENTRY_SPIN, &CPagePlatEntryStyle::OnDeltaposAngle)
END_MESSAGE_MAP()

CPagePlatEntryStyle::CPagePlatEntryStyle() : CPageUnitSet(Templates(IDD_PLAT_ENTRY_STYLE)) {}

void CPagePlatEntryStyle::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLAT_ENTRY_LENGTH, m_editLength);
    DDX_Radio(pDX, IDC_PLAT_ENTRY_RADIO, m_nStyle);
    DDX_Text(pDX, IDC_PLAT_ENTRY_ANGLE, m_nStartAngle);
    DDX_TextMetric(pDX, IDC_PLAT_ENTRY_LENGTH, m_fLength);
}

BOOL CPagePlatEntryStyle::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    // The spin is attached after the base class has run, since DDX_Control binds m_editLength to
    // its window during that call.
    m_editLength.CreateSpin();
    return TRUE;
}

// Only the text in the edit changes here. m_nStartAngle follows at the next saving data exchange,
// so a cancelled sheet leaves the caller's angle alone.
void CPagePlatEntryStyle::OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult) {
    StepAngle(this, IDC_PLAT_ENTRY_ANGLE, pNMHDR, pResult);
}

IMPLEMENT_DYNCREATE(CPagePlatExitStyle, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPagePlatExitStyle, CPageUnitSet)
ON_NOTIFY(UDN_DELTAPOS, IDC_PLAT_EXIT_SPIN, &CPagePlatExitStyle::OnDeltaposAngle)
END_MESSAGE_MAP()

CPagePlatExitStyle::CPagePlatExitStyle() : CPageUnitSet(Templates(IDD_PLAT_EXIT_STYLE)) {}

void CPagePlatExitStyle::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLAT_EXIT_LENGTH, m_editLength);
    DDX_Radio(pDX, IDC_PLAT_EXIT_RADIO, m_nStyle);
    DDX_Text(pDX, IDC_PLAT_EXIT_ANGLE, m_nCloseAngle);
    DDX_TextMetric(pDX, IDC_PLAT_EXIT_LENGTH, m_fLength);
}

BOOL CPagePlatExitStyle::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editLength.CreateSpin();
    return TRUE;
}

// As on the entry page, the step lives in the edit's text until the exchange moves it into
// m_nCloseAngle.
void CPagePlatExitStyle::OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult) {
    StepAngle(this, IDC_PLAT_EXIT_ANGLE, pNMHDR, pResult);
}

// ---- colour parameters

IMPLEMENT_DYNAMIC(CDlgPlatColorSet, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgPlatColorSet, CDlgUnit)
ON_BN_CLICKED(IDC_PLAT_MODE, &CDlgPlatColorSet::OnMode)
ON_BN_CLICKED(IDC_PLAT_MODE + 1, &CDlgPlatColorSet::OnMode)
ON_BN_CLICKED(IDC_PLAT_MODE + 2, &CDlgPlatColorSet::OnMode)
ON_BN_CLICKED(IDC_PLAT_HALVING, &CDlgPlatColorSet::OnHalving)
ON_NOTIFY(UDN_DELTAPOS, IDC_PLAT_COUNT_SPIN, &CDlgPlatColorSet::OnDeltaposCount)
ON_BN_CLICKED(IDC_PLAT_STYLE, &CDlgPlatColorSet::OnStyle)
END_MESSAGE_MAP()

CDlgPlatColorSet::CDlgPlatColorSet(CWnd* pParent) : CDlgUnit(Templates(IDD_PLAT_COLOR_SET), pParent) {}

// The entry and exit style members have no control in this dialog and so are not exchanged here;
// OnStyle edits them through the property sheet.
void CDlgPlatColorSet::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLAT_VALUE, m_editValue);
    DDX_Control(pDX, IDC_PLAT_LENGTH1, m_editLength1);
    DDX_Control(pDX, IDC_PLAT_LENGTH2, m_editLength2);
    DDX_Check(pDX, IDC_PLAT_HALVING, m_bHalving);
    DDX_Text(pDX, IDC_PLAT_COUNT, m_nCount);
    DDX_Radio(pDX, IDC_PLAT_MODE, m_nMode);
    DDX_TextMetric(pDX, IDC_PLAT_LENGTH1, m_fLength1);
    DDX_TextMetric(pDX, IDC_PLAT_LENGTH2, m_fLength2);
    DDX_TextPlainMetric(pDX, IDC_PLAT_VALUE, m_fValue);
    DDX_Radio(pDX, IDC_PLAT_CHOICE, m_nChoice);
}

// The values are copied into members, so nothing the user does reaches the entry until GetData is
// called. Call this before DoModal, because the controls are loaded from the members when the
// dialog opens.
void CDlgPlatColorSet::SetData(const tagPlatPara& e) {
    m_nMode = e.nKind;
    m_bHalving = e.nHalving;
    m_nCount = e.nCount;
    m_fLength1 = e.fLength1;
    m_fLength2 = e.fLength2;
    m_fValue = e.fValue24;
    m_nChoice = e.nChoice;
    m_nEntryStyle = e.nEntryStyle;
    m_fEntryLength = e.fEntryLength;
    m_nEntryAngle = e.nEntryAngle;
    m_nExitStyle = e.nExitStyle;
    m_fExitLength = e.fExitLength;
    m_nExitAngle = e.nExitAngle;
}

// Only the fields SetData reads are written back. Pass the entry the dialog was filled from, so
// that its other fields keep their values.
void CDlgPlatColorSet::GetData(tagPlatPara& e) const {
    e.nKind = m_nMode;
    e.nHalving = m_bHalving;
    e.nCount = m_nCount;
    e.fLength1 = m_fLength1;
    e.fLength2 = m_fLength2;
    e.fValue24 = m_fValue;
    e.nChoice = m_nChoice;
    e.nEntryStyle = m_nEntryStyle;
    e.fEntryLength = m_fEntryLength;
    e.nEntryAngle = m_nEntryAngle;
    e.nExitStyle = m_nExitStyle;
    e.fExitLength = m_fExitLength;
    e.nExitAngle = m_nExitAngle;
}

// Mode 0 disables the count, its spin and the halving box. The two lengths need both a non-zero
// mode and halving checked, so choosing mode 0 disables them even while the box stays checked.
void CDlgPlatColorSet::ApplyEnabling() {
    const bool counted = m_nMode != 0;
    const bool lengths = counted && m_bHalving != 0;
    for (int id : {IDC_PLAT_COUNT, IDC_PLAT_COUNT_SPIN, IDC_PLAT_HALVING})
        GetDlgItem(id)->EnableWindow(counted);
    for (CEditMetric* edit : {&m_editLength1, &m_editLength2}) {
        edit->EnableWindow(lengths);
        // The spin has no window until CreateSpin has run, and enabling it before that would act
        // on a null handle.
        if (edit->m_spin.m_hWnd)
            edit->m_spin.EnableWindow(lengths);
    }
}

BOOL CDlgPlatColorSet::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editValue.CreateSpin();
    m_editLength1.CreateSpin();
    m_editLength2.CreateSpin();
    // This comes after the CreateSpin calls so that the length spins take on the same state as
    // their edits when the dialog opens.
    ApplyEnabling();
    return TRUE;
}

// The new mode must be read into m_nMode before ApplyEnabling looks at it. If a field fails its
// exchange, the controls keep their current state.
void CDlgPlatColorSet::OnMode() {
    if (UpdateData(TRUE))
        ApplyEnabling();
}

void CDlgPlatColorSet::OnHalving() {
    if (!UpdateData(TRUE))
        return;
    // The count follows the check box: checking it turns 10 into 5, and clearing it turns 5 back
    // into 10. Odd counts are rounded down, so 7 becomes 3 and then 6.
    m_nCount = m_bHalving ? m_nCount / 2 : m_nCount * 2;
    if (m_nCount > PLAT_COUNT_MAX - 1)
        m_nCount = PLAT_COUNT_MAX;
    // UpdateData copied the old text into m_nCount, so the changed count has to be written back,
    // or the next exchange would read the old one again.
    SetDlgItemInt(IDC_PLAT_COUNT, m_nCount, FALSE);
    ApplyEnabling();
}

void CDlgPlatColorSet::OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Signed, so that stepping below 1 stops at 1 instead of wrapping to the top.
    long long count = (long long)GetDlgItemInt(IDC_PLAT_COUNT, nullptr, FALSE) -
                      reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    // The delta is subtracted, so a count of 5 with iDelta -1 becomes 6 and with iDelta 1 becomes
    // 4. The clamp also pulls a typed number beyond PLAT_COUNT_MAX back into range on the first
    // step.
    count = std::clamp<long long>(count, PLAT_COUNT_MIN, PLAT_COUNT_MAX);
    m_nCount = (UINT)count;
    SetDlgItemInt(IDC_PLAT_COUNT, m_nCount, FALSE);
}

// The sheet keeps pointers to the two pages, so they must live until DoModal returns. A page the
// user never opens gets no window and no data exchange, so its members still hold the values set
// here, and copying them back changes nothing.
void CDlgPlatColorSet::OnStyle() {
    CPropertySheet sheet("");
    CPagePlatEntryStyle entry;
    CPagePlatExitStyle exit;
    entry.m_nStyle = m_nEntryStyle;
    entry.m_fLength = m_fEntryLength;
    entry.m_nStartAngle = m_nEntryAngle;
    exit.m_nStyle = m_nExitStyle;
    exit.m_fLength = m_fExitLength;
    exit.m_nCloseAngle = m_nExitAngle;
    sheet.AddPage(&entry);
    sheet.AddPage(&exit);
    // Leaving the sheet with anything but OK drops the edits of both pages together.
    if (sheet.DoModal() != IDOK)
        return;
    m_nEntryStyle = entry.m_nStyle;
    m_fEntryLength = entry.m_fLength;
    m_nEntryAngle = entry.m_nStartAngle;
    m_nExitStyle = exit.m_nStyle;
    m_fExitLength = exit.m_fLength;
    m_nExitAngle = exit.m_nCloseAngle;
}

// ---- the design panel

IMPLEMENT_DYNAMIC(CDlgPlatDesign, CDialog)

BEGIN_MESSAGE_MAP(CDlgPlatDesign, CDialog)
ON_CBN_SELCHANGE(IDC_PLAT_TABLE, &CDlgPlatDesign::OnSelchangeTable)
ON_BN_CLICKED(IDC_PLAT_ADD, &CDlgPlatDesign::OnAdd)
ON_BN_CLICKED(IDC_PLAT_CHANGE, &CDlgPlatDesign::OnChange)
ON_BN_CLICKED(IDC_PLAT_EDIT, &CDlgPlatDesign::OnEdit)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPlatDesign::CDlgPlatDesign(CWnd* pParent) : CDialog(Templates(IDD_PLAT_DESIGN), pParent) {}

// This covers a dialog whose window was never created, and the case where OnDestroy skipped the
// release because there were no colours to count.
CDlgPlatDesign::~CDlgPlatDesign() {
    FreeColors();
}

// The dialog owns m_pColors, which must come from new[]. Setting the pointer to null lets
// OnDestroy and the destructor both call this, as deleting null does nothing.
void CDlgPlatDesign::FreeColors() {
    delete[] m_pColors;
    m_pColors = nullptr;
}

void CDlgPlatDesign::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLAT_TABLE, m_comboTable);
    DDX_Control(pDX, IDC_PLAT_COLOR_LIST, m_list);
}

// The index is recorded even when there is no entry array to load, so OnChange still knows which
// table is chosen. m_pEntries must have room for m_nColorNum entries. The name is not used here.
void CDlgPlatDesign::LoadTable(int index) {
    m_nCurTable = index;
    CString name;
    if (m_pEntries && m_nColorNum > 0)
        GetPlatDesignTable(index, name, m_nColorNum, m_pEntries);
}

// Line i must show entry i, because OnEdit uses the selected line as an index into m_pEntries. The
// colour travels as the line's item data, with 0 when no colours were given.
void CDlgPlatDesign::FillList() {
    m_list.ResetContent();
    if (!m_pEntries)
        return;
    for (int i = 0; i < m_nColorNum; ++i) {
        const int at = m_list.AddString(GetPlatLS(m_pEntries[i]));
        m_list.SetItemData(at, (DWORD_PTR)(DWORD)(m_pColors ? m_pColors[i] : 0));
    }
}

BOOL CDlgPlatDesign::OnInitDialog() {
    CDialog::OnInitDialog();
    CStringArray names;
    const int active = GetAllDesignTableName(names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        m_comboTable.AddString(names[i]);
    // With an active index outside the names, no table is selected or loaded, and the list shows
    // the entries as the dialog received them.
    if (active >= 0 && active < (int)names.GetSize()) {
        m_comboTable.SetCurSel(active);
        LoadTable(active);
    }
    FillList();
    return TRUE;
}

// The combo box line serves directly as the table index, so its lines must stay in the order of
// GetAllDesignTableName. The table is loaded before the list is refilled, or the list would still
// show the previous entries.
void CDlgPlatDesign::OnSelchangeTable() {
    const int sel = m_comboTable.GetCurSel();
    if (sel < 0)
        return;
    LoadTable(sel);
    SetPlatDesignActive(sel);
    FillList();
}

// The current entries are saved under the name typed in the combo box, and an empty name does
// nothing. The box gains its line only after the save succeeded, so a failed save leaves both the
// names and the current table as they were.
void CDlgPlatDesign::OnAdd() {
    CString name;
    m_comboTable.GetWindowText(name);
    if (name.IsEmpty())
        return;
    if (!AddNewPlatDesignTable(name, m_nColorNum, m_pEntries)) {
        ReportPlatSaveFailed();
        return;
    }
    const int at = m_comboTable.AddString(name);
    m_comboTable.SetCurSel(at);
    m_nCurTable = at;
    SetPlatDesignActive(at);
}

void CDlgPlatDesign::OnChange() {
    CString name;
    m_comboTable.GetWindowText(name);
    if (name.IsEmpty())
        return;
    // With no table chosen there is nothing to overwrite, so the entries are added as a new table
    // under the typed name, and that table becomes the current one.
    if (m_nCurTable < 0) {
        if (!AddNewPlatDesignTable(name, m_nColorNum, m_pEntries)) {
            ReportPlatSaveFailed();
            return;
        }
        const int at = m_comboTable.AddString(name);
        m_comboTable.SetCurSel(at);
        m_nCurTable = at;
        return;
    }
    if (!ChangePlatDesignTable(m_nCurTable, name, m_nColorNum, m_pEntries)) {
        ReportPlatSaveFailed(); // the dialog keeps the entries as the user set them
        return;
    }
    // The name may have changed, and a combo box cannot rename a line in place, so all the names
    // are read again.
    m_comboTable.ResetContent();
    CStringArray names;
    GetAllDesignTableName(names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        m_comboTable.AddString(names[i]);
    // Emptying the box also cleared its selection, so the same table is selected again by its
    // index.
    m_comboTable.SetCurSel(m_nCurTable);
}

void CDlgPlatDesign::OnEdit() {
    const int sel = m_list.GetCurSel();
    if (sel < 0 || sel >= m_nColorNum || !m_pEntries)
        return;
    // The edit works on a copy, so cancelling leaves the entry untouched, including lengths that
    // were raised only to be shown.
    tagPlatPara entry = m_pEntries[sel];
    entry.fLength1 = ShownLength(entry.fLength1);
    entry.fLength2 = ShownLength(entry.fLength2);
    CDlgPlatColorSet dlg(this);
    dlg.SetData(entry);
    if (dlg.DoModal() != IDOK)
        return;
    dlg.GetData(entry);
    // The user may have typed lengths that are too short, and they are raised again only when
    // halving puts them to use. With halving off they are stored as the dialog returned them.
    if (entry.nHalving) {
        entry.fLength1 = ShownLength(entry.fLength1);
        entry.fLength2 = ShownLength(entry.fLength2);
    }
    m_pEntries[sel] = entry;
    // Deleting the line discards its item data, so the colour is fetched first and attached again
    // to the new line. Inserting at the same position keeps line and entry index equal.
    const DWORD_PTR color = m_list.GetItemData(sel);
    m_list.DeleteString(sel);
    m_list.InsertString(sel, GetPlatLS(entry));
    m_list.SetItemData(sel, color);
    m_list.SetCurSel(sel); // the entry edited stays chosen
}

// The colours are released with the window instead of waiting for the dialog object to go. A
// caller cannot read m_pColors after DoModal when there were colours, because the pointer is then
// null.
void CDlgPlatDesign::OnDestroy() {
    CDialog::OnDestroy();
    if (m_nColorNum > 0)
        FreeColors();
}
