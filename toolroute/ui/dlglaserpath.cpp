// The laser path dialogs (dlglaserpath.h).
#include "dlglaserpath.h"

#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "pagelaserbase.h"
#include "pagelaserpower.h"
#include "pathdlgkit.h"
#include "pathoptionpages.h"
#include "pathpageids.h"
#include "sheetpathset.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A cut speed below this counts as stopped. Comparing with a small positive number instead of 0
// also catches what float subtraction leaves behind when the spin counts down to zero.
constexpr float kSpeedEps = 0.00001f;
// It is also the offset of the list choices in nImageMode: a stored 2 is list entry 0 and a stored
// 4 is list entry 2.
constexpr int kImageModeRadioMax = 2; // the black-and-white radio; the list picks the kind

// Bare names, one per kind. The kinds cannot share a file, because each has its own record length
// and its own ReadPara to make sense of the bytes.
const char* const kLaserCutFile = "lasercut.cfg";
const char* const kImageSweepFile = "laserimgsweep.cfg";
const char* const kSweepFile = "lasersweep.cfg";
const char* const kPointDrillFile = "laserpointdrill.cfg";
const char* const kLineDrillFile = "laserlinedrill.cfg";
const char* const kRegionDrillFile = "laserregiondrill.cfg";

// Fills the power page that the image sweep and the plain sweep share. The page holds its maximum
// power as a float, so the plain sweep, which keeps an int, converts on the way in and again on
// the way out.
void PutSweepPower(CPageSweepLaserPower& page, float maxPower, int depthOn, float depth, float first, float min,
                   const tagLASERPOWERCURVE& curve) {
    page.m_fMaxPower = maxPower;
    page.m_bDepthOn = depthOn;
    page.m_fDepth = depth;
    page.m_fFirstPower = first;
    page.m_fMinPower = min;
    page.m_PowerCurve = curve;
}

// The two times are easily swapped: time1 is the path's lag time and time2 its lead time, as the
// LoadInitPara methods of both sweep dialogs assign them.
void PutCompensation(CPageSweepCommpensive& page, float time1, float time2, float length) {
    page.m_fTime1 = time1;
    page.m_fTime2 = time2;
    page.m_fLength = length;
}

// The laser speed rule for a value already moved by the spin.
float HoldLaserSpeed(float value, bool sweep) {
    // The two kinds treat a low value differently. A sweep speed anywhere under the sweep minimum
    // is raised to it; a cut speed is replaced only once it is practically zero or negative, so a
    // small positive cut speed stays as it is. Both stop at LASER_DLG_SPEED_MAX.
    if (sweep)
        return value < LASER_DLG_SWEEP_SPEED_LEAST ? LASER_DLG_SWEEP_SPEED_LEAST
                                                   : std::min(value, LASER_DLG_SPEED_MAX);
    return value < kSpeedEps ? LASER_DLG_CUT_SPEED_LEAST : std::min(value, LASER_DLG_SPEED_MAX);
}

// SpinSpeedMember is handed a rule with the speed as its one argument, so these two fix the sweep
// flag beforehand.
const auto CutSpeedRule = [](float value) { return HoldLaserSpeed(value, false); };
const auto SweepSpeedRule = [](float value) { return HoldLaserSpeed(value, true); };

// The cut and drill heads take their beam level, mode-kind flag and power table from the path's mode
// record, which these dialogs do not choose. So that a path runs at the power its dialog showed, the record
// follows the dialog: a path without a mode gets one of the dialog's power, minimum power, constant power
// (kind 1, else 0) and curve; a path with one keeps it where its power and kind agree with the dialog, else
// its own copy takes the dialog's power and kind.
void KeepPowerInMode(CLaserBasePath& path, int power, float minPower, int constant,
                     const tagLASERPOWERCURVE& curve) {
    constexpr int kPercentMax = 100;
    constexpr int kLevelMax = 255;
    // A path without a mode is recognised by a record that is zero in every byte. The static
    // storage matters for the memcmp, since it zeroes any padding bytes as well.
    static const tagLASERMODEINFO blank{};
    // This is a copy. Nothing reaches the path before SetModeInfoDetail at the end, so the early
    // return leaves the path's record as it was.
    tagLASERMODEINFO mode = path.GetModeInfoDetail();
    // The clamp has to come before the narrowing to a byte: a power of 300 becomes 100 here, while
    // a bare cast would wrap it to 44.
    const uint8_t level = (uint8_t)std::clamp(power, 0, kPercentMax);
    const uint8_t kind = constant ? 1 : 0;
    // Settled before any field is changed, because the start power below still needs to know
    // whether the record was blank.
    const bool none = std::memcmp(&mode, &blank, sizeof mode) == 0;
    if (none) {
        // Fractions are cut off, so a minimum power of 20.7 is stored as 20; the result stays
        // within 0 to 100.
        mode.byMinPower = (uint8_t)WholeWithin<int>(minPower, WHOLE_TRUNCATE, 0, kPercentMax, 0);
        mode.nPowerPoints = LASERMODE_POWER_POINTS;
        // Copies the dialog's curve into the record's table, with levels held to 0 to 255 and
        // percentages to 0 to 100. The clamps keep both inside the int16_t fields.
        for (int i = 0; i < LASERMODE_POWER_POINTS; ++i) {
            mode.nPowerX[i] = (int16_t)std::clamp((int)curve.nLevel[i], 0, kLevelMax);
            mode.nPowerY[i] = (int16_t)WholeWithin<int>(curve.fPercent[i], WHOLE_TRUNCATE, 0, kPercentMax, 0);
        }
        // Takes the level of the last curve point, so it has to follow the loop that fills
        // nPowerX.
        mode.nSpeed = mode.nPowerX[LASERMODE_POWER_POINTS - 1];
        mode.nScale = kPercentMax;
    } else if (mode.byPower == level && (mode.byKind > 1 || mode.byKind == kind)) {
        // The record agrees with the dialog and stays whole, with its own minimum power and table.
        // A kind above 1 agrees with either setting of the constant flag, so there only the power
        // has to match.
        return;
    }
    // Reached with a freshly filled record or with one that disagrees. In the second case only the
    // power, and for kinds 0 and 1 the kind and start power, are replaced; the table is kept.
    mode.byPower = level;
    if (mode.byKind <= 1) {
        // A kind-1 mode stores a start power of 100; a new kind-0 one starts at its power.
        if (none || mode.byKind != kind)
            mode.nStartPower = kind == 1 ? (int16_t)kPercentMax : (int16_t)level;
        // Assigned after the start power, because the test above compares the dialog's kind with
        // the record's former one.
        mode.byKind = kind;
    }
    path.SetModeInfoDetail(mode);
}

// The power the laser path sheet shows for a new sweep on this installation: that of the sweep settings it
// saved (the user's mode they name, as the sheet chooses it); 0 where it shows none (no saved settings).
int SweepSheetPower() {
    // The sheet is built only to be asked and is not run. Setting the path type comes first, so
    // that page 0 is the one for a sweep; if there is no page, or it is not a laser page, the
    // answer is 0.
    CSheetPathSet sheet("");
    sheet.SetPathType(DESIGN_PATH_LASER_SWEEP);
    auto* laser = sheet.GetPageCount() > 0 ? dynamic_cast<CPageLaserBase*>(sheet.GetPage(0)) : nullptr;
    return laser ? laser->m_nPower : 0;
}

} // namespace

// The delta is subtracted because an up-down control with its default range reports the up arrow
// as a negative delta: a speed of 100 with a delta of -1 gives 101, which is then held to the
// limits.
float SpinLaserSpeed(float speed, int delta, bool sweep) {
    return HoldLaserSpeed(speed - (float)delta, sweep);
}

// ---- laser cut

IMPLEMENT_DYNAMIC(CDlgLaserCut, CDlgBaseRoutemath)

BEGIN_MESSAGE_MAP(CDlgLaserCut, CDlgBaseRoutemath)
ON_BN_CLICKED(IDC_PATHDLG_MORE, &CDlgLaserCut::OnBttnmore)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_SPEEDSPIN, &CDlgLaserCut::OnDeltaposSpeed)
END_MESSAGE_MAP()

CDlgLaserCut::CDlgLaserCut(CWnd* pParent) : CDlgBaseRoutemath(IDD_DLG_LASERCUT, pParent) {
    // These defaults must be set before LoadDlgPara. A stored record then overwrites them, and
    // without one they stay in force.
    m_nLayer = 1;
    m_nPriority = 10;
    m_Para.fPrecision = 0.1f;
    m_Para.nPower = 90;
    m_Para.nDigits = 3;
    m_Para.fMinPower = 20;
    m_Para.fCornerValue = 0.2f;
    LoadDlgPara(IDD_DLG_LASERCUT);
    // The dialog makes laser cuts: a stored side no cut page offers (the rotary one) is never taken.
    SettleCutSide(m_Para.nCutSide, m_Para.bOffset);
    m_strCfgFile = kLaserCutFile;
}

// The base takes the record length from this size, so it has to match what WritePara writes.
// Anyone changing the record must keep the two in step.
WORD CDlgLaserCut::GetDlgParaSize() {
    return DLG_LASERCUT_SIZE;
}

// The priority being edited lives in m_nPriority, and m_Para carries a copy for the file. The
// writer therefore gets both.
void CDlgLaserCut::WritePara(CFile& file) {
    WritePriorityRecord(file, m_Para, m_nPriority);
}

// Recalled configurations come in through here long after the constructor, so the cut side is
// settled again for each record read.
int CDlgLaserCut::ReadPara(CFile& file) {
    const int read = ReadPriorityRecord(file, m_Para, m_nPriority);
    SettleCutSide(m_Para.nCutSide, m_Para.bOffset);
    return read;
}

// MFC expects a DDV call right after the DDX call of the same control; otherwise a refused value
// would send the focus to a different field.
void CDlgLaserCut::DoDataExchange(CDataExchange* pDX) {
    CDlgBaseRoutemath::DoDataExchange(pDX);
    DDX_TextSpeed(pDX, IDC_PATHDLG_SPEED, m_Para.fSpeed);
    DDV_PathValue(pDX, m_Para.fSpeed, LASER_DLG_SPEED_MAX);
}

void CDlgLaserCut::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinSpeedMember(*this, m_Para.fSpeed, pNMHDR, pResult, CutSpeedRule);
}

// Replaces the defaults from the constructor with the values of an existing path. SetLastPara is
// the reverse, so a field added to one belongs in the other too. Names differ between the two
// records: the path's nModeKind, for instance, is the dialog's bConstant.
void CDlgLaserCut::LoadInitPara(CLaserCutPath* path) {
    tagLASERCUTPARA b{};
    path->GetParaBlock(b);
    m_Para.bOffset = b.bCompensate;
    m_Para.fExitAngle = b.fExitAngle;
    m_Para.fExitLength = b.fExitLength;
    m_Para.fOffsetDist = b.fCompDist;
    m_Para.fPrecision = b.fCurveTol;
    m_bPrecisionLoaded = true; // More's slider starts from it
    m_Para.nPower = b.nMaxPower;
    m_Para.fSpeed = b.fSpeed;
    m_Para.fEntryAngle = b.fEntryAngle;
    m_Para.fEntryLength = b.fEntryLength;
    m_Para.nExitStyle = b.nExitStyle;
    m_Para.nCutSide = b.nCutPos;
    // Takes both the side and the offset flag, so it runs after both have been copied from the
    // block.
    SettleCutSide(m_Para.nCutSide, m_Para.bOffset);
    m_Para.nEntryStyle = b.nEntryStyle;
    m_Para.curve = b.curve;
    m_Para.bConstant = b.nModeKind;
    m_Para.fCloseOverlap = b.fCloseComp;
    m_Para.fMinPower = b.fMinPower;
    m_Para.nCornerMode = b.nSmoothMode;
    m_Para.fCornerValue = b.fSmoothValue;
    m_nPriority = m_Para.nPriority = b.nPriority;
    m_nLayer = path->GetLayerID();
}

void CDlgLaserCut::SetLastPara(CLaserCutPath* path) {
    tagLASERCUTPARA b{};
    // Starts from the path's own block, so that a field this dialog does not hold goes back
    // unchanged instead of as zero.
    path->GetParaBlock(b);
    b.bCompensate = m_Para.bOffset;
    b.fExitAngle = m_Para.fExitAngle;
    b.fExitLength = m_Para.fExitLength;
    b.fCompDist = m_Para.fOffsetDist;
    b.fCurveTol = m_Para.fPrecision;
    b.nMaxPower = m_Para.nPower;
    b.fSpeed = m_Para.fSpeed;
    b.fEntryAngle = m_Para.fEntryAngle;
    b.fEntryLength = m_Para.fEntryLength;
    b.nExitStyle = m_Para.nExitStyle;
    b.nCutPos = m_Para.nCutSide;
    b.nEntryStyle = m_Para.nEntryStyle;
    b.curve = m_Para.curve;
    b.nModeKind = m_Para.bConstant;
    b.fCloseComp = m_Para.fCloseOverlap;
    b.fMinPower = m_Para.fMinPower;
    b.nSmoothMode = m_Para.nCornerMode;
    b.fSmoothValue = m_Para.fCornerValue;
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayer;
    path->SetParaBlock(b);
    // The layer is set on the path as well as in the block, because LoadInitPara reads it back
    // through GetLayerID.
    path->SetLayerID(m_nLayer);
    KeepPowerInMode(*path, m_Para.nPower, m_Para.fMinPower, m_Para.bConstant, m_Para.curve);
}

// The pages work on copies. Cancel drops them and leaves m_Para alone; OK takes them into m_Para,
// and the path itself changes only in SetLastPara.
void CDlgLaserCut::OnBttnmore() {
    CPageCutPos pos;
    CPageCutInsertDist insert;
    CPageLaserPower power;
    CPageEntryStyle entry;
    CPageExitStyle exit;
    PutCutPages(m_Para, pos, insert, entry, exit, m_bPrecisionLoaded);
    power.m_nPower = m_Para.nPower;
    power.m_fMinPower = m_Para.fMinPower;
    power.m_bConstant = m_Para.bConstant;
    power.m_PowerCurve = m_Para.curve;
    if (RunSheet(this, {&pos, &insert, &power, &entry, &exit}) != IDOK)
        return;
    TakeCutPages(m_Para, pos, insert, entry, exit, m_bPrecisionLoaded);
    m_Para.nPower = power.m_nPower;
    m_Para.fMinPower = power.m_fMinPower;
    m_Para.bConstant = power.m_bConstant;
    m_Para.curve = power.m_PowerCurve;
}

// ---- laser image sweep

IMPLEMENT_DYNAMIC(CDlgLaserImageSweep, CDlgBaseRoutemath)

BEGIN_MESSAGE_MAP(CDlgLaserImageSweep, CDlgBaseRoutemath)
ON_BN_CLICKED(IDC_PATHDLG_MORE, &CDlgLaserImageSweep::OnBttnmore)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_SWEEPSPEEDSPIN, &CDlgLaserImageSweep::OnDeltaposSpeed)
END_MESSAGE_MAP()

CDlgLaserImageSweep::CDlgLaserImageSweep(CWnd* pParent) : CDlgBaseRoutemath(IDD_DLG_LASERIMAGESWEEP, pParent) {
    // As in the cut dialog, the defaults come first and the stored record may overwrite them.
    m_nLayer = 4;
    m_nPriority = 1;
    m_Para.fLineSpace = 0.1f;
    m_Para.fMaxPower = 200;
    m_Para.fTime2 = 0.1f;
    m_Para.fSpeed = 300;
    m_Para.fAccLength = 30;
    m_Para.fTime1 = 0.1f;
    m_Para.nOptionC = 100;
    m_Para.nLevel = 40;
    m_Para.nOptionE = 300;
    m_Para.fFirstPower = 80;
    m_Para.fMinPower = 20;
    LoadDlgPara(IDD_DLG_LASERIMAGESWEEP);
    // A new dialog does not resume a stored list choice: a stored 4 becomes 2, the first list
    // entry. ReadPara and LoadInitPara make no such cut, so a recalled configuration or an
    // existing path keeps its choice.
    if (m_Para.nImageMode > kImageModeRadioMax)
        m_Para.nImageMode = kImageModeRadioMax;
    m_strCfgFile = kImageSweepFile;
}

WORD CDlgLaserImageSweep::GetDlgParaSize() {
    return DLG_LASERIMAGE_SIZE;
}

void CDlgLaserImageSweep::WritePara(CFile& file) {
    WritePriorityRecord(file, m_Para, m_nPriority);
}

int CDlgLaserImageSweep::ReadPara(CFile& file) {
    return ReadPriorityRecord(file, m_Para, m_nPriority);
}

void CDlgLaserImageSweep::DoDataExchange(CDataExchange* pDX) {
    CDlgBaseRoutemath::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PATHDLG_LINESPACE, m_editLineSpace);
    DDX_FlooredSpacing(pDX, IDC_PATHDLG_LINESPACE, m_Para.fLineSpace, SWEEP_LINE_SPACING_FLOOR, DDX_MetricSpacing);
    DDX_TextSpeed(pDX, IDC_PATHDLG_SWEEPSPEED, m_Para.fSpeed);
    DDV_PathValue(pDX, m_Para.fSpeed, LASER_DLG_SPEED_MAX);
}

// The arrows hold the speed at or above the sweep minimum. A typed speed goes through
// DoDataExchange instead, where the check is given only the upper limit.
void CDlgLaserImageSweep::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinSpeedMember(*this, m_Para.fSpeed, pNMHDR, pResult, SweepSpeedRule);
}

void CDlgLaserImageSweep::LoadInitPara(CLaserImagePath* path) {
    tagLASERIMAGEPARA b{};
    path->GetParaBlock(b);
    m_Para.fLineSpace = b.fLineSpace;
    m_Para.fMaxPower = (float)b.nMaxPower;
    m_Para.fTime2 = b.fLeadTime;
    m_Para.fSpeed = b.fSpeed;
    m_Para.fAccLength = b.fAccLength;
    m_Para.fTime1 = b.fLagTime;
    m_Para.nImageMode = b.nImageMode;
    m_Para.nOptionC = b.nImageOptC;
    // One dialog level stands for two fields of the block. It is read from nImageOptA alone, but
    // SetLastPara writes it to both nImageOptA and nImageOptB.
    m_Para.nLevel = b.nImageOptA;
    m_Para.bSmooth = b.nStretchOption;
    m_Para.nOptionD = b.nImageOptD;
    m_Para.nOptionE = b.nImageOptE;
    m_Para.curve = b.curve;
    m_Para.bDepthOn = b.bSlope;
    m_Para.fDepth = b.fSlopeWidth;
    m_Para.fFirstPower = b.fSlopePower1;
    m_Para.fMinPower = b.fSlopePower2;
    m_Para.bBorder = b.bBorder;
    m_Para.fBorderWidth = (float)b.nBorderValue;
    m_Para.nBorderChoice = b.nBorderOption;
    m_Para.fCompLength = b.fBacklash;
    m_nPriority = m_Para.nPriority = b.nPriority;
    m_nLayer = path->GetLayerID();
}

void CDlgLaserImageSweep::SetLastPara(CLaserImagePath* path) {
    tagLASERIMAGEPARA b{};
    path->GetParaBlock(b);
    b.fLineSpace = m_Para.fLineSpace;
    // A power past the word at its end; NaN leaves the path's.
    b.nMaxPower = WholeWithin<int32_t>(m_Para.fMaxPower, WHOLE_TRUNCATE, b.nMaxPower);
    b.fLeadTime = m_Para.fTime2;
    b.fSpeed = m_Para.fSpeed;
    b.fAccLength = m_Para.fAccLength;
    b.fLagTime = m_Para.fTime1;
    b.nImageMode = m_Para.nImageMode;
    b.nImageOptC = m_Para.nOptionC;
    b.nImageOptA = m_Para.nLevel;
    b.nImageOptB = m_Para.nLevel;
    b.nStretchOption = m_Para.bSmooth;
    b.nImageOptD = m_Para.nOptionD;
    b.nImageOptE = m_Para.nOptionE;
    b.curve = m_Para.curve;
    // The path's slope flag depends on the switch and the depth together, not on the switch alone.
    b.bSlope = LaidSlope(m_Para.bDepthOn, m_Para.fDepth);
    b.fSlopeWidth = m_Para.fDepth;
    b.fSlopePower1 = m_Para.fFirstPower;
    b.fSlopePower2 = m_Para.fMinPower;
    b.bBorder = m_Para.bBorder;
    // Rounded, unlike the power, which is cut off: a border width of 2.6 is stored as 3, while a
    // power of 2.6 would be stored as 2. The path's former value is the fallback.
    b.nBorderValue = WholeWithin<int32_t>(m_Para.fBorderWidth, WHOLE_ROUND, b.nBorderValue);
    b.nBorderOption = m_Para.nBorderChoice;
    b.fBacklash = m_Para.fCompLength;
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayer;
    path->SetParaBlock(b);
    path->SetLayerID(m_nLayer);
}

// The pages hold neither the line spacing nor the speed, the two values of this kind shown on the
// dialog itself, so the dialog's fields need not be read before or refreshed after.
void CDlgLaserImageSweep::OnBttnmore() {
    CPageLaserIamge2BW image;
    CPageSweepCommpensive comp;
    CPageSweepLaserPower power;
    CPageImageAddBorder border;
    // nImageMode packs the radio and the list entry into one number. A stored 4 splits into radio
    // 2 and entry 2; 0 and 1 are the radio itself, with the list at entry 0.
    image.m_nMode = std::min(m_Para.nImageMode, kImageModeRadioMax);
    image.m_nDither = m_Para.nImageMode > 1 ? m_Para.nImageMode - kImageModeRadioMax : 0;
    image.m_bSmooth = m_Para.bSmooth;
    image.m_nLevel = m_Para.nLevel;
    PutCompensation(comp, m_Para.fTime1, m_Para.fTime2, m_Para.fCompLength);
    PutSweepPower(power, m_Para.fMaxPower, m_Para.bDepthOn, m_Para.fDepth, m_Para.fFirstPower, m_Para.fMinPower,
                  m_Para.curve);
    border.m_bBorder = m_Para.bBorder;
    border.m_fBorderWidth = m_Para.fBorderWidth;
    border.m_nBorderChoice = m_Para.nBorderChoice;
    if (RunSheet(this, {&image, &comp, &power, &border}) != IDOK)
        return;
    // The reverse of the split above: radio 2 with entry 2 gives 4 again. For radios 0 and 1 the
    // list entry is dropped.
    m_Para.nImageMode = image.m_nMode > 1 ? image.m_nMode + image.m_nDither : image.m_nMode;
    m_Para.bSmooth = image.m_bSmooth;
    m_Para.nLevel = image.m_nLevel;
    m_Para.fTime1 = comp.m_fTime1;
    m_Para.fTime2 = comp.m_fTime2;
    m_Para.fCompLength = comp.m_fLength;
    m_Para.fMaxPower = power.m_fMaxPower;
    m_Para.bDepthOn = power.m_bDepthOn;
    m_Para.fDepth = power.m_fDepth;
    m_Para.fFirstPower = power.m_fFirstPower;
    m_Para.fMinPower = power.m_fMinPower;
    m_Para.curve = power.m_PowerCurve;
    m_Para.bBorder = border.m_bBorder;
    m_Para.fBorderWidth = border.m_fBorderWidth;
    m_Para.nBorderChoice = border.m_nBorderChoice;
}

// ---- laser sweep

IMPLEMENT_DYNAMIC(CDlgLaserSweep, CDlgBaseRoutemath)

BEGIN_MESSAGE_MAP(CDlgLaserSweep, CDlgBaseRoutemath)
ON_BN_CLICKED(IDC_PATHDLG_MORE, &CDlgLaserSweep::OnBttnmore)
ON_BN_CLICKED(IDC_PATHDLG_REPLACE, &CDlgLaserSweep::OnBttnReplaceSweep)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_SWEEPSPEEDSPIN, &CDlgLaserSweep::OnDeltaposSpeed)
END_MESSAGE_MAP()

CDlgLaserSweep::CDlgLaserSweep(CWnd* pParent) : CDlgBaseRoutemath(IDD_DLG_LASERSWEEP, pParent) {
    // No maximum power is set among these defaults. A power of 0 or less counts as not chosen, and
    // SettleSweep then looks for one in the saved sheet settings.
    m_nLayer = 2;
    m_nPriority = 0;
    m_Para.fLineSpace = 0.1f;
    m_Para.fDepth = 3;
    m_Para.fFirstPower = 80;
    m_Para.fMinPower = 20;
    LoadDlgPara(IDD_DLG_LASERSWEEP);
    m_strCfgFile = kSweepFile;
}

WORD CDlgLaserSweep::GetDlgParaSize() {
    return DLG_LASERSWEEP_SIZE;
}

// The copy of the priority in m_Para is brought up to date first, since the record goes out as one
// block of bytes.
void CDlgLaserSweep::WritePara(CFile& file) {
    m_Para.nZero = 0;
    m_Para.nPriority = m_nPriority;
    file.Write(&m_Para, sizeof m_Para);
}

int CDlgLaserSweep::ReadPara(CFile& file) {
    // A record that cannot be read whole gives 0, and m_nPriority keeps its value.
    if (!ReadWhole(file, m_Para))
        return 0;
    m_Para.nZero = 0;
    // Both slope powers are percentages, so a stored 150 is taken as 100 and a negative one as 0.
    m_Para.fFirstPower = std::clamp(m_Para.fFirstPower, 0.0f, 100.0f);
    m_Para.fMinPower = std::clamp(m_Para.fMinPower, 0.0f, 100.0f);
    m_nPriority = m_Para.nPriority;
    return 1;
}

void CDlgLaserSweep::DoDataExchange(CDataExchange* pDX) {
    CDlgBaseRoutemath::DoDataExchange(pDX);
    DDX_TextSpeed(pDX, IDC_PATHDLG_SWEEPSPEED, m_Para.fSpeed);
    DDV_PathValue(pDX, m_Para.fSpeed, LASER_DLG_SPEED_MAX);
}

void CDlgLaserSweep::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinSpeedMember(*this, m_Para.fSpeed, pNMHDR, pResult, SweepSpeedRule);
}

// Tells which power OK would use, without storing it or showing a message. The condition covers
// both tests before the question mark: with 0 stored and 60 in the sheet the answer is 60, but
// once the user has entered a power on the page, a 0 is returned as 0.
int CDlgLaserSweep::PowerInUse() const {
    return m_Para.nMaxPower > 0 || m_bPowerShown ? m_Para.nMaxPower : SweepSheetPower();
}

// Unlike PowerInUse, this stores the sheet's power in m_Para, so that whatever is saved or sent to
// the path afterwards carries it. With no power to be found it tells the user and returns false,
// and the callers then leave the dialog open.
bool CDlgLaserSweep::SettleSweep() {
    if (m_Para.nMaxPower > 0 || m_bPowerShown)
        return true;
    const int shown = SweepSheetPower();
    if (shown > 0) {
        m_Para.nMaxPower = shown;
        return true;
    }
    AfxMessageBox(IDS_SWEEP_NO_POWER, MB_ICONEXCLAMATION);
    return false;
}

void CDlgLaserSweep::OnOK() {
    // The face's values first: a refused one is told by its own check.
    if (!UpdateData(TRUE) || !SettleSweep())
        return;
    CDlgBaseRoutemath::OnOK();
}

// MFC searches the derived class's message map first, so this handler gets the click ahead of the
// base's. It then calls the base handler itself, once the power is settled.
void CDlgLaserSweep::OnBttnReplaceSweep() {
    if (!UpdateData(TRUE) || !SettleSweep())
        return;
    OnBttnReplace();
}

void CDlgLaserSweep::LoadInitPara(CLaserSweepPath* path) {
    // Sweeps of this dialog run at angle 0. The angle is cleared on the path itself before its
    // block is read, and SetLastPara writes 0 again.
    path->m_fSweepAngle = 0;
    tagLASERSWEEPPARA b{};
    path->GetParaBlock(b);
    m_Para.bSweepFlag = b.nSweepOption;
    m_Para.nZero = 0;
    // The spacing passes through LaidSpacing wherever it enters or leaves this dialog's record by
    // way of a path or page, so the value shown is the one the path gets.
    m_Para.fLineSpace = LaidSpacing(b.fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    m_Para.nMaxPower = b.nMaxPower;
    m_Para.fTime2 = b.fLeadTime;
    m_Para.fSpeed = b.fSpeed;
    m_Para.nDirection = b.nLineMode;
    m_Para.fAccLength = b.fAccLength;
    m_Para.fTime1 = b.fLagTime;
    m_Para.bDepthOn = b.bSlope;
    m_Para.fDepth = b.fSlopeWidth;
    m_Para.curve = b.curve;
    m_Para.fFirstPower = b.fSlopePower1;
    m_Para.fMinPower = b.fSlopePower2;
    m_Para.fCompLength = b.fBacklash;
    m_nPriority = m_Para.nPriority = b.nPriority;
    m_nLayer = path->GetLayerID();
}

// Meant to follow OK or Replace: by then SettleSweep has put a power into m_Para, and nMaxPower is
// copied here unchecked.
void CDlgLaserSweep::SetLastPara(CLaserSweepPath* path) {
    tagLASERSWEEPPARA b{};
    path->GetParaBlock(b);
    b.nSweepOption = m_Para.bSweepFlag;
    b.fSweepAngle = 0;
    b.fLineSpace = LaidSpacing(m_Para.fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    b.nMaxPower = m_Para.nMaxPower;
    b.fLeadTime = m_Para.fTime2;
    b.fSpeed = m_Para.fSpeed;
    b.nLineMode = m_Para.nDirection;
    b.fAccLength = m_Para.fAccLength;
    b.fLagTime = m_Para.fTime1;
    b.bSlope = LaidSlope(m_Para.bDepthOn, m_Para.fDepth);
    b.fSlopeWidth = m_Para.fDepth;
    b.curve = m_Para.curve;
    b.fSlopePower1 = m_Para.fFirstPower;
    b.fSlopePower2 = m_Para.fMinPower;
    b.fBacklash = m_Para.fCompLength;
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayer;
    path->SetParaBlock(b);
    path->SetLayerID(m_nLayer);
}

void CDlgLaserSweep::OnBttnmore() {
    CPageSweepSet set;
    CPageSweepCommpensive comp;
    CPageSweepLaserPower power;
    set.m_bSweepFlag = m_Para.bSweepFlag;
    set.m_fLineSpace = LaidSpacing(m_Para.fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    set.m_nDirection = m_Para.nDirection;
    PutCompensation(comp, m_Para.fTime1, m_Para.fTime2, m_Para.fCompLength);
    // The power page shows the power OK would use; confirmed as shown, that power stays, and a 0 shown
    // (no power anywhere) still leaves OK to refuse. Only a power typed there is the user's own.
    const int inUse = PowerInUse();
    PutSweepPower(power, (float)inUse, m_Para.bDepthOn, m_Para.fDepth, m_Para.fFirstPower, m_Para.fMinPower,
                  m_Para.curve);
    if (RunSheet(this, {&set, &comp, &power}) != IDOK)
        return;
    // The page's float is cut to a whole number before it is compared. With 60 shown, a typed 60.4
    // becomes 60 and counts as unchanged, whereas a typed 0 differs, sets m_bPowerShown and is
    // from then on accepted by OK.
    const int taken = WholeWithin<int32_t>(power.m_fMaxPower, WHOLE_TRUNCATE, inUse);
    if (taken != inUse)
        m_bPowerShown = true;
    m_Para.nMaxPower = taken;
    m_Para.bSweepFlag = set.m_bSweepFlag;
    // A spacing typed there that lays nothing was raised and told by the page.
    m_Para.fLineSpace = LaidSpacing(set.m_fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    m_Para.nDirection = set.m_nDirection;
    m_Para.fTime1 = comp.m_fTime1;
    m_Para.fTime2 = comp.m_fTime2;
    m_Para.fCompLength = comp.m_fLength;
    m_Para.bDepthOn = power.m_bDepthOn;
    m_Para.fDepth = power.m_fDepth;
    m_Para.fFirstPower = power.m_fFirstPower;
    m_Para.fMinPower = power.m_fMinPower;
    m_Para.curve = power.m_PowerCurve;
}

// ---- laser drills

IMPLEMENT_DYNAMIC(CDlgPointDrill, CDlgBaseRoutemath)

BEGIN_MESSAGE_MAP(CDlgPointDrill, CDlgBaseRoutemath)
ON_BN_CLICKED(IDC_PATHDLG_MORE, &CDlgPointDrill::OnBttnmore)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_SPEEDSPIN, &CDlgPointDrill::OnDeltaposSpeed)
END_MESSAGE_MAP()

CDlgPointDrill::CDlgPointDrill(CWnd* pParent) : CDlgPointDrill(IDD_DLG_POINTDRILL, pParent) {
    // The delegated constructor has already run and set layer 1, which the line and region drills
    // keep; the point drill replaces it with 3.
    m_nLayer = 3;
    LoadDlgPara(IDD_DLG_POINTDRILL);
}

// Shared by the point, line and region drills. It loads no stored record, because a virtual call
// made during base construction would reach this class's ReadPara and not the derived one, whose
// own members do not exist yet. Each concrete constructor therefore calls LoadDlgPara itself.
CDlgPointDrill::CDlgPointDrill(UINT nIDTemplate, CWnd* pParent) : CDlgBaseRoutemath(nIDTemplate, pParent) {
    m_nLayer = 1;
    m_nPriority = 10;
    m_Para.nPower = 90;
    m_Para.fSpeed = 100;
    m_Para.fHoleDiameter = 0.5f;
    m_Para.nMinPower = 60;
    m_strCfgFile = kPointDrillFile;
}

CString CDlgPointDrill::GetCfgFileName() {
    return kPointDrillFile;
}

WORD CDlgPointDrill::GetDlgParaSize() {
    return DLG_POINTDRILL_SIZE;
}

void CDlgPointDrill::WritePara(CFile& file) {
    WritePriorityRecord(file, m_Para, m_nPriority);
}

int CDlgPointDrill::ReadPara(CFile& file) {
    return ReadPriorityRecord(file, m_Para, m_nPriority);
}

void CDlgPointDrill::DoDataExchange(CDataExchange* pDX) {
    CDlgBaseRoutemath::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PATHDLG_HOLEDIA, m_editHole);
    DDX_TextSpeed(pDX, IDC_PATHDLG_SPEED, m_Para.fSpeed);
    DDV_PathValue(pDX, m_Para.fSpeed, LASER_DLG_SPEED_MAX);
    DDX_TextMetric(pDX, IDC_PATHDLG_HOLEDIA, m_Para.fHoleDiameter);
}

BOOL CDlgPointDrill::OnInitDialog() {
    // Asks the concrete class for its file name before the base's OnInitDialog, so that the base
    // works with the right kind's configurations.
    m_strCfgFile = GetCfgFileName();
    CDlgBaseRoutemath::OnInitDialog();
    // Has to follow the base's OnInitDialog, whose first data exchange attaches m_editHole to its
    // window.
    m_editHole.CreateSpin();
    return TRUE;
}

void CDlgPointDrill::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinSpeedMember(*this, m_Para.fSpeed, pNMHDR, pResult, CutSpeedRule);
}

void CDlgPointDrill::LoadInitPara(CLaserDrillPointPath* path) {
    m_Para.nPower = path->GetMaxPower();
    m_Para.fSpeed = path->GetLaserSpeed();
    m_Para.fHoleDiameter = path->HoleDiameter();
    m_Para.curve = path->GetPowerCurve();
    m_Para.bConstant = path->GetConstantPower();
    // The path keeps the minimum power as a float and the record as a whole number, so 60.9 is
    // loaded as 60.
    m_Para.nMinPower = WholeWithin<int32_t>(path->GetMinPower(), WHOLE_TRUNCATE, 0);
    m_nPriority = m_Para.nPriority = path->GetPriority();
    m_nLayer = path->GetLayerID();
}

// Works through the path's setters, since no parameter block is exchanged for drills. HoleDiameter
// returns a reference, which is why the diameter is assigned to a call.
void CDlgPointDrill::SetLastPara(CLaserDrillPointPath* path) {
    path->SetMaxPower(m_Para.nPower);
    path->SetLaserSpeed(m_Para.fSpeed);
    path->HoleDiameter() = m_Para.fHoleDiameter;
    path->SetPowerCurve(m_Para.curve);
    path->SetConstantPower(m_Para.bConstant);
    path->SetMinPower((float)m_Para.nMinPower);
    path->SetPriority(m_nPriority);
    path->SetLayerID(m_nLayer);
    KeepPowerInMode(*path, m_Para.nPower, (float)m_Para.nMinPower, m_Para.bConstant, m_Para.curve);
}

void CDlgPointDrill::PutPower(CPageLaserPower& page) const {
    page.m_nPower = m_Para.nPower;
    page.m_fMinPower = (float)m_Para.nMinPower;
    page.m_bConstant = m_Para.bConstant;
    page.m_PowerCurve = m_Para.curve;
}

void CDlgPointDrill::TakePower(const CPageLaserPower& page) {
    m_Para.nPower = page.m_nPower;
    // A value that does not convert leaves the former minimum power in place.
    m_Para.nMinPower = WholeWithin<int32_t>(page.m_fMinPower, WHOLE_TRUNCATE, m_Para.nMinPower);
    m_Para.bConstant = page.m_bConstant;
    m_Para.curve = page.m_PowerCurve;
}

void CDlgPointDrill::RunMore() {
    CPageLaserPower power;
    PutPower(power);
    if (RunSheet(this, {&power}) == IDOK)
        TakePower(power);
}

// The button is mapped once, in this class. The line and region dialogs change what it opens by
// overriding RunMore, and need no message map for it.
void CDlgPointDrill::OnBttnmore() {
    RunMore();
}

IMPLEMENT_DYNAMIC(CDlgLineDrill, CDlgPointDrill)

CDlgLineDrill::CDlgLineDrill(CWnd* pParent) : CDlgPointDrill(IDD_DLG_LINEDRILL, pParent) {
    // Load last: the spacing default must be in place before a stored record may overwrite it, and
    // by now ReadPara is this class's own and fills m_Line too.
    m_Line.fSpacing = 0.5f;
    m_strCfgFile = kLineDrillFile;
    LoadDlgPara(IDD_DLG_LINEDRILL);
}

CString CDlgLineDrill::GetCfgFileName() {
    return kLineDrillFile;
}

WORD CDlgLineDrill::GetDlgParaSize() {
    return DLG_LINEDRILL_SIZE;
}

// The point drill's record comes first and the line's own part behind it. ReadPara relies on that
// order, and GetDlgParaSize has to cover both parts.
void CDlgLineDrill::WritePara(CFile& file) {
    CDlgPointDrill::WritePara(file);
    file.Write(&m_Line, sizeof m_Line);
}

int CDlgLineDrill::ReadPara(CFile& file) {
    return ReadPointAndOwn(file, m_Para, m_nPriority, m_Line);
}

void CDlgLineDrill::LoadInitPara(CLaserDrillLinePath* path) {
    CDlgPointDrill::LoadInitPara(path);
    LineOwnFromPath(m_Line, path);
}

void CDlgLineDrill::SetLastPara(CLaserDrillLinePath* path) {
    // The point drill's part also brings the mode record into line with the dialog's power, so
    // nothing more is needed for that here.
    CDlgPointDrill::SetLastPara(path);
    LineOwnToPath(m_Line, path);
}

void CDlgLineDrill::RunMore() {
    CPageLinrDrillStyle line;
    CPageLaserPower power;
    PutLinePage(line, m_Line);
    PutPower(power);
    if (RunSheet(this, {&line, &power}) != IDOK)
        return;
    TakeLinePage(line, m_Line);
    TakePower(power);
}

IMPLEMENT_DYNAMIC(CDlgRegionDrill, CDlgPointDrill)

CDlgRegionDrill::CDlgRegionDrill(CWnd* pParent) : CDlgPointDrill(IDD_DLG_REGIONDRILL, pParent) {
    // Column and row spacing start out equal; a stored record may replace both.
    m_Region.fColSpacing = 0.5f;
    m_Region.fRowSpacing = 0.5f;
    m_strCfgFile = kRegionDrillFile;
    LoadDlgPara(IDD_DLG_REGIONDRILL);
}

CString CDlgRegionDrill::GetCfgFileName() {
    return kRegionDrillFile;
}

WORD CDlgRegionDrill::GetDlgParaSize() {
    return DLG_REGIONDRILL_SIZE;
}

// Same layout as the line drill: the shared point record, then the region's own part.
void CDlgRegionDrill::WritePara(CFile& file) {
    CDlgPointDrill::WritePara(file);
    file.Write(&m_Region, sizeof m_Region);
}

int CDlgRegionDrill::ReadPara(CFile& file) {
    return ReadPointAndOwn(file, m_Para, m_nPriority, m_Region);
}

void CDlgRegionDrill::LoadInitPara(CLaserDrillRegionPath* path) {
    CDlgPointDrill::LoadInitPara(path);
    RegionOwnFromPath(m_Region, path);
}

void CDlgRegionDrill::SetLastPara(CLaserDrillRegionPath* path) {
    CDlgPointDrill::SetLastPara(path);
    RegionOwnToPath(m_Region, path);
}

void CDlgRegionDrill::RunMore() {
    CPageRegionDrillStyle region;
    CPageLaserPower power;
    PutRegionPage(region, m_Region);
    PutPower(power);
    // One OK or Cancel covers both pages, so the region style and the power are either both taken
    // or both left.
    if (RunSheet(this, {&region, &power}) != IDOK)
        return;
    TakeRegionPage(region, m_Region);
    TakePower(power);
}
