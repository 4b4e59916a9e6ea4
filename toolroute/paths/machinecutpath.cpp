// CMachineCutPath and CMachine25CutPath: regions, offsets, order and direction, leads, the 2.5D carve,
// drawing, the text output of the active region, parameter blocks and archives.
//
// Calc of both kinds, on a copy of the element's contours (the element's other paths are calculated from
// the same set):
//   1. the frame rectangle 4 W around the contours when the kind carves or cuts on the outside;
//   2. CalcSrcRegionID numbers the regions from 1; the result arrays are emptied;
//   3. each region r (its contours, outer flag when one of them is outermost) goes to CalcBlock, which
//      appends its result contours with key id r; the first region without contours ends the loop;
//   4. the cut kind then builds the lead figures, unless its closed contours are run past their start.
#include "machinecutpath.h"
#include "pendingstate.h"
#include "storedresult.h"

#include "colormanage.h"
#include "cornerround.h"
#include "cutringdraw.h"
#include "decimalword.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "real3dpath.h"
#include "ringnest.h"
#include "routerranges.h"
#include "shapemerge.h"
#include "decimalmove.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double EPS = 0.00001;
// Entry of the design colour set the 2.5D contours are drawn with.
constexpr int COLOR_OPEN_RING = 5;
// Corner classes rounded at output: sharp and obtuse corners.
constexpr int ROUND_OUTPUT_CLASSES = ROUND_SHARP | ROUND_OBTUSE;
// The longest run one point count holds.
constexpr INT_PTR MAX_RUN_POINTS = 0xFFFF;

// Appends p unless it repeats the last point.
void AddPoint(C3DPointArray& run, const C3DDPoint& p) {
    if (run.GetSize() == 0 || run[run.GetSize() - 1] != p)
        run.Add(const_cast<C3DDPoint&>(p));
}

void AddFlattened(C3DPointArray& run, CFigureArray& figs, double step, int thin, double z) {
    CDPointArray pts;
    GetLinePointArray(pts, figs, step, thin);
    for (INT_PTR i = 0; i < pts.GetSize(); i++)
        AddPoint(run, C3DDPoint(pts[i].x, pts[i].y, z));
}

// The contour from its second point on for the length given, the last piece cut at the length left; a
// piece not longer than EPS adds no end point.
void AddOverlap(C3DPointArray& run, const CDPointArray& pts, double overlap, double z) {
    const INT_PTR n = pts.GetSize();
    double around = 0;
    for (INT_PTR i = 1; i < n; i++)
        around += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    if (n < 2 || around <= EPS)
        return;
    // The pieces the overlap runs over, counted first: its whole laps and the pieces of the last.
    const double pieces = (std::floor(overlap / around) + 1) * double(n - 1) + 1;
    double left = overlap;
    double piece = 0;
    for (INT_PTR i = 1; left > EPS && piece < pieces; i = i % (n - 1) + 1, piece++) {
        const CDPoint a = pts[i - 1], b = pts[i];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= left) {
            AddPoint(run, C3DDPoint(b.x, b.y, z));
            left -= len;
            continue;
        }
        const double t = left / len;
        AddPoint(run, C3DDPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, z));
        break;
    }
}

// The group's contours sorted inside before outside and given the running sense.
void SortAndDirect(CRingArray& out, CRingArray& in, int direction) {
    CWordArray levels, attributes;
    std::vector<int> parents(std::max(1, in.GetRingNumbers()), -1);
    GetPropInOut(in, levels, parents.data());
    SortRingIntoOut(out, in, attributes, 1, levels, parents.data());
    SetAdvDrct(out, levels, direction);
}

} // namespace

// ---- Router cut ----

CMachineCutPath::CMachineCutPath() = default;
CMachineCutPath::CMachineCutPath(int srcEleId, int priority) : CMachineBasePath(srcEleId, priority) {}
CMachineCutPath::~CMachineCutPath() = default;

void CMachineCutPath::Calc(int srcEleId, CRingArray& rings) {
    CRingArray work;
    work.Add(rings);
    const double width = 2 * GetCutHalfWidth();
    // The frame only serves the outside offset: a tool without width would cut it as a contour. A tool
    // whose fields no calculation can take gets none (nothing is calculated).
    if (m_nSide == MACHINE_SIDE_OUTSIDE && width > EPS && work.GetRingNumbers() > 0 &&
        StoredRangesMissing().IsEmpty())
        work.Add(FrameAround(work, MACHINE_FRAME_MARGIN * width), nullptr);
    CBasePath::Calc(srcEleId, work);
    const auto clear = [this] {
        m_ResultRings.RemoveAll();
        m_KeyIDArray.RemoveAll();
        m_EntryFigs.RemoveAll();
        m_ExitFigs.RemoveAll();
    };
    // The offsets are laid with the tool's cutting width; the leads with their lengths and angles.
    GuardedCalc(
        TOOL_WIDTH_RANGE.name,
        [&] {
            ForEachRegion(work, [this](CRingArray& group, int r, int outer) { CalcBlock(group, r, outer); });

            const bool sided = m_nSide == MACHINE_SIDE_OUTSIDE || m_nSide == MACHINE_SIDE_INSIDE;
            // A lead's length or angle of no finite number is laid as none (pathfloors.h), as the laser
            // cut's.
            tagENTRYEXITPARA entry{m_EntryPara.nType, LaidFinite(m_EntryPara.fAngle),
                                   LaidFinite(m_EntryPara.fLength)};
            tagENTRYEXITPARA exit{m_ExitPara.nType, LaidFinite(m_ExitPara.fAngle),
                                  LaidFinite(m_ExitPara.fLength)};
            if (std::fabs(DecimalValue(LaidFinite(m_fOverlap))) < EPS && sided)
                SetEntryExitDatas(m_EntryFigs, m_ExitFigs, m_ResultRings,
                                  m_nSide == MACHINE_SIDE_OUTSIDE ? 1 : 0, entry, exit, 1, 1, 1);
        },
        clear);
}

CString CMachineCutPath::StoredRangesMissing() const {
    CString why = CMachineBasePath::StoredRangesMissing();
    // A lead's length of no finite number is laid as none; its angle, any finite one, is taken within a
    // turn. The overlap likewise: none when it is no finite number.
    const auto finiteMissing = [](float value, const tagROUTERRANGE& range) {
        return std::isfinite(value) ? StoredRangeMissing(DecimalValue(value), range) : CString();
    };
    const bool sided = m_nSide == MACHINE_SIDE_OUTSIDE || m_nSide == MACHINE_SIDE_INSIDE;
    if (why.IsEmpty() && sided && m_EntryPara.nType != LEAD_NONE)
        why = finiteMissing(m_EntryPara.fLength, ROUTER_LEAD_IN_RANGE);
    if (why.IsEmpty() && sided && m_ExitPara.nType != LEAD_NONE)
        why = finiteMissing(m_ExitPara.fLength, ROUTER_LEAD_OUT_RANGE);
    if (why.IsEmpty())
        why = finiteMissing(m_fOverlap, ROUTER_OVERLAP_RANGE);
    return why;
}

void CMachineCutPath::CalcBlock(CRingArray& group, int region, int outerFlag) {
    if (m_nSide == MACHINE_SIDE_OUTSIDE || m_nSide == MACHINE_SIDE_INSIDE)
        m_bCompensate = 1;
    const double width = 2 * GetCutHalfWidth();
    const int d = m_nMachinePara2;
    CRingArray result;
    if (m_bCompensate || group.IsClose()) {
        CRingArray offset;
        if (m_bCompensate && m_nSide == MACHINE_SIDE_INSIDE && width > EPS)
            // The inside offset takes the width as a float, at the decimal that float stands for.
            GetBorderData(nullptr, offset, group, DecimalValue((float)width), 0, 1);
        else if (m_bCompensate && m_nSide == MACHINE_SIDE_OUTSIDE && width > EPS)
            GetBorderData(nullptr, offset, group, width, outerFlag, 1);
        else
            offset.Add(group);
        const int direction = m_nSide != MACHINE_SIDE_OUTSIDE ? d : (outerFlag ? !d : d);
        SortAndDirect(result, offset, direction);
    } else {
        result.Add(group);
        SortbyNearDist(result);
    }
    CFigureArray figs;
    for (int i = 0; i < result.GetRingNumbers(); i++) {
        result.GetRing(figs, i);
        if (figs.GetSizes() == 0)
            continue;
        m_ResultRings.AddNewRing(figs);
        m_KeyIDArray.Add((WORD)region);
    }
}

void CMachineCutPath::BuildContourRun(int r, C3DPointArray& run) {
    // The float fields as the decimals they hold: the depth is every point's z, the step sets how many
    // points a curve gives, the radius and the overlap lay points of the contour.
    // A step below the least one is laid at it; an overlap of no finite number is none (it would run on).
    const double z = m_TotalDecimal.Of(m_fTotalDepth),
                 step = m_StepDecimal.Of(LaidAtLeast(m_fStep, ROUTER_STEP_FLOOR)),
                 radius = m_RadiusDecimal.Of(m_fCornerRadius),
                 overlap = m_OverlapDecimal.Of(LaidFinite(m_fOverlap));
    CFigureArray figs;
    if (r < m_EntryFigs.GetSizes()) {
        figs.Add(m_EntryFigs[r]);
        AddFlattened(run, figs, step, 1, z);
    }
    m_ResultRings.GetRing(figs, r);
    if (m_bRoundCorner && radius > EPS && figs.GetSizes() > 2) {
        CFigureArray rounded;
        RoundAngle(rounded, figs, ROUND_OUTPUT_CLASSES, radius, 1);
        figs.RemoveAll();
        for (int i = 0; i < rounded.GetSizes(); i++)
            figs.Add(rounded[i]);
    }
    CDPointArray pts;
    GetLinePointArray(pts, figs, step, 0);
    for (INT_PTR i = 0; i < pts.GetSize(); i++)
        AddPoint(run, C3DDPoint(pts[i].x, pts[i].y, z));
    if (overlap > EPS && pts.GetSize() > 1 && pts[0] == pts[pts.GetSize() - 1])
        AddOverlap(run, pts, overlap, z);
    if (r < m_ExitFigs.GetSizes()) {
        figs.RemoveAll();
        figs.Add(m_ExitFigs[r]);
        AddFlattened(run, figs, step, 1, z);
    }
}

int CMachineCutPath::OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA, tagSPEEDPARA, CDWordArray&,
                               CWordArray&, char*, int&, CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    BeginOutput();
    C3DPointArray run;
    for (int r = 0; r < m_ResultRings.GetRingNumbers(); r++) {
        if (r >= m_KeyIDArray.GetSize() || m_KeyIDArray[r] != m_nActiveKeyID)
            continue;
        run.RemoveAll();
        BuildContourRun(r, run);
        for (INT_PTR i = 0; i < run.GetSize(); i++)
            run[i].y = FlippedY(job, run[i].y);
        OutputPolyline(file, pos, run, 1);
    }
    return 0;
}

void CMachineCutPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
                           int showOrder) {
    if (dc && output)
        DrawCutRings(dc, output, view, colors.GetColorSetPtr(), m_ResultRings, m_EntryFigs, m_ExitFigs,
                     [&](int r, CRingArray& one) {
                         CString text;
                         text.Format("%d[%d]", r, r < m_KeyIDArray.GetSize() ? (int)m_KeyIDArray[r] : 0);
                         const CRect box = output->PPtoCP(one.GetOutRect());
                         const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
                         dc->TextOut(box.left, box.bottom, text, text.GetLength());
                         dc->SetTextAlign(oldAlign);
                     });
    CMachineBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

CDRect CMachineCutPath::GetOutRange(double& zMin, double& zMax) {
    zMin = 0;
    zMax = DecimalValue(m_fTotalDepth);
    return m_ResultRings.GetExtentRect();
}

CDRect CMachineCutPath::GetMoveRange(float) {
    return m_ResultRings.GetExtentRect();
}

CString CMachineCutPath::MissingOutput() {
    return m_ResultRings.GetRingNumbers() > 0 ? CString() : CString("it has no contour to cut");
}

int CMachineCutPath::GetDesignPathType() {
    return DESIGN_PATH_MACHINE_CUT;
}

CString CMachineCutPath::GetPathName() {
    CString name;
    name.LoadString(IDS_PATH_MACHINE_CUT_NAME);
    return name;
}

void CMachineCutPath::GetResultRegion(CRingArray& rings) {
    const double width = 2 * GetCutHalfWidth();
    // A path whose fields no calculation can take has no band (and no contours).
    if (!StoredRangesMissing().IsEmpty())
        return;
    if (width > EPS && m_nSide == MACHINE_SIDE_INSIDE) {
        CRingArray framed;
        framed.Add(m_ResultRings);
        framed.Add(FrameAround(m_ResultRings, MACHINE_FRAME_MARGIN * width), nullptr);
        GetBorderData(nullptr, rings, framed, width, 1, 1);
    } else if (width > EPS && m_nSide == MACHINE_SIDE_OUTSIDE) {
        GetBorderData(nullptr, rings, m_ResultRings, width, 0, 1);
    } else {
        rings.Add(m_ResultRings);
    }
}

void CMachineCutPath::MoveEle(double dx, double dy) {
    CMachineBasePath::MoveEle(dx, dy);
    decimalmove::Rings(m_ResultRings, dx, dy);
    decimalmove::Figures(m_EntryFigs, dx, dy);
    decimalmove::Figures(m_ExitFigs, dx, dy);
}

void CMachineCutPath::GetParaBlock(tagMACHINECUTPARA& b) const {
    std::memset(&b, 0, sizeof(b));
    b.nPriority = m_nPriority;
    b.nLayer = GetLayerID();
    b.nSide = m_nSide;
    b.bCompensate = m_bCompensate;
    b.nPosMode = m_nPosMode;
    b.exit = m_ExitPara;
    b.fStep = m_fStep;
    b.fSpeed = m_fFeedSpeed;
    b.entry = m_EntryPara;
    b.fOverlap = m_fOverlap;
    GetToolBlock(b.machine);
}

void CMachineCutPath::SetParaBlock(const tagMACHINECUTPARA& b) {
    m_nPriority = b.nPriority;
    SetLayerID(b.nLayer);
    m_nSide = b.nSide;
    m_bCompensate = b.bCompensate;
    m_nPosMode = b.nPosMode;
    m_ExitPara = b.exit;
    m_fStep = b.fStep;
    m_fFeedSpeed = b.fSpeed;
    m_EntryPara = b.entry;
    m_fOverlap = b.fOverlap;
    SetToolBlock(b.machine);
}

int CMachineCutPath::SaveDesignToFile(CFile& file, int version) {
    tagMACHINECUTPARA b;
    GetParaBlock(b);
    b.nVersion = version;
    WriteParaBlock(file, &b, sizeof(b));
    return 1;
}

int CMachineCutPath::ReadDesignToFile(CFile& file, int) {
    tagMACHINECUTPARA b;
    ReadParaBlock(file, &b, sizeof(b));
    SetParaBlock(b);
    return 1;
}

CBasePath* CMachineCutPath::CreateNew() {
    auto* path = new CMachineCutPath(0, m_nPriority);
    tagMACHINECUTPARA b;
    GetParaBlock(b);
    path->SetParaBlock(b);
    // Copies keep their rounding, which the parameter block has no room for.
    path->m_bRoundCorner = m_bRoundCorner;
    path->m_fCornerRadius = m_fCornerRadius;
    return path;
}

BOOL CMachineCutPath::CopyDataToDst(CBasePath* dst) {
    CMachineBasePath::CopyDataToDst(dst);
    if (auto* cut = dynamic_cast<CMachineCutPath*>(dst))
        cut->CopyDataFromSrc(m_ResultRings, m_EntryFigs, m_ExitFigs);
    return TRUE;
}

void CMachineCutPath::CopyDataFromSrc(CRingArray& rings, CFigureArray& entries, CFigureArray& exits) {
    m_ResultRings.Add(rings);
    for (int i = 0; i < entries.GetSizes(); i++)
        m_EntryFigs.Add(entries[i]);
    for (int i = 0; i < exits.GetSizes(); i++)
        m_ExitFigs.Add(exits[i]);
}

namespace {

void WriteLead(CArchive& ar, const tagENTRYEXITPARA& lead) {
    ar << lead.nType << lead.fAngle << lead.fLength;
}

void ReadLead(CArchive& ar, tagENTRYEXITPARA& lead) {
    ar >> lead.nType >> lead.fAngle >> lead.fLength;
}

void ReadFigures(CArchive& ar, CFigureArray& figs) {
    figs.RemoveAll();
    if (figs.ReadFromFile(ar) == 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
}

} // namespace

void CMachineCutPath::WriteEle(CArchive& ar) {
    CMachineBasePath::WriteEle(ar);
    ar << (int32_t)m_nSide << (int32_t)m_bCompensate << (int32_t)m_nPosMode;
    WriteLead(ar, m_ExitPara);
    ar << m_fStep << m_fFeedSpeed;
    WriteLead(ar, m_EntryPara);
    m_ResultRings.WriteToFile(ar);
    m_EntryFigs.WriteToFile(ar);
    m_ExitFigs.WriteToFile(ar);
    ar << m_fOverlap;
    WriteToolBlock(ar);
}

void CMachineCutPath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CMachineBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    ar >> m_nSide >> m_bCompensate >> m_nPosMode;
    ReadLead(ar, m_ExitPara);
    ar >> m_fStep >> m_fFeedSpeed;
    ReadLead(ar, m_EntryPara);
    m_ResultRings.RemoveAll();
    m_ResultRings.ReadFromFile(ar);
    ReadFigures(ar, m_EntryFigs);
    ReadFigures(ar, m_ExitFigs);
    ar >> m_fOverlap;
    ReadToolBlock(ar);
}

bool CMachineCutPath::TakeTodaysResult(CMachineCutPath& today) {
    // Today's rings are the offset library's where CalcBlock offsets them: a side and a tool with width.
    const bool offset = (today.m_nSide == MACHINE_SIDE_INSIDE || today.m_nSide == MACHINE_SIDE_OUTSIDE) &&
                        2 * today.GetCutHalfWidth() > EPS;
    return storedresult::TakeNearCut(
        {m_KeyIDArray, m_ResultRings, m_EntryFigs, m_ExitFigs},
        {today.m_KeyIDArray, today.m_ResultRings, today.m_EntryFigs, today.m_ExitFigs}, offset);
}

// ---- 2.5D carve ----

CMachine25CutPath::CMachine25CutPath() = default;
CMachine25CutPath::CMachine25CutPath(int srcEleId, int priority) : CMachineBasePath(srcEleId, priority) {}
CMachine25CutPath::~CMachine25CutPath() = default;

void CMachine25CutPath::Calc(int srcEleId, CRingArray& rings) {
    CBasePath::Calc(srcEleId, rings);
    const auto clear = [this] {
        m_Points.RemoveAll();
        m_Counts.RemoveAll();
        m_KeyIDArray.RemoveAll();
    };
    GuardedCalc(
        TOOL_WIDTH_RANGE.name,
        [&] {
            CRingArray work;
            work.Add(rings);
            if (m_nFrame == 0 && work.GetRingNumbers() > 0)
                work.Add(FrameAround(work, MACHINE_FRAME_MARGIN * 2 * GetCutHalfWidth()), nullptr);
            ForEachRegion(work, [this](CRingArray& group, int r, int outer) { CalcBlock(group, r, outer); });
        },
        clear);
}

CString CMachine25CutPath::StoredRangesMissing() const {
    CString why = CMachineBasePath::StoredRangesMissing();
    // The carve reads the cone's angle and tip width whatever the tool's shape, and the depth parameter.
    if (why.IsEmpty())
        why = StoredRangeMissing(m_ToolPara.dAngle, TOOL_ANGLE_RANGE);
    if (why.IsEmpty())
        why = StoredRangeMissing(m_ToolPara.dBottomWidth, TOOL_TIP_WIDTH_RANGE);
    if (why.IsEmpty())
        why = StoredRangeMissing(DecimalValue(m_fMachinePara1), ROUTER_DEPTH_PARA_RANGE);
    return why;
}

void CMachine25CutPath::CalcBlock(CRingArray& group, int region, int outerFlag) {
    const int n = group.GetRingNumbers();
    CWordArray levels;
    std::vector<int> parents(std::max(1, n), -1);
    GetPropInOut(group, levels, parents.data());
    // A stored step below the least one (or none a calculation can use) would flatten every contour to
    // nothing or to more points than any run holds: it is laid at the least one; the path keeps its value.
    const double step = DecimalValue(LaidAtLeast(m_fStep, ROUTER_STEP_FLOOR));
    CRingArray flat;
    CFigureArray figs;
    CDPointArray pts;
    int frameContour = -1;
    for (int i = 0; i < n; i++) {
        group.GetRing(figs, i);
        const bool odd = i < levels.GetSize() && (levels[i] & 1);
        const int sense = figs.GetAdvDirection();
        if (odd ? sense == 1 : sense == 0)
            ReverseFigureArray(figs);
        if (!odd && m_nFrame == 0 && outerFlag)
            frameContour = i;
        pts.RemoveAll();
        GetLinePointArray(pts, figs, step, 1);
        const INT_PTR before = flat.GetRingNumbers();
        flat.AddNewRing(pts);
        // Keep contour k at index k even when it flattens to nothing.
        if (flat.GetRingNumbers() == before) {
            CFigureArray none;
            flat.AddNewPureRing(none);
        }
    }
    C3DDPointArray points;
    CDWordArray counts;
    CRingArray contoursOut;
    CSurfaceParaArray surfaces;
    C3DDPointArray surfacePoints;
    GetReal3DPath(nullptr, points, counts, flat, contoursOut, surfaces, surfacePoints, m_ToolPara.dAngle,
                  DecimalValue(m_fTotalDepth), m_ToolPara.dBottomWidth / 2, DecimalValue(m_fMachinePara1));
    INT_PTR first = 0;
    for (INT_PTR k = 0; k < counts.GetSize(); first += counts[k], k++) {
        const INT_PTR count = counts[k];
        if (k == frameContour || count == 0)
            continue;
        // A run longer than one count holds goes on in a new run from its last point.
        INT_PTR done = 0;
        do {
            const INT_PTR piece = std::min(count - done, MAX_RUN_POINTS);
            for (INT_PTR i = 0; i < piece; i++) {
                const INT_PTR j = m_nMachinePara2 == 0 ? first + count - 1 - (done + i) : first + done + i;
                m_Points.Add(points[j]);
            }
            m_Counts.Add((WORD)piece);
            m_KeyIDArray.Add((WORD)region);
            done += piece - 1;
        } while (done < count - 1);
    }
}

int CMachine25CutPath::OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA, tagSPEEDPARA, CDWordArray&,
                                 CWordArray&, char*, int&, CDRect& job) {
    pendingstate::TakeBeforeOutput(this); // a drawing just opened: today's result (pathresults.h)
    OutputKeyRuns(file, pos, m_Points, m_Counts, job, 1);
    return 0;
}

void CMachine25CutPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors,
                             DWORD backColour, int showOrder) {
    DrawRuns(dc, output, view, colors.GetColorSetPtr()->crColor[COLOR_OPEN_RING], m_Points, m_Counts, 1);
    CMachineBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

CDRect CMachine25CutPath::GetOutRange(double& zMin, double& zMax) {
    return PointBounds(m_Points, zMin, zMax);
}

CDRect CMachine25CutPath::GetMoveRange(float) {
    double zMin = 0, zMax = 0;
    return PointBounds(m_Points, zMin, zMax);
}

CMachineBasePath::tagJOBEXTENT CMachine25CutPath::JobExtent() const {
    tagJOBEXTENT extent;
    extent.points = double(m_Points.GetSize());
    extent.field = ROUTER_STEP_FLOOR.name;
    extent.value = DecimalValue(m_fStep);
    extent.counted.Format("%.0f points of its carve", extent.points);
    return extent;
}

CString CMachine25CutPath::MissingOutput() {
    return m_Points.GetSize() > 0 ? CString() : CString("it has no contour to carve");
}

int CMachine25CutPath::GetDesignPathType() {
    return DESIGN_PATH_MACHINE_25CUT;
}

CString CMachine25CutPath::GetPathName() {
    CString name;
    name.LoadString(IDS_PATH_MACHINE_CUT_NAME);
    return name;
}

void CMachine25CutPath::MoveEle(double dx, double dy) {
    CMachineBasePath::MoveEle(dx, dy);
    decimalmove::Places(m_Points, dx, dy);
}

void CMachine25CutPath::GetParaBlock(tagMACHINE25CUTPARA& b) const {
    std::memset(&b, 0, sizeof(b));
    b.nPriority = m_nPriority;
    b.nLayer = GetLayerID();
    b.nFrame = m_nFrame;
    b.fStep = m_fStep;
    b.fSpeed = m_fFeedSpeed;
    GetToolBlock(b.machine);
}

void CMachine25CutPath::SetParaBlock(const tagMACHINE25CUTPARA& b) {
    m_nPriority = b.nPriority;
    SetLayerID(b.nLayer);
    m_nFrame = b.nFrame;
    m_fStep = b.fStep;
    m_fFeedSpeed = b.fSpeed;
    SetToolBlock(b.machine);
}

int CMachine25CutPath::SaveDesignToFile(CFile& file, int version) {
    tagMACHINE25CUTPARA b;
    GetParaBlock(b);
    b.nVersion = version;
    WriteParaBlock(file, &b, sizeof(b));
    return 1;
}

int CMachine25CutPath::ReadDesignToFile(CFile& file, int) {
    tagMACHINE25CUTPARA b;
    ReadParaBlock(file, &b, sizeof(b));
    SetParaBlock(b);
    return 1;
}

CBasePath* CMachine25CutPath::CreateNew() {
    auto* path = new CMachine25CutPath(0, m_nPriority);
    tagMACHINE25CUTPARA b;
    GetParaBlock(b);
    path->SetParaBlock(b);
    return path;
}

BOOL CMachine25CutPath::CopyDataToDst(CBasePath* dst) {
    CMachineBasePath::CopyDataToDst(dst);
    if (auto* carve = dynamic_cast<CMachine25CutPath*>(dst))
        carve->CopyDataFromSrc(m_Points, m_Counts);
    return TRUE;
}

void CMachine25CutPath::CopyDataFromSrc(C3DPointArray& points, CWordArray& counts) {
    m_Points.RemoveAll();
    m_Points.SetSize(0, std::max<INT_PTR>(points.GetSize(), 1));
    m_Points.Append(points);
    m_Counts.Copy(counts);
}

void CMachine25CutPath::WriteEle(CArchive& ar) {
    CMachineBasePath::WriteEle(ar);
    ar << (int32_t)m_nFrame << m_fStep << m_fFeedSpeed;
    WriteToolBlock(ar);
    m_Points.Serialize(ar);
    m_Counts.Serialize(ar);
}

void CMachine25CutPath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CMachineBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    ar >> m_nFrame >> m_fStep >> m_fFeedSpeed;
    ReadToolBlock(ar);
    m_Points.Serialize(ar);
    m_Counts.Serialize(ar);
}

bool CMachine25CutPath::TakeTodaysResult(CMachine25CutPath& today) {
    return storedresult::TakeNearPoints(m_KeyIDArray, today.m_KeyIDArray, m_Points, today.m_Points, &m_Counts,
                                        &today.m_Counts);
}
