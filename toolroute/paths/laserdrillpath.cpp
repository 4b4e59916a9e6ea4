// The laser drill paths: hole centres from a marked point, along contours or on a grid, their drawing,
// parameter block, archive record and output.
#include "laserdrillpath.h"
#include "pendingstate.h"
#include "laserreach.h"
#include "storedresult.h"
#include "pathfloors.h"
#include "decimalword.h"

#include "colormanage.h"
#include "drillholes.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "laserjobfile.h"
#include "lasercutout.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "pathposition.h"
#include "pathtables.h"
#include "shapemerge.h"
#include "decimalmove.h"
#include "wholenumber.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

constexpr double EPS = 0.00001;
constexpr int COLOR_DRILL_HOLE = 5;

typedef CArray<C3DDPoint, C3DDPoint&> C3DPoints;
typedef CArray<tagNEWMOVELINE, tagNEWMOVELINE&> CMoves;

// The point 0.1 mm / 2 from p towards p + v; 0.1 v itself when v is too short to have a direction.
CDPoint StrokeEnd(const CDPoint& p, const CDPoint& v) {
    // len2 is twice the length of v, so dividing by it yields half a stroke. For v = (3, 4) the
    // length is 5 and len2 is 10; with a stroke of 0.1 the offset is (0.03, 0.04), which is 0.05
    // long.
    const double len2 = 2 * std::hypot(v.x, v.y);
    // Neighbouring holes that coincide give a zero vector, and this branch keeps the division
    // below from producing NaN. The test is on the doubled length, so it applies to vectors
    // shorter than EPS / 2.
    if (len2 < EPS)
        return CDPoint(p.x + LASER_DRILL_STROKE * v.x, p.y + LASER_DRILL_STROKE * v.y);
    return CDPoint(p.x + LASER_DRILL_STROKE * v.x / len2, p.y + LASER_DRILL_STROKE * v.y / len2);
}

} // namespace

// ---- Construction ----

CLaserDrillPointPath::CLaserDrillPointPath() {
    m_fLaserPara2 = 100.0f;
}

CLaserDrillPointPath::CLaserDrillPointPath(int srcEleId, int priority) : CLaserBasePath(srcEleId, priority) {
    m_fLaserPara2 = 100.0f;
}

CLaserDrillPointPath::~CLaserDrillPointPath() {
    m_DrillPoints.RemoveAll();
}

// The length is a float kept as a bit pattern in the integer m_nLaserPara4, so 1.0 is held as
// 0x3F800000. Read and write it through this pair of methods; a numeric cast would give 1065353216
// instead of 1.
float CLaserDrillPointPath::GetLengthWord() const {
    return std::bit_cast<float>(m_nLaserPara4);
}

void CLaserDrillPointPath::SetLengthWord(float mm) {
    m_nLaserPara4 = std::bit_cast<int32_t>(mm);
}

// Drawing, extents, start point and the circle cut in Output take their radius from here, so they
// agree even when the stored diameter is unusable. The stored m_fHoleDiameter is left as it is.
double CLaserDrillPointPath::HoleRadius() const {
    // Halving the double nearest the decimal gives the double nearest the half. A diameter that lays nothing
    // (no number, an infinity, about 0) is laid at the least one, so that every hole is cut.
    return DecimalValue(LaidHoleDiameter(m_fHoleDiameter)) / 2;
}

// ---- Calculation ----

void CLaserDrillPointPath::Calc(int srcEleId, CRingArray& rings) {
    CBasePath::Calc(srcEleId, rings);
    // Rings that are not a mark point return before the list is cleared, so holes from an earlier
    // calculation stay. The line and region versions clear first and behave differently here.
    if (!rings.IsMarkPoint())
        return;
    m_DrillPoints.RemoveAll();
    // The second argument is the growth step of the array, not a size: the list starts empty and
    // grows 16 entries at a time.
    m_DrillPoints.SetSize(0, 16);
    m_DrillPoints.Add(CDPoint(rings.GetFigure(0, 0).pt[0]));
}

void CLaserDrillLinePath::Calc(int srcEleId, CRingArray& rings) {
    m_DrillPoints.RemoveAll();
    m_DrillPoints.SetSize(0, 256);
    // The returned number is kept so that MissingOutput can set it against the number of holes
    // actually laid.
    CBasePath::Calc(srcEleId, rings);
    // A stored spacing that lays nothing is laid at its least value; the path keeps what it stores.
    m_dHolesWanted = AppendLineDrillPoints(m_DrillPoints, rings, m_nMode,
                                           LaidSpacing(m_fSpacing, LINE_DRILL_SPACING_FLOOR));
}

void CLaserDrillRegionPath::Calc(int srcEleId, CRingArray& rings) {
    m_DrillPoints.RemoveAll();
    m_DrillPoints.SetSize(0, 256);
    CBasePath::Calc(srcEleId, rings);
    // Zeroed first, because both the early return and an exception below skip the assignment, and
    // MissingOutput must not be given the grid size of an earlier calculation.
    m_dGridCols = m_dGridRows = 0;
    // A hole or spacing past the reach lays no grid (the inset's offset cannot hold it): MissingOutput
    // names the field. The offset's own refusal of a coordinate leaves no hole either, named as such.
    if (!LengthsPastReach().IsEmpty())
        return;
    try {
        const tagDRILLGRIDSIZE grid = AppendRegionDrillPoints(
            m_DrillPoints, rings, m_bInset, DecimalValue(LaidHoleDiameter(m_fHoleDiameter)),
            LaidSpacing(m_fSpacingX, REGION_COLUMN_SPACING_FLOOR),
            LaidSpacing(m_fSpacingY, REGION_ROW_SPACING_FLOOR), m_nGridMode);
        m_dGridCols = grid.cols, m_dGridRows = grid.rows;
    } catch (const std::exception&) {
        // Holes appended before the exception are dropped, so a failed grid counts as no holes
        // rather than as a partial pattern.
        m_DrillPoints.RemoveAll();
    }
}

// ---- Drawing and ranges ----

void CLaserDrillPointPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors,
                                DWORD backColour, int showOrder) {
    // Without a device context or output the holes are skipped, but the base class is still called
    // below.
    if (dc && output) {
        CPen pen(PS_SOLID, 1, colors.GetColorSetPtr()->crColor[COLOR_DRILL_HOLE]);
        CPen* oldPen = dc->SelectObject(&pen);
        const int oldRop = dc->SetROP2(R2_COPYPEN);
        const int oldBk = dc->SetBkMode(TRANSPARENT);
        const double r = HoleRadius();
        for (INT_PTR i = 0; i < m_DrillPoints.GetSize(); ++i)
            output->DrawEllipse(dc, view, m_DrillPoints[i], r, r, 0);
        // The old pen goes back before the local CPen is destroyed, since a GDI pen must not be
        // deleted while it is selected into a device context. The drawing mode and background mode
        // are restored for whatever draws next.
        dc->SelectObject(oldPen);
        dc->SetROP2(oldRop);
        dc->SetBkMode(oldBk);
    }
    CBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

// Bounds the hole centres first and then widens the box by one radius on each side. Centres (0, 0)
// and (10, 5) with radius 1 give left -1, top -1, right 11, bottom 6. Neither reference argument
// is written, and without holes a default rectangle comes back.
CDRect CLaserDrillPointPath::GetOutRange(double&, double&) {
    if (m_DrillPoints.GetSize() == 0)
        return CDRect();
    const double r = HoleRadius();
    CDRect box(m_DrillPoints[0].x, m_DrillPoints[0].y, m_DrillPoints[0].x, m_DrillPoints[0].y);
    for (INT_PTR i = 1; i < m_DrillPoints.GetSize(); ++i) {
        const CDPoint& p = m_DrillPoints[i];
        box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
    }
    return CDRect(box.left - r, box.top - r, box.right + r, box.bottom + r);
}

CDRect CLaserDrillPointPath::GetMoveRange(float) {
    double a = 0, b = 0;
    return GetOutRange(a, b);
}

// ---- Simple slots ----

int CLaserDrillPointPath::OutputFile(CFile&, int) {
    return 0;
}

int CLaserDrillPointPath::IsSweepPath() {
    return 0;
}

// Returns the text for the first length found past the reach, or an empty string when there is
// none. The hole diameter is tested first, then the spacing of the concrete kind, with columns
// before rows. The region's Calc uses the same test to decide whether to lay a grid, so the
// reported reason and the missing grid stay in step.
CString CLaserDrillPointPath::LengthsPastReach() const {
    const CString hole = LengthPastReach("hole diameter", m_fHoleDiameter);
    if (!hole.IsEmpty())
        return hole;
    // The spacing of a line path counts only in mode 0; in other modes a spacing past the reach is
    // not reported.
    if (const auto* line = dynamic_cast<const CLaserDrillLinePath*>(this); line && line->m_nMode == 0)
        return LengthPastReach("drill spacing", line->m_fSpacing);
    if (const auto* region = dynamic_cast<const CLaserDrillRegionPath*>(this)) {
        const CString columns = LengthPastReach("column spacing", region->m_fSpacingX);
        return columns.IsEmpty() ? LengthPastReach("row spacing", region->m_fSpacingY) : columns;
    }
    return CString();
}

// A length past the reach is reported ahead of the hole count, because it names the cause where
// the count shows only the effect. The line and region versions keep the same order.
CString CLaserDrillPointPath::MissingOutput() {
    const CString past = LengthsPastReach();
    return past.IsEmpty() ? DrillHolesMissing(m_DrillPoints.GetSize()) : past;
}

CString CLaserDrillLinePath::MissingOutput() {
    const CString past = LengthsPastReach();
    return past.IsEmpty() ? LineDrillMissing(m_DrillPoints.GetSize(), m_dHolesWanted) : past;
}

CString CLaserDrillRegionPath::MissingOutput() {
    const CString past = LengthsPastReach();
    return past.IsEmpty() ? RegionDrillMissing(m_DrillPoints.GetSize(), {m_dGridCols, m_dGridRows}) : past;
}

int CLaserDrillPointPath::GetDesignPathType() {
    return DESIGN_PATH_LASER_DRILL_POINT;
}

int CLaserDrillLinePath::GetDesignPathType() {
    return DESIGN_PATH_LASER_DRILL_LINE;
}

int CLaserDrillRegionPath::GetDesignPathType() {
    return DESIGN_PATH_LASER_DRILL_REGION;
}

namespace {
CString LoadName(UINT id) {
    CString name;
    name.LoadString(id);
    return name;
}
} // namespace

CString CLaserDrillPointPath::GetPathName() {
    return LoadName(IDS_PATH_LASER_DRILL_POINT_NAME);
}

CString CLaserDrillLinePath::GetPathName() {
    return LoadName(IDS_PATH_LASER_DRILL_LINE_NAME);
}

CString CLaserDrillRegionPath::GetPathName() {
    return LoadName(IDS_PATH_LASER_DRILL_REGION_NAME);
}

CString CLaserDrillPointPath::GetInitParaFileName() {
    return CString("laserpointinitpath.cfg");
}

CString CLaserDrillLinePath::GetInitParaFileName() {
    return CString("laserlineinitpath.cfg");
}

CString CLaserDrillRegionPath::GetInitParaFileName() {
    return CString("laserregioninitpath.cfg");
}

C3DDPoint CLaserDrillPointPath::GetStartPoint(CDRect& job, tagNETDEVICEPARA&) {
    if (m_DrillPoints.GetSize() == 0)
        return C3DDPoint(0, 0, 0);
    // The rim on the hole's right, the centre's x and the radius each on its own decimal: a rim on a half
    // pulse stays on it.
    return C3DDPoint(DecimalSum({m_DrillPoints[0].x, HoleRadius()}), FlippedY(job, m_DrillPoints[0].y), 0);
}

// The device parameters play no part in the start point, so an empty network block is passed just
// to reach the other overload.
C3DDPoint CLaserDrillPointPath::GetStartPoint(CDRect& job, tagDEVICEPARA&) {
    tagNETDEVICEPARA unused{};
    return GetStartPoint(job, unused);
}

void CLaserDrillPointPath::MoveEle(double dx, double dy) {
    CLaserBasePath::MoveEle(dx, dy);
    // The holes are stored results and are shifted along with the base data, so a move needs no
    // new calculation.
    decimalmove::Places(m_DrillPoints, dx, dy);
}

// ---- Copies ----

void CLaserDrillPointPath::CopyParametersTo(CLaserDrillPointPath& dst) const {
    dst.SetLayerID(GetLayerID());
    dst.m_nMaxPower = m_nMaxPower;
    dst.m_fSpeed = m_fSpeed;
    dst.m_PowerCurve = m_PowerCurve;
    dst.m_nLaserPara1 = m_nLaserPara1;
    dst.m_fLaserPara2 = m_fLaserPara2;
    dst.m_nLaserPara3 = m_nLaserPara3;
    dst.m_fHoleDiameter = m_fHoleDiameter;
    dst.m_nModeGroup = m_nModeGroup;
    dst.m_ModeInfo = m_ModeInfo;
    dst.m_nLaserPara4 = m_nLaserPara4;
    dst.m_nOnTheFly = m_nOnTheFly;
    dst.m_fBurstTime = m_fBurstTime;
    // PutOwn and GetOwn are virtual in effect here, so this one function serves each kind without
    // knowing its fields. The buffer must be at least as large as the largest block a kind writes.
    uint8_t own[16] = {};
    PutOwn(own);
    dst.GetOwn(own);
}

CBasePath* CLaserDrillPointPath::CreateNew() {
    CLaserDrillPointPath* path = NewOfKind();
    CopyParametersTo(*path);
    return path;
}

// The new path gets source element 0 and this path's priority, which CopyParametersTo does not
// set.
CLaserDrillPointPath* CLaserDrillLinePath::NewOfKind() const {
    return new CLaserDrillLinePath(0, m_nPriority);
}

CLaserDrillPointPath* CLaserDrillRegionPath::NewOfKind() const {
    return new CLaserDrillRegionPath(0, m_nPriority);
}

// Holes are handed over only if the destination is a drill path too; otherwise just the base data
// is copied. The result is TRUE in both cases.
BOOL CLaserDrillPointPath::CopyDataToDst(CBasePath* dst) {
    CLaserBasePath::CopyDataToDst(dst);
    if (auto* drill = dynamic_cast<CLaserDrillPointPath*>(dst))
        drill->CopyDataFromSrc(m_DrillPoints);
    return TRUE;
}

void CLaserDrillPointPath::CopyDataFromSrc(CArray<CDPoint, CDPoint>& points) {
    // Appends rather than replaces, so a destination that already has holes keeps them in front of
    // the new ones.
    m_DrillPoints.Append(points);
}

// ---- The kinds' own fields ----

CLaserDrillLinePath::CLaserDrillLinePath() = default;
CLaserDrillLinePath::CLaserDrillLinePath(int srcEleId, int priority)
    : CLaserDrillPointPath(srcEleId, priority) {}
CLaserDrillRegionPath::CLaserDrillRegionPath() = default;
CLaserDrillRegionPath::CLaserDrillRegionPath(int srcEleId, int priority)
    : CLaserDrillPointPath(srcEleId, priority) {}

void CLaserDrillLinePath::PutOwn(uint8_t* own) const {
    PutLineDrillOwn(own, m_nMode, m_fSpacing);
}

void CLaserDrillLinePath::GetOwn(const uint8_t* own) {
    GetLineDrillOwn(own, m_nMode, m_fSpacing);
}

// The order and widths must match ReadOwn, since the archive stores no field names. The cast fixes
// the mode at 32 bits in the record.
void CLaserDrillLinePath::WriteOwn(CArchive& ar) {
    ar << (int32_t)m_nMode << m_fSpacing;
}

void CLaserDrillLinePath::ReadOwn(CArchive& ar) {
    ar >> m_nMode >> m_fSpacing;
}

void CLaserDrillRegionPath::PutOwn(uint8_t* own) const {
    PutRegionDrillOwn(own, m_fSpacingX, m_fSpacingY, m_bInset, m_nGridMode);
}

void CLaserDrillRegionPath::GetOwn(const uint8_t* own) {
    GetRegionDrillOwn(own, m_fSpacingX, m_fSpacingY, m_bInset, m_nGridMode);
}

void CLaserDrillRegionPath::WriteOwn(CArchive& ar) {
    ar << m_fSpacingX << m_fSpacingY << (int32_t)m_bInset << (int32_t)m_nGridMode;
}

void CLaserDrillRegionPath::ReadOwn(CArchive& ar) {
    ar >> m_fSpacingX >> m_fSpacingY >> m_bInset >> m_nGridMode;
}

// ---- Parameter block ----

int CLaserDrillPointPath::SaveDesignToFile(CFile& file, int) {
    tagLASERDRILLPARA b;
    // Clearing the whole block gives padding and unused bytes a fixed value, so equal settings
    // produce equal bytes.
    std::memset(&b, 0, sizeof(b));
    b.nVersion = LASER_DRILL_PARA_VERSION;
    b.nPriority = m_nPriority;
    b.nLayer = GetLayerID();
    b.nMaxPower = m_nMaxPower;
    b.fSpeed = m_fSpeed;
    b.curve = m_PowerCurve;
    b.nModeKind = m_nLaserPara1;
    // The integer member is written by its bits into a float field, and ReadDesignToFile turns it
    // back the same way. A numeric conversion on either side would change the value.
    b.fLaserPara3 = std::bit_cast<float>(m_nLaserPara3);
    b.fLaserPara2 = m_fLaserPara2;
    b.fHoleDiameter = m_fHoleDiameter;
    b.nModeGroup = m_nModeGroup;
    b.mode = m_ModeInfo;
    b.fLengthWord = GetLengthWord();
    b.nOnTheFly = m_nOnTheFly;
    b.fBurstTime = m_fBurstTime;
    PutOwn(b.own);
    // Just the used part of the own block is written, so the length of the block depends on the
    // kind. The reader relies on the same OwnBlockSize.
    file.Write(&b, (UINT)(offsetof(tagLASERDRILLPARA, own) + OwnBlockSize()));
    return 1;
}

// Reads the block piece by piece, because older versions lack fields in the middle. Each piece
// goes to its place in the current layout, and absent fields keep the zero from memset. Version
// 102, for example, supplies the mode group and the shorter mode block, then goes straight to the
// own block. The members are assigned after the last read, so a truncated file throws and leaves
// the path unchanged.
int CLaserDrillPointPath::ReadDesignToFile(CFile& file, int) {
    tagLASERDRILLPARA b;
    std::memset(&b, 0, sizeof(b));
    BYTE* base = reinterpret_cast<BYTE*>(&b);
    auto read = [&](size_t offset, size_t bytes) {
        if (file.Read(base + offset, (UINT)bytes) != bytes)
            AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
    };
    // The part common to all accepted versions comes first and contains nVersion, which decides
    // the reads that follow.
    read(0, offsetof(tagLASERDRILLPARA, nModeGroup));
    const int version = b.nVersion;
    if (version >= 101)
        read(offsetof(tagLASERDRILLPARA, nModeGroup), 4);
    // Versions 102 to 104 fill just the first LASERMODEINFO_OLD_SIZE bytes of the mode; the rest
    // stays zero.
    if (version >= 105)
        read(offsetof(tagLASERDRILLPARA, mode), sizeof(tagLASERMODEINFO));
    else if (version >= 102)
        read(offsetof(tagLASERDRILLPARA, mode), LASERMODEINFO_OLD_SIZE);
    if (version >= 103)
        read(offsetof(tagLASERDRILLPARA, fLengthWord), 4);
    // The 8 bytes cover nOnTheFly and fBurstTime in one read, so these two must stay adjacent in
    // the structure. Older versions get the default burst time instead of zero.
    if (version >= 104)
        read(offsetof(tagLASERDRILLPARA, nOnTheFly), 8);
    else
        b.fBurstTime = LASER_DRILL_BURST_DEFAULT;
    read(offsetof(tagLASERDRILLPARA, own), OwnBlockSize());

    m_nPriority = b.nPriority;
    SetLayerID(b.nLayer);
    m_nMaxPower = b.nMaxPower;
    m_fSpeed = b.fSpeed;
    m_PowerCurve = b.curve;
    m_nLaserPara1 = b.nModeKind;
    m_nLaserPara3 = std::bit_cast<int32_t>(b.fLaserPara3);
    m_fLaserPara2 = b.fLaserPara2;
    m_fHoleDiameter = b.fHoleDiameter;
    m_nModeGroup = b.nModeGroup;
    m_ModeInfo = b.mode;
    SetLengthWord(b.fLengthWord);
    m_nOnTheFly = b.nOnTheFly;
    m_fBurstTime = b.fBurstTime;
    GetOwn(b.own);
    return 1;
}

// ---- Archive record ----

void CLaserDrillPointPath::WriteEle(CArchive& ar) {
    CLaserBasePath::WriteEle(ar);
    ar << (int32_t)m_nPriority << (int32_t)m_nMaxPower << m_fSpeed;
    ar.Write(&m_PowerCurve, sizeof(m_PowerCurve));
    ar << (int32_t)m_nLaserPara1 << std::bit_cast<float>(m_nLaserPara3) << m_fLaserPara2 << m_fHoleDiameter;
    ar << (int32_t)m_DrillPoints.GetSize();
    for (INT_PTR i = 0; i < m_DrillPoints.GetSize(); ++i)
        ar << m_DrillPoints[i].x << m_DrillPoints[i].y;
    ar << (int32_t)m_nModeGroup << GetLengthWord() << (int32_t)m_nOnTheFly << m_fBurstTime;
    WriteOwn(ar);
}

void CLaserDrillPointPath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CLaserBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    ar >> m_nPriority >> m_nMaxPower >> m_fSpeed;
    // CArchive::Read reports a short read through its return value, whereas the >> operators throw
    // at the end of the data, so the check is needed here.
    if (ar.Read(&m_PowerCurve, sizeof(m_PowerCurve)) != sizeof(m_PowerCurve))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    float third = 0;
    ar >> m_nLaserPara1 >> third >> m_fLaserPara2 >> m_fHoleDiameter;
    m_nLaserPara3 = std::bit_cast<int32_t>(third);
    int32_t n = 0;
    ar >> n;
    if (n < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    m_DrillPoints.RemoveAll();
    // The array grows in steps of 1024 instead of being sized from n. A damaged, overly large
    // count then runs into the end of the archive rather than first asking for a huge allocation.
    m_DrillPoints.SetSize(0, 1024);
    for (int32_t i = 0; i < n; ++i) {
        CDPoint p;
        ar >> p.x >> p.y;
        m_DrillPoints.Add(p);
    }
    if (docVersion >= LASER_DRILL_DOC_MODE) {
        ar >> m_nModeGroup;
        // Fills the mode settings from the group number just read. Without a manager m_ModeInfo
        // stays as it was.
        if (manager)
            manager->GetLaserModeInfo(m_ModeInfo, m_nModeGroup);
    }
    if (docVersion >= LASER_DRILL_DOC_LENGTH) {
        float length = 0;
        ar >> length;
        SetLengthWord(length);
    } else {
        // Documents without this field get a length of 0, so no earlier value survives the read.
        // The mode group and the on-the-fly fields, in contrast, keep what the path already held
        // when the document is too old to contain them.
        SetLengthWord(0);
    }
    if (docVersion >= LASER_DRILL_DOC_FLY)
        ar >> m_nOnTheFly >> m_fBurstTime;
    ReadOwn(ar);
}

// ---- Output ----

void CLaserDrillPointPath::WriteRecords(CFile& file, char* check, CMoves& records) {
    WriteFoldedRecords(file, check, records);
}

// Writes one drill job in a fixed order: header record, power table, the moves for the holes,
// closing record. The USB and network variants differ in args.form, which sets the cutting speed
// and plans the moves. A path without holes returns before anything is written; the result is 0
// either way.
template <typename Args> int CLaserDrillPointPath::Output(Args& args) {
    // Named references rather than a structured binding: the lambdas below capture them.
    CFile& file = args.file;
    C3DDPoint& pos = args.pos;
    auto& form = args.form;
    CDWordArray& periods = args.periods;
    CWordArray& counts = args.counts;
    char*& check = args.check;
    int& maxSpeedIndex = args.maxSpeedIndex;
    CDRect& job = args.job;
    const INT_PTR n = m_DrillPoints.GetSize();
    if (n == 0)
        return 0;
    m_dWorkDist = 0;
    BYTE table[POWER_TABLE_SIZE];
    BuildPowerTable(table, m_ModeInfo);
    // The header's kind word is the mode's kind. The path's own fields stay as they are (the constant-power
    // flag, a power past 100 %, which GetMaxPowerOut limits): a job leaves the drawing's bytes as they were.
    const int modeKind = m_ModeInfo.byKind == 1 ? 1 : 0;

    // Scales percent to 0..255 with integer division: 50 gives 127 and 100 gives 255. A value of
    // 120 would give 306 and is capped.
    int beam = m_ModeInfo.byPower * 255 / 100;
    if (beam > 255)
        beam = 255;
    // The length in tenths, within the word (the job refuses a length past it before it writes,
    // WordsPastRange).
    const uint16_t words[8] = {
        0x8007,
        (uint16_t)beam,
        16,
        (uint16_t)(0 | (LASER_DRILL_HEADER_BYTE7 << 8)),
        WholeWithin<uint16_t>(DecimalWord(GetLengthWord(), 1, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0),
        (uint16_t)m_nModeGroup,
        (uint16_t)(PowerCurveEnd(m_ModeInfo) * 10),
        (uint16_t)modeKind};
    tagNEWMOVELINE header;
    // Eight 16-bit words make 16 bytes, and the power table below is cut into pieces of 16 as
    // well, so tagNEWMOVELINE has to stay 16 bytes long.
    std::memcpy(&header, words, sizeof(header));
    CMoves records;
    records.Add(header);
    for (int r = 0; r < POWER_TABLE_SIZE / 16; ++r) {
        tagNEWMOVELINE rec;
        std::memcpy(&rec, table + 16 * r, 16);
        records.Add(rec);
    }
    WriteRecords(file, check, records);

    // A burst time of 0 or less would give no speed at all.
    const float burst = m_fBurstTime > 0 ? m_fBurstTime : LASER_DRILL_BURST_DEFAULT;
    // On the fly, the speed follows from the burst time and m_fSpeed is not used. A burst of 2
    // gives 100 / 2 = 50, and at 50 mm/s a stroke of 0.1 mm lasts 2 ms. It is set before the first
    // call of plan, since the form plans the moves.
    form.SetCutSpeed(m_nOnTheFly ? 100.0 / DecimalValue(burst) : DecimalValue(m_fSpeed));

    auto dev = [&job](const CDPoint& p) { return C3DDPoint(p.x, FlippedY(job, p.y), 0); };
    CMoves moves;
    // Starting from the header gives the closing record defined contents even if no hole is cut.
    tagNEWMOVELINE last = header;
    // Plans one polyline and writes it. For a hole the final move is remembered before
    // CorrectCutVectors runs, so the closing record is built from the uncorrected move.
    auto plan = [&](C3DPoints& pts, CWordArray& codes, bool hole) {
        form.Plan(moves, pts, codes, periods, counts, hole ? 0 : 1);
        if (hole && moves.GetSize() > 0) {
            last = moves[moves.GetSize() - 1];
            CorrectCutVectors(moves, 1.0f, 1.0f); // raw pulse counts
        }
        WriteFoldedMoveLines(file, check, moves, maxSpeedIndex);
    };

    // On the fly, the holes form one continuous cut in which each hole is a short stroke along the
    // line of holes, entered with code 1 and left with code 2. Holes at x = 0, 10 and 20 give
    // strokes from -0.05 to 0.05, 9.95 to 10.05 and 19.95 to 20.05. The only travel leads to the
    // first entry.
    if (m_nOnTheFly) {
        C3DPoints travel, cut;
        CWordArray travelCodes, cutCodes;
        travel.Add(pos), travelCodes.Add(0);
        C3DDPoint exit;
        for (INT_PTR i = 0; i < n; ++i) {
            // The first hole has no predecessor and the last no successor, so each borrows the
            // direction to its one neighbour, reversed where needed. At a corner the entry follows
            // the incoming side and the exit the outgoing side.
            const CDPoint& p = m_DrillPoints[i];
            // A single point strokes along +x.
            CDPoint back = n == 1   ? CDPoint(-1, 0)
                           : i == 0 ? m_DrillPoints[0] - m_DrillPoints[1]
                                    : m_DrillPoints[i - 1] - p;
            CDPoint ahead = n == 1      ? CDPoint(1, 0)
                            : i + 1 < n ? m_DrillPoints[i + 1] - p
                                        : p - m_DrillPoints[i - 1];
            C3DDPoint entry = dev(StrokeEnd(p, back));
            if (i == 0)
                travel.Add(entry), travelCodes.Add(0);
            cut.Add(entry), cutCodes.Add(1);
            exit = dev(StrokeEnd(p, ahead));
            cut.Add(exit), cutCodes.Add(2);
            // Counts the nominal stroke for each hole; the stretches between holes are not
            // included.
            m_dWorkDist += LASER_DRILL_STROKE;
        }
        plan(travel, travelCodes, false);
        plan(cut, cutCodes, true);
        pos = exit;
    } else {
        CFigureArray chain;
        tagFIGURE circle;
        circle.type = FIG_ELLIPSE;
        const double r = HoleRadius();
        // Start and end point are both (r, 0) around a centre at the origin. The circle is turned
        // into an outline once, and that outline is then shifted to each hole.
        circle.pt[0] = CDPoint(r, 0);
        circle.pt[1] = CDPoint(0, 0);
        circle.pt[2] = CDPoint(0, 0);
        circle.pt[3] = CDPoint(r, 0);
        circle.flag = 1;
        chain.Add(circle);
        CDPointArray outline;
        GetLinePointArray(outline, chain, 0.01, 0);
        // A segment region without height means no restriction, and all holes are cut.
        const bool banded = m_SegmentRegion.Height() > EPS;
        // The test on the outline protects outline[0] and the access to the last cut point below,
        // which would fail on an empty array.
        for (INT_PTR i = 0; i < n && outline.GetSize() > 0; ++i) {
            const CDPoint& p = m_DrillPoints[i];
            // The centre alone decides, so a hole on the edge of the region is cut whole or not at
            // all.
            if (banded && !m_SegmentRegion.PtInRect(p))
                continue;
            C3DPoints travel, cut;
            CWordArray travelCodes, cutCodes;
            // Each hole is planned as its own travel and cut. The travel starts at pos, where the
            // previous hole ended, and stops on the first outline point, which is also the first
            // point of the cut.
            travel.Add(pos), travelCodes.Add(0);
            C3DDPoint start = dev(p + outline[0]);
            travel.Add(start), travelCodes.Add(0);
            for (INT_PTR j = 0; j < outline.GetSize(); ++j) {
                C3DDPoint q = dev(p + outline[j]);
                cut.Add(q), cutCodes.Add(1);
            }
            m_dWorkDist += PolylineLength(cut);
            plan(travel, travelCodes, false);
            plan(cut, cutCodes, true);
            // Carries the end of this cut to the next hole. Skipped holes leave pos alone, so the
            // next travel starts from the last hole really cut.
            pos = cut[cut.GetSize() - 1];
        }
    }

    // The closing record is the last hole move with nX replaced by 0x8008, the counterpart of the
    // 0x8007 that opens the header.
    last.nX = 0x8008;
    // Emptied first so that the header and the power table are not written a second time.
    records.RemoveAll();
    records.Add(last);
    WriteRecords(file, check, records);
    return 0;
}

int CLaserDrillPointPath::OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                                    CDWordArray& periods, CWordArray& counts, char* check, int& maxSpeedIndex,
                                    CDRect& job) {
    // This has to come before Output, which reads m_DrillPoints straight away.
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    LaserOutArgs<UsbLaserForm> args{file,          pos, UsbLaserForm{device, speed}, periods, counts, check,
                                    maxSpeedIndex, job};
    return Output(args);
}

int CLaserDrillPointPath::NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device,
                                    tagNETSPEEDPARA speed, CDWordArray& periods, CWordArray& counts,
                                    char* check, int& maxSpeedIndex, CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    LaserOutArgs<NetLaserForm> args{file,          pos, NetLaserForm{device, speed}, periods, counts, check,
                                    maxSpeedIndex, job};
    return Output(args);
}

// A region drill's grid laid in its inset area is laid from the offset library's result: within a step of
// its grid.
bool CLaserDrillPointPath::TakeTodaysResult(CLaserDrillPointPath& today) {
    // The kind and its inset flag are taken from the freshly calculated path, not from this one.
    // For point and line drills, and for a region without inset, the last argument is false.
    const auto* region = dynamic_cast<const CLaserDrillRegionPath*>(&today);
    return storedresult::TakeNearPoints(m_KeyIDArray, today.m_KeyIDArray, m_DrillPoints, today.m_DrillPoints,
                                        nullptr, nullptr, region != nullptr && region->m_bInset);
}
