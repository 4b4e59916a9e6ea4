// The node editor's commands that convert segments, reduce and refine knots, extend and cut figures,
// align knots, round corners and replace parts of rings, through a real edit view. Every change is
// checked for being one undo step that gives the rings back.
#include "dlgeditcmd.h"
#include "dlgsplittrans.h"
#include "drawoutput.h"
#include "figureparts.h"
#include "hostviewfixture.h"
#include "knoteditoperator.h"
#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using winport::user::OnNextModal;

// Opens the protected state of the editor so that a test can hand it rings and replace picks
// directly. The commands then run as they would after mouse work, without a hit test that depends
// on zoom or pixels.
class CommandEditor : public CKnotEditOperator {
public:
    using CKnotEditOperator::CKnotEditOperator;
    // Returns the live array, not a copy. Take what you need with Read before the next command or
    // undo, because both change the rings behind this reference.
    CRingArray& Rings() { return m_currRingArray; }
    // Stands in for a press that takes up an element. Id 0 comes from here and not from an element
    // added to the document, so the tests pair this call with DropElement before the editor goes
    // out of scope.
    void TakeUpRings(CRingArray& rings) {
        m_currEleId = 0; // as if an element were taken up
        SetInitRingArray(rings);
    }
    // Puts the id back to -1, the value for nothing taken up. The rings themselves stay in the
    // array.
    void DropElement() { m_currEleId = -1; }
    // Leaves the replace members as two presses on one ring would: both picks lie on the same
    // ring, the count is 2 and the third point is set. ReplaceCurrFig can then be called straight
    // away.
    void SetReplace(int ring, int f1, CDPoint p1, int f2, CDPoint p2, CDPoint third) {
        m_replaceRing = ring;
        m_replaceFirstFig = f1, m_replaceFirstPt = p1;
        m_replaceSecondFig = f2, m_replaceSecondPt = p2;
        m_replaceThirdPt = third;
        m_replacePickCount = 2;
    }
};

// A figure as the tables write it: lines by their ends, Beziers and arcs by all four points.
struct Fig {
    int type;
    CDPoint p[4];
};
// A line also fills its two middle points, each with the end beside it: L(a, b) stores a, a, b, b.
// Same skips the middle points of lines, so a command may leave other values there.
Fig L(CDPoint a, CDPoint b) {
    return {FIG_LINE, {a, a, b, b}};
}
Fig B(CDPoint a, CDPoint b, CDPoint c, CDPoint e) {
    return {FIG_BEZIER, {a, b, c, e}};
}
using Ring = std::vector<Fig>;
using Set = std::vector<Ring>;

// Appends to out, so pass an empty array when ring numbers have to match the indices of set. Every
// ring of the table becomes one AddNewRing call, which keeps the ring and figure order that Same
// compares.
void Make(CRingArray& out, const Set& set) {
    for (const Ring& ring : set) {
        CFigureArray chain;
        for (const Fig& f : ring) {
            tagFIGURE t;
            t.type = (INT16)f.type;
            for (int k = 0; k < 4; ++k)
                t.pt[k] = f.p[k];
            // The flag has no place in Fig. Read drops it again, so comparisons through Same say
            // nothing about it.
            t.flag = 1;
            chain.Add(t);
        }
        out.AddNewRing(chain);
    }
}
// Copies the rings into plain values. The result stays as it is when the editor changes its rings
// later, which Run needs because it undoes the command after taking its snapshot.
Set Read(CRingArray& rings) {
    Set out;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        Ring ring;
        for (int f = 0; f < rings.GetRingFigureNumber(r); ++f) {
            const tagFIGURE t = rings.GetFigure(r, f);
            ring.push_back({t.type, {t.pt[0], t.pt[1], t.pt[2], t.pt[3]}});
        }
        out.push_back(ring);
    }
    return out;
}
// Text for failure messages. A line shows its two ends, as in "[
// L(0.000000,0.000000)(3.000000,0.000000) ]". Other types show a B with the type number and all
// four points, so an arc is also printed with a B and is told apart by its number.
std::string Show(const Set& set) {
    std::string s;
    for (const Ring& ring : set) {
        s += "[";
        for (const Fig& f : ring) {
            s += f.type == FIG_LINE ? " L" : " B" + std::to_string(f.type);
            for (int k = 0; k < 4; ++k)
                if (f.type != FIG_LINE || k == 0 || k == 3)
                    s += "(" + std::to_string(f.p[k].x) + "," + std::to_string(f.p[k].y) + ")";
        }
        s += " ]";
    }
    return s;
}
// Order and direction count: the same outline with its rings swapped, its figures rotated or a
// line reversed is not the same. The sizes are compared first, so the indices into b stay in
// range. The tolerance applies to x and y separately.
bool Same(const Set& a, const Set& b, double tol = 1e-6) {
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (size_t f = 0; f < a[r].size(); ++f) {
            if (a[r][f].type != b[r][f].type)
                return false;
            for (int k = 0; k < 4; ++k) {
                // The middle points of a line do not affect its course, so a difference there is
                // no failure.
                if (a[r][f].type == FIG_LINE && (k == 1 || k == 2))
                    continue;
                if (std::fabs(a[r][f].p[k].x - b[r][f].p[k].x) > tol ||
                    std::fabs(a[r][f].p[k].y - b[r][f].p[k].y) > tol)
                    return false;
            }
        }
    }
    return true;
}
// An empty ring counts as open; the test for it also keeps front and back from being called on an
// empty vector.
bool Closed(const Ring& ring) {
    return !ring.empty() && ring.front().p[0] == ring.back().p[3];
}
// Points along a ring, a few per figure.
std::vector<CDPoint> Sample(CRingArray& rings, int r, double step) {
    CFigureArray figs;
    rings.GetRing(figs, r);
    CDPointArray pts;
    GetLinePointArray(pts, figs, step, 0);
    // The array belongs to this function, so its points are copied out. GetData plus GetSize gives
    // the end of the range, and with no points both iterators are equal and the vector is empty.
    return std::vector<CDPoint>(pts.GetData(), pts.GetData() + pts.GetSize());
}
// Takes the smallest distance over the figures of the ring. A ring without figures gives 1e300, so
// a command that loses the whole ring fails the distance checks instead of passing them.
double DistToRing(CRingArray& rings, int r, CDPoint p) {
    double best = 1e300;
    for (int f = 0; f < rings.GetRingFigureNumber(r); ++f) {
        CDPoint nearest;
        best = std::min(best, GetDistPtToFigure(p, rings.GetFigure(r, f), nearest));
    }
    return best;
}

// The point may stay at its default because these tests name a knot by ring, figure and kind.
tagKNOTPOINT K(int ring, int figure, int kind, CDPoint p = CDPoint()) {
    return tagKNOTPOINT{p, ring, figure, kind};
}

class KnotCommandTest : public HostViewTest {
protected:
    // Takes up set, selects picks (Shift after the first), runs command and checks the result with check;
    // then one undo must give set back and leave no further step.
    void Run(const char* name, const Set& set, const std::vector<tagKNOTPOINT>& picks,
             const std::function<void(CommandEditor&)>& command,
             const std::function<void(CommandEditor&, const Set&)>& check, bool changes = true) {
        // The trace puts the case name into every failure below, including those raised inside the
        // check callback.
        SCOPED_TRACE(name);
        CRingArray rings;
        Make(rings, set);
        CommandEditor op(view, 41300);
        op.TakeUpRings(rings);
        // The first pick goes in without Shift and replaces the selection, the later ones are
        // added with Shift. The order of picks is therefore the order of the selection, which
        // Align depends on: it lines up on the first one.
        for (size_t i = 0; i < picks.size(); ++i)
            op.ResetSlctKnots(picks[i], i ? MK_SHIFT : 0);
        command(op);
        // Read by value before the undo below, because DoUndo changes the array that op.Rings()
        // refers to.
        const Set after = Read(op.Rings());
        check(op, after);
        // One undo step is proved from both sides: CanBeUndo is 1 after the command and 0 after a
        // single DoUndo. A command that recorded two steps would still answer 1 at the end and
        // fail.
        if (changes) {
            ASSERT_EQ(op.CanBeUndo(), 1);
            op.DoUndo();
            EXPECT_TRUE(Same(Read(op.Rings()), set)) << Show(Read(op.Rings()));
        }
        // With changes false no undo was made, so here the 0 means that the command recorded no
        // step at all.
        EXPECT_EQ(op.CanBeUndo(), 0);
        op.DropElement();
    }
    // The view's pixels in the square of half side `half` around the page point at.
    std::vector<COLORREF> Pixels(CDPoint at, int half) {
        // Page coordinates go through the view's own mapping, so the window follows its zoom and
        // scroll position. The result holds (2 * half + 1) squared pixels row by row, for half 120
        // that is 241 * 241 = 58081. Two results can be compared directly if at and half are the
        // same.
        const CPoint c = view->GetDrawOutput()->PPtoCP(at);
        CClientDC dc(view);
        std::vector<COLORREF> px;
        for (int y = -half; y <= half; ++y)
            for (int x = -half; x <= half; ++x)
                px.push_back(dc.GetPixel(c.x + x, c.y + y));
        return px;
    }
    void Expect(const Set& got, const Set& want) {
        EXPECT_TRUE(Same(got, want)) << Show(got) << "\nwant " << Show(want);
    }
};

CDPoint P(double x, double y) {
    return CDPoint(x, y);
}

// ---- converting segments

TEST_F(KnotCommandTest, ConvertingSegmentsAsATable) {
    const Set line = {{L(P(0, 0), P(3, 0))}};
    const Set corner = {{L(P(0, 0), P(4, 1)), L(P(4, 1), P(6, 5))}};
    const Set bezierNext = {{L(P(0, 0), P(4, 1)), B(P(4, 1), P(5, 2), P(6, 4), P(6, 5))}};
    const Set bezier = {{B(P(0, 0), P(1, 1), P(3, 1), P(4, 0))}};
    // The second point lies on the start, so the curve has no direction there that comes from its
    // first handle. The last row of the table uses it.
    const Set cusp = {{B(P(0, 0), P(0, 0), P(3, 1), P(4, 0))}};
    using Command = void (CKnotEditOperator::*)();
    // Pointers to members let each row name its command, and one loop serves all four. They are
    // declared on the base class, where the commands live, and are called on the derived test
    // editor.
    const Command curve = &CKnotEditOperator::ChangeToCurve, toLine = &CKnotEditOperator::ChangeToLine,
                  square = &CKnotEditOperator::ChangeToHVLine, acute = &CKnotEditOperator::AcuteAngle;
    // Two of the results by numbers: the line (0,0) to (3,0) becomes a curve with its handles at
    // the thirds, (1,0) and (2,0). The square corner moves (4,1) to (6,0), with the x of the
    // following end (6,5) and the y of the preceding start (0,0).
    struct Case {
        const char* name;
        Set set;
        std::vector<tagKNOTPOINT> picks;
        Command command;
        // The sharp corner is where the end tangents meet: y = x from (0,0) through (1,1) and y =
        // 4 - x from (4,0) through (3,1) cross at (2,2). For the cusp there is no first tangent,
        // so the three sides of the control polygon are expected, the first with length zero.
        Set want;
    } cases[] = {
        {"line to curve", line, {K(0, 0, KNOT_START)}, curve, {{B(P(0, 0), P(1, 0), P(2, 0), P(3, 0))}}},
        {"straight curve to line",
         {{B(P(0, 0), P(1, 0), P(2, 0), P(3, 0))}},
         {K(0, 0, KNOT_BODY)},
         toLine,
         line},
        {"square corner",
         corner,
         {K(0, 1, KNOT_START)},
         square,
         {{L(P(0, 0), P(6, 0)), L(P(6, 0), P(6, 5))}}},
        {"corner beside a curve stays", bezierNext, {K(0, 1, KNOT_START)}, square, bezierNext},
        {"start of an open ring stays", corner, {K(0, 0, KNOT_START)}, square, corner},
        {"end of an open ring stays", corner, {K(0, 1, KNOT_END)}, square, corner},
        {"curve to a sharp corner",
         bezier,
         {K(0, 0, KNOT_BODY)},
         acute,
         {{L(P(0, 0), P(2, 2)), L(P(2, 2), P(4, 0))}}},
        {"cusp to the control polygon",
         cusp,
         {K(0, 0, KNOT_START)},
         acute,
         {{L(P(0, 0), P(0, 0)), L(P(0, 0), P(3, 1)), L(P(3, 1), P(4, 0))}}},
    };
    // The rows whose rings stay as they are also run with changes left at true. These commands are
    // thus expected to record an undo step even when the picked corner cannot be changed.
    for (const Case& c : cases)
        Run(
            c.name, c.set, c.picks, [&](CommandEditor& op) { (op.*c.command)(); },
            [&](CommandEditor& op, const Set& got) {
                Expect(got, c.want);
                EXPECT_GT(op.GetSlctKnotCount(), 0) << "the selection stays";
            });
}

TEST_F(KnotCommandTest, AutoSmoothFollowsTheSelectedRingsOnly) {
    const Set set = {
        {L(P(0, 0), P(20, 0)), L(P(20, 0), P(20, 20)), L(P(20, 20), P(0, 20)), L(P(0, 20), P(0, 0))},
        {L(P(30, 0), P(40, 0))}};
    // One picked knot stands for its whole ring: all four lines of ring 0 become Beziers, though
    // only the start of figure 2 is selected.
    Run(
        "smooth", set, {K(0, 2, KNOT_START)}, [](CommandEditor& op) { op.AutoSmooth(); },
        [&](CommandEditor& op, const Set& got) {
            // A fatal check, because got[0] and got[1] are indexed below.
            ASSERT_EQ(got.size(), 2u);
            EXPECT_TRUE(Closed(got[0]));
            for (const Fig& f : got[0])
                EXPECT_EQ(f.type, FIG_BEZIER);
            Expect({got[1]}, {set[1]});
            EXPECT_EQ(op.GetSlctKnotCount(), 0);
        });
    // With no selection there is no ring to work on, and changes false demands that no undo step
    // appears either.
    Run(
        "nothing selected", set, {}, [](CommandEditor& op) { op.AutoSmooth(); },
        [&](CommandEditor&, const Set& got) { Expect(got, set); }, false);
}

// ---- reducing and refining

TEST_F(KnotCommandTest, RefineHalvesEveryFigureOfTheSelectedRing) {
    // Each side of length 8 is cut at its middle, so four figures become eight lines of length 4.
    // The direction and the starting point (0,0) of the ring stay. The selection is emptied, since
    // its figure indices would now name other figures.
    const Set square = {{L(P(0, 0), P(8, 0)), L(P(8, 0), P(8, 8)), L(P(8, 8), P(0, 8)), L(P(0, 8), P(0, 0))}};
    Run(
        "refine", square, {K(0, 1, KNOT_START)}, [](CommandEditor& op) { op.RefinePt(); },
        [&](CommandEditor& op, const Set& got) {
            Expect(got,
                   {{L(P(0, 0), P(4, 0)), L(P(4, 0), P(8, 0)), L(P(8, 0), P(8, 4)), L(P(8, 4), P(8, 8)),
                     L(P(8, 8), P(4, 8)), L(P(4, 8), P(0, 8)), L(P(0, 8), P(0, 4)), L(P(0, 4), P(0, 0))}});
            EXPECT_EQ(op.GetSlctKnotCount(), 0);
        });
}

TEST_F(KnotCommandTest, MinusRefitsDenseRingsWithinTheTolerance) {
    // Ring 0 is a wavy circle of 240 short lines whose radius swings between 18 and 22. The end of
    // one line is computed by the same expression as the start of the next, so neighbours meet
    // exactly.
    Set set(2);
    const int n = 240;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
        const double r = 20 + 2 * std::sin(3 * a), s = 20 + 2 * std::sin(3 * b);
        set[0].push_back(L(P(r * std::cos(a), r * std::sin(a)), P(s * std::cos(b), s * std::sin(b))));
    }
    // The last end was computed at the angle 2 * pi, and rounding keeps it from matching the start
    // at angle 0. Copying the start closes the ring exactly. Both stored copies of the end are
    // set, because a line keeps it in p[2] and p[3].
    set[0].back().p[3] = set[0].back().p[2] = set[0].front().p[0];
    for (int i = 0; i < 20; ++i)
        set[1].push_back(L(P(50 + i, 0), P(51 + i, 0.1 * (i % 2))));
    // A second copy of the input to measure against, because the editor refits its own rings in
    // place.
    CRingArray dense;
    Make(dense, set);
    Run(
        "minus", set, {K(0, 7, KNOT_START)},
        [](CommandEditor& op) {
            // The answer must be waiting before MinusPt runs, because the dialog is modal and
            // opens inside that call.
            OnNextModal<CDlgPrecision>([](CDlgPrecision& d) {
                d.m_fPrecision = 1.0f;
                d.EndDialog(IDOK);
            });
            op.MinusPt();
        },
        [&](CommandEditor& op, const Set& got) {
            ASSERT_EQ(got.size(), 2u);
            EXPECT_TRUE(Closed(got[0]));
            // Fewer than 240 / 4 = 60 figures have to remain, otherwise the ring was not really
            // reduced.
            EXPECT_LT(got[0].size(), set[0].size() / 4);
            Expect({got[1]}, {set[1]});
            double worst = 0;
            // The distance is taken both ways. New points near the old ring would not show that a
            // bulge was cut away; old points near the new ring would not show an extra loop.
            for (const CDPoint& p : Sample(op.Rings(), 0, 0.05))
                worst = std::max(worst, DistToRing(dense, 0, p));
            for (const CDPoint& p : Sample(dense, 0, 0.25))
                worst = std::max(worst, DistToRing(op.Rings(), 0, p));
            // The dialog asked for 1.0; the rest is a small margin for measuring on sampled
            // points.
            EXPECT_LE(worst, 1.05);
            EXPECT_EQ(op.GetSlctKnotCount(), 0);
        });
    Run(
        "cancelled", set, {K(0, 7, KNOT_START)},
        [](CommandEditor& op) {
            OnNextModal<CDlgPrecision>([](CDlgPrecision& d) { d.EndDialog(IDCANCEL); });
            op.MinusPt();
        },
        [&](CommandEditor& op, const Set& got) {
            Expect(got, set);
            EXPECT_EQ(op.GetSlctKnotCount(), 1);
        },
        false);
}

TEST_F(KnotCommandTest, MinusBetweenTwoKnotsRefitsOnlyThatSection) {
    // Sixty lines that rise and fall by 0.05, so a much simpler outline fits closely. Figure i
    // runs from x = i to x = i + 1, which makes figure indices and x positions the same number.
    Ring zig;
    for (int i = 0; i < 60; ++i)
        zig.push_back(L(P(i, 0.05 * (i % 2)), P(i + 1, 0.05 * ((i + 1) % 2))));
    Run(
        "section", {zig}, {K(0, 10, KNOT_START), K(0, 50, KNOT_START)},
        [](CommandEditor& op) {
            // The knot passed in tells which section is meant: figure 20 lies between the picked
            // starts of figures 10 and 50. The 40 figures 10 to 49 may be refitted.
            tagKNOTPOINT knot = K(0, 20, KNOT_BODY);
            op.DoMinusPt(knot);
        },
        [&](CommandEditor&, const Set& got) {
            ASSERT_EQ(got.size(), 1u);
            // Ten figures before and ten after the section stay, so fewer than 30 leaves at most
            // nine for the 40 that were there. The two checks below compare the untouched parts
            // exactly.
            EXPECT_LT(got[0].size(), 30u);
            Expect({Ring(got[0].begin(), got[0].begin() + 10)}, {Ring(zig.begin(), zig.begin() + 10)});
            Expect({Ring(got[0].end() - 10, got[0].end())}, {Ring(zig.end() - 10, zig.end())});
        });
    Run(
        "one record", {zig}, {K(0, 10, KNOT_START)},
        [](CommandEditor& op) {
            tagKNOTPOINT knot = K(0, 20, KNOT_BODY);
            op.DoMinusPt(knot);
        },
        [&](CommandEditor&, const Set& got) { Expect(got, {zig}); }, false);
}

// ---- extending and cutting

TEST_F(KnotCommandTest, ExtendAndCutAsATable) {
    const Ring open = {L(P(0, 0), P(10, 0)), L(P(10, 0), P(20, 0))};
    struct Case {
        const char* name;
        Set set;
        // The pick is selected first and the target is passed to the command. In the first row the
        // line to (20,0) is lengthened to the target at x = 30. In the second the target crosses
        // at x = 8, before the start of the figure at x = 10, which is an inner knot and may not
        // move.
        tagKNOTPOINT pick, target;
        // Cuts split at the crossing (5,5). Two open rings give four, and the halves of the
        // target's ring come first in the expected order. The figure eight gives two closed rings
        // that both start and end at (5,5).
        bool cut;
        Set want; // empty: nothing changes
    } cases[] = {
        {"extend the end",
         {open, {L(P(30, -5), P(30, 5))}},
         K(0, 1, KNOT_BODY),
         K(1, 0, KNOT_BODY),
         false,
         {{L(P(0, 0), P(10, 0)), L(P(10, 0), P(30, 0))}, {L(P(30, -5), P(30, 5))}}},
        {"crossing nearer the start of an inner figure",
         {open, {L(P(8, -5), P(8, 5))}},
         K(0, 1, KNOT_BODY),
         K(1, 0, KNOT_BODY),
         false,
         {}},
        {"one-figure ring moves its start",
         {{L(P(0, 0), P(10, 0))}, {L(P(-5, -5), P(-5, 5))}},
         K(0, 0, KNOT_START),
         K(1, 0, KNOT_BODY),
         false,
         {{L(P(-5, 0), P(10, 0))}, {L(P(-5, -5), P(-5, 5))}}},
        {"outside the target",
         {open, {L(P(30, 5), P(30, 10))}},
         K(0, 1, KNOT_BODY),
         K(1, 0, KNOT_BODY),
         false,
         {}},
        {"extend onto its own figure", {open}, K(0, 1, KNOT_BODY), K(0, 1, KNOT_BODY), false, {}},
        {"cut two open rings",
         {{L(P(0, 0), P(10, 10))}, {L(P(0, 10), P(10, 0))}},
         K(0, 0, KNOT_BODY),
         K(1, 0, KNOT_BODY),
         true,
         {{L(P(0, 10), P(5, 5))}, {L(P(5, 5), P(10, 0))}, {L(P(0, 0), P(5, 5))}, {L(P(5, 5), P(10, 10))}}},
        {"cut a figure eight",
         {{L(P(0, 0), P(10, 10)), L(P(10, 10), P(10, 0)), L(P(10, 0), P(0, 10)), L(P(0, 10), P(0, 0))}},
         K(0, 0, KNOT_BODY),
         K(0, 2, KNOT_BODY),
         true,
         {{L(P(5, 5), P(0, 10)), L(P(0, 10), P(0, 0)), L(P(0, 0), P(5, 5))},
          {L(P(5, 5), P(10, 10)), L(P(10, 10), P(10, 0)), L(P(10, 0), P(5, 5))}}},
        {"cut lines that do not meet",
         {{L(P(0, 0), P(10, 0))}, {L(P(0, 5), P(10, 6))}},
         K(0, 0, KNOT_BODY),
         K(1, 0, KNOT_BODY),
         true,
         {}},
    };
    for (const Case& c : cases) {
        // Here a row without a result also demands that no undo step is recorded, unlike the
        // unchanged rows of the conversion table.
        const bool changes = !c.want.empty();
        Run(
            c.name, c.set, {c.pick},
            [&](CommandEditor& op) {
                // The commands take the knot by non-const reference, and the row is const, so each
                // run works on its own copy.
                tagKNOTPOINT target = c.target;
                if (c.cut)
                    op.DoCutPt(target);
                else
                    op.DoExtendPt(target);
            },
            [&](CommandEditor&, const Set& got) { Expect(got, changes ? c.want : c.set); }, changes);
    }
}

// ---- aligning and rounding

TEST_F(KnotCommandTest, AlignLinesUpKnotsOnTheFirstOne) {
    // Align(0) copies the x of the first pick, here 1 from (1,5), to the other picked knots, and
    // their y stays. A moved knot changes the end of one line and the start of the next, so the
    // ring stays connected.
    const Ring zig = {L(P(0, 0), P(1, 5)), L(P(1, 5), P(4, 2)), L(P(4, 2), P(7, 9)), L(P(7, 9), P(8, 0))};
    Run(
        "x of the first", {zig}, {K(0, 1, KNOT_START), K(0, 2, KNOT_START), K(0, 3, KNOT_START)},
        [](CommandEditor& op) { op.Align(0); },
        [&](CommandEditor& op, const Set& got) {
            Expect(got,
                   {{L(P(0, 0), P(1, 5)), L(P(1, 5), P(1, 2)), L(P(1, 2), P(1, 9)), L(P(1, 9), P(8, 0))}});
            EXPECT_EQ(op.GetSlctKnotCount(), 3);
        });
    Run(
        "y, the start of an open ring keeps the far end", {zig}, {K(0, 2, KNOT_START), K(0, 0, KNOT_START)},
        [](CommandEditor& op) { op.Align(1); },
        [&](CommandEditor&, const Set& got) {
            // Align(1) takes y = 2 from the first pick (4,2) and moves the start (0,0) to (0,2).
            // The ring is open, so its far end (8,0) is another point and must not follow, as a
            // closing end would.
            Ring want = zig;
            want[0].p[0] = P(0, 2);
            Expect(got, {want});
        });
    // A body point gives no knot to align, so the rings stay. Run is called with changes at true,
    // so the undo step is still expected.
    Run(
        "body points only", {zig}, {K(0, 1, KNOT_BODY)}, [](CommandEditor& op) { op.Align(0); },
        [&](CommandEditor&, const Set& got) { Expect(got, {zig}); });
}

TEST_F(KnotCommandTest, RoundingCornersFromTheDialog) {
    // The value goes into all three fields, so it arrives whichever one the method uses. The
    // callback captures by value because it runs later, inside RoundAngle, when the call that
    // queued it has returned.
    auto dialog = [](int method, float value, int answer) {
        OnNextModal<CDlgRoundAngle>([=](CDlgRoundAngle& d) {
            d.m_nMethod = method;
            d.m_fRadius = d.m_fDistance = d.m_fPercent = value;
            d.EndDialog(answer);
        });
    };
    auto rounding = [dialog](int method, float value, int answer) {
        return [=](CommandEditor& op) {
            dialog(method, value, answer);
            op.RoundAngle();
        };
    };
    const Set square = {
        {L(P(0, 0), P(20, 0)), L(P(20, 0), P(20, 20)), L(P(20, 20), P(0, 20)), L(P(0, 20), P(0, 0))}};
    Run("square by half the side", square,
        {K(0, 0, KNOT_START), K(0, 1, KNOT_START), K(0, 2, KNOT_START), K(0, 3, KNOT_START)},
        rounding(2, 50, IDOK), [&](CommandEditor& op, const Set& got) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_TRUE(Closed(got[0]));
            int curves = 0;
            // A lower bound, because the square has four corners to round and the test leaves open
            // how many figures a corner takes.
            for (const Fig& f : got[0])
                curves += f.type == FIG_BEZIER;
            EXPECT_GE(curves, 4);
            // Half the side on every corner leaves the circle of the square.
            for (const CDPoint& p : Sample(op.Rings(), 0, 0.01))
                EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 10, 0.01);
        });
    // An open ring: its two ends and the corner beside the curve stay sharp, the inner line corner rounds.
    const Set open = {
        {L(P(0, 0), P(10, 0)), L(P(10, 0), P(10, 10)), B(P(10, 10), P(10, 15), P(5, 20), P(0, 20))}};
    Run("ends and a curve stay sharp", open,
        {K(0, 0, KNOT_START), K(0, 1, KNOT_START), K(0, 2, KNOT_START), K(0, 2, KNOT_END)},
        rounding(0, 2, IDOK), [&](CommandEditor&, const Set& got) {
            ASSERT_EQ(got.size(), 1u);
            const Ring& r = got[0];
            ASSERT_GE(r.size(), 4u);
            EXPECT_TRUE(r.front().p[0] == P(0, 0));
            // The line ends at 10 - 2 = 8. In a right-angled corner the tangent length equals the
            // radius, so the number is the same for a radius of 2 and for a cut of 2 along the
            // side.
            EXPECT_TRUE(r.front().p[3] == P(8, 0));
            EXPECT_TRUE(r.back().p[3] == P(0, 20));
            // The rounded corner before it adds figures, so the knot (10,10) is searched for by
            // its position and not by a fixed index.
            bool sharpAtCurve = false;
            for (const Fig& f : r)
                sharpAtCurve |= f.p[3] == P(10, 10);
            EXPECT_TRUE(sharpAtCurve);
        });
    Run(
        "cancelled", square, {K(0, 1, KNOT_START)}, rounding(2, 50, IDCANCEL),
        [&](CommandEditor&, const Set& got) { Expect(got, square); }, false);
}

// ---- replacing

TEST_F(KnotCommandTest, ReplacementKindsAndSides) {
    // Side i runs from 60 * i to 60 * (i + 1) degrees on a circle of radius 10. As rounding would
    // leave the last end a little off the start, the start is copied into it after the loop.
    Ring hexagon;
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 3 * i, b = M_PI / 3 * (i + 1);
        hexagon.push_back(L(P(10 * std::cos(a), 10 * std::sin(a)), P(10 * std::cos(b), 10 * std::sin(b))));
    }
    hexagon.back().p[3] = hexagon.back().p[2] = hexagon.front().p[0];
    auto mid = [](const Fig& f) { return (f.p[0] + f.p[3]) * 0.5; };
    const CDPoint m1 = mid(hexagon[1]), m3 = mid(hexagon[3]);
    const Ring openRing = {L(P(0, 0), P(10, 0)), L(P(10, 0), P(10, 10)), L(P(10, 10), P(0, 10)),
                           L(P(0, 10), P(0, 20))};
    const Ring square = {L(P(0, 0), P(10, 0)), L(P(10, 0), P(10, 10)), L(P(10, 10), P(0, 10)),
                         L(P(0, 10), P(0, 0))};
    // This ring gets no pick. It is there to show that a replacement by a curve also turns arcs of
    // other rings into curves.
    Fig arc{FIG_EARC, {P(40, 0), P(30, 0), P(30, 0), P(20, 0)}};
    // Runs with an empty selection, because replacing goes by the two picks that SetReplace stores
    // and not by selected knots.
    auto replace = [&](const char* name, const Set& set, int kind, int f1, CDPoint p1, int f2, CDPoint p2,
                       CDPoint third, const std::function<void(const Set&)>& check) {
        Run(
            name, set, {},
            [&](CommandEditor& op) {
                op.SetCurrReplaceStatus(kind);
                op.SetReplace(0, f1, p1, f2, p2, third);
                op.ReplaceCurrFig();
                // Zero means there was nothing to draw, which is also the answer before the first
                // pick. That is why a null device context can be passed here.
                EXPECT_EQ(op.DrawReplaceFig(nullptr, CDRect()), 0) << "the picks are gone";
            },
            [&](CommandEditor& op, const Set& got) {
                check(got);
                if (kind == 1 || kind == 3) {
                    EXPECT_LT(DistToRing(op.Rings(), 0, third), 1e-6) << "through the third point";
                }
            });
    };
    // Sides 1 and 3 are shortened to their middles, side 2 between them vanishes and the line m1
    // to m3 takes its place. The count is six again: three sides kept, two shortened and one new.
    const Set acrossHexagon = {
        {hexagon[0], L(hexagon[1].p[0], m1), L(m1, m3), L(m3, hexagon[3].p[3]), hexagon[4], hexagon[5]}};
    // Keeps its own copy of the expected set, because the set is often a temporary in the calls
    // below and the check runs later.
    auto is = [&](const Set& want) { return [&, want](const Set& got) { Expect(got, want); }; };
    replace("one line across the middle figure", {hexagon}, 0, 1, m1, 3, m3, CDPoint(), is(acrossHexagon));
    replace("the points picked the other way round", {hexagon}, 0, 3, m3, 1, m1, CDPoint(),
            is(acrossHexagon));
    // The picks (10,5) and (0,15) enclose the part that stays. Both outer ends of the open ring
    // are dropped, and the two new lines through (-5,-5) join the picks, so the result is closed:
    // it starts and ends at (10,10).
    replace("two lines through a point beyond the start of an open ring", {openRing}, 1, 1, P(10, 5), 3,
            P(0, 15), P(-5, -5),
            is({{openRing[2], L(P(0, 10), P(0, 15)), L(P(0, 15), P(-5, -5)), L(P(-5, -5), P(10, 5)),
                 L(P(10, 5), P(10, 10))}}));
    replace("a curve through the third point; arcs become curves", {square, {arc}}, 3, 0, P(5, 0), 2,
            P(5, 10), P(15, 5), [&](const Set& got) {
                for (const Ring& r : got)
                    for (const Fig& f : r)
                        EXPECT_NE(f.type, FIG_EARC);
                ASSERT_EQ(got.size(), 2u);
                EXPECT_TRUE(Closed(got[0]));
                Expect({{got[0].front()}}, {{L(P(0, 0), P(5, 0))}});
                Expect({{got[0].back()}}, {{square[3]}});
            });
    // The points (5,0), (5,5) and (5,10) share x = 5, so kind 2 is expected to give one plain line
    // between the picks.
    replace("three points on one line give a line", {square}, 2, 0, P(5, 0), 2, P(5, 10), P(5, 5),
            is({{L(P(0, 0), P(5, 0)), L(P(5, 0), P(5, 10)), L(P(5, 10), P(0, 10)), square[3]}}));
    // Both picks lie on figure 0 and are given against its direction, x = 7 before x = 3. The
    // pieces still come out in the direction of the ring: 0 to 3, 3 to 7 and 7 to 10.
    replace("one figure, third point beside the piece", {square}, 0, 0, P(7, 0), 0, P(3, 0), CDPoint(),
            is({{L(P(0, 0), P(3, 0)), L(P(3, 0), P(7, 0)), L(P(7, 0), P(10, 0)), square[1], square[2],
                 square[3]}}));
    // Now the piece from x = 3 to x = 7 is what stays, and the rest of the square is replaced by a
    // figure through (5,20). The ring therefore starts with the kept piece and must still be
    // closed.
    replace("one figure, third point over the rest", {square}, 2, 0, P(3, 0), 0, P(7, 0), P(5, 20),
            [&](const Set& got) {
                ASSERT_EQ(got.size(), 1u);
                ASSERT_GE(got[0].size(), 2u);
                Expect({{got[0][0]}}, {{L(P(3, 0), P(7, 0))}});
                EXPECT_TRUE(Closed(got[0]));
            });
}

// The live preview in replace mode, then the press that places the third point.
TEST_F(KnotCommandTest, ReplacePreviewToggles) {
    const CDRect r = view->GetClientPageRect();
    const CDPoint o((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Distances are given in handle sizes, so that the presses hit what they should at the zoom
    // the view happens to have.
    const double u = view->GetDrawOutput()->GetHandleSize();
    CRingArray rings;
    rings.AddRectangle(o, o + CDPoint(20 * u, 20 * u), 0);
    auto pixels = [&] { return Pixels(o + CDPoint(10 * u, 10 * u), 130); };
    // These are the kinds that use a third point, so the preview follows the cursor after two
    // picks.
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        CommandEditor op(view, 41300);
        op.TakeUpRings(rings);
        op.SetCurrMoveStatus(KNOTEDIT_MODE_REPLACE);
        op.SetCurrReplaceStatus(kind);
        CClientDC dc(view);
        EXPECT_EQ(op.DrawReplaceFig(&dc, r), 0) << "nothing picked";
        // The rectangle reaches from o to (20,20) handle sizes. Points a and b are the middles of
        // its upper and lower sides, and t lies five handle sizes outside the right side.
        const CDPoint a = o + CDPoint(10 * u, 0), b = o + CDPoint(10 * u, 20 * u),
                      t = o + CDPoint(25 * u, 10 * u);
        op.OnMouseMove(view, 0, a);
        op.OnLButtonDown(view, MK_LBUTTON, a);
        op.OnLButtonUp(view, 0, a);
        op.OnMouseMove(view, 0, b);
        op.OnLButtonDown(view, MK_LBUTTON, b);
        op.OnLButtonUp(view, 0, b);
        op.OnMouseMove(view, 0, t);
        // The preview is on the screen after the last mouse move. Drawing is a toggle, so the next
        // DrawReplaceFig call takes it off and the one after that brings it back.
        const std::vector<COLORREF> shown = pixels();
        EXPECT_EQ(op.DrawReplaceFig(&dc, r), 1);
        const std::vector<COLORREF> hidden = pixels();
        EXPECT_NE(hidden, shown);
        op.DrawReplaceFig(&dc, r);
        EXPECT_EQ(pixels(), shown) << "drawn twice, the preview leaves the picture as it was";
        // The editor's whole picture comes off, and what remains after the replacement is the new rings'.
        op.OnDraw(&dc);
        // The background without the editor's picture. The OnDraw below puts the picture on again,
        // because the press that follows expects it to be on the screen.
        const std::vector<COLORREF> clean = pixels();
        op.OnDraw(&dc);
        // The third press carries out the replacement, and the changed ring has to run through t.
        op.OnLButtonDown(view, MK_LBUTTON, t);
        op.OnLButtonUp(view, 0, t);
        EXPECT_LT(DistToRing(op.Rings(), 0, t), 1e-6);
        op.OnDraw(&dc);
        // With the new picture taken off, the pixels must match the background again. A preview
        // that was drawn but not removed, or removed twice, would show up here.
        EXPECT_EQ(pixels(), clean) << "no preview is left behind";
        op.OnDraw(&dc);
        op.DropElement();
    }
}

// Each command takes its picture off before it changes the rings and puts it on again afterwards, so that
// taking the editor's picture off once more leaves the view as it was.
TEST_F(KnotCommandTest, CommandsKeepThePictureInStep) {
    const CDRect page = view->GetClientPageRect();
    const CDPoint o((page.left + page.right) / 2, (page.top + page.bottom) / 2);
    const double u = view->GetDrawOutput()->GetHandleSize();
    auto Q = [&](double x, double y) { return o + CDPoint(x * u, y * u); };
    Ring zig;
    for (int i = 0; i < 20; ++i)
        zig.push_back(L(Q(i, 0.1 * (i % 2)), Q(i + 1, 0.1 * ((i + 1) % 2))));
    // Ring 1 is the target for the extend case. The last line of ring 0 climbs 2 on a width of 8,
    // so at x = 25 it reaches y = 10 + 13 * 0.25 = 13.25, which lies on the target between -5 and
    // 15.
    const Set open = {{L(Q(0, 0), Q(10, 0)), L(Q(10, 0), Q(12, 10)), L(Q(12, 10), Q(20, 12))},
                      {L(Q(25, -5), Q(25, 15))}};
    const Set cross = {{L(Q(0, 0), Q(10, 10))}, {L(Q(0, 10), Q(10, 0))}};
    const Set curve = {{B(Q(0, 0), Q(5, 10), Q(15, 10), Q(20, 0)), L(Q(20, 0), Q(20, 10))}};
    // A command on a knot the host found for a picked point.
    auto at = [](void (CKnotEditOperator::*command)(tagKNOTPOINT&), int ring, int figure) {
        return [=](CommandEditor& op) {
            tagKNOTPOINT knot = K(ring, figure, KNOT_BODY);
            (op.*command)(knot);
        };
    };
    struct Case {
        const char* name;
        Set set;
        std::vector<tagKNOTPOINT> picks;
        std::function<void(CommandEditor&)> command;
    } cases[] = {
        {"square corner", open, {K(0, 1, KNOT_START)}, [](CommandEditor& op) { op.ChangeToHVLine(); }},
        {"sharp corner", curve, {K(0, 0, KNOT_BODY)}, [](CommandEditor& op) { op.AcuteAngle(); }},
        {"smooth", open, {K(0, 1, KNOT_START)}, [](CommandEditor& op) { op.AutoSmooth(); }},
        {"refine", open, {K(0, 1, KNOT_START)}, [](CommandEditor& op) { op.RefinePt(); }},
        {"section",
         {zig},
         {K(0, 2, KNOT_START), K(0, 15, KNOT_START)},
         at(&CKnotEditOperator::DoMinusPt, 0, 5)},
        {"extend", open, {K(0, 2, KNOT_BODY)}, at(&CKnotEditOperator::DoExtendPt, 1, 0)},
        {"cut", cross, {K(0, 0, KNOT_BODY)}, at(&CKnotEditOperator::DoCutPt, 1, 0)},
        {"align", open, {K(0, 1, KNOT_START), K(0, 2, KNOT_START)}, [](CommandEditor& op) { op.Align(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray rings;
        Make(rings, c.set);
        CommandEditor op(view, 41300);
        op.TakeUpRings(rings);
        for (size_t i = 0; i < c.picks.size(); ++i)
            op.ResetSlctKnots(c.picks[i], i ? MK_SHIFT : 0);
        // Taken before the first OnDraw, so this is the view without any trace of the editor.
        const std::vector<COLORREF> clean = Pixels(Q(10, 5), 120);
        CClientDC dc(view);
        op.OnDraw(&dc);
        const std::vector<COLORREF> before = Pixels(Q(10, 5), 120);
        // Guards the test itself: if OnDraw showed nothing in this window, the comparisons below
        // would pass without proving anything.
        ASSERT_NE(before, clean);
        // The command has to run while the picture is on the screen, because it removes the old
        // picture by drawing it once more. Started from an empty view, it would leave a picture
        // behind.
        c.command(op);
        // (The cut's new end marks meet in pairs at the crossing and cancel out.)
        if (std::string(c.name) != "cut") {
            EXPECT_NE(Pixels(Q(10, 5), 120), before) << "the changed rings are shown";
        }
        // This takes off the picture of the changed rings. If the command had changed the rings
        // before removing the old picture, parts of the old one would remain and differ from
        // clean.
        op.OnDraw(&dc);
        EXPECT_EQ(Pixels(Q(10, 5), 120), clean);
        op.DropElement();
    }
}

} // namespace
