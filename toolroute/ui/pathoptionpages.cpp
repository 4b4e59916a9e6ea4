// The option pages of the path kinds (pathoptionpages.h). The laser cut's values travel through its
// parameter block, so that a page changes exactly the fields it shows and the others stay as they were.
#include "pathoptionpages.h"

#include "decimalword.h"
#include "dlgpararecord.h"
#include "laserdrillpath.h"
#include "laserreach.h"
#include "pathpageids.h"
#include "routerranges.h"
#include "stepword.h"
#include "templatesettle.h"
#include "lasercutpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "wholenumber.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Radio groups: the group's first button and its count.
constexpr int kImageModeButtons = 3;
// The dither combo has this many entries, read from consecutive string ids starting at
// IDS_IMAGE_DITHER_FIRST. The same count bounds the image mode that the conversion page writes, so
// with 3 buttons and 2 entries the modes written run from 0 to 3.
constexpr int kDitherEntries = 2;
constexpr double kPrecisionTop = 0.09999; // a precision above this is at the slider's first position
constexpr double kPrecisionFirst = 0.1;   // mm, the precision at position 0
// Change of a compensation time for one unit of a spin's delta.
constexpr float kCompStep = 0.01f;
constexpr float kFullTurn = 360.0f;

// The cut path's parameter block, changed by f and written back.
template <class F> void EditCutBlock(CBasePath* path, F f) {
    // The cast is unchecked, so a caller must pass a laser cut path. The block is a local copy
    // that f changes; nothing reaches the path until SetParaBlock, which also hands back the
    // fields f left alone as they were just read.
    auto* cut = static_cast<CLaserCutPath*>(path);
    tagLASERCUTPARA block;
    cut->GetParaBlock(block);
    f(block);
    cut->SetParaBlock(block);
}

// Read-only counterpart of EditCutBlock, with the same unchecked demand that the path is a laser
// cut path. The SetPathPara methods of the cut pages load their members from this copy.
tagLASERCUTPARA CutBlock(CBasePath* path) {
    tagLASERCUTPARA block;
    static_cast<CLaserCutPath*>(path)->GetParaBlock(block);
    return block;
}

// The precision slider gets its range before the first exchange sets its position.
void SetPrecisionRange(CWnd& page) {
    // GetDlgItem gives null when the page has no such control, and the range is then simply not
    // set.
    if (auto* slider = static_cast<CSliderCtrl*>(page.GetDlgItem(IDC_PRECISION_SLIDER))) {
        slider->SetRange(0, PRECISION_SLIDER_MAX);
        // A page step moves one position, which is one power of ten of precision.
        slider->SetPageSize(1);
    }
}

// Valid only for a UDN_DELTAPOS notification, whose header is the first part of an NMUPDOWN. The
// handlers subtract the result, so a delta of -1 raises the value and a delta of 1 lowers it.
int Delta(NMHDR* pNMHDR) {
    return reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
}

} // namespace

// Counts how many times the precision can be multiplied by ten before it passes kPrecisionTop.
// 0.001 becomes 0.01 and then 0.1, which gives position 2. A value between two steps takes the
// position of the finer step: 0.05 becomes 0.5 after one turn, position 1, although that position
// stands for 0.01. Zero stays zero and runs on to PRECISION_SLIDER_MAX; a negative value stops at
// position 0.
int PrecisionToSlider(double precision) {
    int position = 0;
    // The limit lies a little under 0.1 because repeated multiplication in binary may end slightly
    // below it. Compared with 0.1 itself, such a value would be multiplied once more and land one
    // position too far.
    while (position < PRECISION_SLIDER_MAX && precision >= 0 && precision <= kPrecisionTop) {
        precision *= 10;
        ++position;
    }
    return position;
}

// Inverse of PrecisionToSlider for the values the slider can show: position 0 gives 0.1, position
// 1 gives 0.01, position 2 gives 0.001. A precision between these steps does not survive the trip
// through both functions, which is why CPageCutInsertDist keeps the loaded one aside.
float SliderToPrecision(int position) {
    double precision = kPrecisionFirst;
    for (int i = 0; i < position; ++i)
        precision /= 10;
    return (float)precision;
}

// ---- cut position

IMPLEMENT_DYNCREATE(CPageCutPos, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageCutPos, CPagePathBase)
ON_BN_CLICKED(IDC_CUTPOS_SIDE, &CPageCutPos::OnCutSide)
ON_BN_CLICKED(IDC_CUTPOS_SIDE + 1, &CPageCutPos::OnCutSide)
ON_BN_CLICKED(IDC_CUTPOS_SIDE + 2, &CPageCutPos::OnCutSide)
ON_BN_CLICKED(IDC_CUTPOS_OFFSET, &CPageCutPos::OnOffset)
ON_NOTIFY(UDN_DELTAPOS, IDC_CUTPOS_STAMPSPIN, &CPageCutPos::OnDeltaposStampPercent)
END_MESSAGE_MAP()

CPageCutPos::CPageCutPos() : CPagePathBase(IDD_PAGE_CUTPOS) {}

// Each check box is exchanged before the length that depends on it, so that on saving the
// condition of a range check uses the state just read and not the one from the last exchange. Each
// range check also follows directly on its own field's exchange, since a failed check returns the
// focus to the field exchanged last.
void CPageCutPos::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CUTPOS_OFFSETDIST, m_editOffset);
    DDX_Control(pDX, IDC_CUTPOS_ROUNDRADIUS, m_editRadius);
    DDX_Control(pDX, IDC_CUTPOS_LOOPLENGTH, m_editLoop);
    if (m_bRotaryPath) {
        int none = -1; // the rotary side has no button: none is checked, and nothing read back
        DDX_Radio(pDX, IDC_CUTPOS_SIDE, none);
    } else {
        DDX_Radio(pDX, IDC_CUTPOS_SIDE, m_nCutSide);
    }
    DDX_Check(pDX, IDC_CUTPOS_OFFSET, m_bOffset);
    DDX_TextMetric(pDX, IDC_CUTPOS_OFFSETDIST, m_fOffsetDist);
    if (m_bOffset) // the lengths a laser path lays, each within its reach (laserreach.h) where it is used
        DDV_UnitMinMax(pDX, m_fOffsetDist, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Check(pDX, IDC_CUTPOS_LEADOPTION, m_bLeadOption);
    DDX_Check(pDX, IDC_CUTPOS_DIRECTION, m_bDirection);
    DDX_Check(pDX, IDC_CUTPOS_STAMP, m_bStamp);
    DDX_Text(pDX, IDC_CUTPOS_STAMPFIRST, m_fStampFirst);
    if (m_bStamp)
        DDV_UnitMinMax(pDX, m_fStampFirst, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Text(pDX, IDC_CUTPOS_STAMPSECOND, m_fStampSecond);
    if (m_bStamp)
        DDV_UnitMinMax(pDX, m_fStampSecond, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Text(pDX, IDC_CUTPOS_STAMPPERCENT, m_nStampPercent);
    DDX_Check(pDX, IDC_CUTPOS_ROUNDING, m_bRounding);
    DDX_TextPlainMetric(pDX, IDC_CUTPOS_ROUNDRADIUS, m_fRoundRadius);
    if (m_bRounding)
        DDV_UnitMinMax(pDX, m_fRoundRadius, 0.0f, LASER_LENGTH_REACH);
    DDX_Check(pDX, IDC_CUTPOS_CORNERLOOP, m_bCornerLoop);
    DDX_TextPlainMetric(pDX, IDC_CUTPOS_LOOPLENGTH, m_fLoopLength);
    if (m_bCornerLoop)
        DDV_UnitMinMax(pDX, m_fLoopLength, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Text(pDX, IDC_CUTPOS_LOOPANGLE, m_fLoopAngle);
    DDX_Check(pDX, IDC_CUTPOS_OUTCHOICE, m_bOutputChoice);
}

BOOL CPageCutPos::OnInitDialog() {
    // Owners that set the members directly (the path dialogs' further pages) may hand a side from a record.
    if (!m_bRotaryPath)
        SettleCutSide(m_nCutSide, m_bOffset);
    // The base call runs the first exchange, so the side and offset must be settled before it to
    // be shown settled. The spins come after it, because the edit controls are attached to their
    // windows by the DDX_Control calls of that exchange.
    CPagePathBase::OnInitDialog();
    m_editOffset.CreateSpin();
    m_editRadius.CreateSpin();
    m_editLoop.CreateSpin();
    ApplyEnabling();
    return TRUE;
}

// Works from the members, not from the controls, so callers exchange first. It may also change a
// member: cut side 2 and an offset exclude each other, and the side wins.
void CPageCutPos::ApplyEnabling() {
    if (m_bRotaryPath) {
        // The rotary cut runs on the contour without offset: what is stored stays, unchanged by the page.
        for (int id : {IDC_CUTPOS_SIDE, IDC_CUTPOS_SIDE + 1, IDC_CUTPOS_SIDE + 2, IDC_CUTPOS_OFFSET,
                       IDC_CUTPOS_OFFSETDIST})
            EnableItem(id, FALSE);
        return;
    }
    // The flag is cleared in the member and in the button together. If the button stayed checked,
    // the next UpdateData(TRUE) would read the offset back in.
    if (m_nCutSide == 2 && m_bOffset) {
        m_bOffset = 0;
        if (GetSafeHwnd())
            CheckDlgButton(IDC_CUTPOS_OFFSET, BST_UNCHECKED);
    }
    EnableItem(IDC_CUTPOS_OFFSET, m_nCutSide != 2);
    EnableItem(IDC_CUTPOS_OFFSETDIST, m_bOffset && m_nCutSide != 2);
}

// The side and the offset flag are exchanged ahead of the checked lengths. Even when a length is
// refused and the exchange stops there, ApplyEnabling therefore already sees the button the user
// just clicked.
void CPageCutPos::OnCutSide() {
    UpdateData(TRUE);
    ApplyEnabling();
}

void CPageCutPos::OnOffset() {
    UpdateData(TRUE);
    ApplyEnabling();
}

// A result of 0 lets the up-down control go on with its own change of position; a nonzero one
// would stop it. The handler adds no change of its own.
void CPageCutPos::OnDeltaposStampPercent(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
}

// The direction is from page to path: GetPathPara fills the path and SetPathPara fills the page.
// It takes the members as they are, without an exchange or a range check, so what the user typed
// must have been exchanged before the call.
void CPageCutPos::GetPathPara(CBasePath* path) {
    EditCutBlock(path, [this](tagLASERCUTPARA& b) {
        b.nCutPos = m_nCutSide;
        b.bCompensate = m_bOffset;
        // A rotary cut gets its fixed side whatever the page holds, and its side and offset flag
        // are not passed through SettleCutSide. The other cuts are settled on the block's copies,
        // which leaves the page's members as they are.
        if (m_bRotaryPath)
            b.nCutPos = ROTATE_CUT_SIDE;
        else
            SettleCutSide(b.nCutPos, b.bCompensate);
        b.fCompDist = m_fOffsetDist;
        // From here on the page's names differ from the block's: the first and second stamp
        // lengths are the dash and the gap, the corner loop is the trail offset. SetPathPara lists
        // the same pairs the other way round. The two lists must be changed together, or a value
        // would be loaded from one field and stored in another.
        b.bStartAtCorner = m_bLeadOption;
        b.nDirection = m_bDirection;
        b.bDashCut = m_bStamp;
        b.fDashLength = m_fStampFirst;
        b.fGapLength = m_fStampSecond;
        b.nGapPower = m_nStampPercent;
        b.bCornerRound = m_bRounding;
        b.fCornerRadius = m_fRoundRadius;
        b.bTrailOffset = m_bCornerLoop;
        b.fTrailLength = m_fLoopLength;
        b.fSwivelAngle = m_fLoopAngle;
        b.nHeaderOption = m_bOutputChoice;
    });
}

// m_bRotaryPath must be set before this call, since it decides whether the stored side goes
// through SettleCutSide. Only members are filled; controls that already exist show the new values
// after the next UpdateData(FALSE).
void CPageCutPos::SetPathPara(CBasePath* path) {
    const tagLASERCUTPARA b = CutBlock(path);
    m_nCutSide = b.nCutPos;
    m_bOffset = b.bCompensate;
    if (!m_bRotaryPath)
        SettleCutSide(m_nCutSide, m_bOffset);
    m_fOffsetDist = b.fCompDist;
    m_bLeadOption = b.bStartAtCorner;
    m_bDirection = b.nDirection;
    m_bStamp = b.bDashCut;
    m_fStampFirst = b.fDashLength;
    m_fStampSecond = b.fGapLength;
    m_nStampPercent = b.nGapPower;
    m_bRounding = b.bCornerRound;
    m_fRoundRadius = b.fCornerRadius;
    m_bCornerLoop = b.bTrailOffset;
    m_fLoopLength = b.fTrailLength;
    m_fLoopAngle = b.fSwivelAngle;
    m_bOutputChoice = b.nHeaderOption;
}

// ---- lead-in and lead-out

CPageLeadStyle::CPageLeadStyle(UINT nIDTemplate, int styleId, int angleId, int lengthId)
    : CPagePathBase(nIDTemplate), m_idStyle(styleId), m_idAngle(angleId), m_idLength(lengthId) {}

// The fields the lead's style uses hold their ranges (routerranges.h): the angle of a straight lead any
// finite number of degrees (its spin has no bounds; the lead takes it within a turn), the length of a lead
// from 0 up to the longest length a path takes. A field the style leaves unused (and disabled) is not
// looked at.
void CPageLeadStyle::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, m_idLength, m_editLength);
    // The style is read first because it decides which of the two fields below are checked.
    DDX_Radio(pDX, m_idStyle, m_nStyle);
    DDX_Text(pDX, m_idAngle, m_fAngle);
    if (m_nStyle == 2)
        DDV_MinMaxFloat(pDX, m_fAngle, -FLT_MAX, FLT_MAX);
    // The length control's id also tells the lead-in from the lead-out: IDC_ENTRY_LENGTH takes the
    // lead-in range, the other id the lead-out range.
    DDX_TextMetric(pDX, m_idLength, m_fLength);
    // A stored length below 0, which a router cut keeps and cuts, is taken back as loaded.
    if (m_nStyle == 1 || m_nStyle == 2)
        DDV_KeptPathValue(pDX, m_fLength,
                          m_idLength == IDC_ENTRY_LENGTH ? ROUTER_LEAD_IN_RANGE : ROUTER_LEAD_OUT_RANGE);
}

BOOL CPageLeadStyle::OnInitDialog() {
    CPagePathBase::OnInitDialog();
    m_editLength.CreateSpin();
    ApplyEnabling();
    return TRUE;
}

// Style 1 uses the length alone, style 2 the length and the angle, and other styles neither.
// DoDataExchange checks its ranges under the same conditions. The two must stay alike, or a value
// in a disabled field could hold the user on the page.
void CPageLeadStyle::ApplyEnabling() {
    EnableItem(m_idAngle, m_nStyle == 2);
    EnableItem(m_idLength, m_nStyle == 1 || m_nStyle == 2);
}

void CPageLeadStyle::OnStyle() {
    UpdateData(TRUE);
    ApplyEnabling();
}

// Takes in the typed values before stepping, so an edit not yet exchanged is not lost, and gives
// up when they are refused. The angle is not wrapped or limited here: 30 with a delta of -1
// becomes 31, and 0 with a delta of 1 becomes -1.
void CPageLeadStyle::OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    m_fAngle -= (float)Delta(pNMHDR);
    UpdateData(FALSE);
    *pResult = 0;
}

// A property page gets its window only when it is first shown. For a page the user did not open,
// the three arguments are left untouched, so the caller's record keeps the lead it had.
void CPageLeadStyle::GetLead(int16_t& style, double& length, double& angle) {
    if (!GetSafeHwnd())
        return;
    UpdateData(TRUE);
    style = (int16_t)m_nStyle;
    // Plain widening would carry the float's binary error into the double, where 0.1 would read
    // 0.10000000149. The values go through DecimalValue instead.
    length = DecimalValue(m_fLength);
    angle = DecimalValue(m_fAngle);
}

// Works with and without a window. Without one only the members are set, and the first exchange in
// OnInitDialog shows them. With one the controls are refreshed at once, and the enabling after
// that, because the new style may use other fields than the old one.
void CPageLeadStyle::SetLead(int16_t style, double length, double angle) {
    m_nStyle = style;
    m_fLength = (float)length;
    m_fAngle = (float)angle;
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        ApplyEnabling();
    }
}

IMPLEMENT_DYNCREATE(CPageEntryStyle, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageEntryStyle, CPagePathBase)
ON_BN_CLICKED(IDC_ENTRY_STYLE, &CPageEntryStyle::OnStyle)
ON_BN_CLICKED(IDC_ENTRY_STYLE + 1, &CPageEntryStyle::OnStyle)
ON_BN_CLICKED(IDC_ENTRY_STYLE + 2, &CPageEntryStyle::OnStyle)
ON_NOTIFY(UDN_DELTAPOS, IDC_ENTRY_ANGLESPIN, &CPageEntryStyle::OnDeltaposAngle)
END_MESSAGE_MAP()

CPageEntryStyle::CPageEntryStyle()
    : CPageLeadStyle(IDD_PAGE_ENTRYSTYLE, IDC_ENTRY_STYLE, IDC_ENTRY_ANGLE, IDC_ENTRY_LENGTH) {}

// Unlike GetModeEntry, this does not exchange first: it stores the members even when the page has
// no window, in which case they are the values SetPathPara or an owner put there.
void CPageEntryStyle::GetPathPara(CBasePath* path) {
    EditCutBlock(path, [this](tagLASERCUTPARA& b) {
        b.nEntryStyle = m_nStyle;
        b.fEntryAngle = m_fAngle;
        b.fEntryLength = m_fLength;
    });
}

void CPageEntryStyle::SetPathPara(CBasePath* path) {
    const tagLASERCUTPARA b = CutBlock(path);
    m_nStyle = b.nEntryStyle;
    m_fAngle = b.fEntryAngle;
    m_fLength = b.fEntryLength;
}

// The length comes before the angle in GetLead and SetLead. Both are doubles, so a swapped pair
// would compile without complaint.
void CPageEntryStyle::GetModeEntry(tagLASERMODEINFO& mode) {
    GetLead(mode.nLeadInStyle, mode.dLeadInLength, mode.dLeadInAngle);
}

void CPageEntryStyle::SetModeEntry(tagLASERMODEINFO& mode) {
    SetLead(mode.nLeadInStyle, mode.dLeadInLength, mode.dLeadInAngle);
}

IMPLEMENT_DYNCREATE(CPageExitStyle, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageExitStyle, CPagePathBase)
ON_BN_CLICKED(IDC_EXIT_STYLE, &CPageExitStyle::OnStyle)
ON_BN_CLICKED(IDC_EXIT_STYLE + 1, &CPageExitStyle::OnStyle)
ON_BN_CLICKED(IDC_EXIT_STYLE + 2, &CPageExitStyle::OnStyle)
ON_NOTIFY(UDN_DELTAPOS, IDC_EXIT_ANGLESPIN, &CPageExitStyle::OnDeltaposAngle)
END_MESSAGE_MAP()

CPageExitStyle::CPageExitStyle()
    : CPageLeadStyle(IDD_PAGE_EXITSTYLE, IDC_EXIT_STYLE, IDC_EXIT_ANGLE, IDC_EXIT_LENGTH) {}

// The path's lead-out is independent of its lead-in: this writes just the three exit fields, and
// CPageEntryStyle the three entry fields, so the order in which the two pages are stored does not
// matter.
void CPageExitStyle::GetPathPara(CBasePath* path) {
    EditCutBlock(path, [this](tagLASERCUTPARA& b) {
        b.nExitStyle = m_nStyle;
        b.fExitAngle = m_fAngle;
        b.fExitLength = m_fLength;
    });
}

void CPageExitStyle::SetPathPara(CBasePath* path) {
    const tagLASERCUTPARA b = CutBlock(path);
    m_nStyle = b.nExitStyle;
    m_fAngle = b.fExitAngle;
    m_fLength = b.fExitLength;
}

// As with the entry page, a page without a window leaves the mode's lead-out as it was.
void CPageExitStyle::GetModeExit(tagLASERMODEINFO& mode) {
    GetLead(mode.nLeadOutStyle, mode.dLeadOutLength, mode.dLeadOutAngle);
}

void CPageExitStyle::SetModeExit(tagLASERMODEINFO& mode) {
    SetLead(mode.nLeadOutStyle, mode.dLeadOutLength, mode.dLeadOutAngle);
}

// ---- closing overlap, precision and corners

IMPLEMENT_DYNCREATE(CPageCutInsertDist, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageCutInsertDist, CPagePathBase)
ON_BN_CLICKED(IDC_INSERT_CHECK, &CPageCutInsertDist::OnInsertCheck)
ON_BN_CLICKED(IDC_CORNER_MODE, &CPageCutInsertDist::OnCornerMode)
ON_BN_CLICKED(IDC_CORNER_MODE + 1, &CPageCutInsertDist::OnCornerMode)
ON_BN_CLICKED(IDC_CORNER_MODE + 2, &CPageCutInsertDist::OnCornerMode)
END_MESSAGE_MAP()

CPageCutInsertDist::CPageCutInsertDist() : CPagePathBase(IDD_PAGE_CUTINSERTDIST) {}

void CPageCutInsertDist::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INSERT_DIST, m_editInsert);
    // Read before the distance, whose range is checked only while the box is set.
    DDX_Check(pDX, IDC_INSERT_CHECK, m_bInsert);
    DDX_TextMetric(pDX, IDC_INSERT_DIST, m_fInsertDist);
    // The overlap (router) or overcut (laser) is signed, within the reach of either kind's lengths; the
    // corner value is a length of the same reach. Each is held only where it is used.
    if (m_bInsert)
        DDV_UnitMinMax(pDX, m_fInsertDist, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Slider(pDX, IDC_PRECISION_SLIDER, m_nPrecision);
    DDX_Radio(pDX, IDC_CORNER_MODE, m_nCornerMode);
    DDX_Text(pDX, IDC_CORNER_VALUE, m_fCornerValue);
    if (m_nCornerMode != 0)
        DDV_UnitMinMax(pDX, m_fCornerValue, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
}

BOOL CPageCutInsertDist::OnInitDialog() {
    SetPrecisionRange(*this);
    CPagePathBase::OnInitDialog();
    m_editInsert.CreateSpin();
    ApplyEnabling();
    return TRUE;
}

void CPageCutInsertDist::ApplyEnabling() {
    EnableItem(IDC_INSERT_DIST, m_bInsert != 0);
    EnableItem(IDC_CORNER_VALUE, m_nCornerMode != 0);
}

void CPageCutInsertDist::OnInsertCheck() {
    UpdateData(TRUE);
    ApplyEnabling();
}

void CPageCutInsertDist::OnCornerMode() {
    UpdateData(TRUE);
    ApplyEnabling();
}

// The page can show less than the path holds, so an untouched control must not overwrite the
// stored value. This works only for the path given to KeepLoadedPrecision; for another path the
// controls alone decide.
void CPageCutInsertDist::GetPathPara(CBasePath* path) {
    EditCutBlock(path, [this, path](tagLASERCUTPARA& b) {
        // An overlap too small to set the box is loaded as unchecked. If the box was off at
        // loading and is still off, that small value goes back as it was. If the box was on at
        // loading and the user cleared it, the overlap becomes 0.
        const bool offKept = path == m_pKeptPath && !m_bInsert && !m_bKeptInsert;
        b.fCloseComp = m_bInsert ? m_fInsertDist : offKept ? m_fKeptCloseComp : 0.0f;
        // A tolerance of 0.05 is shown at position 1, which by itself would be written as 0.01.
        // While the slider stands where it was at loading, the stored 0.05 is written instead; at
        // a new position the slider's own step is.
        const bool kept = path == m_pKeptPath && m_nPrecision == m_nKeptPrecision;
        b.fCurveTol = kept ? m_fKeptCurveTol : SliderToPrecision(m_nPrecision);
        b.nSmoothMode = m_nCornerMode;
        b.fSmoothValue = m_fCornerValue;
    });
}

void CPageCutInsertDist::SetPathPara(CBasePath* path) {
    const tagLASERCUTPARA b = CutBlock(path);
    // Loading drops the values kept earlier, so KeepLoadedPrecision has to be called after this
    // method, not before. Without that call the path gets the slider's step and, with the box off,
    // an overlap of 0.
    m_pKeptPath = nullptr;
    m_nPrecision = PrecisionToSlider(DecimalValue(b.fCurveTol));
    m_fInsertDist = b.fCloseComp;
    // The size decides, not the sign: a negative distance above the threshold in size also sets
    // the box, and m_fInsertDist keeps its sign.
    m_bInsert = std::fabs(DecimalValue(b.fCloseComp)) > PATH_PAGE_FLOOR_EPS ? 1 : 0;
    m_nCornerMode = b.nSmoothMode;
    m_fCornerValue = b.fSmoothValue;
}

// Remembers the raw values next to what the page shows for them, so that GetPathPara can tell an
// untouched control from a changed one. It relies on m_nPrecision and m_bInsert being fresh from
// SetPathPara for the same path. The kept pointer serves for comparison; the path is read through
// the argument.
void CPageCutInsertDist::KeepLoadedPrecision(CBasePath* path) {
    m_pKeptPath = path;
    const tagLASERCUTPARA b = CutBlock(path);
    m_fKeptCurveTol = b.fCurveTol;
    m_nKeptPrecision = m_nPrecision;
    m_fKeptCloseComp = b.fCloseComp;
    m_bKeptInsert = m_bInsert;
}

// ---- image border

IMPLEMENT_DYNCREATE(CPageImageAddBorder, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageImageAddBorder, CPagePathBase)
ON_BN_CLICKED(IDC_BORDER_CHECK, &CPageImageAddBorder::OnBorder)
END_MESSAGE_MAP()

CPageImageAddBorder::CPageImageAddBorder() : CPagePathBase(IDD_PAGE_IMAGEBORDER) {}

void CPageImageAddBorder::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BORDER_WIDTH, m_editWidth);
    DDX_Check(pDX, IDC_BORDER_CHECK, m_bBorder);
    DDX_TextPlainMetric(pDX, IDC_BORDER_WIDTH, m_fBorderWidth);
    DDX_Radio(pDX, IDC_BORDER_CHOICE, m_nBorderChoice);
}

BOOL CPageImageAddBorder::OnInitDialog() {
    CPagePathBase::OnInitDialog();
    m_editWidth.CreateSpin();
    ApplyEnabling();
    return TRUE;
}

// The two choice buttons are reached as IDC_BORDER_CHOICE and the id after it, so their ids must
// stay consecutive.
void CPageImageAddBorder::ApplyEnabling() {
    for (int id : {IDC_BORDER_WIDTH, IDC_BORDER_CHOICE, IDC_BORDER_CHOICE + 1})
        EnableItem(id, m_bBorder != 0);
}

void CPageImageAddBorder::OnBorder() {
    UpdateData(TRUE);
    ApplyEnabling();
}

void CPageImageAddBorder::GetPathPara(CBasePath* path) {
    auto* image = static_cast<CLaserImagePath*>(path);
    image->m_bBorder = m_bBorder;
    // The path holds the width as an int while the page edits a float, so the value is converted
    // by WholeWithin, which is also given the width the path has now.
    image->m_nBorderValue = WholeWithin<int>(m_fBorderWidth, WHOLE_ROUND, image->m_nBorderValue);
    image->m_nBorderOption = m_nBorderChoice;
}

void CPageImageAddBorder::SetPathPara(CBasePath* path) {
    auto* image = static_cast<CLaserImagePath*>(path);
    m_bBorder = image->m_bBorder;
    m_fBorderWidth = (float)image->m_nBorderValue;
    m_nBorderChoice = image->m_nBorderOption;
}

// ---- drilling

IMPLEMENT_DYNCREATE(CPageLinrDrillStyle, CPropertyPage)

CPageLinrDrillStyle::CPageLinrDrillStyle() : CPagePathBase(IDD_PAGE_LINEDRILL) {}

void CPageLinrDrillStyle::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LINEDRILL_SPACING, m_editSpacing);
    DDX_Check(pDX, IDC_LINEDRILL_FLAG, m_nLineFlag);
    // A spacing below the floor is dealt with inside this exchange, so no separate range check
    // follows it as it does for the burst time.
    DDX_FlooredSpacing(pDX, IDC_LINEDRILL_SPACING, m_fSpacing, LINE_DRILL_SPACING_FLOOR, DDX_MetricSpacing);
    DDX_Check(pDX, IDC_DRILL_SECOND, m_bSecond);
    DDX_Text(pDX, IDC_DRILL_SECONDVALUE, m_fSecondValue);
    if (m_bSecond) // the burst time is the drill's only while it drills on the fly
        DDV_UnitMinMax(pDX, m_fSecondValue, LASER_DRILL_BURST_LEAST, LASER_DRILL_BURST_MOST);
}

BOOL CPageLinrDrillStyle::OnInitDialog() {
    CPagePathBase::OnInitDialog();
    m_editSpacing.CreateSpin();
    return TRUE;
}

void CPageLinrDrillStyle::GetPathPara(CBasePath* path) {
    auto* line = static_cast<CLaserDrillLinePath*>(path);
    // Raised here as well as in the exchange, because an owner can set the member directly and
    // store it without the page having been shown. The member itself is raised, so the page and
    // the path hold the same spacing afterwards.
    RaiseToFloor(m_fSpacing, LINE_DRILL_SPACING_FLOOR);
    line->m_nMode = m_nLineFlag;
    line->m_fSpacing = m_fSpacing;
    // OnTheFly and BurstTime return references into the path, so these lines store values. The
    // burst time is stored even with the box off, although its range is checked only with the box
    // on.
    line->OnTheFly() = m_bSecond;
    line->BurstTime() = m_fSecondValue;
}

void CPageLinrDrillStyle::SetPathPara(CBasePath* path) {
    auto* line = static_cast<CLaserDrillLinePath*>(path);
    m_nLineFlag = line->m_nMode;
    // Shows the spacing the drill would really lay; the path's own value stays as it is until
    // GetPathPara is called.
    m_fSpacing = LaidSpacing(line->m_fSpacing, LINE_DRILL_SPACING_FLOOR);
    m_bSecond = line->OnTheFly();
    m_fSecondValue = line->BurstTime();
}

IMPLEMENT_DYNCREATE(CPageRegionDrillStyle, CPropertyPage)

CPageRegionDrillStyle::CPageRegionDrillStyle() : CPagePathBase(IDD_PAGE_REGIONDRILL) {}

void CPageRegionDrillStyle::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REGION_COLSPACING, m_editCol);
    DDX_Control(pDX, IDC_REGION_ROWSPACING, m_editRow);
    DDX_FlooredSpacing(pDX, IDC_REGION_COLSPACING, m_fColSpacing, REGION_COLUMN_SPACING_FLOOR,
                       DDX_PlainMetricSpacing);
    DDX_FlooredSpacing(pDX, IDC_REGION_ROWSPACING, m_fRowSpacing, REGION_ROW_SPACING_FLOOR,
                       DDX_PlainMetricSpacing);
    DDX_Check(pDX, IDC_REGION_FLAG1, m_bRegion1);
    DDX_Check(pDX, IDC_REGION_FLAG2, m_bRegion2);
    DDX_Check(pDX, IDC_DRILL_SECOND, m_bSecond);
    DDX_Text(pDX, IDC_DRILL_SECONDVALUE, m_fSecondValue);
    if (m_bSecond) // the burst time is the drill's only while it drills on the fly
        DDV_UnitMinMax(pDX, m_fSecondValue, LASER_DRILL_BURST_LEAST, LASER_DRILL_BURST_MOST);
}

BOOL CPageRegionDrillStyle::OnInitDialog() {
    CPagePathBase::OnInitDialog();
    m_editCol.CreateSpin();
    m_editRow.CreateSpin();
    return TRUE;
}

void CPageRegionDrillStyle::GetPathPara(CBasePath* path) {
    auto* region = static_cast<CLaserDrillRegionPath*>(path);
    // Columns and rows have separate floors. The column spacing is the path's X spacing and the
    // row spacing its Y spacing; SetPathPara uses the same pairing.
    RaiseToFloor(m_fColSpacing, REGION_COLUMN_SPACING_FLOOR);
    RaiseToFloor(m_fRowSpacing, REGION_ROW_SPACING_FLOOR);
    region->m_fSpacingX = m_fColSpacing;
    region->m_fSpacingY = m_fRowSpacing;
    // The first check box is the path's inset flag and the second its grid mode.
    region->m_bInset = m_bRegion1;
    region->m_nGridMode = m_bRegion2;
    region->OnTheFly() = m_bSecond;
    region->BurstTime() = m_fSecondValue;
}

void CPageRegionDrillStyle::SetPathPara(CBasePath* path) {
    auto* region = static_cast<CLaserDrillRegionPath*>(path);
    m_fColSpacing = LaidSpacing(region->m_fSpacingX, REGION_COLUMN_SPACING_FLOOR);
    m_fRowSpacing = LaidSpacing(region->m_fSpacingY, REGION_ROW_SPACING_FLOOR);
    m_bRegion1 = region->m_bInset;
    m_bRegion2 = region->m_nGridMode;
    m_bSecond = region->OnTheFly();
    m_fSecondValue = region->BurstTime();
}

// ---- sweeping

IMPLEMENT_DYNCREATE(CPageSweepSet, CPropertyPage)

CPageSweepSet::CPageSweepSet() : CPagePathBase(IDD_PAGE_SWEEPSET) {}

void CPageSweepSet::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SWEEP_SPACING, m_editSpace);
    DDX_Check(pDX, IDC_SWEEP_FLAG, m_bSweepFlag);
    DDX_FlooredSpacing(pDX, IDC_SWEEP_SPACING, m_fLineSpace, SWEEP_LINE_SPACING_FLOOR, DDX_MetricSpacing);
    DDX_Radio(pDX, IDC_SWEEP_DIRECTION, m_nDirection);
}

BOOL CPageSweepSet::OnInitDialog() {
    CPagePathBase::OnInitDialog();
    m_editSpace.CreateSpin();
    return TRUE;
}

void CPageSweepSet::GetPathPara(CBasePath* path) {
    auto* sweep = static_cast<CLaserSweepPath*>(path);
    // The floor is applied before the path is written, so a line spacing set directly by an owner,
    // without an exchange, also reaches the path at no less than the floor.
    RaiseToFloor(m_fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    sweep->m_nSweepOption = m_bSweepFlag;
    sweep->m_fLineSpace = m_fLineSpace;
    sweep->m_nLineMode = m_nDirection;
}

void CPageSweepSet::SetPathPara(CBasePath* path) {
    auto* sweep = static_cast<CLaserSweepPath*>(path);
    m_bSweepFlag = sweep->m_nSweepOption;
    m_fLineSpace = LaidSpacing(sweep->m_fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    m_nDirection = sweep->m_nLineMode;
}

IMPLEMENT_DYNCREATE(CPageSweepCommpensive, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageSweepCommpensive, CPagePathBase)
ON_NOTIFY(UDN_DELTAPOS, IDC_COMP_TIME1SPIN, &CPageSweepCommpensive::OnDeltaposTime1)
ON_NOTIFY(UDN_DELTAPOS, IDC_COMP_TIME2SPIN, &CPageSweepCommpensive::OnDeltaposTime2)
END_MESSAGE_MAP()

CPageSweepCommpensive::CPageSweepCommpensive() : CPagePathBase(IDD_PAGE_SWEEPCOMPENSATE) {}

void CPageSweepCommpensive::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMP_LENGTH, m_editLength);
    DDX_TextPlainMetric(pDX, IDC_COMP_LENGTH, m_fLength);
    // Checked right after the length's exchange and before the times, so that a refusal puts the
    // focus back on the length.
    DDV_SweepBacklash(pDX, m_fLength);
    DDX_Text(pDX, IDC_COMP_TIME1, m_fTime1);
    DDX_Text(pDX, IDC_COMP_TIME2, m_fTime2);
}

BOOL CPageSweepCommpensive::OnInitDialog() {
    CPagePathBase::OnInitDialog();
    m_editLength.CreateSpin();
    return TRUE;
}

void CPageSweepCommpensive::OnDeltaposTime1(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    // One unit of delta is 0.01: 0.05 with a delta of 1 becomes 0.04, with a delta of -1 it
    // becomes 0.06. The time stops at 0, so a further step down leaves it there.
    m_fTime1 = std::max(0.0f, m_fTime1 - Delta(pNMHDR) * kCompStep);
    UpdateData(FALSE);
    *pResult = 0;
}

void CPageSweepCommpensive::OnDeltaposTime2(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    m_fTime2 = std::max(0.0f, m_fTime2 - Delta(pNMHDR) * kCompStep);
    UpdateData(FALSE);
    *pResult = 0;
}

// Time 1 is the delay after the line (lag), time 2 the lead before it, as the sweep preparation table
// lists them.
void CPageSweepCommpensive::GetPathPara(CBasePath* path) {
    auto* sweep = static_cast<CLaserSweepPath*>(path);
    sweep->m_fBacklash = m_fLength;
    sweep->m_fLagTime = m_fTime1;
    sweep->m_fLeadTime = m_fTime2;
}

void CPageSweepCommpensive::SetPathPara(CBasePath* path) {
    auto* sweep = static_cast<CLaserSweepPath*>(path);
    m_fLength = sweep->m_fBacklash;
    m_fTime1 = sweep->m_fLagTime;
    m_fTime2 = sweep->m_fLeadTime;
}

// ---- image conversion

IMPLEMENT_DYNCREATE(CPageLaserIamge2BW, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLaserIamge2BW, CPagePathBase)
ON_BN_CLICKED(IDC_IMAGE_MODE, &CPageLaserIamge2BW::OnMode)
ON_BN_CLICKED(IDC_IMAGE_MODE + 1, &CPageLaserIamge2BW::OnMode)
ON_BN_CLICKED(IDC_IMAGE_MODE + 2, &CPageLaserIamge2BW::OnMode)
ON_NOTIFY(UDN_DELTAPOS, IDC_IMAGE_LEVELSPIN, &CPageLaserIamge2BW::OnDeltaposLevel)
END_MESSAGE_MAP()

CPageLaserIamge2BW::CPageLaserIamge2BW() : CPagePathBase(IDD_PAGE_IMAGE2BW) {}

void CPageLaserIamge2BW::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_IMAGE_MODE, m_nMode);
    DDX_CBIndex(pDX, IDC_IMAGE_DITHER, m_nDither);
    DDX_Check(pDX, IDC_IMAGE_SMOOTH, m_bSmooth);
    DDX_Text(pDX, IDC_IMAGE_LEVEL, m_nLevel);
}

BOOL CPageLaserIamge2BW::OnInitDialog() {
    // The combo's entries come before the first exchange selects one.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_IMAGE_DITHER))) {
        combo->ResetContent();
        // m_nDither is the position of the chosen entry and becomes part of the stored image mode.
        // The strings' ids must therefore be consecutive and in mode order, and the combo must not
        // sort its entries.
        for (UINT id = IDS_IMAGE_DITHER_FIRST; id < IDS_IMAGE_DITHER_FIRST + kDitherEntries; ++id) {
            CString text;
            text.LoadString(id);
            combo->AddString(text);
        }
    }
    CPagePathBase::OnInitDialog();
    ApplyEnabling();
    return TRUE;
}

// The dither choice counts only with the third button, whose stored mode is made from it.
void CPageLaserIamge2BW::ApplyEnabling() {
    EnableItem(IDC_IMAGE_DITHER, m_nMode == 2);
}

void CPageLaserIamge2BW::OnMode() {
    UpdateData(TRUE);
    ApplyEnabling();
}

void CPageLaserIamge2BW::OnDeltaposLevel(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    m_nLevel = SpinWithin(m_nLevel, Delta(pNMHDR));
    if (m_nLevel < 0)
        m_nLevel = 1;
    UpdateData(FALSE);
    *pResult = 0;
}

// The image path keeps the level in its first two option words and the smoothing flag in its stretch
// option.
void CPageLaserIamge2BW::GetPathPara(CBasePath* path) {
    auto* image = static_cast<CLaserImagePath*>(path);
    // The first two buttons are stored as 0 and 1. The third is stored as 2 plus the dither entry,
    // so entry 1 gives mode 3. The clamp also covers a combo without a selection, whose index of
    // -1 is stored as entry 0.
    image->m_nImageMode = m_nMode < kImageModeButtons - 1
                              ? m_nMode
                              : kImageModeButtons - 1 + std::clamp(m_nDither, 0, kDitherEntries - 1);
    image->m_nStretchOption = m_bSmooth;
    image->m_nImageOptA = m_nLevel;
    image->m_nImageOptB = m_nLevel;
}

void CPageLaserIamge2BW::SetPathPara(CBasePath* path) {
    auto* image = static_cast<CLaserImagePath*>(path);
    const int mode = image->m_nImageMode;
    // Takes apart what GetPathPara put together: mode 1 gives button 1 and entry 0, mode 3 gives
    // button 2 and entry 1.
    m_nMode = std::min(mode, kImageModeButtons - 1);
    m_nDither = mode >= kImageModeButtons - 1 ? mode - (kImageModeButtons - 1) : 0;
    m_bSmooth = image->m_nStretchOption;
    m_nLevel = image->m_nImageOptA;
}

// ---- rotary cut

IMPLEMENT_DYNCREATE(CPageRoateCut, CPropertyPage)

CPageRoateCut::CPageRoateCut() : CPagePathBase(IDD_PAGE_ROTATECUT) {}

// The lengths and the speed are checked on every save, without the check boxes that make such
// checks conditional on CPageCutPos, since this page offers no way to turn the values off.
void CPageRoateCut::DoDataExchange(CDataExchange* pDX) {
    CPagePathBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ROTATE_SPEED, m_editSpeed);
    DDX_Control(pDX, IDC_ROTATE_ROUNDRADIUS, m_editRadius);
    DDX_Control(pDX, IDC_ROTATE_LOOPLENGTH, m_editLoop);
    DDX_TextSpeed(pDX, IDC_ROTATE_SPEED, m_fSpeed);
    DDV_PathValue(pDX, m_fSpeed);
    DDX_TextMetric(pDX, IDC_ROTATE_ROUNDRADIUS, m_fRoundRadius);
    DDV_UnitMinMax(pDX, m_fRoundRadius, 0.0f, LASER_LENGTH_REACH);
    DDX_Text(pDX, IDC_ROTATE_LOOPANGLE, m_fLoopAngle);
    DDX_TextPlainMetric(pDX, IDC_ROTATE_LOOPLENGTH, m_fLoopLength);
    DDV_UnitMinMax(pDX, m_fLoopLength, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
    DDX_Text(pDX, IDC_ROTATE_STAMPSECOND, m_fStampSecond);
    DDV_UnitMinMax(pDX, m_fStampSecond, -LASER_LENGTH_REACH, LASER_LENGTH_REACH);
}

// A record that can be read replaces the values SetPathPara took from the path, so the page opens
// with those last applied. If the read fails, the members stay as they were. This has to happen
// before the base call, whose exchange fills the controls.
BOOL CPageRoateCut::OnInitDialog() {
    tagROTATECUTRECORD record;
    if (sharedui::ReadDlgParaRecord(ROTATE_CUT_RECORD_ID, &record, sizeof record)) {
        m_fSpeed = record.fSpeed;
        m_fRoundRadius = record.fRoundRadius;
        m_fLoopAngle = record.fLoopAngle;
        m_fLoopLength = record.fLoopLength;
        m_fStampSecond = record.fStampSecond;
    }
    CPagePathBase::OnInitDialog();
    m_editSpeed.CreateSpin();
    m_editRadius.CreateSpin();
    m_editLoop.CreateSpin();
    return TRUE;
}

// Called with m_pRunPath set; OnApply tests that first. Only mode kinds 0 and 1 with a power other
// than 0 get as far as the question. A mode of kind 2 is refused even at a power of 50, with the
// same message as a power of 0.
bool CPageRoateCut::AgreeRunPower() {
    const tagLASERMODEINFO& mode = m_pRunPath->GetModeInfoDetail();
    if ((mode.byKind != 0 && mode.byKind != 1) || mode.byPower == 0) {
        AfxMessageBox(IDS_ROTATECUT_NO_POWER, MB_ICONEXCLAMATION);
        return false;
    }
    CString format, named, text;
    format.LoadString(IDS_ROTATECUT_POWER);
    // The name field may be filled to its last byte with no terminator, so its length is bounded
    // by the size of the field.
    const CString name(mode.szName, (int)strnlen(mode.szName, sizeof mode.szName));
    if (!name.IsEmpty())
        named.Format(" (mode \"%s\")", (LPCTSTR)name);
    // The resource string must take an integer and then a string, in this order, as the compiler
    // cannot check a format loaded at run time. For a mode without a name the second argument is
    // an empty text.
    text.Format(format, (int)mode.byPower, (LPCTSTR)named);
    return AfxMessageBox(text, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
}

BOOL CPageRoateCut::OnApply() {
    // Nothing is kept, neither here nor by the sheet, for a cut that would run at no power or at a power
    // the user has not been shown.
    if (m_pRunPath && !AgreeRunPower())
        return FALSE;
    // Filled by position, so the values must stand in the order of the record's fields.
    // OnInitDialog reads the same record under the same id. The members are current here because a
    // property page exchanges its data when it loses activation, which comes before the apply.
    const tagROTATECUTRECORD record{m_fSpeed, m_fRoundRadius, m_fLoopAngle, m_fLoopLength, m_fStampSecond};
    sharedui::WriteDlgParaRecord(ROTATE_CUT_RECORD_ID, &record, sizeof record);
    return CPagePathBase::OnApply();
}

// The corner radius, swivel angle, trail length, gap length and cut side are also written by
// CPageCutPos::GetPathPara. When both pages are stored into one path, the later call decides these
// fields.
void CPageRoateCut::GetPathPara(CBasePath* path) {
    EditCutBlock(path, [this](tagLASERCUTPARA& b) {
        b.fSpeed = m_fSpeed;
        b.fCornerRadius = m_fRoundRadius;
        b.fSwivelAngle = m_fLoopAngle;
        b.fTrailLength = m_fLoopLength;
        b.fGapLength = m_fStampSecond;
        b.nCutPos = ROTATE_CUT_SIDE;
    });
}

// The cut side is not loaded, since the page does not show it and GetPathPara sets it to
// ROTATE_CUT_SIDE in any case.
void CPageRoateCut::SetPathPara(CBasePath* path) {
    const tagLASERCUTPARA b = CutBlock(path);
    m_fSpeed = b.fSpeed;
    m_fRoundRadius = b.fCornerRadius;
    m_fLoopAngle = b.fSwivelAngle;
    m_fLoopLength = b.fTrailLength;
    m_fStampSecond = b.fGapLength;
}

// ---- the router pages the owners fill

IMPLEMENT_DYNCREATE(CPage25CutPos, CPropertyPage)

CPage25CutPos::CPage25CutPos() : CPageUnitSet(IDD_PAGE_25CUTPOS) {}

void CPage25CutPos::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_25CUT_POS, m_nCutPos);
    DDX_Slider(pDX, IDC_PRECISION_SLIDER, m_nPrecision);
}

BOOL CPage25CutPos::OnInitDialog() {
    // The slider has the same control id as the one on CPageCutInsertDist, so the same helper
    // serves both. It runs before the base call, whose exchange sets the position.
    SetPrecisionRange(*this);
    CPageUnitSet::OnInitDialog();
    return TRUE;
}

IMPLEMENT_DYNCREATE(CPageMachineSweepSet, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageMachineSweepSet, CPageUnitSet)
ON_NOTIFY(UDN_DELTAPOS, IDC_SWEEP_ANGLESPIN, &CPageMachineSweepSet::OnDeltaposAngle)
END_MESSAGE_MAP()

CPageMachineSweepSet::CPageMachineSweepSet() : CPageUnitSet(IDD_PAGE_MACHINESWEEPSET) {}

void CPageMachineSweepSet::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SWEEP_SPACING, m_editSpace);
    DDX_Check(pDX, IDC_SWEEP_FLAG, m_bSweepFlag);
    DDX_Text(pDX, IDC_SWEEP_ANGLE, m_fAngle);
    // The range the angle's spin steps in.
    DDV_MinMaxFloat(pDX, m_fAngle, 0.0f, kFullTurn);
    DDX_FlooredSpacing(pDX, IDC_SWEEP_SPACING, m_fLineSpace, SWEEP_LINE_SPACING_FLOOR, DDX_MetricSpacing);
    DDX_Radio(pDX, IDC_SWEEP_DIRECTION, m_nDirection);
}

BOOL CPageMachineSweepSet::OnInitDialog() {
    CPageUnitSet::OnInitDialog();
    m_editSpace.CreateSpin();
    return TRUE;
}

void CPageMachineSweepSet::OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult) {
    if (!UpdateData(TRUE))
        return;
    // Held between 0 and 360 without wrapping round: 0.5 with a delta of 1 becomes 0, and 360 with
    // a delta of -1 stays 360. The result thus passes the range check of the next exchange.
    m_fAngle = std::clamp(m_fAngle - (float)Delta(pNMHDR), 0.0f, kFullTurn);
    UpdateData(FALSE);
    *pResult = 0;
}
