// Hatch line output: alternating lines, zigzag sorting, continuous linking, the polyline split and progress.
#include "graveringarray.h"
#include "ringcontain.h"
#include "progresstestwnd.h"
#include "ringcontaintestutil.h"
#include "winport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using hatchtest::ProgressWnd;
using ringtest::AddBox;

double Len(const CDPoint& a, const CDPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Key {
    long long ax, ay, bx, by;
    bool operator<(const Key& o) const {
        return std::tie(ax, ay, bx, by) < std::tie(o.ax, o.ay, o.bx, o.by);
    }
};
long long Q(double v) { return std::llround(v * 1e4); }
// An undirected segment as a key (ends rounded to 0.0001).
Key SegKey(CDPoint a, CDPoint b) {
    if (std::make_pair(Q(a.x), Q(a.y)) > std::make_pair(Q(b.x), Q(b.y)))
        std::swap(a, b);
    return {Q(a.x), Q(a.y), Q(b.x), Q(b.y)};
}

// The hatch segments of mode 0 at angle 0 (in the drawing, which is the hatch frame).
std::set<Key> Hatches(CRingArray& drawing, double step) {
    CGraveRingArray g;
    g.Add(drawing);
    CDPointArray out;
    CWordArray counts;
    g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0);
    std::set<Key> s;
    for (INT_PTR i = 0; i + 1 < out.GetSize(); i += 2)
        s.insert(SegKey(out[i], out[i + 1]));
    return s;
}

// Checks the polylines: counts add up to the points, and every hatch segment is run along by some
// horizontal move of some polyline (a move may run over several hatch segments only where they join).
void ExpectCovers(const CDPointArray& out, const CWordArray& counts, const std::set<Key>& hatches) {
    INT_PTR total = 0;
    for (INT_PTR k = 0; k < counts.GetSize(); k++) {
        EXPECT_GE(counts[k], 1);
        EXPECT_LE(counts[k], GRAVE_MAX_POLYLINE);
        total += counts[k];
    }
    ASSERT_EQ(total, out.GetSize());
    std::set<Key> moves;
    INT_PTR at = 0;
    for (INT_PTR k = 0; k < counts.GetSize(); k++) {
        for (INT_PTR i = at; i + 1 < at + counts[k]; i++)
            moves.insert(SegKey(out[i], out[i + 1]));
        at += counts[k];
    }
    for (const Key& h : hatches)
        EXPECT_TRUE(moves.count(h)) << h.ax / 1e4 << "," << h.ay / 1e4 << " - " << h.bx / 1e4;
}

TEST(HatchOutput, AlternatingLinesOnARectangle) {
    CRingArray drawing;
    AddBox(drawing, 0, 4, 10, 0);
    CGraveRingArray g;
    g.Add(drawing);
    CDPointArray out;
    CWordArray counts;
    ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, 1, 0, 1), 1);
    ASSERT_EQ(counts.GetSize(), 4);
    for (INT_PTR k = 0; k < counts.GetSize(); k++) {
        EXPECT_EQ(counts[k], 2);
        const bool leftToRight = k % 2 == 0;
        EXPECT_EQ(out[2 * k].x, leftToRight ? 0 : 10) << k;
        EXPECT_EQ(out[2 * k + 1].x, leftToRight ? 10 : 0) << k;
        EXPECT_EQ(out[2 * k].y, (double)k);
    }
}

TEST(HatchOutput, ZigzagKeepsEverySegment) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> boxes; // l, t, r, b
        int polylines;
    };
    const Case cases[] = {
        {"square: one zigzag", {{0, 10, 10, 0}}, 1},
        {"square with a hole", {{0, 10, 10, 0}, {3, 7, 7, 3}}, -1},
        {"two squares apart", {{0, 10, 10, 0}, {20, 10, 30, 0}}, 2},
        {"one scan line", {{0, 0.5, 10, 0}}, 1},
        {"last line split by a notch", {{0, 2, 10, 0}, {4, 2.2, 6, 1.6}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray drawing;
        for (const auto& b : c.boxes)
            AddBox(drawing, b[0], b[1], b[2], b[3]);
        CGraveRingArray g;
        g.Add(drawing);
        CDPointArray out;
        CWordArray counts;
        ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 1, 1, 0, 2), 1);
        if (c.polylines > 0) {
            EXPECT_EQ(counts.GetSize(), c.polylines);
        }
        ExpectCovers(out, counts, Hatches(drawing, 1));
        // Within a polyline the hatch moves alternate in direction.
        INT_PTR at = 0;
        for (INT_PTR k = 0; k < counts.GetSize(); k++) {
            int lastDir = 0;
            for (INT_PTR i = at; i + 1 < at + counts[k]; i++) {
                if (out[i].y != out[i + 1].y)
                    continue;
                const int dir = out[i + 1].x > out[i].x ? 1 : -1;
                EXPECT_NE(dir, lastDir);
                lastDir = dir;
            }
            at += counts[k];
        }
    }
}

TEST(HatchOutput, LinkedPathsStayInsideAndKeepEverySegment) {
    struct Case {
        const char* name;
        double angle;
        double link;
        bool hole;
        int polylines; // -1: not checked
    };
    const Case cases[] = {
        {"square", 0, 10, false, 1},
        {"square at 45 degrees", 45, 10, false, 1},
        {"square with hole", 0, 10, true, -1},
        {"square with hole at 90 degrees", 90, 10, true, -1},
        {"square with hole, short links", 0, 0.01, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray drawing;
        AddBox(drawing, 0, 10, 10, 0);
        if (c.hole)
            AddBox(drawing, 3, 7, 7, 3);
        CGraveRingArray g;
        g.SetGraveAngle(c.angle);
        g.Add(drawing);
        CDPointArray out;
        CWordArray counts;
        ASSERT_EQ(g.GetContinueDrawLines(out, counts, 0, 0.5, 0, 0, c.link), 1);
        if (c.polylines > 0) {
            EXPECT_EQ(counts.GetSize(), c.polylines);
        }
        INT_PTR at = 0;
        for (INT_PTR k = 0; k < counts.GetSize(); k++) {
            for (INT_PTR i = at; i + 1 < at + counts[k]; i++) {
                const CDPoint mid((out[i].x + out[i + 1].x) / 2, (out[i].y + out[i + 1].y) / 2);
                int unsure = 0;
                EXPECT_TRUE(drawing.IsPointInIt(mid, unsure) != -1 || drawing.IsPtOnIt(mid, 1e-6))
                    << mid.x << "," << mid.y;
                if (c.link < 1) {
                    // Short links never run along the contour between blocks.
                    EXPECT_LE(Len(out[i], out[i + 1]), 10.5);
                }
            }
            at += counts[k];
        }
        if (c.angle == 0)
            ExpectCovers(out, counts, Hatches(drawing, 0.5));
        if (c.hole) {
            CDPointArray longOut;
            CWordArray longCounts;
            g.GetContinueDrawLines(longOut, longCounts, 0, 0.5, 0, 0, 100);
            EXPECT_LE(longCounts.GetSize(), counts.GetSize());
        }
    }
}

TEST(HatchOutput, LongPolylinesAreCutAt32000Points) {
    CRingArray drawing;
    AddBox(drawing, 0, 170, 1, 0);
    CGraveRingArray g;
    g.Add(drawing);
    for (int which = 0; which < 2; which++) {
        SCOPED_TRACE(which == 0 ? "zigzag" : "linked");
        CDPointArray out;
        CWordArray counts;
        if (which == 0) {
            ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0.01, 0.01, 0, 2), 1);
        } else {
            ASSERT_EQ(g.GetContinueDrawLines(out, counts, 0, 0.01, 0, 0, 10), 1);
        }
        ASSERT_GE(counts.GetSize(), 2);
        EXPECT_EQ(counts[0], GRAVE_MAX_POLYLINE);
        INT_PTR total = 0;
        for (INT_PTR k = 0; k < counts.GetSize(); k++)
            total += counts[k];
        EXPECT_EQ(total, out.GetSize());
        // The next part starts where the last one ended.
        EXPECT_EQ(Len(out[GRAVE_MAX_POLYLINE - 1], out[GRAVE_MAX_POLYLINE]), 0);
    }
}

TEST(HatchOutput, ProgressOnlyToThePassedWindow) {
    ProgressWnd passed, other;
    ASSERT_TRUE(passed.CreateEx(0, nullptr, "passed", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    CRingArray drawing;
    AddBox(drawing, 0, 10, 10, 0);
    AddBox(drawing, 3, 7, 7, 3);
    CGraveRingArray g;
    g.Add(drawing);
    CDPointArray out;
    CWordArray counts;
    g.GetDrawLines(nullptr, out, counts, 0, 0.1, 0, 0);
    EXPECT_TRUE(passed.reports.empty());
    g.GetDrawLines(&passed, out, counts, 0, 0.1, 0, 0);
    ASSERT_FALSE(passed.reports.empty());
    LPARAM last = 0;
    for (const auto& r : passed.reports) {
        EXPECT_EQ(r.first, 2u);
        EXPECT_GE(r.second, 1);
        EXPECT_LE(r.second, 100);
        if (r.second <= last)
            last = 0; // a new pass starts from 0
        EXPECT_GT(r.second, last);
        last = r.second;
    }
    EXPECT_TRUE(other.reports.empty());
    passed.DestroyWindow();
    other.DestroyWindow();
}

} // namespace

namespace {

tagFIGURE BezierFigure(CDPoint a, CDPoint b, CDPoint c, CDPoint d) {
    tagFIGURE f;
    f.type = FIG_BEZIER;
    f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
    return f;
}

// The two scans of the same set side by side: the sweep's active list (kept for the linking, which
// needs the crossing words) and the bucketed scan of the hatch output.
class BothScans : public CGraveRingArray {
public:
    using CGraveRingArray::CGraveRingArray;
    // unlinked: what the scan of the set before linking must answer (1 done, -1 left to the linked scan).
    void Compare(double step, const std::string& what, int unlinked = 1) {
        CDPointArray a, b, c;
        CDWordArray sa, sb, sc;
        double y0c = 0;
        ASSERT_EQ(BucketCrossingsUnlinked(nullptr, c, sc, step, y0c), unlinked) << what;
        // A scan links the pieces added so far into the height index that the scan start reads.
        CDPointArray unused;
        GetDrawLines(nullptr, unused, 0, step);
        const double y0 = GetScanStart(step);
        ASSERT_EQ(ScanCrossings(nullptr, a, sa, y0, step), 1) << what;
        ASSERT_EQ(BucketCrossings(nullptr, b, sb, y0, step), 1) << what;
        ASSERT_EQ(a.GetSize(), b.GetSize()) << what;
        ASSERT_EQ(sa.GetSize(), sb.GetSize()) << what;
        for (INT_PTR i = 0; i < sa.GetSize(); i++)
            ASSERT_EQ(sa[i], sb[i]) << what << " line " << i;
        for (INT_PTR i = 0; i < a.GetSize(); i++) {
            ASSERT_EQ(a[i].x, b[i].x) << what << " crossing " << i;
            ASSERT_EQ(a[i].y, b[i].y) << what << " crossing " << i;
        }
        if (unlinked != 1)
            return;
        ASSERT_EQ(y0c, y0) << what;
        ASSERT_EQ(sa.GetSize(), sc.GetSize()) << what;
        for (INT_PTR i = 0; i < sa.GetSize(); i++)
            ASSERT_EQ(sa[i], sc[i]) << what << " unlinked, line " << i;
        ASSERT_EQ(a.GetSize(), c.GetSize()) << what;
        for (INT_PTR i = 0; i < a.GetSize(); i++) {
            ASSERT_EQ(a[i].x, c[i].x) << what << " unlinked, crossing " << i;
            ASSERT_EQ(a[i].y, c[i].y) << what << " unlinked, crossing " << i;
        }
    }
};

// A comb whose teeth rise from heights 0.4 GEOM_EPS apart from `below` under y = 1 to as far above it,
// so that linking merges them into runs; the teeth reach y = 3.
void AddComb(CRingArray& s, double below) {
    CDPointArray p;
    const int teeth = 2 * (int)(below / (0.4 * GEOM_EPS)) + 2;
    p.Add(CDPoint(0, 0));
    for (int i = 0; i < teeth; i++) {
        p.Add(CDPoint(0.01 * i, 1 - below + 0.4 * GEOM_EPS * i));
        p.Add(CDPoint(0.01 * i + 0.005, 3));
    }
    p.Add(CDPoint(0.01 * teeth, 0));
    p.Add(CDPoint(0, 0));
    s.AddPolyline(p);
}

// Triangles whose lowest points lie on, or within a few GEOM_EPS of, the scan lines y = 1, 2, ... (spacing
// 1), most with a box beside them whose bottom lies a little below or above: alone, such an end is kept as
// a height of its own; a height within GEOM_EPS below it takes its place (and may enter on the line
// below), one farther below or above leaves it.
void AddEndsNearLines(CRingArray& s) {
    const double e = GEOM_EPS;
    const struct {
        double end, beside; // beside 0: none
    } rows[] = {{1, 0},           {2, 2 - 1.5 * e},     {3, 3 - 0.5 * e},     {3 + 1.2 * e, 3 + 0.5 * e},
                {4 + 1.5 * e, 4 - 3 * e}, {5 - e, 5 - 3.5 * e}, {6 + 2.5 * e, 6 + 3 * e}, {7 + 0.5 * e, 7 + 0.2 * e},
                {8 + 1.9 * e, 8 + 1.1 * e}, {9 - 1.5 * e, 9 - 2 * e}, {10, 10}};
    double x = 0;
    for (const auto& row : rows) {
        ringtest::AddPolygon(s, {CDPoint(x, row.end), CDPoint(x + 1, row.end + 2.5), CDPoint(x - 1, row.end + 2.5)});
        if (row.beside != 0)
            AddBox(s, x + 0.5, row.beside + 1.5, x + 2, row.beside);
        x += 5;
    }
}

} // namespace

// Letter-like rings of Beziers and lines, added in place by the fill: a round ring whose top, bottom and
// side points lie on whole millimetres, a hole in it running the other way, an S bend (a turn of its
// curvature inside), a bump whose ends lie level, a mark point after a Bezier, and a ring of lines.
void AddCurveRings(CRingArray& s) {
    const auto bezier = BezierFigure;
    const auto line = LineFigure;
    auto round = [&](CDPoint c, double r, bool back) {
        const double k = 0.5522847498 * r;
        CFigureArray f;
        std::vector<tagFIGURE> q = {
            bezier({c.x + r, c.y}, {c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r}),
            bezier({c.x, c.y + r}, {c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y}),
            bezier({c.x - r, c.y}, {c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r}),
            bezier({c.x, c.y - r}, {c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y}),
        };
        if (back) {
            std::reverse(q.begin(), q.end());
            for (tagFIGURE& b : q) {
                std::swap(b.pt[0], b.pt[3]);
                std::swap(b.pt[1], b.pt[2]);
            }
        }
        for (const tagFIGURE& b : q)
            f.Add(b);
        s.AddNewRing(f);
    };
    round(CDPoint(5, 5), 2, false);
    round(CDPoint(5, 5), 1, true);
    CFigureArray bend;
    bend.Add(bezier({10, 0.3}, {14, 2}, {8, 4}, {12, 6.2}));
    tagFIGURE mark;
    mark.type = FIG_POINT;
    mark.pt[0] = mark.pt[1] = mark.pt[2] = mark.pt[3] = CDPoint(12, 6.2);
    bend.Add(mark);
    bend.Add(line({12, 6.2}, {10, 0.3}));
    s.AddNewRing(bend);
    CFigureArray bump;
    bump.Add(bezier({20, 1}, {21, 3}, {23, 3}, {24, 1}));
    bump.Add(line({24, 1}, {20, 1}));
    s.AddNewRing(bump);
    AddBox(s, 15, 8, 19, 2);
}

// The bucketed scan finds the very crossings of the sweep: curves, holes, rings crossing themselves and
// each other, vertices and horizontal edges exactly on scan lines, turned hatch frames, far-apart parts.
TEST(HatchOutput, BucketedScanEqualsTheSweep) {
    struct Case {
        const char* name;
        double angle, step;
        void (*build)(CRingArray&);
        int unlinked = 1; // the scan before linking: 1 done, -1 left to the linked scan
    };
    const Case cases[] = {
        {"boxes on the lines", 0, 1,
         [](CRingArray& s) {
             AddBox(s, 0, 4, 10, 0);
             AddBox(s, 2, 3, 4, 1);
             AddBox(s, 5, 2, 12, -1);
         }},
        {"ellipses and a rounded rectangle", 0, 0.05,
         [](CRingArray& s) {
             s.AddEllipse(CDPoint(5, 5), 4, 2, 0.3);
             s.AddEllipse(CDPoint(5, 5), 1, 1, 0);
             s.AddRdRect(CDPoint(8, 1), CDPoint(15, 9), 1.5, 0.2, 0);
         }},
        {"self-crossing star and overlaps", 0.7, 0.1,
         [](CRingArray& s) {
             CDPointArray p;
             for (int i = 0; i <= 5; i++)
                 p.Add(CDPoint(10 + 8 * std::cos(i * 4 * 3.14159265358979 / 5), 10 + 8 * std::sin(i * 4 * 3.14159265358979 / 5)));
             s.AddPolyline(p);
             AddBox(s, 5, 15, 15, 5);
         }},
        {"far apart", 0, 0.25,
         [](CRingArray& s) {
             AddBox(s, 0, 1, 1, 0);
             AddBox(s, 0, 5001, 1, 5000);
             s.AddEllipse(CDPoint(0, -3000), 2, 1, 0);
         }},
        {"arcs turned 45 degrees", 45, 0.2,
         [](CRingArray& s) {
             s.AddArc(8, CDPoint(0, 0), 5, 3, 0.4, CDPoint(5, 0), CDPoint(-2, 2.5), 1);
             s.AddRdRect(CDPoint(-6, -6), CDPoint(6, 6), 2, 0, 1);
         }},
        {"heights merged in runs about a line", 0, 1, [](CRingArray& s) { AddComb(s, 20 * GEOM_EPS); }},
        {"boxes added from right to left (each line's crossings come in reverse order)", 0, 0.25,
         [](CRingArray& s) {
             for (int i = 60; i > 0; i--)
                 AddBox(s, 1.5 * i, 4 + 0.01 * i, 1.5 * i + 1, 0.3);
         }},
        {"rings of Beziers, ends and turning points on the lines", 0, 1, AddCurveRings},
        {"rings of Beziers", 0, 0.05, AddCurveRings},
        {"rings of Beziers turned 30 degrees", 30, 0.1, AddCurveRings},
        {"heights crowding a line", 0, 1, [](CRingArray& s) { AddComb(s, 0.001); }, -1},
        {"boxes of many heights in a scrambled order (lines of many crossings in no order)", 0, 0.1,
         [](CRingArray& s) {
             for (int i = 0; i < 67; i++) {
                 const int at = (i * 29) % 67;
                 AddBox(s, 1.5 * at, 0.3 + 0.37 * (at % 13), 1.5 * at + 1 + 0.01 * (at % 5), 0.05 * (at % 7));
             }
         }},
        {"ends on the lines, heights a little below or above them", 0, 1, AddEndsNearLines},
        {"ends on the lines at a finer spacing", 0, 0.25, AddEndsNearLines},
    };
    ProgressWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "progress", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    for (const Case& c : cases) {
        CRingArray drawing;
        c.build(drawing);
        BothScans g;
        g.SetGraveAngle(c.angle);
        g.Add(drawing);
        g.Compare(c.step, c.name, c.unlinked);
        // The hatch of a set not scanned before equals the hatch after a scan.
        BothScans fresh, linked;
        for (BothScans* h : {&fresh, &linked}) {
            h->SetGraveAngle(c.angle);
            h->Add(drawing);
        }
        CDPointArray unused, a, b;
        CWordArray ca, cb;
        linked.GetDrawLines(nullptr, unused, 0, c.step);
        ASSERT_EQ(fresh.GetDrawLines(nullptr, a, ca, 0, c.step, 0, 0), 1) << c.name;
        ASSERT_EQ(linked.GetDrawLines(nullptr, b, cb, 0, c.step, 0, 0), 1) << c.name;
        ASSERT_EQ(a.GetSize(), b.GetSize()) << c.name;
        ASSERT_EQ(ca.GetSize(), cb.GetSize()) << c.name;
        for (INT_PTR i = 0; i < a.GetSize(); i++)
            ASSERT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y) << c.name << " point " << i;
        // With a progress window the segments come from the crossing list: the same ones, in one direction
        // (mode 0) and alternating (mode 1).
        for (const int mode : {0, 1}) {
            BothScans direct, reported;
            for (BothScans* h : {&direct, &reported}) {
                h->SetGraveAngle(c.angle);
                h->Add(drawing);
            }
            CDPointArray d, r;
            CWordArray cd, cr;
            ASSERT_EQ(direct.GetDrawLines(nullptr, d, cd, 0, c.step, 0, mode), 1) << c.name;
            ASSERT_EQ(reported.GetDrawLines(&window, r, cr, 0, c.step, 0, mode), 1) << c.name;
            if (mode == 0) {
                ASSERT_EQ(d.GetSize(), a.GetSize()) << c.name;
            }
            ASSERT_EQ(r.GetSize(), d.GetSize()) << c.name << " mode " << mode;
            ASSERT_EQ(cr.GetSize(), cd.GetSize()) << c.name << " mode " << mode;
            for (INT_PTR i = 0; i < d.GetSize(); i++)
                ASSERT_TRUE(std::memcmp(&d[i], &r[i], sizeof(CDPoint)) == 0) << c.name << " mode " << mode << " point " << i;
            for (INT_PTR i = 0; i < cd.GetSize(); i++)
                ASSERT_EQ(cd[i], cr[i]) << c.name << " mode " << mode;
        }
    }
    window.DestroyWindow();
}

// The fill reads the rings in place and cleans them itself: the same figures, rings and hatch as adding
// each ring cleaned by GetNoPointRing through AddNewRing, for rings that need no cleaning, lose
// zero-length figures (and a mark point after one), have a flat Bezier taken as a line, hold curves or
// points that are not finite (in a dropped figure, or in a kept one, which refuses the ring).
TEST(HatchOutput, FilledRingsAreTheCleanedRings) {
    const auto line = LineFigure;
    const auto bezier = BezierFigure;
    auto mark = [](CDPoint a) {
        tagFIGURE f;
        f.type = FIG_POINT;
        f.pt[0] = f.pt[3] = a;
        return f;
    };
    // A zero-length line whose unused middle points are not finite: dropped, so never looked at.
    auto withMiddle = [](tagFIGURE f, CDPoint middle) {
        f.pt[1] = f.pt[2] = middle;
        return f;
    };
    const double nan = std::nan("");
    using Ring = std::vector<tagFIGURE>;
    const std::vector<Ring> rings = {
        {line({0, 0}, {4, 0}), line({4, 0}, {4, 3}), line({4, 3}, {0, 3}), line({0, 3}, {0, 0})},
        {line({1, 1}, {3, 1}), line({3, 1}, {3, 1}), mark({3, 1}), line({3, 1}, {3, 2.5}), mark({3, 2.5}),
         line({3, 2.5}, {1, 1})},
        {line({5, 0}, {9, 0}), bezier({9, 0}, {9, 1}, {9, 2}, {9, 3}), line({9, 3}, {5, 0})},
        {line({10, 0}, {14, 0}), bezier({14, 0}, {16, 1}, {16, 2}, {14, 3}), line({14, 3}, {10, 0})},
        {bezier({2, 2}, {2, 2}, {2, 2}, {2, 2})},
        {line({0, 5}, {0, 5}), line({0, 5}, {0, 5})},
        {line({20, 0}, {24, 0}), withMiddle(line({24, 0}, {24, 0}), {nan, nan}), line({24, 0}, {24, 0 + 1e-7}),
         line({24, 0}, {20, 4})},
        {},
        {line({30, 0}, {34, 0}), line({34, 0}, {34, 3}), line({34, 3}, {30, 0})},
    };
    // oldWay: with the rings that go through GetNoPointRing and AddNewRing (the collapsed Bezier alone
    // and an ellipse), so that the rings added in place are indexed; without them the hatch reads the
    // rings from their figures.
    auto build = [&](CRingArray& s, bool refused, bool oldWay) {
        for (const Ring& r : rings) {
            if (!oldWay && &r == &rings[4])
                continue;
            CFigureArray figs;
            for (const tagFIGURE& f : r)
                figs.Add(f);
            // An empty ring is stored as one: the builders cannot make it.
            if (r.empty()) {
                s.m_RingStart.Add((DWORD)s.m_FigureArray.GetSizes());
                s.m_FigureNum.Add(0);
                continue;
            }
            s.AddNewRing(figs);
        }
        CFigureArray figs;
        figs.Add(line({40, 0}, {44, 0}));
        figs.Add(line({44, 0}, {44, 3}));
        figs.Add(line({44, 3}, {40, 0}));
        s.AddNewRing(figs);
        if (oldWay)
            s.AddEllipse(CDPoint(50, 2), 3, 2, 0.3);
        if (refused) {
            CFigureArray bad;
            bad.Add(line({60, 0}, {64, nan}));
            bad.Add(line({64, nan}, {60, 0}));
            s.AddNewRing(bad);
        }
    };
    for (const auto& [refused, oldWay] : {std::pair{false, false}, std::pair{false, true}, std::pair{true, true}})
        for (const double angle : {0.0, 30.0, 90.0}) {
            CRingArray drawing;
            build(drawing, refused, oldWay);
            CGraveRingArray filled, cleaned;
            filled.SetGraveAngle(angle);
            cleaned.SetGraveAngle(angle);
            filled.Add(drawing);
            CFigureArray clean;
            for (int i = 0; i < drawing.GetRingNumbers(); i++)
                if (drawing.GetNoPointRing(clean, i) >= 1)
                    cleaned.AddNewRing(clean);
            const std::string what =
                std::string(refused ? "refused, " : "") + (oldWay ? "" : "in place, ") + std::to_string(angle);
            ASSERT_EQ(filled.GetRingNumbers(), cleaned.GetRingNumbers()) << what;
            ASSERT_EQ(filled.m_FigureArray.GetSizes(), cleaned.m_FigureArray.GetSizes()) << what;
            for (int r = 0; r < filled.GetRingNumbers(); r++) {
                ASSERT_EQ(filled.m_RingStart[r], cleaned.m_RingStart[r]) << what;
                ASSERT_EQ(filled.m_FigureNum[r], cleaned.m_FigureNum[r]) << what;
            }
            for (int i = 0; i < filled.m_FigureArray.GetSizes(); i++) {
                const tagFIGURE a = filled.m_FigureArray.GetAt(i), b = cleaned.m_FigureArray.GetAt(i);
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what << " figure " << i;
            }
            for (const int mode : {0, 1, 2}) {
                CDPointArray a, b;
                CWordArray ca, cb;
                const int ra = filled.GetDrawLines(nullptr, a, ca, 0.3, 0.1, 0, mode);
                ASSERT_EQ(ra, cleaned.GetDrawLines(nullptr, b, cb, 0.3, 0.1, 0, mode)) << what;
                ASSERT_EQ(ra, refused ? 0 : 1) << what;
                ASSERT_EQ(a.GetSize(), b.GetSize()) << what << " mode " << mode;
                ASSERT_EQ(ca.GetSize(), cb.GetSize()) << what << " mode " << mode;
                for (INT_PTR i = 0; i < a.GetSize(); i++)
                    ASSERT_TRUE(std::memcmp(&a[i], &b[i], sizeof(CDPoint)) == 0) << what << " mode " << mode;
                if (!refused) {
                    EXPECT_GT(a.GetSize(), 100) << what;
                }
            }
        }
    // A line appended to the only ring after the fill is indexed once, as the ring's own lines are.
    CRingArray one;
    AddBox(one, 0, 4, 4, 0);
    CGraveRingArray filled, cleaned;
    filled.Add(one);
    CFigureArray clean;
    one.GetNoPointRing(clean, 0);
    cleaned.AddNewRing(clean);
    for (CGraveRingArray* g : {&filled, &cleaned})
        g->InsertRotateLine(0, 0, CDPoint(1, -1), CDPoint(1, 5));
    CDPointArray a, b;
    CWordArray ca, cb;
    ASSERT_EQ(filled.GetDrawLines(nullptr, a, ca, 0, 0.5, 0, 0), 1);
    ASSERT_EQ(cleaned.GetDrawLines(nullptr, b, cb, 0, 0.5, 0, 0), 1);
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (INT_PTR i = 0; i < a.GetSize(); i++)
        EXPECT_TRUE(std::memcmp(&a[i], &b[i], sizeof(CDPoint)) == 0) << i;
}

// A set filled in place and hatched after a change to what it holds gives the hatch of the rings as they
// then stand: rings added by a second fill, the fill after a hatch, a figure written in place, a ring's
// figure count or start changed in the ring tables.
TEST(HatchOutput, AFilledSetChangedBeforeItsHatchIsHatchedAsItStands) {
    auto ring = [](CRingArray& s, double x, double y, int sides, double r) {
        CDPointArray pts;
        for (int i = 0; i <= sides; i++) {
            const double t = 6.283185307179586 * (i % sides) / sides;
            pts.Add(CDPoint(x + r * std::cos(t), y + 0.7 * r * std::sin(t)));
        }
        s.AddPolyline(pts);
    };
    CRingArray first, second;
    for (int i = 0; i < 6; i++)
        ring(first, 3.0 * i, 0, 5 + i, 1.4);
    for (int i = 0; i < 4; i++)
        ring(second, 3.0 * i + 1, 2, 7 + i, 1.2);
    const double step = 0.05;
    auto hatch = [&](CGraveRingArray& g, CDPointArray& out) {
        CWordArray counts;
        out.RemoveAll();
        ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0), 1);
    };
    const struct Case {
        const char* name;
        void (*change)(CGraveRingArray&, CRingArray&, CRingArray&);
    } cases[] = {
        {"nothing", [](CGraveRingArray&, CRingArray&, CRingArray&) {}},
        {"a second fill", [](CGraveRingArray& g, CRingArray&, CRingArray& more) { g.Add(more); }},
        {"a figure moved",
         [](CGraveRingArray& g, CRingArray&, CRingArray&) {
             const int at = (int)g.m_RingStart[2] + 1;
             g.m_FigureArray[at].pt[3].y += 0.3;
             g.m_FigureArray[at + 1].pt[0].y += 0.3;
         }},
        {"a ring's count lowered",
         [](CGraveRingArray& g, CRingArray&, CRingArray&) { g.m_FigureNum[3] = (WORD)(g.m_FigureNum[3] - 2); }},
        {"two rings' places swapped",
         [](CGraveRingArray& g, CRingArray&, CRingArray&) {
             std::swap(g.m_RingStart[1], g.m_RingStart[4]);
             std::swap(g.m_FigureNum[1], g.m_FigureNum[4]);
         }},
    };
    for (const Case& c : cases)
        for (const bool hatchedBefore : {false, true}) {
            CGraveRingArray g;
            g.Add(first);
            CDPointArray out, want;
            if (hatchedBefore)
                hatch(g, out);
            c.change(g, first, second);
            hatch(g, out);
            // The same rings added ring by ring (a band sends every ring that way), indexed as they stand.
            CRingArray copy;
            for (int r = 0; r < g.GetRingNumbers(); r++) {
                CFigureArray figs;
                for (int i = 0; i < g.GetRingFigureNumber(r); i++)
                    figs.Add(g.GetFigure(r, i));
                copy.AddNewRing(figs);
            }
            CGraveRingArray byRing;
            byRing.SetMinMax(-1e9, 1e9);
            byRing.Add(copy);
            hatch(byRing, want);
            const std::string what = std::string(c.name) + (hatchedBefore ? ", hatched before" : "");
            ASSERT_GT(want.GetSize(), 100) << what;
            ASSERT_EQ(out.GetSize(), want.GetSize()) << what;
            for (INT_PTR i = 0; i < out.GetSize(); i++)
                ASSERT_EQ(std::memcmp(&out[i], &want[i], sizeof(CDPoint)), 0) << what << " point " << i;
        }
}

// A kept figure with any one coordinate of its four points not finite (a line's unused middle points too)
// refuses its ring when the fill reads the rings in place, as adding the cleaned ring does: the same
// rings and figures, and no hatch.
TEST(HatchOutput, AKeptFigureWithAnyCoordinateNotFiniteRefusesItsRing) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool curve : {false, true})
        for (int coordinate = 0; coordinate < 8; coordinate++)
            for (const double bad : {std::nan(""), -inf}) {
                tagFIGURE f = curve ? BezierFigure({4, 0}, {5, 1}, {5, 2}, {4, 3}) : LineFigure({4, 0}, {4, 3});
                if (!curve)
                    f.pt[1] = CDPoint(4, 1), f.pt[2] = CDPoint(4, 2);
                double* v = &f.pt[0].x;
                v[coordinate] = bad;
                CFigureArray figs;
                figs.Add(LineFigure({0, 0}, {4, 0}));
                figs.Add(f);
                figs.Add(LineFigure({4, 3}, {0, 0}));
                CRingArray drawing;
                AddBox(drawing, 10, 4, 14, 0);
                drawing.AddNewRing(figs);
                CGraveRingArray filled, cleaned;
                filled.Add(drawing);
                CFigureArray clean;
                for (int i = 0; i < drawing.GetRingNumbers(); i++)
                    if (drawing.GetNoPointRing(clean, i) >= 1)
                        cleaned.AddNewRing(clean);
                const std::string what = std::string(curve ? "Bezier" : "line") + ", coordinate " +
                                         std::to_string(coordinate) + ", " + std::to_string(bad);
                ASSERT_EQ(filled.GetRingNumbers(), cleaned.GetRingNumbers()) << what;
                ASSERT_EQ(filled.m_FigureArray.GetSizes(), cleaned.m_FigureArray.GetSizes()) << what;
                CDPointArray out;
                CWordArray counts;
                EXPECT_EQ(cleaned.GetDrawLines(nullptr, out, counts, 0, 0.5, 0, 0), 0) << what;
                EXPECT_EQ(filled.GetDrawLines(nullptr, out, counts, 0, 0.5, 0, 0), 0) << what;
                EXPECT_EQ(out.GetSize(), 0) << what;
            }
}

// The figure blocks a set takes while it adds rings in place may be regions a closed set wrote before: the
// figures added are still exactly those the ring-by-ring way adds, and the blocks read as zeros past them,
// also when a ring in the middle goes the ring-by-ring way.
TEST(HatchOutput, RingsAddedInPlaceOverOldBlocksAreTheRingByRingFigures) {
    auto polygon = [](CRingArray& s, double x, double y, int sides, double r) {
        CDPointArray pts;
        for (int i = 0; i <= sides; i++) {
            const double t = 6.283185307179586 * (i % sides) / sides;
            pts.Add(CDPoint(x + r * std::cos(t), y + r * std::sin(t)));
        }
        s.AddPolyline(pts);
    };
    for (int round = 0; round < 3; round++) {
        {
            // Blocks full of other figures, given back when the set closes.
            CRingArray big;
            for (int i = 0; i < 400; i++)
                polygon(big, i * 3.0 + 0.123, 7.7, 300, 1.3);
            CGraveRingArray old;
            old.Add(big);
            ASSERT_GT(old.m_FigureArray.GetSizes(), 100000);
        }
        CRingArray rings;
        for (int i = 0; i < 40 + 200 * round; i++) {
            polygon(rings, i * 2.0, 0, 100, 0.9);
            if (i == 20 && round < 2) {
                // Cleaned to nothing of its own: added the ring-by-ring way.
                CFigureArray dot;
                tagFIGURE f;
                f.type = FIG_BEZIER;
                f.pt[0] = f.pt[1] = f.pt[2] = f.pt[3] = CDPoint(5, 5);
                dot.Add(f);
                rings.AddNewRing(dot);
            }
        }
        CGraveRingArray inPlace, byRing;
        byRing.SetMinMax(-1e9, 1e9); // a band: every ring the ring-by-ring way
        inPlace.Add(rings);
        byRing.Add(rings);
        const int count = inPlace.m_FigureArray.GetSizes();
        ASSERT_EQ(count, byRing.m_FigureArray.GetSizes());
        ASSERT_EQ(inPlace.GetRingNumbers(), byRing.GetRingNumbers());
        for (int i = 0; i < count; i++) {
            int runA = 0, runB = 0;
            ASSERT_EQ(0, std::memcmp(inPlace.m_FigureArray.GetRunAt(i, runA), byRing.m_FigureArray.GetRunAt(i, runB),
                                     sizeof(tagFIGURE)))
                << "round " << round << " figure " << i;
        }
        int run = 0;
        const BYTE* last = static_cast<const BYTE*>(inPlace.m_FigureArray.GetRunAt(count - 1, run));
        const std::vector<BYTE> zeros((size_t)(run - 1) * sizeof(tagFIGURE), 0);
        EXPECT_EQ(0, std::memcmp(last + sizeof(tagFIGURE), zeros.data(), zeros.size())) << "round " << round;
    }
}

// Crossings at x = 0 of both signs (vertices on a scan line at -0 and +0) inside a box, on a line long enough
// that sorting it reorders equal crossings: the signs of the segment ends at 0 are those a sort of the
// whole line gives (one that keeps equal crossings in their order gives others in the last two rows).
TEST(HatchOutput, CrossingsAtZeroOfBothSignsEndSegmentsAsTheLineSortGives) {
    const char* const expected[] = {"-+", "+-", "++", "-+", "+-", "++", "+-", "-+"};
    for (int variant = 0; variant < 8; variant++) {
        CRingArray drawing;
        AddBox(drawing, -5, 4, 5, 0);
        for (int t = 0; t < 2 + variant; t++) {
            const double z = (t * 7 + variant) % 3 == 0 ? -0.0 : 0.0;
            ringtest::AddPolygon(drawing, {CDPoint(z, 1), CDPoint(0.5, 3), CDPoint(-0.5, 3)});
        }
        for (int i = 0; i < 8; i++)
            AddBox(drawing, 10 + 2 * i, 2, 11 + 2 * i, 0.5);
        CGraveRingArray g;
        g.Add(drawing);
        CDPointArray out;
        CWordArray counts;
        ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, 1, 0, 0), 1);
        std::string signs;
        for (INT_PTR i = 0; i < out.GetSize(); i++)
            if (out[i].y == 1 && out[i].x == 0)
                signs += std::signbit(out[i].x) ? '-' : '+';
        EXPECT_EQ(signs, expected[variant]) << "variant " << variant;
    }
}
