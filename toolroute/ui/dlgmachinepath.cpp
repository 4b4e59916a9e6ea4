// The router path dialogs (dlgmachinepath.h).
#include "dlgmachinepath.h"

#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pagetoolslct.h"
#include "pathdlgkit.h"
#include "pathoptionpages.h"
#include "realequal.h"
#include "routerranges.h"
#include "toolparafile.h"
#include "wholenumber.h"

namespace {

// Each constructor puts its kind's name into m_strCfgFile. The drills also return theirs from
// GetCfgFileName, so a drill's name has two users that must agree.
const char* const k25CutFile = "machine25cut.cfg";
const char* const kCutFile = "machinecut.cfg";
const char* const kSweepFile = "machinesweep.cfg";
const char* const kPointDrillFile = "machinepointdrill.cfg";
const char* const kLineDrillFile = "machinelinedrill.cfg";
const char* const kRegionDrillFile = "machineregiondrill.cfg";

// Speed spins, for a value already moved by the spin; none has an upper bound.
const auto AdvanceSpeedRule = [](float value) { return value < 0 ? 1.0f : value; };
const auto DrillSpeedRule = [](float value) { return value < 0.00001f ? 0.01f : value; };
const auto SweepSpeedRule = [](float value) { return value < 1 ? 1.0f : value; };

// The tool and depth values between a router path's tool block and a dialog record.
void FromToolBlock(const tagMACHINETOOLBLOCK& b, tagTOOLPARA& tool, tagDLGTOOLDEPTH& d) {
    // The two sides name the same values differently: fDepthPara is the dialog's fSecondLength,
    // fLayerDepth its fPassDepth and nDirection its nOrder. ToToolBlock is the exact reverse, so a
    // value added here must be added there too, or it is lost on the way back to the path.
    tool = b.tool;
    d.fCutDepth = b.fTotalDepth;
    d.fSecondLength = b.fDepthPara;
    d.bLayered = b.bLayered;
    d.fPassDepth = b.fLayerDepth;
    d.nOrder = b.nDirection;
}

// Assigns just these six members. Callers first fill the block from the path with GetParaBlock, so
// whatever is not assigned here or by them goes back unchanged.
void ToToolBlock(const tagTOOLPARA& tool, const tagDLGTOOLDEPTH& d, tagMACHINETOOLBLOCK& b) {
    b.tool = tool;
    b.fTotalDepth = d.fCutDepth;
    b.fDepthPara = d.fSecondLength;
    b.bLayered = d.bLayered;
    b.fLayerDepth = d.fPassDepth;
    b.nDirection = d.nOrder;
}

// Puts the depth values on the page but not the record's tool; the tool is taken from the
// library's active one in TakeToolPage.
void PutToolPage(CPageToolSlct& page, const tagDLGTOOLDEPTH& d) {
    page.m_fCutDepth = d.fCutDepth;
    page.m_fSecondLength = d.fSecondLength;
    page.m_bLayered = d.bLayered;
    page.m_fPassDepth = d.fPassDepth;
    page.m_nOrder = d.nOrder;
}

// After the sheet's OK: the page's values, and the library's active tool as the record's tool, whether
// the page changed it or not.
void TakeToolPage(const CPageToolSlct& page, tagDLGTOOLDEPTH& d, tagTOOLPARA& tool) {
    d.fCutDepth = page.m_fCutDepth;
    d.fSecondLength = page.m_fSecondLength;
    d.bLayered = page.m_bLayered;
    d.fPassDepth = page.m_fPassDepth;
    d.nOrder = page.m_nOrder;
    // The copy starts as the record's own tool, so whatever GetActiveToolPara leaves unwritten
    // keeps the record's value instead of being uninitialised.
    tagTOOLPARA active = tool;
    GetActiveToolPara(active);
    tool = active;
}

// Leaves bLayered and nOrder as they were; the arguments are the cut depth, the second length and
// the pass depth, in that order.
void SetDepthDefaults(tagDLGTOOLDEPTH& d, float cut, float second, float pass) {
    d.fCutDepth = cut;
    d.fSecondLength = second;
    d.fPassDepth = pass;
}

} // namespace

// ---- 2.5D cut

IMPLEMENT_DYNAMIC(CDlgMachine25CutPath, CDlgBaseRoutemath)

BEGIN_MESSAGE_MAP(CDlgMachine25CutPath, CDlgBaseRoutemath)
ON_BN_CLICKED(IDC_PATHDLG_MORE, &CDlgMachine25CutPath::OnBttnmore)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_ADVSPEEDSPIN, &CDlgMachine25CutPath::OnDeltaposSpeed)
END_MESSAGE_MAP()

CDlgMachine25CutPath::CDlgMachine25CutPath(CWnd* pParent) : CDlgBaseRoutemath(IDD_DLG_MACHINE25CUT, pParent) {
    // The defaults have to be in place before LoadDlgPara below, because a stored record is read
    // over them; set after it, they would wipe out what was stored.
    m_nLayer = 1;
    m_nPriority = 10;
    m_Para.fPrecision = 0.01f;
    m_Para.fSpeed = 30;
    m_Para.nDigits = 3;
    SetDepthDefaults(m_Para.depth, 0, 0, 0.1f);
    // A virtual call made during construction reaches the class whose constructor is running, so
    // the record size and reader used here are this class's own.
    LoadDlgPara(IDD_DLG_MACHINE25CUT);
    m_strCfgFile = k25CutFile;
}

WORD CDlgMachine25CutPath::GetDlgParaSize() {
    return DLG_MACHINE25CUT_SIZE;
}

void CDlgMachine25CutPath::WritePara(CFile& file) {
    // The priority exists twice, as the dialog's m_nPriority and as the record's nPriority. The
    // helper is given both, here and in ReadPara, and SetLastPara takes m_nPriority as the one
    // that counts.
    WritePriorityRecord(file, m_Para, m_nPriority);
}

int CDlgMachine25CutPath::ReadPara(CFile& file) {
    return ReadPriorityRecord(file, m_Para, m_nPriority);
}

void CDlgMachine25CutPath::DoDataExchange(CDataExchange* pDX) {
    CDlgBaseRoutemath::DoDataExchange(pDX);
    // The check has to follow its exchange directly, since MFC's validation reports on the control
    // exchanged last. The spin rule has no upper bound, so the limit ROUTER_FEED_MOST is applied
    // here.
    DDX_TextSpeed(pDX, IDC_PATHDLG_ADVSPEED, m_Para.fSpeed);
    DDV_PathValue(pDX, m_Para.fSpeed, (float)ROUTER_FEED_MOST);
}

void CDlgMachine25CutPath::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinSpeedMember(*this, m_Para.fSpeed, pNMHDR, pResult, AdvanceSpeedRule);
}

// Copies the path's values over whatever the constructor read from the stored record. nDigits is
// not set from the path: More works out the slider position from fPrecision through
// ShownPrecision. The priority goes into both of its places so that they start equal.
void CDlgMachine25CutPath::LoadInitPara(CMachine25CutPath* path) {
    tagMACHINE25CUTPARA b{};
    path->GetParaBlock(b);
    m_Para.fPrecision = b.fStep;
    m_bPrecisionLoaded = true; // More's slider starts from it
    m_Para.fSpeed = b.fSpeed;
    m_Para.nCutPos = b.nFrame;
    FromToolBlock(b.machine, m_Para.tool, m_Para.depth);
    m_nPriority = m_Para.nPriority = b.nPriority;
    m_nLayer = path->GetLayerID();
}

void CDlgMachine25CutPath::SetLastPara(CMachine25CutPath* path) {
    tagMACHINE25CUTPARA b{};
    // Reading the path's block first keeps the members this dialog does not edit; starting from
    // the zeroed block would clear them in the path.
    path->GetParaBlock(b);
    b.fStep = m_Para.fPrecision;
    b.fSpeed = m_Para.fSpeed;
    b.nFrame = m_Para.nCutPos;
    ToToolBlock(m_Para.tool, m_Para.depth, b.machine);
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayer;
    path->SetParaBlock(b);
}

void CDlgMachine25CutPath::OnBttnmore() {
    CPage25CutPos pos;
    CPageToolSlct tool;
    pos.m_nCutPos = m_Para.nCutPos;
    // The starting position is kept because it is compared with the page's after OK; that
    // comparison is how a moved slider is told from an untouched one.
    const int shown = ShownPrecision(m_Para, m_bPrecisionLoaded);
    pos.m_nPrecision = shown;
    PutToolPage(tool, m_Para.depth);
    if (RunSheet(this, {&pos, &tool}) != IDOK)
        return;
    m_Para.nCutPos = pos.m_nCutPos;
    // A path's stored step stays as loaded unless the slider moved (a step it cannot show included).
    if (pos.m_nPrecision != shown || !m_bPrecisionLoaded)
        m_Para.fPrecision = SliderToPrecision(pos.m_nPrecision);
    // The digits follow the slider even where the precision was kept. With a loaded path shown at
    // 3 and left there, fPrecision stays as stored and nDigits becomes 3; moved to 4, fPrecision
    // becomes SliderToPrecision(4) and nDigits 4.
    m_Para.nDigits = pos.m_nPrecision;
    TakeToolPage(tool, m_Para.depth, m_Para.tool);
}

// ---- router cut

IMPLEMENT_DYNAMIC(CDlgMachineCut, CDlgBaseRoutemath)

BEGIN_MESSAGE_MAP(CDlgMachineCut, CDlgBaseRoutemath)
ON_BN_CLICKED(IDC_PATHDLG_MORE, &CDlgMachineCut::OnBttnmore)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_ADVSPEEDSPIN, &CDlgMachineCut::OnDeltaposSpeed)
END_MESSAGE_MAP()

CDlgMachineCut::CDlgMachineCut(CWnd* pParent) : CDlgBaseRoutemath(IDD_DLG_MACHINECUT, pParent) {
    // As in the other constructors, defaults come first and the stored record is read over them.
    m_nLayer = 1;
    m_nPriority = 10;
    m_Para.fPrecision = 0.1f;
    m_Para.fSpeed = 30;
    m_Para.nDigits = 3;
    m_Para.fCornerValue = 0.2f;
    SetDepthDefaults(m_Para.depth, 0, 0, 0.1f);
    LoadDlgPara(IDD_DLG_MACHINECUT);
    m_strCfgFile = kCutFile;
}

WORD CDlgMachineCut::GetDlgParaSize() {
    return DLG_MACHINECUT_SIZE;
}

void CDlgMachineCut::WritePara(CFile& file) {
    WritePriorityRecord(file, m_Para, m_nPriority);
}

int CDlgMachineCut::ReadPara(CFile& file) {
    return ReadPriorityRecord(file, m_Para, m_nPriority);
}

void CDlgMachineCut::DoDataExchange(CDataExchange* pDX) {
    CDlgBaseRoutemath::DoDataExchange(pDX);
    DDX_TextSpeed(pDX, IDC_PATHDLG_ADVSPEED, m_Para.fSpeed);
    DDV_PathValue(pDX, m_Para.fSpeed, (float)ROUTER_FEED_MOST);
}

void CDlgMachineCut::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinSpeedMember(*this, m_Para.fSpeed, pNMHDR, pResult, AdvanceSpeedRule);
}

// The cut's path keeps the offset distance in its position mode, a whole number (the router offsets by
// the tool's width and reads neither).
void CDlgMachineCut::LoadInitPara(CMachineCutPath* path) {
    // The path's values arrive from two places: the parameter block, and for the corner mode and
    // corner value the path's own members. SetLastPara has to write to both places again.
    tagMACHINECUTPARA b{};
    path->GetParaBlock(b);
    m_Para.bOffset = b.bCompensate;
    m_Para.nExitStyle = b.exit.nType;
    m_Para.fExitAngle = b.exit.fAngle;
    m_Para.fExitLength = b.exit.fLength;
    m_Para.fOffsetDist = (float)b.nPosMode;
    m_Para.fPrecision = b.fStep;
    m_bPrecisionLoaded = true; // More's slider starts from it
    m_Para.fSpeed = b.fSpeed;
    m_Para.nEntryStyle = b.entry.nType;
    m_Para.fEntryAngle = b.entry.fAngle;
    m_Para.fEntryLength = b.entry.fLength;
    m_Para.nCutSide = b.nSide;
    m_Para.fCloseOverlap = b.fOverlap;
    m_Para.nCornerMode = path->m_bRoundCorner;
    m_Para.fCornerValue = path->m_fCornerRadius;
    FromToolBlock(b.machine, m_Para.tool, m_Para.depth);
    m_nPriority = m_Para.nPriority = b.nPriority;
    m_nLayer = path->GetLayerID();
}

void CDlgMachineCut::SetLastPara(CMachineCutPath* path) {
    tagMACHINECUTPARA b{};
    path->GetParaBlock(b);
    b.bCompensate = m_Para.bOffset;
    // The braces fill the members by position, as type, angle and length; a change in the declared
    // order would swap angle and length without a compile error. The entry below relies on the
    // same order.
    b.exit = {m_Para.nExitStyle, m_Para.fExitAngle, m_Para.fExitLength};
    // The path takes a whole number here, so the fraction is cut off: 2.7 is stored as 2 and -2.7
    // as -2, and the next LoadInitPara brings back 2 or -2.
    b.nPosMode = WholeWithin<int32_t>(m_Para.fOffsetDist, WHOLE_TRUNCATE, b.nPosMode);
    b.fStep = m_Para.fPrecision;
    b.fSpeed = m_Para.fSpeed;
    b.entry = {m_Para.nEntryStyle, m_Para.fEntryAngle, m_Para.fEntryLength};
    b.nSide = m_Para.nCutSide;
    b.fOverlap = m_Para.fCloseOverlap;
    ToToolBlock(m_Para.tool, m_Para.depth, b.machine);
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayer;
    path->SetParaBlock(b);
    // The corner values are not carried by the block filled above, so they are set on the path
    // directly.
    path->m_bRoundCorner = m_Para.nCornerMode;
    path->m_fCornerRadius = m_Para.fCornerValue;
}

void CDlgMachineCut::OnBttnmore() {
    CPageCutPos pos;
    CPageToolSlct tool;
    CPageCutInsertDist insert;
    CPageEntryStyle entry;
    CPageExitStyle exit;
    // The same m_bPrecisionLoaded goes to PutCutPages and TakeCutPages, since both must agree on
    // whether the step came from a path.
    PutCutPages(m_Para, pos, insert, entry, exit, m_bPrecisionLoaded);
    PutToolPage(tool, m_Para.depth);
    // The pages are locals that the sheet only points to, so they must live until their values
    // have been taken. On any result but OK the function leaves with m_Para untouched.
    if (RunSheet(this, {&pos, &tool, &insert, &entry, &exit}) != IDOK)
        return;
    TakeCutPages(m_Para, pos, insert, entry, exit, m_bPrecisionLoaded);
    TakeToolPage(tool, m_Para.depth, m_Para.tool);
}

// ---- router sweep

IMPLEMENT_DYNAMIC(CDlgMachineSweep, CDlgBaseRoutemath)

BEGIN_MESSAGE_MAP(CDlgMachineSweep, CDlgBaseRoutemath)
ON_BN_CLICKED(IDC_PATHDLG_MORE, &CDlgMachineSweep::OnBttnmore)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_SWEEPSPEEDSPIN, &CDlgMachineSweep::OnDeltaposSpeed)
END_MESSAGE_MAP()

CDlgMachineSweep::CDlgMachineSweep(CWnd* pParent) : CDlgBaseRoutemath(IDD_DLG_MACHINESWEEP, pParent) {
    // The sweep starts on layer 2 with priority 0, where the cuts use layer 1 and the drills layer
    // 3, both with priority 10.
    m_nLayer = 2;
    m_nPriority = 0;
    m_Para.bSweepFlag = 1;
    m_Para.fLineSpace = 0.1f;
    SetDepthDefaults(m_Para.depth, 5, 0.01f, 1);
    LoadDlgPara(IDD_DLG_MACHINESWEEP);
    m_strCfgFile = kSweepFile;
}

WORD CDlgMachineSweep::GetDlgParaSize() {
    return DLG_MACHINESWEEP_SIZE;
}

void CDlgMachineSweep::WritePara(CFile& file) {
    WritePriorityRecord(file, m_Para, m_nPriority);
}

int CDlgMachineSweep::ReadPara(CFile& file) {
    return ReadPriorityRecord(file, m_Para, m_nPriority);
}

void CDlgMachineSweep::DoDataExchange(CDataExchange* pDX) {
    CDlgBaseRoutemath::DoDataExchange(pDX);
    DDX_TextSpeed(pDX, IDC_PATHDLG_SWEEPSPEED, m_Para.fSpeed);
    DDV_PathValue(pDX, m_Para.fSpeed, (float)ROUTER_FEED_MOST);
}

void CDlgMachineSweep::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    // The sweep rule holds the speed at 1 or more after a spin, where the cuts may go down to 0.
    SpinSpeedMember(*this, m_Para.fSpeed, pNMHDR, pResult, SweepSpeedRule);
}

void CDlgMachineSweep::LoadInitPara(CMachineSweepPath* path) {
    // Loading also writes to the path: its sweep angle is set to 0 before the block is read, and
    // the dialog's angle starts at 0 to match. An angle entered under More reaches the path
    // through SetLastPara.
    path->m_fSweepAngle = 0;
    tagMACHINESWEEPPARA b{};
    path->GetParaBlock(b);
    m_Para.bSweepFlag = b.nSetting1;
    m_Para.fAngle = 0;
    // The same spacing rule and floor are applied on loading, on storing and on both sides of
    // More's page, so the page, the record and the path agree on one spacing.
    m_Para.fLineSpace = LaidSpacing(b.fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    m_Para.fSpeed = b.fSpeed;
    m_Para.nDirection = b.nSetting2;
    FromToolBlock(b.machine, m_Para.tool, m_Para.depth);
    m_nPriority = m_Para.nPriority = b.nPriority;
    m_nLayer = path->GetLayerID();
}

void CDlgMachineSweep::SetLastPara(CMachineSweepPath* path) {
    tagMACHINESWEEPPARA b{};
    path->GetParaBlock(b);
    // The block's nSetting1 carries the sweep flag and nSetting2 the direction, the same pairing
    // as in LoadInitPara.
    b.nSetting1 = m_Para.bSweepFlag;
    b.fSweepAngle = m_Para.fAngle;
    b.fLineSpace = LaidSpacing(m_Para.fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    b.fSpeed = m_Para.fSpeed;
    b.nSetting2 = m_Para.nDirection;
    ToToolBlock(m_Para.tool, m_Para.depth, b.machine);
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayer;
    path->SetParaBlock(b);
}

void CDlgMachineSweep::OnBttnmore() {
    CPageMachineSweepSet set;
    CPageToolSlct tool;
    set.m_bSweepFlag = m_Para.bSweepFlag;
    set.m_fAngle = m_Para.fAngle;
    // The record may come from the parameter file instead of a path, without passing through
    // LoadInitPara, so the spacing rule is applied here again before the page shows it.
    set.m_fLineSpace = LaidSpacing(m_Para.fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    set.m_nDirection = m_Para.nDirection;
    PutToolPage(tool, m_Para.depth);
    if (RunSheet(this, {&set, &tool}) != IDOK)
        return;
    m_Para.bSweepFlag = set.m_bSweepFlag;
    m_Para.fAngle = set.m_fAngle;
    m_Para.fLineSpace = LaidSpacing(set.m_fLineSpace, SWEEP_LINE_SPACING_FLOOR);
    m_Para.nDirection = set.m_nDirection;
    TakeToolPage(tool, m_Para.depth, m_Para.tool);
}

// ---- router drills

IMPLEMENT_DYNAMIC(CDlgMachinePointDrill, CDlgBaseRoutemath)

BEGIN_MESSAGE_MAP(CDlgMachinePointDrill, CDlgBaseRoutemath)
ON_BN_CLICKED(IDC_PATHDLG_MORE, &CDlgMachinePointDrill::OnBttnmore)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_SPEEDSPIN, &CDlgMachinePointDrill::OnDeltaposSpeed)
END_MESSAGE_MAP()

CDlgMachinePointDrill::CDlgMachinePointDrill(CWnd* pParent)
    : CDlgBaseRoutemath(IDD_DLG_MACHINEPOINTDRILL, pParent) {
    m_nLayer = 3;
    m_nPriority = 10;
    m_Para.fSpeed = 30;
    m_Para.fHoleDiameter = 0.5f;
    SetDepthDefaults(m_Para.depth, 3, 0.3f, 0.5f);
    // The drills keep their records under ID_REC_ identifiers, apart from the dialog template's
    // IDD_ one; the cuts and the sweep use the template's identifier for both.
    LoadDlgPara(ID_REC_MACHINEPOINTDRILL);
    m_strCfgFile = kPointDrillFile;
}

// While this constructor runs the record's size and reader are the point drill's, so the stored point
// drill record is read as such; the derived constructor then reads its own record over it.
CDlgMachinePointDrill::CDlgMachinePointDrill(UINT nIDTemplate, CWnd* pParent)
    : CDlgBaseRoutemath(nIDTemplate, pParent) {
    m_nLayer = 3;
    m_nPriority = 10;
    // The kinds built on this constructor start from a speed of 100, the point drill itself from
    // 30. Values of the point drill's stored record that the derived kind's own record does not
    // replace stay in force.
    m_Para.fSpeed = 100;
    m_Para.fHoleDiameter = 0.5f;
    SetDepthDefaults(m_Para.depth, 3, 0.3f, 0.5f);
    m_strCfgFile = kPointDrillFile;
    LoadDlgPara(ID_REC_MACHINEPOINTDRILL);
}

// Derived kinds override this; OnInitDialog asks for the name once the object is complete, so the
// answer is that of the actual kind.
CString CDlgMachinePointDrill::GetCfgFileName() {
    return kPointDrillFile;
}

WORD CDlgMachinePointDrill::GetDlgParaSize() {
    return DLG_MACHINEPOINTDRILL_SIZE;
}

void CDlgMachinePointDrill::WritePara(CFile& file) {
    WritePriorityRecord(file, m_Para, m_nPriority);
}

int CDlgMachinePointDrill::ReadPara(CFile& file) {
    return ReadPriorityRecord(file, m_Para, m_nPriority);
}

void CDlgMachinePointDrill::DoDataExchange(CDataExchange* pDX) {
    CDlgBaseRoutemath::DoDataExchange(pDX);
    // The edit must be attached to its member before OnInitDialog can create the spin on it.
    DDX_Control(pDX, IDC_PATHDLG_HOLEDIA, m_editHole);
    DDX_TextSpeed(pDX, IDC_PATHDLG_SPEED, m_Para.fSpeed);
    DDV_PathValue(pDX, m_Para.fSpeed, (float)ROUTER_FEED_MOST);
    // The diameter must stay the last control exchanged before DDV_HolePattern, which reads
    // pDX->m_hWndLastControl to find out whether the user touched this field.
    DDX_TextMetric(pDX, IDC_PATHDLG_HOLEDIA, m_Para.fHoleDiameter);
    DDV_KeptPathValue(pDX, m_Para.fHoleDiameter, ROUTER_HOLE_DIAMETER_RANGE); // a stored one below 0 kept
    DDV_HolePattern(pDX);
}

// Refuses a hole diameter the chosen tool cannot cut, by trying the values on a temporary path. It
// does nothing while the dialog is being filled, nor when the field is untouched and still holds
// the record's diameter, so an existing path can be confirmed with just its speed changed.
void CDlgMachinePointDrill::DDV_HolePattern(CDataExchange* pDX) {
    const tagDLGMACHINEDRILLPARA& para = m_Para;
    double loaded = 0;
    if (!pDX->m_bSaveAndValidate ||
        (UntouchedValue(pDX->m_hWndLastControl, SYSPARA_LENGTH_UNIT_BLOCK, loaded) &&
         Unchanged(loaded, BinaryWidened(para.fHoleDiameter))))
        return;
    // The probe is local, so the path being edited is not involved. It gets only the hole, the
    // tool and the two depths; its remaining values are those of a newly built path.
    CMachineDrillPointPath probe;
    tagMACHINEDRILLPARA b{};
    probe.GetParaBlock(b);
    b.fHoleDiameter = para.fHoleDiameter;
    b.tool = para.tool;
    b.fTotalDepth = para.depth.fCutDepth;
    b.fDepthPara = para.depth.fSecondLength;
    probe.SetParaBlock(b);
    const CString why = probe.HolePatternMissing();
    // An empty text means that nothing is missing and the values are accepted.
    if (why.IsEmpty())
        return;
    CString text;
    text.Format(
        "The path would not be cut: %s.\r\n\r\nPlease enter a smaller hole diameter, or choose a wider "
        "tool.",
        (LPCTSTR)why);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    // Fail throws, which ends the whole exchange and keeps the dialog open, so the message has to
    // be shown before it and no code after it would run.
    pDX->Fail();
}

BOOL CDlgMachinePointDrill::OnInitDialog() {
    m_strCfgFile = GetCfgFileName();
    // The base call runs the first data exchange, which attaches m_editHole; CreateSpin needs that
    // window and so has to come after it.
    CDlgBaseRoutemath::OnInitDialog();
    m_editHole.CreateSpin();
    return TRUE;
}

void CDlgMachinePointDrill::OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult) {
    SpinSpeedMember(*this, m_Para.fSpeed, pNMHDR, pResult, DrillSpeedRule);
}

void CDlgMachinePointDrill::LoadInitPara(CMachineDrillPointPath* path) {
    tagMACHINEDRILLPARA b{};
    path->GetParaBlock(b);
    m_Para.fSpeed = b.fSpeed;
    m_Para.fHoleDiameter = b.fHoleDiameter;
    m_Para.tool = b.tool;
    // Filled by position as cut depth, second length, layered flag, pass depth and order. The
    // drill block holds these values itself instead of in a tool block, so FromToolBlock does not
    // apply; SetLastPara writes the same five back by name.
    m_Para.depth = {b.fTotalDepth, b.fDepthPara, b.bLayered, b.fLayerDepth, b.nDirection};
    m_nPriority = m_Para.nPriority = b.nPriority;
    m_nLayer = path->GetLayerID();
}

void CDlgMachinePointDrill::SetLastPara(CMachineDrillPointPath* path) {
    tagMACHINEDRILLPARA b{};
    path->GetParaBlock(b);
    b.fSpeed = m_Para.fSpeed;
    b.fHoleDiameter = m_Para.fHoleDiameter;
    b.tool = m_Para.tool;
    b.fTotalDepth = m_Para.depth.fCutDepth;
    b.fDepthPara = m_Para.depth.fSecondLength;
    b.bLayered = m_Para.depth.bLayered;
    b.fLayerDepth = m_Para.depth.fPassDepth;
    b.nDirection = m_Para.depth.nOrder;
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayer;
    path->SetParaBlock(b);
}

// Runs More's sheet with the tool page, preceded by the caller's own page if there is one; null
// means the tool page alone. TRUE means OK was pressed and the tool values are already taken, and
// only then may the caller take its own page's values.
BOOL CDlgMachinePointDrill::RunToolSheet(CPropertyPage* own) {
    CPageToolSlct tool;
    PutToolPage(tool, m_Para.depth);
    const INT_PTR result = own ? RunSheet(this, {own, &tool}) : RunSheet(this, {&tool});
    if (result != IDOK)
        return FALSE;
    TakeToolPage(tool, m_Para.depth, m_Para.tool);
    return TRUE;
}

void CDlgMachinePointDrill::RunMore() {
    RunToolSheet(nullptr);
}

// The line and region drills have no message map of their own, so their More button arrives here
// too, and RunMore leads to the sheet of the actual kind.
void CDlgMachinePointDrill::OnBttnmore() {
    RunMore();
}

IMPLEMENT_DYNAMIC(CDlgMachineLineDrill, CDlgMachinePointDrill)

CDlgMachineLineDrill::CDlgMachineLineDrill(CWnd* pParent)
    : CDlgMachinePointDrill(IDD_DLG_MACHINELINEDRILL, pParent) {
    // The base constructor has already read the point drill's record. The line drill's own default
    // is set before LoadDlgPara, which by now uses this class's size and reader.
    m_Line.fSpacing = 0.5f;
    m_strCfgFile = kLineDrillFile;
    LoadDlgPara(ID_REC_MACHINELINEDRILL);
}

CString CDlgMachineLineDrill::GetCfgFileName() {
    return kLineDrillFile;
}

WORD CDlgMachineLineDrill::GetDlgParaSize() {
    return DLG_MACHINELINEDRILL_SIZE;
}

void CDlgMachineLineDrill::WritePara(CFile& file) {
    // The record is the point drill's part followed directly by the line drill's. ReadPara expects
    // the same order, and GetDlgParaSize has to cover both parts together.
    CDlgMachinePointDrill::WritePara(file);
    file.Write(&m_Line, sizeof m_Line);
}

int CDlgMachineLineDrill::ReadPara(CFile& file) {
    return ReadPointAndOwn(file, m_Para, m_nPriority, m_Line);
}

void CDlgMachineLineDrill::LoadInitPara(CMachineDrillLinePath* path) {
    // The base call loads the values shared by all drills, together with priority and layer; only
    // the line drill's own values remain to be read.
    CDlgMachinePointDrill::LoadInitPara(path);
    LineOwnFromPath(m_Line, path);
}

void CDlgMachineLineDrill::SetLastPara(CMachineDrillLinePath* path) {
    // The shared values go to the path first, through its parameter block, and the line's own
    // values are added afterwards.
    CDlgMachinePointDrill::SetLastPara(path);
    LineOwnToPath(m_Line, path);
}

void CDlgMachineLineDrill::RunMore() {
    CPageLinrDrillStyle line;
    PutLinePage(line, m_Line);
    // The page's values are taken only when the sheet returned TRUE, so a cancelled sheet changes
    // neither the tool part nor m_Line.
    if (RunToolSheet(&line))
        TakeLinePage(line, m_Line);
}

IMPLEMENT_DYNAMIC(CDlgMachineRegionDrill, CDlgMachinePointDrill)

CDlgMachineRegionDrill::CDlgMachineRegionDrill(CWnd* pParent)
    : CDlgMachinePointDrill(IDD_DLG_MACHINEREGIONDRILL, pParent) {
    // Both spacings start at 0.5 and, like the line drill's, must be set before the record is read
    // over them.
    m_Region.fColSpacing = 0.5f;
    m_Region.fRowSpacing = 0.5f;
    m_strCfgFile = kRegionDrillFile;
    LoadDlgPara(ID_REC_MACHINEREGIONDRILL);
}

CString CDlgMachineRegionDrill::GetCfgFileName() {
    return kRegionDrillFile;
}

WORD CDlgMachineRegionDrill::GetDlgParaSize() {
    return DLG_MACHINEREGIONDRILL_SIZE;
}

void CDlgMachineRegionDrill::WritePara(CFile& file) {
    // Same layout as the line drill's record, with the region's part behind the point drill's;
    // changing the order here would make stored records unreadable to ReadPara.
    CDlgMachinePointDrill::WritePara(file);
    file.Write(&m_Region, sizeof m_Region);
}

int CDlgMachineRegionDrill::ReadPara(CFile& file) {
    return ReadPointAndOwn(file, m_Para, m_nPriority, m_Region);
}

void CDlgMachineRegionDrill::LoadInitPara(CMachineDrillRegionPath* path) {
    CDlgMachinePointDrill::LoadInitPara(path);
    RegionOwnFromPath(m_Region, path);
}

void CDlgMachineRegionDrill::SetLastPara(CMachineDrillRegionPath* path) {
    CDlgMachinePointDrill::SetLastPara(path);
    RegionOwnToPath(m_Region, path);
}

void CDlgMachineRegionDrill::RunMore() {
    CPageRegionDrillStyle region;
    PutRegionPage(region, m_Region);
    // As with the line drill, m_Region changes only after OK, together with the tool values that
    // RunToolSheet took.
    if (RunToolSheet(&region))
        TakeRegionPage(region, m_Region);
}
