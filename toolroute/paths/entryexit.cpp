// Lead-in and lead-out geometry of the cut paths.
//
// Directions at a joint: at a figure's start, towards point 3 for a line and towards point 1 for a
// Bezier; at its end, from point 0 (line) or point 2 (Bezier) towards point 3. Ellipses and elliptic arcs
// keep their centre and focus in points 1 and 2, so their tangent line is used instead, in the sense of
// a short piece of the figure at that end. A direction shorter than GEOM_EPS is undefined.
//
// Corners. With u the unit vector from a vertex back along the incoming figure and v the unit vector
// forward along the outgoing one, c = v.x u.y - v.y u.x is positive at the left turns of a ring (the
// convex corners of a counter-clockwise ring) and |(u + v) / 2| is 0 where the ring runs straight on and
// grows towards 1 as the corner folds back. The candidates are the starts of figures 0 .. n - 2.
//
// Leads. A straight lead is a line 2 x length long at the given angle to the joint's direction; an arc
// lead a quarter circle of arc length `length`, tangent to the contour at the joint. Both leads of a
// closed ring lie on its waste side: outside for an outside cut, inside its holes, and the other way
// round for an inside cut, whichever sense the ring runs in. Every lead is trimmed where it crosses a
// ring: the piece next to the contour stays. Figures are only intersected
// when their bounding rectangles meet the lead's, rings first, so the trimming stays near linear for
// contours that lie apart.
#include "entryexit.h"
#include "decimalword.h"

#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"
#include "ringintersect.h"
#include "ringnest.h"

#include <cmath>
#include <vector>

namespace {

C3DDPoint g_toolDirection(1, 0, 0);
int g_startLineFlag = 0;

// Fraction of an ellipse's or arc's sweep whose chord tells the sense of its end tangent.
constexpr double TANGENT_PIECE = 0.001;

bool IsCurveWithCentre(const tagFIGURE& f) {
    return f.type == FIG_ELLIPSE || f.type == FIG_EARC;
}

// Unit direction, or false when shorter than GEOM_EPS.
bool Unit(CDPoint d, CDPoint& out) {
    const double len = std::hypot(d.x, d.y);
    if (len < GEOM_EPS)
        return false;
    out = CDPoint(d.x / len, d.y / len);
    return true;
}

// The tangent of an ellipse or arc at its start (atEnd false) or end, in its running sense: the tangent
// line's direction, turned to agree with the chord of a short piece at that end.
bool CurveTangent(const tagFIGURE& f, bool atEnd, CDPoint& d) {
    if (GetLineLength(f) < GEOM_EPS)
        return false;
    tagFIGURE piece = f;
    if (!(atEnd ? GetPartFig(piece, 1 - TANGENT_PIECE, 1) : GetPartFig(piece, 0, TANGENT_PIECE)))
        return false;
    const CDPoint a = piece.pt[0], b = piece.pt[3];
    const CDPoint chord = b - a;
    const CDPoint at = atEnd ? f.pt[3] : f.pt[0];
    CDPoint q;
    CDPoint line;
    if (GetTagentLine(f, at, q) && Unit(q - at, line)) {
        d = line.x * chord.x + line.y * chord.y < 0 ? CDPoint(-line.x, -line.y) : line;
        return true;
    }
    return Unit(chord, d);
}

bool StartDirection(const tagFIGURE& f, CDPoint& d) {
    const CDPoint p0 = f.pt[0], p1 = f.pt[1], p3 = f.pt[3];
    if (f.type == FIG_LINE)
        return Unit(p3 - p0, d);
    if (IsCurveWithCentre(f))
        return CurveTangent(f, false, d);
    return Unit(p1 - p0, d);
}

bool EndDirection(const tagFIGURE& f, CDPoint& d) {
    const CDPoint p0 = f.pt[0], p2 = f.pt[2], p3 = f.pt[3];
    if (f.type == FIG_LINE)
        return Unit(p3 - p0, d);
    if (IsCurveWithCentre(f))
        return CurveTangent(f, true, d);
    return Unit(p3 - p2, d);
}

// d turned counter-clockwise by angle, brought into 0 .. 2 pi first so that every quarter turn is exact.
CDPoint Rotated(CDPoint d, double angle) {
    double turn = std::fmod(angle, GEOM_TWO_PI);
    if (turn < 0)
        turn += GEOM_TWO_PI;
    return d.GetRotate(turn);
}

tagFIGURE Line(CDPoint a, CDPoint b) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = a;
    f.pt[1] = a;
    f.pt[2] = b;
    f.pt[3] = b;
    f.flag = 0;
    return f;
}

// The vertex before figure i of the chain (the ring is closed): u back along the incoming figure, v
// forward along the outgoing one; false when either is undefined.
bool VertexArms(CFigureArray& ring, int i, CDPoint& u, CDPoint& v) {
    const int n = ring.GetSizes();
    CDPoint in;
    if (!EndDirection(ring[(i - 1 + n) % n], in) || !StartDirection(ring[i], v))
        return false;
    u = CDPoint(-in.x, -in.y);
    return true;
}

bool IsClosedChain(CFigureArray& ring) {
    const int n = ring.GetSizes();
    if (n <= 0)
        return false;
    const CDPoint first = ring[0].pt[0], last = ring[n - 1].pt[3];
    return first == last;
}

// The chain restarted at figure `start`.
void RotateChain(CFigureArray& out, CFigureArray& ring, int start) {
    out.RemoveAll();
    const int n = ring.GetSizes();
    for (int k = 0; k < n; k++)
        out.Add(ring[(start + k) % n]);
}

// Replaces rings by rebuilt.
void Replace(CRingArray& rings, CRingArray& rebuilt) {
    rings.RemoveAll();
    rings.Add(rebuilt);
}

void AddRing(CRingArray& out, CFigureArray& figs, int attr) {
    const int before = out.GetRingNumbers();
    out.AddNewRing(figs);
    if (out.GetRingNumbers() > before)
        out.SetRingAttr(before, attr);
}

// Per ring: 1 when its waste lies to the right of its running sense. The cut keeps the area inside the
// outermost rings and outside their holes (outside), or takes that area away (inside); the waste is on
// the other side of each ring, whichever sense it runs in. -1 for an open ring, which has no sides.
std::vector<int> WasteOnRight(CRingArray& rings, bool outside) {
    const int count = rings.GetRingNumbers();
    std::vector<int> right(count, -1);
    if (count == 0)
        return right;
    CWordArray levels;
    std::vector<int> parents(count, -1);
    GetPropInOut(rings, levels, parents.data());
    CFigureArray figs;
    for (int r = 0; r < count && r < levels.GetSize(); r++) {
        rings.GetRing(figs, r);
        if (!IsClosedChain(figs))
            continue;
        const bool wasteOutside = outside == (levels[r] % 2 == 0);
        const bool counterClockwise = figs.GetAdvDirection() == 1;
        // Outside a counter-clockwise ring is to the right of its travel.
        right[r] = counterClockwise == wasteOutside ? 1 : 0;
    }
    return right;
}

// Start choice of one closed ring: 1 with the ring restarted in `out`, 0 when no start qualifies. A
// corner qualifies where the ring turns away from its waste (left with the waste on the right), so that
// the waste lies all round the corner but for the part's own angle.
int ChooseStart(CFigureArray& out, CFigureArray& ring, int toCorner, int toMiddle, bool wasteRight) {
    const int n = ring.GetSizes();
    if (toCorner) {
        int best = -1;
        double bestSharpness = 0;
        const double turn = wasteRight ? 1.0 : -1.0;
        for (int i = 0; i <= n - 2; i++) {
            CDPoint u, v;
            if (!VertexArms(ring, i, u, v) || turn * (v.x * u.y - v.y * u.x) < -GEOM_EPS)
                continue;
            const double sharpness = std::hypot((u.x + v.x) / 2, (u.y + v.y) / 2);
            if (best < 0 || sharpness < bestSharpness) {
                best = i;
                bestSharpness = sharpness;
            }
        }
        if (best >= 0) {
            RotateChain(out, ring, best);
            return 1;
        }
        if (!toMiddle)
            return 0;
    }
    int longest = 0;
    double longestLength = -1;
    for (int i = 0; i < n; i++) {
        const double len = GetLineLength(ring[i]);
        if (len > longestLength) {
            longest = i;
            longestLength = len;
        }
    }
    tagFIGURE first = ring[longest], second = ring[longest];
    GetPartFig(second, 0.5, 1);
    GetPartFig(first, 0, 0.5);
    out.RemoveAll();
    out.Add(second);
    for (int k = 1; k < n; k++)
        out.Add(ring[(longest + k) % n]);
    out.Add(first);
    return 1;
}

// Figure rectangles of all rings, with one rectangle per ring around them.
struct RingBoxes {
    std::vector<CDRect> ring;
    std::vector<CDRect> figure; // figure k of ring r at start[r] + k
    std::vector<int> start;

    explicit RingBoxes(CRingArray& rings) {
        const int count = rings.GetRingNumbers();
        ring.resize(count);
        start.resize(count);
        for (int r = 0; r < count; r++) {
            start[r] = (int)figure.size();
            const int n = rings.GetRingFigureNumber(r);
            CDRect all;
            for (int k = 0; k < n; k++) {
                const CDRect box = GetOutRect(rings.GetFigure(r, k));
                figure.push_back(box);
                if (k == 0)
                    all = box;
                else
                    all |= box;
            }
            ring[r] = all;
        }
    }
};

bool BoxesMeet(const CDRect& a, const CDRect& b) {
    return a.left <= b.right + GEOM_EPS && b.left <= a.right + GEOM_EPS && a.top <= b.bottom + GEOM_EPS &&
           b.top <= a.bottom + GEOM_EPS;
}

// Cuts the lead at the crossing nearest to the contour: a lead-in (isEntry) keeps the piece from the
// crossing to its end on the contour, a lead-out the piece from the contour to the crossing.
void TrimLead(tagFIGURE& lead, bool isEntry, CRingArray& rings, const RingBoxes& boxes) {
    if (GetLineLength(lead) < GEOM_EPS)
        return;
    CDRect leadBox = GetOutRect(lead);
    CIntersectPointArray points;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        if (!BoxesMeet(boxes.ring[r], leadBox))
            continue;
        const int n = rings.GetRingFigureNumber(r);
        for (int k = 0; k < n; k++) {
            if (!BoxesMeet(boxes.figure[boxes.start[r] + k], leadBox))
                continue;
            points.RemoveAll();
            if (GetFigureInsectPoints(lead, rings.GetFigure(r, k), points) <= 0)
                continue;
            const CDPoint a = lead.pt[0], b = lead.pt[3];
            double cut = -1;
            for (INT_PTR i = 0; i < points.GetSize(); i++) {
                const tagINTERSECTPOINT& ip = points[i];
                const int both = INTERSECT_ON_FIRST | INTERSECT_ON_SECOND;
                if ((ip.flag & both) != both || ip.point == a || ip.point == b)
                    continue;
                const double t = GetFigurePara(lead, ip.point);
                if (cut < 0 || (isEntry ? t > cut : t < cut))
                    cut = t;
            }
            if (cut < 0)
                continue;
            const CDPoint joint = isEntry ? b : a;
            if (!(isEntry ? GetPartFig(lead, cut, 1) : GetPartFig(lead, 0, cut)))
                lead = Line(joint, joint);
            if (GetLineLength(lead) < GEOM_EPS)
                return;
            leadBox = GetOutRect(lead);
        }
    }
}

// The angle between a straight lead and the contour, 0 .. pi: the stored value taken the short way round,
// its side being the waste side of the ring rather than its sign.
double LeadAngle(float degrees) {
    double a = std::fmod(DecimalValue(degrees), 360.0);
    if (a < 0)
        a += 360.0;
    if (a > 180.0)
        a = 360.0 - a;
    return a * GEOM_PI / 180;
}

// The lead running into p along d (a lead-in), or out of p along d (a lead-out), on the right of d when
// right is set, else on its left.
tagFIGURE BuildLead(const tagENTRYEXITPARA& para, CDPoint p, bool defined, CDPoint d, bool isEntry, bool right) {
    if (!defined)
        return Line(p, p);
    const double side = right ? 1.0 : -1.0;
    if (para.nType == LEAD_LINE || para.nType == LEAD_LINE_ALT) {
        // Both leads leave the joint at the angle from the way back along the contour, turned to the side.
        const CDPoint w = Rotated(d, side * (LeadAngle(para.fAngle) - GEOM_PI));
        const CDPoint far = p + w * (2.0 * DecimalValue(para.fLength));
        return isEntry ? Line(far, p) : Line(p, far);
    }
    // A quarter circle tangent to the contour at the joint, its centre on the side: clockwise on the
    // right, counter-clockwise on the left.
    const double radius = 2.0 * DecimalValue(para.fLength) / GEOM_PI;
    const CDPoint centre = p + Rotated(d, -side * GEOM_HALF_PI) * radius;
    tagFIGURE f;
    f.type = FIG_EARC;
    f.pt[1] = centre;
    f.pt[2] = centre;
    f.flag = right ? 0 : 1;
    if (isEntry) {
        f.pt[0] = centre - d * radius;
        f.pt[3] = p;
    } else {
        f.pt[0] = p;
        f.pt[3] = centre + d * radius;
    }
    return f;
}

tagFIGURE LeadAtStart(const tagENTRYEXITPARA& para, CRingArray& rings, int r, bool right) {
    const tagFIGURE first = rings.GetFigure(r, 0);
    CDPoint d;
    const bool defined = StartDirection(first, d);
    return BuildLead(para, first.pt[0], defined, d, true, right);
}

tagFIGURE LeadAtEnd(const tagENTRYEXITPARA& para, CRingArray& rings, int r, bool right) {
    const tagFIGURE last = rings.GetFigure(r, rings.GetRingFigureNumber(r) - 1);
    CDPoint d;
    const bool defined = EndDirection(last, d);
    return BuildLead(para, last.pt[3], defined, d, false, right);
}

void ReverseRings(CRingArray& rings) {
    CRingArray reversed;
    CFigureArray figs;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        rings.GetRing(figs, r);
        ReverseFigureArray(figs);
        AddRing(reversed, figs, rings.GetRingAttr(r));
    }
    Replace(rings, reversed);
}

} // namespace

void SetAdvDrct(CRingArray& rings, CWordArray& flags, int direction) {
    CRingArray rebuilt;
    CFigureArray figs;
    const int count = std::min((int)flags.GetSize(), rings.GetRingNumbers());
    for (int r = 0; r < count; r++) {
        rings.GetRing(figs, r);
        const int sense = figs.GetAdvDirection();
        const bool reverse = (flags[r] & 1) ? sense == direction : sense != direction;
        if (reverse)
            ReverseFigureArray(figs);
        AddRing(rebuilt, figs, rings.GetRingAttr(r));
    }
    Replace(rings, rebuilt);
}

void MoveStartPointToCorner(CRingArray& rings) {
    CRingArray rebuilt;
    CFigureArray figs, turned;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        rings.GetRing(figs, r);
        if (!IsClosedChain(figs)) {
            AddRing(rebuilt, figs, rings.GetRingAttr(r));
            continue;
        }
        double largest = 0, smallest = 0;
        int atLargest = 0, atSmallest = 0;
        for (int i = 0; i <= figs.GetSizes() - 2; i++) {
            CDPoint u, v;
            const double measure = VertexArms(figs, i, u, v) ? v.x * u.y - v.y * u.x : 0;
            if (measure > largest) {
                largest = measure;
                atLargest = i;
            }
            if (measure < smallest) {
                smallest = measure;
                atSmallest = i;
            }
        }
        RotateChain(turned, figs, std::fabs(smallest) > std::fabs(largest) ? atSmallest : atLargest);
        AddRing(rebuilt, turned, rings.GetRingAttr(r));
    }
    Replace(rings, rebuilt);
}

void SetEntryExitDatas(CFigureArray& entries, CFigureArray& exits, CRingArray& rings, int forward,
                       tagENTRYEXITPARA& entry, tagENTRYEXITPARA& exit, int toCorner, int toMiddle,
                       int adjustStart) {
    if (!forward)
        ReverseRings(rings);
    if (entry.nType == LEAD_NONE && exit.nType == LEAD_NONE) {
        if (!forward)
            ReverseRings(rings);
        return;
    }
    // Start choice first, so that the trimming sees every ring with its final start.
    const int count = rings.GetRingNumbers();
    std::vector<int> wasteRight = WasteOnRight(rings, forward != 0);
    std::vector<char> failed(count, 0);
    if (adjustStart) {
        CRingArray restarted;
        CFigureArray figs, chosen;
        for (int r = 0; r < count; r++) {
            rings.GetRing(figs, r);
            if (figs.GetSizes() > 0 && ChooseStart(chosen, figs, toCorner, toMiddle, wasteRight[r] != 0)) {
                AddRing(restarted, chosen, rings.GetRingAttr(r));
            } else {
                failed[r] = 1;
                AddRing(restarted, figs, rings.GetRingAttr(r));
            }
        }
        Replace(rings, restarted);
        // A restart can change a ring's running sense (a whole ellipse split in its middle): the sides
        // are taken from the rings as they now run.
        wasteRight = WasteOnRight(rings, forward != 0);
    }
    // The lead at a working ring's start and the one at its end, with the setting each uses.
    const tagENTRYEXITPARA& atStart = forward ? entry : exit;
    const tagENTRYEXITPARA& atEnd = forward ? exit : entry;
    const RingBoxes boxes(rings);
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        if (rings.GetRingFigureNumber(r) <= 0)
            continue;
        tagFIGURE first, last;
        if (failed[r]) {
            const CDPoint p = rings.GetFigure(r, 0).pt[0];
            first = last = Line(p, p);
        } else {
            // An open ring keeps the lead at its start on the right and the one at its end on the left.
            const int side = r < (int)wasteRight.size() ? wasteRight[r] : -1;
            if (atStart.nType != LEAD_NONE) {
                first = LeadAtStart(atStart, rings, r, side != 0);
                TrimLead(first, true, rings, boxes);
            }
            if (atEnd.nType != LEAD_NONE) {
                last = LeadAtEnd(atEnd, rings, r, side == 1);
                TrimLead(last, false, rings, boxes);
            }
        }
        if (!forward) {
            ReverseFig(first);
            ReverseFig(last);
        }
        if (atStart.nType != LEAD_NONE)
            (forward ? entries : exits).Add(first);
        if (atEnd.nType != LEAD_NONE)
            (forward ? exits : entries).Add(last);
    }
    if (!forward)
        ReverseRings(rings);
}

void SetInitToolDrct() {
    g_toolDirection = C3DDPoint(1, 0, 0);
    g_startLineFlag = 0;
}

C3DDPoint& ToolDirection() {
    return g_toolDirection;
}

int& StartLineFlag() {
    return g_startLineFlag;
}
