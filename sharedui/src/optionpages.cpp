// The pages of the host's options sheet (optionpages.h).
#include "optionpages.h"

#include "decimalword.h"
#include "dlglmtset.h"
#include "dlgpararecord.h"
#include "pagetemplates.h"
#include "realequal.h"
#include "savereport.h"
#include "shareduibase.h"
#include "stepword.h"
#include "syspara.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

using namespace sharedui::tmpl;

// The element index of block 15 behind each colour combo, in member order.
constexpr int kElementCombos[OPTION_ELEMENT_COMBOS] = {1217, 1221, 1220, 1218, 1213, 1222, 1225,
                                                       1224, 1215, 1223, 1216, 1214, 1212};
// Combos 1212 to 1225 stand for elements 0 to 13; 1219 is the background.
int ElementOfCombo(int id) {
    // Combo 1217, the first in kElementCombos, gives element 5. The order of the combo members is
    // therefore not the order of the elements.
    return id - 1212;
}

constexpr int kDefSizeEdits[10] = {1014, 1015, 1016, 1023, 1024, 1025, 1026, 1027, 1028, 1029};
constexpr int kGridEdits[6] = {1015, 1016, 1017, 1018, 1019, 1020};
constexpr int kDisplayChecks[4] = {1205, 1206, 1207, 1208};
constexpr int kDisplayRadio = 1334;
constexpr int kCommRadio = 1363;

// The frame shared by all the option pages; the caller adds the controls.
winport::DialogTemplate Page(UINT id) {
    return {id, "", WS_CHILD | WS_CAPTION, 0, 0, 250, 200, {}};
}

// Builds the dialog templates in code and registers them once per process, even if pages are
// created on several threads. The control ids given here must match those used in the pages'
// DoDataExchange and message maps.
void RegisterOptionTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<winport::DialogTemplate> all;
        winport::DialogTemplate base = Page(IDD_PAGE_BASECFG);
        base.items = {
            {1009, "ComboBox", "", kDropList, 80, 7, 100, 80},
            {1011, "Edit", "", kEdit, 80, 22, 40, 12},
            {1012, "msctls_updown32", "", kSpin, 120, 22, 10, 12},
            {1010, "Edit", "", kEdit, 80, 37, 40, 12},
            {1014, "ComboBox", "", kDropList, 80, 52, 100, 80},
            {1016, "Edit", "", kEdit, 80, 67, 40, 12},
            {1017, "msctls_updown32", "", kSpin, 120, 67, 10, 12},
            {1015, "Edit", "", kEdit, 80, 82, 40, 12},
            {1005, "Edit", "", kEdit, 80, 97, 40, 12},
            {1006, "msctls_updown32", "", kSpin, 120, 97, 10, 12},
            {1007, "Edit", "", kEdit, 80, 112, 40, 12},
            {1008, "msctls_updown32", "", kSpin, 120, 112, 10, 12},
            {1013, "ComboBox", "", kDropList, 80, 127, 100, 80},
            {1204, "Button", "", kCheck, 7, 142, 100, 10},
        };
        all.push_back(base);

        winport::DialogTemplate color = Page(IDD_PAGE_COLORSET);
        // One combo per id from 1212 to 1225, 13 units apart, so 1215 sits at 7 + 39 = 46. The
        // background combo is created without CBS_HASSTRINGS because its items carry a colour as
        // item data and no text.
        for (int id = 1212; id <= 1225; ++id)
            color.items.push_back(
                {id, "ComboBox", "",
                 (DWORD)(kDropList | CBS_OWNERDRAWFIXED | (id == IDC_COLOR_BACKGROUND ? 0 : CBS_HASSTRINGS)),
                 80, 7 + 13 * (id - 1212), 60, 80});
        color.items.push_back({IDC_COLOR_EDIT_PALETTE, "Button", "", kTab | BS_PUSHBUTTON, 150, 7, 60, 14});
        all.push_back(color);

        winport::DialogTemplate defSize = Page(IDD_PAGE_DEFSIZE);
        for (int i = 0; i < 10; ++i)
            defSize.items.push_back({kDefSizeEdits[i], "Edit", "", kEdit, 80, 7 + 15 * i, 60, 12});
        all.push_back(defSize);

        winport::DialogTemplate display = Page(IDD_PAGE_DISPLAY);
        for (int i = 0; i < 4; ++i)
            display.items.push_back({kDisplayChecks[i], "Button", "", kCheck, 7, 7 + 13 * i, 100, 10});
        display.items.push_back({1209, "Edit", "", kEdit, 80, 60, 60, 12});
        display.items.push_back({1210, "Edit", "", kEdit, 80, 75, 40, 12});
        display.items.push_back({1211, "msctls_updown32", "", kSpin, 120, 75, 10, 12});
        // Three buttons with kDisplayRadio as the first id; DDX_Radio in the page is given the
        // same id and finds the group from it.
        AddRadioGroup(display, kDisplayRadio, 3, 90);
        all.push_back(display);

        winport::DialogTemplate grid = Page(IDD_PAGE_GRIDSET);
        for (int i = 0; i < 6; ++i)
            grid.items.push_back({kGridEdits[i], "Edit", "", kEdit, 80, 7 + 15 * i, 60, 12});
        grid.items.push_back({1021, "Button", "", kCheck, 7, 100, 100, 10});
        grid.items.push_back({1022, "Button", "", kCheck, 7, 113, 100, 10});
        all.push_back(grid);

        winport::DialogTemplate jump = Page(IDD_PAGE_JUMPLENGTH);
        jump.items = {{1288, "Edit", "", kEdit, 80, 7, 60, 12}, {1289, "Edit", "", kEdit, 80, 22, 60, 12}};
        all.push_back(jump);

        winport::DialogTemplate comm = Page(IDD_PAGE_COMMWATCH);
        comm.items = {{1359, "Edit", "", kEdit, 80, 7, 100, 12}, {1360, "Edit", "", kEdit, 80, 22, 100, 12}};
        AddRadioGroup(comm, kCommRadio, 3, 37);
        all.push_back(comm);

        RegisterMissing(all);
    });
}

// Hands the id back unchanged so that the call can stand in a page's base initializer. That way
// the templates are registered before the base constructor receives the id.
UINT Templates(UINT id) {
    RegisterOptionTemplates();
    return id;
}

CString SystemParaFile() {
    CString file;
    GetSystemParaFileName(file);
    return file;
}

// Items are added in list order, and StoreUnit later uses the combo index to find the factor and
// name. A unit combo that sorted its items would break that match.
void FillCombo(CComboBox& combo, const CStringArray& names) {
    combo.ResetContent();
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        combo.AddString(names[i]);
}

// Block 8 or 33 from the page's unit choice.
void StoreUnit(tagLENGTHUNIT& unit, const CUnitList& list, int index, int decimals, float step) {
    // Without a valid choice, such as -1 for no selection, the record keeps its unit, factor and
    // label; decimals and step are stored regardless. Units count from 1 in the record and from 0
    // in the combo, so index 2 is stored as 3.
    if (index >= 0 && index < (int)list.factors.size()) {
        unit.nUnit = index + 1;
        unit.dFactor = list.factors[(size_t)index];
        memset(unit.szLabel, 0, sizeof unit.szLabel);
        // The label was zeroed just before and one byte is held back, so a name that is too long
        // is cut and still ends in zero.
        strncpy(unit.szLabel, list.names[index], sizeof unit.szLabel - 1);
    }
    unit.nDecimals = decimals;
    // A step left as the record's keeps the record's double; one typed is stored as its decimal.
    if (!Unchanged(step, (float)unit.dSpinStep))
        unit.dSpinStep = DecimalValue(step);
}

} // namespace

// Fills two parallel lists from an ini section: the names and, at the same index, their factors.
// The old factors are cleared first, so the list can be read again. A value that does not start
// with a number gives a factor of 0.
void ReadUnitList(const char* section, CUnitList& list) {
    CString file = BASESET_INI;
    GetINIFileName(file);
    CStringArray values;
    GetININameString(file, section, values, list.names);
    list.factors.clear();
    for (INT_PTR i = 0; i < values.GetSize(); ++i)
        list.factors.push_back(atof(values[i]));
}

// ---- units, language and the base values

IMPLEMENT_DYNCREATE(CPageBaseCfg, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageBaseCfg, CPropertyPage)
ON_NOTIFY(UDN_DELTAPOS, 1006, &CPageBaseCfg::OnDeltaposUndo)
ON_NOTIFY(UDN_DELTAPOS, 1012, &CPageBaseCfg::OnDeltaposLengthDecimals)
ON_NOTIFY(UDN_DELTAPOS, 1008, &CPageBaseCfg::OnDeltaposAutoSave)
ON_NOTIFY(UDN_DELTAPOS, 1017, &CPageBaseCfg::OnDeltaposSpeedDecimals)
ON_CBN_SELCHANGE(1013, &CPageBaseCfg::OnSelchangeLanguage)
END_MESSAGE_MAP()

CPageBaseCfg::CPageBaseCfg() : CPropertyPage(Templates(IDD_PAGE_BASECFG)) {
    const CString file = SystemParaFile();
    m_lengthUnit = ReadUnitRecord(SYSPARA_LENGTH_UNIT_BLOCK);
    m_speedUnit = ReadUnitRecord(SYSPARA_SPEED_UNIT_BLOCK);
    // The record starts with the members' initial values, so these remain in force if the read
    // leaves it untouched. The members are then loaded back from the record.
    m_base = {m_nUndoDepth, m_nAutoSave, 0, 0};
    ReadSystemPara(file, SYSPARA_BASE_BLOCK, &m_base);
    m_nLengthDecimals = m_lengthUnit.nDecimals;
    m_fLengthStep = (float)m_lengthUnit.dSpinStep;
    // The record counts units from 1 and the combo from 0, so unit 1 selects the first item.
    m_nLengthUnit = m_lengthUnit.nUnit - 1;
    m_nSpeedDecimals = m_speedUnit.nDecimals;
    m_fSpeedStep = (float)m_speedUnit.dSpinStep;
    m_nSpeedUnit = m_speedUnit.nUnit - 1;
    m_nUndoDepth = m_base.nUndoDepth;
    m_nAutoSave = m_base.nAutoSave;
    m_nLanguage = m_base.nLanguage;
    m_bCheck1204 = m_base.bCheck1204;
    ReadUnitList(BASESET_DIST_UNIT, m_lengthUnits);
    ReadUnitList(BASESET_SPEED_UNIT, m_speedUnits);
}

void CPageBaseCfg::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1014, m_comboSpeedUnit);
    DDX_Control(pDX, 1013, m_comboLanguage);
    DDX_Control(pDX, 1009, m_comboLengthUnit);
    DDX_Text(pDX, 1007, m_nAutoSave);
    DDX_Text(pDX, 1011, m_nLengthDecimals);
    DDX_Text(pDX, 1010, m_fLengthStep);
    DDX_Text(pDX, 1005, m_nUndoDepth);
    DDX_CBIndex(pDX, 1009, m_nLengthUnit);
    DDX_CBIndex(pDX, 1013, m_nLanguage);
    DDX_Check(pDX, 1204, m_bCheck1204);
    DDX_CBIndex(pDX, 1014, m_nSpeedUnit);
    DDX_Text(pDX, 1016, m_nSpeedDecimals);
    DDX_Text(pDX, 1015, m_fSpeedStep);
}

// The selection is taken from the unit records, so the combos show the stored units after a
// refill.
void CPageBaseCfg::FillUnitCombos() {
    FillCombo(m_comboLengthUnit, m_lengthUnits.names);
    FillCombo(m_comboSpeedUnit, m_speedUnits.names);
    m_comboLengthUnit.SetCurSel(m_lengthUnit.nUnit - 1);
    m_comboSpeedUnit.SetCurSel(m_speedUnit.nUnit - 1);
}

BOOL CPageBaseCfg::OnInitDialog() {
    // The base class attaches the combos, so it has to run first. Its exchange still meets them
    // empty, which is why the selections are set explicitly after the lists are filled.
    CPropertyPage::OnInitDialog();
    CString file = BASESET_INI;
    GetINIFileName(file);
    CStringArray values, keys;
    GetININameString(file, BASESET_LANGUAGE, values, keys);
    m_comboLanguage.ResetContent();
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        const int at = m_comboLanguage.AddString(keys[i]);
        m_comboLanguage.SetItemData(at, (DWORD_PTR)(INT_PTR)atoi(values[i]));
    }
    m_comboLanguage.SetCurSel(m_base.nLanguage);
    FillUnitCombos();
    return TRUE;
}

// Takes one click of a spin control. All the controls are read first, so a number just typed is
// the one that is stepped; it is brought into the range before the step. Just the one edit is
// rewritten, so edit and value must belong to the same field.
void CPageBaseCfg::Step(int edit, int& value, NMHDR* pNMHDR, int least, int most) {
    if (!UpdateData(TRUE))
        return;
    value =
        SpinWithin(std::clamp(value, least, most), reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta, least, most);
    SetDlgItemInt(edit, (UINT)value, TRUE);
}

void CPageBaseCfg::OnDeltaposUndo(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    Step(1005, m_nUndoDepth, pNMHDR, UNDO_DEPTH_MIN, UNDO_DEPTH_MAX);
}

void CPageBaseCfg::OnDeltaposLengthDecimals(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    Step(1011, m_nLengthDecimals, pNMHDR, 0, INT_MAX);
}

void CPageBaseCfg::OnDeltaposAutoSave(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    Step(1007, m_nAutoSave, pNMHDR, 0, INT_MAX);
}

void CPageBaseCfg::OnDeltaposSpeedDecimals(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    Step(1016, m_nSpeedDecimals, pNMHDR, 0, INT_MAX);
}

void CPageBaseCfg::OnSelchangeLanguage() {
    // When this message arrives the combo already holds the new choice, so the exchange puts it
    // into m_nLanguage. The other values read here stay in the members; in m_base just the
    // language changes before the write.
    if (!UpdateData(TRUE))
        return;
    // The language is written at once: the unit names below are read from the new language's folder.
    m_base.nLanguage = m_nLanguage;
    if (!WriteSystemPara(SystemParaFile(), SYSPARA_BASE_BLOCK, &m_base))
        ReportSaveFailed(SystemParaFile());
    CUnitList lengths, speeds;
    ReadUnitList(BASESET_DIST_UNIT, lengths);
    ReadUnitList(BASESET_SPEED_UNIT, speeds);
    // Just the names are replaced, while the factors stay as the constructor read them. The
    // sections must therefore list their units in the same order in every language, or a name
    // would be stored with another unit's factor.
    m_lengthUnits.names.Copy(lengths.names);
    m_speedUnits.names.Copy(speeds.names);
    FillUnitCombos();
}

// Moves the members into the three records and writes no file. The members have to be up to date,
// so the controls must have been read before this call.
void CPageBaseCfg::GetLastData() {
    StoreUnit(m_lengthUnit, m_lengthUnits, m_nLengthUnit, m_nLengthDecimals, m_fLengthStep);
    StoreUnit(m_speedUnit, m_speedUnits, m_nSpeedUnit, m_nSpeedDecimals, m_fSpeedStep);
    m_base.nUndoDepth = m_nUndoDepth;
    m_base.nAutoSave = m_nAutoSave;
    m_base.nLanguage = m_nLanguage;
    m_base.bCheck1204 = m_bCheck1204;
}

// ---- colours

IMPLEMENT_DYNAMIC(COptionColorCombo, CCMBColorSlct)

IMPLEMENT_DYNCREATE(CPageColorSet, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageColorSet, CPropertyPage)
ON_CBN_SELCHANGE(IDC_COLOR_BACKGROUND, &CPageColorSet::OnSelchangeBackground)
ON_BN_CLICKED(IDC_COLOR_EDIT_PALETTE, &CPageColorSet::OnEditPalette)
END_MESSAGE_MAP()

CPageColorSet::CPageColorSet() : CPropertyPage(Templates(IDD_PAGE_COLORSET)) {
    const CString file = SystemParaFile();
    ReadSystemPara(file, SYSPARA_PALETTE_BLOCK, &m_palette);
    ReadSystemPara(file, SYSPARA_COLORSET_BLOCK, &m_colors);
    // The file holds colours while the combos work with palette positions, so each element is
    // matched to the first slot of the same colour. If slots 3 and 9 are equal, 3 is taken; a
    // colour missing from the palette gives slot 0.
    for (int e = 0; e < COLORSET_ENTRIES; ++e) {
        m_nIndex[e] = 0;
        for (int p = 0; p < OPTION_PALETTE_SIZE; ++p)
            if (m_palette.crColor[p] == m_colors.crColor[e]) {
                m_nIndex[e] = p;
                break;
            }
    }
}

void CPageColorSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < OPTION_ELEMENT_COMBOS; ++i) {
        DDX_Control(pDX, kElementCombos[i], m_combo[i]);
        // The index array is ordered by element and the controls by kElementCombos: m_combo[0] is
        // control 1217 and works on m_nIndex[5].
        DDX_CBIndex(pDX, kElementCombos[i], m_nIndex[ElementOfCombo(kElementCombos[i])]);
    }
    DDX_Control(pDX, IDC_COLOR_BACKGROUND, m_comboBackground);
    DDX_CBIndex(pDX, IDC_COLOR_BACKGROUND, m_nIndex[COLORSET_BACKGROUND]);
}

void CPageColorSet::FillBackground() {
    m_comboBackground.ResetContent();
    for (int p = 0; p < OPTION_PALETTE_SIZE; ++p) {
        // This combo has no CBS_HASSTRINGS style, so the empty string is not kept as text. The
        // item data set next is the colour itself.
        const int at = m_comboBackground.AddString("");
        m_comboBackground.SetItemData(at, m_palette.crColor[p]);
    }
}

// Gives the element combos the chosen background as their back colour and repaints them. Without a
// selection the index is -1, which the clamp turns into slot 0.
void CPageColorSet::ApplyBackground() {
    const int index = std::clamp(m_nIndex[COLORSET_BACKGROUND], 0, OPTION_PALETTE_SIZE - 1);
    for (COptionColorCombo& combo : m_combo) {
        combo.SetBackColor(m_palette.crColor[index]);
        combo.Invalidate();
    }
}

BOOL CPageColorSet::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The combos have no items during the base exchange. They are filled here, and the second
    // UpdateData then selects the indices the constructor found.
    FillBackground();
    for (COptionColorCombo& combo : m_combo)
        combo.SetInitData((const COLORREF*)m_palette.crColor);
    UpdateData(FALSE);
    ApplyBackground();
    return TRUE;
}

void CPageColorSet::OnSelchangeBackground() {
    m_nIndex[COLORSET_BACKGROUND] = m_comboBackground.GetCurSel();
    ApplyBackground();
}

void CPageColorSet::OnEditPalette() {
    CColorDialog dlg(0, CC_FULLOPEN | CC_SOLIDCOLOR, this);
    // The colour dialog reads and writes 16 colours through lpCustColors, so this array must not
    // be smaller. Working on a copy lets Cancel drop the edits. The colour picked in the dialog is
    // not used; the custom colours are the palette.
    COLORREF custom[OPTION_PALETTE_SIZE];
    memcpy(custom, m_palette.crColor, sizeof custom);
    dlg.m_cc.lpCustColors = custom;
    if (dlg.DoModal() != IDOK)
        return;
    memcpy(m_palette.crColor, custom, sizeof custom);
    const CString file = SystemParaFile();
    // The palette is saved at once, without waiting for the sheet. If that fails, the colour set
    // file is not written either.
    if (!WriteSystemPara(file, SYSPARA_PALETTE_BLOCK, &m_palette)) {
        ReportSaveFailed(file); // the page keeps the palette as the user set it
        return;
    }
    // Refilling clears the selection, so it is set again from the stored index; otherwise the
    // exchange below would read -1 for the background.
    FillBackground();
    m_comboBackground.SetCurSel(m_nIndex[COLORSET_BACKGROUND]);
    // Refilling empties the combo; its choice is kept so that reading the controls below keeps it.
    COptionColorCombo& first = m_combo[OPTION_ELEMENT_COMBOS - 1];
    const int chosen = first.GetCurSel();
    first.SetInitData((const COLORREF*)m_palette.crColor);
    first.SetCurSel(chosen);
    ApplyBackground();
    if (!UpdateData(TRUE))
        return;
    // Elements keep their palette slot and not their old colour. If slot 4 was edited, an element
    // on slot 4 takes the new colour, so the colour set is rebuilt and saved after the palette.
    GetLastData();
    if (!WriteSystemPara(file, SYSPARA_COLORSET_BLOCK, &m_colors))
        ReportSaveFailed(file);
}

// Turns the palette indices back into colours. An index of -1, from a combo without a selection,
// is stored as the colour of slot 0.
void CPageColorSet::GetLastData() {
    for (int e = 0; e < COLORSET_ENTRIES; ++e)
        m_colors.crColor[e] = m_palette.crColor[std::clamp(m_nIndex[e], 0, OPTION_PALETTE_SIZE - 1)];
}

// ---- default sizes, display, grid

IMPLEMENT_DYNCREATE(CPageDefSize, CPageUnitSet)

CPageDefSize::CPageDefSize() : CPageUnitSet(Templates(IDD_PAGE_DEFSIZE)) {
    const CString file = SystemParaFile();
    ReadSystemPara(file, SYSPARA_DEFSIZE2_BLOCK, &m_defSize2);
    ReadSystemPara(file, SYSPARA_DEFSIZE_BLOCK, &m_defSize);
    // The ten edits are spread over two records: values 0 to 6 belong to m_defSize and 7 to 9 to
    // m_defSize2. GetLastData has to use the same split.
    for (int i = 0; i < 7; ++i)
        m_fValue[i] = m_defSize.fSize[i];
    for (int i = 0; i < 3; ++i)
        m_fValue[7 + i] = m_defSize2.fSize[i];
}

void CPageDefSize::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    for (int i = 0; i < 10; ++i) {
        DDX_Control(pDX, kDefSizeEdits[i], m_edit[i]);
        DDX_TextMetric(pDX, kDefSizeEdits[i], m_fValue[i]);
    }
}

BOOL CPageDefSize::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    for (CEditMetric& edit : m_edit)
        edit.CreateSpin();
    return TRUE;
}

void CPageDefSize::GetLastData() {
    for (int i = 0; i < 7; ++i)
        m_defSize.fSize[i] = m_fValue[i];
    for (int i = 0; i < 3; ++i)
        m_defSize2.fSize[i] = m_fValue[7 + i];
}

IMPLEMENT_DYNCREATE(CPageDisplay, CPageUnitSet)

BEGIN_MESSAGE_MAP(CPageDisplay, CPageUnitSet)
ON_NOTIFY(UDN_DELTAPOS, 1211, &CPageDisplay::OnDeltaposSnap)
END_MESSAGE_MAP()

CPageDisplay::CPageDisplay() : CPageUnitSet(Templates(IDD_PAGE_DISPLAY)) {
    // Starts from the members' initial values, which stay in force if the read leaves the record
    // untouched.
    m_display = {{0, 0, 0, 0}, m_fLength, m_nSnapDistance, m_nRadio};
    ReadSystemPara(SystemParaFile(), SYSPARA_DISPLAY_BLOCK, &m_display);
    for (int i = 0; i < 4; ++i)
        m_bSwitch[i] = m_display.bSwitch[i];
    m_fLength = m_display.fLength;
    m_nSnapDistance = m_display.nSnapDistance;
    m_nRadio = m_display.nRadio;
}

void CPageDisplay::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, 1209, m_editLength);
    for (int i = 0; i < 4; ++i)
        DDX_Check(pDX, kDisplayChecks[i], m_bSwitch[i]);
    DDX_TextMetric(pDX, 1209, m_fLength);
    DDX_Text(pDX, 1210, m_nSnapDistance);
    DDX_Radio(pDX, kDisplayRadio, m_nRadio);
}

BOOL CPageDisplay::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editLength.CreateSpin();
    return TRUE;
}

void CPageDisplay::OnDeltaposSnap(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    // The distance has a lower limit of 1 and no upper one given here. A typed 0 is raised to 1
    // before the step is applied, and afterwards just this edit is rewritten.
    m_nSnapDistance =
        SpinWithin(std::max(m_nSnapDistance, 1), reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta, 1);
    SetDlgItemInt(1210, (UINT)m_nSnapDistance, TRUE);
}

void CPageDisplay::GetLastData() {
    for (int i = 0; i < 4; ++i)
        m_display.bSwitch[i] = m_bSwitch[i];
    m_display.fLength = m_fLength;
    m_display.nSnapDistance = m_nSnapDistance;
    m_display.nRadio = m_nRadio;
}

IMPLEMENT_DYNCREATE(CPageGridSet, CPageUnitSet)

CPageGridSet::CPageGridSet() : CPageUnitSet(Templates(IDD_PAGE_GRIDSET)) {
    ReadSystemPara(SystemParaFile(), SYSPARA_GRID_BLOCK, &m_grid);
    for (int i = 0; i < 6; ++i)
        m_fValue[i] = m_grid.fValue[i];
    m_bCheck1022 = m_grid.bCheck1022;
    m_bCheck1021 = m_grid.bCheck1021;
}

void CPageGridSet::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    for (int i = 0; i < 6; ++i) {
        // The controls are attached in reverse, so m_edit[0] is edit 1020 while m_fValue[0]
        // belongs to 1015. Code that needs the edit of value i has to use m_edit[5 - i].
        DDX_Control(pDX, kGridEdits[5 - i], m_edit[i]);
        DDX_TextMetric(pDX, kGridEdits[i], m_fValue[i]);
    }
    DDX_Check(pDX, 1022, m_bCheck1022);
    DDX_Check(pDX, 1021, m_bCheck1021);
}

BOOL CPageGridSet::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    for (CEditMetric& edit : m_edit)
        edit.CreateSpin();
    return TRUE;
}

void CPageGridSet::GetLastData() {
    for (int i = 0; i < 6; ++i)
        m_grid.fValue[i] = m_fValue[i];
    m_grid.bCheck1022 = m_bCheck1022;
    m_grid.bCheck1021 = m_bCheck1021;
}

// ---- jump lengths, watch texts

IMPLEMENT_DYNCREATE(CPageJumpLength, CPageUnitSet)

CPageJumpLength::CPageJumpLength() : CPageUnitSet(Templates(IDD_PAGE_JUMPLENGTH)) {
    tagJUMPLENGTHREC record{};
    // The members take the record's lengths just when the read succeeds; otherwise they keep their
    // initial values.
    if (sharedui::ReadDlgParaRecord(DLGPARA_JUMPLENGTH, &record, sizeof record)) {
        m_fLength1 = record.fLength1;
        m_fLength2 = record.fLength2;
    }
}

void CPageJumpLength::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, 1288, m_editLength1);
    DDX_Control(pDX, 1289, m_editLength2);
    DDX_TextMetric(pDX, 1288, m_fLength1);
    DDX_TextMetric(pDX, 1289, m_fLength2);
}

BOOL CPageJumpLength::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editLength1.CreateSpin();
    m_editLength2.CreateSpin();
    return TRUE;
}

// This page stores its own record when the sheet is confirmed. The controls are read first so that
// the record gets the lengths as typed, and its two values are in the order in which the
// constructor reads them.
void CPageJumpLength::OnOK() {
    UpdateData(TRUE);
    const tagJUMPLENGTHREC record{m_fLength1, m_fLength2};
    sharedui::WriteDlgParaRecord(DLGPARA_JUMPLENGTH, &record, sizeof record);
    CPageUnitSet::OnOK();
}

IMPLEMENT_DYNCREATE(CPageCommWatchPara, CPropertyPage)

CPageCommWatchPara::CPageCommWatchPara() : CPropertyPage(Templates(IDD_PAGE_COMMWATCH)) {}

void CPageCommWatchPara::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, 1359, m_strText1);
    DDX_Text(pDX, 1360, m_strText2);
    // The group has three buttons starting at kCommRadio. The choice is 0 to 2 counted from that
    // first button, or -1 when none is set.
    DDX_Radio(pDX, kCommRadio, m_nChoice);
}
