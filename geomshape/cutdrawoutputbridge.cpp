// Bridges (uncut tabs) and knife engraving of the cutter output writer.
//
// Bridge splitting walks a contour's figures and cuts them, alternately, into cut pieces of length P and
// bridge pieces of length w (the style's bridge length), a cut piece first. Mode 1 spreads n bridges (at
// least 1) evenly: P = (L - n w) / n; mode 2 fits as many (spacing + w) steps as the length allows and
// spreads the rest: n = trunc(L / (spacing + w)), P = (L - n w) / n. When the bridges would not leave
// room to cut (w above L - n w, that is (n + 1) w above L, or n = 0) the contour stays one cut piece. A
// figure that crosses a piece's end is cut at the point at that distance along it; the piece that is left
// over goes on into the next piece.
//
// Both counts (steps of spacing + w, and of w for the room) are whole steps in the length (wholesteps.h),
// taken as the user's numbers would give them: the spacing and the bridge on the decimals they stand for, the length
// of a straight span along an axis on its ends' coordinates (0.2 in from 12.37 in holds two steps of
// 0.095 + 0.005 in, where the coordinates' difference in binary is a hair short of 5.08 mm), and any
// other length, summed in binary from its figures, with its sum's rounding: a count it falls short of by
// no more than a few units in the last place of the coordinates it was worked from is reached. A span
// whose ends were moved, stretched or imported counts as the same span drawn at the origin.
//
// Knife engraving writes depth passes of the first contour: the cut pieces at the cutting depth, bridges
// at the bridge depth, each pass limited to (pass + 1) x step and the whole depth; open contours are cut
// back and forth, closed ones always forwards.
#include "cutdrawoutput.h"

#include "decimalword.h"
#include "realequal.h"
#include "wholesteps.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "ringarray.h"
#include "wholenumber.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

constexpr double kParaEps = 0.00001;
constexpr double kLengthEps = 1e-6; // mm
constexpr int kLengthSteps = 60;    // bisection steps of the parameter at a given length

using Piece = std::vector<tagFIGURE>;

// The parameter of f at the distance s from its start (0 < s < length of f), found by halving on the
// length of the figure's first part.
double ParaAtLength(const tagFIGURE& f, double s) {
    double lo = 0, hi = 1;
    for (int i = 0; i < kLengthSteps; i++) {
        const double mid = (lo + hi) / 2;
        tagFIGURE part = f;
        const double len = GetPartFig(part, 0, mid) ? GetLineLength(part) : 0;
        (len < s ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

struct BridgeSplit {
    std::vector<Piece> cuts, bridges;
};

// A contour's length as the counts take it: the binary sum of its figures' lengths with that sum's
// rounding, and for a straight span along an axis its ends' coordinates (length = to - from).
struct ContourLength {
    double total = 0;
    double rounding = 0; // mm
    bool span = false;
    double from = 0, to = 0;
};

// Units in the last place allowed per figure, of its largest coordinate and of its length: each end's
// coordinate holds its decimal to half a unit, the difference, the root or the arc's angle and the sum
// add a few more.
constexpr double kRoundingUnits = 8;

ContourLength MeasureContour(const Piece& figures) {
    ContourLength c;
    double scale = 0;
    for (const tagFIGURE& f : figures) {
        const double length = GetLineLength(f);
        c.total += length;
        double largest = 0;
        for (int k = 0; k < 4; k++) {
            if (f.type == FIG_LINE && (k == 1 || k == 2))
                continue; // a line's middle points are not its geometry
            const CDPoint p = f.pt[k];
            largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
        }
        scale += largest + length;
    }
    c.rounding = kRoundingUnits * DBL_EPSILON * scale;

    // A straight span: lines, each starting where the last ended, all on one horizontal (or vertical)
    // and all running the same way.
    if (figures.empty())
        return c;
    for (int axis = 0; axis < 2 && !c.span; axis++) {
        auto along = [axis](const CDPoint& p) { return axis == 0 ? p.x : p.y; };
        auto across = [axis](const CDPoint& p) { return axis == 0 ? p.y : p.x; };
        const CDPoint first = figures.front().pt[0];
        const double line = across(first);
        int way = 0;
        bool straight = true;
        CDPoint at = first;
        for (const tagFIGURE& f : figures) {
            const CDPoint a = f.pt[0], b = f.pt[3];
            const int step = along(b) > along(a) ? 1 : (along(b) < along(a) ? -1 : 0);
            if (f.type != FIG_LINE || !ExactlyEqual(a.x, at.x) || !ExactlyEqual(a.y, at.y) ||
                !ExactlyEqual(across(a), line) || !ExactlyEqual(across(b), line) ||
                (step != 0 && way != 0 && step != way)) {
                straight = false;
                break;
            }
            if (step != 0)
                way = step;
            at = b;
        }
        if (straight) {
            c.span = true;
            c.from = way < 0 ? along(at) : along(first);
            c.to = way < 0 ? along(first) : along(at);
        }
    }
    return c;
}

// Whole steps of a + b (two typed lengths, b may be 0) in the contour; negative or not finite for a step
// that is not above 0.
double StepsIn(const ContourLength& c, tagHELD a, tagHELD b) {
    if (c.span)
        return WholeSteps({{c.from, c.to}}, {{0, a}, {0, b}});
    // The summed length a few units short of a further whole step reaches it.
    return WholeSteps({{0, c.total}}, {{0, a}, {0, b}}, c.rounding);
}

// The bridge count and cut length for the style; false when the contour stays whole.
bool BridgeLengths(const ContourLength& length, tagGRAVEKNIFESTYLE& style, double& cut, double& bridge) {
    bridge = DecimalValue(style.fBridgeLen);
    const double total = length.total;
    double n = 0;
    if (style.nBridgeMode == 1) {
        if (style.nBridgeNum < 1)
            style.nBridgeNum = 1;
        n = style.nBridgeNum;
    } else if (style.nBridgeMode == 2) {
        const double step = DecimalSum({style.fBridgeSpace, style.fBridgeLen});
        if (!(step > 0))
            return false;
        // Bridges in the contour: its length over space + bridge, the two typed values each on its own
        // decimal (a float space and bridge added in binary can fall a hair short of their sum).
        n = StepsIn(length, style.fBridgeSpace, style.fBridgeLen);
        if (!(n >= 1))
            return false;
    } else {
        return false;
    }
    // Room to cut: n + 1 bridge lengths within the contour (a bridge no longer than the rest).
    if (!(bridge > 0) || !(StepsIn(length, style.fBridgeLen, 0) >= n + 1))
        return false;
    cut = (total - n * bridge) / n;
    return cut > 0;
}

// Splits the figures (emptied) into cut and bridge pieces, a cut piece first.
BridgeSplit SplitBridges(Piece& figures, tagGRAVEKNIFESTYLE& style) {
    BridgeSplit out;
    double cut = 0, bridge = 0;
    if (style.nBridgeMode == 0 || !BridgeLengths(MeasureContour(figures), style, cut, bridge) ||
        !(bridge > 0)) {
        out.cuts.push_back(figures);
        figures.clear();
        return out;
    }
    bool cutting = true;
    double a = 0;
    Piece current;
    auto close = [&] {
        if (!current.empty())
            (cutting ? out.cuts : out.bridges).push_back(current);
        current.clear();
        cutting = !cutting;
        a = 0;
    };
    for (size_t i = 0; i < figures.size(); i++) {
        tagFIGURE f = figures[i];
        for (;;) {
            const double limit = cutting ? cut : bridge;
            const double l = GetLineLength(f);
            if (a + l < limit - kLengthEps) {
                current.push_back(f);
                a += l;
                break;
            }
            // A figure that ends where the piece ends joins it whole (the figure layer snaps parameters
            // near the ends, so a split there would leave a sliver).
            if (a + l <= limit + kLengthEps) {
                current.push_back(f);
                close();
                break;
            }
            const double t = ParaAtLength(f, limit - a);
            if (t > kParaEps) {
                tagFIGURE head = f;
                if (GetPartFig(head, 0, t))
                    current.push_back(head);
            }
            close();
            if (std::fabs(t - 1) <= kParaEps)
                break;
            if (!GetPartFig(f, t, 1))
                break;
        }
    }
    if (!current.empty())
        (cutting ? out.cuts : out.bridges).push_back(current);
    figures.clear();
    return out;
}

// Head, body and tail of a contour's figures as the engraving uses them.
struct Contour {
    bool hasHead = false, hasTail = false;
    tagFIGURE head, tail;
    BridgeSplit split;
};

Contour TakeContour(const CRingArray& rings, int ring, int keepFirst, int keepLast,
                    tagGRAVEKNIFESTYLE& style) {
    Contour c;
    Piece body;
    for (int i = 0; i < rings.GetRingFigureNumber(ring); i++)
        body.push_back(rings.GetFigure(ring, i));
    if (keepFirst && !body.empty()) {
        c.hasHead = true;
        c.head = body.front();
        body.erase(body.begin());
    }
    if (keepLast && !body.empty()) {
        c.hasTail = true;
        c.tail = body.back();
        body.pop_back();
    }
    c.split = SplitBridges(body, style);
    return c;
}

// The figures of cut piece k (with head and tail as they belong to it), and of bridge piece k.
Piece CutFigures(const Contour& c, size_t k) {
    Piece p;
    if (c.hasHead && k == 0)
        p.push_back(c.head);
    p.insert(p.end(), c.split.cuts[k].begin(), c.split.cuts[k].end());
    if (c.hasTail && k >= c.split.bridges.size())
        p.push_back(c.tail);
    return p;
}

Piece BridgeFigures(const Contour& c, size_t k) {
    Piece p = c.split.bridges[k];
    if (c.hasTail && k + 1 >= c.split.cuts.size())
        p.push_back(c.tail);
    return p;
}

void ToFigureArray(const Piece& p, CFigureArray& out) {
    out.RemoveAll();
    for (const tagFIGURE& f : p)
        out.Add(f);
}

} // namespace

void CCutDrawOutput::DrawBridgeRing(CDC* dc, const CDRect& clip, CRingArray& rings,
                                    tagGRAVEKNIFESTYLE& style) {
    if (style.nBridgeMode == 0) {
        DrawRing(dc, clip, rings);
        return;
    }
    CRingArray cuts;
    CFigureArray figures;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        Piece body;
        for (int i = 0; i < rings.GetRingFigureNumber(r); i++)
            body.push_back(rings.GetFigure(r, i));
        const BridgeSplit split = SplitBridges(body, style);
        for (const Piece& p : split.cuts) {
            ToFigureArray(p, figures);
            cuts.AddNewRing(figures);
        }
    }
    DrawRing(dc, clip, cuts);
}

void CCutDrawOutput::GraveOut(CFile& file, CDC* dc, CDRect clip, int depth, int step, int bridgeDepth,
                              CRingArray& rings, tagGRAVEKNIFESTYLE& style, int keepFirst, int keepLast) {
    if (rings.GetRingNumbers() == 0)
        return;
    const Contour c = TakeContour(rings, 0, keepFirst, keepLast, style);
    std::vector<C3DDPoint> points;
    CFigureArray figures;
    // Buffers the figures as one ring in dots and appends the first path's points at depth z.
    auto collect = [&](const Piece& p, double z, bool plunge) {
        ToFigureArray(p, figures);
        CRingArray ring;
        ring.AddNewRing(figures);
        DrawRing(dc, clip, ring);
        if (m_nLineNum > 0) {
            const DWORD n = m_pLineBuff[0];
            if (plunge && n == 1)
                points.push_back(C3DDPoint(m_pPointBuff[0].x, m_pPointBuff[0].y, 0));
            for (DWORD i = 0; i < n; i++)
                points.push_back(C3DDPoint(m_pPointBuff[i].x, m_pPointBuff[i].y, z));
        }
        EmptyBuff();
    };
    for (size_t k = 0; k < c.split.cuts.size(); k++) {
        collect(CutFigures(c, k), depth, true);
        if (k < c.split.bridges.size())
            collect(BridgeFigures(c, k), bridgeDepth, false);
    }
    if (points.empty())
        return;
    if (style.nStartKind >= 3)
        points.front().z = 0;
    if (style.nEndKind >= 3)
        points.back().z = 0;

    // A depth of 0 or less gives one pass at that depth.
    const int passes = step > 0 && depth > 0 ? (depth + step - 1) / step : 1;
    const bool closed = points.back() == points.front();
    std::vector<INT32> out;
    out.push_back((INT32)(points.size() * (size_t)passes));
    for (int pass = 0; pass < passes; pass++) {
        const double limit = std::min<double>(depth, step > 0 ? (double)(pass + 1) * step : depth);
        const bool forward = closed || pass % 2 == 0;
        for (size_t i = 0; i < points.size(); i++) {
            const C3DDPoint& p = points[forward ? i : points.size() - 1 - i];
            // Whole dots and depths, taken from the point buffer's and the style's integers: within the word.
            out.push_back(WholeWithin<INT32>(p.x, WHOLE_TRUNCATE, 0));
            out.push_back(WholeWithin<INT32>(p.y, WHOLE_TRUNCATE, 0));
            out.push_back(WholeWithin<INT32>(std::min(std::trunc(p.z), limit), WHOLE_TRUNCATE, 0));
        }
    }
    file.Write(out.data(), (UINT)(out.size() * sizeof(INT32)));
}

void Get3DLinePointArray(CArray<C3DDPoint, C3DDPoint&>& out, CFigureArray& figures, double tolerance,
                         int keepFirst, int keepLast, tagGRAVEKNIFESTYLE style, double depth, double limit) {
    const double zc = std::min(depth, limit), zb = std::min(DecimalValue(style.fBridgeDepth), limit);
    CRingArray ring;
    ring.AddNewRing(figures);
    if (ring.GetRingNumbers() == 0)
        return;
    const Contour c = TakeContour(ring, 0, keepFirst, keepLast, style);
    const INT_PTR first = out.GetSize();
    CFigureArray part;
    auto append = [&](const Piece& p, double z) {
        ToFigureArray(p, part);
        CDPointArray pts;
        GetLinePointArray(pts, part, tolerance, 1);
        for (INT_PTR i = 0; i < pts.GetSize(); i++) {
            C3DDPoint q(pts[i].x, pts[i].y, z);
            out.Add(q);
        }
    };
    for (size_t k = 0; k < c.split.cuts.size(); k++) {
        append(CutFigures(c, k), zc);
        if (k < c.split.bridges.size())
            append(BridgeFigures(c, k), zb);
    }
    if (out.GetSize() == first)
        return;
    if (style.nStartKind >= 3)
        out[first].z = 0;
    if (style.nEndKind >= 3)
        out[out.GetSize() - 1].z = 0;
}
