// CMachineSweepPath: the shrunk areas and hatch runs of every region, the swept band, drawing, the text
// output of the active region, the parameter block and the archive.
#include "machinesweeppath.h"
#include "pendingstate.h"
#include "storedresult.h"
#include "pathfloors.h"
#include "routerranges.h"

#include "colormanage.h"
#include "decimalword.h"
#include "graveringarray.h"
#include "shapemerge.h"
#include "decimalmove.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int COLOR_SWEEP_RUN = 6;

} // namespace

CMachineSweepPath::CMachineSweepPath() {
    m_Points.SetSize(0, MACHINE_SWEEP_POINT_GROW);
    m_Counts.SetSize(0, MACHINE_SWEEP_COUNT_GROW);
}

CMachineSweepPath::CMachineSweepPath(int srcEleId, int priority) : CMachineBasePath(srcEleId, priority) {
    m_Points.SetSize(0, MACHINE_SWEEP_POINT_GROW);
    m_Counts.SetSize(0, MACHINE_SWEEP_COUNT_GROW);
}

CMachineSweepPath::~CMachineSweepPath() = default;

// ---- Calculation ----

void CMachineSweepPath::Calc(int srcEleId, CRingArray& rings) {
    CBasePath::Calc(srcEleId, rings);
    const auto clear = [this] {
        m_KeyIDArray.RemoveAll();
        m_Points.RemoveAll();
        m_Points.SetSize(0, MACHINE_SWEEP_POINT_GROW);
        m_Counts.RemoveAll();
        m_Counts.SetSize(0, MACHINE_SWEEP_COUNT_GROW);
        m_SweptAreas.RemoveAll();
    };
    // The area is shrunk by the tool's cutting width and the depth parameter.
    GuardedCalc(
        "tool width and depth parameter",
        [&] {
            CRingArray work;
            work.Add(rings);
            ForEachRegion(work, [this](CRingArray& group, int r, int outer) { CalcBlock(group, r, outer); });
        },
        clear);
}

CString CMachineSweepPath::StoredRangesMissing() const {
    CString why = CMachineBasePath::StoredRangesMissing();
    if (why.IsEmpty())
        why = StoredRangeMissing(DecimalValue(m_fMachinePara1), ROUTER_DEPTH_PARA_RANGE);
    return why;
}

void CMachineSweepPath::CalcBlock(CRingArray& group, int region, int) {
    const double c = GetCutHalfWidth();
    // The shrink is kept as a float of the width and the depth parameter's decimal, and handed on as the
    // decimal that float stands for.
    const float shrink = 2 * (float)(c + DecimalValue(m_fMachinePara1));
    CRingArray area;
    GetBorderData(nullptr, area, group, DecimalValue(shrink), 0, 1);
    m_SweptAreas.Add(area);
    if (area.GetRingNumbers() == 0)
        return;
    CGraveRingArray hatch;
    hatch.SetGraveStyle(0);
    // An angle that is no finite number sweeps along x.
    hatch.SetGraveAngle(DecimalValue(LaidFinite(m_fSweepAngle)));
    hatch.Add(area);
    CDPointArray points;
    CWordArray counts;
    // The spacing sets how many runs the area holds (a stored spacing that lays nothing is laid at its
    // least value; the path keeps what it stores); the depth is every point's z.
    const double space = DecimalValue(LaidSpacing(m_fLineSpace, SWEEP_LINE_SPACING_FLOOR));
    const double z = DecimalValue(m_fTotalDepth);
    hatch.GetContinueDrawLines(points, counts, space, space, 0, 2, MACHINE_SWEEP_LINK_LENGTH);
    for (INT_PTR i = 0; i < points.GetSize(); i++)
        AddPoint3D(m_Points, points[i].x, points[i].y, z);
    for (INT_PTR k = 0; k < counts.GetSize(); k++) {
        m_Counts.Add(counts[k]);
        m_KeyIDArray.Add((WORD)region);
    }
}

void CMachineSweepPath::GetResultRegion(CRingArray& rings) {
    // A path whose fields no calculation can take has no band (and no runs).
    if (!StoredRangesMissing().IsEmpty())
        return;
    const double c = GetCutHalfWidth();
    CRingArray framed;
    framed.Add(m_SweptAreas);
    framed.Add(FrameAround(m_SweptAreas, MACHINE_FRAME_MARGIN * c), nullptr);
    GetBorderData(nullptr, rings, framed, 2 * c, 1, 1);
}

// ---- Output and drawing ----

int CMachineSweepPath::OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA, tagSPEEDPARA, CDWordArray&,
                                 CWordArray&, char*, int&, CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    OutputKeyRuns(file, pos, m_Points, m_Counts, job, 1);
    return 0;
}

void CMachineSweepPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors,
                             DWORD backColour, int showOrder) {
    DrawLine(dc, output, view, colors, backColour);
    CMachineBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

void CMachineSweepPath::DrawLine(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD) {
    DrawRuns(dc, output, view, colors.GetColorSetPtr()->crColor[COLOR_SWEEP_RUN], m_Points, m_Counts, 0);
}

CDRect CMachineSweepPath::GetOutRange(double& zMin, double& zMax) {
    return PointBounds(m_Points, zMin, zMax);
}

CDRect CMachineSweepPath::GetMoveRange(float) {
    double zMin = 0, zMax = 0;
    return PointBounds(m_Points, zMin, zMax);
}

CMachineBasePath::tagJOBEXTENT CMachineSweepPath::JobExtent() const {
    tagJOBEXTENT extent;
    extent.points = double(m_Points.GetSize());
    extent.field = SWEEP_LINE_SPACING_FLOOR.name;
    extent.value = DecimalValue(m_fLineSpace);
    extent.counted.Format("%.0f points of its lines", extent.points);
    return extent;
}

CString CMachineSweepPath::MissingOutput() {
    return m_Points.GetSize() > 0 ? CString() : CString("no sweep line lies inside its area");
}

int CMachineSweepPath::GetDesignPathType() {
    return DESIGN_PATH_MACHINE_SWEEP;
}

CString CMachineSweepPath::GetPathName() {
    CString name;
    name.LoadString(IDS_PATH_MACHINE_SWEEP_NAME);
    return name;
}

void CMachineSweepPath::MoveEle(double dx, double dy) {
    CMachineBasePath::MoveEle(dx, dy);
    decimalmove::Places(m_Points, dx, dy);
}

// ---- Copies and storage ----

void CMachineSweepPath::GetParaBlock(tagMACHINESWEEPPARA& b) const {
    std::memset(&b, 0, sizeof(b));
    b.nPriority = m_nPriority;
    b.nLayer = GetLayerID();
    b.fSweepAngle = m_fSweepAngle;
    b.fLineSpace = m_fLineSpace;
    b.nSetting1 = m_nSetting1;
    b.fSpeed = m_fFeedSpeed;
    b.nSetting2 = m_nSetting2;
    GetToolBlock(b.machine);
}

void CMachineSweepPath::SetParaBlock(const tagMACHINESWEEPPARA& b) {
    m_nPriority = b.nPriority;
    SetLayerID(b.nLayer);
    m_fSweepAngle = b.fSweepAngle;
    m_fLineSpace = b.fLineSpace;
    m_nSetting1 = b.nSetting1;
    m_fFeedSpeed = b.fSpeed;
    m_nSetting2 = b.nSetting2;
    SetToolBlock(b.machine);
}

int CMachineSweepPath::SaveDesignToFile(CFile& file, int version) {
    tagMACHINESWEEPPARA b;
    GetParaBlock(b);
    b.nVersion = version;
    WriteParaBlock(file, &b, sizeof(b));
    return 1;
}

int CMachineSweepPath::ReadDesignToFile(CFile& file, int) {
    tagMACHINESWEEPPARA b;
    ReadParaBlock(file, &b, sizeof(b));
    SetParaBlock(b);
    return 1;
}

CBasePath* CMachineSweepPath::CreateNew() {
    auto* path = new CMachineSweepPath(0, m_nPriority);
    tagMACHINESWEEPPARA b;
    GetParaBlock(b);
    path->SetParaBlock(b);
    return path;
}

BOOL CMachineSweepPath::CopyDataToDst(CBasePath* dst) {
    CMachineBasePath::CopyDataToDst(dst);
    if (auto* sweep = dynamic_cast<CMachineSweepPath*>(dst))
        sweep->CopyDataFromSrc(m_Points, m_Counts, m_SweptAreas);
    return TRUE;
}

void CMachineSweepPath::CopyDataFromSrc(C3DPointArray& points, CWordArray& counts, CRingArray& areas) {
    m_Points.RemoveAll();
    m_Points.SetSize(0, std::max<INT_PTR>(points.GetSize(), 1));
    m_Points.Append(points);
    m_Counts.Copy(counts);
    m_SweptAreas.RemoveAll();
    m_SweptAreas.Add(areas);
}

void CMachineSweepPath::WriteEle(CArchive& ar) {
    CMachineBasePath::WriteEle(ar);
    ar << m_fSweepAngle << m_fLineSpace << m_nSetting1 << m_fFeedSpeed << m_nSetting2;
    WriteToolBlock(ar);
    m_Points.Serialize(ar);
    m_Counts.Serialize(ar);
    m_SweptAreas.WriteToFile(ar);
}

void CMachineSweepPath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CMachineBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    ar >> m_fSweepAngle >> m_fLineSpace >> m_nSetting1 >> m_fFeedSpeed >> m_nSetting2;
    ReadToolBlock(ar);
    m_Points.Serialize(ar);
    m_Counts.Serialize(ar);
    m_SweptAreas.RemoveAll();
    m_SweptAreas.ReadFromFile(ar);
}

bool CMachineSweepPath::TakeTodaysResult(CMachineSweepPath& today) {
    using namespace storedresult;
    double reach = 0;
    Widen(reach, m_Points), Widen(reach, today.m_Points), Widen(reach, m_SweptAreas);
    Widen(reach, today.m_SweptAreas);
    // The areas are the offset library's result where CalcBlock shrinks them (a tool with width or a depth
    // parameter), and the runs are laid in them: within a step of its grid (storedresult.h).
    const bool offset =
        std::fabs(2 * (today.GetCutHalfWidth() + DecimalValue(today.m_fMachinePara1))) > GEOM_EPS;
    const double slack = offset ? OffsetSlack(reach) : Slack(reach);
    if (!SameWords(m_KeyIDArray, today.m_KeyIDArray) || !SameWords(m_Counts, today.m_Counts) ||
        !SamePoints(m_Points, today.m_Points, slack) || !SameRings(m_SweptAreas, today.m_SweptAreas, slack))
        return false;
    m_Points.Copy(today.m_Points);
    TakeRings(m_SweptAreas, today.m_SweptAreas);
    return true;
}
