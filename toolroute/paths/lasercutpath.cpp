// CLaserCutPath: calculation, drawing, ring editing and storage of the laser vector cut.
//
// Calc, in passes, on a copy of the element's contours:
//   1. work rings: the contours offset by the compensation (position 1 inside; position 0 outside, by
//      offsetting the region between a frame around the contours and the contours and leaving the frame
//      out), or the contours as they are; position 2 without compensation only orders them by nearest
//      neighbour and skips pass 2;
//   2. nesting and sense: inner rings before the rings around them, each ring in the chosen sense;
//   3. corner rounding of the cut rings;
//   4. lead figures (none with a closing overcut or gap, none for a set with an open ring, none at
//      positions 2 and 3);
//   5. corner starts when the path has no leads;
//   6. every line's cut flag cleared.
// The ring editing operations change the cut rings in place and rebuild the lead figures without
// choosing new starts; a new Calc undoes them.
#include "lasercutpath.h"
#include "storedresult.h"
#include "decimalword.h"
#include "laserjobfile.h"

#include "cornerround.h"
#include "cutringdraw.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"
#include "laserreach.h"
#include "pathfloors.h"
#include "pathmanager.h"
#include "pointdist.h"
#include "ringnest.h"
#include "shapemerge.h"
#include "decimalmove.h"

#include <bit>
#include <exception>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The default parameter file of the kind.
const char LASER_CUT_INIT_FILE[] = "lasercutinitpath.cfg";
// Grow size of the level list of Calc.
constexpr int LEVEL_LIST_GROW = 1024;
// The cut position of the rotary cut, whose tool the rotary axis turns.
constexpr int ROTARY_CUT_POS = 3;
// The frame added around the contours at cut position 0 lies this many compensation distances out.
constexpr double FRAME_MARGIN_FACTOR = 4.0;
// Pixels of the circles that mark a flagged line.
constexpr int FLAG_MARK_PIXELS = 5;
constexpr COLORREF RING_NUMBER_COLOR = RGB(255, 0, 0);
constexpr COLORREF FLAG_MARK_COLOR = RGB(255, 255, 255);

bool RingIsClosed(CRingArray& rings, int r) {
    const int n = rings.GetRingFigureNumber(r);
    if (n <= 0)
        return false;
    const CDPoint first = rings.GetFigure(r, 0).pt[0], last = rings.GetFigure(r, n - 1).pt[3];
    return first == last;
}

// Marks ring `root` and every ring nested in it (over the parent relation) with mark.
void MarkSubtree(std::vector<int>& marks, const std::vector<int>& parents, int root, int mark) {
    std::vector<int> queue{root};
    marks[root] = mark;
    for (size_t i = 0; i < queue.size(); i++) {
        for (int r = 0; r < (int)parents.size(); r++) {
            if (parents[r] == queue[i] && marks[r] != mark) {
                marks[r] = mark;
                queue.push_back(r);
            }
        }
    }
}

} // namespace

CLaserCutPath::CLaserCutPath() {
    m_fLaserPara2 = 100.0f;
    SetMinPower(0);
    m_nModeGroup = 0;
    ToolDirection() = C3DDPoint(1, 0, 0);
}

CLaserCutPath::CLaserCutPath(int srcEleId, int priority) : CLaserBasePath(srcEleId, priority) {
    m_fLaserPara2 = 100.0f;
    SetMinPower(0);
    m_nModeGroup = 0;
    ToolDirection() = C3DDPoint(1, 0, 0);
}

CLaserCutPath::~CLaserCutPath() {
    m_ExitFigs.RemoveAll();
    m_EntryFigs.RemoveAll();
    m_CutRings.RemoveAll();
}

float CLaserCutPath::GetLengthWord() const {
    return std::bit_cast<float>(m_nLaserPara4);
}
void CLaserCutPath::SetLengthWord(float mm) {
    m_nLaserPara4 = std::bit_cast<int32_t>(mm);
}

// ---- Calculation ----

void CLaserCutPath::Calc(int srcEleId, CRingArray& rings) {
    CBasePath::Calc(srcEleId, rings);
    m_bHitBoxValid = 0;
    // The element's other paths are calculated from the same rings: this one works on its own copy.
    CRingArray source;
    source.Add(rings);
    CWordArray levels;
    levels.SetSize(0, LEVEL_LIST_GROW);
    CRingArray work;
    // The key ids are the region numbers of the cut rings, one per ring, refilled by every calculation.
    m_KeyIDArray.RemoveAll();
    if (m_nCutPos == 3)
        m_bCompensate = 0;

    bool ordered = false;
    // A compensation that is no finite number is laid as none (the contours uncompensated); one past the
    // reach is not offset either (the offset cannot hold it): MissingOutput names it, and no job cuts it.
    const double dist = PastLaserReach(m_fCompDist) ? 0.0 : DecimalValue(LaidFinite(m_fCompDist));
    // The offset's own refusal (a coordinate it cannot hold) leaves no contour to cut, named as such.
    const auto offset = [&](int frame) {
        try {
            GetBorderData(nullptr, work, source, dist, frame, 1);
        } catch (const std::exception&) {
            work.RemoveAll();
        }
    };
    if (m_bCompensate && m_nCutPos == 1 && std::fabs(dist) > GEOM_EPS) {
        offset(0);
    } else if (m_bCompensate && m_nCutPos == 0 && std::fabs(dist) > GEOM_EPS) {
        // The frame must lie outside the contours whichever sign the distance has.
        CDRect frame = source.GetOutRect();
        const double margin = FRAME_MARGIN_FACTOR * std::fabs(dist);
        frame.InflateRect(margin, margin);
        source.Add(frame, nullptr);
        offset(1);
    } else {
        work.Add(source);
        if (!m_bCompensate && m_nCutPos == 2) {
            m_CutRings.RemoveAll();
            m_CutRings.Add(source);
            SortbyNearDist(m_CutRings);
            ordered = true;
        }
    }

    if (!ordered) {
        std::vector<int> parents(std::max(1, work.GetRingNumbers()), -1);
        GetPropInOut(work, levels, parents.data());
        m_CutRings.RemoveAll();
        SortRingIntoOut(m_CutRings, work, m_KeyIDArray, 1, levels, parents.data());
        SetAdvDrct(m_CutRings, levels, m_nDirection);
    }

    // A corner radius of no finite number, 0 or below rounds nothing: the rings are cut as with none (one
    // past the reach neither: MissingOutput names it).
    const double cornerRadius =
        PastLaserReach(m_fCornerRadius) ? 0.0 : DecimalValue(LaidFinite(m_fCornerRadius));
    if (m_bCornerRound && cornerRadius > GEOM_EPS) {
        CRingArray copy;
        copy.Add(m_CutRings);
        m_CutRings.RemoveAll();
        CFigureArray ring, rounded;
        if (!copy.IsClose()) {
            for (int r = 0; r < copy.GetRingNumbers(); r++) {
                copy.GetRing(ring, r);
                rounded.RemoveAll();
                RoundAngle(rounded, ring, ROUND_SHARP | ROUND_RIGHT | ROUND_OBTUSE, cornerRadius, 1);
                m_CutRings.AddNewPureRing(rounded);
            }
        } else {
            CWordArray copyLevels;
            std::vector<int> parents(std::max(1, copy.GetRingNumbers()), -1);
            GetPropInOut(copy, copyLevels, parents.data());
            for (int r = 0; r < copy.GetRingNumbers(); r++) {
                copy.GetRing(ring, r);
                int turn = (copyLevels[r] & 1) ? 0 : 1;
                if (ring.GetAdvDirection() == 0)
                    turn = !turn;
                if (m_nCutPos == 0)
                    turn = !turn;
                rounded.RemoveAll();
                RoundAngle(rounded, ring, ROUND_SHARP | ROUND_RIGHT, cornerRadius, turn);
                m_CutRings.AddNewPureRing(rounded);
            }
        }
    }

    SetEntryExitFigs(1);
    if (m_bStartAtCorner && m_nEntryStyle == LEAD_NONE && m_nExitStyle == LEAD_NONE)
        MoveStartPointToCorner(m_CutRings);

    for (int r = 0; r < m_CutRings.GetRingNumbers(); r++) {
        for (int k = 0; k < m_CutRings.GetRingFigureNumber(r); k++) {
            tagFIGURE f = m_CutRings.GetFigure(r, k);
            if (f.type == FIG_LINE)
                f.flag = 0;
            m_CutRings.SetFigure(r, k, f);
        }
    }
}

void CLaserCutPath::SetEntryExitFigs(int flag) {
    m_EntryFigs.RemoveAll();
    m_ExitFigs.RemoveAll();
    if (std::fabs(DecimalValue(LaidFinite(m_fCloseComp))) >= GEOM_EPS || !m_CutRings.IsClose())
        return;
    if (m_nCutPos != 0 && m_nCutPos != 1)
        return;
    // A lead length or angle that is no finite number is laid as none: a lead of no length, straight on.
    tagENTRYEXITPARA entry{m_nEntryStyle, LaidFinite(m_fEntryAngle), LaidFinite(m_fEntryLength)};
    tagENTRYEXITPARA exit{m_nExitStyle, LaidFinite(m_fExitAngle), LaidFinite(m_fExitLength)};
    SetEntryExitDatas(m_EntryFigs, m_ExitFigs, m_CutRings, m_nCutPos == 0 ? 1 : 0, entry, exit,
                      m_bStartAtCorner, 1, flag);
}

// ---- Drawing ----

void CLaserCutPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
                         int showOrder) {
    if (!dc || !output)
        return;
    DrawCutRings(dc, output, view, colors.GetColorSetPtr(), m_CutRings, m_EntryFigs, m_ExitFigs,
                 [&](int r, CRingArray&) {
                     if (!showOrder)
                         return;
                     CString text;
                     text.Format("%d", r + 1);
                     const CPoint at = output->PPtoCP(CDPoint(m_CutRings.GetFigure(r, 0).pt[0]));
                     const COLORREF oldColour = dc->SetTextColor(RING_NUMBER_COLOR);
                     const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
                     dc->TextOut(at.x, at.y, text, text.GetLength());
                     dc->SetTextAlign(oldAlign);
                     dc->SetTextColor(oldColour);
                 });

    for (int r = 0; r < m_CutRings.GetRingNumbers(); r++) {
        for (int k = 0; k < m_CutRings.GetRingFigureNumber(r); k++) {
            const tagFIGURE f = m_CutRings.GetFigure(r, k);
            if (f.type == FIG_LINE && f.flag == 1)
                DrawFlagLine(dc, output, view, f);
        }
    }
    CLaserBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

void CLaserCutPath::DrawFlagLine(CDC* dc, CDrawOutput* output, CDRect& view, tagFIGURE line) {
    if (!dc || !output)
        return;
    CPen white(PS_SOLID, 1, FLAG_MARK_COLOR);
    CPen* oldPen = dc->SelectObject(&white);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    const int oldRop = dc->SetROP2(R2_XORPEN);
    const double radius = output->CPtoPP(FLAG_MARK_PIXELS);
    const CDPoint start = line.pt[0], end = line.pt[3];
    output->DrawEllipse(dc, view, (start * 2.0 + end) / 3.0, radius, radius, 0);
    output->DrawEllipse(dc, view, (start + end * 2.0) / 3.0, radius, radius, 0);
    dc->SetROP2(oldRop);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// ---- Simple slots ----

int CLaserCutPath::OutputFile(CFile&, int) {
    return 0;
}

CDRect CLaserCutPath::GetOutRange(double& zMin, double& zMax) {
    zMin = zMax = 0;
    return m_CutRings.GetExtentRect();
}

CDRect CLaserCutPath::GetMoveRange(float) {
    return m_CutRings.GetExtentRect();
}

int CLaserCutPath::GetDesignPathType() {
    return DESIGN_PATH_LASER_CUT;
}

CString CLaserCutPath::GetPathName() {
    CString name;
    name.LoadString(IDS_PATH_LASER_CUT_NAME);
    return name;
}

CString CLaserCutPath::GetInitParaFileName() {
    return CString(LASER_CUT_INIT_FILE);
}

int CLaserCutPath::IsSweepPath() {
    return 0;
}

CString CLaserCutPath::MissingOutput() {
    // The lengths the path lays with, each past the reach named (laserreach.h).
    const bool leads = m_nCutPos == 0 || m_nCutPos == 1;
    const struct {
        bool used;
        const char* name;
        float mm;
    } lengths[] = {
        {m_bCompensate && leads, "compensation", m_fCompDist},
        {leads && m_nEntryStyle != LEAD_NONE, "lead-in length", m_fEntryLength},
        {leads && m_nExitStyle != LEAD_NONE, "lead-out length", m_fExitLength},
        {true, "overcut", m_fCloseComp},
        {m_bTrailOffset || m_nCutPos == ROTARY_CUT_POS, "trailing offset", m_fTrailLength},
        {m_bCornerRound != 0, "corner radius", m_fCornerRadius},
        {m_nSmoothMode != 0, "smoothing value", m_fSmoothValue},
        {m_bDashCut != 0, "dash length", m_fDashLength},
        {m_bDashCut || m_nCutPos == ROTARY_CUT_POS, "gap length", m_fGapLength},
        {true, "curve tolerance", m_fCurveTol},
    };
    for (const auto& l : lengths)
        if (l.used && PastLaserReach(l.mm))
            return LengthPastReach(l.name, l.mm);
    return m_CutRings.GetRingNumbers() > 0 ? CString() : CString("it has no contour to cut");
}

CString CLaserCutPath::MachineMissing(const tagNETDEVICEPARA& machine) const {
    if (m_nCutPos == ROTARY_CUT_POS && (machine.wRotaryGear == 0 || machine.wRotaryPulses == 0))
        return CString("it is a rotary cut and the machine has no rotary axis (rotary gear or pulses 0)");
    return CString();
}

CString CLaserCutPath::RotaryGapPastWord() const {
    CString why;
    const double gap = DecimalValue(m_fGapLength);
    if (m_nCutPos == ROTARY_CUT_POS && !(gap >= 0 && gap <= LASER_ROTARY_GAP_WORD_MOST))
        why.Format("its gap, %.7g mm, is outside what the rotary cut's gap word holds, 0 to %.2f mm", gap,
                   LASER_ROTARY_GAP_WORD_MOST);
    return why;
}

CString CLaserCutPath::GapPowerPastWord() const {
    CString why;
    if (m_bDashCut && m_nGapPower < 0)
        why.Format("its gap power, %d %%, is below 0 %%", m_nGapPower);
    return why;
}

C3DDPoint CLaserCutPath::GetStartPoint(CDRect& job, tagNETDEVICEPARA&) {
    if (m_CutRings.GetRingNumbers() <= 0 || m_CutRings.GetRingFigureNumber(0) <= 0)
        return C3DDPoint(0, 0, 0);
    const CDPoint p = m_CutRings.GetFigure(0, 0).pt[0];
    return C3DDPoint(p.x, FlippedY(job, p.y), 0);
}

C3DDPoint CLaserCutPath::GetStartPoint(CDRect& job, tagDEVICEPARA&) {
    tagNETDEVICEPARA unused{};
    return GetStartPoint(job, unused);
}

void CLaserCutPath::MoveEle(double dx, double dy) {
    CLaserBasePath::MoveEle(dx, dy);
    decimalmove::Rings(m_CutRings, dx, dy);
    m_bHitBoxValid = 0;
    decimalmove::Figures(m_EntryFigs, dx, dy);
    decimalmove::Figures(m_ExitFigs, dx, dy);
}

// ---- Copies ----

CBasePath* CLaserCutPath::CreateNew() {
    auto* path = new CLaserCutPath(0, m_nPriority);
    tagLASERCUTPARA block;
    GetParaBlock(block);
    path->SetParaBlock(block);
    return path;
}

BOOL CLaserCutPath::CopyDataToDst(CBasePath* dst) {
    CLaserBasePath::CopyDataToDst(dst);
    if (auto* cut = dynamic_cast<CLaserCutPath*>(dst))
        cut->CopyDataFromSrc(m_CutRings, m_EntryFigs, m_ExitFigs);
    return TRUE;
}

void CLaserCutPath::CopyDataFromSrc(CRingArray& rings, CFigureArray& entries, CFigureArray& exits) {
    m_CutRings.Add(rings);
    m_bHitBoxValid = 0;
    for (int i = 0; i < entries.GetSizes(); i++)
        m_EntryFigs.Add(entries[i]);
    for (int i = 0; i < exits.GetSizes(); i++)
        m_ExitFigs.Add(exits[i]);
}

// ---- Ring editing ----

int CLaserCutPath::ChangeLaserCutFlag(CDC* dc, CDrawOutput* output, CDRect view, int, CDPoint pt,
                                      double tolerance) {
    int ring = -1, index = -1;
    CDPoint nearest = pt;
    const double distance = m_CutRings.GetMinGraphPtDist(nearest, ring, index);
    if (ring < 0 || index < 0 || distance > tolerance)
        return 0;
    tagFIGURE f = m_CutRings.GetFigure(ring, index);
    if (f.type != FIG_LINE)
        return 0;
    f.flag = 1 - f.flag;
    m_CutRings.SetFigure(ring, index, f);
    DrawFlagLine(dc, output, view, f);
    return 1;
}

int CLaserCutPath::GetNearPathID(CDPoint& pt, CRingArray& hitRings, int& ring, CDPoint& nearPt,
                                 double& distance, double tolerance) {
    if (!m_bHitBoxValid) {
        m_HitBox = m_CutRings.GetOutRect();
        m_bHitBoxValid = 1;
    }
    // A point farther than the tolerance from the rings' box is no hit; nothing else is measured.
    if (m_CutRings.GetRingNumbers() > 0 &&
        (pt.x < m_HitBox.left - tolerance || pt.x > m_HitBox.right + tolerance ||
         pt.y < m_HitBox.top - tolerance || pt.y > m_HitBox.bottom + tolerance)) {
        nearPt = pt;
        ring = -1;
        distance = GEOM_NO_DISTANCE;
        return 0;
    }
    nearPt = pt;
    distance = m_CutRings.GetMinGraphPtDist(nearPt, ring);
    if (!(distance < tolerance))
        return 0;
    // The rings are copied for a hit only: the manager asks every path for every mouse move.
    hitRings.RemoveAll();
    hitRings.Add(m_CutRings);
    return 1;
}

int CLaserCutPath::SetPathStart(int ring, CDPoint pt) {
    CRingArray copy;
    copy.Add(m_CutRings);
    m_CutRings.RemoveAll();
    CFigureArray figs, chain;
    for (int r = 0; r < copy.GetRingNumbers(); r++) {
        copy.GetRing(figs, r);
        const int n = figs.GetSizes();
        if (r != ring || !RingIsClosed(copy, r)) {
            m_CutRings.AddNewRing(figs);
            continue;
        }
        int best = 0;
        double bestDist = 0;
        CDPoint foot;
        for (int k = 0; k < n; k++) {
            CDPoint q;
            const double d = GetDistPtToFigure(pt, figs[k], q);
            if (k == 0 || d < bestDist) {
                best = k;
                bestDist = d;
                foot = q;
            }
        }
        const tagFIGURE b = figs[best];
        const CDPoint bStart = b.pt[0], bEnd = b.pt[3];
        const double t = GetFigurePara(b, foot);
        chain.RemoveAll();
        if (foot == bStart) {
            chain.Add(b);
        } else if (foot != bEnd) {
            tagFIGURE tail = b;
            if (GetPartFig(tail, t, 1))
                chain.Add(tail);
        }
        for (int k = best + 1; k < n; k++)
            chain.Add(figs[k]);
        for (int k = 0; k < best; k++)
            chain.Add(figs[k]);
        if (foot == bEnd) {
            chain.Add(b);
        } else if (foot != bStart) {
            tagFIGURE head = b;
            if (GetPartFig(head, 0, t))
                chain.Add(head);
        }
        m_CutRings.AddNewRing(chain);
    }
    SetEntryExitFigs(0);
    return 1;
}

int CLaserCutPath::ReversePathRing(int ring) {
    CRingArray copy;
    copy.Add(m_CutRings);
    m_CutRings.RemoveAll();
    CFigureArray figs;
    for (int r = 0; r < copy.GetRingNumbers(); r++) {
        copy.GetRing(figs, r);
        if (r == ring)
            ReverseFigureArray(figs);
        m_CutRings.AddNewRing(figs);
    }
    SetEntryExitFigs(0);
    return 1;
}

namespace {

// Moves the group marked `moving` in front of the group marked `other` (moving 2, other 1 for a move
// to the previous sibling; moving 1, other 2 for a move to the next). Returns ring's new index.
int MoveGroup(CRingArray& rings, CRingArray& copy, const std::vector<int>& marks, int front, int ring) {
    const int count = copy.GetRingNumbers();
    // The other group's first ring (in index order, nested rings come before the ring around them) is
    // where the front group goes.
    const int otherMark = 3 - front;
    int pos = 0;
    while (pos < count && marks[pos] != otherMark)
        pos++;
    std::vector<int> order;
    for (int r = 0; r < pos; r++)
        order.push_back(r);
    for (int r = pos; r < count; r++)
        if (marks[r] == front)
            order.push_back(r);
    for (int r = pos; r < count; r++)
        if (marks[r] != front)
            order.push_back(r);
    rings.RemoveAll();
    CFigureArray figs;
    int moved = -1;
    for (int i = 0; i < (int)order.size(); i++) {
        copy.GetRing(figs, order[i]);
        rings.AddNewRing(figs);
        if (order[i] == ring)
            moved = i;
    }
    return moved;
}

// Moves ring, with the rings nested in it, before its previous sibling (step -1) or behind its next one
// (step 1), siblings sharing the ring's parent. The ring's new index, or -1 and nothing changed.
int MoveRingAmongSiblings(CRingArray& rings, int ring, int step) {
    const int count = rings.GetRingNumbers();
    if (ring < 0 || ring >= count)
        return -1;
    CRingArray copy;
    copy.Add(rings);
    CWordArray levels;
    std::vector<int> parents(count, -1);
    GetPropInOut(copy, levels, parents.data());
    int sibling = -1;
    for (int r = ring + step; r >= 0 && r < count && sibling < 0; r += step)
        if (parents[r] == parents[ring])
            sibling = r;
    if (sibling < 0)
        return -1;
    std::vector<int> marks(count, 0);
    MarkSubtree(marks, parents, sibling, 1);
    MarkSubtree(marks, parents, ring, 2);
    // The earlier of the two groups keeps its place for the later one, which comes first from there on.
    return MoveGroup(rings, copy, marks, step < 0 ? 2 : 1, ring);
}

} // namespace

int CLaserCutPath::MovePathRingPrev(int ring) {
    const int moved = MoveRingAmongSiblings(m_CutRings, ring, -1);
    if (moved >= 0)
        SetEntryExitFigs(0);
    return moved;
}

int CLaserCutPath::MovePathRingNext(int ring) {
    const int moved = MoveRingAmongSiblings(m_CutRings, ring, 1);
    if (moved >= 0)
        SetEntryExitFigs(0);
    return moved;
}

// ---- Parameter block ----

void CLaserCutPath::GetParaBlock(tagLASERCUTPARA& b) {
    std::memset(&b, 0, sizeof(b));
    b.nVersion = LASER_CUT_PARA_VERSION;
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayerID;
    b.nCutPos = m_nCutPos;
    b.bCompensate = m_bCompensate;
    b.fCompDist = m_fCompDist;
    b.nExitStyle = m_nExitStyle;
    b.fExitAngle = m_fExitAngle;
    b.fExitLength = m_fExitLength;
    b.fCurveTol = m_fCurveTol;
    b.nMaxPower = m_nMaxPower;
    b.fSpeed = m_fSpeed;
    b.nEntryStyle = m_nEntryStyle;
    b.fEntryAngle = m_fEntryAngle;
    b.fEntryLength = m_fEntryLength;
    b.curve = m_PowerCurve;
    b.nModeKind = m_nLaserPara1;
    b.fCloseComp = m_fCloseComp;
    b.fMinPower = GetMinPower();
    b.fLaserPara2 = m_fLaserPara2;
    b.nSmoothMode = m_nSmoothMode;
    b.fSmoothValue = m_fSmoothValue;
    b.nReserved = m_nReserved;
    b.bStartAtCorner = m_bStartAtCorner;
    b.nDirection = m_nDirection;
    b.nModeGroup = m_nModeGroup;
    b.mode = m_ModeInfo;
    b.fLengthWord = GetLengthWord();
    b.bDashCut = m_bDashCut;
    b.fDashLength = m_fDashLength;
    b.fGapLength = m_fGapLength;
    b.nGapPower = m_nGapPower;
    b.bTrailOffset = m_bTrailOffset;
    b.fTrailLength = m_fTrailLength;
    b.fSwivelAngle = m_fSwivelAngle;
    b.bCornerRound = m_bCornerRound;
    b.fCornerRadius = m_fCornerRadius;
    b.nHeaderOption = m_nHeaderOption;
}

void CLaserCutPath::SetParaBlock(const tagLASERCUTPARA& b) {
    m_nPriority = b.nPriority;
    m_nLayerID = b.nLayer;
    m_nCutPos = b.nCutPos;
    m_bCompensate = b.bCompensate;
    m_fCompDist = b.fCompDist;
    m_nExitStyle = b.nExitStyle;
    m_fExitAngle = b.fExitAngle;
    m_fExitLength = b.fExitLength;
    m_fCurveTol = b.fCurveTol;
    m_nMaxPower = b.nMaxPower;
    m_fSpeed = b.fSpeed;
    m_nEntryStyle = b.nEntryStyle;
    m_fEntryAngle = b.fEntryAngle;
    m_fEntryLength = b.fEntryLength;
    m_PowerCurve = b.curve;
    m_nLaserPara1 = b.nModeKind;
    m_fCloseComp = b.fCloseComp;
    SetMinPower(b.fMinPower);
    m_fLaserPara2 = b.fLaserPara2;
    m_nSmoothMode = b.nSmoothMode;
    m_fSmoothValue = b.fSmoothValue;
    m_nReserved = b.nReserved;
    m_bStartAtCorner = b.bStartAtCorner;
    m_nDirection = b.nDirection;
    m_nModeGroup = b.nModeGroup;
    m_ModeInfo = b.mode;
    SetLengthWord(b.fLengthWord);
    m_bDashCut = b.bDashCut;
    m_fDashLength = b.fDashLength;
    m_fGapLength = b.fGapLength;
    m_nGapPower = b.nGapPower;
    m_bTrailOffset = b.bTrailOffset;
    m_fTrailLength = b.fTrailLength;
    m_fSwivelAngle = b.fSwivelAngle;
    m_bCornerRound = b.bCornerRound;
    m_fCornerRadius = b.fCornerRadius;
    m_nHeaderOption = b.nHeaderOption;
}

int CLaserCutPath::SaveDesignToFile(CFile& file, int) {
    tagLASERCUTPARA block;
    GetParaBlock(block);
    file.Write(&block, sizeof(block));
    return 1;
}

int CLaserCutPath::ReadDesignToFile(CFile& file, int) {
    tagLASERCUTPARA block;
    std::memset(&block, 0, sizeof(block));
    BYTE* base = reinterpret_cast<BYTE*>(&block);
    auto read = [&](size_t offset, size_t bytes) {
        if (file.Read(base + offset, (UINT)bytes) != bytes)
            AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
    };
    // The fields every version holds, through the direction setting.
    read(0, offsetof(tagLASERCUTPARA, nModeGroup));
    const int version = block.nVersion;
    if (version >= 101)
        read(offsetof(tagLASERCUTPARA, nModeGroup), 4);
    if (version >= 105)
        read(offsetof(tagLASERCUTPARA, mode), sizeof(tagLASERMODEINFO));
    else if (version >= 102)
        read(offsetof(tagLASERCUTPARA, mode), LASERMODEINFO_OLD_SIZE);
    if (version >= 103)
        read(offsetof(tagLASERCUTPARA, fLengthWord),
             offsetof(tagLASERCUTPARA, bTrailOffset) - offsetof(tagLASERCUTPARA, fLengthWord));
    if (version >= 104)
        read(offsetof(tagLASERCUTPARA, bTrailOffset),
             sizeof(tagLASERCUTPARA) - offsetof(tagLASERCUTPARA, bTrailOffset));
    SetParaBlock(block);
    return 1;
}

// ---- Archive record ----

void CLaserCutPath::WriteEle(CArchive& ar) {
    CLaserBasePath::WriteEle(ar);
    ar << (int32_t)m_nCutPos << (int32_t)m_bCompensate << m_fCompDist << (int32_t)m_nExitStyle << m_fExitAngle
       << m_fExitLength << m_fCurveTol << (int32_t)m_nMaxPower << m_fSpeed << (int32_t)m_nEntryStyle
       << m_fEntryAngle << m_fEntryLength;
    ar.Write(&m_PowerCurve, sizeof(m_PowerCurve));
    ar << (int32_t)m_nLaserPara1;
    m_CutRings.WriteToFile(ar);
    m_EntryFigs.WriteToFile(ar);
    m_ExitFigs.WriteToFile(ar);
    ar << m_fCloseComp << GetMinPower() << m_fLaserPara2 << (int32_t)m_nReserved << (int32_t)m_bStartAtCorner
       << (int32_t)m_nDirection << (int32_t)m_nModeGroup << GetLengthWord() << (int32_t)m_bDashCut
       << m_fDashLength << m_fGapLength << (int32_t)m_nGapPower << (int32_t)m_bTrailOffset << m_fTrailLength
       << m_fSwivelAngle << (int32_t)m_bCornerRound << m_fCornerRadius << (int32_t)m_nHeaderOption;
}

void CLaserCutPath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CLaserBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    ar >> m_nCutPos >> m_bCompensate >> m_fCompDist >> m_nExitStyle >> m_fExitAngle >> m_fExitLength >>
        m_fCurveTol >> m_nMaxPower >> m_fSpeed >> m_nEntryStyle >> m_fEntryAngle >> m_fEntryLength;
    if (docVersion >= LASER_CUT_DOC_CURVE) {
        if (ar.Read(&m_PowerCurve, sizeof(m_PowerCurve)) != sizeof(m_PowerCurve))
            AfxThrowArchiveException(CArchiveException::endOfFile);
    } else {
        BYTE old[LASER_CUT_OLD_CURVE_BYTES];
        if (ar.Read(old, sizeof(old)) != sizeof(old))
            AfxThrowArchiveException(CArchiveException::endOfFile);
        SetDefaultPowerCurve(m_PowerCurve);
    }
    ar >> m_nLaserPara1;
    m_CutRings.RemoveAll();
    m_EntryFigs.RemoveAll();
    m_ExitFigs.RemoveAll();
    m_bHitBoxValid = 0;
    m_CutRings.ReadFromFile(ar);
    // A figure count the archive cannot hold would leave every later field out of step.
    if (m_EntryFigs.ReadFromFile(ar) == 0 || m_ExitFigs.ReadFromFile(ar) == 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    ar >> m_fCloseComp;
    if (docVersion >= LASER_CUT_DOC_WORDS) {
        float minPower = 0;
        ar >> minPower >> m_fLaserPara2;
        SetMinPower(minPower);
    }
    if (docVersion >= LASER_CUT_DOC_RESERVED)
        ar >> m_nReserved;
    if (docVersion >= LASER_CUT_DOC_CORNER)
        ar >> m_bStartAtCorner;
    if (docVersion >= LASER_CUT_DOC_DIRECTION)
        ar >> m_nDirection;
    if (docVersion >= LASER_CUT_DOC_MODE) {
        ar >> m_nModeGroup;
        if (manager)
            manager->GetLaserModeInfo(m_ModeInfo, m_nModeGroup);
    }
    if (docVersion >= LASER_CUT_DOC_DASH) {
        float length = 0;
        ar >> length >> m_bDashCut >> m_fDashLength >> m_fGapLength >> m_nGapPower;
        SetLengthWord(length);
    }
    if (docVersion >= LASER_CUT_DOC_TRAIL) {
        ar >> m_bTrailOffset >> m_fTrailLength >> m_fSwivelAngle >> m_bCornerRound >> m_fCornerRadius >>
            m_nHeaderOption;
    } else {
        m_bTrailOffset = 0;
        m_fTrailLength = m_fSwivelAngle = 0;
        m_bCornerRound = 0;
        m_fCornerRadius = 0;
        m_nHeaderOption = 0;
    }
}

bool CLaserCutPath::TakeTodaysResult(CLaserCutPath& today) {
    // Today's rings are the offset library's where Calc compensates them (the same fields as Calc reads).
    const bool offset = today.m_bCompensate && (today.m_nCutPos == 0 || today.m_nCutPos == 1) &&
                        !PastLaserReach(today.m_fCompDist) &&
                        std::fabs(DecimalValue(LaidFinite(today.m_fCompDist))) > GEOM_EPS;
    if (!storedresult::TakeNearCut(
            {m_KeyIDArray, m_CutRings, m_EntryFigs, m_ExitFigs},
            {today.m_KeyIDArray, today.m_CutRings, today.m_EntryFigs, today.m_ExitFigs}, offset))
        return false;
    m_bHitBoxValid = 0;
    return true;
}
