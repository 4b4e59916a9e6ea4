// Region work on the Clipper library.
//
// Every operation runs the same passes: the rings are flattened into lines (GetLineRing), put on the
// integer grid of SHAPEMERGE_UNIT and split into closed paths (a region, even-odd) and open paths; Clipper
// does the boolean work or the offset into a poly tree; the tree is walked outer contour by outer contour,
// each with the holes directly inside it, and written back as numbered rings of lines.
#include "shapemerge.h"
#include "shapereach.h"
#include "figuregeom.h"
#include "graveringarray.h"
#include "ringintersect.h"
#include "wholenumber.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;
using ClipperLib::PolyTree;

[[noreturn]] void ThrowPastReach(double mm) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "a place at %.17g mm lies past the %.6g mm from the origin that region work holds", mm,
                  double(SHAPEMERGE_REACH_STEPS) * SHAPEMERGE_UNIT);
    throw ShapeReachError(text);
}

// A place on the grid; one past the grid's reach, or no finite number, is refused (ShapeReachError).
cInt ToGrid(double mm) {
    cInt steps = 0;
    if (!WholeFits<cInt>(mm / SHAPEMERGE_UNIT, WHOLE_ROUND, -SHAPEMERGE_REACH_STEPS, SHAPEMERGE_REACH_STEPS,
                         steps))
        ThrowPastReach(mm);
    return steps;
}

// Runs the Clipper work of an operation: its own refusal of a place (a result past its range) is the
// operation's ShapeReachError. The output sets are written only after the work, so nothing of it is kept.
template <typename Work> auto Guarded(Work work) {
    try {
        return work();
    } catch (const ClipperLib::clipperException& e) {
        throw ShapeReachError(std::string("the region work refused a place: ") + e.what());
    }
}
double FromGrid(cInt v) { return (double)v * SHAPEMERGE_UNIT; }

// The rings of set as closed paths (region) and open paths.
void Flatten(CRingArray& set, Paths* closed, Paths* open) {
    CDPointArray points;
    for (int r = 0; r < set.GetRingNumbers(); ++r) {
        const int figures = set.GetRingFigureNumber(r);
        if (figures <= 0)
            continue;
        const bool isClosed = set.GetFigure(r, 0).pt[0] == set.GetFigure(r, figures - 1).pt[3];
        if (isClosed ? !closed : !open)
            continue;
        const int n = GetLineRingPoints(points, set, r, SHAPEMERGE_FLAT_STEP);
        if (n <= 0)
            continue;
        Path path;
        path.reserve((size_t)n);
        const CDPoint* p = points.GetData();
        path.push_back(IntPoint(ToGrid(p[0].x), ToGrid(p[0].y)));
        for (int i = 1; i < n; ++i) {
            const IntPoint q(ToGrid(p[i].x), ToGrid(p[i].y));
            if (!(q == path.back()))
                path.push_back(q);
        }
        if (isClosed) {
            if (path.size() > 1 && path.front() == path.back())
                path.pop_back();
            if (path.size() >= 3)
                closed->push_back(std::move(path));
        } else if (path.size() >= 2) {
            open->push_back(std::move(path));
        }
    }
}

// An open path as a numbered ring of lines.
void AddOpenPath(CRingArray& out, const Path& path, int number) {
    CDPointArray points;
    for (const IntPoint& p : path)
        points.Add(CDPoint(FromGrid(p.X), FromGrid(p.Y)));
    const int before = out.GetRingNumbers();
    out.AddPolyline(points);
    if (out.GetRingNumbers() > before)
        out.SetRingAttr(before, number);
}

// A closed path as a numbered ring of lines, back to its first point; points is working space kept
// between calls.
void AddClosedPath(CRingArray& out, const Path& path, int number, CDPointArray& points) {
    const size_t n = path.size();
    if (n < 2)
        return;
    points.SetSize((INT_PTR)n + 1);
    CDPoint* p = points.GetData();
    for (size_t i = 0; i < n; ++i)
        p[i] = CDPoint(FromGrid(path[i].X), FromGrid(path[i].Y));
    // Back to the first point, unless the path already ends there.
    if (path.back() == path.front())
        points.SetSize((INT_PTR)n);
    else
        p[n] = p[0];
    const int before = out.GetRingNumbers();
    out.AddNewRing(points);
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
    CDPointArray points;
    for (const PolyNode* o : outers) {
        // Only the contours that nothing encloses are left out: islands inside holes stay.
        if (!skipOuter || o->Parent != &tree)
            AddClosedPath(out, o->Contour, next, points);
        for (const PolyNode* hole : o->Childs)
            AddClosedPath(out, hole->Contour, next, points);
        ++next;
    }
    return next;
}

} // namespace

int GetBorderData(void*, CRingArray& out, CRingArray& in, double distance, int flagA, int flagB) {
    const int before = out.GetRingNumbers();
    Paths closed, open;
    Flatten(in, &closed, &open);
    Guarded([&] { ClipperLib::SimplifyPolygons(closed, ClipperLib::pftEvenOdd); });
    const ClipperLib::JoinType join = flagB ? ClipperLib::jtRound : ClipperLib::jtMiter;
    ClipperLib::ClipperOffset offset(2.0, SHAPEMERGE_FLAT_STEP / SHAPEMERGE_UNIT);
    // Both offsets are made before either is written, so that a refused one leaves out as it was.
    PolyTree region, bands;
    const bool bandsMade = !open.empty() && std::fabs(distance) > GEOM_EPS;
    Guarded([&] {
        if (!closed.empty()) {
            offset.AddPaths(closed, join, ClipperLib::etClosedPolygon);
            offset.Execute(region, -distance / 2 / SHAPEMERGE_UNIT);
            offset.Clear();
        }
        if (bandsMade) {
            offset.AddPaths(open, join, flagB ? ClipperLib::etOpenRound : ClipperLib::etOpenButt);
            offset.Execute(bands, std::fabs(distance) / 2 / SHAPEMERGE_UNIT);
        }
    });
    if (!closed.empty())
        WritePieces(out, region, flagA != 0);
    if (bandsMade)
        WritePieces(out, bands);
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
    PolyTree tree;
    Guarded([&] {
        offset.AddPaths(open, ClipperLib::jtMiter, ClipperLib::etOpenSquare);
        offset.Execute(tree, width / 2 / SHAPEMERGE_UNIT);
    });
    WritePieces(out, tree);
    return out.GetRingNumbers() - before;
}

namespace {

// A turn of the plane by t radians, giving CDPoint::GetRotate's points bit for bit (its quarter turns
// exact) with the sine and cosine taken once: the turned unit vectors are (c, s) and (-s, c), so x times
// the first plus y times the second is GetRotate's (x c - y s, x s + y c).
struct Turn {
    CDPoint ex, ey;
    explicit Turn(double radians) : ex(CDPoint(1, 0).GetRotate(radians)), ey(CDPoint(0, 1).GetRotate(radians)) {}
    CDPoint operator()(const CDPoint& p) const {
        return CDPoint(p.x * ex.x + p.y * ey.x, p.x * ex.y + p.y * ey.y);
    }
};

struct ScanEdge {
    CDPoint low, high; // low.y < high.y
    long long first;   // the first scan line the edge reaches
};

// The hatch of the closed paths at angle degrees as bars of half width half, appended to bars.
bool AppendHatchBars(Paths& bars, const Paths& region, double angle, double spacing, double half) {
    const double radians = -angle * GEOM_PI / 180;
    const Turn toScan(radians), back(-radians);
    std::vector<ScanEdge> edges;
    double lowest = 0, highest = 0;
    bool any = false;
    for (const Path& path : region) {
        CDPoint prev = toScan(CDPoint(FromGrid(path.back().X), FromGrid(path.back().Y)));
        for (const IntPoint& q : path) {
            const CDPoint p = toScan(CDPoint(FromGrid(q.X), FromGrid(q.Y)));
            if (!any)
                lowest = highest = p.y, any = true;
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            if (p.y < prev.y)
                edges.push_back({p, prev, 0});
            else if (prev.y < p.y)
                edges.push_back({prev, p, 0});
            prev = p;
        }
    }
    if (edges.empty())
        return true;
    if (std::fabs(lowest) / spacing >= 1e15)
        return false;
    // The first line of the engraving scan: the spacing grid one step below the region.
    double y0 = lowest;
    if (lowest > GEOM_EPS)
        y0 = std::trunc(lowest / spacing - 1) * spacing;
    else if (lowest < -GEOM_EPS)
        y0 = -(std::trunc(std::fabs(lowest) / spacing + 1) * spacing);
    if (!std::isfinite(y0) || (highest - y0) / spacing >= GRAVE_MAX_SCAN_LINES)
        return false;
    auto line = [&](long long k) { return y0 + (double)k * spacing; };
    // Only the edges that reach a scan line take part, in the order of the first line they reach.
    size_t reaching = 0;
    for (ScanEdge& e : edges) {
        long long k = WholeWithin<long long>((e.low.y - y0) / spacing, WHOLE_CEIL, 0, LLONG_MAX, 0);
        while (k > 0 && line(k - 1) >= e.low.y)
            --k;
        while (line(k) < e.low.y)
            ++k;
        if (line(k) >= e.high.y)
            continue;
        e.first = k;
        edges[reaching++] = e;
    }
    edges.resize(reaching);
    std::sort(edges.begin(), edges.end(), [](const ScanEdge& a, const ScanEdge& b) { return a.first < b.first; });
    std::vector<const ScanEdge*> active;
    std::vector<double> xs;
    size_t next = 0;
    for (long long k = 0;; ++k) {
        if (active.empty()) {
            if (next == edges.size())
                break;
            k = std::max(k, edges[next].first);
        }
        const double y = line(k);
        if (y > highest)
            break;
        // An edge holds the line from its low end (closed) to its high end (open).
        while (next < edges.size() && edges[next].first <= k)
            active.push_back(&edges[next++]);
        size_t kept = 0;
        xs.clear();
        for (const ScanEdge* e : active) {
            if (e->high.y <= y)
                continue;
            active[kept++] = e;
            xs.push_back(e->low.x + (e->high.x - e->low.x) * (y - e->low.y) / (e->high.y - e->low.y));
        }
        active.resize(kept);
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double a = xs[i], b = xs[i + 1];
            if (!(b - a >= GEOM_EPS))
                continue;
            const CDPoint corners[4] = {CDPoint(a - half, y - half), CDPoint(b + half, y - half),
                                        CDPoint(b + half, y + half), CDPoint(a - half, y + half)};
            Path bar(4);
            for (int c = 0; c < 4; ++c) {
                const CDPoint p = back(corners[c]);
                bar[(size_t)c] = IntPoint(ToGrid(p.x), ToGrid(p.y));
            }
            bars.push_back(std::move(bar));
        }
    }
    return true;
}

} // namespace

int SubtractHatchBars(CRingArray& out, CRingArray& in, double angle, double spacing, double width, int crossed) {
    Paths region;
    Flatten(in, &region, nullptr);
    Paths bars;
    if (spacing > 0 && width > 0 && std::isfinite(spacing) && std::isfinite(width) && std::isfinite(angle) &&
        !region.empty()) {
        const bool made = AppendHatchBars(bars, region, angle, spacing, width / 2) &&
                          (!crossed || AppendHatchBars(bars, region, angle + 90.0, spacing, width / 2));
        if (!made)
            bars.clear();
    }
    ClipperLib::Clipper c;
    PolyTree tree;
    Guarded([&] {
        c.AddPaths(region, ClipperLib::ptSubject, true);
        c.AddPaths(bars, ClipperLib::ptClip, true);
        // Every bar runs the same way round, so where bars cross they are still covered once or more.
        c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
    });
    return WritePieces(out, tree);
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
    PolyTree tree;
    Guarded([&] {
        c.AddPaths(a, ClipperLib::ptSubject, true);
        c.AddPaths(b, ClipperLib::ptClip, true);
        c.Execute(types[operation], tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    });
    return WritePieces(out, tree);
}

int CutOpenRings(CRingArray& inside, CRingArray& outside, CRingArray& subject, CRingArray& clip) {
    Paths open, region;
    Flatten(subject, nullptr, &open);
    Flatten(clip, &region, nullptr);
    int pieces = 0;
    // Both passes are made before either is written, so that a refused one leaves both sets as they were.
    Paths result[2];
    Guarded([&] {
        for (int pass = 0; pass < 2; ++pass) {
            ClipperLib::Clipper c;
            c.AddPaths(open, ClipperLib::ptSubject, false);
            c.AddPaths(region, ClipperLib::ptClip, true);
            PolyTree tree;
            c.Execute(pass == 0 ? ClipperLib::ctIntersection : ClipperLib::ctDifference, tree,
                      ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
            ClipperLib::OpenPathsFromPolyTree(tree, result[pass]);
        }
    });
    for (int pass = 0; pass < 2; ++pass) {
        CRingArray& out = pass == 0 ? inside : outside;
        for (const Path& p : result[pass])
            if (p.size() >= 2)
                AddOpenPath(out, p, pieces++);
    }
    return pieces;
}

int GetRegionPieces(CRingArray& out, CRingArray& in) {
    Paths a;
    Flatten(in, &a, nullptr);
    ClipperLib::Clipper c;
    PolyTree tree;
    Guarded([&] {
        c.AddPaths(a, ClipperLib::ptSubject, true);
        c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    });
    return WritePieces(out, tree);
}

double GetRegionArea(CRingArray& in) {
    Paths a;
    Flatten(in, &a, nullptr);
    Guarded([&] { ClipperLib::SimplifyPolygons(a, ClipperLib::pftEvenOdd); });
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
                Guarded([&] { ClipperLib::SimplifyPolygons(paths, ClipperLib::pftEvenOdd); });
                CDPointArray points;
                for (const Path& p : paths)
                    if (p.size() >= 3)
                        AddClosedPath(out, p, attr, points);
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
