// The line and arc tool on a real edit view and element set, driven by the mouse and by the zoom view's
// line-arc commands (41010 + style code).
#include "dlgarcpara.h"
#include "dlgpointpos.h"
#include "drawtoolfixture.h"
#include "ellipsectrl.h"
#include "linearcoperator.h"
#include "shapeoperators.h"
#include "zoom2dview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class CheckProbe : public CCmdUI {
public:
    int checked = -1;
    void SetCheck(int n) override { checked = n; }
};

// Sets the draw style as a contour left it, which no command gives before the first point.
class StyleProbe : public CLineArcOperator {
public:
    using CLineArcOperator::CLineArcOperator;
    void ForceStyle(int style) { m_nDrawStyle = style; }
};

class LineArcTest : public DrawToolTest {
protected:
    // The view's line-arc command for the code; TRUE when the view handled it.
    BOOL Command(int code) { return view->OnCmdMsg(ID_LINEARC_FIRST + code, CN_COMMAND, nullptr, nullptr); }
    int Checked(int code) {
        CheckProbe probe;
        probe.m_nID = ID_LINEARC_FIRST + code;
        probe.DoUpdate(view, FALSE);
        return probe.checked;
    }
    // A gesture from the last release point (or the given press) to the target.
    void Segment(CLineArcOperator* tool, CDPoint press, CDPoint to) { Drag(tool, press, to); }
    CRingArray& Rings(int id) {
        return doc->m_EleSet.GetGraphSet()->GetItem(doc->m_EleSet.GetEleTypeID(id))->rings;
    }
    // The direction in which the arc figure leaves its start.
    static CDPoint StartDirection(const tagFIGURE& arc) {
        const CDPoint v = arc.pt[0] - arc.pt[1];
        return arc.flag ? CDPoint(-v.y, v.x) : CDPoint(v.y, -v.x);
    }
};

TEST_F(LineArcTest, HorizontalAndVerticalSegmentsAlternate) {
    struct Case {
        const char* name;
        int style;
        CDPoint first; // the first target; the next are (13, 8) and (20, 9)
        CDPoint ends[3];
    };
    const Case cases[] = {
        {"style 0", 0, {10, 3}, {{10, 0}, {10, 8}, {20, 8}}},
        {"style 1", 1, {10, 3}, {{0, 3}, {13, 3}, {13, 9}}},
        {"automatic, a tie is vertical", -1, {10, 10}, {{0, 10}, {13, 10}, {13, 9}}},
        {"automatic, wider is horizontal", -1, {10, 9.9}, {{10, 0}, {10, 8}, {20, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tool = Use(new CLineArcOperator(view, 41220));
        if (c.style >= 0)
            EXPECT_TRUE(Command(c.style));
        else
            EXPECT_EQ(tool->SetDrawStyle(-1), 0);
        const int before = Count();
        Segment(tool, m, m + c.first);
        Segment(tool, m + c.ends[0], m + CDPoint(13, 8));
        Segment(tool, m + c.ends[1], m + CDPoint(20, 9));
        EXPECT_EQ(Count(), before);
        EXPECT_TRUE(Command(LINEARC_FINISH));
        ASSERT_EQ(Count(), before + 1);
        const Element e = Last();
        EXPECT_EQ(e.kind, GRAPH_LINEARC);
        ASSERT_EQ(e.rings.size(), 1u);
        ASSERT_EQ(e.rings[0].size(), 3u);
        CDPoint from = m;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(e.rings[0][i].type, FIG_LINE);
            ExpectPoint(e.rings[0][i].pt[0], from, "start");
            ExpectPoint(e.rings[0][i].pt[3], m + c.ends[i], "end");
            from = m + c.ends[i];
        }
        EXPECT_EQ(tool->GetDrawStyle(), 2) << "a finished contour leaves the free line";
    }
}

TEST_F(LineArcTest, ThreePointArcs) {
    auto* tool = Use(new StyleProbe(view, 41220));
    // Codes 3 and 4 need a start point: before it they choose the free line.
    for (int code : {3, 4}) {
        tool->ForceStyle(0);
        EXPECT_EQ(tool->SetDrawStyle(code), 0);
        EXPECT_EQ(tool->GetDrawStyle(), 2) << code;
    }
    // The tangent style at the first point becomes the arc style; its first gesture only sets the start.
    tool->ForceStyle(4);
    Segment(tool, m, m + CDPoint(3, 3));
    EXPECT_EQ(tool->GetDrawStyle(), 3);
    // Press on the arc's middle, release at its end.
    Segment(tool, m + CDPoint(5, 5), m + CDPoint(10, 0));
    // Three points on one line give a line.
    Segment(tool, m + CDPoint(15, 0), m + CDPoint(20, 0));
    EXPECT_TRUE(Command(LINEARC_FINISH));
    ASSERT_EQ(Count(), 1);
    const Element e = Last();
    ASSERT_EQ(e.rings[0].size(), 2u);
    const tagFIGURE& arc = e.rings[0][0];
    EXPECT_EQ(arc.type, FIG_EARC);
    ExpectPoint(arc.pt[0], m, "arc start");
    ExpectPoint(arc.pt[1], m + CDPoint(5, 0), "arc centre");
    ExpectPoint(arc.pt[3], m + CDPoint(10, 0), "arc end");
    EXPECT_NE(IsRealInterPointOfCircleLine(m + CDPoint(5, 5), arc.pt[1], 5, arc.pt[0], arc.pt[3], arc.flag), 0)
        << "the arc runs through the press point";
    EXPECT_EQ(IsRealInterPointOfCircleLine(m + CDPoint(5, -5), arc.pt[1], 5, arc.pt[0], arc.pt[3], arc.flag), 0);
    EXPECT_EQ(e.rings[0][1].type, FIG_LINE);
    ExpectPoint(e.rings[0][1].pt[3], m + CDPoint(20, 0), "line end");
}

TEST_F(LineArcTest, TangentArcs) {
    struct Case {
        const char* name;
        CDPoint end;
        CDPoint centre;
    };
    const Case cases[] = {
        {"turning to one side", {10, 10}, {10, 5}},
        {"turning to the other", {10, -10}, {10, -5}},
        {"end on the previous tangent: the chord's midpoint", {20, 0}, {15, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tool = Use(new CLineArcOperator(view, 41220));
        Segment(tool, m, m + CDPoint(10, 0));
        EXPECT_TRUE(Command(4));
        EXPECT_EQ(tool->GetDrawStyle(), 4);
        Segment(tool, m + CDPoint(30, 30), m + c.end);
        EXPECT_TRUE(Command(LINEARC_FINISH));
        const Element e = Last();
        ASSERT_EQ(e.rings[0].size(), 2u);
        const tagFIGURE& arc = e.rings[0][1];
        EXPECT_EQ(arc.type, FIG_EARC);
        ExpectPoint(arc.pt[0], m + CDPoint(10, 0), "start");
        ExpectPoint(arc.pt[1], m + c.centre, "centre");
        ExpectPoint(arc.pt[3], m + c.end, "end");
        if (c.end.y != 0) {
            const CDPoint d = StartDirection(arc);
            EXPECT_GT(d.x, 0) << "leaves along the line";
            EXPECT_NEAR(d.y, 0, 1e-9);
        }
    }

    // A start point without a previous figure: nothing to be tangent to, a free line.
    auto* tool = Use(new CLineArcOperator(view, 41220));
    tool->OnLButtonDown(view, MK_LBUTTON, m);
    tool->OnLButtonUp(view, 0, m);
    EXPECT_TRUE(Command(4));
    Segment(tool, m, m + CDPoint(5, 5));
    EXPECT_TRUE(Command(LINEARC_FINISH));
    const Element e = Last();
    ASSERT_EQ(e.rings[0].size(), 1u);
    EXPECT_EQ(e.rings[0][0].type, FIG_LINE);
    ExpectPoint(e.rings[0][0].pt[3], m + CDPoint(5, 5), "line end");
}

TEST_F(LineArcTest, ClosingAndTheCommandStates) {
    auto* tool = Use(new CLineArcOperator(view, 41220));
    EXPECT_EQ(tool->SetDrawStyle(LINEARC_CLOSE), 0) << "nothing to close";
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Checked(LINEARC_OPEN), 1);
    EXPECT_EQ(Checked(LINEARC_CLOSE), 0);

    EXPECT_TRUE(Command(1));
    for (int code = 0; code <= 4; ++code)
        EXPECT_EQ(Checked(code), code == 1 ? 1 : 0) << code;
    EXPECT_EQ(Checked(LINEARC_ARROW), 0);
    EXPECT_EQ(Checked(LINEARC_FINISH), 0);

    EXPECT_TRUE(Command(2));
    Segment(tool, m, m + CDPoint(10, 0));
    Segment(tool, m + CDPoint(10, 0), m + CDPoint(10, 8));
    Segment(tool, m + CDPoint(10, 8), m);
    // The contour ends on its start; closing still appends its (zero-length) closing line.
    EXPECT_TRUE(Command(LINEARC_CLOSE));
    ASSERT_EQ(Count(), 1);
    const Element e = Last();
    ASSERT_EQ(e.rings[0].size(), 4u);
    ExpectPoint(e.rings[0][3].pt[0], m, "closing line");
    ExpectPoint(e.rings[0][3].pt[3], m, "closing line");
    EXPECT_EQ(tool->GetCloseFlag(), 0);

    // Without the line-arc tool current the commands route on.
    Use(new CLineOperator(view, 41100));
    EXPECT_FALSE(Command(2));
    EXPECT_EQ(Checked(2), 0);
}

TEST_F(LineArcTest, ArrowFinishes) {
    struct Case {
        const char* name;
        int style;
        std::vector<CDPoint> inside, outside; // from m
        int rings;
    };
    // The path runs from m to m + (10, 0); line width 1, head length 3 and width 4, barbs 1 behind.
    const Case cases[] = {
        {"plain path for a style the tool does not know", 0, {}, {}, 1},
        {"band with a triangle", 2, {{5, 0}, {5, 0.4}, {11.5, 0}, {10.5, 1.5}}, {{5, 0.7}, {9.5, 1.5}, {14, 0}}, -1},
        {"band with a barbed head", 3, {{5, 0}, {5, 0.4}, {11.5, 0}, {9.5, 1.5}}, {{5, 0.7}, {8.5, 1.5}, {14, 0}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tool = Use(new CLineArcOperator(view, 41220));
        Segment(tool, m, m + CDPoint(10, 0));
        const int style = c.style;
        winport::user::OnNextModal<CDlgLineArcStyle>([style](CDlgLineArcStyle& d) {
            d.m_nStyle = style;
            d.m_fHeadLength = 3;
            d.m_fHeadWidth = 4;
            d.m_fBarbDepth = 1;
            d.m_fShaftWidth = 1;
            d.EndDialog(IDOK);
        });
        const int before = Count();
        EXPECT_TRUE(Command(LINEARC_ARROW));
        ASSERT_EQ(Count(), before + 1) << "the chosen head ends the contour";
        const Element e = Last();
        EXPECT_EQ(e.kind, GRAPH_LINEARC);
        if (c.rings > 0) {
            ASSERT_EQ((int)e.rings.size(), c.rings);
            ASSERT_EQ(e.rings[0].size(), 1u);
            ExpectPoint(e.rings[0][0].pt[3], m + CDPoint(10, 0), "path");
        }
        CRingArray& rings = Rings(e.id);
        for (const CDPoint& p : c.inside)
            EXPECT_EQ(rings.IsPointInIt(m + p), 1) << p.x << "," << p.y;
        for (const CDPoint& p : c.outside)
            EXPECT_EQ(rings.IsPointInIt(m + p), 0) << p.x << "," << p.y;
        EXPECT_EQ(tool->GetArrowStyle(), -1);
    }

    // The open head, chosen before the contour: it stays for the next contour.
    auto* tool = Use(new CLineArcOperator(view, 41220));
    winport::user::OnNextModal<CDlgLineArcStyle>([](CDlgLineArcStyle& d) {
        d.m_nStyle = 1;
        d.m_fHeadLength = 3;
        d.m_fHeadWidth = 2;
        d.EndDialog(IDOK);
    });
    const int before = Count();
    EXPECT_TRUE(Command(LINEARC_ARROW));
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(tool->GetArrowStyle(), 1);
    winport::user::OnNextModal<CDlgLineArcStyle>([](CDlgLineArcStyle& d) { d.EndDialog(IDCANCEL); });
    EXPECT_EQ(tool->SetDrawStyle(LINEARC_ARROW), 0);
    Segment(tool, m, m + CDPoint(10, 0));
    EXPECT_TRUE(Command(LINEARC_FINISH));
    const Element e = Last();
    ASSERT_EQ(e.rings.size(), 2u);
    ASSERT_EQ(e.rings[1].size(), 2u);
    ExpectPoint(e.rings[1][0].pt[0], m + CDPoint(7, 1), "barb");
    ExpectPoint(e.rings[1][0].pt[3], m + CDPoint(10, 0), "tip");
    ExpectPoint(e.rings[1][1].pt[3], m + CDPoint(7, -1), "barb");
}

TEST_F(LineArcTest, KeyboardEntry) {
    auto* tool = Use(new CLineArcOperator(view, 41220));
    // No start point: the two-point form in line mode.
    winport::user::OnNextModal<CDlgThreePointArc>([](CDlgThreePointArc& d) {
        EXPECT_TRUE(d.m_bLineArcMode);
        d.m_fX1 = 20, d.m_fY1 = 30;
        d.m_fX2 = 30, d.m_fY2 = 30;
        d.EndDialog(IDOK);
    });
    tool->SetParas();
    // With a start point: the point dialog, filled with the current point.
    winport::user::OnNextModal<CDlgPointPos>([](CDlgPointPos& d) {
        EXPECT_NEAR(d.m_fX, 30, 1e-4);
        EXPECT_NEAR(d.m_fY, 30, 1e-4);
        d.m_fY = 40;
        d.EndDialog(IDOK);
    });
    tool->SetParas();
    winport::user::OnNextModal<CDlgPointPos>([](CDlgPointPos& d) { d.EndDialog(IDCANCEL); });
    tool->SetParas();
    // The arc style: the three-point form; its first point is the last point.
    EXPECT_TRUE(Command(3));
    winport::user::OnNextModal<CDlgThreePointArc>([](CDlgThreePointArc& d) {
        EXPECT_FALSE(d.m_bLineArcMode);
        EXPECT_NEAR(d.m_fX1, 30, 1e-4);
        EXPECT_NEAR(d.m_fY1, 40, 1e-4);
        d.m_fX1 = 99; // ignored
        d.m_fX2 = 35, d.m_fY2 = 45;
        d.m_fX3 = 40, d.m_fY3 = 40;
        d.EndDialog(IDOK);
    });
    tool->SetParas();
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Command(LINEARC_FINISH));
    ASSERT_EQ(Count(), 1);
    const Element e = Last();
    ASSERT_EQ(e.rings[0].size(), 3u);
    auto page = [&](double x, double y) {
        CDPoint u(x, y);
        return view->UPtoPP(u);
    };
    ExpectPoint(e.rings[0][0].pt[0], page(20, 30), "first", 1e-5);
    ExpectPoint(e.rings[0][0].pt[3], page(30, 30), "second", 1e-5);
    ExpectPoint(e.rings[0][1].pt[3], page(30, 40), "third", 1e-5);
    EXPECT_EQ(e.rings[0][2].type, FIG_EARC);
    ExpectPoint(e.rings[0][2].pt[1], page(35, 40), "arc centre", 1e-5);
    ExpectPoint(e.rings[0][2].pt[3], page(40, 40), "arc end", 1e-5);
}

} // namespace

namespace {

// Between gestures the screen shows exactly one preview of the tool's state: drawing it once more
// leaves the screen as it was before the first press.
TEST_F(LineArcTest, PreviewOnTheScreenIsTheToolsState) {
    auto pixels = [&] {
        CRect client;
        view->GetClientRect(&client);
        CClientDC dc(view);
        std::vector<COLORREF> out;
        for (int y = 0; y < client.Height(); y += 2)
            for (int x = 0; x < client.Width(); x += 2)
                out.push_back(dc.GetPixel(x, y));
        return out;
    };
    view->Invalidate();
    view->UpdateWindow();
    const std::vector<COLORREF> blank = pixels();

    auto* tool = Use(new StyleProbe(view, 41220));
    tool->ForceStyle(4); // the arc style's first gesture
    Segment(tool, m, m + CDPoint(6, 2));
    Segment(tool, m + CDPoint(5, 5), m + CDPoint(10, 0)); // the press sets the arc's middle
    EXPECT_TRUE(Command(4));
    Segment(tool, m + CDPoint(10, 0), m + CDPoint(14, 9));
    EXPECT_TRUE(Command(2));
    tool->OnLButtonDown(view, MK_LBUTTON, m + CDPoint(14, 9));
    tool->OnMouseMove(view, MK_LBUTTON, m + CDPoint(20, 12));
    EXPECT_TRUE(pixels() != blank) << "the contour is on the screen";
    {
        CClientDC dc(view);
        tool->OnDraw(&dc);
    }
    EXPECT_TRUE(pixels() == blank) << "one more preview takes it all off";
}

} // namespace
