// The letter cut-position path.
//
// Corner calculation: after Beziers become arcs, every junction of two pieces of a ring is examined.
// Between straight pieces (and arcs of at least the large radius) a turn of more than the corner angle
// is a corner; a small arc (below the small radius) that sweeps more than the corner angle is cut at its
// middle; a middle-sized arc that sweeps more than the corner angle is bent at its ends. A ring without
// any position gets its start and end. Positions within the merge distance of the previous reference
// along the ring are merged, corners winning over other positions.
//
// Bevel-based calculation: the outline's bevel (routemath's bevel calculation) breaks at convex corners
// and stays shallow where the letter is narrow; the edge starts where that happens become positions.
//
// The products walk the list ring run by ring run, measuring each position by its distance from the
// ring start along the outline (mirrored for a reversed ring).
#include "setwordcutpospath.h"

#include "bevelrings.h"
#include "calc3dpath.h"
#include "decimalword.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "ringnest.h"
#include "routemath.h"
#include "decimalmove.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Indices into the colour set from which Draw takes its two mark pens.
constexpr int COLOR_CIRCLE_MARK = 5;
constexpr int COLOR_SQUARE_MARK = 2;
constexpr COLORREF RUN_START_TEXT = RGB(0, 0, 255);
constexpr COLORREF RUN_NEXT_TEXT = RGB(255, 0, 0);
constexpr int MARK_PIXELS = 5;
constexpr double BEVEL_BREAK_SLACK = 0.01;   // mm
constexpr double BEVEL_DEPTH_FACTOR = 1.414; // bevel width to the depth passed to the bevel calculation
constexpr double STRIP_GAP = 10.0;           // mm between strips, and the length of the end tick

// Quarter turns: with y upwards (1, 0) becomes (0, 1) here and (0, -1) in the next function.
CDPoint Turn90(const CDPoint& v) { return CDPoint(-v.y, v.x); }
CDPoint TurnMinus90(const CDPoint& v) { return CDPoint(v.y, -v.x); }

// The tangent at an arc's point along its direction of travel.
CDPoint ArcTangent(const tagFIGURE& f, const CDPoint& at) {
    // pt[1] is the arc's centre, so the radius vector turned a quarter points along the travel;
    // flag chooses the way round. The result is as long as the radius, not a unit vector, which
    // suits callers that need a direction alone.
    CDPoint c = f.pt[1];
    CDPoint out(at.x - c.x, at.y - c.y);
    return f.flag ? Turn90(out) : TurnMinus90(out);
}

// A vector too short to have a direction comes back as it is, which avoids dividing by zero.
CDPoint Unit(const CDPoint& v) {
    double l = v.GetLength();
    return l < CUTWORD_EPS ? v : CDPoint(v.x / l, v.y / l);
}

// Turn of more than the corner angle, C = cos(cornerAngle / 2).
bool IsCorner(const CDPoint& u, const CDPoint& v, double c) {
    // Half the sum of two unit vectors that differ by an angle w has the length cos(w / 2), so a
    // sharper turn gives a shorter vector. With a corner angle of 60 degrees c is 0.866: a turn of
    // 90 gives 0.707 and is a corner, a turn of 30 gives 0.966 and is not. A full reversal gives
    // 0.
    CDPoint a = Unit(u), b = Unit(v);
    return CDPoint((a.x + b.x) / 2, (a.y + b.y) / 2).GetLength() < c;
}

tagCUTWORDPT MakePt(const CDPoint& p, int ring, int figure, int corner) {
    tagCUTWORDPT t;
    t.x = p.x;
    t.y = p.y;
    t.nRing = ring;
    t.nFigure = (INT16)figure;
    t.nCorner = (INT16)corner;
    return t;
}

void AppendStep(CDPointArray& pts, CDPoint& cur, const CDPoint& ref, bool horizontal, double delta) {
    // The step goes back towards the reference and past it, so a strip winds around its start
    // instead of running away. From (0, 0) the steps 10, 30, 50, 10, taken horizontal and vertical
    // in turn, reach (-10, 0), (-10, -30), (40, -30) and (40, -20).
    if (horizontal)
        cur.x += cur.x >= ref.x ? -delta : delta;
    else
        cur.y += cur.y >= ref.y ? -delta : delta;
    pts.Add(cur);
}

} // namespace

CSetWordCutPosPath::CSetWordCutPosPath() = default;
CSetWordCutPosPath::CSetWordCutPosPath(int srcEleId, int priority) : CBasePath(srcEleId, priority) {}
CSetWordCutPosPath::~CSetWordCutPosPath() = default;

// ---- Plain slots ----

int CSetWordCutPosPath::OutputUSB(CFile&, C3DDPoint&, tagDEVICEPARA, tagSPEEDPARA, CDWordArray&, CWordArray&,
                                  char*, int&, CDRect&) {
    // Nothing is written and the caller's position, counters and range stay untouched, yet the
    // result is 1 like that of the other output slots here.
    return 1;
}
int CSetWordCutPosPath::NetOutput(CFile&, C3DDPoint&, tagNETDEVICEPARA, tagNETSPEEDPARA, CDWordArray&,
                                  CWordArray&, char*, int&, CDRect&) {
    return 1;
}
int CSetWordCutPosPath::OutputFile(CFile&, int) { return 1; }
CDRect CSetWordCutPosPath::GetOutRange(double& zMin, double& zMax) {
    zMin = zMax = 0;
    return m_ResultRings.GetExtentRect();
}
CDRect CSetWordCutPosPath::GetMoveRange(float) { return CDRect(); }
int CSetWordCutPosPath::GetDesignPathType() { return DESIGN_PATH_SET_WORD_CUT_POS; }
CString CSetWordCutPosPath::GetPathName() { return CString("P"); }
int CSetWordCutPosPath::SaveDesignToFile(CFile&, int) { return 1; }
int CSetWordCutPosPath::ReadDesignToFile(CFile&, int) { return 1; }
int CSetWordCutPosPath::EditPara(CString&, CPathManager*) { return 1; }

// An empty string means that there is an outline to work with; otherwise the text is the reason to
// report.
CString CSetWordCutPosPath::MissingOutput() const {
    return m_ResultRings.GetRingNumbers() > 0 ? CString() : CString("it has no outline to slot or fold");
}

CBasePath* CSetWordCutPosPath::CreateNew() { return nullptr; }
BOOL CSetWordCutPosPath::CopyDataToDst(CBasePath*) { return TRUE; }
void CSetWordCutPosPath::CopyDataFromSrc(CRingArray&, CFigureArray&, CFigureArray&) {}

// ---- Measures ----

bool CSetWordCutPosPath::Holds(int ring, int figure) const {
    // A position names its outline piece by two indices, and this test has to pass before they are
    // used on m_ResultRings.
    return ring >= 0 && ring < m_ResultRings.GetRingNumbers() && figure >= 0 &&
           figure < m_ResultRings.GetRingFigureNumber(ring);
}

double CSetWordCutPosPath::DistOf(const tagCUTWORDPT& p, const CArray<double, double>& lengths) const {
    // A position whose piece is not in the outline counts as lying at the ring start.
    if (!Holds(p.nRing, p.nFigure))
        return 0;
    return m_ResultRings.GetDistToStart(lengths, p.nRing, p.nFigure, CDPoint(p.x, p.y));
}

double CSetWordCutPosPath::RingLength(int ring, const CArray<double, double>& lengths) const {
    int n = ring >= 0 && ring < m_ResultRings.GetRingNumbers() ? m_ResultRings.GetRingFigureNumber(ring) : 0;
    if (n == 0)
        return 0;
    // The figure index goes along with the point because on a closed ring the end point is also
    // the start point, and the coordinates alone could not tell the full length from zero.
    CDPoint end = m_ResultRings.GetFigure(ring, n - 1).pt[3];
    return m_ResultRings.GetDistToStart(lengths, ring, n - 1, end);
}

// Gives the first and last list index of a ring's positions, or -1 for both and false when it has
// none. Callers treat everything between the two as the ring's own, so the positions of one ring
// must stand together in the list.
bool CSetWordCutPosPath::RingRun(int ring, int& first, int& last) const {
    first = last = -1;
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++)
        if (m_CutWordPts[i].nRing == ring) {
            if (first < 0)
                first = (int)i;
            last = (int)i;
        }
    return first >= 0;
}

// Without a position on the ring the result is -1 and the distance 0, so a caller has to test the
// index before it trusts the distance. Of equally near positions the first in the list wins.
int CSetWordCutPosPath::NearestOfRing(int ring, const CDPoint& pt, double& distance) const {
    int best = -1;
    distance = 0;
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++) {
        const tagCUTWORDPT& p = m_CutWordPts[i];
        if (p.nRing != ring)
            continue;
        double d = std::hypot(p.x - pt.x, p.y - pt.y);
        if (best < 0 || d < distance)
            best = (int)i, distance = d;
    }
    return best;
}

// ---- Corner calculation ----

void CSetWordCutPosPath::Calc(int, CRingArray& rings, float smallRadius, float largeRadius, float cornerAngle,
                              float mergeDistance) {
    ChangeBezierToArc(m_ResultRings, rings, CUTWORD_ARC_TOLERANCE);
    // The typed limits as the decimals they hold: a radius or a distance on a limit falls on the side the
    // typed digits give.
    const double angle = DecimalValue(cornerAngle), smallR = DecimalValue(smallRadius),
                 largeR = DecimalValue(largeRadius), merge = DecimalValue(mergeDistance);
    // The half angle in radians, as IsCorner expects it: degrees times pi / 180, halved.
    const double c = std::cos(angle * CUTWORD_PI / 360);
    // The corner angle in radians. Times a radius it is the length of an arc that sweeps just that
    // angle: at 60 degrees and radius 10 it is 10.47, so a longer arc of that radius sweeps more.
    const double sweepFactor = angle * CUTWORD_PI / 180;
    for (int r = 0; r < m_ResultRings.GetRingNumbers(); r++) {
        const int n = m_ResultRings.GetRingFigureNumber(r);
        bool any = false;
        for (int j = 0; j < n; j++) {
            // The modulo pairs the last figure with the first, so the closing junction is examined
            // too; a ring of one figure is paired with itself.
            const tagFIGURE A = m_ResultRings.GetFigure(r, j), B = m_ResultRings.GetFigure(r, (j + 1) % n);
            const double lenA = GetLineLength(A), lenB = GetLineLength(B);
            // A piece without length has no direction to compare. Both junctions that touch it are
            // passed over, and its two neighbours are not compared with each other either.
            if (lenA < CUTWORD_EPS || lenB < CUTWORD_EPS)
                continue;
            const bool lineA = A.type == FIG_LINE, lineB = B.type == FIG_LINE;
            if ((!lineA && A.type != FIG_EARC) || (!lineB && B.type != FIG_EARC))
                continue;
            const CDPoint joint = A.pt[3];
            const CDPoint aEnd = A.pt[3], aStart = A.pt[0], bStart = B.pt[0], bEnd = B.pt[3];
            const CDPoint u = lineA ? CDPoint(aEnd.x - aStart.x, aEnd.y - aStart.y) : ArcTangent(A, aEnd);
            const CDPoint v = lineB ? CDPoint(bEnd.x - bStart.x, bEnd.y - bStart.y) : ArcTangent(B, bStart);
            const CDPoint ca = A.pt[1], cb = B.pt[1];
            // A line gets radius 0, which the branches below never read: they look at a radius
            // only where the piece is an arc.
            const double rA = lineA ? 0 : std::hypot(ca.x - aEnd.x, ca.y - aEnd.y);
            const double rB = lineB ? 0 : std::hypot(cb.x - bStart.x, cb.y - bStart.y);
            const bool sweepA = !lineA && rA * sweepFactor < lenA;
            const bool sweepB = !lineB && rB * sweepFactor < lenB;
            // Besides adding the position this notes that the ring has one, which keeps the start
            // and end pair below from being added.
            auto add = [&](const CDPoint& p, int corner) {
                tagCUTWORDPT t = MakePt(p, r, j, corner);
                m_CutWordPts.Add(t);
                any = true;
            };
            // Trimming a copy of B to its first half puts the half's end point at the middle of
            // the arc. It is no corner, so the merge may drop it.
            auto middleOfB = [&]() {
                tagFIGURE half = B;
                GetPartFig(half, 0, 0.5);
                add(half.pt[3], 0);
            };
            if (lineA && lineB) {
                if (IsCorner(u, v, c))
                    add(joint, 1);
            } else if (lineA) {
                // From a line into an arc the size of the arc decides: a small one is cut at its
                // middle, a middle-sized one is bent where it begins, and a large one is treated
                // like a straight piece.
                if (rB < smallR) {
                    if (sweepB)
                        middleOfB();
                } else if (rB < largeR) {
                    if (sweepB)
                        add(joint, 0);
                } else if (IsCorner(u, v, c)) {
                    add(joint, 1);
                }
            } else if (lineB) {
                // Nothing is added for a small arc that ends here: its middle was dealt with at
                // the junction before, where the same arc was B. Adding it again would double the
                // position.
                if (rA < smallR) {
                } else if (rA < largeR) {
                    if (sweepA)
                        add(joint, 0);
                } else if (IsCorner(u, v, c)) {
                    add(joint, 1);
                }
            } else {
                // Between two arcs this test and the large-radius test below can both add the same
                // joint. The repeat lies at distance 0 from the first and is no corner, so the
                // merge removes it.
                if (rA >= smallR && rA < largeR && sweepA)
                    add(joint, 0);
                if (rB < smallR) {
                    if (sweepB)
                        middleOfB();
                } else if (rB >= largeR && IsCorner(u, v, c)) {
                    // Marked as no corner although the turn is one, so between two arcs the joint
                    // can be merged away where a joint with a line would stay.
                    add(joint, 0);
                }
            }
        }
        // On a closed ring, a circle for example, the two positions share one point but are
        // measured at 0 and at the full length, so the merge keeps both unless the whole ring is
        // within the merge distance.
        if (!any && n > 0) {
            tagCUTWORDPT s = MakePt(m_ResultRings.GetFigure(r, 0).pt[0], r, 0, 0);
            tagCUTWORDPT e = MakePt(m_ResultRings.GetFigure(r, n - 1).pt[3], r, n - 1, 0);
            m_CutWordPts.Add(s);
            m_CutWordPts.Add(e);
        }
    }

    // Merge along each ring.
    CArray<double, double> lengths;
    m_ResultRings.SetInitLength(lengths);
    int prevRing = -1;
    double refDist = 0;
    // The index moves on only past an entry that stays; after a removal the next entry has already
    // slid into place. The first position of a ring always stays at this step and becomes the
    // reference, so i - 1 below belongs to the same ring.
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize();) {
        const tagCUTWORDPT& p = m_CutWordPts[i];
        const double d = DistOf(p, lengths);
        if (p.nRing != prevRing) {
            prevRing = p.nRing;
            refDist = d;
            i++;
        } else if (std::fabs(refDist - d) <= merge) {
            // An ordinary position near the reference goes. A corner replaces an ordinary position
            // just before it and becomes the reference, and two corners both stay. With a merge
            // distance of 2, an ordinary position at 10, a corner at 11 and an ordinary one at
            // 12.5 leave just the corner: 11 displaces 10, then 12.5 is 1.5 from it.
            if (p.nCorner == 0) {
                m_CutWordPts.RemoveAt(i);
            } else if (m_CutWordPts[i - 1].nCorner == 0) {
                m_CutWordPts.RemoveAt(i - 1);
                refDist = d;
            } else {
                i++;
            }
        } else {
            refDist = d;
            i++;
        }
    }
    // The sides are judged after the merge, when the list holds just the positions that stay.
    JudgeCutPosInner();
}

// ---- Inner side ----

void CSetWordCutPosPath::JudgeCutPosInner() {
    const int nr = m_ResultRings.GetRingNumbers();
    CWordArray levels;
    // At least one element, so that the arrays are never empty.
    std::vector<int> parents((size_t)std::max(nr, 1));
    std::vector<int> dirs((size_t)std::max(nr, 1), 1);
    if (nr > 0) {
        GetPropInOut(m_ResultRings, levels, parents.data());
        for (int r = 0; r < nr; r++) {
            CFigureArray figs;
            m_ResultRings.GetRing(figs, r);
            // The direction each ring runs in; a ring without figures counts as 1.
            dirs[r] = figs.GetSizes() > 0 ? figs.GetAdvDirection() : 1;
        }
    }
    // Declared outside the loop, so a position within a figure that is neither line nor arc takes
    // the side found for the position before it.
    int m = 1;
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++) {
        tagCUTWORDPT& p = m_CutWordPts[i];
        if (!Holds(p.nRing, p.nFigure))
            continue;
        const int n = m_ResultRings.GetRingFigureNumber(p.nRing);
        const tagFIGURE F = m_ResultRings.GetFigure(p.nRing, p.nFigure);
        const tagFIGURE G = m_ResultRings.GetFigure(p.nRing, (p.nFigure + 1) % n);
        const CDPoint at(p.x, p.y), fEnd = F.pt[3], fStart = F.pt[0];
        // At the end of a figure the side is that of the turn from this piece into the next.
        // Curved pieces are replaced by a step along their tangent at the joint, since a chord
        // could point to the other side of a shallow turn.
        if (at == fEnd) {
            CDPoint before = fStart;
            if (F.type != FIG_LINE) {
                CDPoint t = ArcTangent(F, fEnd);
                before = CDPoint(fEnd.x - t.x, fEnd.y - t.y);
            }
            CDPoint after = G.pt[3];
            if (G.type != FIG_LINE) {
                CDPoint gs = G.pt[0], t = ArcTangent(G, gs);
                after = CDPoint(gs.x + t.x, gs.y + t.y);
            }
            // Points in one line give 0 and count as side 1, the same as a position in the middle
            // of a line below.
            m = GetRelationOfPtLine(after, before, at) >= 0 ? 1 : 0;
        } else if (F.type == FIG_LINE) {
            m = 1;
        } else if (F.type == FIG_EARC) {
            // Within an arc there is no turn to judge, so the side of the chord on which the
            // centre lies stands in for it.
            m = GetRelationOfPtLine(CDPoint(F.pt[1]), fStart, fEnd) >= 0 ? 1 : 0;
        }
        // An odd nesting level is a ring directly inside an even one, such as the hole of a
        // letter. A ring beyond the level list counts as outermost.
        const int odd = levels.GetSize() > p.nRing ? levels[p.nRing] % 2 : 0;
        const int dir = dirs[p.nRing] ? 1 : 0;
        // Running a ring the other way swaps both the side of a turn and dir, so the flag of a
        // real turn does not depend on the drawing direction. An outer ring with dir 1 and m 1
        // gives 1; run backwards it has dir 0 and m 0 and gives 1 again. A hole has the opposite
        // sense to an outer ring.
        p.nInner = (INT16)(odd != dir ? m : !m);
    }
}

// ---- Bevel-based calculation ----

void CSetWordCutPosPath::Calc(int, CRingArray& group, float minDepth, CDRect limit, int useLimit) {
    CRingArray scratch;
    GetBevelWorkRings(scratch, group);
    CCalc3DPath calc;
    // The width may carry a sign, but the depth must not: a width of 14.14 either way gives a
    // depth of 10.
    calc.SetGraveParas(nullptr, 45.0, std::fabs(m_dBevelWidth) / BEVEL_DEPTH_FACTOR, 0.0, 0.0);
    calc.AddNewRing(scratch);
    CSurfaceParaArray surfaces;
    C3DDPointArray points;
    calc.PrepareData(surfaces, points);
    // The points of all surfaces lie in one array without separators; index is where the current
    // surface's points begin.
    INT_PTR index = 0;
    double run = 0;
    const double least = DecimalValue(minDepth);
    for (INT_PTR s = 0; s < surfaces.GetSize(); s++) {
        const tagSURFACEPARA& sf = surfaces[s];
        const C3DDPoint p1 = sf.pt[0], p2 = sf.pt[1];
        const INT_PTR count = sf.nPointNum > 0 ? sf.nPointNum : 0;
        // A surface without an edge or points is passed over, but its points must still be
        // counted, or every later surface would read those of another.
        if (p1 == p2 || count == 0 || index + count > points.GetSize()) {
            index += count;
            continue;
        }
        const C3DDPoint q = points[index];
        m_LastBevelPt = CDPoint(q.x, q.y);
        if (!useLimit || limit.PtInRect(CDPoint(p1.x, p1.y))) {
            // d is how far the surface's first point stands aside from the edge start, h how far
            // it differs in height. More aside than in height marks the break at a corner: with h
            // 10, a d of 14.14 passes and one of 10.005 stays within the slack. An h below the
            // least depth marks the narrow place.
            const double d = std::hypot(q.x - p1.x, q.y - p1.y), h = std::fabs(q.z - p1.z);
            if (d > h + BEVEL_BREAK_SLACK || h < least) {
                // The edge comes from a bevel surface and not from a ring and figure of the
                // outline, so just the place and the run length are filled in.
                tagCUTWORDPT t;
                t.x = p1.x;
                t.y = p1.y;
                t.dRunLength = run;
                m_CutWordPts.Add(t);
            }
        }
        // Edges outside the limit count as well, so the run length does not depend on which
        // positions are taken. It begins at 0 for each group.
        run += std::hypot(p2.x - p1.x, p2.y - p1.y);
        index += count;
    }
}

void CSetWordCutPosPath::Calc(int srcEleId, CRingArray& rings, float minDepth) {
    m_CutWordPts.RemoveAll();
    // Sets the growth step while the list is empty, so that the many additions that follow do not
    // reallocate one by one.
    m_CutWordPts.SetSize(0, CUTWORD_BEVEL_GROW);
    m_ResultRings.RemoveAll();
    // The rings are kept as they came; unlike the corner calculation, this one does not turn
    // Beziers into arcs.
    m_ResultRings.Add(rings);
    m_dThreshold = DecimalValue(minDepth);
    const int nr = rings.GetRingNumbers();
    if (nr == 0)
        return;
    const CDRect box = rings.GetOutRect();

    auto byRegion = [&](CRingArray& set, const CDRect& limit, int useLimit) {
        const int count = set.GetRingNumbers();
        CWordArray levels;
        std::vector<int> parents((size_t)count);
        GetPropInOut(set, levels, parents.data());
        for (int r = 0; r < count; r++) {
            // Each ring of even level opens a region made of itself and the rings directly inside
            // it. An island within a hole has level 2 and so gets a group of its own, apart from
            // the letter around it.
            if (levels[r] % 2)
                continue;
            CRingArray group;
            CFigureArray figs;
            set.GetRing(figs, r);
            group.AddNewRing(figs);
            for (int k = 0; k < count; k++)
                if (parents[k] == r) {
                    set.GetRing(figs, k);
                    group.AddNewRing(figs);
                }
            Calc(srcEleId, group, minDepth, limit, useLimit);
        }
    };
    // The first pass takes the inside of the letter, with no limit on where positions may lie.
    byRegion(rings, box, 0);

    CRingArray framed;
    framed.Add(rings);
    CDRect frame = box;
    // The frame becomes the outermost ring and shifts every level by one: outlines turn into holes
    // of the frame, and holes into regions. The second pass therefore bevels the other side of the
    // same outline.
    frame.InflateRect(4 * m_dBevelWidth, 4 * m_dBevelWidth);
    framed.Add(frame, nullptr);
    CDRect limit = box;
    // The limit keeps the frame's own edges out of the result. With a width of 5 the frame stands
    // 20 outside the box and the limit ends at 5, so no frame corner passes.
    limit.InflateRect(m_dBevelWidth, m_dBevelWidth);
    byRegion(framed, limit, 1);
}

// ---- Editing ----

int CSetWordCutPosPath::AddNewCutWordPt(int, CDPoint pt, double tolerance) {
    CDPoint onRing = pt;
    int k = -1, f = -1;
    const double D = m_ResultRings.GetMinGraphPtDist(onRing, k, f);
    // Written as a negation so that a distance that is not a number is refused too.
    if (k < 0 || !(D <= tolerance))
        return 0;
    CArray<double, double> lengths;
    m_ResultRings.SetInitLength(lengths);
    const double L = RingLength(k, lengths);
    double t = m_ResultRings.GetDistToStart(lengths, k, f, onRing);

    tagCUTWORDPT added = MakePt(pt, k, f, 0);
    INT_PTR i = 0, size = m_CutWordPts.GetSize();
    // Relies on the ring runs standing in ascending ring order, which inserting at this index also
    // keeps.
    while (i < size && m_CutWordPts[i].nRing < k)
        i++;
    if (i == size || m_CutWordPts[i].nRing != k) {
        // The ring has no position yet: nothing to take the other values from.
        m_CutWordPts.InsertAt(i, added);
        return 1;
    }
    const INT_PTR base = i;
    const double b = DistOf(m_CutWordPts[base], lengths);
    // Distances are counted onwards from the ring's first listed position, because SetPathStart
    // can let a run begin anywhere on the ring. With L 100 and a first position at 70, a position
    // at 80 comes to 10 and one at 20 comes to 50.
    auto forward = [&](double e) { return e >= b ? e - b : L - b + e; };
    t = forward(t);
    // A reversed run goes down in distance, so its order is read from its first two positions;
    // with one position it counts as ascending.
    bool ascending = true;
    if (base + 1 < size && m_CutWordPts[base + 1].nRing == k)
        ascending = DistOf(m_CutWordPts[base + 1], lengths) > b;
    INT_PTR lastOfRing = base;
    for (i = base + 1; i < size && m_CutWordPts[i].nRing == k; i++) {
        const double e = forward(DistOf(m_CutWordPts[i], lengths));
        // A later position of the run already stands here; 0 tells the caller that nothing was
        // added.
        if (std::fabs(e - t) <= CUTWORD_EPS)
            return 0;
        if (ascending ? e > t + CUTWORD_EPS : e < t - CUTWORD_EPS)
            break;
        lastOfRing = i;
    }
    // The other values come from the position that will follow the new one, even when that already
    // belongs to the next ring, or from the last in the list.
    const tagCUTWORDPT& from = m_CutWordPts[i < size ? i : size - 1];
    added.nInner = from.nInner;
    added.dReserved = from.dReserved;
    added.dRunLength = from.dRunLength;
    added.nCorner = from.nCorner;
    // The direction is taken strictly from the same ring: the products mirror each distance by
    // this flag, and a run with mixed flags would be measured from both ends.
    added.nReversed = m_CutWordPts[i < size && m_CutWordPts[i].nRing == k ? i : lastOfRing].nReversed;
    if (i < size)
        m_CutWordPts.InsertAt(i, added);
    else
        m_CutWordPts.Add(added);
    return 1;
}

int CSetWordCutPosPath::RemoveNewCutWordPt(int ring, CDPoint pt, double tolerance) {
    double d = 0;
    int n = NearestOfRing(ring, pt, d);
    // The index of the nearest position is returned even when it was too far away to be removed,
    // so a result of 0 or more does not prove a removal.
    if (n >= 0 && d < tolerance)
        m_CutWordPts.RemoveAt(n);
    return n;
}

int CSetWordCutPosPath::RemoveNewCutWordPt(CDPointArray& points) {
    int removed = 0;
    for (INT_PTR k = 0; k < points.GetSize(); k++)
        for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++)
            if (CDPoint(m_CutWordPts[i].x, m_CutWordPts[i].y) == points[k]) {
                // Each given point removes one position at most, and the search stops there
                // because the removal has shifted the list. The result says whether anything went,
                // not how many.
                m_CutWordPts.RemoveAt(i);
                removed = 1;
                break;
            }
    return removed;
}

int CSetWordCutPosPath::ReverseNewCutWordInner(int ring, CDPoint pt, double) {
    double d = 0;
    int n = NearestOfRing(ring, pt, d);
    // The tolerance is not looked at: the nearest position of the ring is switched however far
    // away it lies.
    if (n >= 0)
        m_CutWordPts[n].nInner = m_CutWordPts[n].nInner ? 0 : 1;
    return n;
}

int CSetWordCutPosPath::SetPathStart(int ring, CDPoint pt) {
    int first, last;
    if (!RingRun(ring, first, last))
        return 0;
    double d = 0;
    const int n = NearestOfRing(ring, pt, d);
    std::vector<tagCUTWORDPT> run;
    for (int i = first; i <= last; i++)
        run.push_back(m_CutWordPts[i]);
    // Makes the nearest position the first and keeps the cyclic order: A B C D with C nearest
    // becomes C D A B. The ring has a run here, so n is a valid index.
    std::rotate(run.begin(), run.begin() + (n - first), run.end());
    for (int i = first; i <= last; i++)
        m_CutWordPts[i] = run[(size_t)(i - first)];
    return 1;
}

int CSetWordCutPosPath::ReversePathRing(int ring) {
    int first, last;
    if (!RingRun(ring, first, last))
        return 0;
    // The order and the flags have to change together; the outline itself is left alone. On a ring
    // of length 100, positions at 10, 40 and 90 become 90, 40, 10, and mirrored as L - d they read
    // 10, 60, 90, ascending again.
    for (int i = first, j = last; i < j; i++, j--) {
        tagCUTWORDPT t = m_CutWordPts[i];
        m_CutWordPts[i] = m_CutWordPts[j];
        m_CutWordPts[j] = t;
    }
    for (int i = first; i <= last; i++)
        m_CutWordPts[i].nReversed = m_CutWordPts[i].nReversed ? 0 : 1;
    return 1;
}

// ---- Hit tests and moving ----

int CSetWordCutPosPath::GetNearPathID(CDPoint& pt, CRingArray& hitRings, int& ring, CDPoint& nearPt,
                                      double& distance, double tolerance) {
    CDPoint probe = pt;
    int index = -1;
    distance = m_ResultRings.GetMinGraphPtDist(probe, ring, index);
    nearPt = pt;
    // On a miss the ring, point and distance have already been written; hitRings alone keeps its
    // old content.
    if (!(distance < tolerance))
        return 0;
    hitRings.RemoveAll();
    hitRings.Add(m_ResultRings);
    return 1;
}

int CSetWordCutPosPath::GetRectSlctPoints(CDRect& rect, CDPointArray& out) {
    out.RemoveAll();
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++) {
        CDPoint p(m_CutWordPts[i].x, m_CutWordPts[i].y);
        // The coordinates are handed out unchanged, so the list can go straight to the
        // RemoveNewCutWordPt that looks positions up by equal points.
        if (rect.PtInRect(p))
            out.Add(p);
    }
    return 1;
}

void CSetWordCutPosPath::MoveEle(double dx, double dy) {
    // Outline and positions must move by the same amounts: the measures and the side test look for
    // each position on its figure.
    decimalmove::Rings(m_ResultRings, dx, dy);
    decimalmove::Places(m_CutWordPts, dx, dy);
}

// ---- Products ----

void CSetWordCutPosPath::GetLastResult(CArray<double, double>& lengths, CWordArray& innerFlags,
                                       CWordArray& counts) {
    CArray<double, double> cumulative;
    m_ResultRings.SetInitLength(cumulative);
    int ring = -1;
    double L = 0, f = 0, p = 0;
    WORD closeFlag = 0;
    int appended = 0;
    // Ends a ring with the stretch from its last position round to its first, under the first
    // position's flag. f is the distance of the first position, p that of the last one used. With
    // L 100 and positions at 10, 40 and 90 the loop gives 30 and 50 and this adds 100 - 90 + 10 =
    // 20, so the lengths make up the whole ring.
    auto close = [&]() {
        double c;
        // The run passed the ring start on its way, as 40, 90, 10 does, and only f - p = 30 is
        // left. With a single position the difference is 0 and the stretch is the whole ring.
        if (f + CUTWORD_EPS >= p) {
            c = f - p;
            if (c <= CUTWORD_EPS)
                c = L;
            lengths.Add(c);
            innerFlags.Add(closeFlag);
            appended++;
        } else {
            c = L - p + f;
            if (c > CUTWORD_EPS) {
                lengths.Add(c);
                innerFlags.Add(closeFlag);
                appended++;
            }
        }
        // One count per ring, saying how many entries of lengths and innerFlags belong to it; a
        // ring that gave none gets no count.
        if (appended > 0)
            counts.Add((WORD)appended);
    };
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++) {
        const tagCUTWORDPT& pos = m_CutWordPts[i];
        if (pos.nRing != ring) {
            if (ring != -1)
                close();
            ring = pos.nRing;
            L = RingLength(ring, cumulative);
            double d = DistOf(pos, cumulative);
            // A reversed ring is measured from its other end, so that its positions still ascend
            // in list order.
            f = p = pos.nReversed ? L - d : d;
            closeFlag = (WORD)pos.nInner;
            appended = 0;
            continue;
        }
        double d = DistOf(pos, cumulative);
        double t = pos.nReversed ? L - d : d;
        // Stays 0 for a position at the place of the previous one, which then adds neither a
        // length nor a flag.
        double seg = 0;
        if (t - p > CUTWORD_EPS)
            seg = t - p;
        else if (t < p - CUTWORD_EPS)
            seg = t + L - p;
        if (seg > CUTWORD_EPS) {
            lengths.Add(seg);
            innerFlags.Add((WORD)pos.nInner);
            appended++;
            p = t;
        }
    }
    // Inside the loop a ring is closed when the next one begins, so the last needs its closing
    // here.
    if (ring != -1)
        close();
}

void CSetWordCutPosPath::GetLastFoldResult(CArray<double, double>& lengths, CArray<double, double>& zeros,
                                           CArray<double, double>& angles, CWordArray& flags, CWordArray& counts,
                                           double step) {
    int handled = -1;
    bool first = true;
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++) {
        const tagCUTWORDPT& pos = m_CutWordPts[i];
        // Just the first position of a ring run matters: it is where the outline is cut open. The
        // others are passed over.
        if (!first && pos.nRing == handled)
            continue;
        first = false;
        handled = pos.nRing;
        if (!Holds(pos.nRing, pos.nFigure))
            continue;
        CFigureArray figs, chain;
        m_ResultRings.GetRing(figs, pos.nRing);
        const int n = figs.GetSizes();
        const CDPoint at(pos.x, pos.y);
        const tagFIGURE F = figs[pos.nFigure];
        // A cut at the very start needs no splitting, as the ring already begins there.
        if (pos.nFigure == 0 && at == CDPoint(F.pt[0])) {
            for (int k = 0; k < n; k++)
                chain.Add(figs[k]);
        } else {
            // The cut figure is split at t and its two parts go to the two ends of the chain. With
            // four figures and a cut a quarter into figure 2 the chain is the rest of 2, then 3,
            // 0, 1 and the first quarter of 2. A part without length is left out.
            const double t = GetFigurePara(F, at);
            tagFIGURE before = F, after = F;
            GetPartFig(before, 0, t);
            GetPartFig(after, t, 1);
            if (t < 1 - CUTWORD_EPS)
                chain.Add(after);
            for (int k = pos.nFigure + 1; k < n; k++)
                chain.Add(figs[k]);
            for (int k = 0; k < pos.nFigure; k++)
                chain.Add(figs[k]);
            if (t > CUTWORD_EPS)
                chain.Add(before);
        }
        // Reversed after the splitting, so the cut remains at both ends of the chain.
        if (pos.nReversed)
            ReverseFigureArray(chain);
        // The thinning takes a chain that ends where it starts as closed and may drop that point when it
        // lies on a straight side; here it is the cut, where the program must begin and end. Such a chain
        // is flattened without its last figure, which follows on its own.
        CDPointArray pts;
        const int nc = chain.GetSizes();
        if (nc >= 2 && CDPoint(chain[0].pt[0]) == CDPoint(chain[nc - 1].pt[3])) {
            CFigureArray head, tail;
            for (int k = 0; k + 1 < nc; k++)
                head.Add(chain[k]);
            tail.Add(chain[nc - 1]);
            CDPointArray rest;
            GetLinePointArray(pts, head, step, 1);
            GetLinePointArray(rest, tail, step, 1);
            // The tail begins where the head ended; that point is dropped when the two agree, or a
            // segment of length 0 would enter the lengths and angles.
            for (INT_PTR k = 0; k < rest.GetSize(); k++)
                if (k > 0 || pts.GetSize() == 0 || !(rest[k] == pts[pts.GetSize() - 1]))
                    pts.Add(rest[k]);
        } else {
            GetLinePointArray(pts, chain, step, 1);
        }
        const INT_PTR K = pts.GetSize();
        // Without a segment the ring gives no entries at all, not even a count.
        if (K < 2)
            continue;
        auto seg = [&](INT_PTR k) { // segment k, 1-based: from point k - 1 to point k
            return CDPoint(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y);
        };
        // All four arrays get K entries per ring, one for each point, and counts gets K; the
        // reader can split them by that alone. A square of side 10 cut at a corner has K 5 and the
        // lengths 1, 10, 10, 10, 10. The leading 1.0 fills the place of the first point, which no
        // segment leads to.
        lengths.Add(1.0);
        for (INT_PTR k = 1; k < K; k++)
            lengths.Add(seg(k).GetLength());
        const bool closed = pts[K - 1] == pts[0];
        // On a closed chain the start angle is the turn from the last segment into the first; an
        // open one has no such turn and takes the fixed value.
        angles.Add(closed ? seg(1).GetIncludeAngle(seg(K - 1)) : CUTWORD_OPEN_START_ANGLE);
        for (INT_PTR k = 2; k <= K - 1; k++)
            angles.Add(seg(k).GetIncludeAngle(seg(k - 1)));
        // The end point's place. With the start angle and the K - 2 turns between, this makes K
        // angles.
        angles.Add(0.0);
        for (INT_PTR k = 0; k < K; k++) {
            zeros.Add(0.0);
            flags.Add(1);
        }
        counts.Add((WORD)K);
    }
}

void CSetWordCutPosPath::GetLastRing(CRingArray& out) {
    CArray<double, double> cumulative;
    m_ResultRings.SetInitLength(cumulative);
    // The rings in list order, ring 0 first.
    std::vector<int> order;
    // Ring 0 gets a strip even without a position; another ring without one gets none.
    if (m_ResultRings.GetRingNumbers() > 0)
        order.push_back(0);
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++) {
        int r = m_CutWordPts[i].nRing;
        if (r >= 0 && r < m_ResultRings.GetRingNumbers() && std::find(order.begin(), order.end(), r) == order.end())
            order.push_back(r);
    }
    bool firstStrip = true;
    for (size_t k = 0; k < order.size(); k++) {
        const int r = order[k];
        std::vector<double> dists;
        for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++)
            if (m_CutWordPts[i].nRing == r)
                dists.push_back(DistOf(m_CutWordPts[i], cumulative));
        // A strip shows the ring from its start, so the distances are sorted and neither a moved
        // start nor a reversal changes the drawing.
        std::sort(dists.begin(), dists.end());
        CDPoint start(0, 0);
        if (!firstStrip)
            start = CDPoint(out.GetExtentRect().right + STRIP_GAP, 0); // the gap from the strip as drawn
        firstStrip = false;
        const CDPoint ref = start;
        CDPoint cur = start;
        CDPointArray pts;
        pts.Add(cur);
        bool horizontal = true;
        double prev = 0;
        for (double d : dists) {
            // Each stretch between positions becomes one step and each position a bend. On a ring
            // of length 100, positions at 10, 40 and 90 give steps of 10, 30 and 50, and the rest
            // of 10 follows below.
            if (d - prev > CUTWORD_EPS) {
                AppendStep(pts, cur, ref, horizontal, d - prev);
                horizontal = !horizontal;
            }
            prev = std::max(prev, d);
        }
        const double rest = RingLength(r, cumulative) - prev;
        if (rest > CUTWORD_EPS) {
            AppendStep(pts, cur, ref, horizontal, rest);
            horizontal = !horizontal;
        }
        // The tick is one more bend that shows where the last stretch ends. A ring with a position
        // right at its end goes without it, except in the last strip.
        if (rest > CUTWORD_EPS || k + 1 == order.size())
            AppendStep(pts, cur, ref, horizontal, STRIP_GAP);
        out.AddNewRing(pts);
    }
}

// ---- Drawing ----

void CSetWordCutPosPath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
                              int showOrder) {
    if (!dc || !output)
        return;
    const tagCOLORSET* set = colors.GetColorSetPtr();
    CPen circlePen(PS_SOLID, 1, set->crColor[COLOR_CIRCLE_MARK]);
    CPen squarePen(PS_SOLID, 1, set->crColor[COLOR_SQUARE_MARK]);
    CPen* oldPen = dc->SelectObject(&circlePen);
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();
    const double h = output->CPtoPP(MARK_PIXELS);
    int ring = -1, number = 0;
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++) {
        const tagCUTWORDPT& p = m_CutWordPts[i];
        const CDPoint c(p.x, p.y);
        CString label;
        // A change of ring starts a run: its first position gets a square and a label such as 2-1,
        // and the following ones an ellipse and the plain numbers 2, 3 and so on.
        if (p.nRing != ring) {
            ring = p.nRing;
            number = 1;
            dc->SelectObject(&squarePen);
            output->DrawRectangle(dc, view, CDRect(p.x - h, p.y - h, p.x + h, p.y + h));
            label.Format("%d-%d", p.nRing + 1, 1);
            dc->SetTextColor(RUN_START_TEXT);
        } else {
            number++;
            dc->SelectObject(&circlePen);
            output->DrawEllipse(dc, view, c, h, h, 0);
            label.Format("%d", number);
            dc->SetTextColor(RUN_NEXT_TEXT);
        }
        // Positions with the flag cleared are crossed out, with whichever pen their mark was
        // drawn.
        if (p.nInner == 0) {
            output->DrawLine(dc, view, CDPoint(p.x - h, p.y - h), CDPoint(p.x + h, p.y + h));
            output->DrawLine(dc, view, CDPoint(p.x + h, p.y - h), CDPoint(p.x - h, p.y + h));
        }
        const CPoint at = output->PPtoCP(CDPoint(p.x - h, p.y + h));
        dc->TextOut(at.x, at.y, label, label.GetLength());
    }
    // The two pens end with this function, and GDI requires that a pen is no longer selected when
    // it is deleted.
    dc->SelectObject(oldPen);
    dc->SetROP2(oldRop);
    dc->SetBkMode(oldBk);
    dc->SetTextColor(oldText);
    CBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

// ---- Archive ----

void CSetWordCutPosPath::WriteEle(CArchive& ar) {
    CBasePath::WriteEle(ar);
    // ReadEle takes the fields back in this same order, so the two functions have to change
    // together; the casts fix the width of the integers in the file.
    ar << m_dThreshold << (int32_t)m_nReserved[0] << (int32_t)m_nReserved[1] << (int32_t)m_nReserved[2]
       << m_dBevelWidth << m_LastBevelPt.x << m_LastBevelPt.y;
    m_ResultRings.WriteToFile(ar);
    ar << (int32_t)m_CutWordPts.GetSize();
    for (INT_PTR i = 0; i < m_CutWordPts.GetSize(); i++) {
        tagCUTWORDPT rec = m_CutWordPts[i];
        // The record goes out as raw bytes, so the size and layout of tagCUTWORDPT are part of the
        // file format.
        ar.Write(&rec, sizeof(rec));
    }
}

void CSetWordCutPosPath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    // Read through locals of the written width, whatever the type of the members.
    int32_t r0 = 0, r1 = 0, r2 = 0, count = 0;
    ar >> m_dThreshold >> r0 >> r1 >> r2 >> m_dBevelWidth >> m_LastBevelPt.x >> m_LastBevelPt.y;
    m_nReserved[0] = r0, m_nReserved[1] = r1, m_nReserved[2] = r2;
    m_ResultRings.ReadFromFile(ar);
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Read whole before anything is appended: a record cut short leaves the list as it was.
    CCutWordPtArray read;
    for (int32_t i = 0; i < count; i++) {
        tagCUTWORDPT rec;
        if (ar.Read(&rec, sizeof(rec)) != sizeof(rec))
            AfxThrowArchiveException(CArchiveException::endOfFile);
        read.Add(rec);
    }
    // Adds to the positions already there and does not replace them.
    m_CutWordPts.Append(read);
}
