// The all-in-one laser cut page (pagelasernewcutall.h).
#include "pagelasernewcutall.h"

#include "decimalword.h"
#include "lasercutpath.h"
#include "laserjobfile.h"
#include "laserreach.h"
#include "pagelasermodeset.h"
#include "pagepathbase.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "shareduibase.h"
#include "wholenumber.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Besides bounding the percent fields, this is written into mode records as a value: the scale
// word, and the start power of kind 1 (GetModePara).
constexpr int kPercentMax = 100;
// Shared by the entry, exit and smoothing combos, which each take this many consecutive string
// resources.
constexpr int kStyleEntries = 3;
constexpr int kOptionEntries = 3;
constexpr int kOptionLast = 2; // the option entry stored as 0xFFFF
constexpr uint16_t kOptionLastValue = 0xFFFF;
constexpr int kInitParaVersion = 100;
constexpr double kCloseCompZero = 0.00001; // a closing overlap closer to zero counts as off

// Entry i gets the string resource first + i, so the selected index can serve directly as the
// stored style or option number. That holds for a combo without the sort style, and needs the
// string ids to stay consecutive. ResetContent also drops the selection, so the caller sets it
// again afterwards.
void FillStrings(CComboBox& combo, UINT first, int count) {
    combo.ResetContent();
    for (int i = 0; i < count; ++i) {
        CString text;
        text.LoadString(first + i);
        combo.AddString(text);
    }
}

// The downcast is unchecked: the caller must pass a path that really is a CLaserCutPath. The block
// comes back as a copy, so changes to it reach the path only through SetParaBlock.
tagLASERCUTPARA CutBlock(CLaserBasePath* path) {
    tagLASERCUTPARA block;
    static_cast<CLaserCutPath*>(path)->GetParaBlock(block);
    return block;
}

} // namespace

IMPLEMENT_DYNCREATE(CPageLaserNewCutAll, CPageLaserNewBase)

BEGIN_MESSAGE_MAP(CPageLaserNewCutAll, CPageLaserNewBase)
ON_CBN_SELCHANGE(IDC_NEWCUT_ENTRYSTYLE, &CPageLaserNewCutAll::OnSelchangeCmbentrystyle)
ON_CBN_SELCHANGE(IDC_NEWCUT_EXITSTYLE, &CPageLaserNewCutAll::OnSelchangeCmbexitstyle)
ON_CBN_SELCHANGE(IDC_NEWCUT_SMOOTH, &CPageLaserNewCutAll::OnSelchangeCmbpathsmooth)
ON_BN_CLICKED(IDC_NEWCUT_KIND, &CPageLaserNewCutAll::OnRadioModeChange)
ON_BN_CLICKED(IDC_NEWCUT_KIND2, &CPageLaserNewCutAll::OnRadioModeChange)
ON_BN_CLICKED(IDC_NEWCUT_SIDE, &CPageLaserNewCutAll::OnRadioCutPosChange)
ON_BN_CLICKED(IDC_NEWCUT_SIDE2, &CPageLaserNewCutAll::OnRadioCutPosChange)
ON_BN_CLICKED(IDC_NEWCUT_SIDE3, &CPageLaserNewCutAll::OnRadioCutPosChange)
ON_BN_CLICKED(IDC_NEWCUT_OFFSET, &CPageLaserNewCutAll::OnCheckcommpensive)
ON_BN_CLICKED(IDC_NEWCUT_CLOSECOMP, &CPageLaserNewCutAll::OnCheckclosecommpensive)
ON_BN_CLICKED(IDC_NEW_SAVEMODE, &CPageLaserNewCutAll::OnBttnsavenew)
ON_BN_CLICKED(IDC_NEWCUT_DELMODE, &CPageLaserNewCutAll::OnBttndel)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEW_POWERSPIN, &CPageLaserNewCutAll::OnDeltaposSpinpower)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEW_MINPOWERSPIN, &CPageLaserNewCutAll::OnDeltaposSpinminpower)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEWCUT_STARTPOWERSPIN, &CPageLaserNewCutAll::OnDeltaposSpinstartpower)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEWCUT_STARTTIMESPIN, &CPageLaserNewCutAll::OnDeltaposSpinstarttime)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEWCUT_PULSEFREQSPIN, &CPageLaserNewCutAll::OnDeltaposSpinpulsefreq)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEW_LAYERSPIN, &CPageLaserNewCutAll::OnDeltaposSpinlayer)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEWCUT_VIRTUALPOWERSPIN, &CPageLaserNewCutAll::OnDeltaposSpinvirtualpower)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEWCUT_ENTRYANGLESPIN, &CPageLaserNewCutAll::OnDeltaposSpinstartangle)
ON_NOTIFY(UDN_DELTAPOS, IDC_NEWCUT_EXITANGLESPIN, &CPageLaserNewCutAll::OnDeltaposSpinexitangle)
END_MESSAGE_MAP()

CPageLaserNewCutAll::CPageLaserNewCutAll() : CPageLaserNewBase(IDD_PAGE_LASERNEWCUTALL, 0, 1) {}

// The exchange runs in the order written. When reading from the controls, the first refused value
// ends it, and the members further down keep their old values. Each DDV call must directly follow
// the DDX call of its field, because a refusal puts the focus back on the control exchanged last.
void CPageLaserNewCutAll::DoDataExchange(CDataExchange* pDX) {
    CPageLaserNewBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEW_MODELIST, m_comboMode);
    DDX_Control(pDX, IDC_NEWCUT_ENTRYSTYLE, m_comboEntry);
    DDX_Control(pDX, IDC_NEWCUT_EXITSTYLE, m_comboExit);
    DDX_Control(pDX, IDC_NEWCUT_SMOOTH, m_comboSmooth);
    DDX_Control(pDX, IDC_NEWCUT_OPTION, m_comboOption);
    DDX_Control(pDX, IDC_NEW_SPEED, m_editSpeed);
    DDX_Control(pDX, IDC_NEWCUT_ENTRYLENGTH, m_editEntryLength);
    DDX_Control(pDX, IDC_NEWCUT_EXITLENGTH, m_editExitLength);
    DDX_Control(pDX, IDC_NEWCUT_OFFSETDIST, m_editOffset);
    DDX_Control(pDX, IDC_NEWCUT_CLOSEDIST, m_editCloseDist);
    DDX_Control(pDX, IDC_NEWCUT_SMOOTHVALUE, m_editSmooth);
    DDX_Control(pDX, IDC_NEWCUT_PRECISION, m_editPrecision);
    DDX_Control(pDX, IDC_NEW_EXTRALENGTH, m_editExtra);
    DDX_Control(pDX, IDC_NEWCUT_STAMPFIRST, m_editStampFirst);
    DDX_Control(pDX, IDC_NEWCUT_STAMPSECOND, m_editStampSecond);
    // IDC_NEWCUT_KIND must start the radio group: it gives 0 and the next button 1. With neither
    // checked the value is -1, and a kind such as 2 checks neither button, so it reads back as -1
    // too; MadeKind turns both into kind 0.
    DDX_Radio(pDX, IDC_NEWCUT_KIND, m_nModeKind);
    DDX_Text(pDX, IDC_NEW_POWER, m_nPower);
    DDV_MinMaxInt(pDX, m_nPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_NEW_MINPOWER, m_nMinPower);
    DDV_MinMaxInt(pDX, m_nMinPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_NEWCUT_STARTPOWER, m_nStartPower);
    DDV_MinMaxInt(pDX, m_nStartPower, 0, kPercentMax);
    DDX_Text(pDX, IDC_NEWCUT_STARTTIME, m_nStartTime);
    // The record keeps the start time and the pulse frequency in 16-bit words, hence the limit of
    // 65535.
    DDV_MinMaxInt(pDX, m_nStartTime, 0, UINT16_MAX);
    DDX_Text(pDX, IDC_NEWCUT_PULSEFREQ, m_nPulseFreq);
    DDV_MinMaxInt(pDX, m_nPulseFreq, 0, UINT16_MAX);
    DDX_TextSpeed(pDX, IDC_NEW_SPEED, m_fSpeed);
    DDV_PathValue(pDX, m_fSpeed, (float)LASER_SPEED_WORD_MOST);
    DDX_CBIndex(pDX, IDC_NEWCUT_OPTION, m_nOption);
    DDX_Text(pDX, IDC_NEWCUT_OPTIONNUMBER, m_nOptionNumber);
    DDX_Check(pDX, IDC_NEWCUT_FLAG, m_bFlag);
    DDX_CBIndex(pDX, IDC_NEWCUT_ENTRYSTYLE, m_nEntryStyle);
    DDX_TextMetric(pDX, IDC_NEWCUT_ENTRYLENGTH, m_fEntryLength);
    // The lengths a laser path lays, within its reach (laserreach.h).
    DDV_UnitMinMax(pDX, m_fEntryLength, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    // Unlike the lengths, the two angles have no range check here; negative values are accepted,
    // and the angle spins allow them as well.
    DDX_Text(pDX, IDC_NEWCUT_ENTRYANGLE, m_nEntryAngle);
    DDX_CBIndex(pDX, IDC_NEWCUT_EXITSTYLE, m_nExitStyle);
    DDX_TextMetric(pDX, IDC_NEWCUT_EXITLENGTH, m_fExitLength);
    DDV_UnitMinMax(pDX, m_fExitLength, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Text(pDX, IDC_NEWCUT_EXITANGLE, m_nExitAngle);
    DDX_Radio(pDX, IDC_NEWCUT_SIDE, m_nCutSide);
    DDX_Check(pDX, IDC_NEWCUT_OFFSET, m_bOffset);
    DDX_TextMetric(pDX, IDC_NEWCUT_OFFSETDIST, m_fOffsetDist);
    DDV_UnitMinMax(pDX, m_fOffsetDist, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Check(pDX, IDC_NEWCUT_CLOSECOMP, m_bCloseComp);
    DDX_TextMetric(pDX, IDC_NEWCUT_CLOSEDIST, m_fCloseComp);
    DDV_UnitMinMax(pDX, m_fCloseComp, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_CBIndex(pDX, IDC_NEWCUT_SMOOTH, m_nSmoothMode);
    DDX_TextMetric(pDX, IDC_NEWCUT_SMOOTHVALUE, m_fSmoothValue);
    DDV_UnitMinMax(pDX, m_fSmoothValue, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_TextMetric(pDX, IDC_NEWCUT_PRECISION, m_fPrecision);
    DDV_UnitMinMax(pDX, m_fPrecision, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Text(pDX, IDC_NEW_LAYER, m_nLayer);
    DDX_Check(pDX, IDC_NEWCUT_LEADOPTION, m_bLeadOption);
    DDX_Check(pDX, IDC_NEWCUT_DIRECTION, m_bDirection);
    DDX_Check(pDX, IDC_NEWCUT_STAMP, m_bStamp);
    DDX_TextMetric(pDX, IDC_NEW_EXTRALENGTH, m_fExtraLength);
    DDV_PathValue(pDX, m_fExtraLength, (float)LASER_LENGTH_WORD_MOST);
    DDX_TextMetric(pDX, IDC_NEWCUT_STAMPFIRST, m_fStampFirst);
    DDV_UnitMinMax(pDX, m_fStampFirst, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_TextMetric(pDX, IDC_NEWCUT_STAMPSECOND, m_fStampSecond);
    DDV_UnitMinMax(pDX, m_fStampSecond, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Text(pDX, IDC_NEWCUT_VIRTUALPOWER, m_nVirtualPower);
    DDV_MinMaxInt(pDX, m_nVirtualPower, 0, kPercentMax);
}

// The order matters. The base call attaches the controls, then the default path and the initial
// mode set the fields, and after that the combos get their entries and selections. The defaults go
// into the same fields SetLaserPathData fills, so values from a path given before the page has its
// window are replaced here; a path to be shown has to be given afterwards.
BOOL CPageLaserNewCutAll::OnInitDialog() {
    CPageLaserNewBase::OnInitDialog();
    for (CUnitEdit* edit :
         {(CUnitEdit*)&m_editSpeed, (CUnitEdit*)&m_editEntryLength, (CUnitEdit*)&m_editExitLength,
          (CUnitEdit*)&m_editOffset, (CUnitEdit*)&m_editCloseDist, (CUnitEdit*)&m_editSmooth,
          (CUnitEdit*)&m_editPrecision, (CUnitEdit*)&m_editExtra, (CUnitEdit*)&m_editStampFirst,
          (CUnitEdit*)&m_editStampSecond})
        edit->CreateSpin();
    // The combos filled below are still empty at this point. A selection made in them now has no
    // effect, and reading them back would put -1 into the style fields, so their selections are
    // made again after filling.
    LoadDefaultPathParas();
    SetInitModeData();
    FillStrings(m_comboEntry, IDS_NEW_LEADSTYLE_FIRST, kStyleEntries);
    FillStrings(m_comboExit, IDS_NEW_LEADSTYLE_FIRST, kStyleEntries);
    m_comboEntry.SetCurSel(m_nEntryStyle);
    m_comboExit.SetCurSel(m_nExitStyle);
    EnableEntryBttns(m_nEntryStyle);
    EnableExitBttns(m_nExitStyle);
    EnableIds({IDC_NEWCUT_CLOSEDIST}, m_bCloseComp);
    EnableIds({IDC_NEWCUT_SMOOTHVALUE}, m_nSmoothMode != 0);
    // Sides 0 and 1 can have an offset, side 2 cannot. The distance needs both such a side and the
    // ticked box, the same rule as in OnRadioCutPosChange.
    EnableIds({IDC_NEWCUT_OFFSET}, m_nCutSide < 2);
    EnableIds({IDC_NEWCUT_OFFSETDIST}, m_bOffset && m_nCutSide < 2);
    FillStrings(m_comboSmooth, IDS_NEW_SMOOTH_FIRST, kStyleEntries);
    // The field is still -1 when no default path could be created; the combo then stays without a
    // selection.
    if (m_nSmoothMode >= 0)
        m_comboSmooth.SetCurSel(m_nSmoothMode);
    FillStrings(m_comboOption, IDS_NEW_OPTION_FIRST, kOptionEntries);
    m_comboOption.SetCurSel(m_nOption);
    // This full refresh waits until the combos have their entries, because the index exchange
    // cannot select in an empty list. NoteShownMode follows it, as after the other refreshes in
    // this page, once the controls hold what the fields say.
    UpdateData(FALSE);
    NoteShownMode();
    return TRUE;
}

// A temporary path carries the defaults: it is created, loaded from the file when there is one,
// shown through SetLaserPathData and deleted. When no path can be created, the fields keep the
// values they had.
void CPageLaserNewCutAll::LoadDefaultPathParas() {
    CBasePath* path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_CUT);
    if (!path)
        return;
    // The defaults file the path sheet reads and keeps; a missing one is not made here (as a block of
    // zeros it would give this page and the path sheet a path without speed or spacing).
    CString file = path->GetInitParaFileName();
    // Changes the name in place: the bare file name the path gave becomes the one opened below.
    GetINIFileName(file);
    CFile in;
    // This form of Open reports failure by its return value and does not throw. Without the file,
    // the page shows the values the new path was created with.
    if (in.Open(file, CFile::modeRead | CFile::shareDenyNone)) {
        // A read that fails part way does not stop the page from opening: the path is shown with
        // whatever it holds by then. Catching here also makes sure that the file is closed and the
        // path deleted.
        try {
            path->ReadDesignToFile(in, kInitParaVersion);
        } catch (CException* e) {
            e->Delete();
        }
        in.Close();
    }
    // The flag is up for this one call, to tell showing the defaults from showing a path of the
    // user's; it must be down again before any other path is shown.
    m_bDefaults = true;
    SetLaserPathData(static_cast<CLaserBasePath*>(path));
    m_bDefaults = false;
    // The path can go now, because SetLaserPathData works on a copy of its block and the fields
    // hold plain values.
    delete path;
}

// The reverse of GetModePara: a record of the list goes into the fields, and into the controls
// once the window exists. An index outside the list changes nothing. For a kind other than 0 or 1
// the three power fields keep what they showed before.
void CPageLaserNewCutAll::SetModeInfo(int index) {
    if (index < 0 || index >= m_arModes.GetSize())
        return;
    const tagLASERMODEINFO& mode = m_arModes[index];
    m_nModeKind = mode.byKind;
    if (m_nModeKind == 0 || m_nModeKind == 1) {
        m_nPower = mode.byPower;
        m_nMinPower = mode.byMinPower;
        // The record's words are signed but hold values up to 65535. The cast undoes the sign:
        // 40000 is stored as -25536 and comes back as 40000. Without it, large values would show
        // as negative.
        m_nStartPower = (uint16_t)mode.nStartPower;
    }
    m_nPulseFreq = (uint16_t)mode.nPulseFreq;
    m_nStartTime = (uint16_t)mode.nStartTime;
    // The speed is stored in tenths, so a typed 123.45 is kept as 1234 and comes back as 123.4.
    m_fSpeed = (float)((uint16_t)mode.nSpeed / 10.0);
    // One word holds both the option entry and its number: 0 is the first entry, 0xFFFF the last,
    // and anything else the middle entry with that number. A 0 typed under the middle entry
    // therefore comes back as the first. For the outer entries the number field keeps its previous
    // content.
    const uint16_t option = (uint16_t)mode.nSelector;
    if (option == 0) {
        m_nOption = 0;
    } else if (option == kOptionLastValue) {
        m_nOption = kOptionLast;
    } else {
        m_nOption = 1;
        m_nOptionNumber = option;
    }
    m_bFlag = mode.byOnOff;
    m_nEntryStyle = mode.nLeadInStyle;
    m_fEntryLength = (float)mode.dLeadInLength;
    // The record holds the angle as a double but the field as an int, so a fraction is lost here,
    // and GetModePara later writes the whole number.
    m_nEntryAngle = WholeWithin<int>(mode.dLeadInAngle, WHOLE_TRUNCATE, 0);
    m_nExitStyle = mode.nLeadOutStyle;
    m_fExitLength = (float)mode.dLeadOutLength;
    m_nExitAngle = WholeWithin<int>(mode.dLeadOutAngle, WHOLE_TRUNCATE, 0);
    // Before the dialog exists the fields alone are set; the combos have no window to select in,
    // and OnInitDialog does the showing later.
    if (!GetSafeHwnd())
        return;
    m_comboEntry.SetCurSel(m_nEntryStyle);
    m_comboExit.SetCurSel(m_nExitStyle);
    EnableEntryBttns(m_nEntryStyle);
    EnableExitBttns(m_nExitStyle);
    EnableModeButtons();
    UpdateData(FALSE);
    NoteShownMode();
}

// The controls whose contents GetModePara puts into a mode record, with the mode list standing for
// the name. Path settings such as layer, cut side and offset are left out, since they are not part
// of a mode. A field added to GetModePara belongs here too.
std::vector<int> CPageLaserNewCutAll::ModeFieldIds() const {
    return {IDC_NEW_MODELIST,      IDC_NEWCUT_KIND,        IDC_NEWCUT_KIND2,        IDC_NEW_POWER,
            IDC_NEW_MINPOWER,      IDC_NEWCUT_STARTPOWER,  IDC_NEWCUT_STARTTIME,    IDC_NEWCUT_PULSEFREQ,
            IDC_NEW_SPEED,         IDC_NEWCUT_OPTION,      IDC_NEWCUT_OPTIONNUMBER, IDC_NEWCUT_FLAG,
            IDC_NEWCUT_ENTRYSTYLE, IDC_NEWCUT_ENTRYLENGTH, IDC_NEWCUT_ENTRYANGLE,   IDC_NEWCUT_EXITSTYLE,
            IDC_NEWCUT_EXITLENGTH, IDC_NEWCUT_EXITANGLE};
}

// Kind 1 stays 1; -1 (no button checked) and kinds such as 2 or 3 become 0.
int CPageLaserNewCutAll::MadeKind() const {
    return m_nModeKind == 1 ? 1 : 0;
}

// Fills the record from the fields, not from the controls, so typed text must have been exchanged
// in first. Members not set here keep what the caller's record held.
void CPageLaserNewCutAll::GetModePara(tagLASERMODEINFO& mode) {
    SetModeName(mode);
    // Always a kind this page makes, with its powers: fields shown under no kind are kind 0's.
    const int kind = MadeKind();
    mode.byKind = (uint8_t)kind;
    mode.byPower = (uint8_t)m_nPower;
    mode.byMinPower = (uint8_t)m_nMinPower;
    // Kind 1 has no start power of its own: 100 is stored whatever the field shows.
    mode.nStartPower = kind == 0 ? ModeWord(m_nStartPower) : (int16_t)kPercentMax;
    // SetModeRamp gets the record with the kind and the three powers already in it; keep it after
    // those lines.
    SetModeRamp(mode);
    mode.nPulseFreq = ModeWord(m_nPulseFreq);
    mode.nStartTime = ModeWord(m_nStartTime);
    mode.nScale = kPercentMax;
    mode.nSpeed = ModeWord(DecimalWord(m_fSpeed, 1, DECIMAL_TRUNCATE)); // tenths of the typed mm/s
    // The reverse of the decoding in SetModeInfo: entry 0 stores 0, entry 2 stores 0xFFFF, and
    // entry 1 stores the typed number itself.
    mode.nSelector = m_nOption == 0             ? 0
                     : m_nOption == kOptionLast ? (int16_t)kOptionLastValue
                                                : ModeWord(m_nOptionNumber);
    mode.byOnOff = (uint8_t)m_bFlag;
    mode.nLeadInStyle = (int16_t)m_nEntryStyle;
    // Widening a float 0.1 directly would give about 0.1000000015 as a double, so the length goes
    // through DecimalValue instead.
    mode.dLeadInLength = DecimalValue(m_fEntryLength);
    mode.dLeadInAngle = m_nEntryAngle;
    mode.nLeadOutStyle = (int16_t)m_nExitStyle;
    mode.dLeadOutLength = DecimalValue(m_fExitLength);
    mode.dLeadOutAngle = m_nExitAngle;
}

// Style 0, and -1 for no selection, turn the length and angle off. Their values are kept and still
// written to the mode and the path.
void CPageLaserNewCutAll::EnableEntryBttns(int style) {
    EnableIds({IDC_NEWCUT_ENTRYLENGTH, IDC_NEWCUT_ENTRYANGLE, IDC_NEWCUT_ENTRYANGLESPIN}, style > 0);
}

void CPageLaserNewCutAll::EnableExitBttns(int style) {
    EnableIds({IDC_NEWCUT_EXITLENGTH, IDC_NEWCUT_EXITANGLE, IDC_NEWCUT_EXITANGLESPIN}, style > 0);
}

// The pulse frequency belongs to kind 1 and the minimum power to kind 0; under any other kind both
// are off. A disabled field is still exchanged and range-checked by DoDataExchange.
void CPageLaserNewCutAll::EnableModeButtons() {
    EnableIds({IDC_NEWCUT_PULSEFREQ, IDC_NEWCUT_PULSEFREQSPIN}, m_nModeKind == 1);
    EnableIds({IDC_NEW_MINPOWER, IDC_NEW_MINPOWERSPIN}, m_nModeKind == 0);
}

// Copies the path's block into the fields and then chooses the path's mode. The mode comes last
// because showing one through SetModeInfo sets the speed and the lead-in and lead-out fields
// again, from the record. A null path changes nothing.
void CPageLaserNewCutAll::SetLaserPathData(CLaserBasePath* path) {
    if (!path)
        return;
    const tagLASERCUTPARA b = CutBlock(path);
    m_bDirection = b.nDirection;
    m_bOffset = b.bCompensate;
    m_bLeadOption = b.bStartAtCorner;
    m_bStamp = b.bDashCut;
    // The block has no flag for the overlap, so the check box is derived from the distance. The
    // sign does not matter: -0.5 ticks the box, 0.000001 does not.
    m_bCloseComp = std::fabs(DecimalValue(b.fCloseComp)) > kCloseCompZero;
    m_nSmoothMode = b.nSmoothMode;
    m_nEntryStyle = b.nEntryStyle;
    m_nExitStyle = b.nExitStyle;
    m_fCloseComp = b.fCloseComp;
    m_fOffsetDist = b.fCompDist;
    m_fSmoothValue = b.fSmoothValue;
    m_nEntryAngle = WholeWithin<int>(b.fEntryAngle, WHOLE_TRUNCATE, 0);
    m_fEntryLength = b.fEntryLength;
    m_nExitAngle = WholeWithin<int>(b.fExitAngle, WHOLE_TRUNCATE, 0);
    m_fExitLength = b.fExitLength;
    m_fPrecision = b.fCurveTol;
    m_nLayer = b.nLayer;
    m_nPower = b.nMaxPower;
    m_fSpeed = b.fSpeed;
    m_nCutSide = b.nCutPos;
    SettleCutSide(m_nCutSide, m_bOffset); // the rotary side or one out of range: the page makes cuts alone
    m_fExtraLength = b.fLengthWord;
    m_fStampFirst = b.fDashLength;
    m_fStampSecond = b.fGapLength;
    m_nVirtualPower = b.nGapPower;
    // The path's values are the page's now: its mode (an offered one among the entries) is chosen and
    // shown without reading the controls back.
    ChooseMode(OwnModeEntry(b.nModeGroup, b.mode));
    if (!IsCurrentOwnMode()) {
        // No mode to show: the path's values are shown under a kind the page makes (that of the path's
        // record when it is one), its fields enabled for it.
        m_nModeKind = b.mode.byKind == 1 ? 1 : MadeKind();
        // Without a window there is nothing to refresh, and the fields alone carry the values.
        if (GetSafeHwnd()) {
            EnableModeButtons();
            UpdateData(FALSE);
            NoteShownMode();
        }
    }
}

// Writes the fields into the path. False means that the path was left untouched, either because it
// is null or because the mode could not be kept, so the caller must not go on as if it had been
// updated.
bool CPageLaserNewCutAll::GetLaserPathData(CLaserBasePath* path) {
    if (!path)
        return false;
    // A mode the page could not keep (told) writes no path: its power would not be the one shown.
    if (!SaveModeIfChanged())
        return false;
    auto* cut = static_cast<CLaserCutPath*>(path);
    tagLASERCUTPARA b;
    // Starting from the path's own block keeps the members this page does not set.
    cut->GetParaBlock(b);
    b.nDirection = m_bDirection;
    // Unticked is stored as distance 0, which SetLaserPathData reads back as off. With 0.5 in the
    // field and the box clear, the path gets 0 and the 0.5 is not kept in it.
    b.fCloseComp = m_bCloseComp ? m_fCloseComp : 0.0f;
    b.bCompensate = m_bOffset;
    b.nSmoothMode = m_nSmoothMode;
    b.bStartAtCorner = m_bLeadOption;
    b.nEntryStyle = m_nEntryStyle;
    b.nExitStyle = m_nExitStyle;
    b.fCompDist = m_fOffsetDist;
    b.fSmoothValue = m_fSmoothValue;
    b.fEntryAngle = (float)m_nEntryAngle;
    b.fEntryLength = m_fEntryLength;
    b.fExitAngle = (float)m_nExitAngle;
    b.fExitLength = m_fExitLength;
    b.fCurveTol = m_fPrecision;
    b.nLayer = m_nLayer;
    b.nMaxPower = m_nPower;
    b.fSpeed = m_fSpeed;
    b.nCutPos = m_nCutSide;
    // Settles the block's copies; the page's own side and offset fields stay as the user set them.
    SettleCutSide(b.nCutPos, b.bCompensate);
    b.fLengthWord = m_fExtraLength;
    b.bDashCut = m_bStamp;
    b.fDashLength = m_fStampFirst;
    b.fGapLength = m_fStampSecond;
    b.nGapPower = m_nVirtualPower;
    // The cut position page edits these; a path made here starts without them.
    b.bTrailOffset = 0;
    b.fTrailLength = 0;
    b.bCornerRound = 0;
    b.fCornerRadius = 0;
    CopyCurrentMode(b.nModeGroup, b.mode);
    cut->SetParaBlock(b);
    // The layer goes to the path itself as well as into its block; the two must agree.
    path->SetLayerID(m_nLayer);
    return true;
}

// At this notification the combo already reports the new selection, so the exchange brings it into
// the field before the enabling is decided.
void CPageLaserNewCutAll::OnSelchangeCmbentrystyle() {
    UpdateData(TRUE);
    EnableEntryBttns(m_nEntryStyle);
}

void CPageLaserNewCutAll::OnSelchangeCmbexitstyle() {
    UpdateData(TRUE);
    EnableExitBttns(m_nExitStyle);
}

void CPageLaserNewCutAll::OnSelchangeCmbpathsmooth() {
    UpdateData(TRUE);
    // Entry 0 means no smoothing and needs no value.
    EnableIds({IDC_NEWCUT_SMOOTHVALUE}, m_nSmoothMode != 0);
}

void CPageLaserNewCutAll::OnRadioModeChange() {
    UpdateData(TRUE);
    EnableModeButtons();
}

// Moving to side 2 greys the offset box but does not clear it, so going back to side 0 or 1 brings
// the earlier choice and its distance back.
void CPageLaserNewCutAll::OnRadioCutPosChange() {
    UpdateData(TRUE);
    EnableIds({IDC_NEWCUT_OFFSET}, m_nCutSide == 0 || m_nCutSide == 1);
    EnableIds({IDC_NEWCUT_OFFSETDIST}, m_bOffset && (m_nCutSide == 0 || m_nCutSide == 1));
}

void CPageLaserNewCutAll::OnCheckcommpensive() {
    UpdateData(TRUE);
    // The side is not tested again: OnInitDialog and OnRadioCutPosChange enable this box for sides
    // 0 and 1 alone.
    EnableIds({IDC_NEWCUT_OFFSETDIST}, m_bOffset);
}

void CPageLaserNewCutAll::OnCheckclosecommpensive() {
    UpdateData(TRUE);
    EnableIds({IDC_NEWCUT_CLOSEDIST}, m_bCloseComp);
}

void CPageLaserNewCutAll::OnBttnsavenew() {
    SaveModeByName();
}

void CPageLaserNewCutAll::OnBttndel() {
    DeleteModeByName();
}

// The limits match the range check of the field. At 100, a delta of -1 would give 101 and is held
// to 100.
void CPageLaserNewCutAll::OnDeltaposSpinpower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nPower, 0, kPercentMax);
}

void CPageLaserNewCutAll::OnDeltaposSpinminpower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nMinPower, 0, INT_MAX);
}

void CPageLaserNewCutAll::OnDeltaposSpinstartpower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nStartPower, 0, kPercentMax);
}

void CPageLaserNewCutAll::OnDeltaposSpinstarttime(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nStartTime, 0, INT_MAX);
}

void CPageLaserNewCutAll::OnDeltaposSpinpulsefreq(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nPulseFreq, 0, INT_MAX);
}

void CPageLaserNewCutAll::OnDeltaposSpinlayer(NMHDR* pNMHDR, LRESULT* pResult) {
    // The spin keeps the layer from going below 0: from a typed -5, a delta of -1 gives -4, which
    // is raised to 0.
    StepBySpin(*this, pNMHDR, pResult, m_nLayer, 0, INT_MAX);
}

void CPageLaserNewCutAll::OnDeltaposSpinvirtualpower(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nVirtualPower, 0, kPercentMax);
}

void CPageLaserNewCutAll::OnDeltaposSpinstartangle(NMHDR* pNMHDR, LRESULT* pResult) {
    // The angle may turn either way, so the spin has the whole int range and passes through 0 into
    // negative values.
    StepBySpin(*this, pNMHDR, pResult, m_nEntryAngle, INT_MIN, INT_MAX);
}

void CPageLaserNewCutAll::OnDeltaposSpinexitangle(NMHDR* pNMHDR, LRESULT* pResult) {
    StepBySpin(*this, pNMHDR, pResult, m_nExitAngle, INT_MIN, INT_MAX);
}
