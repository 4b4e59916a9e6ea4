// Bridges (uncut tabs) and knife engraving of the cutter output writer.
//
// Bridge splitting walks a contour's figures and cuts them, alternately, into cut pieces of length P and
// bridge pieces of length w (the style's bridge length), a cut piece first. Mode 1 spreads n bridges (at
// least 1) evenly: P = (L - n w) / n; mode 2 fits as many (spacing + w) steps as the length allows and
// spreads the rest: n = trunc(L / (spacing + w)), P = (L - n w) / n. When the bridges would not leave
// room to cut (w above L - n w, or n = 0) the contour stays one cut piece. A figure that crosses a piece's
// end is cut at the point at that distance along it; the piece that is left over goes on into the next
// piece.
//
// Knife engraving writes depth passes of the first contour: the cut pieces at the cutting depth, bridges
// at the bridge depth, each pass limited to (pass + 1) x step and the whole depth; open contours are cut
// back and forth, closed ones always forwards.
#include "cutdrawoutput.h"

#include "decimalword.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "ringarray.h"

#include <algorithm>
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

// The bridge count and cut length for the style; false when the contour stays whole.
bool BridgeLengths(double total, tagGRAVEKNIFESTYLE& style, double& cut, double& bridge) {
    bridge = style.fBridgeLen;
    if (style.nBridgeMode == 1) {
        if (style.nBridgeNum < 1)
            style.nBridgeNum = 1;
        const int n = style.nBridgeNum;
        const double rest = total - n * bridge;
        if (bridge > rest)
            return false;
        cut = rest / n;
        return cut > 0;
    }
    if (style.nBridgeMode == 2) {
        const double step = (double)style.fBridgeSpace + bridge;
        if (!(step > 0))
            return false;
        // Bridges in the contour: its length over space + bridge, the two typed values each on its own
        // decimal (a float space and bridge added in binary can fall a hair short of their sum).
        const double n = DecimalSumRatio({total}, {(double)style.fBridgeSpace, bridge}, DECIMAL_TRUNCATE);
        const double rest = total - n * bridge;
        if (n == 0 || bridge > rest)
            return false;
        cut = rest / n;
        return cut > 0;
    }
    return false;
}

// Splits the figures (emptied) into cut and bridge pieces, a cut piece first.
BridgeSplit SplitBridges(Piece& figures, tagGRAVEKNIFESTYLE& style) {
    BridgeSplit out;
    double total = 0;
    for (const tagFIGURE& f : figures)
        total += GetLineLength(f);
    double cut = 0, bridge = 0;
    if (style.nBridgeMode == 0 || !BridgeLengths(total, style, cut, bridge) || !(bridge > 0)) {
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
            out.push_back((INT32)p.x);
            out.push_back((INT32)p.y);
            out.push_back((INT32)std::min(std::trunc(p.z), limit));
        }
    }
    file.Write(out.data(), (UINT)(out.size() * sizeof(INT32)));
}

void Get3DLinePointArray(CArray<C3DDPoint, C3DDPoint&>& out, CFigureArray& figures, double tolerance,
                         int keepFirst, int keepLast, tagGRAVEKNIFESTYLE style, double depth, double limit) {
    const double zc = std::min(depth, limit), zb = std::min((double)style.fBridgeDepth, limit);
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
