// The containment tests, the outermost rings and the nesting give exactly the answers of the plain walks over
// every figure and every pair of rings (ringplainreference.h), on generated sets that mix every figure kind,
// holes, islands, overlaps, open rings, duplicates, nearly level figures and widths that differ by less than
// the tolerance.
#include "ringarray.h"
#include "ringnest.h"

#include "figureparts.h"
#include "figuregeom.h"
#include "figtestutil.h"
#include "ringcontaintestutil.h"
#include "ringplainreference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

using namespace figtest;

namespace {

class Rng {
public:
    explicit Rng(uint32_t seed) : m_s(seed) {}
    double Uniform(double lo, double hi) {
        m_s = m_s * 1664525u + 1013904223u;
        return lo + (hi - lo) * ((m_s >> 8) / double(1 << 24));
    }
    int Below(int n) { return (int)Uniform(0, n) % n; }

private:
    uint32_t m_s;
};

void AddLoop(CRingArray& set, double cx, double cy, double rx, double ry) {
    const double k = 0.5523;
    CDPointArray p;
    p.Add(CDPoint(cx - rx, cy));
    p.Add(CDPoint(cx - rx, cy + k * ry)), p.Add(CDPoint(cx - k * rx, cy + ry)), p.Add(CDPoint(cx, cy + ry));
    p.Add(CDPoint(cx + k * rx, cy + ry)), p.Add(CDPoint(cx + rx, cy + k * ry)), p.Add(CDPoint(cx + rx, cy));
    p.Add(CDPoint(cx + rx, cy - k * ry)), p.Add(CDPoint(cx + k * rx, cy - ry)), p.Add(CDPoint(cx, cy - ry));
    p.Add(CDPoint(cx - k * rx, cy - ry)), p.Add(CDPoint(cx - rx, cy - k * ry)), p.Add(CDPoint(cx - rx, cy));
    set.AddBezier(p);
}

// A star-like polygon about the centre, with some level and some upright sides.
void AddStar(CRingArray& set, Rng& rng, double cx, double cy, double r) {
    CDPointArray p;
    const int n = 3 + rng.Below(9);
    for (int i = 0; i < n; i++) {
        double a = 6.283185307179586 * i / n, rr = r * rng.Uniform(0.5, 1.0);
        p.Add(CDPoint(cx + rr * std::cos(a), cy + rr * std::sin(a)));
        if (rng.Below(4) == 0) {
            CDPoint q = p[p.GetSize() - 1];
            p.Add(CDPoint(q.x + r * 0.2, q.y)); // a level side
        }
    }
    set.AddPolygon(p);
}

// Rings of every kind scattered over a square, many nested, some overlapping, a few open or repeated.
void BuildMixed(CRingArray& set, uint32_t seed, int count) {
    Rng rng(seed);
    for (int i = 0; i < count; i++) {
        const double cx = rng.Uniform(0, 60), cy = rng.Uniform(0, 60), r = rng.Uniform(1, 8);
        switch (rng.Below(9)) {
        case 0:
            ringtest::AddBox(set, cx - r, cy - r, cx + r, cy + r);
            ringtest::AddBox(set, cx - r / 2, cy - r / 2, cx + r / 2, cy + r / 2);
            break;
        case 1:
            set.AddEllipse(CDPoint(cx, cy), r, r, 0);
            set.AddEllipse(CDPoint(cx, cy), r * 0.6, r * 0.3, rng.Uniform(0, 3));
            break;
        case 2:
            set.AddArc(9, CDPoint(cx, cy), r, r, 0, CDPoint(cx + r, cy), CDPoint(cx - r, cy), 1);
            break;
        case 3:
            set.AddArc(8, CDPoint(cx, cy), r, r * 0.5, 0.3, CDPoint(cx + r, cy), CDPoint(cx, cy + r), 1);
            break;
        case 4:
            AddLoop(set, cx, cy, r, r * 1.4);
            AddLoop(set, cx, cy, r * 0.5, r * 0.7);
            AddLoop(set, cx + r * 0.1, cy, r * 0.2, r * 0.3);
            break;
        case 5:
            AddStar(set, rng, cx, cy, r);
            break;
        case 6: {
            CDPointArray p;
            p.Add(CDPoint(cx, cy)), p.Add(CDPoint(cx + r, cy + r * 0.3)), p.Add(CDPoint(cx + r, cy + r));
            set.AddPolyline(p); // open
            break;
        }
        case 7: {
            // The same plate twice, and once more a hair to the right: widths equal within the tolerance.
            ringtest::AddBox(set, cx, cy, cx + r, cy + r);
            ringtest::AddBox(set, cx, cy, cx + r, cy + r);
            ringtest::AddBox(set, cx + 1e-12, cy, cx + r + 3e-12, cy + r);
            ringtest::AddBox(set, cx + r * 0.3, cy + r * 0.3, cx + r * 0.6, cy + r * 0.6);
            break;
        }
        default:
            set.AddRdRect(CDPoint(cx - r, cy - r * 0.5), CDPoint(cx + r, cy + r * 0.5), r * 0.2, rng.Uniform(0, 1),
                          rng.Below(3));
            break;
        }
    }
}

// Glyph-like rows: outlines with holes, set so closely that neighbours overlap.
void BuildText(CRingArray& set, int glyphs) {
    for (int g = 0; g < glyphs; g++) {
        const double x = (g % 12) * 3.5, y = (g / 12) * 6.0;
        if (g % 3 == 2) {
            ringtest::AddPolygon(set, {CDPoint(x, y), CDPoint(x + 3.4, y), CDPoint(x + 1.7, y + 5)});
            ringtest::AddPolygon(set, {CDPoint(x + 1.0, y + 1.0), CDPoint(x + 2.4, y + 1.0), CDPoint(x + 1.7, y + 3.0)});
        } else {
            AddLoop(set, x + 1.8, y + 2.5, 1.9, 2.4);
            AddLoop(set, x + 1.8, y + 2.5, 0.9, 1.6);
        }
    }
}

void ExpectSameRings(CRingArray& a, CRingArray& b) {
    ASSERT_EQ(a.GetRingNumbers(), b.GetRingNumbers());
    for (int r = 0; r < a.GetRingNumbers(); r++) {
        ASSERT_EQ(a.GetRingFigureNumber(r), b.GetRingFigureNumber(r)) << "ring " << r;
        for (int k = 0; k < a.GetRingFigureNumber(r); k++) {
            tagFIGURE f = a.GetFigure(r, k), g = b.GetFigure(r, k);
            ASSERT_EQ(0, memcmp(&f, &g, sizeof f)) << "ring " << r << " figure " << k;
        }
    }
}

// Points everywhere over the set, on its vertices and on the heights of its vertices.
std::vector<CDPoint> ProbePoints(CRingArray& set, uint32_t seed, int random) {
    Rng rng(seed);
    CDRect b = set.GetOutRect();
    std::vector<CDPoint> pts;
    for (int i = 0; i < random; i++)
        pts.emplace_back(rng.Uniform(b.left - 1, b.right + 1), rng.Uniform(b.top - 1, b.bottom + 1));
    for (int r = 0; r < set.GetRingNumbers(); r += 3) {
        CDPoint p = set.GetFigure(r, 0).pt[0];
        pts.push_back(p);
        pts.emplace_back(rng.Uniform(b.left, b.right), p.y);
        pts.emplace_back(p.x + 0.00005, p.y + 0.5);
    }
    return pts;
}

void ExpectSameAnswers(CRingArray& set, uint32_t seed) {
    for (CDPoint p : ProbePoints(set, seed, 300)) {
        ASSERT_EQ(set.IsPointInIt(p), plainring::IsPointInIt(set, p)) << p.x << ", " << p.y;
        int u1 = -5, u2 = -5;
        ASSERT_EQ(set.IsPointInIt(p, u1), plainring::IsPointInIt(set, p, u2)) << p.x << ", " << p.y;
        ASSERT_EQ(u1, u2);
    }
    // Every figure of every ring against the set of the rings before it, as the outermost rings use it.
    CRingArray partial;
    for (int r = 0; r < set.GetRingNumbers(); r++) {
        for (int k = 0; k < set.GetRingFigureNumber(r); k++) {
            tagFIGURE f = set.GetFigure(r, k);
            ASSERT_EQ(partial.IsfigInIt(f), plainring::IsfigInIt(partial, f)) << "ring " << r << " figure " << k;
        }
        CFigureArray figs;
        set.GetRing(figs, r);
        partial.AddNewRing(figs);
    }

    CRingArray out, plainOut;
    set.GetOutRing(out);
    plainring::GetOutRing(set, plainOut);
    ExpectSameRings(out, plainOut);

    plainring::ExpectSameNesting(set);
}

TEST(RingContainSameAnswers, MixedSetsOfEveryFigureKind) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        CRingArray set;
        BuildMixed(set, seed, 40);
        ExpectSameAnswers(set, seed * 7);
    }
}

// Callers may write the ring tables themselves: rings listed out of order, a ring listed twice and figures
// that no ring lists. Point and figure tests still count the crossings of the rings as listed.
TEST(RingContainSameAnswers, RingTableRewrittenByTheCaller) {
    CRingArray set;
    BuildMixed(set, 5, 30);
    const int n = set.GetRingNumbers();
    CDWordArray start;
    CWordArray count;
    for (int r = n - 1; r >= 0; r--)
        if (r % 7 != 3) {
            start.Add(set.m_RingStart[r]);
            count.Add(set.m_FigureNum[r]);
        }
    start.Add(set.m_RingStart[1]);
    count.Add(set.m_FigureNum[1]);
    start.Add(set.m_RingStart[2]);
    count.Add(set.m_FigureNum[2]);
    set.m_RingStart.Copy(start);
    set.m_FigureNum.Copy(count);
    for (CDPoint p : ProbePoints(set, 9, 300)) {
        ASSERT_EQ(set.IsPointInIt(p), plainring::IsPointInIt(set, p)) << p.x << ", " << p.y;
        int u1 = -5, u2 = -5;
        ASSERT_EQ(set.IsPointInIt(p, u1), plainring::IsPointInIt(set, p, u2)) << p.x << ", " << p.y;
        ASSERT_EQ(u1, u2);
    }
    for (int r = 0; r < set.GetRingNumbers(); r += 2)
        for (int k = 0; k < set.GetRingFigureNumber(r); k++) {
            tagFIGURE f = set.GetFigure(r, k);
            ASSERT_EQ(set.IsfigInIt(f), plainring::IsfigInIt(set, f)) << "ring " << r << " figure " << k;
        }
}

// The point tests and the figure tests in both scan frames (a level figure is tested in the turned one)
// against the plain walk, every point asked twice: the first call on a changed set walks every figure and
// the next one builds the set's index, which later calls keep using while the set stays as it is.
void ExpectSameAsPlainWalk(CRingArray& set, const std::vector<CDPoint>& pts) {
    for (int pass = 0; pass < 2; pass++)
        for (CDPoint p : pts) {
            ASSERT_EQ(set.IsPointInIt(p), plainring::IsPointInIt(set, p)) << p.x << ", " << p.y;
            int u1 = -5, u2 = -5;
            ASSERT_EQ(set.IsPointInIt(p, u1), plainring::IsPointInIt(set, p, u2)) << p.x << ", " << p.y;
            ASSERT_EQ(u1, u2);
        }
    for (size_t i = 0; i < pts.size(); i += 7) {
        const CDPoint p = pts[i];
        for (const tagFIGURE& f : {Line(p, CDPoint(p.x + 0.7, p.y)), Line(p, CDPoint(p.x + 0.2, p.y + 0.9))})
            for (int pass = 0; pass < 2; pass++)
                ASSERT_EQ(set.IsfigInIt(f), plainring::IsfigInIt(set, f)) << p.x << ", " << p.y;
    }
}

// The answers follow every way of changing a set between two calls, among them writes that the set
// cannot see when they happen: a table rewritten by the caller and a figure written through a reference
// that was handed out before the set was last asked.
TEST(RingContainSameAnswers, IndexFollowsEveryChangeBetweenCalls) {
    struct Case {
        const char* name;
        void (*change)(CRingArray&);
    } cases[] = {
        {"SetFigure moves a ring",
         [](CRingArray& s) {
             for (int k = 0; k < s.GetRingFigureNumber(0); k++) {
                 tagFIGURE f = s.GetFigure(0, k);
                 for (CDPoint& p : f.pt)
                     p = CDPoint(p.x + 9, p.y + 23);
                 s.SetFigure(0, k, f);
             }
         }},
        {"MoveGraph", [](CRingArray& s) { s.MoveGraph(3.5, -17, 0); }},
        {"Stretch", [](CRingArray& s) { s.Stretch(CDPoint(10, 10), 1.3, 0.6); }},
        {"Rotate", [](CRingArray& s) { s.Rotate(0.7); }},
        {"rings added",
         [](CRingArray& s) {
             BuildMixed(s, 77, 12);
             ringtest::AddBox(s, -2, 20, 70, 21);
         }},
        {"RemoveAll and rebuilt",
         [](CRingArray& s) {
             s.RemoveAll();
             BuildMixed(s, 78, 40);
         }},
        {"ring table rewritten by the caller",
         [](CRingArray& s) {
             s.m_FigureNum[2] = 0;
             std::swap(s.m_RingStart[4], s.m_RingStart[9]);
             std::swap(s.m_FigureNum[4], s.m_FigureNum[9]);
             s.m_RingStart.Add(s.m_RingStart[5]);
             s.m_FigureNum.Add(s.m_FigureNum[5]);
         }},
        {"non-const operator[]",
         [](CRingArray& s) {
             for (int r = 0; r < 12; r++)
                 for (int k = 0; k < s.GetRingFigureNumber(r); k++)
                     for (CDPoint& p : s.m_FigureArray[(int)s.m_RingStart[r] + k].pt)
                         p = CDPoint(p.x - 11, p.y + 19);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray set;
        BuildMixed(set, 21, 40);
        const std::vector<CDPoint> pts = ProbePoints(set, 3, 120);
        ExpectSameAsPlainWalk(set, pts);
        c.change(set);
        ExpectSameAsPlainWalk(set, pts);
        ExpectSameAsPlainWalk(set, ProbePoints(set, 4, 60));
    }
}

// A reference that the figure array handed out before the set was asked is written afterwards: the set
// takes the plain walk from then on, until RemoveAll lets it trust an index again.
TEST(RingContainSameAnswers, ReferenceKeptAcrossCallsAndWrittenLater) {
    CRingArray set;
    BuildMixed(set, 22, 40);
    const std::vector<CDPoint> pts = ProbePoints(set, 5, 200);
    std::vector<tagFIGURE*> kept;
    for (int r = 0; r < 12; r++)
        for (int k = 0; k < set.GetRingFigureNumber(r); k++)
            kept.push_back(&set.m_FigureArray.ElementAt((int)set.m_RingStart[r] + k));
    ExpectSameAsPlainWalk(set, pts);
    for (tagFIGURE* f : kept)
        for (CDPoint& p : f->pt)
            p = CDPoint(p.x + 13, p.y - 21);
    ExpectSameAsPlainWalk(set, pts);

    set.RemoveAll();
    BuildMixed(set, 23, 40);
    ExpectSameAsPlainWalk(set, pts);
}

// Two threads ask one set at once, from its first call on: they build, check and use the one index.
TEST(RingContainSameAnswers, ConcurrentCallsOnOneSet) {
    CRingArray set;
    BuildMixed(set, 24, 60);
    const std::vector<CDPoint> pts = ProbePoints(set, 6, 400);
    std::vector<int> want;
    for (CDPoint p : pts) {
        int unsure = 0;
        want.push_back(plainring::IsPointInIt(set, p) * 4 + plainring::IsPointInIt(set, p, unsure) * 2 + unsure);
    }
    std::vector<int> got[2];
    auto ask = [&](int t) {
        for (int pass = 0; pass < 3; pass++)
            for (CDPoint p : pts) {
                int unsure = 0;
                const int a = set.IsPointInIt(p) * 4;
                got[t].push_back(a + set.IsPointInIt(p, unsure) * 2 + unsure);
            }
    };
    std::thread other(ask, 1);
    ask(0);
    other.join();
    for (int t = 0; t < 2; t++)
        for (size_t i = 0; i < got[t].size(); i++)
            ASSERT_EQ(got[t][i], want[i % pts.size()]) << "thread " << t << " call " << i;
}

TEST(RingContainSameAnswers, OverlappingGlyphRows) {
    CRingArray set;
    BuildText(set, 60);
    ExpectSameAnswers(set, 11);
}

// Widths 0.6 and 1.2 tolerances apart chain into no clean size classes, and rings of equal size hold one
// another: the nesting then follows the size order of the selection sort itself.
TEST(RingContainSameAnswers, NestingOfTiedAndChainedSizes) {
    const double e = 0.6 * GEOM_EPS;
    CRingArray set;
    ringtest::AddBox(set, 0, 0, 10, 10);
    ringtest::AddBox(set, 0, 0, 10 + e, 12);
    ringtest::AddBox(set, 0, 0, 10 + 2 * e, 8);
    ringtest::AddBox(set, 2, 2, 6, 6);
    ringtest::AddBox(set, 2, 2, 6, 6);
    ringtest::AddBox(set, 20, 0, 30, 10);
    ringtest::AddBox(set, 20, 0, 30, 10);
    ringtest::AddBox(set, 22, 2, 24, 4);
    ExpectSameAnswers(set, 5);

    // Widths 0, 0.6 and 1.2 tolerances over 10 with falling heights: the selection sort puts the widest
    // first though it is the lowest; a square held by the first and the last of them takes the one the
    // sort leaves last.
    CRingArray chained;
    ringtest::AddBox(chained, 0, 0, 10, 10);
    ringtest::AddBox(chained, 100, 0, 110 + e, 5);
    ringtest::AddBox(chained, 0, 0, 10 + 2 * e, 9.9999);
    ringtest::AddBox(chained, 3, 3, 5, 5);
    ExpectSameAnswers(chained, 7);

    CRingArray tied;
    ringtest::AddBox(tied, 0, 0, 10, 10);
    ringtest::AddBox(tied, 0, 0, 10, 10);
    ringtest::AddBox(tied, 3, 3, 5, 5);
    ringtest::AddBox(tied, 3, 3, 5, 5);
    ExpectSameAnswers(tied, 6);
}

// The outermost rings are appended to an output that already holds rings, which take part in the tests.
TEST(RingContainSameAnswers, OutermostRingsIntoAFilledOutput) {
    CRingArray set;
    BuildText(set, 24);
    CRingArray out, plainOut;
    for (CRingArray* o : {&out, &plainOut}) {
        ringtest::AddBox(*o, -1, -1, 100, 100);
        o->AddEllipse(CDPoint(5, 5), 1, 1, 0);
    }
    set.GetOutRing(out);
    plainring::GetOutRing(set, plainOut);
    ExpectSameRings(out, plainOut);

    // The set as its own output: the outermost rings are appended behind its rings and take part too.
    CRingArray self, plainSelf;
    BuildText(self, 24);
    BuildText(plainSelf, 24);
    self.GetOutRing(self);
    plainring::GetOutRing(plainSelf, plainSelf);
    ExpectSameRings(self, plainSelf);
}

// A ring tested at a height where rings of segments to its left and right cross the scan line an odd number
// of times: exactly at the lower band end of a vertex the line runs through (both sides of the vertex
// count), and within the band of a segment that rises by less than the tolerance (which counts nowhere).
// Their crossings decide that the ring lies outside the box around it. Turned: the same rings mirrored about
// the diagonal, so that the tested ring's first figure runs level and it is tested in the turned frame.
void ExpectSameOutermostRingsAtBandEnds(bool turned) {
    const double atVertexEnd = 5 - GEOM_EPS, inLevelBand = 5 - 0.75 * GEOM_EPS;
    const auto at = [turned](double x, double y) { return turned ? CDPoint(y, x) : CDPoint(x, y); };
    struct Case {
        const char* name;
        double y;       // height of the tested ring's first middle point (before mirroring)
        CDPoint rise;   // the vertex after (10, 0), mirrored on the left
        CDPoint next;   // the vertex after it
    } cases[] = {
        {"through a vertex", atVertexEnd, CDPoint(11, 5), CDPoint(10, 10)},
        {"in a level segment's band", inLevelBand, CDPoint(15, 5), CDPoint(16, 5 + 0.5 * GEOM_EPS)},
    };
    for (const Case& c : cases) {
        CRingArray set;
        auto side = [&](double s) {
            ringtest::AddPolygon(set, {at(s * 10, 0), at(s * c.rise.x, c.rise.y), at(s * c.next.x, c.next.y),
                                       at(s * 10, 10), at(s * 20, 10), at(s * 20, 0)});
        };
        side(-1);
        const CDPoint boxLo = at(-5, 0), boxHi = at(5, 10);
        ringtest::AddBox(set, boxLo.x, boxLo.y, boxHi.x, boxHi.y);
        side(1);
        ringtest::AddPolygon(set, {at(0, c.y - 0.5), at(0, c.y + 0.5), at(1, c.y)});
        CRingArray out, plainOut;
        set.GetOutRing(out);
        plainring::GetOutRing(set, plainOut);
        EXPECT_EQ(plainOut.GetRingNumbers(), 4) << c.name;
        ExpectSameRings(out, plainOut);
    }
}

TEST(RingContainSameAnswers, OutermostRingsWhereTheScanLineMeetsABandEnd) {
    ExpectSameOutermostRingsAtBandEnds(false);
}

TEST(RingContainSameAnswers, OutermostRingsWhereTheTurnedScanLineMeetsABandEnd) {
    ExpectSameOutermostRingsAtBandEnds(true);
}

// Rings with a coordinate that is not a finite number among rings of segments: the copies of such rings are
// not taken as closed rings of segments, and the rings tested after them get the plain answers.
TEST(RingContainSameAnswers, OutermostRingsBesideRingsWithCoordinatesThatAreNotNumbers) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The last two hold an infinite coordinate and a NaN in one point.
    const CDPoint odd[] = {CDPoint(nan, 3), CDPoint(4, nan), CDPoint(inf, 3),
                           CDPoint(4, -inf), CDPoint(inf, nan), CDPoint(nan, -inf)};
    for (const CDPoint& p : odd) {
        for (bool closingCorner : {false, true}) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << (closingCorner ? " at the start" : ""));
            CRingArray set;
            ringtest::AddBox(set, 0, 0, 10, 10);
            if (closingCorner)
                ringtest::AddPolygon(set, {p, CDPoint(2, 2), CDPoint(8, 2), CDPoint(8, 8)});
            else
                ringtest::AddPolygon(set, {CDPoint(2, 2), CDPoint(8, 2), p, CDPoint(8, 8)});
            ringtest::AddBox(set, 3, 3, 5, 5);
            ringtest::AddPolygon(set, {CDPoint(6, 6), CDPoint(7, 6), CDPoint(6.5, 7)});
            ringtest::AddBox(set, 20, 0, 30, 10);
            ringtest::AddBox(set, 22, 2, 28, 8);
            // The same coordinate in a ring that no other ring's rectangle holds (copied before the tests),
            // to the left of a ring tested on a line through it.
            const CDPoint q(std::isfinite(p.x) ? 50 : p.x, std::isfinite(p.y) ? 5 : p.y);
            if (closingCorner)
                ringtest::AddPolygon(set, {q, CDPoint(40, 10), CDPoint(40, 0), CDPoint(50, 0)});
            else
                ringtest::AddPolygon(set, {CDPoint(40, 0), CDPoint(50, 0), q, CDPoint(40, 10)});
            ringtest::AddBox(set, 60, 0, 70, 10);
            ringtest::AddPolygon(set, {CDPoint(62, 3), CDPoint(62, 7), CDPoint(66, 5)});
            CRingArray out, plainOut;
            set.GetOutRing(out);
            plainring::GetOutRing(set, plainOut);
            ExpectSameRings(out, plainOut);
        }
    }
}

// The same rings, where the tested ring's first middle point is unsure (an open segment far to the left
// crosses only that line), so the test halves its first figure and asks again at a line that no ring's
// first middle point lies on: exactly at the lower band end of a vertex, and within the band of a nearly
// level segment, of the rings to the left and right.
TEST(RingContainSameAnswers, OutermostRingsWhereAHalvedFigureMeetsABandEnd) {
    struct Case {
        const char* name;
        double y;     // the height the second middle point must have
        CDPoint rise; // the vertex after (10, 0), mirrored on the left
        CDPoint next; // the vertex after it
    } cases[] = {
        {"through a vertex", 5 - GEOM_EPS, CDPoint(11, 5), CDPoint(10, 10)},
        {"in a level segment's band", 5 - 0.75 * GEOM_EPS, CDPoint(15, 5), CDPoint(16, 5 + 0.5 * GEOM_EPS)},
    };
    for (const Case& c : cases) {
        // A first figure from (0, a) to (0, a + 1) whose half towards its start has its middle exactly at c.y.
        double a = c.y - 0.25, first = 0;
        bool found = false;
        for (int k = 0; k < 64 && !found; k++, a = std::nextafter(a, 0.0)) {
            tagFIGURE f = LineFigure(CDPoint(0, a), CDPoint(0, a + 1));
            first = GetMiddlePoint(f).y;
            ASSERT_TRUE(GetPartFig(f, 0, 0.5));
            found = GetMiddlePoint(f).y == c.y;
        }
        a = std::nextafter(a, 1e9);
        ASSERT_TRUE(found) << c.name;
        CRingArray set;
        auto side = [&](double s) {
            ringtest::AddPolygon(set, {CDPoint(s * 10, 0), CDPoint(s * c.rise.x, c.rise.y), CDPoint(s * c.next.x, c.next.y),
                                       CDPoint(s * 10, 10), CDPoint(s * 20, 10), CDPoint(s * 20, 0)});
        };
        side(-1);
        ringtest::AddBox(set, -5, 0, 5, 10);
        side(1);
        set.AddLine(CDPoint(-30, first - 0.1), CDPoint(-30, first + 0.1));
        ringtest::AddPolygon(set, {CDPoint(0, a), CDPoint(0, a + 1), CDPoint(1, a + 0.5)});
        CRingArray out, plainOut;
        set.GetOutRing(out);
        plainring::GetOutRing(set, plainOut);
        EXPECT_EQ(plainOut.GetRingNumbers(), 5) << c.name;
        ExpectSameRings(out, plainOut);
    }
}

// A ring beside the tested one whose edge rises by just over the tolerance along 10 mm: the scan line through
// the tested ring's middle point crosses that edge's band 3.3 mm beyond the ring's corner, so the ring has a
// crossing on each side of the point although all its corners lie on one side. In both frames (the second
// mirrored about the diagonal, so that the tested figure runs level and is tested turned).
TEST(RingContainSameAnswers, OutermostRingsBesideANearlyLevelEdge) {
    for (bool mirrored : {false, true}) {
        auto at = [&](double x, double y) { return mirrored ? CDPoint(y, x) : CDPoint(x, y); };
        const double y = -0.5 * GEOM_EPS;
        CRingArray set;
        ringtest::AddPolygon(set, {at(-2, -1), at(-1, -1), at(-1, 1), at(-2, 1)});
        ringtest::AddPolygon(set, {at(0, 0), at(10, 1.5 * GEOM_EPS), at(10, 5)});
        ringtest::AddPolygon(set, {at(-1.5, y - 0.1), at(-1.5, y + 0.1), at(-1.4, y)});
        CRingArray out, plainOut;
        set.GetOutRing(out);
        plainring::GetOutRing(set, plainOut);
        EXPECT_EQ(plainOut.GetRingNumbers(), 3) << mirrored;
        ExpectSameRings(out, plainOut);
    }
}

// Outermost rings written into figure blocks that another output held just before (their old records still
// in them when they are taken again): the same rings as the plain walk, and every byte of the last block
// beyond the rings reads as zero.
TEST(RingContainSameAnswers, OutermostRingsIntoFigureBlocksUsedBefore) {
    CRingArray text, set;
    BuildText(text, 96);
    CWordArray source;
    GetLineRing(set, source, text, 0.002);
    CRingArray plainOut;
    plainring::GetOutRing(set, plainOut);
    ASSERT_GT(plainOut.m_FigureArray.GetSizes(), 4 * 65536 / (int)sizeof(tagFIGURE));
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        {
            // Blocks full of other records, given back before the call.
            CRingArray before;
            for (int i = 0; i < plainOut.m_FigureArray.GetSizes() / 4 + 1; i++)
                ringtest::AddBox(before, i, -i, i + 0.5, 7.25 - i);
        }
        CRingArray out;
        set.GetOutRing(out);
        ExpectSameRings(out, plainOut);
        const int last = out.m_FigureArray.GetSizes() - 1;
        int run = 0;
        const BYTE* tail = static_cast<const BYTE*>(out.m_FigureArray.GetRunAt(last, run)) + sizeof(tagFIGURE);
        size_t nonZero = 0;
        for (size_t b = 0; b < (size_t)(run - 1) * sizeof(tagFIGURE); b++)
            nonZero += tail[b] != 0;
        EXPECT_EQ(nonZero, 0u);
    }
}

// Calls one after another on sets large enough that their working tables are handed on from call to call:
// a set, another of a different layout, then the first again. The first set's outermost rings are its
// plates (each holds a hole), the second's are checked against the plain walk.
TEST(RingContainSameAnswers, OutermostRingsOfLargeSetsOneAfterAnother) {
    CRingArray first, platesOnly, second;
    for (int i = 0; i < 33 * 33; i++) {
        const double x = (i % 33) * 5.0, y = (i / 33) * 5.0;
        ringtest::AddBox(first, x, y, x + 4, y + 3);
        ringtest::AddBox(first, x + 1, y + 1, x + 2, y + 2);
        ringtest::AddBox(platesOnly, x, y, x + 4, y + 3);
    }
    for (int i = 0; i < 20 * 20; i++) {
        // Plates that overlap their neighbours, each with a round hole.
        const double x = (i % 20) * 3.5, y = (i / 20) * 3.5;
        ringtest::AddBox(second, x, y, x + 4, y + 3);
        second.AddEllipse(CDPoint(x + 2, y + 1.5), 0.5, 0.5, 0);
    }
    CRingArray plainSecond;
    plainring::GetOutRing(second, plainSecond);
    for (CRingArray* set : {&first, &second, &first}) {
        CRingArray out;
        set->GetOutRing(out);
        ExpectSameRings(out, set == &first ? platesOnly : plainSecond);
    }
}

} // namespace
