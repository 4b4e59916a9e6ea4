// The router drill paths: the hole pattern, the hole centres of each kind, drawing, the text output of the
// holes of the active key id, parameter blocks and archives.
//
// Hole pattern, with c half the tool's cutting width at the total depth, R the hole radius and q the depth
// parameter: a tool at least as wide as the hole (R - 0.00001 < c), or one without width, plunges at the
// centre and nothing more. Otherwise the centre comes first, then circles of radius h = q, growing by
// c - q (c > q) or c (c <= q) so that neighbouring circles overlap by q; the last circle is held at R - c,
// where the tool's edge reaches the hole's edge, and ends the pattern.
#include "machinedrillpath.h"
#include "pendingstate.h"
#include "realequal.h"
#include "storedresult.h"
#include "pathfloors.h"

#include "decimalword.h"

#include "colormanage.h"
#include "curvepoints.h"
#include "drillholes.h"
#include "routerranges.h"
#include "toolparafile.h"
#include "decimalmove.h"
#include "wholenumber.h"

#include "winport/globalmem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr double EPS = 0.00001;
constexpr int COLOR_DRILL_HOLE = 5;

// The bytes one point of a hole's pattern takes where the most of it is held at once: writing the job
// holds the pattern, the pattern as stored, each point's offsets read into their decimals and the hole's
// places; opening a drawing holds the pattern read, its copy, the points stored and today's pattern.
constexpr double PATTERN_POINT_BYTES =
    double(std::max(3 * sizeof(C3DDPoint) + sizeof(CDPoint) + 2 * sizeof(tagHELDDECIMAL),
                    2 * sizeof(C3DDPoint) + 2 * sizeof(CDPoint)));

// The memory a hole's pattern can be held in: the machine's physical memory, or the process's address
// space where that is less; 0 where neither can be learnt.
double PatternMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return double(std::min(status.ullTotalPhys, status.ullTotalVirtual));
}

CString LoadName(UINT id) {
    CString name;
    name.LoadString(id);
    return name;
}

} // namespace

// ---- Construction ----

CMachineDrillPointPath::CMachineDrillPointPath() = default;
CMachineDrillPointPath::CMachineDrillPointPath(int srcEleId, int priority)
    : CMachineBasePath(srcEleId, priority) {}
CMachineDrillPointPath::~CMachineDrillPointPath() = default;
CMachineDrillLinePath::CMachineDrillLinePath() = default;
CMachineDrillLinePath::CMachineDrillLinePath(int srcEleId, int priority)
    : CMachineDrillPointPath(srcEleId, priority) {}
CMachineDrillRegionPath::CMachineDrillRegionPath() = default;
CMachineDrillRegionPath::CMachineDrillRegionPath(int srcEleId, int priority)
    : CMachineDrillPointPath(srcEleId, priority) {}

// ---- Hole pattern and centres ----

CMachineDrillPointPath::PatternPlan CMachineDrillPointPath::PlanPattern() const {
    PatternPlan plan;
    // The half width is kept as a float and read, as the float fields are, as the decimal it stands for:
    // the circles' radii are worked out on the decimals, as the job writes them.
    tagTOOLPARA tool = m_ToolPara;
    const float halfWidth = (float)GetToolTopWidthByHeight(tool, DecimalValue(m_fTotalDepth));
    // A hole diameter of no finite number is none: the hole is the plunge at its centre.
    plan.c = DecimalValue(halfWidth), plan.R = DecimalValue(LaidFinite(m_fHoleDiameter)) / 2.0,
    plan.q = DecimalValue(m_fMachinePara1);
    const double c = plan.c, R = plan.R, q = plan.q;
    // A tool at least as wide as the hole, or one without width (which would never widen the circles),
    // plunges at the centre alone; so do fields no calculation can take (StoredRangesMissing names them).
    if (!(R - EPS >= c && c > EPS) || !std::isfinite(q))
        return plan;
    plan.step = c > q ? c - q : c;
    // Circle k lies at h = q + k step until the tool's edge reaches the hole's edge; the last is held there.
    const double span = (R - EPS - c) - q;
    plan.circles = span < 0 ? 1 : std::floor(span / plan.step) + 2;
    if (!std::isfinite(plan.circles))
        return plan;
    // Each circle lays no more points than the largest, held at R - c.
    CDPointArray largest;
    GetEllipsePoints(largest, CDPoint(0, 0), R - c, R - c, 0, MACHINE_DRILL_CIRCLE_STEP);
    plan.points = 1 + (plan.circles + 1) * double(largest.GetSize() + 1);
    return plan;
}

void CMachineDrillPointPath::GetDrillPoint() {
    const PatternPlan plan = PlanPattern();
    const double c = plan.c, R = plan.R, q = plan.q, z = DecimalValue(m_fTotalDepth);
    m_bStoredPattern = false;
    m_StoredPattern.RemoveAll();
    m_Pattern.RemoveAll();
    AddPoint3D(m_Pattern, 0, 0, z);
    if (IsExactZero(plan.circles) || !PatternHeld(plan))
        return;
    // The pattern grows once to the most points it was counted to hold, and gives back what it did not take.
    // (plan.points is within the count a drawing keeps, a signed 32-bit word, here.)
    m_Pattern.SetSize(1, WholeWithin<INT_PTR>(plan.points, WHOLE_TRUNCATE, 1));
    CDPointArray circle;
    double h = q;
    // The circles counted first bound the loop (with one to spare for the rounding of the sums of the
    // steps); the last of them is held at R - c.
    const double bound = plan.circles + 1;
    for (double k = 0; k < bound; k++) {
        if (R - EPS < c + h || k + 1 >= bound)
            h = R - c;
        AddPoint3D(m_Pattern, h, 0, z);
        circle.RemoveAll();
        GetEllipsePoints(circle, CDPoint(0, 0), h, h, 0, MACHINE_DRILL_CIRCLE_STEP);
        const INT_PTR n = circle.GetSize();
        for (INT_PTR i = 0; i < n; i++) {
            const CDPoint& p = circle[m_nMachinePara2 == 0 ? n - 1 - i : i];
            AddPoint3D(m_Pattern, p.x, p.y, z);
        }
        if (R - EPS < c + h)
            break;
        h += plan.step;
    }
    m_Pattern.FreeExtra();
}

CString CMachineDrillPointPath::StoredRangesMissing() const {
    CString why = CMachineBasePath::StoredRangesMissing();
    // The depth parameter lays the circles; a hole diameter of no finite number is laid as none.
    if (why.IsEmpty())
        why = StoredRangeMissing(DecimalValue(m_fMachinePara1), ROUTER_DEPTH_PARA_RANGE);
    if (why.IsEmpty() && std::isfinite(m_fHoleDiameter))
        why = StoredRangeMissing(DecimalValue(m_fHoleDiameter), ROUTER_HOLE_DIAMETER_RANGE);
    if (why.IsEmpty())
        why = HolePatternMissing();
    return why;
}

// A hole's pattern is held while it is worked out, saved and written: its count in the word a drawing keeps
// it in (a signed 32-bit count) and its points in the memory of the machine, each point at the bytes it
// takes where the most of it is held at once. Neither is known when the memory cannot be learnt: the count
// alone bounds it then.
bool CMachineDrillPointPath::PatternHeld(const PatternPlan& plan) {
    if (!(plan.points <= MACHINE_DRILL_PATTERN_COUNT_MOST))
        return false;
    const double memory = PatternMemory();
    return memory <= 0 || plan.points * PATTERN_POINT_BYTES <= memory;
}

CString CMachineDrillPointPath::HolePatternMissing() const {
    CString why;
    const PatternPlan plan = PlanPattern();
    if (IsExactZero(plan.circles) || PatternHeld(plan))
        return why;
    CString field;
    field.Format("its hole diameter of %g mm with a tool %g mm wide takes %.0f circles of the tool, about %.0f "
                 "points a hole",
                 DecimalValue(m_fHoleDiameter), 2 * plan.c, plan.circles, plan.points);
    const double bytes = plan.points * PATTERN_POINT_BYTES, memory = PatternMemory();
    if (!(plan.points <= MACHINE_DRILL_PATTERN_COUNT_MOST))
        why.Format("%s, more than the %.0f a drawing counts a hole's points in", (const char*)field,
                   MACHINE_DRILL_PATTERN_COUNT_MOST);
    else
        why.Format("%s, held in %s while it is worked out and written, more than the %s of memory of this "
                   "machine",
                   (const char*)field, (const char*)BytesText(bytes), (const char*)BytesText(memory));
    return why;
}

CMachineBasePath::tagJOBEXTENT CMachineDrillPointPath::JobExtent() const {
    tagJOBEXTENT extent;
    const double holes = double(m_DrillPoints.GetSize()), points = double(m_Pattern.GetSize());
    extent.points = holes * points;
    extent.polylines = holes;
    // The farthest a hole's point lies from the origin: its centre's and the pattern's farthest coordinates.
    double centre = 0, offset = 0;
    for (INT_PTR i = 0; i < m_DrillPoints.GetSize(); i++)
        centre = std::max({centre, std::fabs(m_DrillPoints[i].x), std::fabs(m_DrillPoints[i].y)});
    for (INT_PTR k = 0; k < m_Pattern.GetSize(); k++)
        offset = std::max({offset, std::fabs(m_Pattern[k].x), std::fabs(m_Pattern[k].y)});
    extent.reach = centre + offset;
    extent.field = ROUTER_HOLE_DIAMETER_RANGE.name;
    extent.value = DecimalValue(m_fHoleDiameter);
    extent.counted.Format("%.0f %s of %.0f %s", holes, ExactlyEqual(holes, 1) ? "hole" : "holes", points,
                          ExactlyEqual(points, 1) ? "point" : "points");
    return extent;
}

void CMachineDrillPointPath::ResetDrillKeys() {
    m_KeyIDArray.RemoveAll();
    for (INT_PTR i = 0; i < m_DrillPoints.GetSize(); i++)
        m_KeyIDArray.Add((WORD)MACHINE_DRILL_KEY);
}

void CMachineDrillPointPath::Calc(int srcEleId, CRingArray& rings) {
    CBasePath::Calc(srcEleId, rings);
    GetDrillPoint();
    if (rings.IsMarkPoint()) {
        m_DrillPoints.RemoveAll();
        m_DrillPoints.SetSize(0, 16);
        m_DrillPoints.Add(CDPoint(rings.GetFigure(0, 0).pt[0]));
    }
    ResetDrillKeys();
}

void CMachineDrillLinePath::Calc(int srcEleId, CRingArray& rings) {
    CBasePath::Calc(srcEleId, rings);
    GetDrillPoint();
    const auto clear = [this] {
        m_DrillPoints.RemoveAll();
        m_DrillPoints.SetSize(0, 256);
        m_KeyIDArray.RemoveAll();
        m_dHolesWanted = 0;
    };
    GuardedCalc(
        "drill spacing",
        [&] {
            // A stored spacing that lays nothing is laid at its least value; the path keeps what it stores.
            m_dHolesWanted = AppendLineDrillPoints(m_DrillPoints, rings, m_nMode,
                                                   LaidSpacing(m_fSpacing, LINE_DRILL_SPACING_FLOOR));
            ResetDrillKeys();
        },
        clear);
}

void CMachineDrillRegionPath::Calc(int srcEleId, CRingArray& rings) {
    CBasePath::Calc(srcEleId, rings);
    GetDrillPoint();
    const auto clear = [this] {
        m_DrillPoints.RemoveAll();
        m_DrillPoints.SetSize(0, 256);
        m_KeyIDArray.RemoveAll();
        m_dGridCols = m_dGridRows = 0;
    };
    // The grid is laid into the area shrunk by the hole diameter when inset.
    GuardedCalc(
        ROUTER_HOLE_DIAMETER_RANGE.name,
        [&] {
            const tagDRILLGRIDSIZE grid = AppendRegionDrillPoints(
                m_DrillPoints, rings, m_bInset, DecimalValue(LaidFinite(m_fHoleDiameter)),
                LaidSpacing(m_fSpacingX, REGION_COLUMN_SPACING_FLOOR),
                LaidSpacing(m_fSpacingY, REGION_ROW_SPACING_FLOOR), m_nGridMode);
            m_dGridCols = grid.cols, m_dGridRows = grid.rows;
            ResetDrillKeys();
        },
        clear);
}

// ---- Output and drawing ----

int CMachineDrillPointPath::OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA, tagSPEEDPARA, CDWordArray&,
                                      CWordArray&, char*, int&, CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    BeginOutput();
    // A hole's place is the decimal sum of its centre and the pattern's offset, y flipped in the job
    // rectangle, as DecimalSum({c.x, p.x}) and FlippedY(job, c.y, p.y) give it: the pattern's offsets and
    // the job's edges are read into their decimals once, each centre once a hole, and one array holds
    // every hole's points in turn.
    const INT_PTR n = m_Pattern.GetSize();
    std::vector<tagHELDDECIMAL> offsetX((size_t)n), offsetY((size_t)n);
    for (INT_PTR k = 0; k < n; k++) {
        offsetX[(size_t)k] = tagHELDDECIMAL(m_Pattern[k].x);
        offsetY[(size_t)k] = tagHELDDECIMAL(-m_Pattern[k].y);
    }
    CDecimalSum height; // FlippedY's first terms: the job's bottom less its top
    height.Add(std::fmax(job.top, job.bottom));
    height.Add(-std::fmin(job.top, job.bottom));
    C3DPointArray hole;
    hole.SetSize(n);
    C3DDPoint* const at = hole.GetData();
    for (INT_PTR k = 0; k < n; k++)
        at[k].z = m_Pattern[k].z;
    // A hole in the row (or column) of the hole before has the same y (or x) places: they are kept.
    bool placed = false;
    uint64_t lastX = 0, lastY = 0;
    for (INT_PTR i = 0; i < m_DrillPoints.GetSize() && !OutputStopped(); i++) {
        if (i >= m_KeyIDArray.GetSize() || m_KeyIDArray[i] != m_nActiveKeyID)
            continue;
        const CDPoint& c = m_DrillPoints[i];
        uint64_t bitsX, bitsY;
        std::memcpy(&bitsX, &c.x, sizeof bitsX);
        std::memcpy(&bitsY, &c.y, sizeof bitsY);
        if (!placed || bitsX != lastX) {
            CDecimalSum x;
            x.Add(c.x);
            for (INT_PTR k = 0; k < n; k++) {
                CDecimalSum px = x;
                px.Add(offsetX[(size_t)k]);
                at[k].x = px.Value();
            }
        }
        if (!placed || bitsY != lastY) {
            CDecimalSum y = height;
            y.Add(-c.y);
            for (INT_PTR k = 0; k < n; k++) {
                CDecimalSum py = y;
                py.Add(offsetY[(size_t)k]);
                at[k].y = py.Value();
            }
        }
        placed = true, lastX = bitsX, lastY = bitsY;
        OutputPolyline(file, pos, hole, 0);
    }
    return 0;
}

void CMachineDrillPointPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors,
                                  DWORD backColour, int showOrder) {
    if (m_Pattern.GetSize() == 0)
        return;
    if (dc && output) {
        CPen pen(PS_SOLID, 1, colors.GetColorSetPtr()->crColor[COLOR_DRILL_HOLE]);
        CPen* oldPen = dc->SelectObject(&pen);
        const int oldRop = dc->SetROP2(R2_COPYPEN);
        const int oldBk = dc->SetBkMode(TRANSPARENT);
        const double r = DecimalValue(LaidFinite(m_fHoleDiameter)) / 2.0;
        std::vector<CDPoint> hole((size_t)m_Pattern.GetSize());
        for (INT_PTR i = 0; i < m_DrillPoints.GetSize(); i++) {
            const CDPoint c = m_DrillPoints[i];
            for (INT_PTR k = 0; k < m_Pattern.GetSize(); k++)
                hole[k] = CDPoint(c.x + m_Pattern[k].x, c.y + m_Pattern[k].y);
            output->DrawPolyline(dc, hole.data(), (int)hole.size(), view);
            output->DrawArrowOut(dc);
            output->DrawLine(dc, view, CDPoint(c.x - r, c.y), CDPoint(c.x + r, c.y));
            output->DrawLine(dc, view, CDPoint(c.x, c.y - r), CDPoint(c.x, c.y + r));
            output->DrawEllipse(dc, view, c, r, r, 0);
        }
        dc->SelectObject(oldPen);
        dc->SetROP2(oldRop);
        dc->SetBkMode(oldBk);
    }
    CMachineBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

CDRect CMachineDrillPointPath::GetOutRange(double&, double&) {
    if (m_DrillPoints.GetSize() == 0)
        return CDRect();
    // The hole's edges on the diameter's decimal: the range gives the job rectangle y is mirrored in.
    const double r = DecimalValue(m_fHoleDiameter) / 2.0;
    CDRect box(m_DrillPoints[0].x, m_DrillPoints[0].y, m_DrillPoints[0].x, m_DrillPoints[0].y);
    for (INT_PTR i = 1; i < m_DrillPoints.GetSize(); i++) {
        const CDPoint& p = m_DrillPoints[i];
        box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
    }
    return CDRect(box.left - r, box.top - r, box.right + r, box.bottom + r);
}

CDRect CMachineDrillPointPath::GetMoveRange(float) {
    double a = 0, b = 0;
    return GetOutRange(a, b);
}

void CMachineDrillPointPath::MoveEle(double dx, double dy) {
    CMachineBasePath::MoveEle(dx, dy);
    decimalmove::Places(m_DrillPoints, dx, dy);
}

// ---- Kinds and names ----

CString CMachineDrillPointPath::MissingOutput() {
    return DrillHolesMissing(m_DrillPoints.GetSize());
}

CString CMachineDrillLinePath::MissingOutput() {
    return LineDrillMissing(m_DrillPoints.GetSize(), m_dHolesWanted);
}

CString CMachineDrillRegionPath::MissingOutput() {
    return RegionDrillMissing(m_DrillPoints.GetSize(), {m_dGridCols, m_dGridRows});
}

int CMachineDrillPointPath::GetDesignPathType() {
    return DESIGN_PATH_MACHINE_DRILL_POINT;
}
int CMachineDrillLinePath::GetDesignPathType() {
    return DESIGN_PATH_MACHINE_DRILL_LINE;
}
int CMachineDrillRegionPath::GetDesignPathType() {
    return DESIGN_PATH_MACHINE_DRILL_REGION;
}
CString CMachineDrillPointPath::GetPathName() {
    return LoadName(IDS_PATH_MACHINE_DRILL_POINT_NAME);
}
CString CMachineDrillLinePath::GetPathName() {
    return LoadName(IDS_PATH_MACHINE_DRILL_LINE_NAME);
}
CString CMachineDrillRegionPath::GetPathName() {
    return LoadName(IDS_PATH_MACHINE_DRILL_REGION_NAME);
}

// ---- Copies ----

CBasePath* CMachineDrillPointPath::CreateNew() {
    CMachineDrillPointPath* path = NewOfKind();
    tagMACHINEDRILLPARA b;
    GetParaBlock(b);
    path->SetParaBlock(b);
    return path;
}

CMachineDrillPointPath* CMachineDrillLinePath::NewOfKind() const {
    return new CMachineDrillLinePath(0, m_nPriority);
}

CMachineDrillPointPath* CMachineDrillRegionPath::NewOfKind() const {
    return new CMachineDrillRegionPath(0, m_nPriority);
}

BOOL CMachineDrillPointPath::CopyDataToDst(CBasePath* dst) {
    CMachineBasePath::CopyDataToDst(dst);
    if (auto* drill = dynamic_cast<CMachineDrillPointPath*>(dst))
        drill->CopyDataFromSrc(m_DrillPoints, m_Pattern);
    return TRUE;
}

void CMachineDrillPointPath::CopyDataFromSrc(CArray<CDPoint, CDPoint>& points, C3DPointArray& pattern) {
    m_DrillPoints.RemoveAll();
    m_DrillPoints.SetSize(0, std::max<INT_PTR>(points.GetSize(), 1));
    m_DrillPoints.Append(points);
    m_Pattern.Copy(pattern);
    m_bStoredPattern = false;
    m_StoredPattern.RemoveAll();
}

// ---- Parameter block ----

void CMachineDrillPointPath::GetParaBlock(tagMACHINEDRILLPARA& b) const {
    std::memset(&b, 0, sizeof(b));
    b.nPriority = m_nPriority;
    b.nLayer = GetLayerID();
    b.fSpeed = m_fFeedSpeed;
    b.tool = m_ToolPara;
    b.fHoleDiameter = m_fHoleDiameter;
    b.fTotalDepth = m_fTotalDepth;
    b.fDepthPara = m_fMachinePara1;
    b.bLayered = m_bLayered;
    b.fLayerDepth = m_fLayerDepth;
    b.nDirection = m_nMachinePara2;
    PutOwn(b.own);
}

void CMachineDrillPointPath::SetParaBlock(const tagMACHINEDRILLPARA& b) {
    m_nPriority = b.nPriority;
    SetLayerID(b.nLayer);
    m_fFeedSpeed = b.fSpeed;
    m_ToolPara = b.tool;
    m_fHoleDiameter = b.fHoleDiameter;
    m_fTotalDepth = b.fTotalDepth;
    m_fMachinePara1 = b.fDepthPara;
    m_bLayered = b.bLayered;
    m_fLayerDepth = b.fLayerDepth;
    m_nMachinePara2 = b.nDirection;
    GetOwn(b.own);
}

int CMachineDrillPointPath::SaveDesignToFile(CFile& file, int version) {
    tagMACHINEDRILLPARA b;
    GetParaBlock(b);
    b.nVersion = version;
    WriteParaBlock(file, &b, (UINT)(offsetof(tagMACHINEDRILLPARA, own) + OwnBlockSize()));
    return 1;
}

int CMachineDrillPointPath::ReadDesignToFile(CFile& file, int) {
    tagMACHINEDRILLPARA b;
    std::memset(&b, 0, sizeof(b));
    ReadParaBlock(file, &b, (UINT)(offsetof(tagMACHINEDRILLPARA, own) + OwnBlockSize()));
    SetParaBlock(b);
    return 1;
}

// ---- The kinds' own fields ----

void CMachineDrillLinePath::PutOwn(uint8_t* own) const {
    PutLineDrillOwn(own, m_nMode, m_fSpacing);
}

void CMachineDrillLinePath::GetOwn(const uint8_t* own) {
    GetLineDrillOwn(own, m_nMode, m_fSpacing);
}

void CMachineDrillLinePath::WriteOwn(CArchive& ar) {
    ar << (int32_t)m_nMode << m_fSpacing;
}

void CMachineDrillLinePath::ReadOwn(CArchive& ar) {
    ar >> m_nMode >> m_fSpacing;
}

void CMachineDrillRegionPath::PutOwn(uint8_t* own) const {
    PutRegionDrillOwn(own, m_fSpacingX, m_fSpacingY, m_bInset, m_nGridMode);
}

void CMachineDrillRegionPath::GetOwn(const uint8_t* own) {
    GetRegionDrillOwn(own, m_fSpacingX, m_fSpacingY, m_bInset, m_nGridMode);
}

void CMachineDrillRegionPath::WriteOwn(CArchive& ar) {
    ar << m_fSpacingX << m_fSpacingY << (int32_t)m_bInset << (int32_t)m_nGridMode;
}

void CMachineDrillRegionPath::ReadOwn(CArchive& ar) {
    ar >> m_fSpacingX >> m_fSpacingY >> m_bInset >> m_nGridMode;
}

// ---- Archive record ----

namespace {

void WriteXY(CArchive& ar, double x, double y) {
    ar << x << y;
}

// A count of points of 16 bytes each: negative or beyond the archive's end is a damaged record.
int32_t ReadPointCount(CArchive& ar) {
    int32_t n = 0;
    ar >> n;
    if (n < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    ar.CheckBytesLeft((ULONGLONG)n * 16);
    return n;
}

} // namespace

void CMachineDrillPointPath::WriteEle(CArchive& ar) {
    CMachineBasePath::WriteEle(ar);
    ar << (int32_t)m_nPriority << m_fFeedSpeed << m_fHoleDiameter;
    WriteToolBlock(ar);
    ar << (int32_t)m_DrillPoints.GetSize();
    for (INT_PTR i = 0; i < m_DrillPoints.GetSize(); i++)
        WriteXY(ar, m_DrillPoints[i].x, m_DrillPoints[i].y);
    if (m_bStoredPattern) {
        ar << (int32_t)m_StoredPattern.GetSize();
        for (INT_PTR i = 0; i < m_StoredPattern.GetSize(); i++)
            WriteXY(ar, m_StoredPattern[i].x, m_StoredPattern[i].y);
    } else {
        ar << (int32_t)m_Pattern.GetSize();
        for (INT_PTR i = 0; i < m_Pattern.GetSize(); i++)
            WriteXY(ar, m_Pattern[i].x, m_Pattern[i].y);
    }
    WriteOwn(ar);
}

void CMachineDrillPointPath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CMachineBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    ar >> m_nPriority >> m_fFeedSpeed >> m_fHoleDiameter;
    ReadToolBlock(ar);
    // Each array grows once to the count it reads (checked against the archive's bytes): grown a step at a
    // time, a hole's pattern of a quarter of a million points was copied some 250 times over.
    m_DrillPoints.RemoveAll();
    const int32_t n = ReadPointCount(ar);
    m_DrillPoints.SetSize(0, std::max<INT_PTR>(n, 1));
    for (int32_t i = 0; i < n; i++) {
        CDPoint p;
        ar >> p.x >> p.y;
        m_DrillPoints.Add(p);
    }
    m_Pattern.RemoveAll();
    const double z = DecimalValue(m_fTotalDepth);
    const int32_t m = ReadPointCount(ar);
    m_Pattern.SetSize(0, std::max<INT_PTR>(m, 1));
    for (int32_t i = 0; i < m; i++) {
        C3DDPoint p(0, 0, z);
        ar >> p.x >> p.y;
        m_Pattern.Add(p);
    }
    ReadOwn(ar);
    TakeFieldsPattern();
}

// Earlier versions worked the pattern out on the binary values of the float fields: a 1.1 mm tool's first
// circle at 0.550000011920929, so that a point of a hole on a half of a plotter unit was written a unit
// off. Where the stored pattern is the pattern the fields give today within a rounding error, point for
// point, the job cuts today's; a pattern the fields do not give (from another calculation) is cut as
// stored. Either way the drawing is saved with the points it was read with, until the path is worked out
// again.
void CMachineDrillPointPath::TakeFieldsPattern() {
    C3DPointArray stored;
    stored.Copy(m_Pattern);
    CArray<CDPoint, CDPoint> points;
    points.SetSize(0, std::max<INT_PTR>(stored.GetSize(), 1));
    for (INT_PTR i = 0; i < stored.GetSize(); i++)
        points.Add(CDPoint(stored[i].x, stored[i].y));
    GetDrillPoint();
    // A stored point of no finite number is no point a tool can reach: such a pattern is cut as today's.
    bool same = m_Pattern.GetSize() == stored.GetSize(), finite = true;
    for (INT_PTR i = 0; i < stored.GetSize(); i++) {
        finite =
            finite && std::isfinite(stored[i].x) && std::isfinite(stored[i].y) && std::isfinite(stored[i].z);
        same = same && std::fabs(m_Pattern[i].x - stored[i].x) <= MACHINE_DRILL_PATTERN_SLACK &&
               std::fabs(m_Pattern[i].y - stored[i].y) <= MACHINE_DRILL_PATTERN_SLACK;
    }
    if (!same && finite)
        m_Pattern.Copy(stored);
    m_StoredPattern.Copy(points);
    m_bStoredPattern = true;
}

// The hole centres; the pattern is the fields' or the user's already (TakeFieldsPattern). A region drill's
// grid laid in its inset area is laid from the offset library's result: within a step of its grid.
bool CMachineDrillPointPath::TakeTodaysResult(CMachineDrillPointPath& today) {
    const auto* region = dynamic_cast<const CMachineDrillRegionPath*>(&today);
    return storedresult::TakeNearPoints(m_KeyIDArray, today.m_KeyIDArray, m_DrillPoints, today.m_DrillPoints,
                                        nullptr, nullptr, region != nullptr && region->m_bInset);
}
