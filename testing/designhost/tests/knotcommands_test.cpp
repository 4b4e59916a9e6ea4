// The node editor's structural commands through a real edit view: adding, deleting and splitting knots,
// joining, closing and linking contour ends, and the whole-ring commands. Every case checks the rings
// left, their attribute words, the selection left and the one undo step that brings the rings back.
#include "dlgeditcmd.h"
#include "drawoutput.h"
#include "hostviewfixture.h"
#include "knoteditoperator.h"
#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Opens the operator's protected side to the tests: rings, selection and the last press are set
// directly instead of through mouse messages, and AutoLinkRings can be called with a distance,
// without its dialog. The inherited constructors let it attach to the fixture's view like the real
// operator.
class CommandKnotEdit : public CKnotEditOperator {
public:
    using CKnotEditOperator::AutoLinkRings;
    using CKnotEditOperator::CKnotEditOperator;
    // Returns the operator's own working array by reference, so a description taken after a
    // command or an undo shows the current state and not a copy.
    CRingArray& Rings() { return m_currRingArray; }
    void TakeUpRings(CRingArray& rings) {
        m_currEleId = 0; // as if an element were taken up: the commands draw
        SetInitRingArray(rings);
    }
    // Run and the picture test call this last, so the operator goes out of scope with no element
    // taken up.
    void DropElement() { m_currEleId = -1; }
    // Stands in for the press that DeleteKnot and SetStart look at. It is separate from the
    // selection: a case can press a figure in one ring while a knot of another ring is selected.
    void SetDownKnot(tagKNOTPOINT k) { m_downKnot = k; }
};

// Nine significant digits hide the rounding noise of the last bits yet keep small real
// differences: 9.999995 and 10 give different texts, which the split next to a figure's end relies
// on.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}
std::string Pt(CDPoint p) {
    return Num(p.x) + "," + Num(p.y);
}

// One ring as "L x,y-x,y" for a line and "B x,y[x,y][x,y]x,y" for a Bezier, figures separated by
// blanks.
std::vector<std::string> Describe(CRingArray& rings) {
    std::vector<std::string> out;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        std::string s;
        for (int f = 0; f < rings.GetRingFigureNumber(r); ++f) {
            // A figure keeps its ends in pt[0] and pt[3] whatever its type. The two points between
            // them are printed only for a Bezier, so a line's inner points are not compared.
            const tagFIGURE fig = rings.GetFigure(r, f);
            if (!s.empty())
                s += ' ';
            if (fig.type == FIG_BEZIER)
                s += "B" + Pt(fig.pt[0]) + "[" + Pt(fig.pt[1]) + "][" + Pt(fig.pt[2]) + "]" + Pt(fig.pt[3]);
            else
                s += "L" + Pt(fig.pt[0]) + "-" + Pt(fig.pt[3]);
        }
        // A ring without figures still adds an empty string, so a leftover empty ring makes the
        // comparison fail instead of going unnoticed.
        out.push_back(s);
    }
    return out;
}

// Index r matches entry r of Describe, so the two lists together show which ring moved, went away
// or handed its attribute word to a new ring.
std::vector<int> Attrs(CRingArray& rings) {
    std::vector<int> out;
    for (int r = 0; r < rings.GetRingNumbers(); ++r)
        out.push_back(rings.GetRingAttr(r));
    return out;
}

// The selection as "ring:figure:kind@x,y", in selection order.
std::vector<std::string> Selection(CKnotEditOperator& op) {
    std::vector<std::string> out;
    for (int i = 0; i < op.GetSlctKnotCount(); ++i) {
        // The point printed is the one stored in the record, not one looked up in the ring. A pick
        // made without a point therefore shows @0,0 even where the knot lies elsewhere: knot 1 of
        // the square is at (10,0) but reads "0:1:0@0,0". In the expected strings kind 0 is a start
        // knot, 1 a body point and 2 an end knot.
        const tagKNOTPOINT k = op.GetSlctKnot(i);
        out.push_back(std::to_string(k.ring) + ":" + std::to_string(k.figure) + ":" + std::to_string(k.kind) +
                      "@" + Pt(k.pt));
    }
    return out;
}

using Points = std::vector<CDPoint>;
// The square (0,0) (10,0) (10,10) (0,10) as a closed ring of four lines.
const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
// The open polyline P0 .. P3 along the x axis.
const Points kPolyline = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};

// The point may be left out where ring, figure and kind already name the knot; a body pick needs
// it, since it tells where on the figure the pick lies. The last knot of an open ring is the
// KNOT_END of its last figure, so the end of three lines is figure 2, not 3.
tagKNOTPOINT K(int ring, int figure, int kind, CDPoint p = CDPoint()) {
    return tagKNOTPOINT{p, ring, figure, kind};
}
// A press that hit nothing: with it DeleteKnot works on the selected knots instead of a pressed
// figure.
const tagKNOTPOINT kNone{CDPoint(), -1, -1, KNOT_NONE};

// One table row, filled by position, so the order of the fields matters to every table below. The
// expected rings use the notation of Describe and the expected selection that of Selection.
struct Case {
    const char* name;
    std::vector<Points> rings;       // ring r gets the attribute word 10 + r
    std::vector<tagKNOTPOINT> picks; // selected in order, with Shift after the first
    tagKNOTPOINT down;               // the last press
    std::function<void(CommandKnotEdit&)> command;
    std::vector<std::string> expected; // rings afterwards
    std::vector<int> attrs;            // their attribute words
    std::vector<std::string> selected; // selection afterwards
    int undo;                          // 1 when the command records one undo step
};

class KnotCommandsTest : public HostViewTest {
protected:
    // Builds the rings, makes the picks, runs the command and compares the outcome. A fresh
    // operator for each case keeps undo steps and selection from leaking into the next one.
    void Run(const Case& c) {
        // The tables run in a loop, so without the trace a failure would not tell which row it
        // came from.
        SCOPED_TRACE(c.name);
        CRingArray rings;
        for (size_t r = 0; r < c.rings.size(); ++r) {
            CDPointArray a;
            for (const CDPoint& p : c.rings[r])
                a.Add(p);
            rings.AddPolyline(a);
            // Distinct words make rings traceable: after rings 1 and 3 are joined, the list 10,
            // 12, 11 shows that the joined ring went last and took ring 1's word.
            rings.SetRingAttr((int)r, 10 + (int)r);
        }
        CommandKnotEdit op(view, 41300);
        op.TakeUpRings(rings);
        // Taken from the operator after it has the rings, so the undo check compares the same
        // array before and after.
        const std::vector<std::string> before = Describe(op.Rings());
        const std::vector<int> attrsBefore = Attrs(op.Rings());
        // Flag 0 starts a new selection with the first pick; MK_SHIFT adds each later pick to it.
        for (size_t i = 0; i < c.picks.size(); ++i)
            op.ResetSlctKnots(c.picks[i], i ? MK_SHIFT : 0);
        op.SetDownKnot(c.down);
        // Picking must not record a step, otherwise the check after the command could not tell
        // whose step it sees.
        ASSERT_EQ(op.CanBeUndo(), 0);
        c.command(op);
        EXPECT_EQ(Describe(op.Rings()), c.expected);
        EXPECT_EQ(Attrs(op.Rings()), c.attrs);
        EXPECT_EQ(Selection(op), c.selected);
        EXPECT_EQ(op.CanBeUndo(), c.undo);
        // Undoing once must bring back both geometry and attribute words, and nothing may be left
        // to undo after it. That second check is what proves the command recorded a single step
        // and not several.
        if (c.undo) {
            op.DoUndo();
            EXPECT_EQ(Describe(op.Rings()), before);
            EXPECT_EQ(Attrs(op.Rings()), attrsBefore);
            EXPECT_EQ(op.CanBeUndo(), 0);
        }
        op.DropElement();
    }
};

// Plain functions like this one let a row name its command directly; a row that needs more than
// the bare call uses a lambda.
void AddKnot(CommandKnotEdit& op) {
    op.AddKnot();
}
void DeleteKnot(CommandKnotEdit& op) {
    op.DeleteKnot();
}
void Split(CommandKnotEdit& op) {
    op.Split();
}

TEST_F(KnotCommandsTest, AddingKnots) {
    // A start knot stands for the figure that begins there, which is halved. In the first row
    // figure 0 gets (5,0) and figure 2 gets (5,10); the first insertion shifts old figure 2 to
    // index 3, so its knots are selected as 3 and 4. An end knot has no figure after it: nothing
    // is divided, the selection is emptied and a step is still recorded, as it is with nothing
    // selected.
    const Case cases[] = {
        {"knots 0 and 2 of a closed ring of four",
         {kSquare},
         {K(0, 0, KNOT_START, {0, 0}), K(0, 2, KNOT_START, {10, 10})},
         kNone,
         AddKnot,
         {"L0,0-5,0 L5,0-10,0 L10,0-10,10 L10,10-5,10 L5,10-0,10 L0,10-0,0"},
         {10},
         {"0:0:0@0,0", "0:1:0@5,0", "0:3:0@10,10", "0:4:0@5,10"},
         1},
        {"only the end knot of an open ring",
         {kPolyline, {{0, 50}, {10, 50}}},
         {K(0, 2, KNOT_END, {30, 0})},
         kNone,
         AddKnot,
         {"L0,0-10,0 L10,0-20,0 L20,0-30,0", "L0,50-10,50"},
         {10, 11},
         {},
         1},
        {"a body point at a quarter of figure 2, with a knot of another ring",
         {{{0, 50}, {10, 50}}, kSquare},
         {K(1, 2, KNOT_BODY, {7.5, 10})},
         kNone,
         [](CommandKnotEdit& op) {
             // Added after the body pick in ring 1, yet ring 0's knots come first in the resulting
             // selection, so the result follows ring order and not pick order. The start knot
             // halves its line at (5,50), while the body pick divides its figure at the picked
             // point (7.5,10).
             op.ResetSlctKnots(K(0, 0, KNOT_START, {0, 50}), MK_SHIFT);
             op.AddKnot();
         },
         {"L0,50-5,50 L5,50-10,50", "L0,0-10,0 L10,0-10,10 L10,10-7.5,10 L7.5,10-0,10 L0,10-0,0"},
         {10, 11},
         {"0:0:0@0,50", "0:1:0@5,50", "1:3:0@7.5,10"},
         1},
        {"a body point on a knot keeps the figure whole and selects that knot",
         {kSquare},
         {K(0, 1, KNOT_BODY, {10, 0})},
         kNone,
         AddKnot,
         {"L0,0-10,0 L10,0-10,10 L10,10-0,10 L0,10-0,0"},
         {10},
         {"0:1:0@10,0"},
         1},
        {"nothing selected",
         {kPolyline},
         {},
         kNone,
         AddKnot,
         {"L0,0-10,0 L10,0-20,0 L20,0-30,0"},
         {10},
         {},
         1},
    };
    for (const Case& c : cases)
        Run(c);
}

// Deletion has two modes: a pressed figure body decides what goes if there is one, otherwise the
// selected knots do. The selection is empty afterwards in every row.
TEST_F(KnotCommandsTest, DeletingKnotsFiguresAndRings) {
    const Points line = {{0, 50}, {10, 50}};
    // Removing a knot merges its two figures into one Bezier whose control points sit where the
    // knots were. Without knot 2 the polyline gets (10,0) to (30,0) with both controls at (20,0);
    // without knots 1 and 2 the square gets controls (10,0) and (10,10). Without knot 0 a closed
    // ring starts at old knot 1 and the merged figure comes last. Removing a pressed figure opens
    // a closed ring, which then starts after the gap at (10,10), and cuts an open ring in two, the
    // part after the gap first.
    const Case cases[] = {
        {"knot 0 of a one-figure open ring",
         {line, kPolyline},
         {K(0, 0, KNOT_START)},
         kNone,
         DeleteKnot,
         {"L0,0-10,0 L10,0-20,0 L20,0-30,0"},
         {11},
         {},
         1},
        {"knot 1 of a one-figure open ring",
         {line, kPolyline},
         {K(0, 0, KNOT_END)},
         kNone,
         DeleteKnot,
         {"L0,0-10,0 L10,0-20,0 L20,0-30,0"},
         {11},
         {},
         1},
        {"knot 2 of a polyline of three lines",
         {kPolyline},
         {K(0, 2, KNOT_START)},
         kNone,
         DeleteKnot,
         {"L0,0-10,0 B10,0[20,0][20,0]30,0"},
         {10},
         {},
         1},
        {"knot 0 of a closed ring",
         {kSquare},
         {K(0, 0, KNOT_START)},
         kNone,
         DeleteKnot,
         {"L10,0-10,10 L10,10-0,10 B0,10[0,0][0,0]10,0"},
         {10},
         {},
         1},
        {"knots 1 and 2 of a closed ring keep two figures",
         {kSquare},
         {K(0, 1, KNOT_START), K(0, 2, KNOT_START)},
         kNone,
         DeleteKnot,
         {"B0,0[10,0][10,10]0,10 B0,10[0,0][0,10]0,0"},
         {10},
         {},
         1},
        {"the Delete key on the selected knots",
         {kPolyline, line},
         {K(0, 1, KNOT_START), K(0, 2, KNOT_START)},
         kNone,
         [](CommandKnotEdit& op) { op.OnKeyDown(nullptr, 46, 0); },
         {"B0,0[10,0][20,0]30,0", "L0,50-10,50"},
         {10, 11},
         {},
         1},
        {"a pressed body of a closed ring",
         {line, kSquare},
         {K(0, 0, KNOT_START)},
         K(1, 1, KNOT_BODY, {10, 5}),
         DeleteKnot,
         {"L0,50-10,50", "L10,10-0,10 L0,10-0,0 L0,0-10,0"},
         {10, 11},
         {},
         1},
        {"a pressed body of an open ring",
         {kPolyline},
         {},
         K(0, 1, KNOT_BODY, {15, 0}),
         DeleteKnot,
         {"L20,0-30,0", "L0,0-10,0"},
         {10, 10},
         {},
         1},
        {"Shift with a pressed body deletes its ring",
         {line, kSquare},
         {},
         K(1, 1, KNOT_BODY, {10, 5}),
         [](CommandKnotEdit& op) {
             // DeleteKnot takes no flags, so Shift is given through the scripted keyboard. It is
             // released right after the call because the key state lives outside the operator and
             // would reach later cases.
             winport::user::SetKeyState(VK_SHIFT, true);
             op.DeleteKnot();
             winport::user::SetKeyState(VK_SHIFT, false);
         },
         {"L0,50-10,50"},
         {10},
         {},
         1},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(KnotCommandsTest, SplittingRings) {
    // Each piece inherits the ring's attribute word. One knot on a closed ring yields two pieces,
    // because the ring's own start also counts as a cut: knot 2 gives (10,10) to (0,0) and (0,0)
    // to (10,10). Knot 0 is that start, so the ring stays whole. With two knots the first piece
    // runs from the lower knot, whichever was picked first. The ends of an open ring cut nothing.
    // A body pick divides its figure first; at (10,9.999995) the tail would be 0.000005 long, so
    // the cut falls on (10,10).
    const Case cases[] = {
        {"knot 0 alone of a closed ring",
         {kSquare},
         {K(0, 0, KNOT_START)},
         kNone,
         Split,
         {"L0,0-10,0 L10,0-10,10 L10,10-0,10 L0,10-0,0"},
         {10},
         {},
         1},
        {"knot 2 alone of a closed ring",
         {kSquare},
         {K(0, 2, KNOT_START)},
         kNone,
         Split,
         {"L10,10-0,10 L0,10-0,0", "L0,0-10,0 L10,0-10,10"},
         {10, 10},
         {},
         1},
        {"knots 1 and 3 of a closed ring",
         {kSquare},
         {K(0, 3, KNOT_START), K(0, 1, KNOT_START)},
         kNone,
         Split,
         {"L10,0-10,10 L10,10-0,10", "L0,10-0,0 L0,0-10,0"},
         {10, 10},
         {},
         1},
        {"knot 0 of an open ring",
         {kPolyline},
         {K(0, 0, KNOT_START)},
         kNone,
         Split,
         {"L0,0-10,0 L10,0-20,0 L20,0-30,0"},
         {10},
         {},
         1},
        {"knot 1 and the end knot of an open ring",
         {kPolyline},
         {K(0, 2, KNOT_END), K(0, 1, KNOT_START)},
         kNone,
         Split,
         {"L0,0-10,0", "L10,0-20,0 L20,0-30,0"},
         {10, 10},
         {},
         1},
        {"a body point of an open ring",
         {kPolyline},
         {K(0, 1, KNOT_BODY, {12.5, 0})},
         kNone,
         Split,
         {"L0,0-10,0 L10,0-12.5,0", "L12.5,0-20,0 L20,0-30,0"},
         {10, 10},
         {},
         1},
        {"a body point on a knot of an open ring leaves no empty piece",
         {kPolyline},
         {K(0, 1, KNOT_BODY, {10, 0})},
         kNone,
         Split,
         {"L0,0-10,0", "L10,0-20,0 L20,0-30,0"},
         {10, 10},
         {},
         1},
        {"a body point of a closed ring",
         {kSquare},
         {K(0, 1, KNOT_BODY, {10, 4})},
         kNone,
         Split,
         {"L10,4-10,10 L10,10-0,10 L0,10-0,0", "L0,0-10,0 L10,0-10,4"},
         {10, 10},
         {},
         1},
        {"a body point next to a figure's end drops the tail piece",
         {kSquare},
         {K(0, 1, KNOT_BODY, {10, 9.999995})},
         kNone,
         Split,
         {"L10,10-0,10 L0,10-0,0", "L0,0-10,0 L10,0-10,10"},
         {10, 10},
         {},
         1},
    };
    for (const Case& c : cases)
        Run(c);
}

// Rings 0 to 3 for the joins: ring 1's start (0,10) and ring 3's end (2,10) lie close together.
const std::vector<Points> kFourRings = {
    {{0, 0}, {10, 0}}, {{0, 10}, {10, 10}, {20, 10}}, {{0, 20}, {10, 20}}, {{30, 30}, {20, 30}, {2, 10}}};
// The ends (0,0) and (1,1) lie apart, so closing by a shared point moves both to (0.5,0.5), while
// closing by a line leaves them where they are.
const Points kOpenLoop = {{0, 0}, {10, 0}, {10, 10}, {1, 1}};

// Join brings the two ends together at their midpoint; JoinByAddLine leaves both in place and puts
// a line between them.
void Join(CommandKnotEdit& op) {
    op.Join();
}
void JoinByAddLine(CommandKnotEdit& op) {
    op.JoinByAddLine();
}

TEST_F(KnotCommandsTest, JoiningEnds) {
    // The end of ring 3 is on figure 1, the last of its two. The higher ring is picked first on
    // purpose to the result: the joined ring still begins with ring 1 and carries its word 11.
    const std::vector<tagKNOTPOINT> ends13 = {K(3, 1, KNOT_END), K(1, 0, KNOT_START)};
    // One end too many for a join: rings, words and selection must stay as they were, with no step
    // recorded.
    const std::vector<tagKNOTPOINT> threeEnds = {K(0, 0, KNOT_START), K(1, 0, KNOT_START), K(3, 1, KNOT_END)};
    // The lower ring leads and is turned so that its picked end comes last; the other is turned so
    // that its picked end comes first. In the first row both run backwards and meet at (1,10),
    // halfway between (0,10) and (2,10). In the third, ring 0 runs forwards to (15,5), halfway
    // between (10,0) and (20,10). The joined ring moves behind the untouched ones, but a ring
    // joined to itself keeps its place.
    const Case cases[] = {
        {"ring 1's start with ring 3's end",
         kFourRings,
         ends13,
         kNone,
         Join,
         {"L0,0-10,0", "L0,20-10,20", "L20,10-10,10 L10,10-1,10 L1,10-20,30 L20,30-30,30"},
         {10, 12, 11},
         {},
         1},
        {"the same with a line",
         kFourRings,
         ends13,
         kNone,
         JoinByAddLine,
         {"L0,0-10,0", "L0,20-10,20", "L20,10-10,10 L10,10-0,10 L0,10-2,10 L2,10-20,30 L20,30-30,30"},
         {10, 12, 11},
         {},
         1},
        {"ring 0's end with ring 1's end",
         kFourRings,
         {K(1, 1, KNOT_END), K(0, 0, KNOT_END)},
         kNone,
         Join,
         {"L0,20-10,20", "L30,30-20,30 L20,30-2,10", "L0,0-15,5 L15,5-10,10 L10,10-0,10"},
         {12, 13, 10},
         {},
         1},
        {"both ends of one ring",
         {kOpenLoop},
         {K(0, 0, KNOT_START), K(0, 2, KNOT_END)},
         kNone,
         Join,
         {"L0.5,0.5-10,0 L10,0-10,10 L10,10-0.5,0.5"},
         {10},
         {},
         1},
        {"both ends of one ring with a line",
         {kOpenLoop},
         {K(0, 0, KNOT_START), K(0, 2, KNOT_END)},
         kNone,
         JoinByAddLine,
         {"L0,0-10,0 L10,0-10,10 L10,10-1,1 L1,1-0,0"},
         {10},
         {},
         1},
        {"three ends change nothing",
         kFourRings,
         threeEnds,
         kNone,
         Join,
         {"L0,0-10,0", "L0,10-10,10 L10,10-20,10", "L0,20-10,20", "L30,30-20,30 L20,30-2,10"},
         {10, 11, 12, 13},
         {"0:0:0@0,0", "1:0:0@0,0", "3:1:2@0,0"},
         0},
        {"three ends change nothing with a line either",
         kFourRings,
         threeEnds,
         kNone,
         JoinByAddLine,
         {"L0,0-10,0", "L0,10-10,10 L10,10-20,10", "L0,20-10,20", "L30,30-20,30 L20,30-2,10"},
         {10, 11, 12, 13},
         {"0:0:0@0,0", "1:0:0@0,0", "3:1:2@0,0"},
         0},
    };
    for (const Case& c : cases)
        Run(c);
}

void AutoClose(CommandKnotEdit& op) {
    op.AutoClose();
}

TEST_F(KnotCommandsTest, ClosingRingsWithASelectedRecord) {
    // A single record of any kind marks its ring for closing, and the ends meet at their midpoint:
    // (0,0) and (30,0) become (15,0). The selection survives, with the points as recorded. With no
    // open ring marked, not even an undo step is left behind.
    const Case cases[] = {
        {"two records in one open ring close it once",
         {kOpenLoop, kPolyline},
         {K(0, 0, KNOT_BODY, {5, 0})},
         kNone,
         [](CommandKnotEdit& op) {
             // A second record in the same ring must not make the command handle that ring twice.
             op.ResetSlctKnots(K(0, 1, KNOT_START, {10, 0}), MK_SHIFT);
             op.AutoClose();
         },
         {"L0.5,0.5-10,0 L10,0-10,10 L10,10-0.5,0.5", "L0,0-10,0 L10,0-20,0 L20,0-30,0"},
         {10, 11},
         {"0:0:1@5,0", "0:1:0@10,0"},
         1},
        {"a closed ring with a record is untouched",
         {kSquare, kPolyline},
         {K(0, 1, KNOT_START), K(1, 0, KNOT_START)},
         kNone,
         AutoClose,
         {"L0,0-10,0 L10,0-10,10 L10,10-0,10 L0,10-0,0", "L15,0-10,0 L10,0-20,0 L20,0-15,0"},
         {10, 11},
         {"0:1:0@0,0", "1:0:0@0,0"},
         1},
        {"no open ring with a record",
         {kSquare, kPolyline},
         {K(0, 1, KNOT_START)},
         kNone,
         AutoClose,
         {"L0,0-10,0 L10,0-10,10 L10,10-0,10 L0,10-0,0", "L0,0-10,0 L10,0-20,0 L20,0-30,0"},
         {10, 11},
         {"0:1:0@0,0"},
         0},
    };
    for (const Case& c : cases)
        Run(c);
}

// The distance is captured by value because the returned function runs after this call has ended.
std::function<void(CommandKnotEdit&)> LinkAt(double d) {
    return [d](CommandKnotEdit& op) { op.AutoLinkRings(d); };
}

TEST_F(KnotCommandsTest, LinkingRingsByDistance) {
    // A chain grows from the lowest unused ring, keeps that ring's word and comes out with its
    // start at the end, so even an unlinked ring is reversed, as (50,50)-(60,50) shows. The linked
    // ring's end moves onto the chain's: (10.8,0) becomes (10,0). Free ends within the distance
    // are closed at their midpoint: (0,0) and (0.5,0.5) are about 0.71 apart and meet at
    // (0.25,0.25). From (10,0), the end at 0.6 wins over the one at 0.9. At distance 0, ends 0.1
    // apart stay separate.
    const Case cases[] = {
        {"two lines with ends 0.8 apart",
         {{{0, 0}, {10, 0}}, {{10.8, 0}, {20, 0}}},
         {K(0, 0, KNOT_START)},
         kNone,
         LinkAt(1.0),
         {"L20,0-10,0 L10,0-0,0"},
         {10},
         {},
         1},
        {"free ends that end up close are closed",
         {{{0, 0}, {10, 0}}, {{10.8, 0}, {0.5, 0.5}}},
         {},
         kNone,
         LinkAt(1.0),
         {"L0.25,0.25-10,0 L10,0-0.25,0.25"},
         {10},
         {},
         1},
        {"a closed ring whose start lies near a chain's end",
         {{{0, 0}, {10, 0}}, {{10.5, 0}, {20, 0}, {20, 10}, {10.5, 0}}, {{50, 50}, {60, 50}}},
         {},
         kNone,
         LinkAt(1.0),
         {"L10.5,0-20,10 L20,10-20,0 L20,0-10,0 L10,0-0,0", "L60,50-50,50"},
         {10, 12},
         {},
         1},
        {"the nearer of two ends; an end reached from its end runs backwards",
         {{{0, 0}, {10, 0}}, {{30, 0}, {10.6, 0}}, {{10.9, 0}, {10.9, 20}}},
         {},
         kNone,
         LinkAt(1.0),
         {"L30,0-10,0 L10,0-0,0", "L10.9,20-10.9,0"},
         {10, 12},
         {},
         1},
        {"distance 0 links only coincident ends and closes nothing",
         {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0.1}}, {{10.1, 0}, {20, 0}}},
         {},
         kNone,
         LinkAt(0),
         {"L0,0.1-10,0 L10,0-0,0", "L20,0-10.1,0"},
         {10, 12},
         {},
         1},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(KnotCommandsTest, LinkDistanceComesFromThePrecisionDialog) {
    const Points a = {{0, 0}, {10, 0}}, b = {{10.8, 0}, {20, 0}};
    std::function<void(CommandKnotEdit&)> typed = [](CommandKnotEdit& op) {
        // The handler has to be in place before AutoLink is called, because the modal dialog runs
        // inside that call.
        winport::user::OnNextModal<CDlgPrecision>([](CDlgPrecision& dlg) {
            winport::user::Type(&dlg, IDC_PRECISION, "1");
            winport::user::Click(&dlg, IDOK);
        });
        op.AutoLink();
    };
    // Cancelling must leave rings and selection alone and record no step, although the ends are
    // close enough to be linked.
    std::function<void(CommandKnotEdit&)> cancelled = [](CommandKnotEdit& op) {
        winport::user::OnNextModal<CDlgPrecision>(
            [](CDlgPrecision& dlg) { winport::user::Click(&dlg, IDCANCEL); });
        op.AutoLink();
    };
    const Case cases[] = {
        {"a distance of 1 links", {a, b}, {}, kNone, typed, {"L20,0-10,0 L10,0-0,0"}, {10}, {}, 1},
        {"cancelled",
         {a, b},
         {K(0, 0, KNOT_START)},
         kNone,
         cancelled,
         {"L0,0-10,0", "L10.8,0-20,0"},
         {10, 11},
         {"0:0:0@0,0"},
         0},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(KnotCommandsTest, WholeRingCommands) {
    const Points line = {{0, 50}, {10, 50}};
    const Points hexagon = {{0, 0}, {10, 0}, {20, 5}, {20, 15}, {10, 20}, {0, 20}, {0, 0}};
    // One record anywhere in a ring selects the whole ring for exploding, deleting or reversing.
    // Exploded figures all keep word 10 and push the next ring from index 1 to 4. SetStart goes by
    // the press instead: at a knot the six figures are only rotated, while inside figure 2 that
    // figure is divided at (20,10), giving seven. An open ring is refused, with selection and undo
    // untouched.
    const Case cases[] = {
        {"exploding a closed ring of four lines",
         {kSquare, line},
         {K(0, 2, KNOT_START)},
         kNone,
         [](CommandKnotEdit& op) { op.Exploder(); },
         {"L0,0-10,0", "L10,0-10,10", "L10,10-0,10", "L0,10-0,0", "L0,50-10,50"},
         {10, 10, 10, 10, 11},
         {},
         1},
        {"deleting rings 0 and 2",
         {kSquare, line, kPolyline},
         {K(2, 0, KNOT_BODY, {5, 0}), K(0, 1, KNOT_START)},
         kNone,
         [](CommandKnotEdit& op) { op.DeleteRing(); },
         {"L0,50-10,50"},
         {11},
         {},
         1},
        {"reversing the selected ring",
         {line, kPolyline},
         {K(1, 1, KNOT_START)},
         kNone,
         [](CommandKnotEdit& op) { op.ReverseRing(); },
         {"L0,50-10,50", "L30,0-20,0 L20,0-10,0 L10,0-0,0"},
         {10, 11},
         {},
         1},
        {"start at knot 3 of a closed ring of six",
         {line, hexagon},
         {},
         K(1, 3, KNOT_START, {20, 15}),
         [](CommandKnotEdit& op) { op.SetStart(); },
         {"L0,50-10,50", "L20,15-10,20 L10,20-0,20 L0,20-0,0 L0,0-10,0 L10,0-20,5 L20,5-20,15"},
         {10, 11},
         {},
         1},
        {"start in the middle of figure 2",
         {hexagon},
         {},
         K(0, 2, KNOT_BODY, {20, 10}),
         [](CommandKnotEdit& op) { op.SetStart(); },
         {"L20,10-20,15 L20,15-10,20 L10,20-0,20 L0,20-0,0 L0,0-10,0 L10,0-20,5 L20,5-20,10"},
         {10},
         {},
         1},
        {"start on an open ring does nothing",
         {kPolyline},
         {K(0, 1, KNOT_START)},
         K(0, 1, KNOT_START, {10, 0}),
         [](CommandKnotEdit& op) { op.SetStart(); },
         {"L0,0-10,0 L10,0-20,0 L20,0-30,0"},
         {10},
         {"0:1:0@0,0"},
         0},
    };
    for (const Case& c : cases)
        Run(c);
}

} // namespace

// The editor's picture is on the screen in exclusive-or when a command runs; the command must take the
// old picture off and draw the new one, so that taking the picture off afterwards leaves the view clean.
TEST_F(KnotCommandsTest, CommandsKeepThePictureOnTheScreenInStep) {
    CDrawOutput* out = view->GetDrawOutput();
    const CDRect page = view->GetClientPageRect();
    const CDPoint mid((page.left + page.right) / 2, (page.top + page.bottom) / 2);
    // All lengths below are multiples of the handle size, so the ring keeps the same proportion to
    // its handles at whatever scale the view has.
    const double u = out->GetHandleSize();
    auto P = [&](double x, double y) { return mid + CDPoint(x * u, y * u); };
    // The link distance of 30 handle sizes is well above the gap between the ring's ends, about
    // 4.5 handle sizes from (0,0) to (2,4), so AutoLink has ends to bring together.
    const std::vector<std::pair<const char*, std::function<void(CommandKnotEdit&)>>> commands = {
        {"AutoClose", [](CommandKnotEdit& op) { op.AutoClose(); }},
        {"AddKnot", [](CommandKnotEdit& op) { op.AddKnot(); }},
        {"DeleteKnot", [](CommandKnotEdit& op) { op.DeleteKnot(); }},
        {"Split", [](CommandKnotEdit& op) { op.Split(); }},
        {"Join", [](CommandKnotEdit& op) { op.Join(); }},
        {"JoinByAddLine", [](CommandKnotEdit& op) { op.JoinByAddLine(); }},
        {"AutoLink", [&](CommandKnotEdit& op) { op.AutoLinkRings(30 * u); }},
        {"Exploder", [](CommandKnotEdit& op) { op.Exploder(); }},
        {"ReverseRing", [](CommandKnotEdit& op) { op.ReverseRing(); }},
    };
    for (const auto& [name, command] : commands) {
        CRingArray rings;
        CDPointArray a;
        // Three lines, left open with their ends near each other, so that the joining and closing
        // commands change the picture as well.
        for (CDPoint p : {P(0, 0), P(20, 0), P(20, 20), P(2, 4)})
            a.Add(p);
        rings.AddPolyline(a);
        CommandKnotEdit op(view, 41300);
        op.TakeUpRings(rings);
        // The two ends of the same ring are selected, which is just what Join and JoinByAddLine
        // need.
        op.ResetSlctKnots(K(0, 0, KNOT_START, P(0, 0)), 0);
        op.ResetSlctKnots(K(0, 2, KNOT_END, P(2, 4)), MK_SHIFT);
        CClientDC dc(view);
        // The compared area reaches four handle sizes beyond the ring on each side, so that
        // handles drawn around the outer knots are inside it.
        const CPoint c0 = out->PPtoCP(P(-4, -4)), c1 = out->PPtoCP(P(24, 24));
        auto pixels = [&] {
            std::vector<COLORREF> px;
            // Page and client axes may run in opposite directions, so the corners are put in order
            // before the scan.
            for (int y = std::min(c0.y, c1.y); y <= std::max(c0.y, c1.y); ++y)
                for (int x = std::min(c0.x, c1.x); x <= std::max(c0.x, c1.x); ++x)
                    px.push_back(dc.GetPixel(x, y));
            return px;
        };
        const std::vector<COLORREF> clean = pixels();
        op.OnDraw(&dc);
        // Guards the final comparison: if nothing were drawn at all, the view would match the
        // clean one without proving anything.
        ASSERT_NE(pixels(), clean) << name;
        command(op);
        // Drawing a second time in exclusive-or removes the picture of the rings as they are now.
        // If the command had changed them without redrawing, this would take off a picture that
        // was never put on, and pixels of both would remain.
        op.OnDraw(&dc);
        EXPECT_EQ(pixels(), clean) << name;
        op.DropElement();
    }
}
