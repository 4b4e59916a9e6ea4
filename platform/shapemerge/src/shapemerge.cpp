// Region work on the Clipper library.
//
// Every operation runs the same passes: the rings are flattened into lines (GetLineRing), put on the
// integer grid of SHAPEMERGE_UNIT and split into closed paths (a region, even-odd) and open paths; Clipper
// does the boolean work or the offset into a poly tree; the tree is walked outer contour by outer contour,
// each with the holes directly inside it, and written back as numbered rings of lines.
#include "shapemerge.h"
#include "figuregeom.h"
#include "ringintersect.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;
using ClipperLib::PolyTree;

cInt ToGrid(double mm) { return (cInt)std::llround(mm / SHAPEMERGE_UNIT); }
double FromGrid(cInt v) { return (double)v * SHAPEMERGE_UNIT; }

// The rings of set as closed paths (region) and open paths.
void Flatten(CRingArray& set, Paths* closed, Paths* open) {
    CRingArray lines;
    CWordArray source;
    GetLineRing(lines, source, set, SHAPEMERGE_FLAT_STEP);
    for (int r = 0; r < lines.GetRingNumbers(); ++r) {
        const int n = lines.GetRingFigureNumber(r);
        if (n <= 0)
            continue;
        const int src = source[r];
        const int srcCount = set.GetRingFigureNumber(src);
        const CDPoint first = set.GetFigure(src, 0).pt[0];
        const CDPoint last = set.GetFigure(src, srcCount - 1).pt[3];
        const bool isClosed = first == last;
        Path path;
        const CDPoint start = lines.GetFigure(r, 0).pt[0];
        path.push_back(IntPoint(ToGrid(start.x), ToGrid(start.y)));
        for (int i = 0; i < n; ++i) {
            const CDPoint p = lines.GetFigure(r, i).pt[3];
            const IntPoint q(ToGrid(p.x), ToGrid(p.y));
            if (!(q == path.back()))
                path.push_back(q);
        }
        if (isClosed) {
            if (path.size() > 1 && path.front() == path.back())
                path.pop_back();
            if (path.size() >= 3 && closed)
                closed->push_back(path);
        } else if (path.size() >= 2 && open) {
            open->push_back(path);
        }
    }
}

void AddPath(CRingArray& out, const Path& path, bool close, int number) {
    CDPointArray points;
    for (const IntPoint& p : path)
        points.Add(CDPoint(FromGrid(p.X), FromGrid(p.Y)));
    const int before = out.GetRingNumbers();
    if (close)
        out.AddPolygon(points);
    else
        out.AddPolyline(points);
    if (out.GetRingNumbers() > before)
        out.SetRingAttr(before, number);
}

int WritePieces(CRingArray& out, const PolyTree& tree, bool skipOuter = false) {
    // Islands inside holes are pieces of their own, numbered after the pieces around them: the tree is
    // walked breadth first.
    int next = 0;
    std::vector<const PolyNode*> queue(tree.Childs.begin(), tree.Childs.end());
    std::vector<const PolyNode*> outers;
    for (size_t i = 0; i < queue.size(); ++i) {
        const PolyNode* n = queue[i];
        if (!n->IsHole())
            outers.push_back(n);
        queue.insert(queue.end(), n->Childs.begin(), n->Childs.end());
    }
    for (const PolyNode* o : outers) {
        // Only the contours that nothing encloses are left out: islands inside holes stay.
        if (!skipOuter || o->Parent != &tree)
            AddPath(out, o->Contour, true, next);
        for (const PolyNode* hole : o->Childs)
            AddPath(out, hole->Contour, true, next);
        ++next;
    }
    return next;
}

} // namespace

int GetBorderData(void*, CRingArray& out, CRingArray& in, double distance, int flagA, int flagB) {
    const int before = out.GetRingNumbers();
    Paths closed, open;
    Flatten(in, &closed, &open);
    ClipperLib::SimplifyPolygons(closed, ClipperLib::pftEvenOdd);
    const ClipperLib::JoinType join = flagB ? ClipperLib::jtRound : ClipperLib::jtMiter;
    ClipperLib::ClipperOffset offset(2.0, SHAPEMERGE_FLAT_STEP / SHAPEMERGE_UNIT);
    PolyTree tree;
    if (!closed.empty()) {
        offset.AddPaths(closed, join, ClipperLib::etClosedPolygon);
        offset.Execute(tree, -distance / 2 / SHAPEMERGE_UNIT);
        WritePieces(out, tree, flagA != 0);
        offset.Clear();
    }
    if (!open.empty() && std::fabs(distance) > GEOM_EPS) {
        offset.AddPaths(open, join, flagB ? ClipperLib::etOpenRound : ClipperLib::etOpenButt);
        offset.Execute(tree, std::fabs(distance) / 2 / SHAPEMERGE_UNIT);
        WritePieces(out, tree);
    }
    return out.GetRingNumbers() - before;
}

int ChangeGraphSpace(CRingArray& out, CRingArray& in, double width, int, int) {
    const int before = out.GetRingNumbers();
    if (!(width > GEOM_EPS) || !std::isfinite(width))
        return 0;
    Paths open;
    Flatten(in, nullptr, &open);
    if (open.empty())
        return 0;
    ClipperLib::ClipperOffset offset(2.0, SHAPEMERGE_FLAT_STEP / SHAPEMERGE_UNIT);
    offset.AddPaths(open, ClipperLib::jtMiter, ClipperLib::etOpenSquare);
    PolyTree tree;
    offset.Execute(tree, width / 2 / SHAPEMERGE_UNIT);
    WritePieces(out, tree);
    return out.GetRingNumbers() - before;
}

int CombineRegions(CRingArray& out, CRingArray& subject, CRingArray& clip, int operation) {
    Paths a, b;
    Flatten(subject, &a, nullptr);
    Flatten(clip, &b, nullptr);
    static const ClipperLib::ClipType types[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                                 ClipperLib::ctDifference, ClipperLib::ctXor};
    if (operation < SM_UNION || operation > SM_XOR)
        return 0;
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    PolyTree tree;
    c.Execute(types[operation], tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return WritePieces(out, tree);
}

int CutOpenRings(CRingArray& inside, CRingArray& outside, CRingArray& subject, CRingArray& clip) {
    Paths open, region;
    Flatten(subject, nullptr, &open);
    Flatten(clip, &region, nullptr);
    int pieces = 0;
    for (int pass = 0; pass < 2; ++pass) {
        ClipperLib::Clipper c;
        c.AddPaths(open, ClipperLib::ptSubject, false);
        c.AddPaths(region, ClipperLib::ptClip, true);
        PolyTree tree;
        c.Execute(pass == 0 ? ClipperLib::ctIntersection : ClipperLib::ctDifference, tree, ClipperLib::pftEvenOdd,
                  ClipperLib::pftEvenOdd);
        Paths result;
        ClipperLib::OpenPathsFromPolyTree(tree, result);
        CRingArray& out = pass == 0 ? inside : outside;
        for (const Path& p : result)
            if (p.size() >= 2)
                AddPath(out, p, false, pieces++);
    }
    return pieces;
}

int GetRegionPieces(CRingArray& out, CRingArray& in) {
    Paths a;
    Flatten(in, &a, nullptr);
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    PolyTree tree;
    c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return WritePieces(out, tree);
}

double GetRegionArea(CRingArray& in) {
    Paths a;
    Flatten(in, &a, nullptr);
    ClipperLib::SimplifyPolygons(a, ClipperLib::pftEvenOdd);
    double area = 0;
    for (const Path& p : a)
        area += ClipperLib::Area(p);
    return std::fabs(area) * SHAPEMERGE_UNIT * SHAPEMERGE_UNIT;
}

// ---- outline checks
//
// Each ring is checked on its own (length, closure, crossings with itself), then every two closed rings
// whose rectangles meet for common points. Only a ring that crosses itself is rewritten: its lines are
// put on the grid and Clipper splits them at the crossings into simple closed paths (even-odd, so a loop
// inside the ring stays a loop of its own); every other ring keeps its figures, curves included.

namespace {

bool IsMarkRing(CRingArray& set, int ring) {
    for (int f = 0; f < set.GetRingFigureNumber(ring); ++f)
        if (set.GetFigure(ring, f).type != FIG_POINT)
            return false;
    return set.GetRingFigureNumber(ring) > 0;
}

void AddError(CArray<tagERRORSTATUS, tagERRORSTATUS&>& errors, int kind, const CDPoint& at, CDRect area) {
    area.NormalizeRect();
    tagERRORSTATUS e{};
    e.nKind = kind;
    e.ptError = {at.x, at.y};
    e.rcArea = {area.left, area.right, area.top, area.bottom};
    errors.Add(e);
}

CDRect RingRect(CRingArray& set, int ring) {
    CRingArray one;
    CFigureArray figs;
    set.GetRing(figs, ring);
    one.AddNewRing(figs);
    CDRect r = one.GetOutRect();
    r.NormalizeRect();
    return r;
}

} // namespace

int CheckRingErrors(CArray<tagERRORSTATUS, tagERRORSTATUS&>& errors, CRingArray& out, CRingArray& in, int& changed) {
    const INT_PTR before = errors.GetSize();
    changed = 0;
    out.RemoveAll();
    const int rings = in.GetRingNumbers();
    std::vector<CDRect> rects((size_t)rings);
    std::vector<bool> closedRing((size_t)rings, false);
    for (int r = 0; r < rings; ++r) {
        const int n = in.GetRingFigureNumber(r);
        const int attr = in.GetRingAttr(r);
        CFigureArray figs;
        in.GetRing(figs, r);
        rects[(size_t)r] = RingRect(in, r);
        const bool mark = IsMarkRing(in, r);
        if (n == 0 || (!mark && GetLineLength(figs) < GEOM_EPS)) {
            AddError(errors, RINGERROR_NO_LENGTH, n > 0 ? in.GetFigure(r, 0).pt[0] : CDPoint(0, 0), rects[(size_t)r]);
            changed = 1;
            continue;
        }
        const CDPoint start = in.GetFigure(r, 0).pt[0], end = in.GetFigure(r, n - 1).pt[3];
        if (mark) {
            out.AddNewRing(figs);
        } else if (!(start == end)) {
            AddError(errors, RINGERROR_OPEN, end, rects[(size_t)r]);
            out.AddNewRing(figs);
        } else {
            closedRing[(size_t)r] = true;
            CIntersectPointArray crossings;
            if (GetFigIntersectRingArray(crossings, figs) == 0) {
                out.AddNewRing(figs);
            } else {
                for (INT_PTR k = 0; k < crossings.GetSize(); ++k)
                    AddError(errors, RINGERROR_SELF_CROSS, crossings[k].point, rects[(size_t)r]);
                CRingArray one;
                one.AddNewRing(figs);
                Paths paths;
                Flatten(one, &paths, nullptr);
                ClipperLib::SimplifyPolygons(paths, ClipperLib::pftEvenOdd);
                for (const Path& p : paths)
                    if (p.size() >= 3)
                        AddPath(out, p, true, attr);
                changed = 1;
                continue;
            }
        }
        out.SetRingAttr(out.GetRingNumbers() - 1, attr);
    }
    for (int a = 0; a < rings; ++a) {
        if (!closedRing[(size_t)a])
            continue;
        for (int b = a + 1; b < rings; ++b) {
            if (!closedRing[(size_t)b])
                continue;
            const CDRect& ra = rects[(size_t)a];
            const CDRect& rb = rects[(size_t)b];
            if (rb.left > ra.right + GEOM_EPS || ra.left > rb.right + GEOM_EPS || rb.top > ra.bottom + GEOM_EPS ||
                ra.top > rb.bottom + GEOM_EPS)
                continue;
            CFigureArray fa, fb;
            in.GetRing(fa, a);
            in.GetRing(fb, b);
            CDPointArray points;
            GetRingIntersect(fa, fb, points);
            CDRect both;
            both.UnionRect(ra, rb);
            std::vector<CDPoint> seen;
            for (INT_PTR k = 0; k < points.GetSize(); ++k) {
                const CDPoint p = points[k];
                if (std::find(seen.begin(), seen.end(), p) != seen.end())
                    continue;
                seen.push_back(p);
                AddError(errors, RINGERROR_RINGS_CROSS, p, both);
            }
        }
    }
    return (int)(errors.GetSize() - before);
}
