// Transforms that change every figure of a ring set in place, and the measures of a set: bounding
// rectangles, closedness and the running lengths along each ring.
//
// Each transform visits the rings in order and the figures of each ring in order and rewrites the figure
// in place; its type and flag stay. A transform whose amount is below GEOM_EPS changes nothing, so a
// no-op move or turn leaves the coordinates bit for bit as they were. A matrix gives every ellipse and
// elliptic arc its true image, also when it stretches or shears; a mirroring matrix reverses their direction
// of travel.
#include "ringarray.h"
#include "realequal.h"

#include "decimalplace.h"
#include "figuregeom.h"
#include "figureinternal.h"

#include <algorithm>
#include <cmath>

namespace {

bool BelowEps(double v) {
    return std::fabs(v) < GEOM_EPS;
}

// Applies fn to every figure of every ring, in ring and figure order. fn writes the figure at once and
// keeps no reference to it, so the figures are reached through EditAt: each write is counted as a change
// of the figure array, which the containment index of the set sees.
template <class F> void ForEachFigure(CRingArray& set, F fn) {
    for (int r = 0; r < set.GetRingNumbers(); r++) {
        const int first = (int)set.m_RingStart[r], n = set.m_FigureNum[r];
        for (int i = 0; i < n; i++)
            fn(set.m_FigureArray.EditAt(first + i));
    }
}

// The figures are read where they lie, a run of one block at a time.
template <class F> void ForEachFigure(const CRingArray& set, F fn) {
    for (int r = 0; r < set.GetRingNumbers(); r++) {
        const int first = (int)set.m_RingStart[r], n = set.m_FigureNum[r];
        for (int i = 0; i < n;) {
            int run = 0;
            const tagFIGURE* f = static_cast<const tagFIGURE*>(set.m_FigureArray.GetRunAt(first + i, run));
            const int end = i + std::min(run, n - i);
            for (; i < end; i++, f++)
                fn(*f);
        }
    }
}

// Replaces every point of the figure by fn(point).
template <class F> void MapPoints(tagFIGURE& f, F fn) {
    for (int k = 0; k < 4; k++) {
        CDPoint p = f.pt[k];
        f.pt[k] = fn(p);
    }
}

// The union of rectangles added one by one (empty until the first).
struct RectUnion {
    CDRect all;
    bool any = false;
    void Add(const CDRect& r) {
        if (any)
            all.UnionRect(all, r);
        else
            all = r;
        any = true;
    }
};

template <class R> CDRect UnionOfFigures(const CRingArray& set, R rectOf) {
    RectUnion u;
    ForEachFigure(set, [&](const tagFIGURE& f) { u.Add(rectOf(f)); });
    return u.all;
}


// The matrix without its translation, applied to a direction.
CDPoint Linear(const CMatric& m, CDPoint d) {
    return CDPoint(d.x * m.GetData(0, 0) + d.y * m.GetData(1, 0), d.x * m.GetData(0, 1) + d.y * m.GetData(1, 1));
}

double LinearDeterminant(const CMatric& m) {
    return m.GetData(0, 0) * m.GetData(1, 1) - m.GetData(0, 1) * m.GetData(1, 0);
}

// True when the matrix keeps shapes (turns, mirrors, uniform scales and moves): the images of the two unit
// directions are as long as each other and square to each other.
bool IsSimilarity(const CMatric& m) {
    const CDPoint ex = Linear(m, CDPoint(1, 0)), ey = Linear(m, CDPoint(0, 1));
    const double xx = ex.x * ex.x + ex.y * ex.y, yy = ey.x * ey.x + ey.y * ey.y;
    const double dot = ex.x * ey.x + ex.y * ey.y;
    const double scale = xx + yy;
    return std::fabs(xx - yy) <= 1e-12 * scale && std::fabs(dot) <= 1e-12 * scale;
}

// Writes onto an ellipse or elliptic arc figure its image under any matrix. The two half axes of the old
// ellipse are conjugate half diameters of the image; the image's own axes are found from them (the
// eigenvectors of U U^T, U the matrix whose columns they are). The start and end points are mapped, which
// keeps them on the image; of the image's two foci the one nearer to the mapped old focus is stored.
void MapEllipse(tagFIGURE& f, const CMatric& m) {
    CDPoint centre;
    double a, b, angle;
    GetEllipseParas(f, centre, a, b, angle);
    const CDPoint u = Linear(m, CDPoint(a, 0).GetRotate(angle)), v = Linear(m, CDPoint(0, b).GetRotate(angle));
    double major, minor, phi;
    figint::AxesOfConjugates(u, v, major, minor, phi);
    const CDPoint newCentre = centre * m;
    const CDPoint oldFocus = f.pt[2];
    const CDPoint mappedFocus = oldFocus * m;
    CDPoint focus = newCentre;
    if (major - minor > GEOM_EPS) {
        const double c = std::sqrt(std::max(0.0, major * major - minor * minor));
        const CDPoint along = CDPoint(c * std::cos(phi), c * std::sin(phi));
        const CDPoint f1 = newCentre + along, f2 = newCentre - along;
        focus = (f1 - mappedFocus).GetLength() <= (f2 - mappedFocus).GetLength() ? f1 : f2;
    }
    const CDPoint p0 = f.pt[0], p3 = f.pt[3];
    f.pt[0] = p0 * m;
    f.pt[3] = f.type == FIG_ELLIPSE ? f.pt[0] : p3 * m;
    f.pt[1] = newCentre;
    f.pt[2] = focus;
}

} // namespace

void CRingArray::MoveGraph(double dx, double dy, int flag) {
    if (BelowEps(dx) && BelowEps(dy))
        return;
    ForEachFigure(*this, [&](tagFIGURE& f) {
        if (flag == 0) {
            MapPoints(f, [&](CDPoint p) { return CDPoint(p.x + dx, p.y + dy); });
            return;
        }
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        // Exact comparisons: only figures drawn exactly upright or level follow a page edge.
        if (ExactlyEqual(p0.x, p3.x)) {
            p0.x += dx, p3.x += dx;
        } else if (ExactlyEqual(p0.y, p3.y)) {
            p0.y += dy, p3.y += dy;
        } else {
            return;
        }
        f.pt[0] = p0;
        f.pt[3] = p3;
    });
}

int CRingArray::Stretch(const CDPoint& base, double sx, double sy) {
    if (BelowEps(sx - 1) && BelowEps(sy - 1))
        return 0;
    ForEachFigure(*this, [&](tagFIGURE& f) { f = ::Stretch(f, base, sx, sy); });
    return 1;
}

void CRingArray::Rotate(double angle) {
    if (BelowEps(angle))
        return;
    ForEachFigure(*this, [&](tagFIGURE& f) { MapPoints(f, [&](CDPoint p) { return p.GetRotate(angle); }); });
}

void CRingArray::Slop(double angle) {
    if (BelowEps(angle))
        return;
    const double t = std::tan(angle);
    ForEachFigure(
        *this, [&](tagFIGURE& f) { MapPoints(f, [&](CDPoint p) { return CDPoint(p.x + t * p.y, p.y); }); });
}

void CRingArray::Change2Dimision(const CMatric* matrix) {
    if (!matrix)
        return;
    const CMatric& m = *matrix;
    const bool similar = IsSimilarity(m);
    const bool reverses = LinearDeterminant(m) < 0;
    ForEachFigure(*this, [&](tagFIGURE& f) {
        switch (f.type) {
        case FIG_LINE: {
            CDPoint p0 = f.pt[0], p3 = f.pt[3];
            f.pt[0] = p0 * m;
            f.pt[3] = p3 * m;
            break;
        }
        case FIG_ELLIPSE:
        case FIG_EARC:
            if (similar)
                MapPoints(f, [&](CDPoint p) { return p * m; });
            else
                MapEllipse(f, m);
            // A mirrored figure runs the other way round its image, so it still covers the same part.
            if (reverses)
                f.flag = f.flag ? 0 : 1;
            break;
        case FIG_BEZIER:
            MapPoints(f, [&](CDPoint p) { return p * m; });
            break;
        default:
            break;
        }
    });
}

void CRingArray::ChangeCor(CDPoint origin, int flag, double sx, double sy) {
    ForEachFigure(*this, [&](tagFIGURE& f) {
        MapPoints(f, [&](CDPoint p) {
            CDPoint q(sx * p.x, sy * p.y);
            if (flag == 0)
                q = CDPoint(-q.y, q.x);
            return q + origin;
        });
    });
}

int CRingArray::RegularPage(const CDRect& rect) {
    ForEachFigure(*this, [&](tagFIGURE& f) {
        if (f.type != FIG_LINE)
            return;
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        if (BelowEps(p0.x - p3.x)) {
            p0.y = rect.top;
            p3.y = rect.bottom;
        } else if (BelowEps(p0.y - p3.y)) {
            p0.x = rect.left;
            p3.x = rect.right;
        }
        f.pt[0] = p0;
        f.pt[3] = p3;
    });
    return 1;
}

int CRingArray::AddMirrored(const CRingArray& other, const CDRect& box) {
    // The three transforms' arithmetic, figure by figure (each rewrites a figure from that figure alone,
    // so doing all three on one figure before the next gives what doing each on all figures gives).
    const double dx = 0, up = -box.top, down = box.bottom;
    const bool moveUp = !(BelowEps(dx) && BelowEps(up)), moveDown = !(BelowEps(dx) && BelowEps(down));
    const CDPoint base(box.left, 0);
    const double sx = 1, sy = -1;
    // Stretch's scaling of a line's ends and a Bezier's points.
    auto scale = [&](const CDPoint& p) {
        return CDPoint(base.x + (p.x - base.x) * sx, base.y + (p.y - base.y) * sy);
    };
    // Lines and Beziers are worked out on their points apart from the packed record and written once, into
    // the set's block where they stay.
    auto mirror = [&](const tagFIGURE& from, tagFIGURE& to) {
        if (from.type != FIG_LINE && from.type != FIG_BEZIER) {
            to = from;
            if (moveUp)
                MapPoints(to, [&](CDPoint p) { return CDPoint(p.x + dx, p.y + up); });
            to = ::Stretch(to, base, sx, sy);
            if (moveDown)
                MapPoints(to, [&](CDPoint p) { return CDPoint(p.x + dx, p.y + down); });
            return;
        }
        CDPoint p[4];
        for (int k = 0; k < 4; k++)
            p[k] = from.pt[k];
        if (moveUp)
            for (CDPoint& q : p)
                q = CDPoint(q.x + dx, q.y + up);
        if (from.type == FIG_LINE) {
            p[0] = scale(p[0]);
            p[3] = scale(p[3]);
        } else {
            for (CDPoint& q : p)
                q = scale(q);
        }
        if (moveDown)
            for (CDPoint& q : p)
                q = CDPoint(q.x + dx, q.y + down);
        to.type = from.type;
        for (int k = 0; k < 4; k++)
            to.pt[k] = p[k];
        to.flag = from.flag;
    };

    constexpr int kBatch = 64;
    tagFIGURE batch[kBatch];
    const int rings = other.GetRingNumbers(); // fixed first, so a set added to itself doubles once
    for (int r = 0; r < rings; r++) {
        const int first = (int)other.m_RingStart[r], n = other.m_FigureNum[r];
        if (n == 0)
            continue;
        const int start = m_FigureArray.GetSizes();
        int stored = 0;
        bool full = false;
        for (int i = 0; i < n && !full;) {
            int run = 0;
            const tagFIGURE* from = static_cast<const tagFIGURE*>(other.m_FigureArray.GetRunAt(first + i, run));
            const int k = std::min({run, n - i, kBatch});
            i += k;
            // Written where they stay, unless freed slots are to be filled first (one figure at a time, as
            // Add does) or a block cannot be had.
            if (m_FigureArray.GetNewPos() == m_FigureArray.GetSizes()) {
                int done = 0;
                const int added = m_FigureArray.AddRunFilled(k, [&](void* to, int records) {
                    tagFIGURE* out = static_cast<tagFIGURE*>(to);
                    for (int j = 0; j < records; j++)
                        mirror(from[done + j], out[j]);
                    done += records;
                    return true;
                });
                if (added >= 0) {
                    stored += k;
                    continue;
                }
            }
            for (int j = 0; j < k; j++)
                mirror(from[j], batch[j]);
            for (int j = 0; j < k; j++) {
                if (m_FigureArray.Add(batch[j]) < 0) {
                    full = true;
                    break;
                }
                stored++;
            }
        }
        AppendRingEntry(start, stored);
        SetRingAttr(GetRingNumbers() - 1, other.GetRingAttr(r));
    }
    return GetRingNumbers();
}

CDRect CRingArray::GetOutRect() const {
    // The box holds the ends of every line and Bezier. A Bezier lies within the box of its four points,
    // and its extremes are found to within far less than 1e-10 of its size: one whose points lie that far
    // inside the box of the ends cannot widen the box, nor decide any of its sides. A line's box reaches at
    // most a few hundred-thousandths of a millimetre beyond its ends (where it is upright or level), so one
    // whose ends lie more than kLineMargin inside the box of the ends cannot either. The first figure is
    // always measured: the union starts from it.
    constexpr double kLineMargin = 0.001;
    CDRect ends;
    bool anyEnd = false;
    ForEachFigure(*this, [&](const tagFIGURE& f) {
        if (f.type != FIG_LINE && f.type != FIG_BEZIER)
            return;
        for (const int k : {0, 3}) {
            const CDPoint p = f.pt[k];
            if (!anyEnd)
                ends = CDRect(p.x, p.y, p.x, p.y), anyEnd = true;
            ends.left = std::min(ends.left, p.x), ends.right = std::max(ends.right, p.x);
            ends.top = std::min(ends.top, p.y), ends.bottom = std::max(ends.bottom, p.y);
        }
    });
    const bool endsUsable = anyEnd && std::isfinite(ends.left) && std::isfinite(ends.right) &&
                            std::isfinite(ends.top) && std::isfinite(ends.bottom);
    RectUnion u;
    ForEachFigure(*this, [&](const tagFIGURE& f) {
        const bool any = u.any;
        if (any && endsUsable && f.type == FIG_LINE) {
            const double l = std::min(f.pt[0].x, f.pt[3].x), r = std::max(f.pt[0].x, f.pt[3].x);
            const double t = std::min(f.pt[0].y, f.pt[3].y), b = std::max(f.pt[0].y, f.pt[3].y);
            if (l - kLineMargin > ends.left && r + kLineMargin < ends.right && t - kLineMargin > ends.top &&
                b + kLineMargin < ends.bottom)
                return;
        }
        if (any && endsUsable && f.type == FIG_BEZIER) {
            double l = f.pt[0].x, r = l, t = f.pt[0].y, b = t, m = 0;
            for (int k = 0; k < 4; k++) {
                l = std::min(l, f.pt[k].x), r = std::max(r, f.pt[k].x);
                t = std::min(t, f.pt[k].y), b = std::max(b, f.pt[k].y);
                m = std::max({m, std::fabs(f.pt[k].x), std::fabs(f.pt[k].y)});
            }
            const double margin = 1e-10 * (1 + m);
            if (std::isfinite(margin) && l - margin > ends.left && r + margin < ends.right &&
                t - margin > ends.top && b + margin < ends.bottom)
                return;
        }
        u.Add(::GetOutRect(f));
    });
    return u.all;
}

CDRect CRingArray::GetQuickOutRect() const {
    return UnionOfFigures(*this, [](const tagFIGURE& f) { return ::GetQuickOutRect(f); });
}

CDRect CRingArray::GetExtentRect() const {
    return UnionOfFigures(*this, [](const tagFIGURE& f) { return ::GetExtentRect(f); });
}

int CRingArray::IsClose() const {
    for (int r = 0; r < GetRingNumbers(); r++) {
        const int n = m_FigureNum[r];
        if (n == 0)
            continue;
        CDPoint head = GetFigure(r, 0).pt[0], tail = GetFigure(r, n - 1).pt[3];
        if (head != tail)
            return 0;
    }
    return 1;
}

void CRingArray::SetInitLength(CArray<double, double>& lengths) const {
    for (int r = 0; r < GetRingNumbers(); r++) {
        double sum = 0;
        for (int i = 0; i < m_FigureNum[r]; i++) {
            sum += GetLineLength(GetFigure(r, i));
            lengths.Add(sum);
        }
    }
}

void PlaceOnDecimals(CRingArray& rings, double dx, double dy, bool turnOver) {
    ForEachFigure(rings, [&](tagFIGURE& f) { f = PlacedOnDecimals(f, dx, dy, turnOver); });
}
