// The power pages (pagelaserpower.h).
#include "pagelaserpower.h"

#include "dlgpowertable.h"
#include "lasermodefile.h"
#include "laserreach.h"
#include "pagelaserbase.h"
#include "lasersweeppath.h"
#include "pagelasermodeset.h"
#include "wholenumber.h"

#include <algorithm>
#include <cstring>

namespace {

// Edits a laser path's power on two dialog pages, one for cuts and one for sweeps, over a shared
// part that keeps the mode list, the chosen mode and the power curve. SetPathPara copies a path's
// values into the page and NotePathMode keeps its mode record, which OnInitDialog looks up once
// the list is loaded. A pick runs through ChooseMode and the page's TakeMode to the controls, and
// GetPathPara writes the values back, ending with PutMode. m_nCurMode indexes both m_arModes and
// the combo, so a changed list needs FillModes and a new selection.
constexpr int kPercentMax = 100;
constexpr float kZeroY = 0.00001f;

// The float value less the spin's delta, held to 0..100.
void StepFloat(CWnd& page, NMHDR* pNMHDR, LRESULT* pResult, float& value) {
    *pResult = 0;
    // Typed text is read first, so the step starts from what the edit shows; a value that fails
    // its range check stops the step.
    if (!page.UpdateData(TRUE))
        return;
    // The delta counts against the value: a delta of -1 takes 50 to 51, while at 100 the clamp
    // holds it.
    value = std::clamp(value - (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta, 0.0f, (float)kPercentMax);
    page.UpdateData(FALSE);
}

} // namespace

void SetPowerRamp(tagLASERPOWERCURVE& curve) {
    // The last point, i = 15, is level 240 at 93.75 percent, so the ramp itself does not reach
    // 100.
    for (int i = 0; i < LASER_CURVE_POINTS; ++i) {
        curve.nLevel[i] = 16 * i;
        curve.fPercent[i] = 100.0f * (float)i / 16.0f;
    }
}

bool MendPowerCurve(tagLASERPOWERCURVE& curve) {
    int empty = 0;
    // Point 0 is not counted because the ramp has 0 there too; a negative percent counts as empty
    // like 0.
    for (int i = 1; i < LASER_CURVE_POINTS; ++i)
        if (curve.fPercent[i] < kZeroY)
            ++empty;
    // Seven empty points leave the curve as given; with eight the whole curve is replaced, its
    // filled points included.
    if (empty < POWER_CURVE_EMPTY_LIMIT)
        return false;
    SetPowerRamp(curve);
    return true;
}

// ---- shared part

IMPLEMENT_DYNAMIC(CPagePowerBase, CPagePathBase)

BEGIN_MESSAGE_MAP(CPagePowerBase, CPagePathBase)
ON_CBN_SELCHANGE(IDC_LASER_MODE, &CPagePowerBase::OnSelchangeMode)
ON_BN_CLICKED(IDC_POWER_CURVE, &CPagePowerBase::OnBttnCurve)
ON_BN_CLICKED(IDC_LASER_MODETABLE, &CPagePowerBase::OnBttnModeTable)
END_MESSAGE_MAP()

CPagePowerBase::CPagePowerBase(UINT nIDTemplate) : CPagePathBase(nIDTemplate) {}

void CPagePowerBase::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LASER_MODE, m_comboMode);
}

BOOL CPagePowerBase::OnInitDialog() {
    // The base call runs the first data exchange, which binds m_comboMode; FillModes needs that
    // control.
    CPagePathBase::OnInitDialog();
    // A list the owner has already filled is kept, so the owner's m_nCurMode still means the same
    // entry.
    if (m_arModes.GetSize() == 0)
        LoadModeInfoFromFile(LaserModeFileName(), m_arModes);
    FillModes();
    if (m_bPathMode) {
        // A path's values stay; its mode's entry is selected when the list holds it.
        m_bPathMode = false;
        m_nCurMode = ModeEntryOfRecord(m_arModes, (int)m_arModes.GetSize(), m_PathMode, -1,
                                       [](const tagLASERMODEINFO&) { return true; });
        SelectCurMode();
        UpdateData(FALSE);
    } else {
        ChooseMode(m_nCurMode); // the owner's mode; none: the owner's values
    }
    return TRUE;
}

void CPagePowerBase::FillModes() {
    m_comboMode.ResetContent();
    for (int i = 0; i < m_arModes.GetSize(); ++i)
        m_comboMode.AddString(LaserModeName(m_arModes[i]));
}

void CPagePowerBase::SelectCurMode() {
    // The stored index itself is reset, so with an empty list a choice is lost: load the list
    // before calling this with a mode to keep.
    if (m_nCurMode < 0 || m_nCurMode >= m_arModes.GetSize())
        m_nCurMode = -1;
    // A combo with fewer entries than the list shows no selection, while m_nCurMode keeps its
    // value.
    if (m_comboMode.GetSafeHwnd())
        m_comboMode.SetCurSel(m_nCurMode < m_comboMode.GetCount() ? m_nCurMode : -1);
}

void CPagePowerBase::ChooseMode(int index) {
    m_nCurMode = index;
    SelectCurMode();
    // TakeMode sets members only; the exchange after it brings them to the controls.
    if (m_nCurMode >= 0)
        TakeMode(m_arModes[m_nCurMode]);
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CPagePowerBase::NotePathMode(const CLaserBasePath& laser) {
    static const tagLASERMODEINFO blank{};
    // A mode chosen earlier is dropped, as the path now decides. Before the page has a window the
    // record waits in m_PathMode for OnInitDialog.
    m_nCurMode = -1;
    m_PathMode = laser.GetModeInfoDetail();
    // A record of nothing but zero bytes counts as no mode: no lookup follows, and OnInitDialog
    // then leaves the values alone.
    m_bPathMode = memcmp(&m_PathMode, &blank, sizeof blank) != 0;
    if (m_bPathMode && GetSafeHwnd()) { // the list is there already
        m_bPathMode = false;
        m_nCurMode = ModeEntryOfRecord(m_arModes, (int)m_arModes.GetSize(), m_PathMode, -1,
                                       [](const tagLASERMODEINFO&) { return true; });
    }
    SelectCurMode();
}

void CPagePowerBase::PutMode(CLaserBasePath& laser) const {
    if (m_nCurMode < 0 || m_nCurMode >= m_arModes.GetSize())
        return;
    tagLASERMODEINFO mode = m_arModes[m_nCurMode];
    // The whole record is compared, so one differing byte is enough to write the list entry and
    // its index.
    if (memcmp(&mode, &laser.GetModeInfoDetail(), sizeof mode) == 0)
        return; // the path's own mode: it stays as it is, group and all
    laser.SetModeGroupIndex(m_nCurMode);
    laser.SetModeInfoDetail(mode);
}

void CPagePowerBase::OnSelchangeMode() {
    const int sel = m_comboMode.GetCurSel();
    if (sel >= 0 && sel < m_arModes.GetSize())
        ChooseMode(sel);
}

void CPagePowerBase::OnBttnCurve() {
    CDlgPowerTable dlg;
    dlg.SetCurve(m_PowerCurve);
    // The curve is taken back on OK alone and reaches the path later, through GetPathPara.
    if (dlg.DoModal() == IDOK)
        dlg.GetCurve(m_PowerCurve);
}

void CPagePowerBase::OnBttnModeTable() {
    const int place = m_nCurMode;
    const bool had = place >= 0 && place < m_arModes.GetSize();
    // Copied before the table opens, because the table is handed the list itself and the old index
    // may stand for another mode afterwards.
    const tagLASERMODEINFO chosen = had ? m_arModes[place] : tagLASERMODEINFO{};
    const int picked = RunLaserModeTable(this, m_arModes, had ? place : -1);
    // Refilled even without a pick, since the entries may have changed; this clears the selection,
    // so both ways out select again.
    FillModes();
    if (picked >= 0) {
        ChooseMode(picked);
        return;
    }
    // Nothing chosen in the table: the page keeps its values and its mode where the list still holds it.
    m_nCurMode = had ? ModeEntryOfRecord(m_arModes, (int)m_arModes.GetSize(), chosen, place,
                                         [](const tagLASERMODEINFO&) { return true; })
                     : -1;
    SelectCurMode();
}

// ---- cut page

IMPLEMENT_DYNCREATE(CPageLaserPower, CPagePathBase)

BEGIN_MESSAGE_MAP(CPageLaserPower, CPagePowerBase)
ON_BN_CLICKED(IDC_POWER_CONSTANT, &CPageLaserPower::OnCheckConstant)
ON_NOTIFY(UDN_DELTAPOS, IDC_POWER_POWERSPIN, &CPageLaserPower::OnDeltaposPower)
ON_NOTIFY(UDN_DELTAPOS, IDC_POWER_MINSPIN, &CPageLaserPower::OnDeltaposMin)
END_MESSAGE_MAP()

CPageLaserPower::CPageLaserPower() : CPagePowerBase(IDD_PAGE_LASERPOWER) {}

void CPageLaserPower::DoDataExchange(CDataExchange* pDX) {
    CPagePowerBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_POWER_POWER, m_nPower);
    // Each range check directly follows its exchange, because a failed check returns the focus to
    // the control exchanged last.
    DDV_MinMaxInt(pDX, m_nPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_POWER_MIN, m_fMinPower);
    DDV_MinMaxFloat(pDX, m_fMinPower, 0.0f, (float)kPercentMax);
    DDX_Check(pDX, IDC_POWER_CONSTANT, m_bConstant);
}

BOOL CPageLaserPower::OnInitDialog() {
    EnableConstant(); // once, before a mode may change the value
    return CPagePowerBase::OnInitDialog();
}

void CPageLaserPower::EnableConstant() {
    // Constant power disables the minimum and the curve button, but their values stay and
    // GetPathPara still writes them.
    const BOOL curve = m_bConstant ? FALSE : TRUE;
    EnableItem(IDC_POWER_MIN, curve);
    EnableItem(IDC_POWER_MINSPIN, curve);
    EnableItem(IDC_POWER_CURVE, curve);
}

void CPageLaserPower::TakeMode(const tagLASERMODEINFO& mode) {
    m_nPower = mode.byPower;
    m_fMinPower = mode.byMinPower;
    // Kinds 1 and 2 set constant power, any other kind clears it; the curve is not taken from the
    // mode.
    m_bConstant = (mode.byKind == 1 || mode.byKind == 2) ? 1 : 0;
}

void CPageLaserPower::OnCheckConstant() {
    // EnableConstant goes by m_bConstant, so the box has to be read first.
    UpdateData(TRUE);
    EnableConstant();
}

void CPageLaserPower::OnDeltaposPower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nPower, 0, kPercentMax);
}

void CPageLaserPower::OnDeltaposMin(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloat(*this, pNMHDR, pResult, m_fMinPower);
}

void CPageLaserPower::GetPathPara(CBasePath* path) {
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    if (!laser)
        return;
    // The page's values count, not the mode's: with a mode of power 60 chosen and 70 typed
    // afterwards, 70 is written here and PutMode still hands over that mode's record.
    laser->SetMaxPower(m_nPower);
    laser->SetConstantPower(m_bConstant);
    laser->SetMinPower(m_fMinPower);
    laser->SetPowerCurve(m_PowerCurve);
    PutMode(*laser);
}

void CPageLaserPower::SetPathPara(CBasePath* path) {
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    if (!laser)
        return;
    m_nPower = laser->GetMaxPower();
    m_bConstant = laser->GetConstantPower();
    m_fMinPower = laser->GetMinPower();
    m_PowerCurve = laser->GetPowerCurve();
    NotePathMode(*laser);
    // This mends the page's copy; the path keeps its own curve until GetPathPara writes the ramp
    // into it.
    MendPowerCurve(m_PowerCurve);
}

// ---- sweep page

IMPLEMENT_DYNCREATE(CPageSweepLaserPower, CPagePathBase)

BEGIN_MESSAGE_MAP(CPageSweepLaserPower, CPagePowerBase)
ON_NOTIFY(UDN_DELTAPOS, IDC_POWER_FIRSTSPIN, &CPageSweepLaserPower::OnDeltaposFirst)
ON_NOTIFY(UDN_DELTAPOS, IDC_POWER_MINSPIN, &CPageSweepLaserPower::OnDeltaposMin)
ON_NOTIFY(UDN_DELTAPOS, IDC_POWER_MAXSPIN, &CPageSweepLaserPower::OnDeltaposMax)
END_MESSAGE_MAP()

CPageSweepLaserPower::CPageSweepLaserPower() : CPagePowerBase(IDD_PAGE_SWEEPLASERPOWER) {}

void CPageSweepLaserPower::DoDataExchange(CDataExchange* pDX) {
    CPagePowerBase::DoDataExchange(pDX);
    // The box is exchanged before the depth because the check below depends on its new state.
    DDX_Check(pDX, IDC_LASER_DEPTHON, m_bDepthOn);
    DDX_Text(pDX, IDC_LASER_DEPTH, m_fDepth);
    if (m_bDepthOn) // an unused depth is not looked at; a used one lies within a laser path's reach
        DDV_PathValue(pDX, m_fDepth, LASER_LENGTH_REACH);
    // Powers are percents, in the range of every laser page's power.
    DDX_Text(pDX, IDC_POWER_FIRST, m_fFirstPower);
    DDV_MinMaxFloat(pDX, m_fFirstPower, 0.0f, (float)kPercentMax);
    DDX_Text(pDX, IDC_POWER_MIN, m_fMinPower);
    DDV_MinMaxFloat(pDX, m_fMinPower, 0.0f, (float)kPercentMax);
    DDX_Text(pDX, IDC_POWER_MAX, m_fMaxPower);
    DDV_MinMaxFloat(pDX, m_fMaxPower, 0.0f, (float)kPercentMax);
}

void CPageSweepLaserPower::TakeMode(const tagLASERMODEINFO& mode) {
    // The cast reads the low 16 bits as unsigned: 80 stays 80, -1 would give 65535. Here byPower
    // fills the first power, not the maximum as on the cut page.
    m_fMaxPower = (float)(uint16_t)mode.nStartPower;
    m_fFirstPower = mode.byPower;
    m_fMinPower = mode.byMinPower;
}

void CPageSweepLaserPower::OnDeltaposFirst(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloat(*this, pNMHDR, pResult, m_fFirstPower);
}

void CPageSweepLaserPower::OnDeltaposMin(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloat(*this, pNMHDR, pResult, m_fMinPower);
}

void CPageSweepLaserPower::OnDeltaposMax(NMHDR* pNMHDR, LRESULT* pResult) {
    StepFloat(*this, pNMHDR, pResult, m_fMaxPower);
}

void CPageSweepLaserPower::GetPathPara(CBasePath* path) {
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    if (!laser)
        return;
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path)) {
        sweep->m_bSlope = LaidSlope(m_bDepthOn, m_fDepth);
        // The depth is stored even with the box off, so it is there again when the path is next
        // shown.
        sweep->m_fSlopeWidth = m_fDepth;
    }
    // The path holds a whole maximum, so 80.9 is written as 80; first and minimum power keep their
    // fractions.
    laser->SetMaxPower(WholeWithin<int>(m_fMaxPower, WHOLE_TRUNCATE, 0)); // past the int at its end
    laser->SetFirstPower(m_fFirstPower);
    laser->SetMinPower(m_fMinPower);
    laser->SetPowerCurve(m_PowerCurve);
    PutMode(*laser);
}

void CPageSweepLaserPower::SetPathPara(CBasePath* path) {
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    if (!laser)
        return;
    // For a laser path that is no sweep, the page keeps the depth values it had.
    if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path)) {
        m_bDepthOn = sweep->m_bSlope;
        m_fDepth = sweep->m_fSlopeWidth;
    }
    m_fMaxPower = (float)laser->GetMaxPower();
    m_fFirstPower = laser->GetFirstPower();
    m_fMinPower = laser->GetMinPower();
    m_PowerCurve = laser->GetPowerCurve();
    NotePathMode(*laser);
    MendPowerCurve(m_PowerCurve);
}
