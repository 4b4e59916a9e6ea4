// The all-in-one laser sweep page (pagelasernewsweepall.h).
#include "pagelasernewsweepall.h"

#include "decimalword.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"
#include "pagelaserbase.h"
#include "pagelasermodeset.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "savereport.h"
#include "shareduibase.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int kPercentMax = 100;
constexpr int kSweepKindBase = 2; // mode kind of sweep kind 0
constexpr uint16_t kOptionOn = 0xFFFF;
constexpr int kInitParaVersion = 100;
constexpr int kColumns = 5;
constexpr int kColumnMargin = 24; // pixels beside the wider of caption and sample
constexpr const char* kColumnSamples[kColumns] = {"9999", "9999", "9.99", "9.99", "9.99"};

} // namespace

IMPLEMENT_DYNCREATE(CPageLaserNewSweepAll, CPageLaserNewBase)

BEGIN_MESSAGE_MAP(CPageLaserNewSweepAll, CPageLaserNewBase)
ON_BN_CLICKED(IDC_NEWSWEEP_ADD, &CPageLaserNewSweepAll::OnBttnadd)
ON_BN_CLICKED(IDC_NEWSWEEP_CHANGE, &CPageLaserNewSweepAll::OnBttnchange)
ON_BN_CLICKED(IDC_NEWSWEEP_DELROW, &CPageLaserNewSweepAll::OnBttndel)
ON_BN_CLICKED(IDC_NEWSWEEP_DELMODE, &CPageLaserNewSweepAll::OnBttndelmode)
ON_BN_CLICKED(IDC_NEW_SAVEMODE, &CPageLaserNewSweepAll::OnBttnsavenew)
ON_BN_CLICKED(IDC_NEWSWEEP_KIND, &CPageLaserNewSweepAll::OnRadiosweep)
ON_BN_CLICKED(IDC_NEWSWEEP_KIND2, &CPageLaserNewSweepAll::OnRadiosweep)
ON_NOTIFY(NM_CLICK, IDC_NEWSWEEP_LIST, &CPageLaserNewSweepAll::OnClickListlaserengravepara)
ON_NOTIFY(NM_DBLCLK, IDC_NEWSWEEP_LIST, &CPageLaserNewSweepAll::OnDblclkListlaserengravepara)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEW_LAYERSPIN, &CPageLaserNewSweepAll::OnDeltaposSpinlayer)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEW_MINPOWERSPIN, &CPageLaserNewSweepAll::OnDeltaposSpinminpower)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEW_POWERSPIN, &CPageLaserNewSweepAll::OnDeltaposSpinpower)
END_MESSAGE_MAP()

CPageLaserNewSweepAll::CPageLaserNewSweepAll() : CPageLaserNewBase(IDD_PAGE_LASERNEWSWEEPALL, 2, 255) {}

CString CPageLaserNewSweepAll::SweepTableFileName() {
    CString file = LASER_SWEEP_PREPARA_FILE;
    GetDlgParaFileName(file);
    return file;
}

void CPageLaserNewSweepAll::DoDataExchange(CDataExchange* pDX) {
    CPageLaserNewBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEW_MODELIST, m_comboMode);
    DDX_Control(pDX, IDC_NEWSWEEP_LIST, m_list);
    DDX_Control(pDX, IDC_NEWSWEEP_ROWSPEED, m_editRowSpeed);
    DDX_Control(pDX, IDC_NEWSWEEP_ROWYSPEED, m_editRowYSpeed);
    DDX_Control(pDX, IDC_NEWSWEEP_ROWBACKLASH, m_editRowBacklash);
    DDX_Control(pDX, IDC_NEWSWEEP_LINESPACE, m_editLineSpace);
    DDX_Control(pDX, IDC_NEWSWEEP_DEPTH, m_editDepth);
    DDX_Control(pDX, IDC_NEW_EXTRALENGTH, m_editExtra);
    DDX_Radio(pDX, IDC_NEWSWEEP_KIND, m_nSweepKind);
    DDX_Text(pDX, IDC_NEW_POWER, m_nPower);
    DDV_MinMaxInt(pDX, m_nPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_NEW_MINPOWER, m_nMinPower);
    DDV_MinMaxInt(pDX, m_nMinPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_NEW_SPEED, m_fSpeed);
    if (m_fSpeed > (float)LASER_SPEED_WORD_MOST) // a speed of 0 or less is the page's own refusal
        DDV_PathValue(pDX, m_fSpeed, (float)LASER_SPEED_WORD_MOST);
    DDX_TextMetric(pDX, IDC_NEWSWEEP_LINESPACE, m_fLineSpace);
    DDX_Check(pDX, IDC_NEWSWEEP_OPTION, m_bOption);
    DDX_TextMetric(pDX, IDC_NEWSWEEP_DEPTH, m_fDepth);
    DDX_Radio(pDX, IDC_NEWSWEEP_DIRECTION, m_nDirection);
    DDX_Check(pDX, IDC_NEWSWEEP_FLAG, m_bSweepFlag);
    DDX_TextMetric(pDX, IDC_NEW_EXTRALENGTH, m_fExtraLength);
    DDV_PathValue(pDX, m_fExtraLength, (float)LASER_LENGTH_WORD_MOST);
    DDX_Text(pDX, IDC_NEW_LAYER, m_nLayer);
    DDX_TextSpeed(pDX, IDC_NEWSWEEP_ROWSPEED, m_row.fLaserSpeed);
    DDX_TextSpeed(pDX, IDC_NEWSWEEP_ROWYSPEED, m_row.fYSpeed);
    DDX_TextMetric(pDX, IDC_NEWSWEEP_ROWBACKLASH, m_row.fBacklash);
    DDV_SweepBacklash(pDX, m_row.fBacklash);
    DDX_Text(pDX, IDC_NEWSWEEP_ROWLEAD, m_row.fLeadTime);
    DDX_Text(pDX, IDC_NEWSWEEP_ROWLAG, m_row.fLagTime);
}

BOOL CPageLaserNewSweepAll::OnInitDialog() {
    CPageLaserNewBase::OnInitDialog();
    for (CUnitEdit* edit :
         {(CUnitEdit*)&m_editRowSpeed, (CUnitEdit*)&m_editRowYSpeed, (CUnitEdit*)&m_editRowBacklash,
          (CUnitEdit*)&m_editLineSpace, (CUnitEdit*)&m_editDepth, (CUnitEdit*)&m_editExtra})
        edit->CreateSpin();
    EnableModeButtons();
    LoadDefaultPathParas();
    SetInitModeData();
    SetColumns();
    m_table.RemoveAll();
    ReadLaserSweepPara(SweepTableFileName(), m_table);
    m_tableSeen.Copy(m_table);
    FillList();
    UpdateData(FALSE);
    NoteShownMode();
    return TRUE;
}

void CPageLaserNewSweepAll::LoadDefaultPathParas() {
    CBasePath* path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_SWEEP);
    if (!path)
        return;
    // The defaults file the path sheet reads and keeps; a missing one is not made here (as a block of
    // zeros it would give this page and the path sheet a path without speed or spacing).
    CString file = path->GetInitParaFileName();
    GetINIFileName(file);
    CFile in;
    bool read = false;
    if (in.Open(file, CFile::modeRead | CFile::shareDenyNone)) {
        try {
            read = path->ReadDesignToFile(in, kInitParaVersion) != 0;
        } catch (CException* e) {
            e->Delete();
        }
        in.Close();
    }
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path)) {
        // Without saved defaults (a new installation) the page starts where the path sheet's sweep pages
        // start; a stored spacing is floored as those pages floor it.
        if (!read) {
            sweep->Speed() = LASER_PAGE_SPEED_DEFAULT;
            sweep->m_fLineSpace = SWEEP_LINE_SPACE_LEAST;
        }
        RaiseToFloor(sweep->m_fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    }
    m_bDefaults = true;
    SetLaserSweepData(path);
    m_bDefaults = false;
    delete path;
}

void CPageLaserNewSweepAll::SetColumns() {
    for (int i = 0; i < kColumns; ++i) {
        CString caption;
        caption.LoadString(IDS_NEW_SWEEPCOLUMN_FIRST + i);
        const int width = std::max(m_list.GetStringWidth(caption), m_list.GetStringWidth(kColumnSamples[i])) +
                          kColumnMargin;
        m_list.InsertColumn(i, caption, LVCFMT_LEFT, width);
    }
}

namespace {
// A stored whole speed as the list shows it: the fraction dropped; a value no int holds (a damaged
// file's) as its float.
CString ShownWhole(float value) {
    CString text;
    if (const auto whole = WholeIfFits<int>(value, WHOLE_TRUNCATE))
        text.Format("%d", *whole);
    else
        text.Format("%g", BinaryWidened(value));
    return text;
}
} // namespace

void CPageLaserNewSweepAll::FormatInsert(int index, const tagLASERSWEEPPARASET& row) {
    CString text;
    text = ShownWhole(row.fLaserSpeed);
    m_list.InsertItem(index, text);
    text = ShownWhole(row.fYSpeed);
    m_list.SetItemText(index, 1, text);
    text.Format("%.2f", DecimalValue(row.fBacklash));
    m_list.SetItemText(index, 2, text);
    text.Format("%.2f", DecimalValue(row.fLeadTime));
    m_list.SetItemText(index, 3, text);
    text.Format("%.2f", DecimalValue(row.fLagTime));
    m_list.SetItemText(index, 4, text);
}

void CPageLaserNewSweepAll::FillList() {
    if (!m_list.GetSafeHwnd())
        return;
    m_list.DeleteAllItems();
    for (int i = 0; i < m_table.GetSize(); ++i)
        FormatInsert(i, m_table[i]);
}

void CPageLaserNewSweepAll::SaveToFile() {
    // A failed save is shown; the page keeps the table as the user made it. Entries another program
    // stored meanwhile are kept, and come to the page's table.
    if (!SaveLaserSweepChange(SweepTableFileName(), m_tableSeen, m_table))
        ReportSaveFailed(SweepTableFileName());
    else
        FillList();
}

int CPageLaserNewSweepAll::SelectedRow() {
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    return pos ? m_list.GetNextSelectedItem(pos) : -1;
}

void CPageLaserNewSweepAll::OnBttnadd() {
    if (!UpdateData(TRUE))
        return;
    AddLaserSweepPara(m_table, m_row);
    FillList();
    SaveToFile();
    SetModified();
}

void CPageLaserNewSweepAll::OnBttnchange() {
    const int row = SelectedRow();
    // A refused value leaves the row in the table; the table is saved once.
    if (row < 0 || row >= m_table.GetSize() || !UpdateData(TRUE))
        return;
    m_table.RemoveAt(row);
    AddLaserSweepPara(m_table, m_row);
    FillList();
    SaveToFile();
    SetModified();
}

void CPageLaserNewSweepAll::OnBttndel() {
    const int row = SelectedRow();
    if (row < 0 || row >= m_table.GetSize())
        return;
    m_table.RemoveAt(row);
    FillList();
    SaveToFile();
    SetModified();
}

void CPageLaserNewSweepAll::OnClickListlaserengravepara(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    const int row = SelectedRow();
    if (row < 0 || row >= m_table.GetSize())
        return;
    m_row = m_table[row];
    UpdateData(FALSE);
}

void CPageLaserNewSweepAll::OnDblclkListlaserengravepara(NMHDR* pNMHDR, LRESULT* pResult) {
    OnClickListlaserengravepara(pNMHDR, pResult);
}

void CPageLaserNewSweepAll::SetModeInfo(int index) {
    if (index < 0 || index >= m_arModes.GetSize())
        return;
    const tagLASERMODEINFO& mode = m_arModes[index];
    m_nSweepKind = mode.byKind - kSweepKindBase;
    if (mode.byKind == kSweepKindBase) {
        m_nPower = mode.byPower;
    } else if (mode.byKind == kSweepKindBase + 1) {
        m_nPower = mode.byPower;
        m_nMinPower = mode.byMinPower;
    }
    m_fSpeed = (float)((uint16_t)mode.nSpeed / 10.0);
    m_fLineSpace = (float)((uint16_t)mode.nSweepLength / 100.0);
    m_bOption = mode.nSelector != 0;
    if (!GetSafeHwnd())
        return;
    EnableModeButtons();
    UpdateData(FALSE);
    NoteShownMode();
}

std::vector<int> CPageLaserNewSweepAll::ModeFieldIds() const {
    return {IDC_NEW_MODELIST, IDC_NEWSWEEP_KIND, IDC_NEWSWEEP_KIND2,     IDC_NEW_POWER,
            IDC_NEW_MINPOWER, IDC_NEW_SPEED,     IDC_NEWSWEEP_LINESPACE, IDC_NEWSWEEP_OPTION};
}

int CPageLaserNewSweepAll::MadeSweepKind() const {
    return m_nSweepKind == 1 ? 1 : 0;
}

void CPageLaserNewSweepAll::GetModePara(tagLASERMODEINFO& mode) {
    SetModeName(mode);
    // Always a sweep kind with its powers: fields shown under no kind are sweep kind 0's.
    const int kind = MadeSweepKind();
    mode.byKind = (uint8_t)(kind + kSweepKindBase);
    mode.byPower = (uint8_t)m_nPower;
    mode.byMinPower = (uint8_t)(kind == 0 ? m_nPower : m_nMinPower);
    mode.nStartPower = ModeWord(m_nPower);
    SetModeRamp(mode);
    mode.nScale = kPercentMax;
    mode.nSpeed = ModeWord(DecimalWord(m_fSpeed, 1, DECIMAL_ROUND));
    mode.nSweepLength = ModeWord(DecimalWord(m_fLineSpace, 2, DECIMAL_ROUND));
    mode.nSelector = m_bOption ? (int16_t)kOptionOn : 0;
    mode.byOnOff = 0;
}

void CPageLaserNewSweepAll::EnableModeButtons() {
    EnableIds({IDC_NEW_MINPOWER, IDC_NEW_MINPOWERSPIN, IDC_NEWSWEEP_DEPTH}, m_nSweepKind == 1);
}

void CPageLaserNewSweepAll::OnRadiosweep() {
    UpdateData(TRUE);
    EnableModeButtons();
}

void CPageLaserNewSweepAll::SetLaserSweepData(CBasePath* path) {
    auto* sweep = dynamic_cast<CLaserSweepPath*>(path);
    if (!sweep)
        return;
    m_bSweepFlag = sweep->m_nSweepOption;
    m_row.fLagTime = sweep->m_fLagTime;
    m_row.fLeadTime = sweep->m_fLeadTime;
    m_row.fBacklash = sweep->m_fBacklash;
    m_row.fLaserSpeed = sweep->Speed();
    m_fSpeed = sweep->Speed();
    m_nLayer = sweep->GetLayerID();
    m_nMinPower = WholeWithin<int>(sweep->GetMinPower(), WHOLE_TRUNCATE, 0);
    m_fExtraLength = sweep->GetLaserExtraLength();
    m_nPower = sweep->MaxPower();
    m_fDepth = sweep->m_fSlopeWidth;
    m_fLineSpace = sweep->m_fLineSpace;
    m_nSweepKind = sweep->m_bSlope;
    m_nDirection = sweep->m_nLineMode;
    m_nCurMode = OwnModeEntry(sweep->GetModeGroup(), sweep->GetModeInfoDetail());
    const bool window = GetSafeHwnd() != nullptr;
    if (!m_bDefaults && CurrentHolds(sweep->GetModeInfoDetail())) {
        // The path's own mode (an offered one among the entries): the page shows the path's own values
        // beside it; they are what an unchanged page writes.
        FillModeList();
        SelectModeEntry(m_nCurMode);
        if (window) {
            UpdateData(FALSE);
            NoteShownMode();
        }
        return;
    }
    // Another mode (the defaults' mode of the user's as it stands now, or a new path's group's): chosen
    // and shown with its values; with none of the page's kinds, the path's values are shown.
    ChooseMode(m_nCurMode);
    if (!IsCurrentOwnMode()) {
        m_nSweepKind = MadeSweepKind(); // shown under a sweep kind the page makes
        if (window) {
            EnableModeButtons();
            UpdateData(FALSE);
            NoteShownMode();
        }
    }
}

bool CPageLaserNewSweepAll::TellsUnusableSweep() const {
    if (!(DecimalValue(m_fSpeed) >= PATH_PAGE_FLOOR_EPS)) {
        AfxMessageBox(IDS_SWEEP_NO_SPEED, MB_ICONEXCLAMATION);
        return true;
    }
    if (LaysNothing(m_fLineSpace)) {
        AfxMessageBox(IDS_SWEEP_NO_SPACING, MB_ICONEXCLAMATION);
        return true;
    }
    return false;
}

bool CPageLaserNewSweepAll::GetLaserSweepData(CBasePath* path) {
    auto* sweep = dynamic_cast<CLaserSweepPath*>(path);
    if (!sweep)
        return false;
    // A mode the page could not keep (told) writes no path: its power would not be the one shown.
    if (!SaveModeIfChanged())
        return false;
    sweep->m_nSweepOption = m_bSweepFlag;
    sweep->m_fLagTime = m_row.fLagTime;
    sweep->m_fLeadTime = m_row.fLeadTime;
    sweep->m_fBacklash = m_row.fBacklash;
    sweep->SetLayerID(m_nLayer);
    sweep->SetMinPower((float)m_nMinPower);
    sweep->SetLaserExtraLength(m_fExtraLength);
    sweep->MaxPower() = m_nPower;
    sweep->m_fSlopeWidth = m_fDepth;
    sweep->m_fLineSpace = m_fLineSpace;
    sweep->m_bSlope = MadeSweepKind();
    sweep->m_nLineMode = m_nDirection;
    sweep->Speed() = m_fSpeed;
    if (IsCurrentOwnMode()) {
        sweep->SetModeGroup(m_nCurMode);
        sweep->SetModeInfoDetail(m_arModes[m_nCurMode]);
    }
    return true;
}

void CPageLaserNewSweepAll::OnBttnsavenew() {
    SaveModeByName();
}

void CPageLaserNewSweepAll::OnBttndelmode() {
    DeleteModeByName();
}

void CPageLaserNewSweepAll::OnDeltaposSpinlayer(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nLayer, 0, INT_MAX);
}

void CPageLaserNewSweepAll::OnDeltaposSpinminpower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nMinPower, 0, kPercentMax);
}

void CPageLaserNewSweepAll::OnDeltaposSpinpower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nPower, 0, kPercentMax);
}
